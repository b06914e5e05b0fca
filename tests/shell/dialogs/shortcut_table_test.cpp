/*
 * Checks the tables of keyboard shortcuts that shortcutSections builds from a language's strings
 * and a note input scheme. Results are read by position: section 0 holds the tools, section 1 the
 * note entry rows in its three-column list, section 2 the general keys. Because rows are picked by
 * index, inserting or moving a shortcut shifts the expectations behind it. The last test covers
 * keyCapText, which puts invisible break points into the text of a key.
 */
#include "shell/dialogs/shortcut_table.h"

#include "i18n/qv_strings.h"
#include "support/qstring_printer.h"

#include <gtest/gtest.h>

namespace shortcut_table_test {

struct Shown {
    QString key;
    std::optional<QString> second;
    QString description;
};

// Copies the fields out, so the result outlives the local sections it was read from. at(1) throws
// if the note section is missing instead of reading past the end.
std::vector<Shown> notesRows(AppLanguage language, NoteInputScheme scheme)
{
    const std::vector<ShortcutSection> sections = shortcutSections(QvStrings(language), scheme);
    std::vector<Shown> out;
    for (const ShortcutRow& r : sections.at(1).threeColumnRows)
        out.push_back({r.key, r.secondKey, r.description});
    return out;
}

// The note-entry keys of each scheme, as a player of that scheme types them: the note value alone,
// Shift with it for the grid; the triplet, the dot and the step keys without a second key.
TEST(ShortcutTable, NoteEntryRowsFollowTheScheme)
{
    struct Case {
        NoteInputScheme scheme;
        std::vector<QString> firstKeys;
    };
    // The museScore list ends with the dot, so its seven rows are compared with the first seven of
    // the nine descriptions below. That works only while the two step rows come last.
    const Case cases[] = {
        {NoteInputScheme::varnel, {"1", "2", "4", "8", "6", "3", ".", "Y", "X"}},
        {NoteInputScheme::museScore, {"7", "6", "5", "4", "3", "Ctrl+3", "."}},
        {NoteInputScheme::dorico, {"8", "7", "6", "5", "4", ";", ".", "Y", "X"}},
    };
    const std::vector<QString> descriptions = {"Whole", "Half", "Quarter", "Eighth", "Sixteenth",
                                               "Triplet", "Dot", "Shorter note value", "Longer note value"};
    for (const Case& c : cases) {
        const std::vector<Shown> rows = notesRows(AppLanguage::en, c.scheme);
        // This must stop the test, not just report: the loop indexes firstKeys and descriptions by
        // row, and a longer table would run past their ends.
        ASSERT_EQ(rows.size(), c.firstKeys.size()) << valueName(c.scheme).toStdString();
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].key, c.firstKeys[i]) << valueName(c.scheme).toStdString() << " row " << i;
            EXPECT_EQ(rows[i].description, descriptions[i]) << valueName(c.scheme).toStdString() << " row " << i;
            // Rows 0 to 4 are the plain note values, so dorico's "8" in row 0 expects "Shift+8".
            // From the triplet on, a second key must be absent, not an empty string.
            if (i < 5)
                EXPECT_EQ(rows[i].second, QStringLiteral("Shift+") + c.firstKeys[i]) << i;
            else
                EXPECT_EQ(rows[i].second, std::nullopt) << i;
        }
    }
}

TEST(ShortcutTable, GermanModifierNamesAndPlainKeysStayPlain)
{
    const QvStrings de(AppLanguage::de);
    const std::vector<ShortcutSection> sections = shortcutSections(de, NoteInputScheme::museScore);
    // The sizes are asserted first because the fixed indices below reach up to tools[18] and
    // general[16].
    ASSERT_EQ(sections.size(), 3u);
    const std::vector<ShortcutRow>& tools = sections[0].rows;
    const std::vector<ShortcutRow>& general = sections[2].rows;
    ASSERT_EQ(tools.size(), 19u);
    ASSERT_EQ(general.size(), 17u);
    EXPECT_EQ(tools[0].key, QStringLiteral("L"));
    EXPECT_EQ(tools[13].key, QStringLiteral("Strg+A"));
    // One row can show two keys, parted by two blanks. With a modifier, as in the next row, the
    // modifier is repeated for each key.
    EXPECT_EQ(tools[16].key, QStringLiteral("<  >"));
    EXPECT_EQ(tools[17].key, QStringLiteral("Alt+<  Alt+>"));
    EXPECT_EQ(tools[18].key, QStringLiteral("Strg+Umschalt+Klick"));
    EXPECT_EQ(general[0].key, QStringLiteral("Strg+Z"));
    EXPECT_EQ(general[1].key, QStringLiteral("Strg+Umschalt+Z"));
    EXPECT_EQ(general[2].key, QStringLiteral("Esc"));
    EXPECT_EQ(general[4].key, QStringLiteral("Backspace"));
    EXPECT_EQ(general[5].key, QStringLiteral("Alt+S"));
    // The expected character is U+2212, the real minus sign, and not the hyphen typed on a
    // keyboard.
    EXPECT_EQ(general[10].key, QStringLiteral(u"Strg+\u2212"));
    EXPECT_EQ(general[14].key, QStringLiteral("Strg+Umschalt+Tab"));
    EXPECT_EQ(general[16].key, QStringLiteral("Alt+F4"));
    EXPECT_EQ(notesRows(AppLanguage::de, NoteInputScheme::museScore)[5].key, QStringLiteral("Strg+3"));
    EXPECT_EQ(notesRows(AppLanguage::de, NoteInputScheme::varnel)[0].second, QStringLiteral("Umschalt+1"));
    // Sections and their headers in the language.
    EXPECT_EQ(sections[0].title, de.shortcutsSectionTools());
    EXPECT_EQ(sections[0].hint, de.shortcutsToolsToggleHint());
    EXPECT_EQ(sections[1].columnHeaders,
              std::make_pair(de.shortcutsColNoteValue(), de.topGroupGrid()));
    EXPECT_EQ(sections[2].title, de.settingsTabGeneral());
    EXPECT_EQ(sections[2].hint, std::nullopt);
    EXPECT_EQ(sections[2].columnHeaders, std::nullopt);
}

TEST(ShortcutTable, ClickWordAndModifiersInTheOtherLanguages)
{
    struct Case {
        AppLanguage language;
        const char* barClick;
        const char* redo;
    };
    const Case cases[] = {
        {AppLanguage::en, "Ctrl+Shift+click", "Ctrl+Shift+Z"},
        {AppLanguage::es, "Ctrl+Shift+clic", "Ctrl+Shift+Z"},
        {AppLanguage::it, "Ctrl+Shift+clic", "Ctrl+Shift+Z"},
    };
    for (const Case& c : cases) {
        const std::vector<ShortcutSection> sections = shortcutSections(QvStrings(c.language), NoteInputScheme::varnel);
        // Row 18 is the same tools row that reads "Strg+Umschalt+Klick" in German, so an index
        // change has to be made in both tests.
        EXPECT_EQ(sections[0].rows[18].key, QString::fromUtf8(c.barClick));
        EXPECT_EQ(sections[2].rows[1].key, QString::fromUtf8(c.redo));
        EXPECT_EQ(sections[2].rows[16].key, QStringLiteral("Alt+F4"));
    }
}

TEST(ShortcutTable, KeyCapsBreakOnlyAfterAPlus)
{
    // U+200B is a zero-width space, where a line may wrap without a visible gap. Both pluses of
    // "Ctrl++" get one, including the last, which is the key itself.
    EXPECT_EQ(keyCapText(QStringLiteral("Ctrl++")), QStringLiteral(u"Ctrl+\u200B+\u200B"));
    EXPECT_EQ(keyCapText(QStringLiteral("Strg+Umschalt+Klick")), QStringLiteral(u"Strg+\u200BUmschalt+\u200BKlick"));
    EXPECT_EQ(keyCapText(QStringLiteral("Backspace")), QStringLiteral("Backspace"));
}

} // namespace shortcut_table_test
