// Note-edit mode (the compass): switching it, where it starts, the glyph and the cursor's moves.

#include "melody_fixture.h"

#include "shell/cut_mode_controller.h"
#include "shell/song_tools_bus.h"
#include "shell/text_tool_controller.h"

#include <limits>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace melody_compass_test {

using namespace melody_support;

namespace {

// Drives note-edit mode on a whole page and reads the outcome from the tab's controllers, the
// page's selection and its note entry state. A request goes through the tab's tools bus, while
// keys arrive as intents the page runs. The request needs mode B, so tests that send it set the
// mode first; compassAt skips the request and puts the cursor straight down. The selected note and
// the compass cursor are two anchors that the keys treat differently: Enter on a selected note
// releases it, Enter at a free cursor writes.
const QString kCompassHint =
    QStringLiteral("Kompass scharf gestellt · Pfeiltasten aktiv · Umschalt+Enter setzt Halte-/Legatobogen");

class MelodyCompassTest : public MelodyFixture {
protected:
    void requestCompass()
    {
        // The callers look at the mode right after this call, without flushing a scheduler, so the
        // request has to be handled inside it. They start the song first.
        tab.songToolsBus.request(SongToolAction::noteEdit);
    }
    void key(MoveNoteIntent intent) { page->runIntent(intent); }
};

// ---------------------------------------------------------------- switching

TEST_F(MelodyCompassTest, TheCompassStartsOnTheLastSelectedNoteEvenARest)
{
    modeB();
    startWith(songOf({notesBar({noteAt(0, 1, 60)}), notesBar({noteAt(0, 1, 62), restAt(1, 1)})}));
    tab.noteEditModeController.activate();
    // The rest at index 1 of bar 1 is picked so that neither "first note of the song" nor "first
    // real note" could give the same answer. Leaving the mode clears the selection, yet the place
    // is remembered.
    melody().setSelectedNote(NoteRef{1, 1});
    page->exitNoteEditMode();
    ASSERT_FALSE(selectedNote());

    requestCompass();
    EXPECT_TRUE(tab.noteEditModeController.active());
    EXPECT_EQ(selectedNote(), (NoteRef{1, 1})) << "not the first note of the song";
    EXPECT_TRUE(page->noteEntry().compassCursorShown);
    EXPECT_EQ(status.message(), kCompassHint);
    EXPECT_EQ(status.duration(), std::chrono::milliseconds(10000));
    EXPECT_FALSE(status.danger());
    EXPECT_FALSE(tab.songToolsBus.action()) << "the request was consumed";
}

TEST_F(MelodyCompassTest, TheHoveredNoteComesFirstThenTheCurrentBarThenTheSong)
{
    modeB();
    startWith(songOf({notesBar({restAt(0, 1), noteAt(1, 1, 60)}), notesBar({noteAt(0, 1, 62)}),
                      notesBar({noteAt(2, 1, 64)})}));
    // Nothing has been selected yet, and the hovered note lies in the last bar, so neither the
    // song's first note nor its first bar could pass for it.
    melody().setHoveredNote(2, 0);
    requestCompass();
    EXPECT_EQ(selectedNote(), (NoteRef{2, 0}));

    page->exitNoteEditMode();
    melody().setHoveredNote(2, std::nullopt);
    // The last selected note is gone from the song: its bar's notes were cleared.
    melody().handleRemoveManualNoteAt(2, 2.0);
    melody().applyManualNoteInBar(1, noteAt(2, 1, 65));  // makes bar 1 the current bar
    requestCompass();
    EXPECT_EQ(selectedNote(), (NoteRef{1, 0}));

    page->exitNoteEditMode();
    // Bar 1 holds notes at beats 0 and 2. With both gone the current bar offers nothing, and the
    // search falls back to the song from its start, where index 0 is a rest and index 1 is taken.
    melody().handleRemoveManualNoteAt(1, 0.0);
    melody().handleRemoveManualNoteAt(1, 2.0);
    requestCompass();
    EXPECT_EQ(selectedNote(), (NoteRef{0, 1})) << "the first note that is no rest";
}

TEST_F(MelodyCompassTest, InASongWithoutNotesTheGlyphFollowsThePointer)
{
    modeB();
    startWith(emptyBars(2));
    requestCompass();
    EXPECT_TRUE(tab.noteEditModeController.active());
    EXPECT_FALSE(selectedNote());
    EXPECT_TRUE(melody().zeigtKompassGlyph());
    // Updates are counted as a difference from here, since starting the page and switching the
    // mode may have caused some already.
    const int before = stateUpdates;
    melody().kompassCursorSetzen(QPointF(100, 200));
    EXPECT_EQ(page->noteEntry().compassGlyphPos, QPointF(100, 200));
    EXPECT_EQ(stateUpdates, before + 1) << "the glyph moves: a rebuild";
    melody().kompassCursorSetzen(QPointF(100, 200));
    EXPECT_EQ(stateUpdates, before + 1) << "the same point: nothing";

    melody().handleAddManualNote(0, noteAt(0, 1, 60));
    EXPECT_FALSE(melody().zeigtKompassGlyph()) << "the placed note is the anchor: the keyboard phase";
    const int later = stateUpdates;
    melody().kompassCursorSetzen(QPointF(120, 200));
    EXPECT_EQ(page->noteEntry().compassGlyphPos, QPointF(120, 200));
    EXPECT_EQ(stateUpdates, later) << "no glyph shown: stored without a rebuild";
}

TEST_F(MelodyCompassTest, InASongWithoutNotesTheFirstKeyPlacesTheCursorWhereStepInputWouldStart)
{
    modeB();
    Song song = *emptyBars(3);
    // The bar's own mode overrides the global one, so bar 0 is in mode A although the song is in
    // mode B. That makes bar 1 the first place to write.
    song.bars.set(0, song.bars[0]->copyShared({.modus = BarModus::modeA}));
    startWith(std::make_shared<const Song>(std::move(song)));
    requestCompass();
    ASSERT_FALSE(cursor());
    // With neither a note nor a cursor to move, the first arrow is used up by showing the cursor:
    // it stands at beat 0.0, not one grid step further. Enter then writes step 0, the middle line,
    // as B 71.
    page->runIntent(MoveNoteIntent{1, 0});
    EXPECT_EQ(cursor(), (CompassCursor{1, 0.0, 0})) << "the first bar in mode B; the arrow only shows it";
    EXPECT_FALSE(melody().zeigtKompassGlyph());
    page->runIntent(CommitNoteMoveIntent{});
    EXPECT_EQ(notesOf(page->song(), 1), QStringList{"0+1:71"});

    page->exitNoteEditMode();
    requestCompass();  // selects the note just written
    // Enter writes nothing here. The cursor lands at the note's start plus its length, 0 + 1 =
    // 1.0, and the bar still has one note.
    page->runIntent(CommitNoteMoveIntent{});
    EXPECT_EQ(cursor(), (CompassCursor{1, 1.0, 0})) << "Enter on the selected note: the cursor after it";
    EXPECT_EQ(page->song().bars[1]->notes.size(), 1u);
}

TEST_F(MelodyCompassTest, InModeATheRequestIsDroppedAndTheSecondRequestEndsTheMode)
{
    startWith(songOf({notesBar({noteAt(0, 1, 60)})}));
    // No modeB() comes before this, so the request is refused. It must still be taken off the bus,
    // or it would be left pending when the mode changes below.
    requestCompass();
    EXPECT_FALSE(tab.noteEditModeController.active());
    EXPECT_FALSE(tab.songToolsBus.action());
    modeB();
    requestCompass();
    ASSERT_TRUE(tab.noteEditModeController.active());
    requestCompass();
    EXPECT_FALSE(tab.noteEditModeController.active());
    EXPECT_FALSE(selectedNote());
    EXPECT_FALSE(page->noteEntry().compassCursorShown);
}

TEST_F(MelodyCompassTest, SwitchingOnEndsTheOtherTools)
{
    modeB();
    startWith(emptyBars(1));
    tab.cutModeController.setActive(true);
    tab.textToolController.activate();
    requestCompass();
    EXPECT_FALSE(tab.cutModeController.active());
    EXPECT_FALSE(tab.textToolController.active());
}

TEST_F(MelodyCompassTest, EscapeARightClickOrLeavingStepTimeEndTheMode)
{
    modeB();
    startWith(songOf({notesBar({noteAt(0, 1, 60)})}));
    requestCompass();
    // The Escape case: this intent ends note-edit mode although the cut tool was not switched on,
    // and it clears both the selection and the cursor.
    page->runIntent(ExitCutModeIntent{});
    EXPECT_FALSE(tab.noteEditModeController.active());
    EXPECT_FALSE(selectedNote());
    EXPECT_FALSE(cursor());

    requestCompass();
    page->onSheetRightClick(QPointF(10, 10), QPointF(10, 10));
    EXPECT_FALSE(tab.noteEditModeController.active());
    EXPECT_FALSE(selectedNote());
}

// ---------------------------------------------------------------- the cursor

TEST_F(MelodyCompassTest, TheCursorStepsThroughTheGridAndTheNotes)
{
    modeB();
    settings.setSubdivisionsPerBeat(2);
    startWith(songOf({notesBar({noteAt(0, 1, 60), noteAt(1.75, 0.25, 62)}), {}}));
    // The grid of 2 has stops every half beat, but a note's start is a stop as well. From 1.5 the
    // note at 1.75 comes before the grid's 2.0, so Right halts there first.
    compassAt(0, 1.5, 0);
    key(MoveNoteIntent{1, 0});
    EXPECT_EQ(cursor(), (CompassCursor{0, 1.75, 0}));
    key(MoveNoteIntent{1, 0});
    EXPECT_EQ(cursor(), (CompassCursor{0, 2.0, 0}));
    key(MoveNoteIntent{.dx = 1, .fine = true});
    EXPECT_EQ(cursor(), (CompassCursor{0, 2.25, 0})) << "Shift: a quarter of a beat";
    // Without Shift the cursor goes back to the nearest stop before it: from 2.25 to 2.0, not half
    // a beat back to 1.75.
    key(MoveNoteIntent{-1, 0});
    EXPECT_EQ(cursor(), (CompassCursor{0, 2.0, 0}));
    EXPECT_FALSE(page->history().canUndo()) << "cursor moves are no edits";
}

TEST_F(MelodyCompassTest, TheCursorAtTheEndsOfBarsAndOfTheSong)
{
    modeB();
    settings.setSubdivisionsPerBeat(2);
    startWith(emptyBars(6));
    struct Case {
        const char* name;
        CompassCursor from;
        MoveNoteIntent move;
        CompassCursor expected;
    };
    // In a bar of four beats with half-beat stops the last stop is 4 - 0.5 = 3.5. The place at 4.0
    // - 1e-4 is where Enter leaves the cursor after a note that fills the last bar to its end.
    const Case cases[] = {
        {"Right at the last stop: the next bar", {2, 3.5, 0}, {1, 0}, {3, 0.0, 0}},
        {"Right at the last stop of the last bar stays", {5, 3.5, 0}, {1, 0}, {5, 3.5, 0}},
        {"Right after the last stop of the last bar goes back onto it", {5, 4.0 - 1e-4, 0}, {1, 0}, {5, 3.5, 0}},
        {"Left at the start of bar 0 stays", {0, 0.0, 0}, {-1, 0}, {0, 0.0, 0}},
        {"Left at the start of bar 5: the last stop of bar 4", {5, 0.0, 0}, {-1, 0}, {4, 3.5, 0}},
        {"Up from step 12 stays", {1, 1.0, 12}, {0, 1}, {1, 1.0, 12}},
        {"Down from -10 stays", {1, 1.0, -10}, {0, -1}, {1, 1.0, -10}},
        {"Up", {1, 1.0, 3}, {0, 1}, {1, 1.0, 4}},
    };
    // One song serves all the cases, because moving the cursor does not edit it and compassAt sets
    // a fresh start for each.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        compassAt(c.from.bar, c.from.beat, c.from.step);
        key(c.move);
        EXPECT_EQ(cursor(), c.expected);
    }
}

TEST_F(MelodyCompassTest, AMovedCursorIsHeardAtThePitchANoteWouldGet)
{
    modeB();
    startWith(songOf({chordBar({chordAt(0, 4, "D")})}));
    compassAt(0, 0.0, -3);  // the F line: D major's F#
    // Emptied after the cursor is placed, so that the comparison sees just the move's own sound.
    // Three steps below B is F 65, which the D chord raises to 66.
    engine.previewedKeys.clear();
    key(MoveNoteIntent{1, 0});
    EXPECT_EQ(engine.previewedKeys, std::vector<int>{66});
}

TEST_F(MelodyCompassTest, AGridOrABarThatMakesNoSenseCannotHangTheCursor)
{
    // Values no check would let in, forced into the settings: the cursor still moves and returns.
    modeB();
    startWith(emptyBars(2));
    // The step is one beat divided by these values: 1e300 gives one too small to change a beat
    // such as 1.0, 1e-300 one far beyond the bar, and NaN fails every ordered comparison a loop
    // might end on.
    const double grids[] = {1e300, 1e-300, 0.0, -2.0, std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity()};
    for (const double subdivisions : grids) {
        SCOPED_TRACE(subdivisions);
        settings.setSubdivisionsPerBeat(subdivisions);
        compassAt(0, 0.0, 0);
        key(MoveNoteIntent{1, 0});
        ASSERT_TRUE(cursor());
        // Just the bounds are checked: the cursor exists, stays within the bar's four beats, and
        // Left brings it back to bar 0 even if Right had crossed the barline.
        EXPECT_LE(cursor()->beat, 4.0);
        key(MoveNoteIntent{-1, 0});
        EXPECT_EQ(cursor()->bar, 0);
    }
}

TEST_F(MelodyCompassTest, WhereStepInputStarts)
{
    modeB();
    startWith(songOf({notesBar({noteAt(0, 1, 60)}), notesBar({noteAt(0, 2, 60), noteAt(1, 3, 62), noteAt(2, 2, 64)}),
                      hiddenBar(), {}}));
    // Bar 1's notes end at 2, 4 and 4: the first of the latest ends reaches the barline.
    EXPECT_EQ(melody().lastManualNoteCursor(), (CompassCursor{3, 0.0, 0}));
    EXPECT_EQ(melody().firstEffectiveModeBBar(), 0);
    // The search includes the bar it starts from and accepts the hidden bar 2, whereas the cursor
    // above skipped that bar and went to bar 3. Index 4 lies past the last bar and gives no value.
    EXPECT_EQ(melody().nextEffectiveModeBBar(2), 2);
    EXPECT_EQ(melody().nextEffectiveModeBBar(4), std::nullopt);
    settings.setGlobalModus(SongModus::modeA);
    EXPECT_EQ(melody().firstEffectiveModeBBar(), std::nullopt);
    page->dispose();
    startWith(emptyBars(3));
    EXPECT_EQ(melody().lastManualNoteCursor(), std::nullopt);
}

}  // namespace

}  // namespace melody_compass_test
