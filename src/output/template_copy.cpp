/*
 * Plans, for each work template, whether and how its project folder is copied into that template's
 * output folder, and carries out single steps of that copy. planTemplateCopies yields one
 * TemplateCopy per work, in work order. A template without a path gets no source. A missing or
 * overlapping folder gets a problem text. A folder that already holds a copy record is marked
 * existing. Every other template gets the full lists of folders and files to create.
 * copyTemplateFile copies one listed file, and finishTemplateCopy writes the record that later
 * plans detect as existing.
 */
#include "output/template_copy.h"

#include "crop/slots.h"
#include "imaging/hidden_file.h"
#include "output/batch_record.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace zanfold {

namespace {

// Made absolute and cleaned so the prefix test in within compares like with like.
QString cleanFolder(const QString& folder) {
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

bool within(const QString& inner, const QString& outer) {
    // The added separator keeps a sibling such as /a/bc from counting as inside /a/b.
    return inner == outer || inner.startsWith(outer + QLatin1Char('/'));
}

} // namespace

std::vector<TemplateCopy> planTemplateCopies(const AppState& state, const QStringList& outputFolders) {
    std::vector<TemplateCopy> plans;
    for (int w = 0; w < static_cast<int>(state.WorkTemplates.size()); ++w) {
        TemplateCopy c;
        c.work = w;
        // value gives an empty string when fewer folders than works are passed.
        c.copy = outputFolders.value(w);
        const QString path = templateOf(state, w).path;
        if (path.isEmpty()) {
            plans.push_back(c);
            continue;
        }
        c.source = cleanFolder(path);
        const QString copy = cleanFolder(c.copy);
        if (!AFXFOLDEREXISTS(c.source))
            c.problem = QStringLiteral("模板文件夹不存在：") + QDir::toNativeSeparators(c.source);
        else if (within(copy, c.source) || within(c.source, copy))
            c.problem =
                QStringLiteral("输出文件夹与模板文件夹互相包含，无法复制：") + QDir::toNativeSeparators(copy);
        else if (QFileInfo::exists(QDir(copy).filePath(kCopyRecordName)))
            c.existing = true;
        if (!c.problem.isEmpty() || c.existing) {
            plans.push_back(c);
            continue;
        }
        // Every file and folder of the template, hidden ones too; links to folders are not followed, so a
        // link back up cannot make the copy endless.
        QDirIterator it(c.source, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        const QDir from(c.source);
        while (it.hasNext()) {
            it.next();
            const QFileInfo info = it.fileInfo();
            const QString relative = from.relativeFilePath(info.filePath());
            // Our own bookkeeping in a template folder is not part of the template.
            if (info.fileName() == kBatchRecordName || info.fileName() == kCopyRecordName) continue;
            const QString target = copy + QLatin1Char('/') + relative;
            // A link to a folder is neither made as a folder nor copied as a file; a link to a
            // file passes isFile and is copied as a file.
            if (info.isDir() && !info.isSymLink())
                c.folders << target;
            else if (info.isFile())
                c.files.emplace_back(info.filePath(), target);
        }
        plans.push_back(c);
    }
    return plans;
}

FileError copyTemplateFile(const QString& from, const QString& to) {
    // Never copies over an existing file, so a file already in place is kept.
    if (QFileInfo::exists(to)) return {EEXIST, QStringLiteral("文件已存在")};
    // The parent folder is made here, so a file does not depend on its folder having been created
    // first.
    if (const FileError made = ZF_MAKEDIR(QFileInfo(to).absolutePath()); made.failed()) return made;
    QFile source(from);
    if (!source.copy(to)) return {EIO, source.errorString()};
    return {};
}

FileError finishTemplateCopy(const TemplateCopy& copy) {
    const QString path = QDir(copy.copy).filePath(kCopyRecordName);
    // The second line holds the source as cleaned and made absolute by planTemplateCopies.
    const FileError error =
        writeFileAtomically(path, QByteArray("zanfold copy 1\n") + copy.source.toUtf8() + '\n');
    if (!error.failed()) hideFile(path);
    return error;
}

} // namespace zanfold
