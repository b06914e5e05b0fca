/*
 * Builds the chord menu's rows from a language and a few flags and checks them without a sheet or
 * a page. The flags decide which rows can be chosen and how the own-notes row reads, while the
 * order of the rows is pinned by index for one set of flags. rowOf finds a row by its action, so
 * the tests on enabling and on the toggle don't depend on positions. The last test takes the built
 * menu as the reference for the help text: names are compared in both directions, so renaming an
 * entry means changing the help in that language too.
 */
#include "sheet/state/chord_menu.h"

#include "shell/help/help_mode.h"

#include "support/help_text.h"
#include "support/qstring_printer.h"

#include <QSet>
#include <gtest/gtest.h>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace chord_menu_test {

namespace {

// Returns a reference into the vector passed in, so callers keep the rows in a local variable for
// as long as they use the result. When an action occurs twice, the first row wins.
const ChordMenuRow& rowOf(const std::vector<ChordMenuRow>& rows, ChordAction a)
{
    for (const ChordMenuRow& r : rows)
        if (r.value == a)
            return r;
    // A missing row ends the test: GoogleTest reports the exception as a failure, and no caller
    // has to check for an absent row.
    throw std::runtime_error("no row");
}

// Three flags decide five rows. Paste follows the clipboard even on an empty stretch, the other
// four need a chord, and the text box row also goes off once the chord has its box.
TEST(ChordMenu, EnableMatrix)
{
    struct Case {
        const char* name;
        bool canPaste, hatCtBox, leererSlot;
        // cut, copy, paste, delete, text box
        bool enabled[5];
    };
    const Case cases[] = {
        {"chord, clipboard filled", true, false, false, {true, true, true, true, true}},
        {"chord, clipboard empty", false, false, false, {true, true, false, true, true}},
        {"chord with a text box", true, true, false, {true, true, true, true, false}},
        {"empty stretch", true, false, true, {false, false, true, false, false}},
        {"empty stretch, clipboard empty", false, false, true, {false, false, false, false, false}},
    };
    // Same order as the columns of Case::enabled: index i pairs the two arrays, so a row added
    // here needs its column there.
    const ChordAction chordRows[] = {ChordAction::cut, ChordAction::copy, ChordAction::paste, ChordAction::delete_,
                                     ChordAction::hideAndMakeTextblock};
    // The display rows stay available in each case, on an empty stretch as well, because they
    // don't need a chord to act on.
    const ChordAction alwaysOn[] = {ChordAction::toggleOwnNotes,       ChordAction::setModeAWithoutNotes,
                                    ChordAction::setModeAWithNotes,    ChordAction::setModeBWithoutNotes,
                                    ChordAction::setModeBWithNotes,    ChordAction::setModeBWithTriad,
                                    ChordAction::setModeBWithSlashes,  ChordAction::resetModeToGlobal};
    for (const Case& c : cases) {
        const auto rows = chordMenuRows(QvStrings(AppLanguage::en),
                                        {.canPaste = c.canPaste, .hatCtBox = c.hatCtBox, .leererSlot = c.leererSlot});
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(rowOf(rows, chordRows[i]).enabled, c.enabled[i]) << c.name << " row " << i;
        for (ChordAction a : alwaysOn)
            EXPECT_TRUE(rowOf(rows, a).enabled) << c.name;
    }
}

TEST(ChordMenu, RowsInOrderWithEnglishTexts)
{
    const auto rows = chordMenuRows(QvStrings(AppLanguage::en), {.canPaste = true});
    // A fatal check, because the loop and the fixed indices up to 17 below would read past the end
    // of a shorter menu.
    ASSERT_EQ(rows.size(), 18u);
    using K = ChordMenuRow::Kind;
    // Dividers stand at 5, 8 and 16 and headers at 0 and 9. The label and action checks below
    // count these rows too: the first display entry is row 10, right after the header at 9.
    const K kinds[] = {K::header, K::entry, K::entry, K::entry,   K::entry, K::divider, K::entry, K::entry, K::divider,
                       K::header, K::entry, K::entry, K::entry,   K::entry, K::entry,   K::entry, K::divider, K::entry};
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].kind, kinds[i]) << i;
    EXPECT_EQ(rows[0].label, QStringLiteral("Chord bar actions:"));
    // A header carries text like an entry but is disabled, so it can't be chosen.
    EXPECT_FALSE(rows[0].enabled);
    EXPECT_EQ(rows[1].shortcut, QStringLiteral("Ctrl+X"));
    EXPECT_EQ(rows[3].shortcut, QStringLiteral("Ctrl+V"));
    EXPECT_EQ(rows[4].shortcut, QStringLiteral("\u232B"));
    EXPECT_EQ(rows[7].label, QStringLiteral("Hide own notes"));
    EXPECT_EQ(rows[7].icon, ChordMenuIcon::eyeCrossed);
    EXPECT_EQ(rows[7].shortcut, QStringLiteral("M"));
    // The bar display rows: A without notes comes before A with notes.
    EXPECT_EQ(rows[10].value, ChordAction::setModeAWithoutNotes);
    EXPECT_EQ(rows[11].value, ChordAction::setModeAWithNotes);
    EXPECT_EQ(rows[12].value, ChordAction::setModeBWithoutNotes);
    EXPECT_EQ(rows[13].value, ChordAction::setModeBWithNotes);
    EXPECT_EQ(rows[14].value, ChordAction::setModeBWithTriad);
    EXPECT_EQ(rows[15].value, ChordAction::setModeBWithSlashes);
    EXPECT_EQ(rows[17].label, QStringLiteral("Reset to global display"));
}

// Label and icon tell what choosing the row will do, not the present state: with the own notes
// hidden it offers to show them and has the open eye.
TEST(ChordMenu, InChordNotesModeTheToggleShowsOwnNotesWithAnOpenEye)
{
    const auto rows = chordMenuRows(QvStrings(AppLanguage::en), {.chordNotesMode = true});
    EXPECT_EQ(rowOf(rows, ChordAction::toggleOwnNotes).label, QStringLiteral("Show own notes"));
    EXPECT_EQ(rowOf(rows, ChordAction::toggleOwnNotes).icon, ChordMenuIcon::eyeOpen);
}

// The shortcuts are translated along with the labels: Ctrl+X reads Strg+X. The indices are those
// of the English menu, so both languages share one row order.
TEST(ChordMenu, GermanLabels)
{
    const auto rows = chordMenuRows(QvStrings(AppLanguage::de), {.canPaste = true});
    EXPECT_EQ(rows[0].label, QStringLiteral("Balken-Aktionen:"));
    EXPECT_EQ(rows[1].label, QStringLiteral("Ausschneiden"));
    EXPECT_EQ(rows[1].shortcut, QStringLiteral("Strg+X"));
    EXPECT_EQ(rows[2].label, QStringLiteral("Kopieren"));
    EXPECT_EQ(rows[2].shortcut, QStringLiteral("Strg+C"));
    EXPECT_EQ(rows[3].label, QStringLiteral("Einfügen"));
    EXPECT_EQ(rows[4].label, QStringLiteral("Löschen"));
    EXPECT_EQ(rows[6].label, QStringLiteral("Akkord als Textbox (TB)"));
    EXPECT_EQ(rows[7].label, QStringLiteral("Eigene Noten ausblenden"));
    EXPECT_EQ(rows[9].label, QStringLiteral("Takt-Darstellungen:"));
    EXPECT_EQ(rows[10].label, QStringLiteral("Modus A ohne Noten"));
    EXPECT_EQ(rows[15].label, QStringLiteral("Modus B mit Rhythmus-Slashes"));
    EXPECT_EQ(rows[17].label, QStringLiteral("Reset auf globale Darstellung"));
}

// The page help mode opens on a bar's chord zone tells what the chord menu offers: it names the
// menu's actions as the menu shows them, in every language, and quotes no name the menu lacks.
TEST(ChordMenu, TheHelpOnTheChordZoneNamesTheMenuAsItIsBuilt)
{
    for (AppLanguage language : help_text::kLanguages) {
        SCOPED_TRACE(valueName(language).toStdString());
        const QvStrings s(language);
        const auto q = [&](const QString& name) { return help_text::quoted(s, name); };
        const std::optional<HelpOutline> outline = help_text::ownOutline(language);
        ASSERT_TRUE(outline);
        const HelpNode* page = outline->find(*helpTargetFor(QStringLiteral("sheet.balken")));
        ASSERT_NE(page, nullptr);

        // Both forms of the menu: with the own notes shown and hidden.
        std::vector<ChordMenuRow> rows = chordMenuRows(s, {.canPaste = true});
        // Only the wording of the own-notes row matters in this second form. Its rows go behind
        // the first ones, so rowOf still answers from the form with the own notes shown.
        for (ChordMenuRow& r : chordMenuRows(s, {.canPaste = true, .chordNotesMode = true}))
            rows.push_back(std::move(r));
        QSet<QString> names;
        for (const ChordMenuRow& r : rows) {
            QString label = r.label;
            // The help may name a section without the colon its header ends in, so "Chord bar
            // actions:" is entered as "Chord bar actions".
            if (r.kind == ChordMenuRow::Kind::header && label.endsWith(u':'))
                label.chop(1);
            if (!label.isEmpty())
                names.insert(label);
        }

        // The paragraph about the menu is recognised by the quoted name of the cut entry; the
        // checks below look at that paragraph alone.
        const QString cut = rowOf(rows, ChordAction::cut).label;
        const std::optional<QString> paragraph = help_text::paragraphWith(*page, q(cut));
        ASSERT_TRUE(paragraph) << "the chord zone's page names no entry of the chord menu";
        for (ChordAction a : {ChordAction::cut, ChordAction::copy, ChordAction::paste, ChordAction::delete_,
                              ChordAction::hideAndMakeTextblock})
            EXPECT_TRUE(paragraph->contains(q(rowOf(rows, a).label))) << rowOf(rows, a).label.toStdString();
        // One menu shows just one of the two wordings, so the help passes with either.
        EXPECT_TRUE(paragraph->contains(q(s.chordHideOwnNotes())) || paragraph->contains(q(s.chordShowOwnNotes())));
        // The other direction: each name the paragraph quotes must be a label of the menu, which
        // catches a name left behind after an entry was renamed.
        for (const QString& name : help_text::quotedNames(*paragraph, s))
            EXPECT_TRUE(names.contains(name)) << "not in the chord menu: " << name.toStdString();
    }
}

}  // namespace

}  // namespace chord_menu_test
