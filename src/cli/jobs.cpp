/*
 * Runs the command-line program's commands: runCli picks one by its first argument and hands the
 * rest to its handler. Each handler parses its own options with parse, builds a Session (an
 * AppState with a ConsoleUi) through startSession, which loads the settings and the template
 * library the way desktop start-up does, then drives the same work steps: open an album or
 * project, add templates, allocate photos and crop with cropWork. Results go to standard output,
 * errors to standard error; the exit status is 0 on success, kExitFailed when the work fails and
 * kExitUsage for bad arguments.
 */
#include "cli/jobs.h"

#include "album/album_import.h"
#include "album/photo_order.h"
#include "album/thumb_cache.h"
#include "allocation/allocation.h"
#include "cli/console.h"
#include "cli/console_ui.h"
#include "cli/sample.h"
#include "core/app_state.h"
#include "core/worker_pool.h"
#include "crop/slots.h"
#include "crop/work_templates.h"
#include "output/batch_crop.h"
#include "project/project_file.h"
#include "settings/settings_store.h"
#include "templates/library_file.h"
#include "templates/template_import.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>
#include <optional>

namespace zanfold {

namespace {

// Exit statuses besides 0: 1 when the work itself failed or was stopped, 2 when the arguments were
// wrong.
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Both add the newline; out carries results and asked-for help, err carries usage errors and
// failures, so results can be redirected apart from them.
void out(const QString& text) {
    writeText(stdout, text + QLatin1Char('\n'));
}
void err(const QString& text) {
    writeText(stderr, text + QLatin1Char('\n'));
}

// Printed by runCli: to standard output when help is asked for, to standard error with status 2
// for a missing or unknown command.
const char* kUsage =
    "usage: zanfold-cli COMMAND [OPTIONS]\n"
    "  demo [DIR]                       write the built-in sample into DIR (./zanfold-demo) and crop it\n"
    "  crop --album DIR --template NAME  crop an album for one or more library templates\n"
    "  render PROJECT.zpj [--album DIR]  reopen a saved project and crop it\n"
    "  import-template PATH.aep         add a template project folder to the library\n"
    "  templates                        list the library\n"
    "Every command takes --help.";

// The options shared by the commands that run a work.
struct Common {
    // Each command makes its own Common and adds only the options it accepts; timings stays
    // outside session() because import-template and templates crop nothing.
    QCommandLineOption library{QStringLiteral("library"), QStringLiteral("template library file"),
                               QStringLiteral("FILE")};
    QCommandLineOption settings{QStringLiteral("settings"), QStringLiteral("settings file"),
                                QStringLiteral("FILE")};
    QCommandLineOption jobs{QStringLiteral("jobs"), QStringLiteral("workers (default: one per core)"),
                            QStringLiteral("N")};
    QCommandLineOption timings{QStringLiteral("timings"),
                               QStringLiteral("print a machine-readable timing line")};
    // What every command that loads the library and settings takes.
    QList<QCommandLineOption> session() const { return {library, settings, jobs}; }
};

// ui is handed state.CancelRequested by stopOnSignals; being declared after state, it is destroyed
// before it.
struct Session {
    AppState state;
    ConsoleUi ui;
};

// The files and workers a command works with.
struct SessionFiles {
    QString library;
    QString settings;
    int jobs = 0; // 0: one per core
};

// --jobs, 0 when not given; nullopt (with a message) when it is not a whole number from 1 on.
std::optional<int> jobsOption(const QCommandLineParser& parser, const Common& c) {
    // An absent option gives 0, which JobCount reads as one worker per core. Example: --jobs 4
    // gives 4; --jobs 0, -2 or x print the message and give nullopt, which callers turn into exit
    // status 2.
    if (!parser.isSet(c.jobs)) return 0;
    bool ok = false;
    const int jobs = parser.value(c.jobs).toInt(&ok);
    if (ok && jobs >= 1) return jobs;
    err(QStringLiteral("--jobs takes a whole number from 1 on"));
    return std::nullopt;
}

// The files the options name, or those of the data folder; nullopt for a bad --jobs.
std::optional<SessionFiles> sessionFiles(const QCommandLineParser& parser, const Common& c) {
    const std::optional<int> jobs = jobsOption(parser, c);
    if (!jobs) return std::nullopt;
    // The library and settings default to zfTemplate.xml and Zanfold.ini in the data folder found
    // from the executable's folder; each option overrides only its own file.
    const QString data = dataFolder(QCoreApplication::applicationDirPath());
    return SessionFiles{
        parser.isSet(c.library) ? parser.value(c.library) : data + QStringLiteral("/zfTemplate.xml"),
        parser.isSet(c.settings) ? parser.value(c.settings) : data + QStringLiteral("/Zanfold.ini"), *jobs};
}

// State as the desktop program has it after start-up, with the given files.
void startSession(Session& s, const SessionFiles& files) {
    // The order matters: INITDATA puts TemplateFile back to its default, so the chosen library is
    // set only after it; settings load before OpenFolder is overwritten, so the file cannot turn
    // it back on; TEMPLATE_LOAD comes last, once TemplateFile and the ui are in place.
    s.state.AppTitle = QStringLiteral("Zanfold2015");
    INITDATA(s.state);
    s.state.TemplateFile = files.library;
    loadOptionsFrom(s.state, files.settings);
    // There is no desktop to open the output folder in; messages are printed anyway.
    s.state.settings.OpenFolder = 0;
    s.state.JobCount = files.jobs;
    s.ui.stopOnSignals(s.state.CancelRequested);
    s.state.ThumbCacheFile = ThumbCache::defaultFile();
    s.state.CameraClockFile = defaultCameraClockFile();
    s.state.Pictures = PictureMode::HeadersOnly;
    TEMPLATE_LOAD(s.state, s.ui);
}

// Parses the options and starts the session; false (after a message) on a bad option value.
bool startSession(Session& s, const QCommandLineParser& parser, const Common& c) {
    const std::optional<SessionFiles> files = sessionFiles(parser, c);
    if (!files) return false;
    startSession(s, *files);
    return true;
}

// Parses the command's own arguments, `positionals` of them without an option (-1: any number); prints
// the help or the error. 0 to go on, -1 when the help was shown, else the exit status.
int parse(QCommandLineParser& parser, const QStringList& arguments, const QString& description,
          int positionals = -1) {
    parser.setApplicationDescription(description);
    const QCommandLineOption help = parser.addHelpOption();
    // QCommandLineParser takes the first element of arguments as the program's name; runCli puts
    // the program and command there, so usage and errors show both.
    if (!parser.parse(arguments)) {
        err(parser.errorText());
        err(parser.helpText());
        return kExitUsage;
    }
    if (parser.isSet(help)) {
        out(parser.helpText());
        return -1;
    }
    // Example: with positionals 1, render a.zpj b.zpj has two positionals and gives status 2; -1
    // skips the check, as demo does because its DIR is optional.
    if (positionals >= 0 && parser.positionalArguments().size() != positionals) {
        err(parser.helpText());
        return kExitUsage;
    }
    return 0;
}

// Crops the work and prints where the files went. The exit status.
int cropWork(Session& s, bool timings, qint64 importMs) {
    // Only the crop is timed here; the import time is measured by the caller and passed in, so the
    // timing line reports the two apart.
    QElapsedTimer timer;
    timer.start();
    int files = 0;
    const int ok = CLIP_BEGIN(s.state, s.ui, &files);
    const qint64 cropMs = timer.elapsed();
    // Printed before the result is checked, so a failed crop still reports its times and the files
    // it wrote.
    if (timings)
        out(QStringLiteral("timing import_ms=%1 crop_ms=%2 photos=%3 files=%4")
                .arg(importMs)
                .arg(cropMs)
                .arg(s.state.Photos.size())
                .arg(files));
    if (!ok) {
        err(QStringLiteral("裁图没有完成：见上面的信息。"));
        return kExitFailed;
    }
    // The time goes in seconds with three decimals: 1234 ms prints as 1.234; then one line per
    // work template with its output folder.
    out(QStringLiteral("已写入 %1 个文件，用时 %2 秒：").arg(files).arg(cropMs / 1000.0, 0, 'f', 3));
    for (int w = 0; w < static_cast<int>(s.state.WorkTemplates.size()); ++w)
        out(QStringLiteral("  ") + QDir::toNativeSeparators(templateFolder(s.state, w, true)));
    return 0;
}

// Each name is looked up in the loaded library and made current before CLIP_ADDTEMPLATE, which
// works on CurrentTemplate. The loop stops at the first unknown name, leaving the names before it
// in the work, and the message shows which library file was searched.
bool addTemplates(Session& s, const QStringList& names) {
    for (const QString& name : names) {
        const int t = TEMPLATE_FIND(s.state, name);
        if (t < 0) {
            err(QStringLiteral("模板不存在：") + name + QStringLiteral("（") +
                QDir::toNativeSeparators(s.state.TemplateFile) + QStringLiteral("）"));
            return false;
        }
        s.state.CurrentTemplate = t;
        CLIP_ADDTEMPLATE(s.state, s.ui);
    }
    return true;
}

// The steps run in a fixed order: the output folder is set before anything is cropped, the album
// opens before templates are added, ALLOT_PHOTOS runs once after every template is in the work,
// and the project is saved after cropping, its failure overriding the crop's status.
int commandCrop(const QStringList& arguments) {
    QCommandLineParser parser;
    Common c;
    const QCommandLineOption album(QStringLiteral("album"), QStringLiteral("album folder"),
                                   QStringLiteral("DIR"));
    const QCommandLineOption tpl(QStringLiteral("template"), QStringLiteral("library template (repeatable)"),
                                 QStringLiteral("NAME"));
    const QCommandLineOption outDir(QStringLiteral("out"),
                                    QStringLiteral("output folder (default: under the album)"),
                                    QStringLiteral("DIR"));
    const QCommandLineOption project(QStringLiteral("project"),
                                     QStringLiteral("also save the work as a project file"),
                                     QStringLiteral("FILE"));
    parser.addOptions(QList<QCommandLineOption>{album, tpl, outDir, project, c.timings} + c.session());
    if (const int rc = parse(
            parser, arguments,
            QStringLiteral("Crops an album for library templates, allocating photos as the settings say.")))
        return rc < 0 ? 0 : rc;
    // QCommandLineParser has no required options, so their presence is checked here, with the help
    // printed to standard error.
    if (!parser.isSet(album) || !parser.isSet(tpl)) {
        err(QStringLiteral("crop needs --album and at least one --template"));
        err(parser.helpText());
        return kExitUsage;
    }
    Session s;
    if (!startSession(s, parser, c)) return kExitUsage;
    if (parser.isSet(outDir)) {
        // An --out path is made absolute against the current directory and stored with forward
        // slashes; UseOutFolder makes the batch write there instead of under the album.
        s.state.settings.UseOutFolder = 1;
        s.state.settings.OutFolder =
            QDir::fromNativeSeparators(QFileInfo(parser.value(outDir)).absoluteFilePath());
    }
    QElapsedTimer timer;
    timer.start();
    if (!ALBUM_OPEN(s.state, s.ui,
                    QDir::fromNativeSeparators(QFileInfo(parser.value(album)).absoluteFilePath()), true)) {
        // A failed open after Ctrl+C gets the cancellation text; any other failure prints nothing
        // more here.
        if (s.state.CancelRequested.requested()) err(importCancelledText());
        return kExitFailed;
    }
    const qint64 importMs = timer.elapsed();
    if (!addTemplates(s, parser.values(tpl))) return kExitFailed;
    ALLOT_PHOTOS(s.state, s.ui, false);
    // The crop's status is returned unless saving the asked-for project then fails.
    const int rc = cropWork(s, parser.isSet(c.timings), importMs);
    if (parser.isSet(project) &&
        !saveProjectTo(s.state, s.ui, QFileInfo(parser.value(project)).absoluteFilePath()))
        return kExitFailed;
    return rc;
}

int commandRender(const QStringList& arguments) {
    QCommandLineParser parser;
    Common c;
    const QCommandLineOption album(
        QStringLiteral("album"),
        QStringLiteral("the album's folder, when it is no longer where the project says (a project made on "
                       "another computer)"),
        QStringLiteral("DIR"));
    parser.addOptions(QList<QCommandLineOption>{album, c.timings} + c.session());
    parser.addPositionalArgument(QStringLiteral("project"), QStringLiteral("project file (*.zpj)"));
    if (const int rc = parse(parser, arguments, QStringLiteral("Reopens a saved project and crops it."), 1))
        return rc < 0 ? 0 : rc;
    Session s;
    if (!startSession(s, parser, c)) return kExitUsage;
    // Set before openProjectFrom, since the question for the album's folder comes during the open;
    // without --album that question is left to the ui's own answer.
    if (parser.isSet(album))
        s.ui.answerFolderOnce(QDir::fromNativeSeparators(QFileInfo(parser.value(album)).absoluteFilePath()));
    QElapsedTimer timer;
    timer.start();
    if (!openProjectFrom(s.state, s.ui, QFileInfo(parser.positionalArguments().front()).absoluteFilePath())) {
        if (s.state.CancelRequested.requested()) err(importCancelledText());
        return kExitFailed;
    }
    // import_ms here covers the whole openProjectFrom call.
    return cropWork(s, parser.isSet(c.timings), timer.elapsed());
}

int commandImportTemplate(const QStringList& arguments) {
    QCommandLineParser parser;
    Common c;
    parser.addOptions(c.session());
    parser.addPositionalArgument(QStringLiteral("aep"),
                                 QStringLiteral("template project file (*.aep) beside its 照片 folder"));
    if (const int rc =
            parse(parser, arguments, QStringLiteral("Adds a template project folder to the library."), 1))
        return rc < 0 ? 0 : rc;
    Session s;
    if (!startSession(s, parser, c)) return kExitUsage;
    // A warning counts as failure too: importTemplate can return an index after reporting a
    // problem, and the rise in problems() catches that.
    const int problemsBefore = s.ui.problems();
    const int before = static_cast<int>(s.state.Templates.size());
    const int t = importTemplate(
        s.state, s.ui,
        QDir::fromNativeSeparators(QFileInfo(parser.positionalArguments().front()).absoluteFilePath()));
    if (t < 0 || s.ui.problems() > problemsBefore) return kExitFailed;
    // A template imported again takes its old entry's place.
    out((t < before ? QStringLiteral("已替换模板：") : QStringLiteral("已添加模板：")) +
        s.state.TemplateNames[t]);
    return 0;
}

int commandTemplates(const QStringList& arguments) {
    QCommandLineParser parser;
    Common c;
    parser.addOptions(c.session());
    if (const int rc = parse(parser, arguments, QStringLiteral("Lists the template library.")))
        return rc < 0 ? 0 : rc;
    Session s;
    if (!startSession(s, parser, c)) return kExitUsage;
    // One tab-separated line per template: its name, its count, then the trimmed tab texts of its
    // first pTypeSum specifications joined by spaces, so the list can be cut by column.
    for (int t = 0; t < static_cast<int>(s.state.Templates.size()); ++t) {
        const TemplateRecord& r = s.state.Templates[t];
        QString specs;
        for (int j = 0; j < r.pTypeSum; ++j)
            specs += specTabText(r.spec[j]).trimmed() + QLatin1Char(' ');
        out(s.state.TemplateNames[t] + QStringLiteral("\t") + QString::number(r.count) +
            QStringLiteral("\t") + specs.trimmed());
    }
    // A library that could not be read whole has been reported: the list above is not all of it.
    return s.ui.problems() > 0 ? kExitFailed : 0;
}

int commandDemo(const QStringList& arguments) {
    QCommandLineParser parser;
    Common c;
    parser.addOptions({c.jobs, c.timings});
    parser.addPositionalArgument(QStringLiteral("dir"),
                                 QStringLiteral("where the sample goes (default ./zanfold-demo)"));
    if (const int rc = parse(parser, arguments,
                             QStringLiteral("Writes the built-in sample album and template and crops them.")))
        return rc < 0 ? 0 : rc;
    const QString folder = QDir::fromNativeSeparators(
        QFileInfo(parser.positionalArguments().value(0, QStringLiteral("zanfold-demo"))).absoluteFilePath());
    out(QStringLiteral("样例写入：") + QDir::toNativeSeparators(folder));
    // Checked only after the folder line is printed, so a bad --jobs still shows where the sample
    // would have gone.
    const std::optional<int> jobs = jobsOption(parser, c);
    if (!jobs) return kExitUsage;
    QString error;
    // writeSample gets a real worker count, workerCount() when --jobs was not given; an empty
    // album path marks failure, with the reason in error.
    const Sample sample = writeSample(folder, *jobs > 0 ? *jobs : workerCount(), &error);
    if (sample.album.isEmpty()) {
        err(error);
        return kExitFailed;
    }
    Session s;
    // The library and settings are the sample folder's own files, not the data folder's, so demo
    // leaves the user's library alone.
    startSession(
        s, {folder + QStringLiteral("/zfTemplate.xml"), folder + QStringLiteral("/Zanfold.ini"), *jobs});
    // The sample allocates by orientation and gives the leftovers to empty positions.
    s.state.settings.LockType = 1;
    s.state.settings.SurplusPhoto = 1;
    s.state.settings.FinishAsk = 0;
    // The template's name is the project file's name without extension; it is imported only when
    // the library lacks it, so a second demo in the same folder reuses it.
    const QString templateName = QFileInfo(sample.projectFile).completeBaseName();
    if (TEMPLATE_FIND(s.state, templateName) < 0 && importTemplate(s.state, s.ui, sample.projectFile) < 0)
        return kExitFailed;
    QElapsedTimer timer;
    timer.start();
    if (!ALBUM_OPEN(s.state, s.ui, sample.album, true)) return kExitFailed;
    const qint64 importMs = timer.elapsed();
    out(QStringLiteral("导入相册：%1 张照片，用时 %2 秒")
            .arg(s.state.Photos.size())
            .arg(importMs / 1000.0, 0, 'f', 3));
    if (!addTemplates(s, {templateName})) return kExitFailed;
    ALLOT_PHOTOS(s.state, s.ui, false);
    const int rc = cropWork(s, parser.isSet(c.timings), importMs);
    // The project is saved even after a failed crop, named by proposedProjectName; a failed save
    // overrides the crop's status.
    const QString project = folder + QLatin1Char('/') + proposedProjectName(s.state) + QStringLiteral(".zpj");
    if (!saveProjectTo(s.state, s.ui, project)) return kExitFailed;
    out(QStringLiteral("项目文件：") + QDir::toNativeSeparators(project));
    return rc;
}

} // namespace

// arguments[0] is the program, [1] the command. Example: zanfold-cli crop --album A gives command
// crop and rest [zanfold-cli crop, --album, A]. A missing command is an empty string, which
// matches none and prints the usage to standard error with status 2.
int runCli(const QStringList& arguments) {
    const QString command = arguments.value(1);
    QStringList rest = arguments.mid(2);
    rest.prepend(arguments.value(0) + QLatin1Char(' ') + command);
    if (command == QStringLiteral("demo")) return commandDemo(rest);
    if (command == QStringLiteral("crop")) return commandCrop(rest);
    if (command == QStringLiteral("render")) return commandRender(rest);
    if (command == QStringLiteral("import-template")) return commandImportTemplate(rest);
    if (command == QStringLiteral("templates")) return commandTemplates(rest);
    if (command == QStringLiteral("--help") || command == QStringLiteral("-h") ||
        command == QStringLiteral("help")) {
        out(QString::fromLatin1(kUsage));
        return 0;
    }
    err(QString::fromLatin1(kUsage));
    return kExitUsage;
}

} // namespace zanfold
