#pragma once

// The real window driven as a user drives it: dialogs answered in order, keys, clicks and drags.
#include "allocation/allocation.h"
#include "core/commands.h"
#include "crop/canvas.h"
#include "crop/face_crop.h"
#include "crop/slots.h"
#include "crop/work_templates.h"
#include "project/project_file.h"
#include "shell/command_dispatch.h"
#include "shell/gui_support.h"
#include "shell/single_instance.h"
#include "shell/startup.h"
#include "shell/template_dialog.h"
#include "support/jpeg_maker.h"
#include "support/qt_print.h"
#include "support/temp_dir.h"
#include "support/work_fixture.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace zanfold::test {

// The dialogs a user meets in order, each answered by one step.
using Step = std::function<void(QWidget*)>;

inline Step press(QMessageBox::StandardButton which) {
    return [which](QWidget* modal) { test::pressButton(modal, which); };
}

// Types a path into a file or folder dialog and accepts it; an empty path cancels it.
inline Step choose(const QString& path) {
    return [path](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_TRUE(dialog) << modal->metaObject()->className();
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(name);
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
    };
}

inline QStringList utf8List(std::initializer_list<const char*> utf8) {
    QStringList out;
    for (const char* t : utf8)
        out << QString::fromUtf8(t);
    return out;
}

// The entries of a menu as shown: texts, "-" for separators, a submenu's title followed by " >".
inline QStringList entries(const QMenu* menu) {
    QStringList out;
    for (const QAction* a : menu->actions()) {
        if (!a->isVisible()) continue;
        out << (a->isSeparator() ? QStringLiteral("-")
                : a->menu()      ? a->text() + QStringLiteral(" >")
                                 : a->text());
    }
    return out;
}

class DailyUse : public test::LiveWindowTest {
protected:
    std::vector<QString> texts; // of the message boxes met

    void SetUp() override {
        LiveWindowTest::SetUp();
        state->TemplateFile = dir.file(QStringLiteral("zfTemplate.xml"));
        state->settings.OpenFolder = 0;
        state->settings.FinishAsk = 0;
        state->JobCount = 1;
    }
    MainWindow& window() { return live->window; }
    QWidget* canvas() { return window().canvasPanel(); }
    QWidget* strip() { return window().stripPanel(); }

    QString album(const QString& name, int landscape, int portrait = 0) {
        for (int i = 0; i < landscape + portrait; ++i)
            dir.write(QStringLiteral("%1/%2.jpg").arg(name).arg(i, 3, 10, QLatin1Char('0')),
                      test::makeJpeg(i < landscape ? test::gradientImage(1600, 1200)
                                                   : test::gradientImage(1200, 1600)));
        return dir.file(name);
    }
    void importByDrop(const QString& folder, std::vector<Step> dialogs = {}) {
        answering(std::move(dialogs), [&] { test::dropFolder(strip(), folder); });
        ASSERT_EQ(state->AlbumPath, folder);
        test::settlePictures(*state);
    }
    // Puts library template t into the work as F6 and the template window do.
    void take(int t) {
        answering({[t](QWidget* modal) {
                      auto* d = qobject_cast<TemplateDialog*>(modal);
                      ASSERT_TRUE(d);
                      QTreeWidgetItem* item = d->tree()->topLevelItem(0)->child(t);
                      d->tree()->setCurrentItem(item);
                      QTest::mouseClick(d->button(3028), Qt::LeftButton);
                  }},
                  [&] { key(Qt::Key_F6); });
    }
    // Runs `act`; the dialogs it opens are answered by `dialogs` in order, and every message box's text is
    // kept. A dialog beyond the steps fails the test and is cancelled.
    void answering(std::vector<Step> dialogs, const std::function<void()>& act) {
        size_t next = 0;
        ModalAnswerer answerer([&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) texts.push_back(box->text());
            if (next < dialogs.size()) return dialogs[next++](modal);
            ADD_FAILURE() << "unexpected dialog " << modal->metaObject()->className();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                box->reject();
                return;
            }
            static_cast<QDialog*>(modal)->reject();
        });
        act();
        EXPECT_EQ(next, dialogs.size()) << "dialogs not met";
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        QTest::keyClick(&window(), k, modifiers);
    }
    QPoint frameCentre(int i = 0) {
        return frameCorner(*state, i) + QPoint(state->FrameWidth / 2, state->FrameHeight / 2);
    }
    void drag(QPoint from, QPoint to) {
        QTest::mousePress(canvas(), Qt::LeftButton, {}, from);
        QTest::mouseMove(canvas(), to);
        QTest::mouseRelease(canvas(), Qt::LeftButton, {}, to);
    }
    QRect crop(int g) const {
        const SlotRecord& s = state->Slots[g];
        return {s.cropX, s.cropY, s.cropWidth, s.cropHeight};
    }
    bool enabled(int id) { return window().actionsFor(id).front()->isEnabled(); }
    // Picks the entry `text` of the popup menu that is open.
    void pick(const QString& text) {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        for (QAction* a : menu->actions()) {
            if (a->text() != text) continue;
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
            return;
        }
        FAIL() << "no entry " << text.toStdString();
    }
    // An album of 4 landscape and 2 portrait photos with template "T" (A 3 x 1920 x 1080, B 2 x 1080 x
    // 1920) in the work, allocated by F7. Callers wrap it in ASSERT_NO_FATAL_FAILURE: a set-up that failed
    // ends the test with its own message instead of running on over an empty album.
    void allocatedWork() {
        ASSERT_NO_FATAL_FAILURE(importByDrop(album(QStringLiteral("trip"), 4, 2)));
        test::addLibraryTemplate(*state, QStringLiteral("T"),
                                 {{'A', 3, 1920, 1080, 3}, {'B', 3, 1080, 1920, 2}});
        take(0);
        key(Qt::Key_F7);
        ASSERT_EQ(state->Slots[0].photo, 0);
    }
};

} // namespace zanfold::test
