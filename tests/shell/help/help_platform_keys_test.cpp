#include "shell/help/help_platform_keys.h"

#include "shell/help/help_outline.h"
#include "support/qstring_printer.h"

#include <gtest/gtest.h>

namespace help_platform_keys_test {

using namespace Qt::StringLiterals;

TEST(HelpKeysForPlatform, SymbolsInsideCodeSpansBecomeKeyNames)
{
    struct Row {
        AppLanguage language;
        QString text;
        QString expected;
    };
    const Row rows[] = {
        {AppLanguage::en, u"`⇧⌘Z`"_s, u"`Ctrl+Shift+Z`"_s},
        {AppLanguage::de, u"`⌘S`"_s, u"`Strg+S`"_s},
        {AppLanguage::de, u"`⇧⌘S`"_s, u"`Strg+Umschalt+S`"_s},
        {AppLanguage::es, u"`⌥ H`"_s, u"`Alt+H`"_s},
        {AppLanguage::it, u"`⌫`"_s, u"`Backspace`"_s},
        // Control and command say the same; every modifier once, in the order control, Alt, shift.
        {AppLanguage::en, u"`⌃⌥⇧⌘K`"_s, u"`Ctrl+Alt+Shift+K`"_s},
        {AppLanguage::en, u"`⌥⌘`"_s, u"`Ctrl+Alt`"_s},
        {AppLanguage::en, u"`⌘Tab`, `⌘↑`"_s, u"`Ctrl+Tab`, `Ctrl+↑`"_s},
        {AppLanguage::en, u"`⌘C` und `⌘V` dann `⌘Z ⌘Y`"_s, u"`Ctrl+C` und `Ctrl+V` dann `Ctrl+Z Ctrl+Y`"_s},
        {AppLanguage::en, u"`⌘⌫`"_s, u"`Ctrl+Backspace`"_s},
        // Outside code spans symbols stay; the word Cmd becomes the control word everywhere.
        {AppLanguage::en, u"Press ⌘S or Cmd+S, not Cmds"_s, u"Press ⌘S or Ctrl+S, not Cmds"_s},
        {AppLanguage::de, u"Cmd+S oder `Cmd+S`"_s, u"Strg+S oder `Strg+S`"_s},
        // German says Strg and Umschalt for the English words, as whole words only.
        {AppLanguage::de, u"Ctrl+Shift+Z, Shifted"_s, u"Strg+Umschalt+Z, Shifted"_s},
        {AppLanguage::es, u"Ctrl+Shift+Z"_s, u"Ctrl+Shift+Z"_s},
        // A span is closed on its own line; an unmatched backtick leaves the symbols alone.
        {AppLanguage::en, u"`⌘A\n⌘B`"_s, u"`⌘A\n⌘B`"_s},
    };
    for (const Row& row : rows)
        EXPECT_EQ(helpKeysForPlatform(row.text, row.language), row.expected) << row.text.toStdString();
}

TEST(HelpKeysForPlatform, AHeadingIsAdaptedBeforeParsingSoItsIdCarriesTheWord)
{
    const QString file = u"Menü\n\tCmd-Tasten\n"_s;
    const HelpOutline en = parseHelpOutline(helpKeysForPlatform(file, AppLanguage::en));
    const HelpOutline de = parseHelpOutline(helpKeysForPlatform(file, AppLanguage::de));
    EXPECT_EQ(en.nodes[0].children[0].title, u"Ctrl-Tasten"_s);
    EXPECT_EQ(en.nodes[0].children[0].id(), u"menü/ctrl-tasten"_s);
    EXPECT_EQ(de.nodes[0].children[0].id(), u"menü/strg-tasten"_s);
}

} // namespace help_platform_keys_test
