#pragma once

#include "core/app_state.h"
#include "imaging/file_utils.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace zanfold {

// The record a finished copy keeps in its folder: later batches update such a copy in place.
inline const QString kCopyRecordName = QStringLiteral(".zanfold-copy");

// A work template's ready-to-render copy: its project folder copied whole into the template's output folder,
// the crops written into the copy's 照片 folder over the placeholders of the same names, so the compositing
// application finds the client's photos when it opens the copy.
struct TemplateCopy {
    int work = 0;
    QString source;        // the template's project folder; empty for a hand-made template (no copy)
    QString copy;          // the template's output folder, which becomes the copy
    bool existing = false; // an earlier batch made it: only its 照片 files are rewritten
    QString problem;       // not empty: the copy cannot be made, and why (the crops go to `copy` as usual)
    // A new copy: the folders to make and the files to copy (source, destination), every one of the template.
    QStringList folders;
    std::vector<std::pair<QString, QString>> files;
    bool copies() const { return !source.isEmpty() && problem.isEmpty(); }
    // Where the crops of its positions go.
    QString cropFolder() const { return copies() ? copy + QStringLiteral("/照片") : copy; }
};

// The copy of each work template, given the output folder of each (in work order).
std::vector<TemplateCopy> planTemplateCopies(const AppState& state, const QStringList& outputFolders);

// Copies one file of a template (never over an existing one); the system's reason on failure.
FileError copyTemplateFile(const QString& from, const QString& to);

// Marks a copy whose every file arrived as finished.
FileError finishTemplateCopy(const TemplateCopy& copy);

} // namespace zanfold
