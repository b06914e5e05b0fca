// The melody's list rules: overlap cuts, chords under a note tail, cursor stops and advance, the dot,
// triplet groups and cleared spans.

#include "model/edits/melody_rules.h"

#include "support/melody_builders.h"
#include "support/qstring_printer.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace melody_rules_test {

using namespace melody_support;

namespace {

// The notesOf helper reads a bar of a song, so the notes are wrapped in a song of one bar and read
// back as bar 0. Each note becomes "start+length:pitch", with "r" in place of the pitch for a rest
// and "^" at the end for a slur, which lets a case compare whole lists as text.
QStringList listOf(const std::vector<Note>& notes)
{
    Bar bar;
    bar.notes = notes;
    Song song;
    song.bars.push_back(std::make_shared<const Bar>(std::move(bar)));
    return notesOf(song, 0);
}

QStringList chordList(const std::vector<ChordBar>& chords)
{
    QStringList out;
    // The numbers go through arg's default format of six significant digits, so rounding noise
    // from a sum such as 1 + 1.6 - 1.5 does not reach the comparison.
    for (const ChordBar& c : chords)
        out << QStringLiteral("%1 %2+%3").arg(c.chord).arg(c.startBeat).arg(c.lengthBeats);
    return out;
}

// The expected list is the whole bar after the cut, in order of start, and includes the placed
// note itself.
struct CutCase {
    const char* name;
    std::vector<Note> notes;
    Note placed;
    QStringList expected;
};

TEST(MelodyRules, ANewNoteCutsOrRemovesWhatItCovers)
{
    // What is left of a covered note must be at least a sixteenth, 0.25 beat: the tail 1.5+1.75
    // ends at 3.25 and keeps 0.25 after a note ending at 3, while 0.76 leaves only 0.24 before
    // beat 1 and goes. Notes that merely touch do not overlap. A note covered in its middle
    // becomes two, so 0+4 under 1+1 gives 0+1 and 2+2, both with the old pitch and bow. A triplet
    // is taken away as a group, never shortened slot by slot.
    const std::vector<CutCase> cases = {
        {"a whole note under a quarter at its start goes", {noteAt(0, 4, 60)}, noteAt(0, 1, 64), {"0+1:64"}},
        {"a half note before a quarter is cut back", {noteAt(0, 2, 60)}, noteAt(1, 1, 64), {"0+1:60", "1+1:64"}},
        {"a whole note over a quarter splits, keeping pitch and bow",
         {tiedTo(noteAt(0, 4, 60), BowToNext::slur)},
         noteAt(1, 1, 64),
         {"0+1:60^", "1+1:64", "2+2:60^"}},
        {"a dotted eighth keeps the quarter before the new note", {noteAt(0.75, 0.75, 60)}, noteAt(1, 1, 64),
         {"0.75+0.25:60", "1+1:64"}},
        {"an eighth left with a sixteenth goes", {noteAt(0.875, 0.5, 60)}, noteAt(1, 1, 64), {"1+1:64"}},
        {"a piece a little short of a sixteenth goes", {noteAt(0.76, 0.5, 60)}, noteAt(1, 1, 64), {"1+1:64"}},
        {"a tail of exactly a sixteenth stays", {noteAt(1.5, 1.75, 60)}, noteAt(1, 2, 64), {"1+2:64", "3+0.25:60"}},
        {"a note ending at the new start stays", {noteAt(0, 1, 60), noteAt(2, 1, 62)}, noteAt(1, 1, 64),
         {"0+1:60", "1+1:64", "2+1:62"}},
        {"a rest is cut like a note", {restAt(0, 4)}, noteAt(2, 1, 64), {"0+2:r", "2+1:64", "3+1:r"}},
        {"a plain quarter over a triplet's second note takes all three",
         {noteAt(0, 1, 55), tripletNote(1, 0), tripletNote(1, 1), tripletNote(1, 2)},
         noteAt(1.5, 1, 64),
         {"0+1:55", "1.5+1:64"}},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(listOf(notesWithOverlapCut(c.notes, c.placed)), c.expected);
    }
}

TEST(MelodyRules, ASlotOfItsOwnTripletReplacesOnlyThatSlot)
{
    const std::vector<Note> triplet = {tripletNote(0, 0, 1.0, 60), tripletNote(0, 1, 1.0, 62),
                                       tripletNote(0, 2, 1.0, 64)};
    // Starts at an index no note can have, so the check for 1 also proves that the call reported
    // where the new note stands in the returned list.
    int placed = -1;
    const std::vector<Note> out = notesWithOverlapCut(triplet, tripletNote(0, 1, 1.0, 67), &placed);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(placed, 1);
    EXPECT_EQ(out[0].pitchMidi, 60);
    EXPECT_EQ(out[1].pitchMidi, 67);
    EXPECT_EQ(out[2].pitchMidi, 64);
    // A slot of another triplet (a different group start) takes this one away.
    const std::vector<Note> other = notesWithOverlapCut(triplet, tripletNote(0.5, 0, 1.0, 67));
    EXPECT_EQ(listOf(other).size(), 1);
}

TEST(MelodyRules, ChordsUnderANoteTail)
{
    // The four chords fill beats 0 to 4 without a gap. A chord cut by the tail moves its start to
    // the tail's end and keeps its own end; when B's stub is dropped, C still starts at 2.6 and
    // does not grow back to 2.5.
    const std::vector<ChordBar> chords = {chordAt(0, 1, "A"), chordAt(1, 1.6, "B"), chordAt(2.6, 0.5, "C"),
                                          chordAt(3.1, 0.9, "D")};
    // Tail 1.5: A ends under it, B runs on to 2.6, C and D start later.
    EXPECT_EQ(chordList(chordBarsAfterCrossBarCut(chords, 1.5)), (QStringList{"B 1.5+1.1", "C 2.6+0.5", "D 3.1+0.9"}));
    // Tail 2.5: B would keep a 0.1 stub and goes.
    EXPECT_EQ(chordList(chordBarsAfterCrossBarCut(chords, 2.5)), (QStringList{"C 2.6+0.5", "D 3.1+0.9"}));
    // A tail of no length is the neutral case: starts and lengths all stay as they were.
    EXPECT_EQ(chordList(chordBarsAfterCrossBarCut(chords, 0.0)), chordList(chords));
}

TEST(MelodyRules, CursorStops)
{
    struct Case {
        const char* name;
        std::vector<Note> notes;
        double grid;
        double bar;
        std::vector<double> expected;
    };
    // Stops are the grid positions merged with the note starts, ascending, from 0 up to but not
    // including the bar's end; a place given by both appears once. Note starts are rounded to 1/96
    // beat: 0.1 is 9.6 of them and becomes 10/96. NaN has a case beside zero because every ordered
    // comparison with it is false, so a plain "not above zero" test would let it through.
    const std::vector<Case> cases = {
        {"eighths and notes at 0 and 1.75", {noteAt(0, 1), noteAt(1.75, 0.25)}, 0.5, 4.0,
         {0, 0.5, 1, 1.5, 1.75, 2, 2.5, 3, 3.5}},
        {"a triplet's second note is quantised to 64/96", {noteAt(2.0 / 3.0, 2.0 / 3.0)}, 1.0, 4.0,
         {0, 64.0 / 96.0, 1, 2, 3}},
        {"a note at 0.1 beat lies on 10/96", {noteAt(0.1, 1)}, 2.0, 4.0, {0, 10.0 / 96.0, 2}},
        {"a grid longer than the bar gives its start", {}, 4.0, 3.0, {0}},
        {"no grid: the start and the notes", {noteAt(1.5, 1)}, 0.0, 4.0, {0, 1.5}},
        {"a grid that is not a number", {noteAt(1.5, 1)}, std::numeric_limits<double>::quiet_NaN(), 4.0, {0, 1.5}},
        {"a note at the bar's end is no stop", {noteAt(4.0, 1)}, 2.0, 4.0, {0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The vectors compare their doubles exactly, so a stop off the grid must be written as its
        // rounded fraction, not as the start the note was given.
        EXPECT_EQ(cursorStopsOf(c.notes, c.grid, c.bar), c.expected);
    }
}

TEST(MelodyRules, AVanishingGridOrAnEndlessBarGivesABoundedListOfStops)
{
    // Four beats on this grid would be 4e300 steps, more than any integer type counts. Only the
    // size is checked here and below; which stops remain is left open.
    EXPECT_LE(cursorStopsOf({}, 1e-300, 4.0).size(), 4096u);
    EXPECT_LE(cursorStopsOf({}, 0.25, std::numeric_limits<double>::infinity()).size(), 1u);
    EXPECT_LE(cursorStopsOf({}, 0.25, 1e12).size(), 4096u);
}

TEST(MelodyRules, TheCursorAfterANote)
{
    // Bars: 4/4, 4/4 hidden, 4/4, and a last 3/4 bar.
    Song song = *songOf({{}, hiddenBar(), {}, {}});
    // Bars are shared and constant, so a change goes into a copy that takes the old bar's place;
    // the other bars stay shared.
    song.bars.set(3, song.bars[3]->copyShared({.timeSigNumerator = 3, .timeSigDenominator = 4}));
    struct Case {
        const char* name;
        int bar;
        double step;
        double beat;
        std::pair<int, double> expected;
    };
    // The target is beat plus step, measured against the bar's length: 3.0 + 1.0 reaches 4 and
    // moves on past hidden bar 1 to bar 2, while 3.4 + 0.5 stays at 3.9. With no bar to move to,
    // the cursor is held 1e-4 before the end, so it still lies inside its bar.
    const Case cases[] = {
        {"inside the bar", 0, 1.0, 2.0, {0, 3.0}},
        {"reaching the barline: the next bar that shows", 0, 1.0, 3.0, {2, 0.0}},
        {"just short of the barline stays", 0, 0.5, 3.4, {0, 3.9}},
        {"in the last bar: held before its end", 3, 1.0, 2.0, {3, 3.0 - 1e-4}},
        {"far past the last bar's end", 3, 8.0, 2.0, {3, 3.0 - 1e-4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::pair<int, double> got = stepCursorAdvance(song, c.bar, c.step, c.beat);
        EXPECT_EQ(got.first, c.expected.first);
        // The tolerance is far below the 1e-4 hold-back, so a cursor standing right on the barline
        // would fail.
        EXPECT_NEAR(got.second, c.expected.second, 1e-9);
    }
    // Bar 1 is hidden already, so with these two no visible bar follows bar 0.
    song.bars.set(3, song.bars[3]->copyShared({.hidden = true}));
    song.bars.set(2, song.bars[2]->copyShared({.hidden = true}));
    const std::pair<int, double> allHidden = stepCursorAdvance(song, 0, 1.0, 3.0);
    EXPECT_EQ(allHidden.first, 0) << "every following bar hidden: the cursor stays in its bar";
    EXPECT_NEAR(allHidden.second, 4.0 - 1e-4, 1e-9);
}

TEST(MelodyRules, TheDotKeysLengths)
{
    // A dotted length loses its dot (times 2/3), other lengths gain one (times 1.5), but the
    // toggle is not always its own inverse: 0.375 goes to 0.25, yet 0.25 stays. A triplet quarter,
    // 2/3, becomes 1.0, which would go on to 1.5.
    const std::pair<double, double> cases[] = {
        {1.0, 1.5}, {1.5, 1.0}, {0.375, 0.25}, {0.25, 0.25}, {0.5, 0.75}, {0.75, 0.5},
        {2.0, 3.0}, {3.0, 2.0}, {4.0, 6.0}, {6.0, 4.0}, {2.0 / 3.0, 1.0},
    };
    for (const auto& [length, expected] : cases)
        EXPECT_DOUBLE_EQ(dotToggledLength(length), expected) << length;
}

TEST(MelodyRules, TheTripletANoteBelongsTo)
{
    const std::vector<Note> full = {noteAt(0, 1), tripletNote(1, 0), tripletNote(1, 1), tripletNote(1, 2),
                                    noteAt(3, 1)};
    // The answer holds positions in the list, not slot numbers, ascending and including the note
    // asked about; any member gives the same group, and a plain note gives itself alone.
    EXPECT_EQ(collectTupletGroupIndices(full, 2), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(collectTupletGroupIndices(full, 1), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(collectTupletGroupIndices(full, 0), std::vector<int>{0});
    // The middle note removed: slots 0 and 2 stand side by side, and neither finds the other.
    const std::vector<Note> gap = {tripletNote(1, 0), tripletNote(1, 2)};
    EXPECT_EQ(collectTupletGroupIndices(gap, 0), std::vector<int>{0});
    EXPECT_EQ(collectTupletGroupIndices(gap, 1), std::vector<int>{1});
    // Two triplets in a row stay apart.
    const std::vector<Note> two = {tripletNote(0, 0), tripletNote(0, 1), tripletNote(0, 2), tripletNote(2, 0),
                                   tripletNote(2, 1), tripletNote(2, 2)};
    EXPECT_EQ(collectTupletGroupIndices(two, 3), (std::vector<int>{3, 4, 5}));
}

TEST(MelodyRules, ClearingASpanRemovesTheNotesStartingInIt)
{
    // Bar 0 is 3/4 (beats 0-3), bar 1 4/4 (3-7), bar 2 4/4 (7-11).
    Song song = *songOf({notesBar({noteAt(0, 1), noteAt(2, 1)}),
                         notesBar({noteAt(0, 2), noteAt(3, 1)}),
                         notesBar({noteAt(0, 1)})});
    // Bar 0 takes its length from the song's time signature. Bar 1 sets 4/4, which carries on into
    // bar 2.
    song.timeSigNumerator = 3;
    song.bars.set(1, song.bars[1]->copyShared({.timeSigNumerator = 4, .timeSigDenominator = 4}));
    // Beats count from the start of the song and a note's start decides: bar 0's note at 2 and bar
    // 1's first at 3 go, while bar 1's second lies at 3 + 3 = 6, the excluded end.
    const std::vector<BarPtr> cleared = barsWithManualNotesClearedInSpan(song, song.bars.toVector(), 2.0, 6.0);
    Song after = song;
    after.bars = cleared;
    EXPECT_EQ(notesOf(after, 0), QStringList{"0+1:60"});
    EXPECT_EQ(notesOf(after, 1), QStringList{"3+1:60"}) << "from beat 6 on nothing goes";
    EXPECT_EQ(cleared[2], song.bars[2]) << "an untouched bar stays the same object";
    // An empty span inside bar 1 hands back the very same bar objects, as the comparison is by
    // pointer.
    EXPECT_EQ(barsWithManualNotesClearedInSpan(song, song.bars.toVector(), 5.0, 5.0), song.bars.toVector());
}

}  // namespace

}  // namespace melody_rules_test
