#pragma once

#include <QString>

#include <optional>

// Access to folders the user chose on platforms that sandbox them. Here no access needs opening:
// create and startAccessDir answer at once with none, and callers go on with the path they hold.
class QvSecureBookmarks {
public:
    // The bookmark of a path the user just chose; none here, so callers store the path alone.
    static std::optional<QString> create(const QString& path);
    static std::optional<QString> startAccessDir(const QString& bookmark);
    static void stop(const QString& folder);
};
