#pragma once

#include <QString>

// The system folders the program keeps its files in. Handed to the stores that need them, so tests
// give them folders of their own.
struct PlatformFolders {
    QString documents;
    QString applicationSupport;  // the program's own data folder (crash backups live here)
    QString temp;

    // The user's folders as the system names them.
    static PlatformFolders fromSystem();
};
