#include "sheet/state/chord_note_ops.h"

#include "page_sheet_fixture.h"
#include "shell/note_edit_mode_controller.h"
#include "shell/print_mode_controller.h"
#include "sheet/paint/page_bar_host.h"

#include <QStringList>

#include <array>
#include <set>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace chord_note_ops_test {

using namespace sheet_test;

namespace {

BarPtr barWith(std::vector<ChordBar> chords, std::vector<Note> notes = {}, bool hidden = false)
{
    Bar b;
    b.chordBars = std::move(chords);
    b.notes = std::move(notes);
    b.hidden = hidden;
    return std::make_shared<const Bar>(std::move(b));
}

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
    for (const ChordBar& c : song.bars[size_t(bar)]->chordBars)
        out << QStringLiteral("%1 %2+%3").arg(c.chord).arg(c.startBeat).arg(c.lengthBeats);
    return out;
}

class ChordNoteOpsTest : public PageSheetFixture {
protected:
    ChordNoteOps& ops() { return page->chordNotes(); }
    size_t undoDepth() const { return page->history().undoStack().size(); }
};

// ---------------------------------------------------------------- Tab

struct TabCase {
    const char* name;
    std::vector<BarPtr> bars;
    ChordRef from;
    bool backwards;
    ChordRef expectedCopy;
    QStringList expectedRow;  // of the copy's bar
};

TEST_F(ChordNoteOpsTest, TabCopiesTheChordIntoTheNextFreeStretchCutToItAndSelectsTheCopy)
{
    const std::vector<TabCase> cases = {
        {"into the empty next bar",
         {barWith({chordAt(0, 4, "Fmaj7")}), barWith({})},
         {0, 0},
         false,
         {1, 0},
         {"Fmaj7 0+4"}},
        {"into the rest of its own bar",
         {barWith({chordAt(0, 2, "Am")}), barWith({})},
         {0, 0},
         false,
         {0, 1},
         {"Am 0+2", "Am 2+2"}},
        {"cut to a gap shorter than the chord",
         {barWith({chordAt(0, 3, "G7")}), barWith({chordAt(2, 2, "C")})},
         {0, 0},
         false,
         {0, 1},
         {"G7 0+3", "G7 3+1"}},
        {"past a hidden bar",
         {barWith({chordAt(0, 4, "D")}), barWith({}, {}, true), barWith({})},
         {0, 0},
         false,
         {2, 0},
         {"D 0+4"}},
        {"backwards into the previous bar",
         {barWith({}), barWith({chordAt(0, 4, "E")})},
         {1, 0},
         true,
         {0, 0},
         {"E 0+4"}},
    };
    for (const TabCase& c : cases) {
        SCOPED_TRACE(c.name);
        startWith(songOf(c.bars));
        const size_t before = undoDepth();
        ops().handleChordTab(c.from.bar, c.from.chord, c.backwards);
        EXPECT_EQ(chordsOf(page->song(), c.expectedCopy.bar), c.expectedRow);
        EXPECT_EQ(page->selection().primaryChord, c.expectedCopy);
        EXPECT_EQ(undoDepth(), before + 1) << "one undo step";
        page->dispose();
        page.reset();
    }
}

TEST_F(ChordNoteOpsTest, TabWithoutAFreeStretchChangesNothing)
{
    startWith(songOf({barWith({chordAt(0, 4, "C")}), barWith({chordAt(0, 4, "F")})}));
    const SongPtr before = page->songPtr();
    ops().handleChordTab(1, 0, false);
    EXPECT_EQ(page->songPtr(), before);
    EXPECT_FALSE(page->history().canUndo());
}

TEST_F(ChordNoteOpsTest, AnEmptyChordMovesOnInsteadOfBeingCopied)
{
    startWith(songOf({barWith({chordAt(0, 4, "")}), barWith({})}));
    ops().handleChordTab(0, 0, false);
    EXPECT_TRUE(page->song().bars[0]->chordBars.empty());
    EXPECT_EQ(chordsOf(page->song(), 1), QStringList{" 0+4"});
    EXPECT_EQ(page->selection().primaryChord, (ChordRef{1, 0}));
}

// ---------------------------------------------------------------- split and cross-bar resize

TEST_F(ChordNoteOpsTest, ACutInsideTheChordMakesTwoSelectsTheSecondAndEndsCutMode)
{
    startWith(songOf({barWith({chordAt(0, 4, "Bb7")})}));
    page->setCutMode(true);
    ops().handleChordSplit(0, 0, 1.5);
    EXPECT_EQ(chordsOf(page->song(), 0), (QStringList{"Bb7 0+1.5", "Bb7 1.5+2.5"}));
    EXPECT_EQ(page->selection().primaryChord, (ChordRef{0, 1}));
    EXPECT_FALSE(page->cutMode());
    EXPECT_EQ(undoDepth(), 1u);
}

TEST_F(ChordNoteOpsTest, ACutAtEitherEndOfTheChordDoesNothing)
{
    startWith(songOf({barWith({chordAt(1, 2, "C")})}));
    for (const double beat : {1.0, 1.00005, 2.99995, 3.0, 0.5}) {
        ops().handleChordSplit(0, 0, beat);
        EXPECT_EQ(chordsOf(page->song(), 0), QStringList{"C 1+2"}) << beat;
    }
    EXPECT_FALSE(page->history().canUndo());
}

TEST_F(ChordNoteOpsTest, ACrossBarResizeCutsTheNextBarsChordsAndAShorterStepGivesThemBack)
{
    startWith(songOf({barWith({chordAt(0, 2, "A"), chordAt(2, 2, "B")}), barWith({chordAt(0, 2, "C"), chordAt(2, 2, "D")}),
                      barWith({chordAt(0, 4, "E")})}));
    page->setChordResizing(true);
    ops().handleChordResizeCrossBar(0, 0, 7.0);
    EXPECT_EQ(chordsOf(page->song(), 0), QStringList{"A 0+7"}) << "the later chord of its bar is covered";
    EXPECT_EQ(chordsOf(page->song(), 1), QStringList{"D 3+1"}) << "C is covered, D cut to start at the end";
    EXPECT_EQ(chordsOf(page->song(), 2), QStringList{"E 0+4"});

    ops().handleChordResizeCrossBar(0, 0, 5.0);
    EXPECT_EQ(chordsOf(page->song(), 0), QStringList{"A 0+5"});
    EXPECT_EQ(chordsOf(page->song(), 1), (QStringList{"C 1+1", "D 2+2"})) << "D is the base's again";
    page->setChordResizing(false);
    EXPECT_EQ(undoDepth(), 1u) << "only the resize's start pushed";
}

TEST_F(ChordNoteOpsTest, ACrossBarLengthIsHeldBetweenHalfABeatAndTheSongsEnd)
{
    startWith(songOf({barWith({chordAt(1, 2, "A")}), barWith({chordAt(0, 4, "C")})}));
    page->setChordResizing(true);
    ops().handleChordResizeCrossBar(0, 0, 100.0);
    EXPECT_EQ(chordsOf(page->song(), 0), QStringList{"A 1+7"});
    EXPECT_TRUE(page->song().bars[1]->chordBars.empty());
    ops().handleChordResizeCrossBar(0, 0, 0.1);
    EXPECT_EQ(chordsOf(page->song(), 0), QStringList{"A 1+0.5"});
    EXPECT_EQ(chordsOf(page->song(), 1), QStringList{"C 0+4"});
    page->setChordResizing(false);
}

TEST_F(ChordNoteOpsTest, AChordTooCloseToTheSongsEndForHalfABeatIsNotResized)
{
    // From 7.75 of an 8-beat song a quarter is left: no length between half a beat and the end.
    startWith(songOf({barWith({}), barWith({chordAt(3.75, 0.25, "A")})}));
    page->setChordResizing(true);
    ops().handleChordResizeCrossBar(1, 0, 2.0);
    EXPECT_EQ(chordsOf(page->song(), 1), QStringList{"A 3.75+0.25"});
    page->setChordResizing(false);
}

// ---------------------------------------------------------------- chord menu actions

TEST_F(ChordNoteOpsTest, DeleteTakesTheWholeChordSelectionAndSelectsTheNextChord)
{
    startWith(songWithChords(3, 2));
    page->setSingleSelection(0, 1);
    page->toggleSelection(1, 0);
    ops().handleChordAction(0, 1, ChordAction::delete_);
    EXPECT_EQ(chordsOf(page->song(), 0), QStringList{"C0 0+2"});
    EXPECT_EQ(chordsOf(page->song(), 1), QStringList{"C1 2+2"});
    EXPECT_EQ(page->selection().primaryChord, (ChordRef{1, 0})) << "the chord after the last removed one";
    EXPECT_EQ(undoDepth(), 1u);
}

TEST_F(ChordNoteOpsTest, CopyThenPasteWritesTheTextsKeepingTheTiming)
{
    startWith(songOf({barWith({chordAt(0, 4, "Dm7")}), barWith({chordAt(1, 2, "G")})}));
    ops().handleChordAction(0, 0, ChordAction::copy);
    ops().handleChordAction(1, 0, ChordAction::paste);
    EXPECT_EQ(chordsOf(page->song(), 1), QStringList{"Dm7 1+2"});
    EXPECT_EQ(undoDepth(), 1u) << "copying is no edit";
}

TEST_F(ChordNoteOpsTest, AnEmptyStretchTakesOnlyTheBarActions)
{
    startWith(songOf({barWith({chordAt(0, 2, "C")})}));
    ops().handleChordAction(0, -1, ChordAction::delete_);
    EXPECT_EQ(chordsOf(page->song(), 0), QStringList{"C 0+2"});
    ops().handleChordAction(0, -1, ChordAction::setModeBWithNotes);
    EXPECT_EQ(page->song().bars[0]->modus, BarModus::modeB);
}

TEST_F(ChordNoteOpsTest, TheMenuOfAnEmptyStretchPastesIntoItAndKnowsWhenItCan)
{
    startWith(songOf({barWith({chordAt(0, 2, "C")})}));
    const ChordMenuPlace slot{.bar = 0, .chord = -1, .slotStart = 2.0, .slotLength = 2.0};
    const auto pasteRow = [](const ChordNoteOps::ChordMenuModel& m) {
        return std::find_if(m.rows.begin(), m.rows.end(), [](const ChordMenuRow& r) { return r.value == ChordAction::paste; })
            ->enabled;
    };
    EXPECT_FALSE(pasteRow(ops().chordMenuModel(slot, false)));
    ablage.akkordeMerken({chordAt(0, 4, "Am")});
    EXPECT_TRUE(pasteRow(ops().chordMenuModel(slot, false)));
    ops().runChordMenuChoice(slot, ChordAction::paste);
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
    ops().handleChordAction(2, 1, ChordAction::hideAndMakeTextblock);

    const ChordBar& chord = page->song().bars[2]->chordBars[1];
    EXPECT_TRUE(chord.hideInPrintMode);
    EXPECT_FALSE(page->song().bars[2]->chordBars[0].hideInPrintMode) << "only the chord chosen";
    ASSERT_EQ(page->song().freeTexts.size(), 1u);
    const FreeTextAnnotation& block = page->song().freeTexts[0];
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
    page->barEdit().handleBarAction(ChordAction::hideAndMakeTextblock);
    EXPECT_EQ(page->song().freeTexts.size(), 1u);
    EXPECT_FALSE(page->song().bars[0]->chordBars[0].hideInPrintMode);
    EXPECT_EQ(undoDepth(), 1u);
    ops().hideAndMakeTextblocks({});
    EXPECT_EQ(undoDepth(), 1u) << "an empty list does nothing";
}

TEST_F(ChordNoteOpsTest, TheDefaultPlaceOfALinkedTextFollowsTheLaidOutBarsAndThePrintMode)
{
    Song song = *songWithChords(6);
    FakeSheetGeometry measured = threeScreenLines();
    measured.lines[1].bars = LineBarGeometry{.barWidth = 250.0, .outerHeaderW = 40.0, .barLefts = {0, 300, 500, 750, 1000}};
    FakeSheetGeometry printed = measured;
    printed.lines[1].rowTop = 120.0;
    struct Case {
        const char* name;
        const SheetGeometry* geometry;
        bool print;
        int bar;
        double beat;
        std::optional<QPointF> expected;
    };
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
    song.barsPerLine = 0;
    EXPECT_EQ(linkedTextDefault(song, &measured, false, 0, 0.0), std::nullopt) << "without lines";
}

// ---------------------------------------------------------------- the bar host

TEST_F(ChordNoteOpsTest, TheBarHostHandsUpDownToThePage)
{
    startWith(songOf({barWith({chordAt(0, 4, "C")}), barWith({}), barWith({}), barWith({}),
                      barWith({chordAt(0, 4, "F")})}));
    PageBarHost host(*page);
    page->setSingleSelection(0, 0);
    host.onChordVerticalArrow(0, 0, false);
    EXPECT_EQ(page->selection().primaryChord, (ChordRef{4, 0}));
}

}  // namespace

}  // namespace chord_note_ops_test
