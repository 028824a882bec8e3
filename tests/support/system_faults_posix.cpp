/*
 * Makes file-system faults and odd files through POSIX calls. Each returns an empty string on
 * success, or the failing call and its errno text. Several helpers change process-wide state only
 * for a span: withFileSizeLimit restores the file-size limit and SIGXFSZ handler after its body,
 * creationMask puts back the umask it reads, and killedHalfway keeps its fault inside a forked
 * child. holdOpen hands back a thread that owns the open file until it closes it.
 */
#include "support/system_faults.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zanfold::test {

namespace {

QString failure(const char* call) {
    // errno is read here, so this must be called straight after the failing call, before anything
    // else can change it.
    return QStringLiteral("%1: %2").arg(QLatin1String(call), QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

QString setModifiedTime(const QString& path, qint64 nanoseconds) {
    // UTIME_OMIT leaves the access time alone; 1500000000 ns becomes 1 s and 500000000 ns.
    const struct timespec times[2] = {
        {0, UTIME_OMIT},
        {static_cast<time_t>(nanoseconds / 1000000000), static_cast<long>(nanoseconds % 1000000000)}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0 ? QString()
                                                                                     : failure("utimensat");
}

QString makeSpecialFile(const QString& path, const char* kind, const QString& target) {
    const QByteArray name = QFile::encodeName(path);
    int result = -1;
    if (std::strcmp(kind, "zero") == 0) result = ::symlink("/dev/zero", name.constData());
    if (std::strcmp(kind, "random") == 0) result = ::symlink("/dev/urandom", name.constData());
    if (std::strcmp(kind, "pipe") == 0) result = ::mkfifo(name.constData(), 0600);
    if (std::strcmp(kind, "pipe-link") == 0)
        result = ::symlink(QFile::encodeName(target).constData(), name.constData());
    // A kind that matches none of the names leaves result at -1 and is reported as a failure under
    // its own name.
    return result == 0 ? QString() : failure(kind);
}

QString makeFolderUnderRawName(const QByteArray& path) {
    return ::mkdir(path.constData(), 0755) == 0 ? QString() : failure("mkdir");
}

QString writeUnderRawName(const QByteArray& path, const QByteArray& bytes) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return failure("open");
    // A write shorter than the whole buffer counts as failure; there is no retry.
    const bool whole = ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
    ::close(fd);
    return whole ? QString() : failure("write");
}

QByteArray systemBytes(const QString& path) {
    return QFile::encodeName(path);
}

QString interrupt(qint64 processId) {
    return ::kill(static_cast<pid_t>(processId), SIGINT) == 0 ? QString() : failure("kill");
}

QString killedHalfway(const std::function<bool()>& work) {
    const pid_t child = ::fork();
    if (child < 0) return failure("fork");
    if (child == 0) {
        // SIGKILL ends the child at once, with no flushing or cleanup, as a power cut would. _exit
        // on the other path keeps the child from running exit handlers or returning into the test.
        if (work()) ::raise(SIGKILL);
        ::_exit(2);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return failure("waitpid");
    // Any signal counts as the kill; an exit through _exit(2) means work returned false.
    return WIFSIGNALED(status) ? QString() : QStringLiteral("the child ended by itself before its kill");
}

QString mountSmallDisk(const QString& folder, int bytes) {
    const QByteArray options = "size=" + QByteArray::number(bytes);
    // The tmpfs is capped at bytes. Mounting needs privileges, and without them the errno text
    // gives the test its reason to skip.
    return ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) == 0
               ? QString()
               : failure("mount");
}

void unmountDisk(const QString& folder) {
    ::umount(QFile::encodeName(folder).constData());
}

QString withFileSizeLimit(qint64 bytes, const std::function<void()>& body) {
    rlimit before{};
    if (::getrlimit(RLIMIT_FSIZE, &before) != 0) return failure("getrlimit");
    // Ignoring SIGXFSZ makes writes past the limit fail with EFBIG instead of ending the process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    // Only the soft limit is lowered, and before is kept so the old limit can be restored
    // afterwards.
    small.rlim_cur = static_cast<rlim_t>(bytes);
    if (::setrlimit(RLIMIT_FSIZE, &small) != 0) {
        std::signal(SIGXFSZ, oldHandler);
        return failure("setrlimit");
    }
    body();
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    return {};
}

int permissionBits(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? static_cast<int>(info.st_mode & 0777)
                                                                   : -1;
}

QString setPermissionBits(const QString& path, int bits) {
    return ::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(bits)) == 0 ? QString()
                                                                                        : failure("chmod");
}

int creationMask() {
    // umask can be read only by setting it, so 022 is set briefly and the old mask is put back.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return static_cast<int>(mask);
}

int nameTooLongCode() {
    return ENAMETOOLONG;
}

std::thread holdOpen(const QString& path, int milliseconds) {
    // The QFile is shared with the thread, so it stays alive until the thread closes it. It is
    // opened before returning, so it is already held when holdOpen returns.
    auto file = std::make_shared<QFile>(path);
    file->open(QIODevice::ReadOnly);
    return std::thread([file, milliseconds] {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        file->close();
    });
}

// Every POSIX fault applies here, so no test is skipped.
QString posixOnly(const char*) {
    return {};
}

} // namespace zanfold::test
