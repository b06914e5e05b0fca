#pragma once

#include <QString>

#include <QtGlobal>

#include <optional>

// What the file system says about a file without its contents being read: which file it is (a save
// that renames a new file over the old one makes another file), its size and when it was last
// written. Two stamps of one path that differ mean someone wrote the file in between.
struct FileStamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of the file at the path; none when no plain file is there.
std::optional<FileStamp> fileStampAt(const QString& path);
// The stamp of the open file behind a descriptor; none when the system cannot say.
std::optional<FileStamp> fileStampOf(int descriptor);
