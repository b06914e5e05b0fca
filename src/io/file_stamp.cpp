/*
 * Reads a file's identity, size and time of last writing through stat or fstat; stampOf serves
 * both and answers none for anything but a regular file.
 */
#include "io/file_stamp.h"

#include <QFile>

#include <sys/stat.h>

namespace {

std::optional<FileStamp> stampOf(const struct stat& info)
{
    if (!S_ISREG(info.st_mode))
        return std::nullopt;
    // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005.
    return FileStamp{quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
                     qint64(info.st_mtim.tv_sec) * 1'000'000'000 + qint64(info.st_mtim.tv_nsec)};
}

}  // namespace

std::optional<FileStamp> fileStampAt(const QString& path)
{
    struct stat info {};
    if (stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return stampOf(info);
}

std::optional<FileStamp> fileStampOf(int descriptor)
{
    struct stat info {};
    if (descriptor < 0 || fstat(descriptor, &info) != 0)
        return std::nullopt;
    return stampOf(info);
}
