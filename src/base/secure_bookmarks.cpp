/*
 * Answers every bookmark request with none and ignores its arguments, so stop has no access to
 * close.
 */
#include "base/secure_bookmarks.h"

std::optional<QString> QvSecureBookmarks::create(const QString& path)
{
    Q_UNUSED(path);
    return std::nullopt;
}

std::optional<QString> QvSecureBookmarks::startAccessDir(const QString& bookmark)
{
    Q_UNUSED(bookmark);
    return std::nullopt;
}

void QvSecureBookmarks::stop(const QString& folder)
{
    Q_UNUSED(folder);
}
