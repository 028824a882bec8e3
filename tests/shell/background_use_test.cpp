#include "album/album_pictures.h"
#include "album/strip.h"
#include "shell/daily_use_fixture.h"

#include <QHelpEvent>
#include <QProgressBar>
#include <QToolTip>

namespace zanfold {
namespace {

using namespace test;

// The user does a whole job while the pictures are still being made in the background: takes a template,
// allocates, drags and zooms a crop, turns a photo, saves. The project then equals the one made by the same
// steps after waiting for every picture.
TEST_F(DailyUse, WorkWhileThePicturesComeEqualsWorkAfterThem) {
    // Photos decoded in full (safe import), one worker: the pictures take a while to come.
    state->settings.SafeImport = 1;
    const QByteArray wide = makeJpeg(gradientImage(3000, 2000));
    const QByteArray tall = makeJpeg(gradientImage(2000, 3000));
    // The same album twice: a drop of the open album's folder does nothing.
    for (const char* folder : {"trip0", "trip1"})
        for (int i = 0; i < 40; ++i)
            dir.write(QStringLiteral("%1/%2.jpg").arg(QLatin1String(folder)).arg(i, 2, 10, QLatin1Char('0')),
                      i % 4 == 3 ? tall : wide);
    addLibraryTemplate(*state, QStringLiteral("T"), {{'A', 3, 1920, 1080, 3}, {'B', 3, 1080, 1920, 2}});
    QByteArray projects[2];
    for (int pass = 0; pass < 2; ++pass) {
        const bool waiting = pass == 1;
        const QString trip = dir.file(QStringLiteral("trip%1").arg(pass));
        // 替换当前工作? OK (the second time; the first work was saved).
        std::vector<Step> dialogs;
        if (pass == 1) dialogs = {press(QMessageBox::Ok)};
        answering(dialogs, [&] { dropFolder(strip(), trip); });
        ASSERT_EQ(state->AlbumPath, trip);
        if (waiting) {
            settlePictures(*state);
        } else {
            ASSERT_TRUE(picturesRunning(*state));
            EXPECT_TRUE(window().picturesBar()->isVisible());
            EXPECT_TRUE(state->Photos.back().pending);
        }
        take(0);
        key(Qt::Key_F7);
        ASSERT_EQ(state->Slots[0].photo, 0);
        QTest::mouseClick(canvas(), Qt::LeftButton, {}, frameCentre(0));
        drag(frameCentre(0), frameCentre(0) + QPoint(-9, 0));
        turnWheel(canvas(), frameCentre(1), {0, 120});
        QTest::mouseClick(strip(), Qt::RightButton, {}, stripCellCorner(*state, 2) + QPoint(50, 50));
        pick(QStringLiteral("向左旋转"));
        const QString file = dir.file(QStringLiteral("work%1.zpj").arg(pass));
        answering({choose(file)}, [&] { key(Qt::Key_S, Qt::ControlModifier); });
        // The steps above were made while pictures were still missing.
        if (!waiting) {
            EXPECT_TRUE(picturesRunning(*state));
        }
        projects[pass] = TempDir::read(file);
        ASSERT_FALSE(projects[pass].isEmpty());
        settlePictures(*state);
        for (const PhotoRecord& p : state->Photos)
            EXPECT_FALSE(p.pending || p.thumb.isNull()) << p.fileName.toStdString();
        EXPECT_FALSE(window().picturesBar()->isVisible());
    }
    EXPECT_EQ(projects[0].replace("trip0", "trip1"), projects[1]);
}

// Scrolled to the end of an album whose pictures are still coming, the photos the strip shows get theirs
// before the ones in between.
TEST_F(DailyUse, ThePhotosTheStripShowsComeFirst) {
    state->settings.SafeImport = 1;
    const QByteArray wide = makeJpeg(gradientImage(2000, 1333));
    for (int i = 0; i < 80; ++i)
        dir.write(QStringLiteral("trip/%1.jpg").arg(i, 2, 10, QLatin1Char('0')), wide);
    answering({}, [&] { dropFolder(strip(), dir.file(QStringLiteral("trip"))); });
    ASSERT_EQ(state->Photos.size(), 80u);
    // A photo in view still without its picture says so in its tip.
    const int shown = state->StripCells - 1;
    ASSERT_TRUE(state->Photos[shown].pending);
    const QPoint cell = stripCellCorner(*state, shown) + QPoint(50, 50);
    QHelpEvent help(QEvent::ToolTip, cell, strip()->mapToGlobal(cell));
    QApplication::sendEvent(strip(), &help);
    EXPECT_TRUE(QToolTip::text().endsWith(QStringLiteral("\n缩略图读取中")))
        << QToolTip::text().toStdString();
    for (int notch = 0; notch < 60; ++notch)
        turnWheel(strip(), QPoint(60, 60), {0, -120});
    const int last = static_cast<int>(state->Photos.size()) - 1;
    ASSERT_GE(state->StripColumns * state->StripScrollPos + state->StripCells, last + 1);
    QTRY_VERIFY_WITH_TIMEOUT(!state->Photos[last].pending, 300000);
    EXPECT_TRUE(state->Photos[last / 2].pending);
    settlePictures(*state);
}

} // namespace
} // namespace zanfold
