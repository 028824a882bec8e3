/*
 * Keeps what the desktop remembers (window geometry, strip pane width, recent projects and
 * folders) under one section of the settings file. loadRemembered fills a Remembered and
 * ProjectFolder from clamped, de-duplicated values; saveRemembered writes them back under the
 * file's lock. After a user action, keepRemembered puts the current project first in the recent
 * list and saves only when something changed. placeInWorkArea fits a remembered window onto a
 * screen.
 */
#include "settings/remembered.h"

#include "core/text.h"
#include "settings/ini_file.h"
#include "settings/settings_store.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>

namespace zanfold {

namespace {

const QString kSection = QStringLiteral("General");
// No screen is larger; a bigger number is a damaged file.
constexpr int kLargest = 100000;

QString recentKey(int i) {
    return QStringLiteral("RecentProject%1").arg(i + 1);
}

// A missing key reads as "0"; clamping before the cast keeps the int conversion in range, so
// 250000 becomes 100000.
int number(const IniFile& ini, const char* key) {
    const double value =
        parseSettingsNumber(ini.value(kSection, QString::fromLatin1(key), QStringLiteral("0")));
    return static_cast<int>(std::clamp(value, double(-kLargest), double(kLargest)));
}

bool sameFile(const QString& a, const QString& b) {
    // Files that are there compare as the system does (case, links); a file gone since by its path.
    const QFileInfo fa(a), fb(b);
    // QFileInfo equality for existing files; otherwise cleaned absolute paths, so "a/../b.zpj"
    // matches "b.zpj".
    if (fa.exists() && fb.exists()) return fa == fb;
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

} // namespace

void loadRemembered(AppState& state) {
    const IniFile ini(state.SettingsPath);
    Remembered r;
    const int width = number(ini, "WindowWidth"), height = number(ini, "WindowHeight");
    // Geometry is taken only when both sizes are positive; otherwise r.window stays a null QRect
    // and saveRemembered writes no window keys.
    if (width > 0 && height > 0)
        r.window = QRect(number(ini, "WindowLeft"), number(ini, "WindowTop"), width, height);
    r.maximised = number(ini, "WindowMaximized") != 0;
    r.stripWidth = std::max(0, number(ini, "StripWidth"));
    // Empty slots and a second mention of a file already listed are skipped, so the list is
    // compacted and the first mention wins.
    for (int i = 0; i < kRecentProjects; ++i) {
        const QString path = ini.value(kSection, recentKey(i), QString()).trimmed();
        const auto known = [&](const QString& p) { return sameFile(p, path); };
        if (!path.isEmpty() && std::none_of(r.recentProjects.begin(), r.recentProjects.end(), known))
            r.recentProjects << path;
    }
    r.albumFolder = ini.value(kSection, QStringLiteral("AlbumFolder"), QString());
    r.templateFolder = ini.value(kSection, QStringLiteral("TemplateFolder"), QString());
    state.ProjectFolder = ini.value(kSection, QStringLiteral("ProjectFolder"), QString());
    state.remembered = r;
    // A zero width leaves the pane width the state already has.
    if (r.stripWidth > 0) state.StripPaneWidth = r.stripWidth;
}

FileError saveRemembered(const AppState& state) {
    // No settings file (the command line, a test's window): nothing is kept.
    if (state.SettingsPath.isEmpty()) return {};
    // The lock lives until return, covering both the read and the save.
    const FileLock lock(state.SettingsPath);
    if (lock.error().failed()) return lock.error();
    IniFile ini(state.SettingsPath);
    const Remembered& r = state.remembered;
    bool stored = true;
    // Failures accumulate; any one returns EILSEQ before ini.save(), so nothing is written.
    auto set = [&](const char* key, const QString& value) {
        stored &= ini.setValue(kSection, QString::fromLatin1(key), value);
    };
    if (!r.window.isNull()) {
        set("WindowLeft", QString::number(r.window.x()));
        set("WindowTop", QString::number(r.window.y()));
        set("WindowWidth", QString::number(r.window.width()));
        set("WindowHeight", QString::number(r.window.height()));
        set("WindowMaximized", QString::number(r.maximised ? 1 : 0));
    }
    if (r.stripWidth > 0) set("StripWidth", QString::number(r.stripWidth));
    // Every slot is written; past the list's end value(i) gives an empty string, clearing older
    // entries.
    for (int i = 0; i < kRecentProjects; ++i)
        stored &= ini.setValue(kSection, recentKey(i), r.recentProjects.value(i));
    set("AlbumFolder", r.albumFolder);
    set("ProjectFolder", state.ProjectFolder);
    set("TemplateFolder", r.templateFolder);
    if (!stored) return {EILSEQ, QStringLiteral("路径含有无法保存的字符")};
    return ini.save();
}

QStringList withRecentProject(const QStringList& list, const QString& path) {
    QStringList out{path};
    for (const QString& p : list)
        if (!sameFile(p, path) && out.size() < kRecentProjects) out << p;
    return out;
}

void noteRecentProject(AppState& state) {
    const QString& path = state.ProjectPath;
    QStringList& recent = state.remembered.recentProjects;
    // Already first means no change, so keepRemembered's comparison can still find nothing to
    // save.
    if (path.isEmpty() || (!recent.isEmpty() && recent.front() == path)) return;
    recent = withRecentProject(recent, path);
}

void keepRemembered(AppState& state, Ui& ui, const Remembered& before, const QString& projectFolderBefore) {
    noteRecentProject(state);
    if (state.remembered == before && state.ProjectFolder == projectFolderBefore) return;
    const FileError error = saveRemembered(state);
    if (error.failed()) ui.setStatus(1, errorText(QStringLiteral("无法保存最近使用的文件夹和项目："), error));
}

QRect placeInWorkArea(const QRect& window, const QRect& workArea, QSize minimum) {
    // Shrunk to the work area, then grown to the minimum, which wins. A 2000x900 window at x -50
    // in a 1920-wide area starting at 0 becomes 1920 wide at x 0; the max() keeps the clamp range
    // valid when the window is wider than the area.
    const QSize size = window.size().boundedTo(workArea.size()).expandedTo(minimum);
    const int x = std::clamp(window.x(), workArea.left(),
                             std::max(workArea.left(), workArea.right() + 1 - size.width()));
    const int y = std::clamp(window.y(), workArea.top(),
                             std::max(workArea.top(), workArea.bottom() + 1 - size.height()));
    return {QPoint(x, y), size};
}

} // namespace zanfold
