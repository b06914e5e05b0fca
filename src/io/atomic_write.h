#pragma once

#include "io/file_stamp.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

// Writes the whole file or nothing. The bytes go to a temporary file in the same folder, which is
// flushed to the disk and then renamed over the old file, so a crash or a full disk half way leaves
// the old file as it was. Throws FileSystemError. Answers the stamp of the file written, taken from the
// file itself before it replaces the old one (none when the system could not say).
std::optional<FileStamp> atomicWrite(const QString& path, QByteArrayView bytes);
