#pragma once

#include <QByteArrayView>
#include <QString>

// Writes the whole file or nothing. The bytes go to a temporary file in the same folder, which is
// flushed to the disk and then renamed over the old file, so a crash or a full disk half way leaves
// the old file as it was. Throws FileSystemError.
void atomicWrite(const QString& path, QByteArrayView bytes);
