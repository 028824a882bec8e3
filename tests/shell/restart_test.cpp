/*
 * Checks what comes back after a restart. A first run imports an album, saves a template library
 * and a project, then moves and resizes the window and drags its splitter before closing. NextRun
 * then rebuilds the program from the same settings file and library, and the test compares window
 * placement, splitter width, the recent-projects menu and where the file dialogs start. Other
 * cases cover a recent project whose file is gone, which is reported and dropped from memory and
 * disk at once, and a window closed while maximised.
 */
#include "settings/remembered.h"
#include "settings/settings_store.h"
#include "shell/daily_use_fixture.h"
#include "templates/library_file.h"

#include <QScreen>

namespace zanfold {
namespace {

using test::choose;
using test::DailyUse;
using test::press;

// The program as the next start makes it: settings and what it remembers read before the window exists.
struct NextRun {
    // Declared before ui, which is built from it; members are constructed in declaration order, so
    // ui always sees a constructed state.
    AppState state;
    QtUi ui{state};
    // Built in the constructor only after options, remembered data and the library are in state,
    // so the window starts from a filled state.
    std::unique_ptr<MainWindow> window;

    // The steps follow a start: settings file, then remembered data, then the template library,
    // then the window.
    explicit NextRun(const QString& ini, const QString& library) {
        loadOptionsFrom(state, ini);
        loadRemembered(state);
        // Set by hand before TEMPLATE_LOAD, which reads the library named by state.TemplateFile,
        // as namesInFile in the template tests also relies on.
        state.TemplateFile = library;
        TEMPLATE_LOAD(state, ui);
        window = std::make_unique<MainWindow>(state, ui);
        ui.attach(window.get());
        // Placed before show, so the position and size read back by the first test are the
        // remembered ones.
        window->placeOnScreen();
        window->show();
    }
};

class Restart : public DailyUse {
protected:
    // The same path the fixture's state is pointed at in SetUp, so NextRun and any reread AppState
    // read what the first run wrote.
    QString ini() { return dir.file(QStringLiteral("Zanfold.ini")); }
    void SetUp() override {
        DailyUse::SetUp();
        state->SettingsPath = ini();
    }
    // Finds the submenu by its visible title among every QMenu under the window; returns null when
    // none has it.
    QMenu* recentMenu(MainWindow& w) {
        for (QMenu* menu : w.findChildren<QMenu*>())
            if (menu->title() == QStringLiteral("最近的项目")) return menu;
        return nullptr;
    }
    // Opens the submenu as a user would and returns its entries.
    QStringList recentEntries(MainWindow& w) {
        QMenu* menu = recentMenu(w);
        // Records the failure and returns an empty list instead of dereferencing null, so the test
        // carries on to its other checks.
        EXPECT_TRUE(menu);
        if (!menu) return {};
        menu->popup(QPoint(0, 0)); // filled as it opens
        menu->hide();
        QStringList out;
        // Read after the popup, because the entries are only there once the menu has been opened.
        for (QAction* a : menu->actions())
            out << a->text();
        return out;
    }
};

TEST_F(Restart, PlaceSplitterRecentProjectsAndFoldersSurvive) {
    // Imported through the folder dialog, worked on, saved; the window moved, resized and its splitter
    // dragged.
    const QString trip = album(QStringLiteral("客户/trip"), 3);
    // F5 opens the album folder dialog, which is answered with the trip folder.
    answering({choose(trip)}, [&] { key(Qt::Key_F5); });
    ASSERT_EQ(state->AlbumPath, trip);
    // A one-specification template is saved so that NextRun finds a library file beside the
    // settings.
    test::addLibraryTemplate(*state, QStringLiteral("T"), {{'A', 3, 1920, 1080, 2}});
    ASSERT_TRUE(TEMPLATE_SAVE(*state, live->ui));
    take(0);
    const QString project = dir.file(QStringLiteral("projects/婚礼.zpj"));
    // The folder must exist before the save dialog can be answered with a file inside it.
    QDir().mkpath(dir.file(QStringLiteral("projects")));
    answering({choose(project)}, [&] { key(Qt::Key_S, Qt::ControlModifier); });
    ASSERT_TRUE(QFile::exists(project));
    const QRect area = window().screen()->availableGeometry();
    // The window goes 30 px right and 20 px down from the top-left of the usable screen area, at
    // the minimum size; on an area starting at (0,0) it sits at (30,20).
    const QRect placed(area.topLeft() + QPoint(30, 20), QSize(kMinimumWindowWidth, kMinimumWindowHeight));
    window().resize(placed.size());
    window().move(placed.topLeft());
    QWidget* bar = window().splitter();
    const QPoint grip = bar->rect().center();
    QTest::mousePress(bar, Qt::LeftButton, {}, grip);
    QTest::mouseMove(bar, grip + QPoint(120, 0));
    // A 120 px drag of the splitter handle to the right; the width it leaves is read from state,
    // not computed here.
    QTest::mouseRelease(bar, Qt::LeftButton, {}, grip + QPoint(120, 0));
    const int strip = state->StripPaneWidth;
    // Guards that the drag really changed the width away from 240, so the equality after the
    // restart shows a restored value.
    ASSERT_NE(strip, 240);
    ASSERT_TRUE(window().close());
    // The first window is closed and released before NextRun builds the second one.
    live.reset();

    NextRun next(ini(), dir.file(QStringLiteral("zfTemplate.xml")));
    EXPECT_EQ(next.window->pos(), placed.topLeft());
    EXPECT_EQ(next.window->size(), placed.size());
    EXPECT_EQ(next.state.StripPaneWidth, strip);
    EXPECT_EQ(next.window->splitter()->x(), strip);
    // One entry, numbered with an accelerator and shown with native separators.
    EXPECT_EQ(recentEntries(*next.window),
              QStringList{QStringLiteral("&1  ") + QDir::toNativeSeparators(project)});
    // The album dialog starts beside the last album; the project dialog where the project was saved.
    bool checked = false;
    // Any modal that F5 opens in the second run goes to this answerer, which expects a folder
    // dialog starting in the album's parent folder and rejects it.
    auto folders = std::make_unique<test::ModalAnswerer>([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_TRUE(dialog) << modal->metaObject()->className();
        EXPECT_EQ(dialog->directory().absolutePath(), dir.file(QStringLiteral("客户")));
        checked = true;
        dialog->reject();
    });
    next.window->activateWindow();
    // The key below only reaches the window once it is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(next.window.get()));
    QTest::keyClick(next.window.get(), Qt::Key_F5);
    EXPECT_TRUE(checked);
    // Releasing the answerer ends its handling before the recent entry is triggered.
    folders.reset();
    // The save in the first run left its folder as the project folder.
    EXPECT_EQ(next.state.ProjectFolder, dir.file(QStringLiteral("projects")));
    // The entry opens the project.
    recentEntries(*next.window);
    recentMenu(*next.window)->actions().front()->trigger();
    EXPECT_EQ(next.state.ProjectPath, project);
    // Opening the project restores the album it was saved with.
    EXPECT_EQ(next.state.AlbumPath, trip);
}

TEST_F(Restart, AMissingRecentProjectIsNamedAndDropped) {
    const QString gone = dir.file(QStringLiteral("gone.zpj"));
    const QString kept = dir.file(QStringLiteral("kept.zpj"));
    // Only kept.zpj exists on disk; gone.zpj is listed first, so it is the entry triggered below.
    dir.write(QStringLiteral("kept.zpj"), QByteArray("x"));
    state->remembered.recentProjects = {gone, kept};
    // Written before the menu is built, so the menu lists both paths.
    ASSERT_FALSE(saveRemembered(*state).failed());
    recentEntries(window());
    // Triggering the first entry shows one message box, which is answered with OK.
    answering({press(QMessageBox::Ok)}, [&] { recentMenu(window())->actions().front()->trigger(); });
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0],
              QStringLiteral("找不到项目文件，已从最近的项目中删除：\n\n") + QDir::toNativeSeparators(gone));
    EXPECT_EQ(state->remembered.recentProjects, QStringList{kept});
    // A fresh AppState proves the shortened list was written to the file, not only held in memory.
    AppState reread;
    reread.SettingsPath = ini();
    loadRemembered(reread);
    EXPECT_EQ(reread.remembered.recentProjects, QStringList{kept}); // written at once
    EXPECT_EQ(recentEntries(window()).size(), 1);
}

// Maximised when closed: the next run opens maximised, and its normal place is the one before.
TEST_F(Restart, AMaximisedWindowComesBackMaximised) {
    const QRect area = window().screen()->availableGeometry();
    const QPoint at = area.topLeft() + QPoint(12, 14);
    // Ten pixels over the minimum each way, so the saved normal size cannot be confused with the
    // minimum.
    window().resize(kMinimumWindowWidth + 10, kMinimumWindowHeight + 10);
    window().move(at);
    window().showMaximized();
    // Gives the event loop 20 ms to carry out the maximise before the window is closed.
    QTest::qWait(20);
    ASSERT_TRUE(window().close());
    live.reset();
    AppState reread;
    reread.SettingsPath = ini();
    loadRemembered(reread);
    EXPECT_TRUE(reread.remembered.maximised);
    // The remembered rectangle is the normal place from before maximising, not the maximised
    // geometry.
    EXPECT_EQ(reread.remembered.window,
              QRect(at, QSize(kMinimumWindowWidth + 10, kMinimumWindowHeight + 10)));
}

} // namespace
} // namespace zanfold
