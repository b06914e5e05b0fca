#include "model/staff_pitch.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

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
    // Any int is answered without overflow.
    const int extremes[] = {std::numeric_limits<int>::min(), -1, std::numeric_limits<int>::max()};
    for (int a : extremes) {
        for (int b : extremes) {
            (void)midiFromStaffStep(a, b);
            (void)staffStepFromMidi(a, b);
            (void)pitchForStaffStepInChord(a, Pcs{0}, b, a, b, true);
            (void)staffPositionForChordTone(a, true, b);
            (void)keyAwareStaffPosition(a, Pcs{1}, false, b, b);
        }
    }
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

TEST(StaffPitchKeys, KeyPitchClasses)
{
    EXPECT_EQ(keyPitchClasses(0, 0), (std::set<int>{0, 2, 4, 5, 7, 9, 11}));
    EXPECT_EQ(keyPitchClasses(0, 3), (std::set<int>{0, 2, 3, 5, 7, 8, 10}));
    EXPECT_EQ(keyPitchClasses(2, 0), (std::set<int>{1, 2, 4, 6, 7, 9, 11}));
    EXPECT_EQ(keyPitchClasses(7, 0), (std::set<int>{0, 1, 3, 5, 6, 8, 10}));
    EXPECT_EQ(keyPitchClasses(0, 7), (std::set<int>{11, 1, 3, 4, 6, 8, 10}));
    EXPECT_EQ(keyPitchClasses(99, -5), keyPitchClasses(7, 0));
    EXPECT_EQ(keyPitchClasses(-1, -1), keyPitchClasses(0, 0));
}

}  // namespace
