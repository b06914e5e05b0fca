#pragma once

#include "io/whole_file_read.h"

#include <QString>

// A song file is bounded as a MusicXML file is, by the one reader of whole files: a song the program
// makes and saves stays well below the bound (a hundred thousand bars with chords, notes and lyrics
// take some 40 MB), and a larger file would take more time and memory to read than anyone waits for.
inline constexpr qint64 kMaxSongFileBytes = kMaxWholeFileBytes;

// A song file's bytes as read, with the stamp of the very file they came from.
using SongFileBytes = WholeFile;

// Reads the song file at the path: only a regular file is opened, and a file larger than
// kMaxSongFileBytes is refused by its size before a byte of it is read. Throws FileSystemError as
// readWholeFile does.
inline SongFileBytes readSongFileBytes(const QString& path) { return readWholeFile(path); }
