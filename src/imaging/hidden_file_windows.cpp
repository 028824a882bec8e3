/*
 * Sets the Windows hidden attribute on a file and keeps its other attributes; a file that is
 * missing or already hidden is left untouched.
 */
#include "imaging/hidden_file.h"

#include "imaging/windows_system.h"

#include <QDir>

namespace zanfold {

void hideFile(const QString& path) {
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    const DWORD attributes = GetFileAttributesW(native.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_HIDDEN))
        SetFileAttributesW(native.c_str(), attributes | FILE_ATTRIBUTE_HIDDEN);
}

} // namespace zanfold
