#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Joins path parts with "/": empty parts are skipped, the first part is taken whole, every later part
// loses its leading "/" and "\" characters, and no separator is added after a part that already ends
// in one. Never fails.
QString pathJoin(const QStringList& parts);

// Access to folders the user chose on platforms that sandbox them. Here no access needs opening:
// startAccessDir answers at once with none, and callers go on with the folder path they hold.
class QvSecureBookmarks {
public:
    static std::optional<QString> startAccessDir(const QString& bookmark);
    static void stop(const QString& folder);
};
