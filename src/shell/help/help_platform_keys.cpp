/*
 * Rewrites shortcuts in help text in two passes: each code span first has its symbol chords
 * spelled out, then whole words such as "Cmd" are exchanged across the full text. Spans and the
 * chords inside them both go through replacedMatches, one call nested in the other.
 */
#include "shell/help/help_platform_keys.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

QString spelledShortcutsInSpan(QString span, const QString& controlWord, const QString& shiftWord)
{
    // Spelled out before the chords are matched, so that it can serve as a chord's key: "⌘⌫"
    // becomes "⌘Backspace", then "Ctrl+Backspace".
    span.replace(u'⌫', QStringLiteral("Backspace"));
    static const QRegularExpression chord(QStringLiteral("([⌘⌃⌥⇧]+) ?([^\\s`⌘⌃⌥⇧]*)"));
    return replacedMatches(span, chord, [&](const QRegularExpressionMatch& m) {
        const QString modifiers = m.captured(1);
        // The order of the parts is fixed here, however the symbols were typed, and ⌘ with ⌃ gives
        // the control word once.
        QStringList parts;
        if (modifiers.contains(u'⌘') || modifiers.contains(u'⌃'))
            parts << controlWord;
        if (modifiers.contains(u'⌥'))
            parts << QStringLiteral("Alt");
        if (modifiers.contains(u'⇧'))
            parts << shiftWord;
        // Modifiers without a key, as in "⇧⌘", end without a trailing plus.
        if (!m.captured(2).isEmpty())
            parts << m.captured(2);
        return parts.join(u'+');
    });
}

} // namespace

QString helpKeysForPlatform(const QString& text, AppLanguage language)
{
    const bool german = language == AppLanguage::de;
    const QString controlWord = german ? QStringLiteral("Strg") : QStringLiteral("Ctrl");
    const QString shiftWord = german ? QStringLiteral("Umschalt") : QStringLiteral("Shift");

    // A span may not cross a line end, so an unpaired backtick cannot pull later lines in.
    static const QRegularExpression codeSpan(QStringLiteral("`[^`\\n]*`"));
    QString out = replacedMatches(text, codeSpan, [&](const QRegularExpressionMatch& m) {
        return spelledShortcutsInSpan(m.captured(0), controlWord, shiftWord);
    });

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

QString replacedMatches(const QString& text, const QRegularExpression& pattern,
                        const std::function<QString(const QRegularExpressionMatch&)>& with)
{
    QString out;
    qsizetype from = 0;
    QRegularExpressionMatchIterator it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(from, m.capturedStart(0) - from);
        out += with(m);
        from = m.capturedEnd(0);
    }
    // The rest after the last match; without a match this is the whole text.
    out += QStringView(text).mid(from);
    return out;
}
