#pragma once

#include "core/app_state.h"
#include "core/ui.h"
#include "imaging/file_utils.h"

#include <QRect>
#include <QStringList>

namespace zanfold {

// Reads what the desktop remembers from the settings file (SettingsPath), clamped as the settings are: a
// hand-edited or foreign value never gives a window without size or a splitter outside the window.
void loadRemembered(AppState& state);

// Writes those keys alone (the settings' keys stay as the file has them), under the file's lock.
FileError saveRemembered(const AppState& state);

// The list with `path` first, an older mention of the same file dropped, at most kRecentProjects long.
QStringList withRecentProject(const QStringList& list, const QString& path);

// The project just opened or saved (ProjectPath) goes first in the recent list.
void noteRecentProject(AppState& state);

// After a user action: the project it opened or saved joins the recent list, and what the program
// remembers is written at once when it differs from `before` (and the project folder from
// `projectFolderBefore`); a failure is told in the status bar, the work itself is not concerned.
void keepRemembered(AppState& state, Ui& ui, const Remembered& before, const QString& projectFolderBefore);

// A remembered window (frame position, client size) moved and shrunk into the work area of the screen it
// opens on; never smaller than `minimum`.
QRect placeInWorkArea(const QRect& window, const QRect& workArea, QSize minimum);

} // namespace zanfold
