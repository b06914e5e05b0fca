#include "model/chord_syntax.h"
#include "model/chord_tones.h"

#include <gtest/gtest.h>

#include "support/qstring_printer.h"

#include <limits>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace chord_tones_test {

namespace {

using Pcs = std::vector<int>;

class FlagsGuard {
public:
    FlagsGuard() : international_(ChordSyntax::useInternationalNoteNames()) {}
    ~FlagsGuard() { ChordSyntax::setUseInternationalNoteNames(international_); }
    FlagsGuard(const FlagsGuard&) = delete;
    FlagsGuard& operator=(const FlagsGuard&) = delete;

private:
    bool international_;
};

TEST(ChordTonesTones, Table)
{
    const std::pair<const char*, Pcs> cases[] = {
        {"Cm7", {0, 3, 7, 10}},
        {"Cmaj7", {0, 4, 7, 11}},
        {"Cdim7", {0, 3, 6, 9}},
        {"Cdim", {0, 3, 6}},
        {"Cm7b5", {0, 3, 6, 10}},
        {"Caug7", {0, 4, 8, 10}},
        {"C7#5", {0, 4, 8, 10}},
        {"C6", {0, 4, 7, 9}},
        {"C6/9", {0, 2, 4, 7, 9}},
        {"C9", {0, 2, 4, 7, 10}},
        {"C11", {0, 2, 4, 5, 7, 10}},
        {"C13", {0, 2, 4, 5, 7, 9, 10}},
        {"C7b9#11", {0, 1, 4, 6, 7, 10}},
        {"C7b13", {0, 4, 7, 8, 10}},
        {"C7sus4", {0, 5, 7, 10}},
        {"Csus", {0, 5, 7}},
        {"Csus2", {0, 2, 7}},
        {"C5", {0, 7}},
        {"Cno3", {0, 7}},
        {"C7no5", {0, 4, 10}},
        {"Cadd9", {0, 2, 4, 7}},
        {"C(add9)", {0, 2, 4, 7}},
        {"Cm(add11)", {0, 3, 5, 7}},
        {"Cm(maj7)", {0, 3, 7, 11}},
        {"Cmmaj7", {0, 3, 7, 11}},
        {"Cmmaj", {0, 3, 7}},
        {"Cmaj", {0, 4, 7}},
        {"Bb7", {2, 5, 8, 10}},
        {"Ebm7b5/Gb", {1, 3, 6, 9}},
        {"C(b9)", {0, 1, 4, 7}},
        {"C7(b9)", {0, 1, 4, 7, 10}},
        {"C/E", {0, 4, 7}},
        {"Am", {0, 4, 9}},
        // Typed forms are normalised first.
        {"c-7", {0, 3, 7, 10}},
        {"h7", {3, 6, 9, 11}},
        {"C\u00F8", {0, 3, 6, 10}},
    };
    for (const auto& [chord, expected] : cases)
        EXPECT_EQ(ChordTones::tones(QString::fromUtf8(chord)), std::optional<Pcs>(expected)) << chord;
}

// An alteration in the group right after the quality sounds like one anywhere else: a transposed
// "Db#11" is written "D(#11)" and must keep its raised eleventh.
TEST(ChordTonesTones, AlterationsInALeadingGroupSound)
{
    const std::pair<const char*, Pcs> cases[] = {
        {"D(#11)", {2, 6, 8, 9}},          // D F# A and G# instead of G
        {"Cm(b5)", {0, 3, 6}},             // the flat fifth replaces the fifth
        {"C(b9,#11)", {0, 1, 4, 6, 7}},    // a group with more than alterations
        {"C(b9)sus4", {0, 1, 5, 7}},       // the suspension later in the text still counts
        {"Cm(maj7)", {0, 3, 7, 11}},       // unchanged: a group without alterations
        {"C()", {0, 4, 7}},                // an empty group sounds nothing
    };
    for (const auto& [chord, expected] : cases)
        EXPECT_EQ(ChordTones::tones(QString::fromUtf8(chord)), std::optional<Pcs>(expected)) << chord;
}

// Tones in parentheses are tones the chord adds, as a player reads "C7(13)": the unaltered 9, 11 and
// 13 and a major seventh beside the minor one, next to the alterations read as everywhere else.
TEST(ChordTonesTones, TonesInParenthesesSound)
{
    const std::pair<const char*, Pcs> cases[] = {
        {"C7(13)", {0, 4, 7, 9, 10}},             // the 13th without the 9th and 11th the "13" brings
        {"Cm7(9)", {0, 2, 3, 7, 10}},
        {"Cmaj7(9,13)", {0, 2, 4, 7, 9, 11}},
        {"C7(b9,13)", {0, 1, 4, 7, 9, 10}},       // alterations and added tones in one group
        {"C7(13)b13", {0, 4, 7, 8, 9, 10}},       // both thirteenths, each written
        {"C7(maj7)", {0, 4, 7, 10, 11}},          // both sevenths
        {"Cm7(11)b5", {0, 3, 5, 6, 10}},
        {"C(9)", {0, 2, 4, 7}},                   // a leading group adds its tones as well
        {"Cm(maj7,9)", {0, 2, 3, 7, 11}},
        {"C7(#11)", {0, 4, 6, 7, 10}},            // an alteration is not an added 11th
        {"C7(add9)", {0, 2, 4, 7, 10}},
        {"C6(13)b13", {0, 4, 7, 8, 9}},
    };
    for (const auto& [chord, expected] : cases)
        EXPECT_EQ(ChordTones::tones(QString::fromUtf8(chord)), std::optional<Pcs>(expected)) << chord;
}

TEST(ChordTonesTones, TextsWithoutTonesAreAbsent)
{
    for (const char* text : {"", "  ", "N.C.", "n.c.", "/", "%", "Varnel", "X7", "7"}) {
        const QString chord = QString::fromUtf8(text);
        EXPECT_EQ(ChordTones::tones(chord), std::nullopt) << text;
        EXPECT_EQ(ChordTones::root(chord), std::nullopt) << text;
    }
    EXPECT_EQ(ChordTones::root(QStringLiteral("H")), 11);  // German H is B
}

TEST(ChordTonesRootAndBass, EdgeCases)
{
    EXPECT_EQ(ChordTones::bass(QStringLiteral("C/E")), 4);
    EXPECT_EQ(ChordTones::bass(QStringLiteral("C6/9")), 0);  // "/9" is no bass
    EXPECT_EQ(ChordTones::bass(QStringLiteral("C/E7")), 0);  // not a whole note name
    EXPECT_EQ(ChordTones::bass(QStringLiteral("C/Eb")), 3);
    EXPECT_EQ(ChordTones::bass(QStringLiteral("D/F#")), 6);
    EXPECT_EQ(ChordTones::bass(QStringLiteral("C")), 0);
    EXPECT_EQ(ChordTones::bass(QStringLiteral("N.C.")), std::nullopt);
    EXPECT_EQ(ChordTones::bass(QStringLiteral("Varnel")), std::nullopt);
    EXPECT_EQ(ChordTones::bass(QStringLiteral("/")), std::nullopt);

    const std::pair<const char*, int> roots[] = {{"E#", 5}, {"Fb", 4}, {"Cb", 11}, {"B#", 0}, {"Bb7", 10},
                                                 {"F#m7", 6}, {"b7", 11}, {"Gbmaj7/Db", 6}};
    for (const auto& [chord, pc] : roots)
        EXPECT_EQ(ChordTones::root(QString::fromUtf8(chord)), pc) << chord;

    EXPECT_EQ(ChordTones::parseRoot(u"Eb7"), (ParsedRoot{3, 2}));
    EXPECT_EQ(ChordTones::parseRoot(u"e"), (ParsedRoot{4, 1}));
    EXPECT_EQ(ChordTones::parseRoot(u"Cm"), (ParsedRoot{0, 1}));
    EXPECT_EQ(ChordTones::parseRoot(u""), std::nullopt);
    EXPECT_EQ(ChordTones::parseRoot(u"H"), std::nullopt);
}

// A German-reading user's H7 is stored as "B7" (B natural), because bare B means B flat only while
// typing. Reading the stored text back must not turn it into B flat.
TEST(ChordTonesRootAndBass, StoredChordsReadTheSameInBothReadings)
{
    FlagsGuard guard;
    ChordSyntax::setUseInternationalNoteNames(false);
    const QString storedH7 = ChordSyntax::normalize(QStringLiteral("H7"));
    const QString storedB7 = ChordSyntax::normalize(QStringLiteral("B7"));
    ASSERT_EQ(storedH7, QStringLiteral("B7"));
    ASSERT_EQ(storedB7, QStringLiteral("Bb7"));
    EXPECT_EQ(ChordTones::root(storedH7), 11);
    EXPECT_EQ(ChordTones::root(storedB7), 10);
    EXPECT_EQ(ChordTones::tones(storedH7), (Pcs{3, 6, 9, 11}));
    EXPECT_EQ(ChordTones::bass(ChordSyntax::normalize(QStringLiteral("C/H"))), 11);
    EXPECT_EQ(ChordTones::bass(ChordSyntax::normalize(QStringLiteral("C/B"))), 10);
}

TEST(ChordTonesPreferFlat, Rules)
{
    const std::pair<const char*, bool> cases[] = {
        {"", true},       {"F#m", false}, {"Dm7", true},  {"Gdim", true}, {"Eaug", false}, {"G7", false},
        {"C", true},      {"F", true},    {"G7b9", true}, {"C7#9", false}, {"Bb", true},   {"Bmaj7", false},
        {"Cmaj7", true},  {"Amaj7", false}, {"Am", true}, {"E7#11", false}, {"x", true},
    };
    for (const auto& [chord, flat] : cases)
        EXPECT_EQ(ChordTones::preferFlat(QString::fromUtf8(chord)), flat) << chord;
}

TEST(ChordTonesAutoStack, BothClefsAndModes)
{
    using Stack = std::vector<std::optional<int>>;
    const Stack nothing{std::nullopt};
    const QString am = QStringLiteral("Am");

    EXPECT_EQ(autoChordStackPitches(am, 0, AutoChordNotesMode::triad), (Stack{72, 76, 69}));
    EXPECT_EQ(autoChordStackPitches(am, 12, AutoChordNotesMode::triad), (Stack{60, 64, 57}));
    EXPECT_EQ(autoChordStackPitches(am, 0, AutoChordNotesMode::root), (Stack{69}));
    EXPECT_EQ(autoChordStackPitches(am, 12, AutoChordNotesMode::root), (Stack{57}));
    EXPECT_EQ(autoChordStackPitches(am, 0, AutoChordNotesMode::none), nothing);
    EXPECT_EQ(autoChordStackPitches(QStringLiteral("G7"), 0, AutoChordNotesMode::triad), (Stack{74, 77, 67, 71}));

    // Nothing to place: never an empty list.
    for (const char* chord : {"", "N.C.", "/", "%", "Varnel", "xyz"}) {
        EXPECT_EQ(autoChordStackPitches(QString::fromUtf8(chord), 0, AutoChordNotesMode::root), nothing) << chord;
        EXPECT_EQ(autoChordStackPitches(QString::fromUtf8(chord), 0, AutoChordNotesMode::triad), nothing) << chord;
    }

    // Explicit pitches win when given and not empty; the bass clef lowers them an octave.
    EXPECT_EQ(autoChordStackPitches(am, 0, AutoChordNotesMode::triad, std::vector<int>{57, 64}), (Stack{57, 64}));
    EXPECT_EQ(autoChordStackPitches(am, 12, AutoChordNotesMode::triad, std::vector<int>{57, 64}), (Stack{45, 52}));
    EXPECT_EQ(autoChordStackPitches(am, 0, AutoChordNotesMode::triad, std::vector<int>{}), (Stack{72, 76, 69}));
    EXPECT_EQ(autoChordStackPitches(am, 0, AutoChordNotesMode::root, std::vector<int>{57}), (Stack{69}));
    // Whatever a file held, no overflow.
    EXPECT_EQ(autoChordStackPitches(am, 12, AutoChordNotesMode::triad,
                                    std::vector<int>{std::numeric_limits<int>::min()}),
              (Stack{std::numeric_limits<int>::min()}));
}

}  // namespace

}  // namespace chord_tones_test
