#pragma once

#include <QDir>
#include <QRect>
#include <QString>
#include <QStringList>

namespace zanfold {

// The user's preferences; field names are the keys of the settings file.
struct Settings {
    QString OutFolder;
    int UseOutFolder = 0;
    int OutFolderType = 0;
    int ZoomSpeed = 10;
    int LockType = 1;
    int SurplusPhoto = 0;
    int LoopPhoto = 0;
    int FirstPhoto = 1;
    int OpenFolder = 1;
    int ClipTop = 25;
    int ClipLeft = 25;
    int BackColor = 0xFFFFFF; // Windows colour value 0x00BBGGRR
    int CheckMove = 1;
    int FinishAsk = 1;
    int UseMask = 1;
    int SafeImport = 0;
    int JpegQuality = 90;
    int AutoOrient = 1;
    int ThumbCacheMB = 200; // the thumbnail cache's bound; 0 keeps no cache
    int ColorManage = 1;    // photos with an embedded colour profile are converted to sRGB
    int FaceCrop = 0;       // faces are detected at import and initial crops keep them whole
    int PhotoOrder = 0;     // inside each orientation group: 0 by file name, 1 by capture time
    int TemplateCopy = 0;   // the batch also writes a copy of each template's folder, ready to render
};

// What the desktop program remembers between runs, in the settings file after the settings. The folder of
// the project dialog is AppState::ProjectFolder.
struct Remembered {
    QRect window; // the window's frame position and client size when last not maximised; null: never
    bool maximised = false;     // it was closed maximised
    int stripWidth = 0;         // where the splitter was; 0: never moved
    QStringList recentProjects; // newest first, at most kRecentProjects
    QString albumFolder;        // where the album dialog starts when no album is loaded
    QString templateFolder;     // where the template dialog starts
    friend bool operator==(const Remembered&, const Remembered&) = default;
};
inline constexpr int kRecentProjects = 8;

// The fixed output folder is chosen but names no folder (a hand-edited file can say so): nothing may be
// written then, or the crops would land under the file system's root.
inline bool outFolderMissing(const Settings& s) {
    return s.UseOutFolder != 0 && s.OutFolder.trimmed().isEmpty();
}

inline QString emptyOutFolderText() {
    return QStringLiteral("裁图输出文件夹不能为空！");
}

// What is wrong with the fixed output folder, or an empty text. A relative path ("out", "~/out") would land
// under whatever the current folder is, with a literal "~": only a whole path of the system is taken.
inline QString outFolderProblem(const Settings& s) {
    if (outFolderMissing(s)) return emptyOutFolderText();
    if (s.UseOutFolder != 0 && QDir::isRelativePath(s.OutFolder.trimmed()))
        return QStringLiteral("裁图输出文件夹必须是一个完整的路径：\n\n") + s.OutFolder;
    return {};
}

} // namespace zanfold
