#pragma once

#include "imaging/file_utils.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace zanfold {

// A batch leaves a small record in every folder it writes into: the album whose work wrote there and the
// files it wrote. With a fixed output folder two albums of the same folder name (100CANON) share output
// folders; the record tells this work's own files from another's before any is overwritten.

inline const QString kBatchRecordName = QStringLiteral(".zanfold-batch");

struct BatchRecord {
    QString album;       // the album folder, as the work names it
    QSet<QString> files; // names of the files it wrote, in that folder
};

// The folder's record; an empty one when there is none or it cannot be read.
BatchRecord readBatchRecord(const QString& folder);

// After a batch: the files `written` in `folder` are this album's; earlier files of the same album stay
// listed while they are still there.
FileError writeBatchRecord(const QString& folder, const QString& album, const QStringList& written);

// Of the files a batch of `album` is about to write (whole paths), those already there that its work did
// not write: not in their folder's record for this album.
QStringList foreignFiles(const QString& album, const QStringList& targets);

} // namespace zanfold
