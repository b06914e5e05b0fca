/*
 * Asks Qt for the paths in the struct's declaration order; all are QString, so a swap would
 * compile.
 */
#include "io/platform_folders.h"

#include <QDir>
#include <QStandardPaths>

PlatformFolders PlatformFolders::fromSystem()
{
    return PlatformFolders{QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                           QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), QDir::tempPath()};
}
