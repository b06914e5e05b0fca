#pragma once

#include "io/whole_file_read.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

class MxlArchive;

// Reading a MusicXML file from disk: plain MusicXML text, or an ".mxl" archive whose
// META-INF/container.xml names the score. The text comes back as UTF-8 bytes, which the import parses
// without a copy as UTF-16.
//
// Two kinds of error leave here: FileSystemError (the file cannot be opened or read, is larger than
// kMaxMusicXmlFileBytes, or a plain file is not UTF-8) and MusicXmlFormatError (the archive or its score).

// Neither a file nor an archive entry larger than this is read: the bound of every file read whole.
inline constexpr qint64 kMaxMusicXmlFileBytes = kMaxWholeFileBytes;

// Whether the lower-cased path ends with ".mxl". Nothing else decides the kind: no content sniffing.
bool istMxl(const QString& path);

// The MusicXML text of the file at the path.
QByteArray musicXmlTextLesen(const QString& path);

// The score text of an MXL archive's bytes.
QByteArray mxlEntpacken(const QByteArray& bytes);

// The name of the archive's score entry: the first non-empty "full-path" of a rootfile in
// META-INF/container.xml, else the first file entry outside META-INF ending in .musicxml or .xml.
std::optional<QString> partiturName(const MxlArchive& archive);

// Archive bytes as text: a UTF-8 byte-order mark dropped, the rest checked as strict UTF-8.
QByteArray alsText(const QByteArray& bytes);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isStrictUtf8(QByteArrayView bytes);
