#include "audio/chord_voicing_table.h"

#include "audio/chord_voicing.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace chord_voicing_table_test {

namespace {

// A song of that many bars with the chords of a turnaround, one a bar.
Song turnaround(int bars)
{
    static const char* const kChords[] = {"Cmaj7", "A7", "Dm7", "G7"};
    Song song;
    for (int b = 0; b < bars; ++b) {
        Bar bar;
        bar.chordBars.push_back(ChordBar{.startBeat = 0, .lengthBeats = 4, .chord = QString::fromLatin1(kChords[b % 4])});
        song.bars.push_back(std::make_shared<const Bar>(std::move(bar)));
    }
    return song;
}

void setChord(Song& song, int bar, const QString& chord, double length = 4.0)
{
    song.bars.set(size_t(bar), song.bars[size_t(bar)]->copyShared(
        {.chordBars = std::vector<ChordBar>{ChordBar{.startBeat = 0, .lengthBeats = length, .chord = chord}}}));
}

}  // namespace

// Whatever an edit changes, the table made from the one before voices every bar as a table of the
// edited song made afresh, and as songChordVoicings voices the song in one walk.
TEST(ChordVoicingTable, AfterAnEditEveryBarIsVoicedAsInOneWalk)
{
    struct Case {
        const char* name;
        std::function<void(Song&)> edit;
    };
    const Case cases[] = {
        {"a chord in the middle", [](Song& s) { setChord(s, 150, QStringLiteral("Ebmaj7#11")); }},
        {"the first and the last chord", [](Song& s) {
             setChord(s, 0, QStringLiteral("F#m7b5"));
             setChord(s, 299, QStringLiteral("B7"));
         }},
        {"a chord without tones", [](Song& s) { setChord(s, 70, QStringLiteral("N.C.")); }},
        {"a bar inserted", [](Song& s) { s.bars.insert(s.bars.begin() + 100, std::make_shared<const Bar>()); }},
        {"bars removed", [](Song& s) { s.bars.erase(s.bars.begin() + 10, s.bars.begin() + 20); }},
    };
    for (const ChordVoicingStyle style : {ChordVoicingStyle::smooth, ChordVoicingStyle::rich}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const auto song = std::make_shared<const Song>(turnaround(300));
            const ChordVoicingTable before(song, style);
            for (int b = 0; b < before.size(); ++b)
                before.bar(b);  // every block worked out, as a sheet scrolled through would
            Song edited = *song;
            c.edit(edited);
            const auto after = std::make_shared<const Song>(edited);
            const ChordVoicingTable made(before, after, style);
            const auto walk = songChordVoicings(*after, style);
            ASSERT_EQ(made.size(), int(walk.size()));
            for (int b = 0; b < made.size(); ++b)
                ASSERT_EQ(made.bar(b), walk[size_t(b)]) << "bar " << b;
        }
    }
}

// Blocks of 64 bars: an edit voices the block of the changed bar again, and the blocks after it are
// taken over as long as the leading arrives at them as before.
TEST(ChordVoicingTable, AnEditVoicesTheBlockOfTheChangedBarAgain)
{
    const auto song = std::make_shared<const Song>(turnaround(300));
    const ChordVoicingTable before(song, ChordVoicingStyle::smooth);
    for (int b = 0; b < before.size(); ++b)
        before.bar(b);
    EXPECT_EQ(before.barsVoiced(), 300);

    // Bar 100 (block 64 … 127) holds the same chord for longer: the voicings stay as they were.
    Song longer = *song;
    setChord(longer, 100, song->bars[100]->chordBars[0].chord, 3.0);
    const ChordVoicingTable kept(before, std::make_shared<const Song>(longer), ChordVoicingStyle::smooth);
    for (int b = 0; b < kept.size(); ++b)
        kept.bar(b);
    EXPECT_EQ(kept.barsVoiced(), 64);

    // Another style voices everything anew, when asked.
    const ChordVoicingTable rich(before, song, ChordVoicingStyle::rich);
    EXPECT_EQ(rich.barsVoiced(), 0);
    rich.bar(299);
    EXPECT_EQ(rich.barsVoiced(), 300);
}

}  // namespace chord_voicing_table_test
