/*
 * Drives the chord commands of a sheet page on small hand-built songs and compares whole rows of
 * chords, the selection and the undo depth afterwards. A test starts a page on a song, calls a
 * command through ops() or through the page's keys and buses, and reads the result from the page,
 * whose song is replaced by an edit and never changed in place. Chords are addressed by bar and
 * index, so an index has to be read anew after an edit that adds or removes chords. Drags are
 * bracketed by setChordResizing(true) and setChordResizing(false), and their undo step is counted
 * after the closing call. Tables that start a new page per case dispose of the old one first,
 * while clipboard, tab and messages belong to the fixture.
 */
#include "sheet/state/chord_note_ops.h"

#include "page_sheet_fixture.h"
#include "shell/note_edit_mode_controller.h"
#include "shell/print_mode_controller.h"
#include "sheet/input/page_input_port.h"

#include <QStringList>

#include <array>
#include <functional>
#include <set>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace chord_note_ops_test {

using namespace sheet_test;

namespace {

// Bars are shared and const, so a test that wants a special bar copies the value, changes the copy
// and wraps it again.
BarPtr barWith(std::vector<ChordBar> chords, std::vector<Note> notes = {}, bool hidden = false)
{
    Bar b;
    b.chordBars = std::move(chords);
    b.notes = std::move(notes);
    b.hidden = hidden;
    return std::make_shared<const Bar>(std::move(b));
}

// Leaves the other song settings at their defaults. The expected numbers in this file build on
// them: four beats to a bar and four bars to a line.
SongPtr songOf(std::vector<BarPtr> bars)
{
    Song s;
    s.bars = std::move(bars);
    return std::make_shared<const Song>(std::move(s));
}

// "text start+length" for every chord of the bar, to compare whole rows at once.
QStringList chordsOf(const Song& song, int bar)
{
    QStringList out;
    // Start and length are printed as stored. A length may therefore run past the barline, as in
    // "A 0+10", and a chord without text gives a row that begins with a space.
    for (const ChordBar& c : song.bars[size_t(bar)]->chordBars)
        out << QStringLiteral("%1 %2+%3").arg(c.chord).arg(c.startBeat).arg(c.lengthBeats);
    return out;
}

// Both helpers go through the current page, so they are valid only after startWith, and a
// reference from ops() must not be kept over a page.reset().
class ChordNoteOpsTest : public PageSheetFixture {
protected:
    ChordNoteOps& ops() { return page->chordNotes(); }
    size_t undoDepth() const { return page->history().undoStack().size(); }
};

// ---------------------------------------------------------------- Tab

// A chord with everything a copy must leave behind.
ChordBar decorated(double start, double length, const QString& text)
{
    // An anticipation, the print flag, a tie and a block id are all set to values that differ from
    // the defaults the copy test expects, so a field carried over by mistake shows. The
    // anticipation is a fraction of a whole note: 0.125 is half a beat in 4/4.
    ChordBar c = chordAt(start, length, text);
    c.preExtension = 0.125;
    c.hideInPrintMode = true;
    c.bowToNext = BowToNext::tie;
    c.ctId = QStringLiteral("5_ct0");
    return c;
}

// The expected copy also picks the bar whose row is compared, so the other bars of a case are not
// looked at.
struct TabCase {
    const char* name;
    std::vector<BarPtr> bars;
    ChordRef from;
    bool backwards;
    ChordRef expectedCopy;
    QStringList expectedRow;  // of the copy's bar
};

// The copy takes the shorter of the source's length and the room found. Going forward it starts
// where the room starts; going backwards it ends where the room ends.
TEST_F(ChordNoteOpsTest, TabCopiesTheChordIntoTheNextFreeRoomCutToItAndSelectsTheCopy)
{
    BarPtr anticipated = barWith({chordAt(0, 4, "Bb")});
    {
        Bar b = *anticipated;
        // Changed on a copy of the bar, as the shared one is const. The tail is 0.25 × 4 = 1 beat
        // long and lies over beats 3 to 4 of the bar before.
        b.chordBars[0].preExtension = 0.25;  // a one-beat tail over the end of the bar before
        anticipated = std::make_shared<const Bar>(std::move(b));
    }
    // Two rows worked out: backwards from E 0+1 into an empty bar, the room ends at beat 4, so the
    // copy starts at 4 - 1 = 3. Backwards from D7 2+2 after A 0+1, the room is beats 1 to 2, so
    // the copy shrinks to one beat and takes index 1, which pushes the source to index 2.
    const std::vector<TabCase> cases = {
        {"into the empty next bar", {barWith({chordAt(0, 4, "Fmaj7")}), barWith({})}, {0, 0}, false, {1, 0}, {"Fmaj7 0+4"}},
        {"into the rest of its own bar",
         {barWith({chordAt(0, 2, "Am")}), barWith({})},
         {0, 0},
         false,
         {0, 1},
         {"Am 0+2", "Am 2+2"}},
        {"a two-beat chord before one free beat gives a one-beat copy",
         {barWith({chordAt(0, 2, "G7"), chordAt(3, 1, "C")})},
         {0, 0},
         false,
         {0, 1},
         {"G7 0+2", "G7 2+1", "C 3+1"}},
        {"past a hidden bar", {barWith({chordAt(0, 4, "D")}), barWith({}, {}, true), barWith({})}, {0, 0}, false, {2, 0}, {"D 0+4"}},
        {"a chord reaching past its barline leaves the next bar free from beat 0",
         {barWith({chordAt(0, 6, "E")}), barWith({})},
         {0, 0},
         false,
         {1, 0},
         {"E 0+4"}},
        {"the tail of an anticipated chord is free room",
         {barWith({chordAt(0, 3, "F")}), anticipated},
         {0, 0},
         false,
         {0, 1},
         {"F 0+3", "F 3+1"}},
        {"backwards the copy ends where the free room ends",
         {barWith({}), barWith({chordAt(0, 1, "E")})},
         {1, 0},
         true,
         {0, 0},
         {"E 3+1"}},
        {"backwards within its own bar, cut to the room",
         {barWith({chordAt(0, 1, "A"), chordAt(2, 2, "D7")})},
         {0, 1},
         true,
         {0, 1},
         {"A 0+1", "D7 1+1", "D7 2+2"}},
        {"backwards past a hidden bar", {barWith({}), barWith({}, {}, true), barWith({chordAt(0, 4, "B")})}, {2, 0}, true, {0, 0}, {"B 0+4"}},
    };
    for (const TabCase& c : cases) {
        SCOPED_TRACE(c.name);
        startWith(songOf(c.bars));
        const size_t before = undoDepth();
        ops().handleChordTab(c.from.bar, c.from.chord, c.backwards);
        EXPECT_EQ(chordsOf(page->song(), c.expectedCopy.bar), c.expectedRow);
        EXPECT_EQ(page->selection().primaryChord, c.expectedCopy);
        // The primary chord alone would not show a source that stayed selected beside its copy.
        EXPECT_TRUE(page->selection().isOnly(c.expectedCopy));
        EXPECT_EQ(undoDepth(), before + 1) << "one undo step";
        // The page is disposed of before it is destroyed, and the next case starts with a fresh
        // song, selection and undo history.
        page->dispose();
        page.reset();
    }
}

// Each press starts from the copy the one before selected, as a user holding to the key would.
// Three copies fill beats 1, 2 and 3, then the room search crosses the barline.
TEST_F(ChordNoteOpsTest, TabThreeTimesFillsTheBarBeatByBeatAndTheFourthGoesOnToTheNextBar)
{
    startWith(songOf({barWith({chordAt(0, 1, "C")}), barWith({})}));
    ChordRef at{0, 0};
    for (int press = 1; press <= 4; ++press) {
        ops().handleChordTab(at.bar, at.chord, false);
        // The selection is the only way to learn where the copy went. Dereferencing it relies on
        // each of the four presses finding room.
        at = *page->selection().primaryChord;
    }
    EXPECT_EQ(chordsOf(page->song(), 0), (QStringList{"C 0+1", "C 1+1", "C 2+1", "C 3+1"}));
    EXPECT_EQ(chordsOf(page->song(), 1), QStringList{"C 0+1"});
    EXPECT_EQ(at, (ChordRef{1, 0}));
    EXPECT_EQ(undoDepth(), 4u);
}

// Both directions are run because the copy lands in different bars: forward in the rest of the
// source's own bar, backwards in the bar before.
TEST_F(ChordNoteOpsTest, ACopyCarriesTheTextAlone)
{
    for (const bool backwards : {false, true}) {
        SCOPED_TRACE(backwards ? "Shift+Tab" : "Tab");
        // The source keeps index 0 of bar 1 either way, since a forward copy is placed behind it.
        // That lets the last check read it by a fixed position.
        startWith(songOf({barWith({}), barWith({decorated(0, 2, "Dm7")}), barWith({})}));
        ops().handleChordTab(1, 0, backwards);
        const ChordRef copy = *page->selection().primaryChord;
        const ChordBar& c = page->song().bars[size_t(copy.bar)]->chordBars[size_t(copy.chord)];
        EXPECT_EQ(c.chord, QStringLiteral("Dm7"));
        EXPECT_EQ(c.preExtension, 0.0);
        EXPECT_FALSE(c.hideInPrintMode);
        EXPECT_EQ(c.bowToNext, BowToNext::none);
        EXPECT_FALSE(c.ctId);
        EXPECT_EQ(page->song().bars[1]->chordBars[0], decorated(0, 2, "Dm7")) << "the source is left alone";
        page->dispose();
        page.reset();
    }
}

// Where a chord adjoins the source there is no room for a copy, so the key only moves the
// selection.
TEST_F(ChordNoteOpsTest, ATouchingNeighbourIsSelectedWithoutAnEdit)
{
    struct Case {
        const char* name;
        std::vector<BarPtr> bars;
        ChordRef from;
        bool backwards;
        ChordRef expected;
    };
    // Chords count as touching within a small tolerance: B at 2.0005 lies 0.0005 beats after the
    // end of A. Without it, Tab would squeeze a copy into a gap nobody can see. Backwards the
    // candidate is the chord that ends last, here B, which ends at beat 4, and not A, which ends
    // at 1.
    const std::vector<Case> cases = {
        {"the next bar's chord at beat 0",
         {barWith({chordAt(0, 2, "A"), chordAt(2, 2, "B")}), barWith({chordAt(0, 4, "C")}), barWith({})},
         {0, 1},
         false,
         {1, 0}},
        // 1.9995 is within 0.001 of the end at 2: touching, not free.
        {"a chord within a thousandth of a beat",
         {barWith({chordAt(0, 2, "A"), chordAt(2.0005, 1.9995, "B")})},
         {0, 0},
         false,
         {0, 1}},
        {"backwards the one that ends latest",
         {barWith({chordAt(0, 1, "A"), chordAt(1, 3, "B")}), barWith({chordAt(0, 4, "C")})},
         {1, 0},
         true,
         {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startWith(songOf(c.bars));
        const SongPtr before = page->songPtr();
        ops().handleChordTab(c.from.bar, c.from.chord, c.backwards);
        // Comparing the pointers is stricter than comparing contents: even an equal song installed
        // again would fail.
        EXPECT_EQ(page->songPtr(), before);
        EXPECT_TRUE(page->selection().isOnly(c.expected));
        EXPECT_FALSE(page->history().canUndo());
        page->dispose();
        page.reset();
    }
}

// Covers the two ends of the song and two references that don't exist: chord 5 of bar 0, and bar 2
// of a song with two bars. Such references are ignored, so a late call with an outdated index does
// no harm to the song.
TEST_F(ChordNoteOpsTest, TabWithoutRoomOrChordInItsDirectionChangesNothing)
{
    startWith(songOf({barWith({chordAt(0, 4, "C")}), barWith({chordAt(0, 4, "F")})}));
    const SongPtr before = page->songPtr();
    ops().handleChordTab(1, 0, false);
    ops().handleChordTab(0, 0, true);
    ops().handleChordTab(0, 5, false);
    ops().handleChordTab(2, 0, false);
    EXPECT_EQ(page->songPtr(), before);
    EXPECT_FALSE(page->history().canUndo());
}

// The copy becomes the primary chord while the bar marking stays, so the two selections can exist
// side by side here.
TEST_F(ChordNoteOpsTest, TabLeavesTheBarSelectionAsItIs)
{
    startWith(songOf({barWith({chordAt(0, 2, "C")}), barWith({})}));
    page->barEdit().selectBars({1});
    ops().handleChordTab(0, 0, false);
    EXPECT_EQ(page->selection().selectedBars, std::set<int>{1});
    EXPECT_EQ(page->selection().primaryChord, (ChordRef{0, 1}));
}

// A slot is a chord with an empty text. Unlike a real chord it is moved and not copied: it leaves
// its old place in each outcome, and its new length is that of the room, not its own.
TEST_F(ChordNoteOpsTest, AnEmptySlotMovesOnFillingTheWholeFreeRoom)
{
    struct Case {
        const char* name;
        std::vector<BarPtr> bars;
        ChordRef from;
        bool backwards;
        // One row for each bar from bar 0 on. A moved slot reads " 0+4", with nothing before the
        // space.
        std::vector<QStringList> expectedRows;
        std::optional<ChordRef> expectedSelection;
    };
    // In the second row the slot at 2 moves back into the room before it, beats 1 to 2, so it
    // becomes 1+1 and its old beat stays empty. In the third row the slot at index 1 is removed,
    // so G moves from index 2 to 1 and must be selected there; selecting the old index would point
    // past the list.
    const std::vector<Case> cases = {
        {"into the empty next bar",
         {barWith({chordAt(0, 2, "C"), chordAt(2, 2, "")}), barWith({})},
         {0, 1},
         false,
         {{"C 0+2"}, {" 0+4"}},
         std::nullopt},
        {"backwards into the room between two chords",
         {barWith({chordAt(0, 1, "C"), chordAt(2, 1, ""), chordAt(3, 1, "F")})},
         {0, 1},
         true,
         {{"C 0+1", " 1+1", "F 3+1"}},
         std::nullopt},
        {"onto a touching chord, which is then selected in the list without the slot",
         {barWith({chordAt(0, 1, "C"), chordAt(1, 1, ""), chordAt(2, 2, "G")})},
         {0, 1},
         false,
         {{"C 0+1", "G 2+2"}},
         ChordRef{0, 1}},
        {"past the song's end it is simply gone",
         {barWith({chordAt(0, 2, "C"), chordAt(2, 2, "")})},
         {0, 1},
         false,
         {{"C 0+2"}},
         std::nullopt},
        {"before the song's start it is simply gone",
         {barWith({chordAt(0, 2, ""), chordAt(2, 2, "C")})},
         {0, 0},
         true,
         {{"C 2+2"}},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startWith(songOf(c.bars));
        // The slot starts out selected, so the cases that expect no selection show that it was
        // really cleared.
        page->setSingleSelection(c.from.bar, c.from.chord);
        const SongPtr before = page->songPtr();
        ops().handleChordTab(c.from.bar, c.from.chord, c.backwards);
        for (size_t b = 0; b < c.expectedRows.size(); ++b)
            EXPECT_EQ(chordsOf(page->song(), int(b)), c.expectedRows[b]) << "bar " << b;
        EXPECT_EQ(page->selection().primaryChord, c.expectedSelection);
        EXPECT_EQ(page->selection().selectedChords.size(), c.expectedSelection ? 1u : 0u);
        // Fatal, because the undo below would say nothing if there were no step to take back.
        ASSERT_EQ(undoDepth(), 1u) << "one undo step in every outcome";
        page->undo();
        EXPECT_EQ(page->song().bars, before->bars) << "undo brings the slot back";
        page->dispose();
        page.reset();
    }
}

// ---------------------------------------------------------------- Left and Right

TEST_F(ChordNoteOpsTest, LeftAndRightStepThroughTheChordsInSongOrderHiddenBarsIncluded)
{
    // Bar 1 has no chords and bar 2 is hidden. The arrows skip the first and stop on the second,
    // whereas Tab passes over hidden bars.
    startWith(songOf({barWith({chordAt(0, 2, "A"), chordAt(2, 2, "B")}), barWith({}), barWith({chordAt(0, 4, "C")}, {}, true),
                      barWith({chordAt(0, 4, "D")})}));
    struct Case {
        ChordRef from;
        bool backwards;
        ChordRef expected;
    };
    const std::vector<Case> cases = {
        {{0, 0}, false, {0, 1}},  // within the bar
        {{0, 1}, false, {2, 0}},  // over a bar without chords, onto a hidden bar's chord
        {{2, 0}, false, {3, 0}},
        {{3, 0}, true, {2, 0}},
        {{2, 0}, true, {0, 1}},   // the last chord of the nearest earlier bar with chords
        {{3, 0}, false, {3, 0}},  // the song's last chord: nothing
        {{0, 0}, true, {0, 0}},   // the song's first chord: nothing
    };
    // The arrows don't edit, so one page serves all cases. Setting the selection each time keeps a
    // case from passing on the result of the one before.
    for (const Case& c : cases) {
        page->setSingleSelection(c.from.bar, c.from.chord);
        ops().handleChordArrow(c.from.bar, c.from.chord, c.backwards);
        EXPECT_TRUE(page->selection().isOnly(c.expected))
            << c.from.bar << "," << c.from.chord << (c.backwards ? " Left" : " Right");
    }
    EXPECT_FALSE(page->history().canUndo());
}

// ---------------------------------------------------------------- split, resize and pre-extension

// "text start+length ^pre" for every chord of the bar.
QStringList withPre(const Song& song, int bar)
{
    // Adds the anticipation, which is stored on the chord that comes early and not on the bar its
    // tail reaches into.
    QStringList out;
    for (const ChordBar& c : song.bars[size_t(bar)]->chordBars)
        out << QStringLiteral("%1 %2+%3 ^%4").arg(c.chord).arg(c.startBeat).arg(c.lengthBeats).arg(c.preExtension);
    return out;
}

// The anticipation belongs to the chord's start and the block id to a single chord, so both stay
// with the left part. The print flag and the bow are found on both parts.
TEST_F(ChordNoteOpsTest, ASplitKeepsTheLeftPartWholeGivesTheRightOneNoAnticipationOrBlockAndEndsCutMode)
{
    startWith(songOf({barWith({chordAt(0, 4, "C")}), barWith({decorated(0, 4, "Bb7")})}));
    page->setCutMode(true);
    // The cut position is counted in beats from the start of the bar, not of the chord; the two
    // agree here because the chord starts at 0.
    ops().handleChordSplit(1, 0, 2.0);
    const auto& chords = page->song().bars[1]->chordBars;
    ASSERT_EQ(chords.size(), 2u);
    ChordBar left = decorated(0, 2, "Bb7");
    EXPECT_EQ(chords[0], left) << "the left part keeps the anticipation and the text block";
    // Built from a plain chord, so anticipation and block id have their defaults, and the two
    // fields that are carried over are set by hand.
    ChordBar right = chordAt(2, 2, "Bb7");
    right.hideInPrintMode = true;
    right.bowToNext = BowToNext::tie;
    EXPECT_EQ(chords[1], right);
    EXPECT_TRUE(page->selection().isOnly(ChordRef{1, 1}));
    EXPECT_FALSE(page->cutMode());
    EXPECT_EQ(undoDepth(), 1u);
}

// The chord spans beats 1 to 3. The cuts at 1.00005 and 2.99995 lie only 0.00005 inside it and
// would leave a part of no visible length; 0.5 lies outside the chord.
TEST_F(ChordNoteOpsTest, ACutAtEitherEndOfTheChordDoesNothing)
{
    startWith(songOf({barWith({chordAt(1, 2, "C")})}));
    for (const double beat : {1.0, 1.00005, 2.99995, 3.0, 0.5}) {
        ops().handleChordSplit(0, 0, beat);
        EXPECT_EQ(chordsOf(page->song(), 0), QStringList{"C 1+2"}) << beat;
    }
    EXPECT_FALSE(page->history().canUndo());
}

// B starts at beat 3 and gets three beats, so it ends at beat 6, which is beat 2 of the next bar.
// C ends at 1.5 and is removed. D runs from 1.5 to 4 and keeps its end: its start moves to 2 and
// its length shrinks from 2.5 to 2.
TEST_F(ChordNoteOpsTest, ALengthAcrossTheBarlineRemovesCoveredChordsAndCutsTheOneItReachesInto)
{
    startWith(songOf({barWith({chordAt(0, 3, "A"), chordAt(3, 1, "B")}),
                      barWith({chordAt(0, 1.5, "C"), chordAt(1.5, 2.5, "D")}), barWith({chordAt(0, 4, "E")})}));
    // Opens the drag. The length changes up to the closing call are gathered into a single undo
    // step.
    page->setChordResizing(true);
    ops().handleChordResizeCrossBar(0, 1, 3.0);
    page->setChordResizing(false);
    EXPECT_EQ(chordsOf(page->song(), 0), (QStringList{"A 0+3", "B 3+3"}));
    EXPECT_EQ(chordsOf(page->song(), 1), QStringList{"D 2+2"}) << "C is covered, D now starts at beat 2";
    EXPECT_EQ(chordsOf(page->song(), 2), QStringList{"E 0+4"});
    EXPECT_EQ(undoDepth(), 1u) << "the drag's one step";
}

// Each length is worked out from the song as the drag found it, not from the last intermediate
// state. Otherwise chords covered for a moment on the way would be lost for good.
TEST_F(ChordNoteOpsTest, ACrossBarDragThatCoversLessAgainGivesTheBarsItLeftTheirChordsBack)
{
    startWith(songOf({barWith({chordAt(0, 2, "A"), chordAt(2, 2, "B")}), barWith({chordAt(0, 2, "C"), chordAt(2, 2, "D")}),
                      barWith({chordAt(0, 4, "E")})}));
    page->setChordResizing(true);
    // Ten beats from the song's start cover bar 0 and bar 1 and two beats of bar 2, so E is left
    // with its last two.
    ops().handleChordResizeCrossBar(0, 0, 10.0);
    EXPECT_EQ(chordsOf(page->song(), 0), QStringList{"A 0+10"}) << "the later chord of its bar is covered";
    EXPECT_TRUE(page->song().bars[1]->chordBars.empty());
    EXPECT_EQ(chordsOf(page->song(), 2), QStringList{"E 2+2"});

    // Five beats reach one beat into bar 1: C comes back as 1+1 and D whole. B stays away, since
    // it lies inside the new length.
    ops().handleChordResizeCrossBar(0, 0, 5.0);
    EXPECT_EQ(chordsOf(page->song(), 0), QStringList{"A 0+5"});
    EXPECT_EQ(chordsOf(page->song(), 1), (QStringList{"C 1+1", "D 2+2"}));
    EXPECT_EQ(chordsOf(page->song(), 2), QStringList{"E 0+4"}) << "no longer covered: the bar as the drag found it";
    page->setChordResizing(false);
    EXPECT_EQ(undoDepth(), 1u);
    // The one step goes back to the state before the drag, not to the ten-beat state in between.
    page->undo();
    EXPECT_EQ(chordsOf(page->song(), 1), (QStringList{"C 0+2", "D 2+2"}));
}

// The song has 8 beats and A starts at 1, so a length of 100 is held at 8 - 1 = 7. The wish for
// 0.1 is raised to 0.5, which ends at 1.5 in its own bar and gives C back.
TEST_F(ChordNoteOpsTest, ACrossBarLengthEndsAtTheSongsEndAndIsAtLeastHalfABeat)
{
    startWith(songOf({barWith({chordAt(1, 2, "A")}), barWith({chordAt(0, 4, "C")})}));
    page->setChordResizing(true);
    ops().handleChordResizeCrossBar(0, 0, 100.0);
    EXPECT_EQ(chordsOf(page->song(), 0), QStringList{"A 1+7"}) << "ends exactly at the song's end";
    EXPECT_TRUE(page->song().bars[1]->chordBars.empty());
    ops().handleChordResizeCrossBar(0, 0, 0.1);
    EXPECT_EQ(chordsOf(page->song(), 0), QStringList{"A 1+0.5"});
    EXPECT_EQ(chordsOf(page->song(), 1), QStringList{"C 0+4"});
    page->setChordResizing(false);
}

// The two limits contradict each other here: only 0.25 beats are left before the song ends, less
// than the half beat a length must have. The call then gives up and doesn't store a length outside
// either limit.
TEST_F(ChordNoteOpsTest, ACrossBarLengthWithLessThanHalfABeatToTheSongsEndChangesNothing)
{
    startWith(songOf({barWith({chordAt(3.75, 0.25, "A")})}));
    page->setChordResizing(true);
    ops().handleChordResizeCrossBar(0, 0, 2.0);
    page->setChordResizing(false);
    EXPECT_EQ(chordsOf(page->song(), 0), QStringList{"A 3.75+0.25"});
    EXPECT_FALSE(page->chordEdit().chordResizing) << "the drag still ends";
    EXPECT_FALSE(page->history().canUndo());
}

// No chord's stored span reaches under another chord after an edit: the chord that would is shortened
// to end where the other begins, as the sheet draws it. Bar 1 of the song holds C and Dbmaj7, bar 2
// Gb, bar 3 Ab7 and bar 4 Db; the first edit of most rows stretches Dbmaj7 over the barline to four
// beats, which cuts Gb to its last two beats. The chords of every bar afterwards, bar by bar.
TEST_F(ChordNoteOpsTest, AfterEveryEditNoChordReachesUnderAnother)
{
    // Built anew for each case, so no edit can carry over into the next.
    const auto base = [] {
        return songOf({barWith({chordAt(0, 2, "C"), chordAt(2, 2, "Dbmaj7")}), barWith({chordAt(0, 4, "Gb")}),
                       barWith({chordAt(0, 4, "Ab7")}), barWith({chordAt(0, 4, "Db")})});
    };
    // Dbmaj7 over the barline, and bar 2 emptied: Dbmaj7 sounds on over its first two beats.
    const auto stretchOverAnEmptyBar = [](PageSheetState& p) {
        // Dbmaj7 at beat 2 with four beats ends at beat 2 of the next bar. Gb, cut to 2+2, is
        // still chord 0 there, so the second call removes it and bar 1 is left empty under the
        // sounding chord.
        p.chordNotes().handleChordResizeCrossBar(0, 1, 4.0);
        p.chordNotes().deleteRefs({ChordRef{1, 0}});
    };
    // Most rows end with Dbmaj7 back at two beats, because the new neighbour begins at its
    // barline. Where the following bar stays empty at its start, the long length is kept.
    const struct Case {
        const char* edit;
        std::function<void(PageSheetState&)> run;
        const char* chords;
    } cases[] = {
        {"stretched, then the bar it reaches into deleted",
         [](PageSheetState& p) {
             // With the bar of Gb gone, Ab7 moves up to the barline and Dbmaj7 has to end there:
             // 2+4 becomes 2+2.
             p.chordNotes().handleChordResizeCrossBar(0, 1, 4.0);
             p.barEdit().deleteBarRange(1, 1);
         },
         "C 0+2, Dbmaj7 2+2 | Ab7 0+4 | Db 0+4"},
        {"stretched, then a bar inserted after it",
         [](PageSheetState& p) {
             // The new empty bar comes between Dbmaj7 and Gb. The stretched length now lies over
             // the empty bar and can stay, and Gb isn't given its first two beats back.
             p.chordNotes().handleChordResizeCrossBar(0, 1, 4.0);
             p.barEdit().insertBarsAt(0, 1);
         },
         "C 0+2, Dbmaj7 2+4 | - | Gb 2+2 | Ab7 0+4 | Db 0+4"},
        {"stretched over an emptied bar, then a bar pasted over that one",
         [&](PageSheetState& p) {
             stretchOverAnEmptyBar(p);
             // Takes Db from the last bar and writes it over the emptied one. It begins at beat 0,
             // right at the barline Dbmaj7 reached across.
             p.barEdit().copyBarsToClipboard({3});
             p.barEdit().selectBars({1});
             p.barEdit().pasteBarsOverwrite();
         },
         "C 0+2, Dbmaj7 2+2 | Db 0+4 | Ab7 0+4 | Db 0+4"},
        {"stretched over an emptied bar, then Tab on it",
         [&](PageSheetState& p) {
             stretchOverAnEmptyBar(p);
             // The beats Dbmaj7 sounds on in the next bar count as free for its own copy. The copy
             // fills the bar from beat 0, and the source is cut back to its barline.
             p.chordNotes().handleChordTab(0, 1, false);
         },
         "C 0+2, Dbmaj7 2+2 | Dbmaj7 0+4 | Ab7 0+4 | Db 0+4"},
        {"stretched over an emptied bar, then a chord typed at its start",
         [&](PageSheetState& p) {
             stretchOverAnEmptyBar(p);
             // Replaces the whole bar, the way a typed chord arrives, so the neighbour in bar 0
             // has to be shortened although the edit names only bar 1.
             p.updateBar(1, barWith({chordAt(0, 4, "Eb7")}));
         },
         "C 0+2, Dbmaj7 2+2 | Eb7 0+4 | Ab7 0+4 | Db 0+4"},
        {"stretched over an emptied bar, then N.C. over it",
         [&](PageSheetState& p) {
             stretchOverAnEmptyBar(p);
             p.barEdit().selectBars({1});
             // The bar-long N.C. put into an empty bar counts as a chord like any other and ends
             // Dbmaj7 at the barline.
             p.chordNotes().applyNoChordToSelection();
         },
         "C 0+2, Dbmaj7 2+2 | N.C. 0+4 | Ab7 0+4 | Db 0+4"},
        {"stretched over an emptied bar, then that bar shortened to one beat",
         [&](PageSheetState& p) {
             stretchOverAnEmptyBar(p);
             // Gives bar 2 its own 4/4 first, so the change to 1/4 stays confined to bar 1. After
             // it, bar 2 begins at beat 5 of the song, and Dbmaj7 from beat 2 can sound 5 - 2 = 3
             // beats.
             p.songForm().applyTimeSigChange(2, TimeSig{4, 4});
             p.songForm().applyTimeSigChange(1, TimeSig{1, 4});
         },
         "C 0+2, Dbmaj7 2+3 | - | Ab7 0+4 | Db 0+4"},
        {"stretched, then split before the barline",
         [](PageSheetState& p) {
             p.chordNotes().handleChordResizeCrossBar(0, 1, 4.0);
             // The split comes before the barline, so the right part inherits the stretch: from 3
             // to the old end at 6 is three beats, and Gb remains cut.
             p.chordNotes().handleChordSplit(0, 1, 3.0);
         },
         "C 0+2, Dbmaj7 2+1, Dbmaj7 3+3 | Gb 2+2 | Ab7 0+4 | Db 0+4"},
        {"stretched over two bars",
         [](PageSheetState& p) { p.chordNotes().handleChordResizeCrossBar(0, 1, 7.0); },
         "C 0+2, Dbmaj7 2+7 | - | Ab7 1+3 | Db 0+4"},
        {"stretched, then transposed up a whole tone",
         [](PageSheetState& p) {
             // Transposing rewrites the chord texts and must leave the timing alone, the stretched
             // length included.
             p.chordNotes().handleChordResizeCrossBar(0, 1, 4.0);
             p.applyTransposeBy(2);
         },
         "D 0+2, D#maj7 2+4 | G# 2+2 | A#7 0+4 | D# 0+4"},
    };
    // The chords of every bar: "text start+length" joined by ", ", bars by " | ", "-" for none.
    const auto rows = [](const Song& song) {
        QStringList bars;
        for (size_t b = 0; b < song.bars.size(); ++b) {
            const QStringList chords = chordsOf(song, int(b));
            bars << (chords.isEmpty() ? QStringLiteral("-") : chords.join(QStringLiteral(", ")));
        }
        return bars.join(QStringLiteral(" | "));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        // There is no page before the first case; from the second on, the old one is disposed of
        // before startWith replaces it.
        if (page)
            page->dispose();
        startWith(base());
        c.run(*page);
        EXPECT_EQ(rows(page->song()), QString::fromLatin1(c.chords));
    }
}

// Each of these changes the song outside a drag: it is one gesture and one undo step, and the tab
// is dirty afterwards.
TEST_F(ChordNoteOpsTest, AChangeOutsideADragIsOneUndoStepAndMarksTheTabDirty)
{
    struct Case {
        const char* name;
        std::function<void(ChordNoteOps&)> act;
        QStringList expectedFirstBar;
    };
    // Bar 0's row is the witness in both cases. The first stretches A itself to six beats; the
    // second changes B, and A loses the 0.125 × 4 = 0.5 beats of the tail.
    const std::vector<Case> cases = {
        {"cross-bar length", [](ChordNoteOps& o) { o.handleChordResizeCrossBar(0, 0, 6.0); }, {"A 0+6"}},
        // A tail of half a beat cuts the bar before back to 3.5.
        {"pre-extension", [](ChordNoteOps& o) { o.handleChordPreExtensionChange(1, 0, 0.125); }, {"A 0+3.5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startWith(songOf({barWith({chordAt(0, 4, "A")}), barWith({chordAt(0, 4, "B")}), barWith({chordAt(0, 4, "C")})}));
        // Makes sure the dirty mark checked below comes from this case's edit and was not there
        // before.
        ASSERT_FALSE(tab.songInfoBus.dirty());
        c.act(ops());
        EXPECT_EQ(chordsOf(page->song(), 0), c.expectedFirstBar);
        EXPECT_EQ(undoDepth(), 1u);
        EXPECT_TRUE(tab.songInfoBus.dirty());
        page->undo();
        EXPECT_EQ(chordsOf(page->song(), 0), QStringList{"A 0+4"});
        page->dispose();
        page.reset();
        // The tab outlives the page, so its dirty mark has to be taken back by hand or the
        // assertion at the start of the next case would fail.
        tab.songInfoBus.setDirty(false);
    }
}

// Values are written during the drag, but they equal what is already there. Whether a step is kept
// depends on the song having changed, not on a command having run.
TEST_F(ChordNoteOpsTest, ADragThatChangesNothingLeavesNoUndoStepAndTheTabClean)
{
    startWith(songOf({barWith({chordAt(0, 2, "A"), chordAt(2, 2, "B")}), barWith({chordAt(0, 4, "C")})}));
    page->setChordResizing(true);
    // The in-bar commit of the length the chord already has, and the anticipation it already has.
    page->updateBar(0, page->song().bars[0]->copyShared({}));
    ops().handleChordPreExtensionChange(1, 0, 0.0);
    page->setChordResizing(false);
    EXPECT_FALSE(page->history().canUndo());
    EXPECT_FALSE(tab.songInfoBus.dirty());
    EXPECT_EQ(chordsOf(page->song(), 0), (QStringList{"A 0+2", "B 2+2"}));
    EXPECT_EQ(withPre(page->song(), 1), QStringList{"C 0+4 ^0"});
}

// Unlike a length, an anticipation is not written to the song while the drag runs. It is held as a
// preview, and the closing call writes the chord and the cut in the bar before together.
TEST_F(ChordNoteOpsTest, AnAnticipationDraggedAndLetGoIsWrittenAsTheDragsOneStep)
{
    startWith(songOf({barWith({chordAt(0, 2, "A"), chordAt(2, 2, "B")}), barWith({chordAt(0, 4, "C")})}));
    page->setChordResizing(true);
    ops().handleChordPreExtensionChange(1, 0, 0.125);
    EXPECT_EQ(withPre(page->song(), 1), QStringList{"C 0+4 ^0"}) << "only previewed while the drag runs";
    ASSERT_TRUE(page->chordEdit().resizePreview);
    // The preview names the bar that receives the tail, which is the one before the chord's own,
    // and gives the tail in beats: 0.125 × 4 = 0.5.
    EXPECT_EQ(page->chordEdit().resizePreview->receiverBarIdx, 0);
    EXPECT_EQ(page->chordEdit().resizePreview->tailBeats, 0.5);
    page->setChordResizing(false);
    EXPECT_EQ(withPre(page->song(), 1), QStringList{"C 0+4 ^0.125"});
    EXPECT_EQ(chordsOf(page->song(), 0), (QStringList{"A 0+2", "B 2+1.5"})) << "the bar before is cut back";
    EXPECT_FALSE(page->chordEdit().resizePreview);
    EXPECT_EQ(undoDepth(), 1u);
    EXPECT_TRUE(tab.songInfoBus.dirty());
}

TEST_F(ChordNoteOpsTest, CtrlAStepsTheAnticipationThroughASixteenthAndAnEighthAndBackToNone)
{
    startWith(songOf({barWith({chordAt(0, 3, "A"), chordAt(3, 1, "B")}), barWith({chordAt(0, 4, "C")})}));
    // Each pair holds bar 1 with its anticipation and bar 0 after the same press. B has one beat:
    // a tail of 0.0625 × 4 = 0.25 leaves 0.75, and one of 0.5 leaves 0.5.
    const std::vector<std::pair<QStringList, QStringList>> steps = {
        {{"C 0+4 ^0.0625"}, {"A 0+3", "B 3+0.75"}},
        {{"C 0+4 ^0.125"}, {"A 0+3", "B 3+0.5"}},
        {{"C 0+4 ^0"}, {"A 0+3", "B 3+0.5"}},  // the cut stays: nothing grows back
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        ops().handleChordPreExtensionCycle(1, 0);
        EXPECT_EQ(withPre(page->song(), 1), steps[i].first) << "press " << i + 1;
        EXPECT_EQ(chordsOf(page->song(), 0), steps[i].second) << "press " << i + 1;
        EXPECT_EQ(undoDepth(), i + 1);
    }
    // The first bar has no bar to lend it a tail, so the press is ignored and adds no fourth undo
    // step.
    ops().handleChordPreExtensionCycle(0, 0);
    EXPECT_EQ(withPre(page->song(), 0), (QStringList{"A 0+3 ^0", "B 3+0.5 ^0"})) << "bar 0 has nothing before it";
    EXPECT_EQ(undoDepth(), 3u);
}

// Open editors are kept as a set of chords, so a repeated report can't leave a count too high.
// That matters because the sheet's shortcuts stay blocked as long as one editor is in the set.
TEST_F(ChordNoteOpsTest, AnOpenEditorIsCountedOnceAndClosingRemovesIt)
{
    startWith(songWithChords(2));
    page->onChordEditingChanged(1, 0, true);
    const int updates = stateUpdates;
    page->onChordEditingChanged(1, 0, true);
    EXPECT_EQ(page->chordEdit().editingChords, (std::set<ChordRef>{{1, 0}}));
    EXPECT_EQ(stateUpdates, updates) << "a repeated report changes nothing";
    EXPECT_TRUE(page->blockedForShortcuts());
    page->onChordEditingChanged(1, 0, false);
    EXPECT_TRUE(page->chordEdit().editingChords.empty());
    EXPECT_FALSE(page->blockedForShortcuts());
}

// ---------------------------------------------------------------- chord menu actions

TEST_F(ChordNoteOpsTest, AnActionTakesTheWholeSelectionOnlyForAChordOfASelectionOfTwoOrMore)
{
    // Three bars of two chords each. Asking for the targets changes nothing, so the page is kept
    // for all the cases.
    startWith(songWithChords(3, 2));
    struct Case {
        const char* name;
        std::vector<ChordRef> selected;
        ChordRef on;
        std::vector<ChordRef> expected;
    };
    // The first row selects in the order 2, 0, 1 and expects bar order: what the targets are used
    // for must not depend on the order of the clicks.
    const std::vector<Case> cases = {
        {"a chord of the selection: all, sorted", {{2, 1}, {0, 1}, {1, 0}}, {1, 0}, {{0, 1}, {1, 0}, {2, 1}}},
        {"a chord outside the selection: alone", {{0, 1}, {1, 0}}, {2, 0}, {{2, 0}}},
        {"the only selected chord: alone", {{1, 1}}, {1, 1}, {{1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page->clearSelection();
        for (const ChordRef& r : c.selected)
            page->toggleSelection(r.bar, r.chord);
        EXPECT_EQ(ops().actionTargets(c.on.bar, c.on.chord), c.expected);
    }
}

TEST_F(ChordNoteOpsTest, DeleteFromTheMenuRemovesTheTargetsInOneStepAndSelectsTheChordAfterThem)
{
    struct Case {
        const char* name;
        std::vector<ChordRef> selected;
        ChordRef on;
        QStringList expectedRow0;
        std::optional<ChordRef> expectedSelection;
    };
    // One bar of four one-beat chords C0, plus bar 1 with four more named C1.
    const std::vector<Case> cases = {
        {"the second and third of four: the former fourth, now at index 1",
         {{0, 1}, {0, 2}},
         {0, 2},
         {"C0 0+1", "C0 3+1"},
         ChordRef{0, 1}},
        {"a chord outside a two-chord selection goes alone",
         {{1, 0}, {1, 1}},
         {0, 0},
         {"C0 1+1", "C0 2+1", "C0 3+1"},
         ChordRef{0, 0}},
        {"the song's last chord: the nearest before it", {}, {1, 3}, {"C0 0+1", "C0 1+1", "C0 2+1", "C0 3+1"}, ChordRef{1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startWith(songWithChords(2, 4));
        for (const ChordRef& r : c.selected)
            page->toggleSelection(r.bar, r.chord);
        ops().handleChordAction(c.on.bar, c.on.chord, ChordAction::delete_);
        EXPECT_EQ(chordsOf(page->song(), 0), c.expectedRow0);
        EXPECT_EQ(page->selection().primaryChord, c.expectedSelection);
        EXPECT_EQ(page->selection().selectedChords.size(), 1u);
        EXPECT_EQ(undoDepth(), 1u);
        // The focus request is put off until the scheduler runs, so it can be seen in the log only
        // after the flush.
        scheduler.flush();
        EXPECT_EQ(focusLog.last(), QStringLiteral("request")) << "the keys stay with the sheet";
        page->dispose();
        page.reset();
    }
}

// With neither a following nor a preceding chord to move to, both the primary chord and the set
// must be empty; a reference left in either would point at nothing.
TEST_F(ChordNoteOpsTest, DeletingEveryChordLeavesNothingSelected)
{
    startWith(songWithChords(2));
    page->setSingleSelection(0, 0);
    page->toggleSelection(1, 0);
    ops().handleChordAction(1, 0, ChordAction::delete_);
    EXPECT_TRUE(page->song().bars[0]->chordBars.empty());
    EXPECT_TRUE(page->song().bars[1]->chordBars.empty());
    EXPECT_FALSE(page->selection().primaryChord);
    EXPECT_TRUE(page->selection().selectedChords.empty());
}

TEST_F(ChordNoteOpsTest, CopyKeepsBarOrderAndPasteWritesMinOfTargetsAndClipboardKeepingTheTargetsTiming)
{
    // Bar 2 is empty and lies between the two chords that get copied; it puts no entry on the
    // clipboard.
    startWith(songOf({barWith({chordAt(0, 4, "Dm7")}), barWith({chordAt(0, 4, "G7")}), barWith({}),
                      barWith({chordAt(0, 4, "Cmaj7")})}));
    // Selected in the order bar 3, then bar 1: the clipboard holds them by bar.
    page->setSingleSelection(3, 0);
    page->toggleSelection(1, 0);
    ops().handleChordAction(3, 0, ChordAction::copy);
    ASSERT_EQ(ablage.akkorde().size(), 2u);
    EXPECT_EQ(ablage.akkorde()[0].chord, QStringLiteral("G7"));
    EXPECT_EQ(ablage.akkorde()[1].chord, QStringLiteral("Cmaj7"));
    EXPECT_FALSE(page->history().canUndo()) << "copying is no edit";

    struct Case {
        const char* name;
        std::vector<ChordBar> clip;
        std::vector<ChordRef> targets;
        QStringList expected;  // the row of bar 0
    };
    // Decorated, so a paste that replaced the whole chord and not just its text would show in the
    // comparison below.
    const ChordBar targetChord = decorated(1, 2, "G7");
    // Clipboard and targets are paired by position, and the shorter list ends the paste. In the
    // last row chord 7 doesn't exist but still uses up A, so chord 1 gets B; moving up would give
    // it A.
    const std::vector<Case> cases = {
        {"two clipboard chords onto three chords: the first two change",
         {chordAt(0, 1, "A"), chordAt(1, 1, "B")},
         {{0, 0}, {0, 1}, {0, 2}},
         {"A 0+1", "B 1+2", "E 3+1"}},
        {"three clipboard chords onto one chord: that one changes",
         {chordAt(0, 1, "A"), chordAt(1, 1, "B"), chordAt(2, 1, "C")},
         {{0, 1}},
         {"X 0+1", "A 1+2", "E 3+1"}},
        {"a target that is gone uses up its clipboard chord",
         {chordAt(0, 1, "A"), chordAt(1, 1, "B")},
         {{0, 7}, {0, 1}},
         {"X 0+1", "B 1+2", "E 3+1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startWith(songOf({barWith({chordAt(0, 1, "X"), targetChord, chordAt(3, 1, "E")})}));
        // Filled through the clipboard itself, so the timing of the clipboard chords is known and
        // can be seen not to arrive: A 0+1 onto a chord at 1+2 gives A 1+2.
        ablage.akkordeMerken(c.clip);
        ops().pasteOntoRefs(c.targets);
        EXPECT_EQ(chordsOf(page->song(), 0), c.expected);
        const ChordBar& pasted = page->song().bars[0]->chordBars[1];
        // Puts the old text back into a copy and compares the whole chord. Timing, anticipation,
        // print flag, bow and block id are covered this way in one check.
        EXPECT_EQ(pasted.copyWith({.chord = QStringLiteral("G7")}), targetChord) << "only the text is pasted";
        EXPECT_EQ(undoDepth(), 1u);
        page->dispose();
        page.reset();
    }
}

TEST_F(ChordNoteOpsTest, PasteWithoutChordsOnTheClipboardDoesNothing)
{
    startWith(songWithChords(2));
    // A clipboard that holds bars isn't empty, but it has no chords to paste; the bar's C0 must
    // not be taken from it.
    ablage.takteMerken({songWithChords(1)->bars[0]});
    ops().pasteOntoRefs({{0, 0}});
    EXPECT_EQ(chordsOf(page->song(), 0), QStringList{"C0 0+4"});
    EXPECT_FALSE(page->history().canUndo());
}

// Chords from two bars leave in one step. Undo restores the song alone, so the cut chords can
// still be pasted afterwards.
TEST_F(ChordNoteOpsTest, CutIsOneUndoStepAndTheClipboardKeepsTheChordsAfterUndo)
{
    startWith(songWithChords(2, 2));
    page->setSingleSelection(0, 1);
    page->toggleSelection(1, 0);
    ops().handleChordAction(0, 1, ChordAction::cut);
    EXPECT_EQ(chordsOf(page->song(), 0), QStringList{"C0 0+2"});
    EXPECT_EQ(chordsOf(page->song(), 1), QStringList{"C1 2+2"});
    EXPECT_EQ(undoDepth(), 1u);
    page->undo();
    EXPECT_EQ(chordsOf(page->song(), 0), (QStringList{"C0 0+2", "C0 2+2"}));
    EXPECT_EQ(chordsOf(page->song(), 1), (QStringList{"C1 0+2", "C1 2+2"}));
    ASSERT_EQ(ablage.akkorde().size(), 2u);
    EXPECT_EQ(ablage.akkorde()[1].chord, QStringLiteral("C1"));
}

TEST_F(ChordNoteOpsTest, TheClipboardKeysActOnSelectedBarsFirstAndOtherwiseOnSelectedChords)
{
    startWith(songOf({barWith({chordAt(0, 2, "Am"), chordAt(2, 2, "F")}), barWith({chordAt(0, 2, "C"), chordAt(2, 2, "G")})}));
    // No bars are selected up to the later selectBars call, so the keys fall through to the
    // chords.
    page->setSingleSelection(0, 0);
    page->toggleSelection(0, 1);
    EXPECT_TRUE(page->runIntent(ClipCopyIntent{}));
    EXPECT_EQ(ablage.akkorde().size(), 2u);
    EXPECT_TRUE(ablage.takte().empty());

    page->setSingleSelection(1, 0);
    page->toggleSelection(1, 1);
    EXPECT_TRUE(page->runIntent(ClipPasteIntent{}));
    EXPECT_EQ(chordsOf(page->song(), 1), (QStringList{"Am 0+2", "F 2+2"}));

    // The pasted chords are still selected, so cutting removes both of them and leaves the bar
    // empty.
    EXPECT_TRUE(page->runIntent(ClipCutIntent{}));
    EXPECT_TRUE(page->song().bars[1]->chordBars.empty());
    EXPECT_EQ(undoDepth(), 2u);

    page->barEdit().selectBars({0});
    EXPECT_TRUE(page->runIntent(ClipCopyIntent{}));
    // Copying bars also drops the chords held until now: the clipboard has one kind of content at
    // a time, and a later paste can't mix the two.
    EXPECT_EQ(ablage.takte().size(), 1u) << "selected bars copy bars";
    EXPECT_TRUE(ablage.akkorde().empty());

    page->clearSelection();
    // Returning false passes the key on, although the clipboard still holds a bar that could be
    // pasted.
    EXPECT_FALSE(page->runIntent(ClipPasteIntent{})) << "nothing selected: the key is not the sheet's";
}

// Each target is switched on its own: a chord that already reads N.C. is removed, another takes
// that text and keeps its timing. A mixed selection thus changes in both directions within one
// step.
TEST_F(ChordNoteOpsTest, NoChordTurnsSelectedChordsOrBarsIntoNCAndBackAsOneStep)
{
    struct Case {
        const char* name;
        std::vector<ChordRef> chords;
        std::set<int> bars;
        std::vector<QStringList> expected;  // rows of bars 0 and 1
    };
    // The first two rows differ only in chord 0. Selected, it is removed as an N.C.; unselected,
    // it stays beside the new one. The last row gives the same result as the first, as selecting
    // the bar stands for its two chords.
    const std::vector<Case> cases = {
        {"a selected N.C. goes, a selected Am reads N.C. with its timing", {{0, 0}, {0, 1}}, {}, {{"N.C. 1+2"}, {}}},
        {"only the selected chord", {{0, 1}}, {}, {{"N.C. 0+1", "N.C. 1+2"}, {}}},
        {"an empty selected bar gets one N.C. over the bar", {}, {1}, {{"N.C. 0+1", "Am 1+2"}, {"N.C. 0+3"}}},
        {"a selected bar with chords: N.C. goes, the others read N.C.", {}, {0}, {{"N.C. 1+2"}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Song song = *songOf({barWith({chordAt(0, 1, "N.C."), chordAt(1, 2, "Am")}), barWith({})});
        song.timeSigNumerator = 3;  // a 3/4 song: the bar-long N.C. is three beats
        startWith(std::make_shared<const Song>(song));
        page->barEdit().selectBars(c.bars);
        for (const ChordRef& r : c.chords)
            page->toggleSelection(r.bar, r.chord);
        ops().applyNoChordToSelection();
        EXPECT_EQ(chordsOf(page->song(), 0), c.expected[0]);
        EXPECT_EQ(chordsOf(page->song(), 1), c.expected[1]);
        EXPECT_EQ(undoDepth(), 1u);
        page->dispose();
        page.reset();
    }
}

// The first press fills the empty bar and the second finds an N.C. and removes it, so the bar is
// empty again after two undo steps.
TEST_F(ChordNoteOpsTest, NoChordTwiceOnAnEmptyBarTakesItsNCAwayAgain)
{
    startWith(songOf({barWith({}), barWith({chordAt(0, 4, "C")})}));
    page->barEdit().selectBars({0});
    ops().applyNoChordToSelection();
    EXPECT_EQ(chordsOf(page->song(), 0), QStringList{"N.C. 0+4"});
    ops().applyNoChordToSelection();
    EXPECT_TRUE(page->song().bars[0]->chordBars.empty());
    EXPECT_EQ(undoDepth(), 2u);
    // Through the bar bus, as the tool sends it.
    tab.barMutationBus.request(BarMutationIntent::noChord);
    EXPECT_EQ(chordsOf(page->song(), 0), QStringList{"N.C. 0+4"});
}

// The command explains why nothing happened, and it leaves no undo step for the attempt.
TEST_F(ChordNoteOpsTest, NoChordWithoutASelectionAsksForOneAndChangesNothing)
{
    startWith(songWithChords(2));
    ops().applyNoChordToSelection();
    ASSERT_FALSE(messages.messages.empty());
    EXPECT_EQ(messages.messages.back().text, QStringLiteral("Erst einen Takt oder Akkord auswählen."));
    EXPECT_FALSE(page->history().canUndo());
}

TEST_F(ChordNoteOpsTest, AnEmptyStretchTakesOnlyTheBarActions)
{
    startWith(songOf({barWith({chordAt(0, 2, "C")})}));
    // Chord index -1 stands for a stretch without a chord. Deleting has no target there and must
    // not fall on the bar's C; the display mode belongs to the bar and is set all the same.
    ops().handleChordAction(0, -1, ChordAction::delete_);
    EXPECT_EQ(chordsOf(page->song(), 0), QStringList{"C 0+2"});
    ops().handleChordAction(0, -1, ChordAction::setModeBWithNotes);
    EXPECT_EQ(page->song().bars[0]->modus, BarModus::modeB);
}

TEST_F(ChordNoteOpsTest, TheMenuOfAnEmptyStretchPastesIntoItAndKnowsWhenItCan)
{
    startWith(songOf({barWith({chordAt(0, 2, "C")})}));
    // Besides the index -1, the place carries the start and length of the free stretch, which the
    // paste needs for the new chord's timing.
    const ChordMenuPlace slot{.bar = 0, .chord = -1, .slotStart = 2.0, .slotLength = 2.0};
    const auto pasteRow = [](const ChordNoteOps::ChordMenuModel& m) {
        return std::find_if(m.rows.begin(), m.rows.end(), [](const ChordMenuRow& r) { return r.value == ChordAction::paste; })
            ->enabled;
    };
    // The clipboard is still empty here. The model is asked for again after it is filled, since it
    // shows the state at the time of the call.
    EXPECT_FALSE(pasteRow(ops().chordMenuModel(slot, false)));
    ablage.akkordeMerken({chordAt(0, 4, "Am")});
    EXPECT_TRUE(pasteRow(ops().chordMenuModel(slot, false)));
    ops().runChordMenuChoice(slot, ChordAction::paste);
    // Am was copied with four beats from beat 0 and arrives as 2+2: the stretch decides the
    // timing, not the clipboard.
    EXPECT_EQ(chordsOf(page->song(), 0), (QStringList{"C 0+2", "Am 2+2"}));
    ops().runChordMenuChoice(ChordMenuPlace{.bar = 0, .chord = 0}, ChordAction::toggleOwnNotes);
    EXPECT_EQ(undoDepth(), 1u) << "the own-notes row is the menu's own";
}

// ---------------------------------------------------------------- Up and Down

TEST_F(ChordNoteOpsTest, UpAndDownSelectTheChordUnderTheMiddleInTheLineAboveOrBelow)
{
    // Four bars a line. Line 0: bars 0-3; line 1: bars 4-7; line 2: bars 8-9 without chords.
    const auto song = songOf({barWith({chordAt(0, 4, "A0")}), barWith({chordAt(0, 4, "A1")}),
                              barWith({chordAt(0, 1, "A2"), chordAt(1, 3, "B2")}), barWith({chordAt(0, 4, "A3")}),
                              barWith({chordAt(0, 4, "C4")}), barWith({chordAt(0, 2, "C5"), chordAt(2, 2, "D5")}),
                              barWith({}), barWith({}), barWith({}), barWith({})});
    struct Case {
        const char* name;
        ChordRef from;
        bool up;
        ChordRef expected;
    };
    const std::vector<Case> cases = {
        // Middle of A1 is beat 6 of its line: C5 spans 4 … 6, D5 6 … 8; the earlier one wins.
        {"down onto a boundary takes the earlier chord", {1, 0}, false, {5, 0}},
        // Middle of D5 is beat 7: A1 spans 4 … 8.
        {"up by beats from the line start", {5, 1}, true, {1, 0}},
        // Middle of B2 is beat 10.5: bar 6 of line 1 is empty, so the line's first chord.
        {"no chord under the middle takes the line's first", {2, 1}, false, {4, 0}},
        {"up from the first line does nothing", {1, 0}, true, {1, 0}},
        {"a line without chords does nothing", {5, 0}, false, {5, 0}},
    };
    startWith(song);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page->setSingleSelection(c.from.bar, c.from.chord);
        ops().handleChordVerticalArrow(c.from.bar, c.from.chord, c.up);
        EXPECT_EQ(page->selection().primaryChord, c.expected);
        EXPECT_TRUE(page->selection().isOnly(c.expected));
    }
    EXPECT_FALSE(page->history().canUndo());
}

// Six bars make two lines, and bar 5 stands in the second. Without a line below, the selection
// stays as it is.
TEST_F(ChordNoteOpsTest, DownFromTheLastLineDoesNothing)
{
    startWith(songWithChords(6));
    page->setSingleSelection(5, 0);
    ops().handleChordVerticalArrow(5, 0, false);
    EXPECT_EQ(page->selection().primaryChord, (ChordRef{5, 0}));
}

// ---------------------------------------------------------------- chord text blocks

TEST_F(ChordNoteOpsTest, AChordAsTextBoxIsHiddenInPrintAndGetsALinkedBlockAboveItsPlace)
{
    startWith(songOf({barWith({}), barWith({}), barWith({chordAt(0, 2, "C"), chordAt(2, 2, "Am7")}), barWith({})}));
    // Hides the chord in print and sets a text block in its place. The two are tied together by
    // the same id on both sides.
    ops().handleChordAction(2, 1, ChordAction::hideAndMakeTextblock);

    const ChordBar& chord = page->song().bars[2]->chordBars[1];
    EXPECT_TRUE(chord.hideInPrintMode);
    EXPECT_FALSE(page->song().bars[2]->chordBars[0].hideInPrintMode) << "only the chord chosen";
    ASSERT_EQ(page->song().freeTexts.size(), 1u);
    const FreeTextAnnotation& block = page->song().freeTexts[0];
    // Fatal, because the id is dereferenced in the next check. The start of the id varies with the
    // clock, so only its ending is compared.
    ASSERT_TRUE(chord.ctId);
    EXPECT_EQ(block.id, *chord.ctId);
    EXPECT_TRUE(block.id.endsWith(QStringLiteral("_ct0"))) << block.id.toStdString();
    EXPECT_EQ(block.text, QStringLiteral("Am7"));
    EXPECT_EQ(block.size, FreeTextSize::medium);
    EXPECT_EQ(block.linkedBarIdx, 2);
    EXPECT_EQ(block.linkedBeatPos, 2.0);
    EXPECT_FALSE(block.linkedOffset);
    EXPECT_TRUE(block.isChordTextblock);
    // Equal bars of (1300 - 88 - 36) / 4 = 294 from x = 88: beat 2 of the third bar is at
    // 88 + 2 × 294 + 147; the row of line 0 starts at 49, the block stands 28 above it.
    EXPECT_EQ(block.position, (Offset{823.0, 21.0}));

    EXPECT_EQ(undoDepth(), 1u);
    page->undo();
    EXPECT_TRUE(page->song().freeTexts.empty());
    EXPECT_FALSE(page->song().bars[2]->chordBars[1].hideInPrintMode);
}

TEST_F(ChordNoteOpsTest, MakingBlocksForSeveralChordsSkipsThoseThatHaveOneAndGivesEachItsOwnId)
{
    // One chord of each kind: C and G7 get a block, Dm already has one, and the third has no text
    // to put into a block.
    std::vector<ChordBar> chords = {chordAt(0, 1, "C"), chordAt(1, 1, "Dm"), chordAt(2, 1, ""), chordAt(3, 1, "G7")};
    chords[1].ctId = QStringLiteral("1_ct0");
    Song song = *songOf({barWith(chords), barWith({chordAt(0, 4, "F")})});
    song.freeTexts.push_back(FreeTextAnnotation{.id = QStringLiteral("1_ct0"), .text = QStringLiteral("Dm"),
                                                .linkedBarIdx = 0, .linkedBeatPos = 1.0, .isChordTextblock = true});
    startWith(std::make_shared<const Song>(song));
    page->barEdit().selectBars({0, 1});
    // The chord menu on a chord of a selected bar acts on every chord of the selected bars.
    ops().handleChordAction(0, 0, ChordAction::hideAndMakeTextblock);

    const Song& now = page->song();
    QStringList texts;
    std::set<QString> ids;
    // The texts are gathered in stored order. The existing block comes first and the new ones are
    // appended in song order.
    for (const FreeTextAnnotation& t : now.freeTexts) {
        texts << t.text;
        ids.insert(t.id);
    }
    EXPECT_EQ(texts, (QStringList{"Dm", "C", "G7", "F"})) << "the block of Dm stays the only one of Dm";
    EXPECT_EQ(ids.size(), 4u) << "every block its own id";
    for (const ChordRef r : {ChordRef{0, 0}, ChordRef{0, 3}, ChordRef{1, 0}}) {
        const ChordBar& c = now.bars[size_t(r.bar)]->chordBars[size_t(r.chord)];
        EXPECT_TRUE(c.hideInPrintMode);
        ASSERT_TRUE(c.ctId);
        EXPECT_TRUE(ids.contains(*c.ctId));
    }
    const ChordBar& empty = now.bars[0]->chordBars[2];
    EXPECT_TRUE(empty.hideInPrintMode) << "a chord without text is hidden";
    EXPECT_FALSE(empty.ctId) << "but gets no block";
    // Being passed over means being left alone entirely: the chord isn't even hidden, so running
    // the action again can't undo a choice made for it.
    EXPECT_FALSE(now.bars[0]->chordBars[1].hideInPrintMode) << "a chord with a block is passed over";
    EXPECT_EQ(undoDepth(), 1u);
}

TEST_F(ChordNoteOpsTest, MakingBlocksWhereAllHaveOneStillTakesOneUndoStep)
{
    std::vector<ChordBar> chords = {chordAt(0, 4, "C")};
    chords[0].ctId = QStringLiteral("7_ct0");
    Song song = *songOf({barWith(chords)});
    song.freeTexts.push_back(FreeTextAnnotation{.id = QStringLiteral("7_ct0"), .text = QStringLiteral("C"),
                                                .isChordTextblock = true});
    startWith(std::make_shared<const Song>(song));
    page->barEdit().selectBars({0});
    // With chords given, the action takes its undo step even if it ends up skipping them all; the
    // empty list further down returns before that point.
    page->barEdit().handleBarAction(ChordAction::hideAndMakeTextblock);
    EXPECT_EQ(page->song().freeTexts.size(), 1u);
    EXPECT_FALSE(page->song().bars[0]->chordBars[0].hideInPrintMode);
    EXPECT_EQ(undoDepth(), 1u);
    ops().hideAndMakeTextblocks({});
    EXPECT_EQ(undoDepth(), 1u) << "an empty list does nothing";
}

// The ids are built from the clock's value and a counter. Two calls within the same tick would
// collide without a look at the ids already in the song.
TEST_F(ChordNoteOpsTest, BlockIdsStayApartWhileTheClockStandsStill)
{
    std::vector<ChordBar> chords = {chordAt(0, 1, "C"), chordAt(1, 1, "Dm"), chordAt(2, 1, "Em"), chordAt(3, 1, "F")};
    chords[1].ctId = QStringLiteral("1000_ct0");
    Song song = *songOf({barWith(chords), barWith({chordAt(0, 4, "G")})});
    song.freeTexts.push_back(FreeTextAnnotation{.id = QStringLiteral("1000_ct0"), .text = QStringLiteral("Dm"),
                                                .linkedBarIdx = 0, .linkedBeatPos = 1.0, .isChordTextblock = true});
    startWith(std::make_shared<const Song>(song));
    // Replaces the clock with one that returns 1000 on each call, the same number the existing
    // block's id starts with.
    ops().setIdClock([] { return std::int64_t{1000}; });
    for (int c = 0; c < 4; ++c)
        page->toggleSelection(0, c);
    ops().handleChordAction(0, 2, ChordAction::hideAndMakeTextblock);
    // A later call on the same frozen clock must not reuse an id either.
    ops().hideAndMakeTextblocks({{1, 0}});

    QStringList ids;
    for (const FreeTextAnnotation& t : page->song().freeTexts)
        ids << t.id;
    // ct0 is taken by Dm, so the three new blocks of the first call get 1 to 3. The second call
    // meets the same clock value, finds these ids in the song and goes on at 4.
    EXPECT_EQ(ids, (QStringList{"1000_ct0", "1000_ct1", "1000_ct2", "1000_ct3", "1000_ct4"}));
    const auto idOf = [this](int bar, int chord) { return page->song().bars[size_t(bar)]->chordBars[size_t(chord)].ctId; };
    EXPECT_EQ(idOf(0, 0), QStringLiteral("1000_ct1"));
    EXPECT_EQ(idOf(0, 1), QStringLiteral("1000_ct0")) << "the chord that had a block keeps it";
    EXPECT_EQ(idOf(0, 2), QStringLiteral("1000_ct2"));
    EXPECT_EQ(idOf(0, 3), QStringLiteral("1000_ct3"));
    EXPECT_EQ(idOf(1, 0), QStringLiteral("1000_ct4"));
}

TEST_F(ChordNoteOpsTest, DeletingTheSelectedBlockGivesItsChordBackInOneStep)
{
    startWith(songOf({barWith({chordAt(0, 2, "C"), chordAt(2, 2, "Am7")})}));
    ops().hideAndMakeTextblocks({{0, 1}});
    const QString id = page->song().freeTexts.at(0).id;
    // Selects a chord first, so the empty chord selection below is the work of selecting the free
    // text.
    page->setSingleSelection(0, 0);
    page->freeTextOps().selectFreeText(id);
    EXPECT_EQ(page->selection().selectedFreeTextId, id);
    EXPECT_TRUE(page->selection().selectedChords.empty()) << "a free text is the sheet's one selection";

    KeyStroke del;
    del.key = Qt::Key_Delete;
    // The key is first classified and then carried out by a second call, as in the sheet: the
    // classification alone deletes nothing.
    ASSERT_EQ(page->sheetKeyHandling(del), SheetKeyHandling::deleteKey);
    EXPECT_TRUE(page->songForm().handleDeleteKey());
    EXPECT_TRUE(page->song().freeTexts.empty());
    const ChordBar& chord = page->song().bars[0]->chordBars[1];
    EXPECT_FALSE(chord.hideInPrintMode);
    EXPECT_FALSE(chord.ctId);
    EXPECT_FALSE(page->selection().selectedFreeTextId);
    // One step for making the block and one for deleting it. Block, print flag and id are taken
    // back together, so a single undo restores the pair.
    EXPECT_EQ(undoDepth(), 2u);
    page->undo();
    EXPECT_EQ(page->song().freeTexts.size(), 1u);
    EXPECT_TRUE(page->song().bars[0]->chordBars[1].hideInPrintMode);
}

TEST_F(ChordNoteOpsTest, TheDefaultPlaceOfALinkedTextFollowsTheLaidOutBarsAndThePrintMode)
{
    Song song = *songWithChords(6);
    FakeSheetGeometry measured = threeScreenLines();
    measured.lines[1].bars = LineBarGeometry{.barWidth = 250.0, .outerHeaderW = 40.0, .barLefts = {0, 300, 500, 750, 1000}};
    FakeSheetGeometry printed = measured;
    // A different row top for print shows that the row's measured place is used: 120 + 7 = 127.
    printed.lines[1].rowTop = 120.0;
    struct Case {
        const char* name;
        const SheetGeometry* geometry;
        bool print;
        int bar;
        double beat;
        std::optional<QPointF> expected;
    };
    // The print row differs from the screen row by its smaller left pad: 36 + 40 + 300 + 62.5 =
    // 438.5. Without a layout, bar 4 at beat 0 starts its line, so x is just the pad of 88. Bar 6
    // is past the last of the six bars and has no place.
    const std::vector<Case> cases = {
        // Bar 5 is the second of line 1: 88 + 40 + 300 + 1/4 × 250.
        {"on screen at the measured bar", &measured, false, 5, 1.0, QPointF(490.5, 157.0)},
        // Print: pad 36, 7 below the row's top.
        {"in print", &printed, true, 5, 1.0, QPointF(438.5, 127.0)},
        // Line 0 unmeasured: equal bars (1300 - 36 - 36) / 4 = 307 from x = 36.
        {"unmeasured line in print", &printed, true, 1, 2.0, QPointF(36.0 + 307.0 + 153.5, 56.0)},
        {"no layout: a fresh sheet's lines", nullptr, false, 4, 0.0, QPointF(88.0, 157.0)},
        {"outside the song", &measured, false, 6, 0.0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(linkedTextDefault(song, c.geometry, c.print, c.bar, c.beat), c.expected);
    }
    // With no bars to a line, a bar can't be assigned to one, so there is no place to give, even
    // with measured lines at hand.
    song.barsPerLine = 0;
    EXPECT_EQ(linkedTextDefault(song, &measured, false, 0, 0.0), std::nullopt) << "without lines";
}

// ---------------------------------------------------------------- the input port

TEST_F(ChordNoteOpsTest, TheInputPortHandsUpDownToThePage)
{
    // Bar 4 is the first of the second line, and the middle of C, beat 2, falls inside F. The call
    // goes through the port, so it shows that bar, chord and direction arrive at the page
    // unchanged.
    startWith(songOf({barWith({chordAt(0, 4, "C")}), barWith({}), barWith({}), barWith({}),
                      barWith({chordAt(0, 4, "F")})}));
    PageInputPort port(*page);
    page->setSingleSelection(0, 0);
    port.chordVerticalArrow(0, 0, false);
    EXPECT_EQ(page->selection().primaryChord, (ChordRef{4, 0}));
}

}  // namespace

}  // namespace chord_note_ops_test
