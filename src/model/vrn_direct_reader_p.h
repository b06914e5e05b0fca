#pragma once

#include "model/vrn_file.h"

#include <QByteArrayView>

#include <optional>

// The song file read straight from its text into the records, in one pass: no JSON tree is built, so a
// long song costs its records and little else. It takes the files the program writes and those like
// them, and only where it reads them exactly as the tree reader does; for anything else (a text the tree
// reader refuses, a key given twice, a value of another type than the program writes, a byte order
// mark, a number too large for a double) it declines with none, and the caller reads the file through
// the tree, which decides and words every refusal. Two refusals it makes itself, as the tree reader
// would: a file with more bars than VrnFile::kMaxBars (VrnTooManyBarsError), as soon as it meets the bar
// too many, and a note or chord that has no place in its bar, once the file is read (the numbers of
// what it reads are held by the rules both readers share, vrn_read_rules_p.h).
std::optional<VrnDocument> readSongFileDirect(QByteArrayView utf8);

// The tree reader that VrnFile falls back on: the whole text parsed into a JSON tree first, then the
// records read from it. Throws as VrnFile::decodeDocumentUtf8 does.
VrnDocument readSongFileThroughTree(QByteArrayView utf8);
