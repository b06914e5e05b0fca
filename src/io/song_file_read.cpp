#include "io/song_file_read.h"

#include "io/file_error.h"

#include <QFile>
#include <QFileInfo>

SongFileBytes readSongFileBytes(const QString& path)
{
    // Qt's reason is English: the user reads the program's own words, the log keeps Qt's.
    QFile file(path);
    const auto failed = [&](FileProblem problem) {
        return FileSystemError(problem, path, OsError{file.errorString(), 0});
    };
    if (QFileInfo(path).size() > kMaxSongFileBytes)
        throw FileSystemError(FileProblem::tooLarge, path);
    if (!file.open(QIODevice::ReadOnly))
        throw failed(FileProblem::open);
    // The open file's size decides again (another file may have taken the path meanwhile), and only
    // that much is asked for: Qt sets aside all that a read asks for before it reads.
    const qint64 size = file.size();
    if (size > kMaxSongFileBytes)
        throw FileSystemError(FileProblem::tooLarge, path);
    SongFileBytes read;
    read.bytes = file.read(size + 1);
    // A file that grew since, or one that states no size (a device, a pipe), is read on up to the
    // bound and not a byte further.
    if (read.bytes.size() > size && file.error() == QFileDevice::NoError)
        read.bytes += file.read(kMaxSongFileBytes + 1 - read.bytes.size());
    if (file.error() != QFileDevice::NoError)
        throw failed(FileProblem::read);
    if (read.bytes.size() > kMaxSongFileBytes)
        throw FileSystemError(FileProblem::tooLarge, path);
    read.stamp = fileStampOf(file.handle());
    return read;
}
