/*
 * Keeps one small text record per output folder: a header line, the album, then one written file
 * name per line. readBatchRecord parses it and gives an empty record when the file is missing or
 * its header differs. writeBatchRecord joins the names just written with the old record's names
 * that still exist, but only when the album matches. foreignFiles reads each target folder's
 * record once and picks out existing files that this album did not write.
 */
#include "output/batch_record.h"

#include "imaging/hidden_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace zanfold {

namespace {

// Compared after trimming, so a trailing carriage return on the header line still matches.
const QByteArray kHeader = "zanfold batch 1";

} // namespace

BatchRecord readBatchRecord(const QString& folder) {
    QFile file(QDir(folder).filePath(kBatchRecordName));
    BatchRecord record;
    if (!file.open(QIODevice::ReadOnly)) return record;
    const QList<QByteArray> lines = file.readAll().split('\n');
    // A record of another version or a damaged one owns nothing.
    if (lines.size() < 2 || lines[0].trimmed() != kHeader) return record;
    record.album = QString::fromUtf8(lines[1].trimmed());
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QString name = QString::fromUtf8(lines[i].trimmed());
        // Blank lines are skipped, including the empty piece after the final newline.
        if (!name.isEmpty()) record.files.insert(name);
    }
    return record;
}

FileError writeBatchRecord(const QString& folder, const QString& album, const QStringList& written) {
    const QDir dir(folder);
    QSet<QString> files(written.begin(), written.end());
    const BatchRecord before = readBatchRecord(folder);
    // A record left by another album is replaced outright and its names are not carried over; of
    // this album's old names, only those still on disk stay listed.
    if (before.album == album)
        for (const QString& name : before.files)
            if (dir.exists(name)) files.insert(name);
    QStringList sorted(files.begin(), files.end());
    // Sorted so the written text does not depend on the set's iteration order.
    sorted.sort();
    QByteArray text = kHeader + '\n' + album.toUtf8() + '\n';
    for (const QString& name : sorted)
        text += name.toUtf8() + '\n';
    // Removed first: Windows may refuse to replace a hidden file. A record lost on the way only makes the
    // next batch ask once more.
    const QString path = dir.filePath(kBatchRecordName);
    QFile::remove(path);
    const FileError error = writeFileAtomically(path, text);
    // On a failed write the folder is left with no record, because the old one was already
    // removed.
    if (!error.failed()) hideFile(path);
    return error;
}

QStringList foreignFiles(const QString& album, const QStringList& targets) {
    QHash<QString, BatchRecord> records; // by folder, each read once
    QStringList foreign;
    for (const QString& target : targets) {
        const QFileInfo info(target);
        // A target not yet on disk overwrites nothing, so it is never foreign.
        if (!info.exists()) continue;
        const QString folder = info.absolutePath();
        if (!records.contains(folder)) records.insert(folder, readBatchRecord(folder));
        const BatchRecord& record = records[folder];
        // Example: an existing file listed under album A counts as foreign to a batch of album B,
        // and so does an existing file missing from this album's list.
        if (record.album != album || !record.files.contains(info.fileName())) foreign << target;
    }
    return foreign;
}

} // namespace zanfold
