#pragma once

#include "io/file_stamp.h"

#include <QByteArray>
#include <QString>

#include <optional>

// No song file larger than this is read, as no MusicXML file is: a song the program makes and saves
// stays well below it (a hundred thousand bars with chords, notes and lyrics take some 40 MB), and a
// larger file would take more time and memory to read than anyone waits for.
inline constexpr qint64 kMaxSongFileBytes = qint64{64} << 20;

// A song file's bytes as read, with the stamp of the very file they came from.
struct SongFileBytes {
    QByteArray bytes;
    std::optional<FileStamp> stamp;
};

// Reads the song file at the path: its size is asked first, and a file larger than kMaxSongFileBytes is
// refused before a byte of it is read. Throws FileSystemError (open, tooLarge, read) with Qt's reason.
SongFileBytes readSongFileBytes(const QString& path);
