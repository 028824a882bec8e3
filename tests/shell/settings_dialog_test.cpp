/*
 * Drives the settings dialog that F2 opens through real mouse clicks and key presses, then checks
 * the settings file and state->settings it leaves. withDialog hands the open dialog to one lambda
 * while a second lambda answers whatever modal it opens: folder chooser, colour dialog or message
 * box. page switches tabs by clicking the tab bar, and click and keys reach controls by numeric
 * id. The cases cover a full pass whose OK writes every key in a fixed order, two ways of leaving
 * that change nothing, and the refusals of an empty or relative fixed folder.
 */
#include "shell/settings_dialog.h"

#include "shell/gui_support.h"
#include "support/qt_print.h"
#include "support/temp_dir.h"

#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace zanfold {
namespace {

using test::TempDir;

class SettingsGui : public test::LiveWindowTest {
protected:
    void SetUp() override {
        LiveWindowTest::SetUp();
        // The settings file sits in the test's temporary folder, so each test reads back exactly
        // what the dialog wrote, or finds no file at all.
        state->SettingsPath = dir.file(QStringLiteral("Zanfold.ini"));
    }
    // Presses F2 and lets `inside` work the dialog; `others` answers what it opens.
    void withDialog(const std::function<void(SettingsDialog*)>& inside,
                    const std::function<void(QWidget*)>& others = {}) {
        EXPECT_TRUE(test::pressForDialog<SettingsDialog>(*live, Qt::Key_F2, inside, others));
    }
    static void page(SettingsDialog* d, int index) {
        QTabBar* bar = d->tabs()->tabBar();
        // Clicks the middle of the tab's own rectangle, then asserts the page really changed
        // before any control on it is used.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        ASSERT_EQ(d->tabs()->currentIndex(), index);
    }
    static void click(SettingsDialog* d, int id) {
        QWidget* w = d->control(id);
        // The id is streamed into the failure message, so a control that is not found is named.
        ASSERT_TRUE(w) << id;
        // Clicks 8 px from the left at half height, a point inside the control whatever its width.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
    }
    static void keys(SettingsDialog* d, int id, Qt::Key key, int times) {
        QWidget* w = d->control(id);
        // Focus first, so every key click goes to this control; there is no null check here,
        // unlike click.
        w->setFocus();
        for (int i = 0; i < times; ++i)
            QTest::keyClick(w, key);
    }
};

TEST_F(SettingsGui, EveryControlByClicksAndKeysThenOkWritesTheFile) {
    const QString out = dir.file(QStringLiteral("crops"));
    // The folder must exist before the folder dialog can be answered with it.
    QDir().mkpath(out);
    withDialog(
        [&](SettingsDialog* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("设置"));
            EXPECT_EQ(d->size(), QSize(512, 420));
            EXPECT_EQ(d->tabs()->tabText(0), QStringLiteral("输出"));
            // 4128 starts checked; clicking it disables both 4126 and 4127, and clicking 4125
            // enables 4126 again.
            EXPECT_TRUE(d->control(4128)->property("checked").toBool());
            click(d, 4128);
            EXPECT_FALSE(d->control(4126)->isEnabled());
            EXPECT_FALSE(d->control(4127)->isEnabled());
            click(d, 4125);
            EXPECT_TRUE(d->control(4126)->isEnabled());
            click(d, 4127); // browse: answered below
            // The box shows the chosen folder with native separators, while the file below stores
            // out as given.
            EXPECT_EQ(static_cast<QLineEdit*>(d->control(4126))->text(), QDir::toNativeSeparators(out));
            click(d, 4129);
            keys(d, 4133, Qt::Key_Up, 5);
            click(d, 4134);

            page(d, 1);
            // The value box shows its number with a leading space.
            EXPECT_EQ(static_cast<QLineEdit*>(d->control(4229))->text(), QStringLiteral(" 10"));
            keys(d, 4226, Qt::Key_Up, 5); // to the top row: the photo at y 0 over the frame
            EXPECT_EQ(d->form().topRow, 0);
            keys(d, 4230, Qt::Key_Right, 1);
            // One Right step on 4230 changes the shown value from " 10" to " 3".
            EXPECT_EQ(static_cast<QLineEdit*>(d->control(4229))->text(), QStringLiteral(" 3"));
            click(d, 4228);
            // After clicking 4228 the slider 4226 reads 5; the four Down steps that follow move it
            // from there.
            EXPECT_EQ(static_cast<QSlider*>(d->control(4226))->value(), 5);
            keys(d, 4226, Qt::Key_Down, 4);
            click(d, 4231);
            click(d, 4233);
            QTest::mouseClick(d->control(4232), Qt::LeftButton); // colour: answered below
            // The colour dialog is answered with pure red, QColor(255, 0, 0), which the form
            // stores as 0x0000FF with red in the low byte; that is why BackColor=255 appears in
            // the file.
            EXPECT_EQ(d->form().swatchColor, 0x0000FF);

            page(d, 2);
            // Each control on the third page is clicked once, in this order.
            for (int id : {4326, 4332, 4325, 4327, 4328, 4333, 4329, 4330, 4331, 4334, 4335})
                click(d, id);
            // 4026 accepts the dialog; the file is checked only after withDialog returns.
            QTest::mouseClick(d->control(4026), Qt::LeftButton);
        },
        [&](QWidget* modal) {
            if (auto* folders = qobject_cast<QFileDialog*>(modal)) {
                EXPECT_EQ(folders->windowTitle(), QStringLiteral("选择裁图输出文件夹"));
                // Writing the path into the dialog's file name box and pressing Return accepts
                // that folder without using the dialog's own view.
                auto* name = folders->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                ASSERT_TRUE(name);
                name->setText(out);
                QTest::keyClick(name, Qt::Key_Return);
            } else if (auto* colours = qobject_cast<QColorDialog*>(modal)) {
                // The colour dialog opens on white, the colour held before this test.
                EXPECT_EQ(colours->currentColor(), QColor(Qt::white));
                colours->setCurrentColor(QColor(255, 0, 0));
                colours->accept();
            } else {
                // Any other modal fails the test and names its class.
                FAIL() << modal->metaObject()->className();
            }
        });
    // The whole file is compared byte for byte: a [General] section, CRLF line ends and every key
    // in this order, including values the test never touched.
    EXPECT_EQ(
        QString::fromUtf8(TempDir::read(state->SettingsPath)),
        QStringLiteral("[General]\r\nOutFolder=") + out +
            QStringLiteral("\r\nUseOutFolder=1\r\nOutFolderType=1\r\nZoomSpeed=15\r\nLockType=0\r\n"
                           "SurplusPhoto=1\r\nLoopPhoto=1\r\nFirstPhoto=0\r\nOpenFolder=0\r\nClipTop=50\r\n"
                           "ClipLeft=5\r\nBackColor=255\r\nCheckMove=0\r\nFinishAsk=0\r\nUseMask=0\r\n"
                           "SafeImport=1\r\nJpegQuality=95\r\nAutoOrient=0\r\nThumbCacheMB=200\r\n"
                           "ColorManage=0\r\nFaceCrop=1\r\nPhotoOrder=1\r\nTemplateCopy=1\r\n"));
    // The in-memory settings change as well as the file.
    EXPECT_EQ(state->settings.ZoomSpeed, 15);
}

TEST_F(SettingsGui, CancelAndTheCloseBoxChangeNothing) {
    // The file holds a comment line, so a comparison of the whole file shows the dialog did not
    // write it again.
    const QByteArray before = "[General]\r\nZoomSpeed=20\r\n; mine\r\n";
    dir.write(QStringLiteral("Zanfold.ini"), before);
    state->settings.ZoomSpeed = 20;
    // Runs once closing by 4027 and once by the window's close box, each after changing controls
    // on two pages.
    for (bool closeBox : {false, true}) {
        withDialog([&](SettingsDialog* d) {
            page(d, 1);
            keys(d, 4230, Qt::Key_Right, 2);
            page(d, 2);
            click(d, 4326);
            if (closeBox)
                d->close();
            else
                QTest::mouseClick(d->control(4027), Qt::LeftButton);
        });
        // Both exits leave the file byte-identical and state->settings as before.
        EXPECT_EQ(TempDir::read(state->SettingsPath), before);
        EXPECT_EQ(state->settings.ZoomSpeed, 20);
        EXPECT_EQ(state->settings.LockType, 1);
    }
}

TEST_F(SettingsGui, AnEmptyFixedFolderIsRefusedAndTheDialogStays) {
    bool stillOpen = false;
    withDialog(
        [&](SettingsDialog* d) {
            // Choosing 4125 with nothing in the folder box and pressing 4026 brings up the message
            // box instead of closing.
            click(d, 4125);
            QTest::mouseClick(d->control(4026), Qt::LeftButton);
            // Read while still inside the dialog, after the message box was answered.
            stillOpen = d->isVisible();
            QTest::mouseClick(d->control(4027), Qt::LeftButton);
        },
        [](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_TRUE(box);
            EXPECT_EQ(box->text(), QStringLiteral("裁图输出文件夹不能为空！"));
            box->button(QMessageBox::Ok)->click();
        });
    EXPECT_TRUE(stillOpen);
    // Leaving by 4027 afterwards writes no file at all.
    EXPECT_FALSE(QFile::exists(state->SettingsPath));
    EXPECT_EQ(state->settings.UseOutFolder, 0);
}

// The folder box takes a typed path and a pasted one: a relative one is refused by name and the dialog
// stays; a whole one pasted over it is used and made.
TEST_F(SettingsGui, AFolderTypedOrPastedIntoTheBoxIsCheckedAndUsed) {
    // A two-level path with a space and non-ASCII letters, which does not exist yet; the last
    // check shows it was created.
    const QString out = dir.file(QStringLiteral("粘贴 的/裁图"));
    std::vector<QString> texts;
    bool stillOpen = false;
    withDialog(
        [&](SettingsDialog* d) {
            click(d, 4125);
            auto* box = static_cast<QLineEdit*>(d->control(4126));
            box->setFocus();
            // A relative name typed key by key, which 4026 then refuses.
            QTest::keyClicks(box, QStringLiteral("crops"));
            QTest::mouseClick(d->control(4026), Qt::LeftButton);
            stillOpen = d->isVisible();
            QGuiApplication::clipboard()->setText(QDir::toNativeSeparators(out));
            box->setFocus();
            // Select-all before the paste, so the pasted path replaces "crops" instead of being
            // added to it.
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(box->text(), QDir::toNativeSeparators(out));
            QTest::mouseClick(d->control(4026), Qt::LeftButton);
        },
        [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_TRUE(box);
            texts.push_back(box->text());
            box->button(QMessageBox::Ok)->click();
        });
    EXPECT_TRUE(stillOpen);
    // Exactly one message box: the relative name is refused, and the pasted absolute path is
    // accepted without another.
    EXPECT_EQ(texts, std::vector<QString>{QStringLiteral("裁图输出文件夹必须是一个完整的路径：\n\ncrops")});
    EXPECT_EQ(state->settings.UseOutFolder, 1);
    EXPECT_EQ(state->settings.OutFolder, out);
    // The accepted folder was created on disk.
    EXPECT_TRUE(QFileInfo(out).isDir());
}

} // namespace
} // namespace zanfold
