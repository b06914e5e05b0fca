#include "model/staff_pitch.h"

#include "model/chord_tones.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace staff_pitch_test {

namespace {

using Pcs = std::vector<int>;

TEST(StaffPitchSteps, WhiteKeysAroundTheMiddleLine)
{
    const int expected[] = {57, 59, 60, 62, 64, 65, 67, 69, 71, 72, 74, 76, 77, 79, 81, 83, 84};
    for (int step = -8; step <= 8; ++step) {
        const int midi = expected[step + 8];
        EXPECT_EQ(midiFromStaffStep(step), midi) << step;
        EXPECT_EQ(staffStepFromMidi(midi), step) << midi;
        // The bass clef shifts the steps by its offset, both ways.
        EXPECT_EQ(midiFromStaffStep(step + kBassClefStepOffset, kBassClefStepOffset), midi) << step;
        EXPECT_EQ(staffStepFromMidi(midi, kBassClefStepOffset), step + kBassClefStepOffset) << midi;
    }
    EXPECT_EQ(midiFromStaffStep(0, kBassClefStepOffset), 50);
    EXPECT_EQ(staffStepFromMidi(50, kBassClefStepOffset), 0);
    EXPECT_EQ(midiFromStaffStep(7), 83);
    EXPECT_EQ(midiFromStaffStep(-7), 59);
    EXPECT_EQ(midiFromStaffStep(14), 95);
    EXPECT_EQ(midiFromStaffStep(-14), 47);
}

TEST(StaffPitchSteps, BlackKeysAndTheEnds)
{
    EXPECT_EQ(staffStepFromMidi(71), 0);
    EXPECT_EQ(staffStepFromMidi(72), 1);
    EXPECT_EQ(staffStepFromMidi(60), -6);
    EXPECT_EQ(staffStepFromMidi(61), -6);  // C sharp sits on the C step
    EXPECT_EQ(staffStepFromMidi(70), -1);  // B flat sits on the A step as A sharp
    EXPECT_EQ(staffStepFromMidi(19), -30);
    EXPECT_EQ(staffStepFromMidi(18), -30);
    EXPECT_EQ(staffStepFromMidi(0), -30);
    EXPECT_EQ(staffStepFromMidi(122), 30);
    EXPECT_EQ(staffStepFromMidi(127), 30);
    EXPECT_EQ(staffStepFromMidi(10, kBassClefStepOffset), -18);
    EXPECT_EQ(staffStepFromMidi(200, kBassClefStepOffset), 42);
}

// Steps are bounded a hundred million steps from the middle line, so any int comes back as a pitch
// without overflow. 100,000,000 steps are 14,285,714 octaves (171,428,568 semitones) and 2 steps
// more: up from B that is B-C-D (3 semitones), down it is B-A-G (4 semitones).
TEST(StaffPitchSteps, SaturationPoints)
{
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kHighestD = 71 + 171'428'568 + 3;  // 171,428,642
    constexpr int kLowestG = 71 - 171'428'568 - 4;   // -171,428,501
    EXPECT_EQ(midiFromStaffStep(100'000'000), kHighestD);
    EXPECT_EQ(midiFromStaffStep(100'000'001), kHighestD);
    EXPECT_EQ(midiFromStaffStep(kMax), kHighestD);
    EXPECT_EQ(midiFromStaffStep(kMax, kMin), kHighestD);  // 2^32 - 1 steps
    EXPECT_EQ(midiFromStaffStep(0, kMin), kHighestD);
    EXPECT_EQ(midiFromStaffStep(-100'000'000), kLowestG);
    EXPECT_EQ(midiFromStaffStep(-100'000'001), kLowestG);
    EXPECT_EQ(midiFromStaffStep(kMin), kLowestG);
    EXPECT_EQ(midiFromStaffStep(kMin, kMax), kLowestG);
    EXPECT_EQ(midiFromStaffStep(kMax, kMax), 71);  // the offset cancels the step exactly

    // The step search covers steps -30 to 30; the offset is added and the sum kept within int.
    EXPECT_EQ(staffStepFromMidi(kMin), -30);
    EXPECT_EQ(staffStepFromMidi(kMax), 30);
    EXPECT_EQ(staffStepFromMidi(kMax, kMax), kMax);
    EXPECT_EQ(staffStepFromMidi(71, kMax), kMax);
    EXPECT_EQ(staffStepFromMidi(kMin, kMin), kMin);
    EXPECT_EQ(staffStepFromMidi(71, kMin), kMin);
    EXPECT_EQ(staffStepFromMidi(72, kMin + 5), kMin + 6);

    // A pitch no step reaches: its step is saturated and it is written as a black key beside it.
    EXPECT_EQ(staffPositionForChordTone(kMax, true, kMax), (StaffPosition{kFlatGlyph, kMax}));
    EXPECT_EQ(staffPositionForChordTone(kMax, false, kMax), (StaffPosition{kSharpGlyph, kMax}));
    EXPECT_EQ(staffPositionForChordTone(kMin, true, kMin), (StaffPosition{kFlatGlyph, kMin + 1}));
    EXPECT_EQ(keyAwareStaffPosition(kMin, Pcs{1}, false, kMax, kMin), (StaffPosition{kFlatGlyph, kMin + 1}));

    // A click far above lands on the highest D; key counts beyond 7 count as 7, so every step of
    // a seven-sharp or seven-flat key is raised or lowered.
    EXPECT_EQ(pitchForStaffStepInChord(kMax, std::nullopt, kMin, 0, 0, false), (StaffStepPitch{std::nullopt, kHighestD}));
    EXPECT_EQ(pitchForStaffStepInChord(kMax, std::nullopt, kMin, 0, kMax, false),
              (StaffStepPitch{std::nullopt, kHighestD + 1}));
    EXPECT_EQ(pitchForStaffStepInChord(kMax, std::nullopt, kMin, kMax, 0, false),
              (StaffStepPitch{std::nullopt, kHighestD - 1}));
    EXPECT_EQ(pitchForStaffStepInChord(kMin, Pcs{0}, kMax, 0, kMax, true), (StaffStepPitch{std::nullopt, kLowestG + 1}));
    EXPECT_EQ(pitchForStaffStepInChord(kMin, Pcs{7}, kMax, 0, kMax, true), (StaffStepPitch{std::nullopt, kLowestG}));
    EXPECT_EQ(pitchForStaffStepInChord(0, std::nullopt, 0, kMin, kMin, false), (StaffStepPitch{std::nullopt, 71}));
}

TEST(StaffPitchSpelling, ChordTonesAndKeys)
{
    const StaffPosition flatD{kFlatGlyph, -5};
    const StaffPosition sharpC{kSharpGlyph, -6};
    EXPECT_EQ(staffPositionForChordTone(61, true), flatD);
    EXPECT_EQ(staffPositionForChordTone(61, false), sharpC);
    EXPECT_EQ(staffPositionForChordTone(60, true), (StaffPosition{std::nullopt, -6}));
    EXPECT_EQ(staffPositionForChordTone(61, true, kBassClefStepOffset), (StaffPosition{kFlatGlyph, 7}));

    // B flat of a Bb chord is written as B flat even in a key without flats.
    EXPECT_EQ(keyAwareStaffPosition(70, Pcs{2, 5, 10}, true, 0), (StaffPosition{kFlatGlyph, 0}));
    EXPECT_EQ(keyAwareStaffPosition(70, std::nullopt, true, 0), (StaffPosition{kSharpGlyph, -1}));
    EXPECT_EQ(keyAwareStaffPosition(70, Pcs{0, 4, 7}, true, 0), (StaffPosition{kSharpGlyph, -1}));
    EXPECT_EQ(keyAwareStaffPosition(70, Pcs{0, 4, 7}, false, 1), (StaffPosition{kFlatGlyph, 0}));
    // A chord that sharpens wins over a flat key.
    EXPECT_EQ(keyAwareStaffPosition(66, Pcs{2, 6, 9}, false, 2), (StaffPosition{kSharpGlyph, -3}));
}

TEST(StaffPitchClick, PitchForStepInChordAndKey)
{
    const int fStep = -3;  // F4 = 65 in the treble clef
    ASSERT_EQ(midiFromStaffStep(fStep), 65);
    // G major: F sharp.
    EXPECT_EQ(pitchForStaffStepInChord(fStep, std::nullopt, 0, 0, 1, false), (StaffStepPitch{std::nullopt, 66}));
    // A D minor chord holds F natural: the chord tone on the step wins.
    EXPECT_EQ(pitchForStaffStepInChord(fStep, Pcs{2, 5, 9}, 0, 0, 1, true), (StaffStepPitch{std::nullopt, 65}));
    // F major: B flat from the key.
    EXPECT_EQ(pitchForStaffStepInChord(0, Pcs{}, 0, 1, 0, true), (StaffStepPitch{std::nullopt, 70}));
    // D major chord on the F step: F sharp offered with a sharp glyph when sharps are preferred …
    EXPECT_EQ(pitchForStaffStepInChord(fStep, Pcs{2, 6, 9}, 0, 0, 0, false), (StaffStepPitch{kSharpGlyph, 66}));
    // … but only the preferred side is tried.
    EXPECT_EQ(pitchForStaffStepInChord(fStep, Pcs{2, 6, 9}, 0, 0, 0, true), (StaffStepPitch{std::nullopt, 65}));
    // Bb chord on the B step with flats preferred.
    EXPECT_EQ(pitchForStaffStepInChord(0, Pcs{2, 5, 10}, 0, 0, 0, true), (StaffStepPitch{kFlatGlyph, 70}));
    // A white-key neighbour is never offered (E is a chord tone a semitone below F).
    EXPECT_EQ(pitchForStaffStepInChord(fStep, Pcs{0, 4, 7}, 0, 0, 0, true), (StaffStepPitch{std::nullopt, 65}));
    // Bass clef: its middle line is D3.
    EXPECT_EQ(pitchForStaffStepInChord(0, std::nullopt, kBassClefStepOffset, 0, 0, false),
              (StaffStepPitch{std::nullopt, 50}));
    EXPECT_EQ(pitchForStaffStepInChord(kBassClefStepOffset, std::nullopt, kBassClefStepOffset, 0, 0, false),
              (StaffStepPitch{std::nullopt, 71}));
}

// The name a chord tone is written with: its letter and its signs.
std::string spelledName(int midi, const QString& chord)
{
    const auto pos = chordToneOnLetter(midi, ChordTones::toneLetters(chord));
    if (!pos)
        return "?";
    static const std::map<int, char> letterOf = {{0, 'C'}, {2, 'D'}, {4, 'E'}, {5, 'F'}, {7, 'G'}, {9, 'A'}, {11, 'B'}};
    std::string name(1, letterOf.at(midiFromStaffStep(pos->step) % 12));
    if (pos->accidental == kFlatGlyph)
        name += "b";
    else if (pos->accidental == kDoubleFlatGlyph)
        name += "bb";
    else if (pos->accidental == kSharpGlyph)
        name += "#";
    else if (pos->accidental == kDoubleSharpGlyph)
        name += "##";
    return name;
}

// Each tone on the letter of its degree above the root, whatever the chord's flat or sharp flag; a
// double sign only where the root is a white key and the degree needs one.
TEST(StaffPitchSpelling, ChordTonesStandOnTheLetterOfTheirDegree)
{
    const struct {
        const char* chord;
        const char* tones;  // from the root upwards, within one octave
    } cases[] = {
        {"E7(b9)", "E F G# B D"},
        {"Am6", "A C E F#"},
        {"D7(b9)", "D Eb F# A C"},
        {"E7#9", "E F## G# B D"},
        {"C7b9#11", "C Db E F# G Bb"},
        {"Cmaj7#11", "C E F# G B"},
        {"C7b13", "C E G Ab Bb"},
        {"Caug7", "C E G# Bb"},
        {"Cdim7", "C Eb Gb Bbb"},
        {"Bbm7b5", "Bb Db Fb Ab"},
        {"C#", "C# E# G#"},
        {"F#7", "F# A# C# E"},
        {"Gb", "Gb Bb Db"},
        {"Dsus4", "D G A"},
        {"Ab6/9", "Ab Bb C Eb F"},
        {"Bm7b5", "B D F A"},
        {"C13", "C D E F G A Bb"},
        {"F#m/C#", "F# A C#"},  // a slash bass adds no tone
        // A root on a black key has a second name; a degree its written name could give only with a
        // double sign stands on the other name's letter (a transposed Db7 in a sharp key reads A#7).
        {"A#7", "A# D E# G#"},
        {"D#", "D# G A#"},
        {"Gbm", "Gb A Db"},
        {"Ebdim7", "Eb Gb A C"},
        // … unless another tone of the chord stands on that letter: on A, Ab7(b9)'s flat ninth would
        // share the root's step.
        {"Ab7(b9)", "Ab Bbb C Eb Gb"},
        {"Db7b9", "Db Ebb F Ab Cb"},
    };
    for (const auto& c : cases) {
        const QString chord = QString::fromUtf8(c.chord);
        const auto tones = ChordTones::tones(chord);
        const int root = *ChordTones::root(chord);
        ASSERT_TRUE(tones) << c.chord;
        std::vector<int> stack;
        for (int pc : *tones)
            stack.push_back(60 + (pc - root + 12) % 12 + root);
        std::sort(stack.begin(), stack.end());
        std::string names;
        for (int midi : stack)
            names += (names.empty() ? "" : " ") + spelledName(midi, chord);
        EXPECT_EQ(names, c.tones) << c.chord;
    }
    // A pitch the chord does not sound has no letter of its own.
    EXPECT_EQ(chordToneOnLetter(61, ChordTones::toneLetters(QStringLiteral("C"))), std::nullopt);
    EXPECT_EQ(ChordTones::toneLetters(QStringLiteral("N.C.")), std::nullopt);
    // The bass clef keeps the letters: G sharp of E7(b9) on the G step.
    EXPECT_EQ(chordToneOnLetter(56, ChordTones::toneLetters(QStringLiteral("E7(b9)")), kBassClefStepOffset),
              (StaffPosition{kSharpGlyph, staffStepFromMidi(55, kBassClefStepOffset)}));
}

// With the chord's letters a click gives the tone written on the clicked step, and no other.
TEST(StaffPitchClick, ChordLettersDecideTheTonesOnAStep)
{
    const auto e7b9 = ChordTones::toneLetters(QStringLiteral("E7(b9)"));
    const auto tones = ChordTones::tones(QStringLiteral("E7(b9)"));
    const int gStep = -2, aStep = -1;  // G4 = 67, A4 = 69
    EXPECT_EQ(pitchForStaffStepInChord(gStep, tones, 0, 0, 0, true, e7b9), (StaffStepPitch{kSharpGlyph, 68}));
    EXPECT_EQ(pitchForStaffStepInChord(aStep, tones, 0, 0, 0, true, e7b9), (StaffStepPitch{std::nullopt, 69}));
    // B double flat of Cdim7 on the B step; the key's sign where no chord tone is written.
    const auto cdim7 = ChordTones::toneLetters(QStringLiteral("Cdim7"));
    EXPECT_EQ(pitchForStaffStepInChord(0, ChordTones::tones(QStringLiteral("Cdim7")), 0, 0, 0, true, cdim7),
              (StaffStepPitch{kDoubleFlatGlyph, 69}));
    const auto c = ChordTones::toneLetters(QStringLiteral("C"));
    EXPECT_EQ(pitchForStaffStepInChord(-3, ChordTones::tones(QStringLiteral("C")), 0, 0, 1, true, c),
              (StaffStepPitch{std::nullopt, 66}));
}

// Every signature of the circle of fifths: each sharp raises the next of F C G D A E B, each flat
// lowers the next of B E A D G C F.
TEST(StaffPitchKeys, KeyPitchClasses)
{
    using Set = std::set<int>;
    struct Case {
        int sharps, flats;
        Set expected;
    };
    const Case cases[] = {
        {0, 0, {0, 2, 4, 5, 7, 9, 11}},   // C
        {1, 0, {0, 2, 4, 6, 7, 9, 11}},   // G: F#
        {2, 0, {1, 2, 4, 6, 7, 9, 11}},   // D: C#
        {3, 0, {1, 2, 4, 6, 8, 9, 11}},   // A: G#
        {4, 0, {1, 3, 4, 6, 8, 9, 11}},   // E: D#
        {5, 0, {1, 3, 4, 6, 8, 10, 11}},  // B: A#
        {6, 0, {1, 3, 5, 6, 8, 10, 11}},  // F#: E# sounds as F
        {7, 0, {0, 1, 3, 5, 6, 8, 10}},   // C#: B# sounds as C
        {0, 1, {0, 2, 4, 5, 7, 9, 10}},   // F: Bb
        {0, 2, {0, 2, 3, 5, 7, 9, 10}},   // Bb: Eb
        {0, 3, {0, 2, 3, 5, 7, 8, 10}},   // Eb: Ab
        {0, 4, {0, 1, 3, 5, 7, 8, 10}},   // Ab: Db
        {0, 5, {0, 1, 3, 5, 6, 8, 10}},   // Db: Gb
        {0, 6, {1, 3, 5, 6, 8, 10, 11}},  // Gb: Cb sounds as B
        {0, 7, {1, 3, 4, 6, 8, 10, 11}},  // Cb: Fb sounds as E
        // Counts beyond the circle count as 7; below it as none.
        {99, 0, {0, 1, 3, 5, 6, 8, 10}},
        {0, 99, {1, 3, 4, 6, 8, 10, 11}},
        {-1, -1, {0, 2, 4, 5, 7, 9, 11}},
        // Sharps are looked at first: a signature with both applies the sharps where they fall.
        {1, 1, {0, 2, 4, 6, 7, 9, 10}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyPitchClasses(c.sharps, c.flats), c.expected) << c.sharps << " sharps, " << c.flats << " flats";
}

}  // namespace

}  // namespace staff_pitch_test
