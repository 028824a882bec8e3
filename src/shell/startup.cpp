/*
 * Prepares the application state at launch: it makes the data folder the current directory, loads
 * the template library when INITDATA allows, then loads the options, the remembered state and the
 * default cache file names. givenProject and openGivenFile turn a command-line argument into an
 * opened project. openGivenFile keeps the remembered state and project folder from before the
 * open. installChineseTranslations adds Qt's own Chinese strings.
 */
#include "shell/startup.h"

#include "album/photo_order.h"
#include "album/thumb_cache.h"
#include "core/busy.h"
#include "project/project_file.h"
#include "settings/remembered.h"
#include "settings/settings_store.h"
#include "templates/library_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace zanfold {

void startUp(AppState& state, Ui& ui, const QString& dataFolder) {
    state.AppTitle = QStringLiteral("Zanfold2015");
    QDir::setCurrent(dataFolder);
    if (INITDATA(state)) TEMPLATE_LOAD(state, ui);
    LOADOPTIONS(state, dataFolder);
    loadRemembered(state);
    state.ThumbCacheFile = ThumbCache::defaultFile();
    state.CameraClockFile = defaultCameraClockFile();
    // The window's album is usable from the photos' headers; the pictures follow in the background.
    state.Pictures = PictureMode::Background;
}

QString givenProject(const QStringList& arguments) {
    // Argument 0 is the program itself, so only the next one counts. A relative path resolves
    // against the current directory at the time of the call, which startUp changes.
    return arguments.size() > 1 ? QFileInfo(arguments.at(1)).absoluteFilePath() : QString();
}

void openGivenFile(AppState& state, Ui& ui, const QString& file) {
    if (file.isEmpty()) return;
    runExclusive(state, ui, [&] {
        // Copied before the open, which may replace them, so keepRemembered gets the values from
        // before.
        const Remembered remembered = state.remembered;
        const QString projectFolder = state.ProjectFolder;
        openGivenProject(state, ui, file);
        keepRemembered(state, ui, remembered, projectFolder);
    });
}

bool installChineseTranslations(QCoreApplication& app) {
    auto* translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace zanfold
