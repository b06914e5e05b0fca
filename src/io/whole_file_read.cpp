#include "io/whole_file_read.h"

#include "io/file_error.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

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

}  // namespace

WholeFile readWholeFile(const QString& path)
{
    // Straight through the system: Qt's file asks for the size twice and reads once more to find the
    // end, which for a lead sheet costs as much as the reading.
    const OpenFile file{::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)};
    struct stat info {};
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0)
        throw FileSystemError(FileProblem::open, path, systemReason());
    if (S_ISDIR(info.st_mode))
        throw FileSystemError(FileProblem::open, path, systemReason(EISDIR));
    if (info.st_size > kMaxWholeFileBytes)
        throw FileSystemError(FileProblem::tooLarge, path);
    // A file gives what it holds in one read, into a buffer of its size: asking for the cap would cost
    // a 64 MiB block for every file. One byte more is asked, so a file that grew since its size was
    // asked is read on; one that tells no size (a pipe, a file of /proc) is read in pieces until it
    // ends. Either stops one byte past the cap.
    const bool sized = S_ISREG(info.st_mode) && info.st_size > 0;
    constexpr qsizetype kPiece = qsizetype{1} << 16;
    WholeFile read;
    read.bytes = QByteArray(sized ? static_cast<qsizetype>(info.st_size) + 1 : kPiece, Qt::Uninitialized);
    qsizetype got = 0;
    for (;;) {
        const ssize_t r = ::read(file.fd, read.bytes.data() + got, static_cast<size_t>(read.bytes.size() - got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            throw FileSystemError(FileProblem::read, path, systemReason());
        got += r;
        // A file of known size that gave less than was asked has ended.
        if (r == 0 || got > kMaxWholeFileBytes || (sized && got < read.bytes.size()))
            break;
        if (got == read.bytes.size())
            read.bytes.resize(std::min(2 * read.bytes.size(), qsizetype{kMaxWholeFileBytes} + 1));
    }
    if (got > kMaxWholeFileBytes)
        throw FileSystemError(FileProblem::tooLarge, path);
    read.bytes.truncate(got);
    read.stamp = fileStampOf(file.fd);
    return read;
}
