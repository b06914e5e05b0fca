/*
 * Builds one path from left to right, putting "/" between parts where the text so far does not end
 * in a separator. For example "/a/", "" and "\b" give "/a/b".
 */
#include "model/path_join.h"

namespace {

bool isSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

}  // namespace

QString pathJoin(const QStringList& parts)
{
    QString path;
    bool first = true;
    for (const QString& part : parts) {
        if (part.isEmpty()) {
            continue;
        }
        if (first) {
            path = part;
            first = false;
            continue;
        }
        // A later part made up of separators alone shrinks to nothing here but still leaves the
        // path ending in one.
        qsizetype start = 0;
        while (start < part.size() && isSeparator(part[start])) {
            ++start;
        }
        if (!path.isEmpty() && !isSeparator(path.back())) {
            path += QLatin1Char('/');
        }
        path += QStringView(part).mid(start);
    }
    return path;
}
