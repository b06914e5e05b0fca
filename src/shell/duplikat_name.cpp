#include "shell/duplikat_name.h"

#include <QRegularExpression>

namespace {

// "(Duplicate)" gives "Duplicate"; a suffix without parentheses is its own core.
QString kern(const QString& suffix)
{
    const QString t = suffix.trimmed();
    if (t.size() > 2 && t.startsWith(u'(') && t.endsWith(u')'))
        return t.mid(1, t.size() - 2).trimmed();
    return t;
}

// Removes a trailing "(Core)" or "(Core n)" so that duplicating a duplicate continues its series
// instead of stacking suffixes.
QString ohneZusatz(const QString& name, const QString& core)
{
    const QRegularExpression suffix(QStringLiteral("\\s*\\(") + QRegularExpression::escape(core) +
                                    QStringLiteral("(?:\\s+\\d+)?\\)$"));
    QString base = name;
    const QRegularExpressionMatch m = suffix.match(base);
    if (m.hasMatch())
        base.remove(m.capturedStart(), m.capturedLength());
    return base.trimmed();
}

} // namespace

QString duplikatName(const std::optional<QString>& name, const QStringList& existingNames, const QString& suffix)
{
    const QString core = kern(suffix);
    const QString base = ohneZusatz(name.value_or(QString()).trimmed(), core);
    QStringList taken;
    for (const QString& n : existingNames)
        taken << n.trimmed();
    for (int n = 1;; ++n) {
        const QString tail = n == 1 ? suffix : QStringLiteral("(%1 %2)").arg(core).arg(n);
        const QString candidate = base.isEmpty() ? tail : base + u' ' + tail;
        if (!taken.contains(candidate))
            return candidate;
    }
}
