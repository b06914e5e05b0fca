#include "audio/chord_voicing.h"

#include "model/chord_tones.h"
#include "support/song_form_builder.h"

#include <gtest/gtest.h>

namespace chord_voicing_test {

using Keys = std::vector<int>;

struct VoicingCase {
    const char* name;
    ChordVoicingStyle style;
    const char* chord;
    bool withBass;
    std::optional<Keys> prev;
    Keys all;
    Keys upper;
};

// Worked out by hand: smooth picks the closed inversion (from 58 up) whose middle key is nearest
// E4 (64) without a previous chord, else the one that moves least (top voice counted twice).
TEST(ChordVoicing, StylesTable)
{
    const VoicingCase cases[] = {
        {"C block with bass", ChordVoicingStyle::block, "C", true, std::nullopt, {48, 60, 64, 67}, {60, 64, 67}},
        // Inversions 60 64 67 / 64 67 72 / 67 72 76 cost 0, 3, 8.
        {"C smooth alone", ChordVoicingStyle::smooth, "C", false, std::nullopt, {60, 64, 67}, {60, 64, 67}},
        // Bb: 62 65 70 / 65 70 74 / 58 62 65 cost 1, 6, 2.
        {"Bb smooth alone", ChordVoicingStyle::smooth, "Bb", false, std::nullopt, {62, 65, 70}, {62, 65, 70}},
        // G7 after C: 59 62 65 67 moves 1+2+2+0 and the top 0 = 4, the cheapest.
        {"G7 smooth after C", ChordVoicingStyle::smooth, "G7", true, Keys{60, 64, 67}, {55, 59, 62, 65, 67},
         {59, 62, 65, 67}},
        // Drop-2 of 59 62 65 67: 65 an octave down.
        {"G7 rich after C", ChordVoicingStyle::rich, "G7", false, Keys{60, 64, 67}, {53, 59, 62, 67}, {53, 59, 62, 67}},
        // Block keeps the tones' order from C4; the slash bass E sounds at 52.
        {"C/E block", ChordVoicingStyle::block, "C/E", true, std::nullopt, {52, 60, 64, 67}, {60, 64, 67}},
        // A power chord of two notes is not dropped: 60 67 (middle key 67, cost 3) beats 67 72 (cost 8).
        {"C5 rich keeps two notes", ChordVoicingStyle::rich, "C5", false, std::nullopt, {60, 67}, {60, 67}},
    };
    for (const VoicingCase& c : cases) {
        const QString chord = QString::fromLatin1(c.chord);
        const auto tones = ChordTones::tones(chord);
        ASSERT_TRUE(tones) << c.name;
        const VoicedChord v =
            voiceChord(c.style, *tones, c.withBass ? ChordTones::bass(chord) : std::nullopt, c.prev);
        EXPECT_EQ(v.allKeys, c.all) << c.name;
        EXPECT_EQ(v.upperKeys, c.upper) << c.name;
    }
}

TEST(ChordVoicing, CostsOfTheStepsByHand)
{
    EXPECT_EQ(chord_voicing::closed({7, 11, 2, 5}, 3, 58), (Keys{65, 67, 71, 74}));
    EXPECT_EQ(chord_voicing::movement({59, 62, 65, 67}, {60, 64, 67}), 4);
    EXPECT_EQ(chord_voicing::movement({62, 65, 67, 71}, {60, 64, 67}), 11);
    EXPECT_EQ(chord_voicing::drop2({60, 64}), (Keys{60, 64}));
    EXPECT_EQ(chord_voicing::drop2({67, 60, 64}), (Keys{52, 60, 67}));
}

TEST(ChordVoicing, NoTonesVoicesNothingAndTheSongSkipsIt)
{
    EXPECT_TRUE(voiceChord(ChordVoicingStyle::smooth, {}, std::nullopt).upperKeys.empty());
    EXPECT_EQ(voiceChord(ChordVoicingStyle::smooth, {}, 2).allKeys, (Keys{50}));

    // Bar 0: C, bar 1: N.C. then G7; G7 is led from C, not from the silent chord.
    Song song = song_form_test::formSong("c=C c=N.C.");
    Bar second = *song.bars[1];
    second.chordBars.push_back(ChordBar{.startBeat = 2.0, .lengthBeats = 2.0, .chord = QStringLiteral("G7")});
    song.bars.set(1, std::make_shared<const Bar>(second));
    const auto voicings = songChordVoicings(song, ChordVoicingStyle::smooth);
    ASSERT_EQ(voicings.size(), 2u);
    EXPECT_EQ(voicings[0][0], (Keys{60, 64, 67}));
    EXPECT_EQ(voicings[1][0], std::nullopt);
    EXPECT_EQ(voicings[1][1], (Keys{59, 62, 65, 67}));

    const auto block = songChordVoicings(song, ChordVoicingStyle::block);
    EXPECT_EQ(block[0][0], std::nullopt);
    EXPECT_EQ(block[1][1], std::nullopt);
}

}  // namespace chord_voicing_test
