/*
 * Checks how edits in the chord row become changed bars. The building functions take a song and
 * return a new bar, or nothing when the edit does not apply, and are tested first without any
 * state. ChordRowEdits passes such a bar to its input port, or hands the length to the port's
 * cross-bar resize when a right edge passes the bar's end; a recording port shows which of the two
 * happened. The last test uses the real port and the page's state to see the edit arrive in the
 * song and its undo stack.
 */
#include "sheet/input/chord_row_edits.h"

#include "model/song.h"
#include "sheet/input/page_input_port.h"
#include "sheet/input/sheet_input_port.h"
#include "sheet/state/melody_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace chord_row_edits_test {

namespace {

using namespace sheet_test;
using namespace melody_support;

// "start+length:text" per chord.
QStringList chordsOf(const Bar& bar)
{
    QStringList out;
    // Numbers are written with at most six significant digits and no trailing zeros, so 2.0 reads
    // "2" and 0.5 reads "0.5". The strings keep the list's order, so comparing them also checks
    // the sorting.
    for (const ChordBar& c : bar.chordBars)
        out << QStringLiteral("%1+%2:%3").arg(c.startBeat).arg(c.lengthBeats).arg(c.chord);
    return out;
}

// Bar 0 holds C over beats 0-2 and F over 2-4 above a melody note; bar 1 is empty.
Song twoBars()
{
    Song song;
    Bar first;
    first.chordBars = {chordAt(0, 2, QStringLiteral("C")), chordAt(2, 2, QStringLiteral("F"))};
    first.notes = {noteAt(0, 4, 64)};
    // Bars are shared and const, so an edit has to build a new bar instead of changing the one the
    // song holds.
    song.bars = {std::make_shared<const Bar>(first), std::make_shared<const Bar>()};
    return song;
}

TEST(ChordRowEdits, EachGestureMakesTheBarWithItsChordsAndKeepsTheNotes)
{
    struct Case {
        const char* name;
        std::function<BarPtr(const Song&)> build;
        // The bar the edit is aimed at, used to look up the original melody for comparison. It may
        // lie outside the song in cases that expect no bar.
        int bar;
        std::optional<QStringList> chords;  // none: no bar is made
    };
    // The neighbour gives way only to a resize. C lengthened to 3 beats pushes F's start from 2 to
    // 3 while F's end stays at 4, leaving one beat; at 4 beats nothing is left and F is removed. A
    // move changes the start alone, so C at 3 keeps its two beats, although it then overlaps F and
    // runs past beat 4.
    const std::vector<Case> cases = {
        {"a typed chord replaces the text", [](const Song& s) { return barWithChordText(s, 0, 1, "G7"); }, 0,
         QStringList{"0+2:C", "2+2:G7"}},
        {"an empty text removes the chord", [](const Song& s) { return barWithChordText(s, 0, 0, ""); }, 0,
         QStringList{"2+2:F"}},
        {"a chord that is not there", [](const Song& s) { return barWithChordText(s, 0, 2, "G7"); }, 0, std::nullopt},
        {"the text the chord has", [](const Song& s) { return barWithChordText(s, 0, 1, "F"); }, 0, std::nullopt},
        {"a bar that is not there", [](const Song& s) { return barWithChordText(s, 2, 0, "G7"); }, 2, std::nullopt},
        {"a negative bar", [](const Song& s) { return barWithChordText(s, -1, 0, "G7"); }, -1, std::nullopt},
        {"moved behind the next chord, the order follows the start",
         [](const Song& s) { return barWithChordMoved(s, 0, 0, 3.0); }, 0, QStringList{"2+2:F", "3+2:C"}},
        {"longer into the next chord, which starts where it ends",
         [](const Song& s) { return barWithChordLength(s, 0, 0, 3.0); }, 0, QStringList{"0+3:C", "3+1:F"}},
        {"longer over the whole next chord, which goes",
         [](const Song& s) { return barWithChordLength(s, 0, 0, 4.0); }, 0, QStringList{"0+4:C"}},
        {"shorter, the next chord stays", [](const Song& s) { return barWithChordLength(s, 0, 0, 1.0); }, 0,
         QStringList{"0+1:C", "2+2:F"}},
        {"the left edge into the chord before, which ends where it starts",
         [](const Song& s) { return barWithChordLeftEdge(s, 0, 1, 1.0, 3.0); }, 0, QStringList{"0+1:C", "1+3:F"}},
        {"the left edge over the whole chord before, which goes",
         [](const Song& s) { return barWithChordLeftEdge(s, 0, 1, 0.0, 4.0); }, 0, QStringList{"0+4:F"}},
        {"a resize of a chord that is not there", [](const Song& s) { return barWithChordLength(s, 1, 0, 2.0); }, 1,
         std::nullopt},
    };
    const Song song = twoBars();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BarPtr made = c.build(song);
        ASSERT_EQ(made != nullptr, c.chords.has_value());
        // Leaving here also keeps the bar indices -1 and 2 from reaching the lookup of the song's
        // bar below.
        if (!made)
            continue;
        EXPECT_EQ(chordsOf(*made), *c.chords);
        EXPECT_EQ(made->notes, song.bars[size_t(c.bar)]->notes) << "the bar keeps its melody";
        // The cases share one song, so a change to its bars would also falsify the cases after it.
        EXPECT_EQ(chordsOf(*song.bars[0]), (QStringList{"0+2:C", "2+2:F"})) << "the song's bar is left as it was";
    }
}

TEST(ChordRowEdits, ANewChordIsEmptyAndTakesItsPlaceByStart)
{
    const Song song = twoBars();
    struct Case {
        int bar;
        double start, length;
        QStringList chords;
        int index;
    };
    // The chord list is sorted by start and the returned index is the new chord's place in it.
    // Starting at 1.0, it lands between C and F as index 1, and C keeps its full two beats in
    // spite of the overlap. A start at the bar's end, beat 4, is accepted and goes last.
    for (const Case& c : {Case{1, 0.0, 4.0, {"0+4:"}, 0}, Case{0, 1.0, 1.0, {"0+2:C", "1+1:", "2+2:F"}, 1},
                          Case{0, 4.0, 0.5, {"0+2:C", "2+2:F", "4+0.5:"}, 2}}) {
        SCOPED_TRACE(c.index);
        const std::optional<BarWithNewChord> made = barWithNewChord(song, c.bar, c.start, c.length);
        ASSERT_TRUE(made);
        EXPECT_EQ(chordsOf(*made->bar), c.chords);
        EXPECT_EQ(made->chord, c.index);
    }
    // Bar 2 is one past the last, so there is no bar to insert into and the result is empty.
    EXPECT_FALSE(barWithNewChord(song, 2, 0.0, 4.0));
}

// Records what the edits hand to the state.
class RecordingPort : public SheetInputPort {
public:
    explicit RecordingPort(Song song) : song_(std::move(song)) {}
    const Song& song() const override { return song_; }
    // The change is only noted and the song stays as it was, so edits made through the same port
    // all start from the same bars.
    void updateBar(int bar, const BarPtr& changed) override { updates.emplace_back(bar, changed); }
    void chordResizeCrossBar(int bar, int chord, double length) override
    {
        crossBar.push_back({bar, chord, length});
    }

    struct CrossBar {
        int bar, chord;
        double length;
    };
    std::vector<std::pair<int, BarPtr>> updates;
    std::vector<CrossBar> crossBar;

private:
    Song song_;
};

TEST(ChordRowEdits, ARightEdgePastTheBarsEndGoesOnAcrossTheBars)
{
    // F starts at beat 2 of a 4-beat bar: 2 beats reach the end, and so does a length within 1e-4 beat more.
    struct Case {
        double length;
        bool acrossBars;
    };
    // What counts is start plus length against the bar's four beats: 2 + 2.00005 is 0.00005 over
    // and stays in the bar, 2 + 2.0002 is 0.0002 over and goes across.
    for (const Case& c : {Case{2.0, false}, Case{2.00005, false}, Case{2.0002, true}, Case{3.0, true}}) {
        SCOPED_TRACE(c.length);
        RecordingPort port(twoBars());
        ChordRowEdits(port).resizeChord(0, 1, c.length, 4.0);
        if (c.acrossBars) {
            EXPECT_TRUE(port.updates.empty());
            ASSERT_EQ(port.crossBar.size(), 1u);
            EXPECT_EQ(port.crossBar[0].bar, 0);
            EXPECT_EQ(port.crossBar[0].chord, 1);
            // The port receives the full length from the chord's start, not just the part beyond
            // the barline.
            EXPECT_DOUBLE_EQ(port.crossBar[0].length, c.length);
        } else {
            EXPECT_TRUE(port.crossBar.empty());
            ASSERT_EQ(port.updates.size(), 1u);
            EXPECT_EQ(port.updates[0].first, 0);
            // A length within the tolerance is stored as given and not trimmed to the bar's end.
            EXPECT_DOUBLE_EQ(port.updates[0].second->chordBars.at(1).lengthBeats, c.length);
        }
    }
}

TEST(ChordRowEdits, AnEditOfAChordNoLongerThereHandsNothingOn)
{
    RecordingPort port(twoBars());
    ChordRowEdits edits(port);
    edits.setChordText(0, 5, "G7");
    edits.setChordText(7, 0, "G7");
    edits.moveChord(1, 0, 1.0);
    // Nine beats would pass the end of a four-beat bar, yet bar 1 has no chord 0, so the cross-bar
    // path must not be taken either.
    edits.resizeChord(1, 0, 9.0, 4.0);
    edits.resizeChordLeft(0, 2, 0.0, 1.0);
    EXPECT_TRUE(port.updates.empty());
    EXPECT_TRUE(port.crossBar.empty());
}

// A typed chord through the input port into the page's state: one undo step, the melody kept.
class TypedChordTest : public PageSheetFixture {};

TEST_F(TypedChordTest, ATypedChordReachesTheSongInOneUndoStep)
{
    startWith(songOf({chordBar({chordAt(0, 2, "C"), chordAt(2, 2, "F")}, {noteAt(0, 4, 64)}), {}}));
    PageInputPort port(*page);
    ChordRowEdits edits(port);
    edits.setChordText(0, 1, "G7");
    EXPECT_EQ(chordsOf(*page->song().bars[0]), (QStringList{"0+2:C", "2+2:G7"}));
    EXPECT_EQ(notesOf(page->song(), 0), QStringList{"0+4:64"});
    EXPECT_EQ(page->history().undoStack().size(), 1u);
    // Empty text removes the chord as a second undo step of its own; G7 then moves up to index 0.
    edits.setChordText(0, 0, "");
    EXPECT_EQ(chordsOf(*page->song().bars[0]), QStringList{"2+2:G7"});
    EXPECT_EQ(page->history().undoStack().size(), 2u);
}

}  // namespace

}  // namespace chord_row_edits_test
