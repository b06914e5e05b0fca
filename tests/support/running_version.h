#pragma once

#include "model/app_version.h"

#include <QByteArray>

// A song file's text with the version it names made the running one: a file the program shipped or
// wrote under an earlier version reads as this version would write it, so checks that compare the
// bytes hold across versions.
inline QByteArray withRunningVersion(QByteArray songFile)
{
    const QByteArray key = "\"appVersion\": \"";
    const qsizetype at = songFile.indexOf(key);
    if (at < 0) {
        return songFile;
    }
    const qsizetype from = at + key.size();
    const qsizetype end = songFile.indexOf('"', from);
    if (end < 0) {
        return songFile;
    }
    return songFile.replace(from, end - from, app_version::number().toUtf8());
}
