#include "album/strip.h"
#include "crop/crop_geometry.h"
#include "crop/crop_view.h"
#include "crop/position_info.h"
#include "history/undo_redo.h"
#include "shell/crop_dialog.h"
#include "shell/daily_use_fixture.h"

#include <QHelpEvent>
#include <QToolTip>

namespace zanfold {
namespace {

using test::DailyUse;
using test::Step;

class CropView : public DailyUse {
protected:
    // Selects position g (of the first specification) and opens it large by a double-click; `inside`
    // works in the dialog and closes it.
    void openLarge(int g, const std::function<void(CropDialog*)>& inside) {
        QTest::mouseClick(canvas(), Qt::LeftButton, {}, frameCentre(g));
        ASSERT_EQ(state->CurrentSlot, g);
        answering({[&](QWidget* modal) {
                      auto* dialog = qobject_cast<CropDialog*>(modal);
                      ASSERT_TRUE(dialog) << modal->metaObject()->className();
                      inside(dialog);
                  }},
                  [&] { QTest::mouseDClick(canvas(), Qt::LeftButton, {}, frameCentre(g)); });
    }
    double viewScale(CropDialog* dialog, int g) {
        return placeCropView(state->Photos[state->Slots[g].photo], state->Slots[g],
                             dialog->pictureView()->size())
            .scale;
    }
    QPoint frameMiddle(CropDialog* dialog, int g) {
        return placeCropView(state->Photos[state->Slots[g].photo], state->Slots[g],
                             dialog->pictureView()->size())
            .frame.center()
            .toPoint();
    }
    QByteArray singleCrop(int g) {
        QTest::mouseClick(canvas(), Qt::LeftButton, {}, frameCentre(g));
        QTest::mouseClick(canvas(), Qt::RightButton, {}, frameCentre(g));
        pick(QStringLiteral("单张裁图"));
        QFile file(dir.file(QStringLiteral("trip/trip/T/A%1.jpg").arg(g + 1, 3, 10, QLatin1Char('0'))));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
};

TEST_F(CropView, ADragInTheLargeViewMovesTheFrameAndOkIsOneStep) {
    ASSERT_NO_FATAL_FAILURE(allocatedWork());
    const QRect before = crop(0);
    const int steps = state->History.steps();
    QPoint expected;
    openLarge(0, [&](CropDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("放大调整 - A001"));
        // The photo itself, not its 200-pixel thumbnail, decoded for the view.
        EXPECT_GT(dialog->pictureView()->decodedSize().width(), 400);
        EXPECT_TRUE(dialog->pictureView()->readError().isEmpty());
        EXPECT_TRUE(dialog->infoLabel()->text().startsWith(
            QStringLiteral("A001    输出 1920 × 1080 像素    照片 000.jpg    放大 ")))
            << dialog->infoLabel()->text().toStdString();
        QWidget* view = dialog->pictureView();
        // A notch away from the user shows the photo larger: the frame leaves room to move both ways.
        test::turnWheel(view, frameMiddle(dialog, 0), QPoint(0, 120));
        const QRect zoomed = crop(0);
        EXPECT_EQ(zoomed.height(), before.height() - state->settings.ZoomSpeed);
        const double scale = viewScale(dialog, 0);
        const QPoint from = frameMiddle(dialog, 0), by(-9, 13);
        QTest::mousePress(view, Qt::LeftButton, {}, from);
        QTest::mouseMove(view, from + by);
        QTest::mouseRelease(view, Qt::LeftButton, {}, from + by);
        // The frame follows the pointer, by the view's pixels in thumbnail pixels.
        expected = zoomed.topLeft() + QPoint(qRound(by.x() / scale), qRound(by.y() / scale));
        EXPECT_EQ(crop(0).topLeft(), expected);
        EXPECT_NE(expected, zoomed.topLeft());
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    });
    EXPECT_EQ(crop(0).topLeft(), expected);
    EXPECT_TRUE(state->Slots[0].handSet);
    EXPECT_EQ(state->History.steps(), steps + 1);
    EXPECT_EQ(undoEntryText(state->History), QStringLiteral("撤销 放大调整"));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(crop(0), before);
}

TEST_F(CropView, CancelAndEscapeChangeNothing) {
    ASSERT_NO_FATAL_FAILURE(allocatedWork());
    const QRect before = crop(1);
    const int steps = state->History.steps();
    for (const bool escape : {false, true}) {
        openLarge(1, [&](CropDialog* dialog) {
            QWidget* view = dialog->pictureView();
            test::turnWheel(view, frameMiddle(dialog, 1), QPoint(0, 120));
            QTest::keyClick(view, Qt::Key_Right);
            QTest::keyClick(view, Qt::Key_7, Qt::KeypadModifier);
            EXPECT_NE(crop(1), before);
            if (escape)
                QTest::keyClick(view, Qt::Key_Escape);
            else
                QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        });
        EXPECT_EQ(crop(1), before) << escape;
        EXPECT_FALSE(state->Slots[1].handSet);
        EXPECT_EQ(state->History.steps(), steps);
    }
}

// The keys work in the large view as on the canvas, and Enter opens it from the canvas.
TEST_F(CropView, KeysInTheLargeViewAndEnterToOpenIt) {
    ASSERT_NO_FATAL_FAILURE(allocatedWork());
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, frameCentre(0));
    answering({[&](QWidget* modal) {
                  auto* dialog = qobject_cast<CropDialog*>(modal);
                  ASSERT_TRUE(dialog);
                  QWidget* view = dialog->pictureView();
                  test::turnWheel(view, frameMiddle(dialog, 0), QPoint(0, 120));
                  test::turnWheel(view, frameMiddle(dialog, 0), QPoint(0, 120));
                  const QRect zoomed = crop(0);
                  // Focus on a button: the arrows still move the frame.
                  dialog->cancelButton()->setFocus();
                  QTest::keyClick(dialog->cancelButton(), Qt::Key_Left);
                  QTest::keyClick(dialog->cancelButton(), Qt::Key_Down, Qt::ShiftModifier);
                  EXPECT_EQ(crop(0).topLeft(), zoomed.topLeft() + QPoint(-1, 10));
                  QTest::keyClick(view, Qt::Key_Home, Qt::KeypadModifier); // 7 with NumLock off: top left
                  EXPECT_EQ(crop(0).topLeft(), QPoint(0, 0));
                  // Enter presses 确定 from the picture (a focused button would take it for itself).
                  view->setFocus();
                  QTest::keyClick(view, Qt::Key_Return);
              }},
              [&] { key(Qt::Key_Return); });
    EXPECT_EQ(crop(0).topLeft(), QPoint(0, 0));
}

// A crop made in the large view is the one a canvas drag makes: the same output, byte for byte.
TEST_F(CropView, TheOutputEqualsTheCanvasMadeCrop) {
    ASSERT_NO_FATAL_FAILURE(allocatedWork());
    const QRect before = crop(0);
    openLarge(0, [&](CropDialog* dialog) {
        QWidget* view = dialog->pictureView();
        for (int i = 0; i < 3; ++i)
            test::turnWheel(view, frameMiddle(dialog, 0), QPoint(0, 120));
        const QPoint from = frameMiddle(dialog, 0);
        QTest::mousePress(view, Qt::LeftButton, {}, from);
        QTest::mouseMove(view, from + QPoint(25, -20));
        QTest::mouseRelease(view, Qt::LeftButton, {}, from + QPoint(25, -20));
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    });
    const QRect large = crop(0);
    ASSERT_NE(large.topLeft(), before.topLeft());
    const QByteArray fromLarge = singleCrop(0);
    ASSERT_FALSE(fromLarge.isEmpty());
    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(crop(0), before);
    // The same three zooms and the same move, on the canvas: the photo goes the other way under the frame.
    for (int i = 0; i < 3; ++i)
        test::turnWheel(canvas(), frameCentre(0), QPoint(0, 120));
    const QPoint by = crop(0).topLeft() - large.topLeft();
    drag(frameCentre(0), frameCentre(0) + by);
    ASSERT_EQ(crop(0), large);
    EXPECT_EQ(singleCrop(0), fromLarge);
}

TEST_F(CropView, ArrowsMoveTheSelectedCropInOneStepAndLeaveTheTabs) {
    ASSERT_NO_FATAL_FAILURE(allocatedWork());
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, frameCentre(0));
    for (int i = 0; i < 2; ++i)
        test::turnWheel(canvas(), frameCentre(0), QPoint(0, 120));
    const QRect zoomed = crop(0);
    const int steps = state->History.steps();
    QTabBar* tabs = window().specTabs();
    const int tab = tabs->currentIndex();
    // Sent where a user's focus may be: the tab bar would switch the specification on an arrow.
    QTest::keyClick(tabs, Qt::Key_Right);
    QTest::keyClick(tabs, Qt::Key_Right);
    QTest::keyClick(&window(), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(tabs->currentIndex(), tab);
    EXPECT_EQ(crop(0).topLeft(), zoomed.topLeft() + QPoint(2, -10));
    EXPECT_EQ(state->History.steps(), steps + 1);
    // The crop's limits hold: far to the left stops at the photo's edge.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(&window(), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(crop(0).x(), 0);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(crop(0), zoomed);
    // With no position selected the arrows are the tab bar's again.
    key(Qt::Key_Delete);
    state->CurrentSlot = -1;
    QTest::keyClick(tabs, Qt::Key_Right);
    EXPECT_EQ(tabs->currentIndex(), tab + 1);
}

// The tip where the pointer rests, and the photo of a selected position in the status bar.
TEST_F(CropView, TipsNameThePhotoAndThePosition) {
    ASSERT_NO_FATAL_FAILURE(allocatedWork());
    auto tipAt = [](QWidget* widget, QPoint at) {
        QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
        QApplication::sendEvent(widget, &help);
        // Ignored where there is nothing to tell: the last tip goes.
        return help.isAccepted() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tipAt(strip(), QPoint(60, 60)), QStringLiteral("000.jpg\n1600 × 1200 像素，横向\n已使用 1 次"));
    const int last = static_cast<int>(state->Photos.size()) - 1;
    state->Photos[last].damaged = true;
    const QPoint lastCell = stripCellCorner(*state, last) + QPoint(50, 50);
    const int uses = state->Photos[last].useCount;
    EXPECT_EQ(tipAt(strip(), lastCell),
              QStringLiteral("005.jpg\n1200 × 1600 像素，竖向\n") +
                  (uses ? QStringLiteral("已使用 %1 次").arg(uses) : QStringLiteral("未使用")) +
                  QStringLiteral("\n照片文件已损坏，裁出的图片可能有灰色区域"));
    EXPECT_EQ(tipAt(strip(), QPoint(3, 3)), QString()); // the gap

    const SlotRecord& a1 = state->Slots[0];
    const double factor = enlargementFactor(sourceRect(state->Photos[a1.photo], a1), QSize(1920, 1080));
    EXPECT_EQ(tipAt(canvas(), frameCentre(0)),
              QStringLiteral("A001\n输出 1920 × 1080 像素\n照片 000.jpg\n放大 %1 倍").arg(factor, 0, 'f', 2));
    // Clicked: the position's photo is named in the status bar as the strip names it.
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, frameCentre(1));
    EXPECT_EQ(window().statusPart(1)->text(), photoStatusText(*state, state->Slots[1].photo));
    key(Qt::Key_Delete);
    EXPECT_EQ(tipAt(canvas(), frameCentre(1)), QStringLiteral("A002\n输出 1920 × 1080 像素\n没有照片"));
    // A crop moved off its photo tells how much of the output is background.
    state->settings.CheckMove = 0;
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, frameCentre(0));
    drag(frameCentre(0), frameCentre(0) + QPoint(50, 0));
    EXPECT_TRUE(tipAt(canvas(), frameCentre(0)).contains(QStringLiteral("\n背景占 25%")))
        << tipAt(canvas(), frameCentre(0)).toStdString();
}

TEST(CropViewRules, DecodeSizeIsSharpButNeverAboveThePhoto) {
    PhotoRecord photo;
    photo.width = 6000;
    photo.height = 4000;
    EXPECT_EQ(cropViewDecodeSize(photo, QSizeF(900, 600), 1.0), QSize(900, 600));
    EXPECT_EQ(cropViewDecodeSize(photo, QSizeF(900, 600), 2.0), QSize(1800, 1200));
    EXPECT_EQ(cropViewDecodeSize(photo, QSizeF(4000, 2667), 2.0), QSize(6000, 4000));
    EXPECT_EQ(cropViewDecodeSize(photo, QSizeF(0, 0), 1.0), QSize());
}

} // namespace
} // namespace zanfold
