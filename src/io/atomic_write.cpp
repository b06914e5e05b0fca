#include "io/atomic_write.h"

#include "io/file_error.h"

#include <QSaveFile>

#include <cerrno>
#include <cstring>

namespace {

// errno is read right after the failing call: Qt keeps the system's reason only as text.
[[noreturn]] void fail(const char* what, const QSaveFile& file, int savedErrno)
{
    std::optional<OsError> os;
    QString message = QString::fromLatin1(what);
    if (savedErrno != 0)
        os = OsError{QString::fromLocal8Bit(std::strerror(savedErrno)), savedErrno};
    else if (!file.errorString().isEmpty())
        message += QStringLiteral(": ") + file.errorString();
    throw FileSystemError(message, file.fileName(), os);
}

}  // namespace

void atomicWrite(const QString& path, QByteArrayView bytes)
{
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail("Cannot open file", file, errno);
    errno = 0;
    if (file.write(bytes.data(), bytes.size()) != bytes.size()) {
        const int saved = errno;
        file.cancelWriting();
        fail("Cannot write file", file, saved);
    }
    errno = 0;
    if (!file.commit())
        fail("Cannot write file", file, errno);  // buffered bytes, the flush to disk or the rename
}
