#pragma once

#include <QString>

// A file or preset name shortened for a menu row: up to 30 characters it stays; a longer one keeps
// its first 24 and last 5 characters around "…", so the end of a numbered series stays readable.
inline QString smartTruncate(const QString& text)
{
    if (text.size() <= 30)
        return text;
    return text.left(24) + u'…' + text.right(5);
}
