#pragma once

#include <QList>
#include <QString>

// A file or preset name shortened for a menu row: up to 30 characters it stays; a longer one keeps
// its first 24 and last 5 characters around "…", so the end of a numbered series stays readable.
// Characters are code points: a character outside the basic plane (an emoji) counts once and is
// never cut in half.
inline QString smartTruncate(const QString& text)
{
    const QList<uint> points = text.toUcs4();
    if (points.size() <= 30)
        return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), 24) + u'…' +
           QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData() + points.size() - 5), 5);
}
