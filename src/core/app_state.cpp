/*
 * Gives AppState its start-up values and builds the window caption from the title, the project
 * file's name and the album folder.
 */
#include "core/app_state.h"

#include <QDir>

namespace zanfold {

int INITDATA(AppState& state) {
    // Only these three fields go back to a default AppState's values; loaded data and everything
    // else stay as they are.
    const AppState initial;
    state.StripPaneWidth = initial.StripPaneWidth;
    state.ProjectFilter = initial.ProjectFilter;
    state.TemplateFile = initial.TemplateFile;
    return 1;
}

QString workCaption(const AppState& state) {
    if (state.AlbumPath.isEmpty()) return state.AppTitle;
    const QString project = state.ProjectPath.mid(state.ProjectPath.lastIndexOf(QLatin1Char('/')) + 1);
    return state.AppTitle + QStringLiteral(" - ") +
           (project.isEmpty() ? QString() : project + QStringLiteral(" - ")) +
           QDir::toNativeSeparators(state.AlbumPath);
}

} // namespace zanfold
