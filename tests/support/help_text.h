#pragma once

// The help as a reader finds it in each language, for tests that hold what the help says against
// what the program builds: a language's own outline (without the German fallback), a page's
// paragraphs, the names it quotes and the keys it writes.

#include "base/assets.h"
#include "i18n/qv_strings.h"
#include "shell/help/help_outline.h"
#include "shell/help/help_outline_store.h"
#include "shell/help/help_platform_keys.h"

#include "support/qv_strings_access.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace help_text {

inline constexpr AppLanguage kLanguages[] = {AppLanguage::de, AppLanguage::en, AppLanguage::es, AppLanguage::it};

// The language's own file, read as the program reads it, with the key names of that language.
inline std::optional<HelpOutline> ownOutline(AppLanguage language)
{
    const std::optional<QString> text = readTextAsset(helpOutlineAsset(language));
    if (!text)
        return std::nullopt;
    return parseHelpOutline(helpKeysForPlatform(*text, language));
}

inline QStringList paragraphsOf(const HelpNode& node)
{
    QStringList out;
    for (const HelpBlock& block : node.blocks) {
        if (const auto* text = std::get_if<HelpTextBlock>(&block))
            out << text->text;
    }
    return out;
}

// The text between the language's quotation marks, as the help quotes a name of the program.
inline QString quoted(const QvStrings& strings, const QString& text)
{
    return QvStringsTestAccess::q(strings, text);
}

// The first paragraph of the page that holds the text, or none.
inline std::optional<QString> paragraphWith(const HelpNode& node, const QString& text)
{
    for (const QString& p : paragraphsOf(node)) {
        if (p.contains(text))
            return p;
    }
    return std::nullopt;
}

// What the paragraph puts between the language's quotation marks (the names of menu entries,
// buttons and lists, as the program shows them).
inline QStringList quotedNames(const QString& paragraph, const QvStrings& strings)
{
    const QString marks = quoted(strings, QString());
    const QChar open = marks.front();
    const QChar close = marks.back();
    QStringList out;
    for (qsizetype from = paragraph.indexOf(open); from >= 0;) {
        const qsizetype to = paragraph.indexOf(close, from + 1);
        if (to < 0)
            break;
        out << paragraph.mid(from + 1, to - from - 1);
        from = paragraph.indexOf(open, to + 1);
    }
    return out;
}

// The keys the paragraph writes as code, after the language's key names were put in.
inline QStringList codeSpans(const QString& paragraph)
{
    static const QRegularExpression span(QStringLiteral("`([^`\\n]*)`"));
    QStringList out;
    for (const QRegularExpressionMatch& m : span.globalMatch(paragraph))
        out << m.captured(1);
    return out;
}

} // namespace help_text
