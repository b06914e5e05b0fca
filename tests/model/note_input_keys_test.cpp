/*
 * Checks the keyboard layouts for entering notes: which key sets which note value, which one makes
 * a tuplet, and how keys are labelled and told apart between main block and number pad. The
 * layouts come from keymap, looked up by scheme; the other functions work on single keys, names or
 * values. Digits and values are written out by hand, so a changed layout fails here until the
 * table is changed too.
 */
#include "model/note_input_keys.h"

#include <gtest/gtest.h>

#include "support/enum_name_rows.h"
#include "support/qstring_printer.h"

#include <set>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace note_input_keys_test {

namespace {

// Listed by hand: a scheme missing from this list is not checked for clashing keys.
constexpr NoteInputScheme kSchemes[] = {NoteInputScheme::varnel, NoteInputScheme::museScore, NoteInputScheme::dorico};

TEST(NoteInputKeys, KeyMaps)
{
    struct Row {
        NoteInputScheme scheme;
        int digits[5];
        NoteKey tuplet;
        bool stepKeys;
    };
    const Row rows[] = {
        {NoteInputScheme::varnel, {1, 2, 4, 8, 6}, NoteKey{LogicalKey::main(Qt::Key_3), false}, true},
        {NoteInputScheme::museScore, {7, 6, 5, 4, 3}, NoteKey{LogicalKey::main(Qt::Key_3), true}, false},
        {NoteInputScheme::dorico, {8, 7, 6, 5, 4}, NoteKey{LogicalKey::main(Qt::Key_Semicolon), false}, true},
    };
    // The durations run from the longest to the shortest value, and grid is the reciprocal: 0.25
    // goes with 4.0. The numbers are powers of two, so comparing the doubles exactly is sound.
    const double values[] = {4.0, 2.0, 1.0, 0.5, 0.25};
    const double grids[] = {0.25, 0.5, 1.0, 2.0, 4.0};
    for (const Row& row : rows) {
        const NoteInputKeymap& map = keymap(row.scheme);
        for (int i = 0; i < 5; ++i) {
            // Qt numbers the digit keys in sequence, so Key_0 + 6 is Key_6.
            EXPECT_EQ(map.durations[size_t(i)].key, LogicalKey::main(Qt::Key_0 + row.digits[i]));
            EXPECT_EQ(map.durations[size_t(i)].value, values[i]);
            EXPECT_EQ(map.durations[size_t(i)].grid, grids[i]);
        }
        EXPECT_EQ(map.tuplet.key, row.tuplet.key);
        EXPECT_EQ(map.tuplet.command, row.tuplet.command);
        EXPECT_EQ(map.dot, LogicalKey::main(Qt::Key_Period));
        if (row.stepKeys) {
            EXPECT_EQ(map.stepDown, LogicalKey::main(Qt::Key_Y));
            EXPECT_EQ(map.stepUp, LogicalKey::main(Qt::Key_X));
        } else {
            EXPECT_EQ(map.stepDown, std::nullopt);
            EXPECT_EQ(map.stepUp, std::nullopt);
        }
    }
}

TEST(NoteInputKeys, EveryDigitSetsOneValueAndTheTupletKeyDiffers)
{
    for (NoteInputScheme scheme : kSchemes) {
        const NoteInputKeymap& map = keymap(scheme);
        std::set<int> keys;
        // The set drops duplicates, so a size of 5 means that no two values share a key.
        for (const NoteDuration& d : map.durations)
            keys.insert(d.key.key);
        EXPECT_EQ(keys.size(), 5u) << valueName(scheme).toStdString();
        // A shared digit clashes just when the tuplet key is pressed without the command key; with
        // it, the two can be told apart.
        const bool plainTupletClashes = !map.tuplet.command && keys.count(map.tuplet.key.key) > 0;
        EXPECT_FALSE(plainTupletClashes) << valueName(scheme).toStdString();
    }
    // museScore: plain 3 sets sixteenths, the tuplet needs the command key.
    const NoteInputKeymap& museScore = keymap(NoteInputScheme::museScore);
    EXPECT_EQ(museScore.durations[4].key, museScore.tuplet.key);
    EXPECT_TRUE(museScore.tuplet.command);
}

// The names the preferences store the scheme under, each pinned by hand.
TEST(NoteInputKeys, SchemeNames)
{
    const NameRow<NoteInputScheme> schemes[] = {{NoteInputScheme::varnel, "varnel"},
                                                {NoteInputScheme::museScore, "museScore"},
                                                {NoteInputScheme::dorico, "dorico"}};
    expectStoredNames("NoteInputScheme", schemes, noteInputSchemeFromName);
    // Names are matched by exact case, and an empty name is refused rather than given a default.
    expectRejectedNames<NoteInputScheme>("NoteInputScheme", {"Dorico", "musescore", ""}, noteInputSchemeFromName);
    EXPECT_EQ(debugText(NoteInputScheme::dorico), QStringLiteral("NoteInputScheme.dorico"));
}

TEST(NoteInputKeys, NumpadTwins)
{
    // The ten main digits have a twin; a letter, the period and a key already on the number pad
    // give std::nullopt.
    for (int d = 0; d <= 9; ++d)
        EXPECT_EQ(numpadForDigit(LogicalKey::main(Qt::Key_0 + d)), LogicalKey::numpad(Qt::Key_0 + d));
    EXPECT_EQ(numpadForDigit(LogicalKey::main(Qt::Key_A)), std::nullopt);
    EXPECT_EQ(numpadForDigit(LogicalKey::main(Qt::Key_Period)), std::nullopt);
    EXPECT_EQ(numpadForDigit(LogicalKey::numpad(Qt::Key_3)), std::nullopt);
    // The keypad modifier decides the block, and Shift leaves the key as it is.
    EXPECT_EQ(LogicalKey::fromEvent(Qt::Key_3, Qt::KeypadModifier | Qt::ShiftModifier), LogicalKey::numpad(Qt::Key_3));
    EXPECT_EQ(LogicalKey::fromEvent(Qt::Key_3, Qt::ShiftModifier), LogicalKey::main(Qt::Key_3));
}

TEST(NoteInputKeys, SteppingNoteValues)
{
    struct Case {
        int direction;
        double current;
        double expected;
    };
    // A step goes to the next listed value in the given direction and stops at 4.0 and 0.25: 1.5
    // goes up to 2.0 or down to 1.0. A current value within a small tolerance counts as the listed
    // one, so 1.00005 steps down to 0.5 and not to 1.0. Direction 0 steps up.
    const Case cases[] = {
        {+1, 4.0, 4.0},  {-1, 0.25, 0.25}, {+1, 1.00005, 2.0}, {-1, 1.00005, 0.5}, {-1, 3.0, 2.0},
        {+1, 1.5, 2.0},  {-1, 1.5, 1.0},   {0, 1.0, 2.0},      {+1, 0.0, 0.25},    {-1, 8.0, 4.0},
        {+1, 0.25, 0.5}, {-5, 0.1, 0.25},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(steppedNoteValue(c.direction, c.current), c.expected) << c.direction << " " << c.current;
}

TEST(NoteInputKeys, Labels)
{
    EXPECT_EQ(keyLabel(LogicalKey::main(Qt::Key_Period)), QStringLiteral("."));
    EXPECT_EQ(keyLabel(LogicalKey::main(Qt::Key_Comma)), QStringLiteral(","));
    EXPECT_EQ(keyLabel(LogicalKey::main(Qt::Key_Semicolon)), QStringLiteral(";"));
    EXPECT_EQ(keyLabel(LogicalKey::main(Qt::Key_X)), QStringLiteral("X"));
    EXPECT_EQ(keyLabel(LogicalKey::main(Qt::Key_Y)), QStringLiteral("Y"));
    EXPECT_EQ(keyLabel(LogicalKey::main(Qt::Key_7)), QStringLiteral("7"));
    EXPECT_EQ(keyLabel(LogicalKey::main(Qt::Key_F5)), QStringLiteral("F5"));
    EXPECT_EQ(keyLabel(LogicalKey::numpad(Qt::Key_3)), QStringLiteral("Num+3"));
    // An unknown key, a modifier on its own and code 0 get a question mark.
    EXPECT_EQ(keyLabel(LogicalKey::main(Qt::Key_unknown)), QStringLiteral("?"));
    EXPECT_EQ(keyLabel(LogicalKey::main(Qt::Key_Shift)), QStringLiteral("?"));
    EXPECT_EQ(keyLabel(LogicalKey::main(0)), QStringLiteral("?"));

    // The caller passes the command prefix in its own language. It is left out when the key needs
    // no command, so varnel's 3 stays bare.
    EXPECT_EQ(noteKeyLabel(keymap(NoteInputScheme::museScore).tuplet, QStringLiteral("Ctrl+")), QStringLiteral("Ctrl+3"));
    EXPECT_EQ(noteKeyLabel(keymap(NoteInputScheme::museScore).tuplet, QStringLiteral("Strg+")), QStringLiteral("Strg+3"));
    EXPECT_EQ(noteKeyLabel(keymap(NoteInputScheme::varnel).tuplet, QStringLiteral("Ctrl+")), QStringLiteral("3"));
    EXPECT_EQ(noteKeyLabel(keymap(NoteInputScheme::dorico).tuplet, QStringLiteral("Ctrl+")), QStringLiteral(";"));
}

}  // namespace

}  // namespace note_input_keys_test
