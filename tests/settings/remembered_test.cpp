/*
 * Checks the window and list state the program remembers between runs. placeInWorkArea pulls a
 * saved window rectangle back inside the screen's work area, and withRecentProject keeps the
 * recent-project list newest first and bounded. saveRemembered and loadRemembered round-trip that
 * state through the same ini file as the settings without disturbing the settings' keys. The last
 * test writes broken values by hand and checks that loading clamps them instead of passing them
 * on.
 */
#include "settings/remembered.h"

#include "settings/settings_store.h"
#include "support/qt_print.h"
#include "support/temp_dir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace zanfold {
namespace {

using test::TempDir;

// The cases show the size clamped between the minimum and the area, and the position shifted so
// the whole rectangle fits. A saved x of 2500 with width 1000 in a 1920-wide area becomes 1920 -
// 1000 = 920, and 3000 by 2000 shrinks to 1920 by 1040 at the origin.
TEST(Remembered, WindowsComeBackInsideTheWorkArea) {
    const QRect area(0, 0, 1920, 1040);
    const QSize minimum(820, 560);
    const struct {
        QRect saved;
        QRect placed;
    } cases[] = {
        {{100, 80, 1000, 700}, {100, 80, 1000, 700}},  // where it was
        {{2500, 80, 1000, 700}, {920, 80, 1000, 700}}, // on a screen since unplugged: pulled back in
        {{-300, -50, 1000, 700}, {0, 0, 1000, 700}},   // above and left of the area
        {{10, 10, 3000, 2000}, {0, 0, 1920, 1040}},    // larger than the screen
        {{10, 10, 200, 100}, {10, 10, 820, 560}},      // never below the minimum
    };
    for (const auto& c : cases)
        EXPECT_EQ(placeInWorkArea(c.saved, area, minimum), c.placed) << c.saved.x() << "," << c.saved.y();
    // A work area that does not start at the origin (a task bar on the left).
    EXPECT_EQ(placeInWorkArea({0, 0, 900, 600}, QRect(60, 0, 1860, 1080), minimum), QRect(60, 0, 900, 600));
}

TEST(Remembered, RecentProjectsNewestFirstWithoutRepeats) {
    QStringList list;
    // Adding p0 to p9 leaves exactly kRecentProjects entries, running from p9 down to p2, so these
    // expectations imply a limit of eight, with the oldest two dropped off the end.
    for (int i = 0; i < 10; ++i)
        list = withRecentProject(list, QStringLiteral("/work/p%1.zpj").arg(i));
    ASSERT_EQ(list.size(), kRecentProjects);
    EXPECT_EQ(list.front(), QStringLiteral("/work/p9.zpj"));
    EXPECT_EQ(list.back(), QStringLiteral("/work/p2.zpj"));
    // Opened again: moved to the front, not listed twice (however its path was spelt).
    list = withRecentProject(list, QStringLiteral("/work/./p5.zpj"));
    EXPECT_EQ(list.front(), QStringLiteral("/work/./p5.zpj"));
    EXPECT_EQ(list.count(), kRecentProjects);
    EXPECT_EQ(list.filter(QStringLiteral("p5")).size(), 1);
}

TEST(Remembered, SavedAndReadBackBesideTheSettings) {
    TempDir dir;
    AppState state;
    state.SettingsPath = dir.file(QStringLiteral("Zanfold.ini"));
    state.settings.ZoomSpeed = 17;
    // Options are saved first so that the later ZoomSpeed check can show saveRemembered leaves
    // their keys in the file.
    ASSERT_FALSE(saveOptions(state).failed());
    state.remembered.window = QRect(40, 30, 900, 640);
    state.remembered.maximised = true;
    state.remembered.stripWidth = 350;
    state.remembered.recentProjects = {QStringLiteral("/p/新婚.zpj"), QStringLiteral("/p/b.zpj")};
    state.remembered.albumFolder = QStringLiteral("/photos/客户");
    state.remembered.templateFolder = QStringLiteral("/templates");
    state.ProjectFolder = QStringLiteral("/p");
    ASSERT_FALSE(saveRemembered(state).failed());

    AppState back;
    // Loading both parts into a fresh state also fills StripPaneWidth from the remembered strip
    // width of 350.
    loadOptionsFrom(back, state.SettingsPath);
    loadRemembered(back);
    EXPECT_EQ(back.remembered, state.remembered);
    EXPECT_EQ(back.ProjectFolder, QStringLiteral("/p"));
    EXPECT_EQ(back.StripPaneWidth, 350);
    EXPECT_EQ(back.settings.ZoomSpeed, 17); // the settings' keys untouched
    // Fewer recent projects later: the old keys are emptied, not left to come back.
    state.remembered.recentProjects = {QStringLiteral("/p/c.zpj")};
    ASSERT_FALSE(saveRemembered(state).failed());
    loadRemembered(back);
    EXPECT_EQ(back.remembered.recentProjects, QStringList{QStringLiteral("/p/c.zpj")});
}

TEST(Remembered, HandEditedValuesAreClamped) {
    TempDir dir;
    const QString ini = dir.file(QStringLiteral("Zanfold.ini"));
    const struct {
        const char* text;
        QRect window;
        int stripWidth;
        int recent;
    } cases[] = {
        {"WindowWidth=0\nWindowHeight=500\nStripWidth=-5\n", QRect(), 0, 0},
        {"WindowLeft=abc\nWindowTop=&H10\nWindowWidth=900\nWindowHeight=600\n", QRect(0, 16, 900, 600), 0, 0},
        {"WindowWidth=99999999999\nWindowHeight=600\n", QRect(0, 0, 100000, 600), 0, 0},
        {"RecentProject1=/a.zpj\nRecentProject2=\nRecentProject3=/a.zpj\nRecentProject4=/b.zpj\n", QRect(), 0,
         2},
    };
    // Each case truncates the file and writes a [General] header, so no value from an earlier case
    // survives. From the table: a zero width gives an empty window, non-numeric text reads as 0
    // and &H10 as 16, an overlarge width is capped at 100000, and empty or repeated recent entries
    // are skipped, leaving 2.
    for (const auto& c : cases) {
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("[General]\n") + c.text);
        file.close();
        AppState state;
        state.SettingsPath = ini;
        loadRemembered(state);
        EXPECT_EQ(state.remembered.window, c.window) << c.text;
        EXPECT_EQ(state.remembered.stripWidth, c.stripWidth) << c.text;
        EXPECT_EQ(state.remembered.recentProjects.size(), c.recent) << c.text;
        // A strip width of 0 from the file leaves StripPaneWidth at the 240 that a fresh AppState
        // holds.
        EXPECT_EQ(state.StripPaneWidth, 240) << c.text;
    }
}

} // namespace
} // namespace zanfold
