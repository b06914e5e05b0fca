#include "io/atomic_write.h"

#include "io/file_error.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace {

// errno is read right after the failing call: Qt keeps the system's reason only as text, which is
// kept for the log with no code.
[[noreturn]] void fail(FileProblem problem, const QSaveFile& file, int savedErrno)
{
    std::optional<OsError> os;
    if (savedErrno != 0)
        os = OsError{QString::fromLocal8Bit(std::strerror(savedErrno)), savedErrno};
    else if (!file.errorString().isEmpty())
        os = OsError{file.errorString(), 0};
    throw FileSystemError(problem, file.fileName(), os);
}

}  // namespace

std::optional<FileStamp> atomicWrite(const QString& path, QByteArrayView bytes)
{
    // The new file takes the old one's mode. Qt copies it from what the current user may do, which
    // turns a read-only file that a privileged user saves into a writable one.
    struct stat old {};
    const bool replacing = stat(QFile::encodeName(path).constData(), &old) == 0 && S_ISREG(old.st_mode);
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(FileProblem::open, file, errno);
    if (replacing)
        (void)fchmod(file.handle(), old.st_mode & 0777);  // a disk that keeps no modes keeps its own
    errno = 0;
    if (file.write(bytes.data(), bytes.size()) != bytes.size()) {
        const int saved = errno;
        file.cancelWriting();
        fail(FileProblem::write, file, saved);
    }
    // The rename that follows keeps the file and its time; a stat of the path afterwards could see
    // another program's file that replaced ours in between.
    const std::optional<FileStamp> written = fileStampOf(file.handle());
    errno = 0;
    if (!file.commit())
        fail(FileProblem::write, file, errno);  // buffered bytes, the flush to disk or the rename
    return written;
}
