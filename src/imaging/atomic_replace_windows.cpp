#include "imaging/file_utils.h"

#include "imaging/windows_system.h"

#include <QRandomGenerator>

namespace zanfold {

namespace {

// Moves the new file over the old one. A reader that opened the old file without sharing its deletion
// (another program reading it, a virus scanner, the search indexer) makes the move fail for as long as it
// holds it, usually a moment: the move is tried again for up to two seconds before the failure counts.
bool replaceFile(const std::wstring& from, const std::wstring& to) {
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        const DWORD error = GetLastError();
        // A folder or a read-only file in the target's place refuses the move just the same, for good.
        const DWORD target = GetFileAttributesW(to.c_str());
        const bool held = (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
                           error == ERROR_LOCK_VIOLATION) &&
                          target != INVALID_FILE_ATTRIBUTES &&
                          !(target & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY));
        if (!held || attempt >= 40) {
            SetLastError(error);
            return false;
        }
        Sleep(50);
    }
}

} // namespace

FileError writeFileAtomically(const QString& path, const QByteArray& data) {
    // A name of its own beside the target, so the replacing move stays on the same volume.
    HANDLE file = INVALID_HANDLE_VALUE;
    QString temporary;
    for (int attempt = 0; file == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = path + QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16,
                                                         QLatin1Char('0'));
        file = CreateFileW(nativePath(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && (GetLastError() != ERROR_FILE_EXISTS || attempt > 100))
            return lastWindowsError();
    }
    const std::wstring temporaryPath = nativePath(temporary);
    // Every step is checked: a write cut short, the flush to the disk and the move each report the
    // system's reason, and the old file is replaced only by a complete new one.
    auto fail = [&](DWORD code, bool open) {
        if (open) CloseHandle(file);
        DeleteFileW(temporaryPath.c_str());
        return windowsError(code);
    };
    for (qsizetype done = 0; done < data.size();) {
        const DWORD chunk = static_cast<DWORD>(std::min<qsizetype>(data.size() - done, qsizetype(1) << 30));
        DWORD written = 0;
        if (!WriteFile(file, data.constData() + done, chunk, &written, nullptr))
            return fail(GetLastError(), true);
        if (written == 0) return fail(ERROR_WRITE_FAULT, true);
        done += written;
    }
    if (!FlushFileBuffers(file)) return fail(GetLastError(), true);
    if (!CloseHandle(file)) return fail(GetLastError(), false);
    if (!replaceFile(temporaryPath, nativePath(path))) return fail(GetLastError(), false);
    return {};
}

} // namespace zanfold
