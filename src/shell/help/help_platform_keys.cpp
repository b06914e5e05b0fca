#include "shell/help/help_platform_keys.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

QString spelledShortcutsInSpan(QString span, const QString& controlWord, const QString& shiftWord)
{
    span.replace(u'⌫', QStringLiteral("Backspace"));
    static const QRegularExpression chord(QStringLiteral("([⌘⌃⌥⇧]+) ?([^\\s`⌘⌃⌥⇧]*)"));
    QString out;
    qsizetype from = 0;
    QRegularExpressionMatchIterator it = chord.globalMatch(span);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(span).mid(from, m.capturedStart(0) - from);
        const QString modifiers = m.captured(1);
        QStringList parts;
        if (modifiers.contains(u'⌘') || modifiers.contains(u'⌃'))
            parts << controlWord;
        if (modifiers.contains(u'⌥'))
            parts << QStringLiteral("Alt");
        if (modifiers.contains(u'⇧'))
            parts << shiftWord;
        if (!m.captured(2).isEmpty())
            parts << m.captured(2);
        out += parts.join(u'+');
        from = m.capturedEnd(0);
    }
    out += QStringView(span).mid(from);
    return out;
}

} // namespace

QString helpKeysForPlatform(const QString& text, AppLanguage language)
{
    const bool german = language == AppLanguage::de;
    const QString controlWord = german ? QStringLiteral("Strg") : QStringLiteral("Ctrl");
    const QString shiftWord = german ? QStringLiteral("Umschalt") : QStringLiteral("Shift");

    static const QRegularExpression codeSpan(QStringLiteral("`[^`\\n]*`"));
    QString out;
    qsizetype from = 0;
    QRegularExpressionMatchIterator it = codeSpan.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(from, m.capturedStart(0) - from);
        out += spelledShortcutsInSpan(m.captured(0), controlWord, shiftWord);
        from = m.capturedEnd(0);
    }
    out += QStringView(text).mid(from);

    static const QRegularExpression cmd(QStringLiteral("\\bCmd\\b"));
    out.replace(cmd, controlWord);
    if (german) {
        static const QRegularExpression ctrl(QStringLiteral("\\bCtrl\\b"));
        static const QRegularExpression shift(QStringLiteral("\\bShift\\b"));
        out.replace(ctrl, QStringLiteral("Strg"));
        out.replace(shift, QStringLiteral("Umschalt"));
    }
    return out;
}
