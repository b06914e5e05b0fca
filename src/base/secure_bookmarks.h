#pragma once

#include <QString>

#include <optional>

// Access to folders the user chose on platforms that sandbox them. Here no access needs opening:
// startAccessDir answers at once with none, and callers go on with the folder path they hold.
class QvSecureBookmarks {
public:
    static std::optional<QString> startAccessDir(const QString& bookmark);
    static void stop(const QString& folder);
};
