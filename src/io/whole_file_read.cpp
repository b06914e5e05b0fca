#include "io/whole_file_read.h"

#include "io/file_error.h"
#include "model/file_problem.h"

#include <QByteArray>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace {

// A file descriptor, closed on every way out.
struct OpenFile {
    int fd;
    explicit OpenFile(int descriptor) : fd(descriptor) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// The system's reason for the call that just failed, for the log.
OsError systemReason(int code = errno) { return OsError{QString::fromLocal8Bit(std::strerror(code)), code}; }

// What the path is when it is no regular file: a named pipe's open waits for a writer, a device's may
// wait for the device and its content may never end, and neither is a song someone saved.
std::optional<FileProblem> notARegularFile(mode_t mode)
{
    if (S_ISREG(mode))
        return std::nullopt;
    if (S_ISDIR(mode))
        return FileProblem::folder;
    if (S_ISFIFO(mode))
        return FileProblem::pipe;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return FileProblem::device;
    if (S_ISSOCK(mode))
        return FileProblem::socket;
    return FileProblem::open;
}

}  // namespace

WholeFile readWholeFile(const QString& path, qint64 maxBytes)
{
    const QByteArray name = QFile::encodeName(path);
    // Asked before anything is opened, following links: a link to a song opens, one to /dev/zero is
    // a device.
    struct stat info {};
    if (::stat(name.constData(), &info) != 0)
        throw FileSystemError(FileProblem::open, path, systemReason());
    if (const std::optional<FileProblem> kind = notARegularFile(info.st_mode))
        throw FileSystemError(*kind, path);
    // Straight through the system: Qt's file asks for the size twice and reads once more to find the
    // end, which for a lead sheet costs as much as the reading. Opened without waiting, and asked
    // again what it opened: a path swapped for a pipe since it was asked does not hold the window.
    // (On the regular file it must be, reading does not heed the flag.)
    const OpenFile file{::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0)
        throw FileSystemError(FileProblem::open, path, systemReason());
    if (const std::optional<FileProblem> kind = notARegularFile(info.st_mode))
        throw FileSystemError(*kind, path);
    if (info.st_size > maxBytes)
        throw FileSystemError(FileProblem::tooLarge, path);
    WholeFile read;
    read.bytes = readOpenedWhole(file.fd, info.st_size, path, maxBytes);
    read.stamp = fileStampOf(file.fd);
    return read;
}

QByteArray readOpenedWhole(int fd, qint64 statedSize, const QString& path, qint64 maxBytes)
{
    // A file gives what it holds in one read, into a buffer of its size: asking for the cap would cost
    // a 64 MiB block for every file. One byte more is asked, so a file that grew since its size was
    // asked is read on; one that tells no size (a file of /proc) is read in pieces until it ends.
    // Either stops one byte past the cap.
    const bool sized = statedSize > 0;
    constexpr qsizetype kPiece = qsizetype{1} << 16;
    const qsizetype bound = static_cast<qsizetype>(std::max<qint64>(maxBytes, 0));
    QByteArray bytes(sized ? static_cast<qsizetype>(std::min<qint64>(statedSize, bound)) + 1 : std::min(kPiece, bound + 1),
                     Qt::Uninitialized);
    qsizetype got = 0;
    for (;;) {
        const ssize_t r = ::read(fd, bytes.data() + got, static_cast<size_t>(bytes.size() - got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            throw FileSystemError(FileProblem::read, path, systemReason());
        got += r;
        // A file of known size that gave less than was asked has ended.
        if (r == 0 || got > bound || (sized && got < bytes.size()))
            break;
        if (got == bytes.size())
            bytes.resize(std::min(2 * bytes.size(), bound + 1));
    }
    if (got > bound)
        throw FileSystemError(FileProblem::tooLarge, path);
    bytes.truncate(got);
    return bytes;
}
