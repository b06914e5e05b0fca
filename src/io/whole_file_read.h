#pragma once

#include "io/file_stamp.h"

#include <QByteArray>
#include <QString>

#include <optional>

// No file the program reads whole from disk (a song file, a MusicXML file or archive) larger than this
// is read: no lead sheet comes near it (a song of a hundred thousand bars with chords, notes and
// lyrics takes some 40 MB), a larger file would take more time and memory to read than anyone waits
// for, and the cap keeps a hostile file from taking the memory.
inline constexpr qint64 kMaxWholeFileBytes = qint64{64} << 20;

// A file's bytes as read, with the stamp of the very file they came from.
struct WholeFile {
    QByteArray bytes;
    std::optional<FileStamp> stamp;
};

// Reads the regular file at the path whole, straight through the system: open, its size, one read
// into a buffer of that size, close. Only a regular file, or a link to one, is opened: a folder, a
// named pipe, a device or a socket is refused for what it is (folder, pipe, device, socket) as the
// file system tells before the open, so that nothing can keep the caller waiting in it. A file larger
// than the bound (kMaxWholeFileBytes, or the smaller one a reader of small files of its own gives) is
// refused by its size before a byte of it is read; one that grew since, or states no size (a file of
// /proc), is read up to the bound and not a byte further, and refused when there is more. Throws
// FileSystemError (those kinds, or open, tooLarge, read with the system's reason).
WholeFile readWholeFile(const QString& path, qint64 maxBytes = kMaxWholeFileBytes);

// What readWholeFile reads once it has opened the path and asked what it is: the descriptor's bytes
// up to its end, statedSize the size the system gave (0 for a source that gives none). Refused as
// tooLarge as soon as it gives a byte past maxBytes, whatever it stated. The path only names the
// source in the error.
QByteArray readOpenedWhole(int fd, qint64 statedSize, const QString& path, qint64 maxBytes = kMaxWholeFileBytes);
