/*
 * Runs the chord and note operations of a page and checks their outcome. Each test builds a small
 * song from the helpers, hands it to startWith, calls operations through ops() and reads the song
 * back as short strings. Selection and undo depth are often checked as well: an edit adds one undo
 * step, while a call that changes nothing adds none. The page, the clipboard, the sound engine and
 * the message list come from PageSheetFixture.
 */
#include "sheet/chord_note_ops.h"

#include "page_sheet_fixture.h"

#include <QStringList>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace chord_note_ops_test {

using namespace sheet_test;

namespace {

// Passing nullopt as the pitch makes a pitchless note, which notesOf prints as -1.
Note noteAt(double start, double length, std::optional<int> pitch = 60)
{
    Note n;
    n.startBeat = start;
    n.lengthBeats = length;
    n.pitchMidi = pitch;
    return n;
}

// No metre is set, so the tests work with the default bar of four beats. The finished bar is const
// and shared, so an operation has to put a new bar in its place rather than alter this one.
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
    // The bar index is not checked, so it must exist in the song. Whole beats print without
    // decimals: a chord C from beat 0 over four beats gives "C 0+4".
    QStringList out;
    for (const ChordBar& c : song.bars[size_t(bar)]->chordBars)
        out << QStringLiteral("%1 %2+%3").arg(c.chord).arg(c.startBeat).arg(c.lengthBeats);
    return out;
}

QStringList notesOf(const Song& song, int bar)
{
    QStringList out;
    for (const Note& n : song.bars[size_t(bar)]->notes)
        out << QStringLiteral("%1+%2:%3").arg(n.startBeat).arg(n.lengthBeats).arg(n.pitchMidi ? *n.pitchMidi : -1);
    return out;
}

class ChordNoteOpsTest : public PageSheetFixture {
protected:
    // Fetches the operations from the current page on every call, as the table test below drops
    // its page and starts another within one test.
    ChordNoteOps& ops() { return page->chordNotes(); }
    size_t undoDepth() const { return page->history().undoStack().size(); }
};

// ---------------------------------------------------------------- Tab

struct TabCase {
    const char* name;
    std::vector<BarPtr> bars;
    ChordRef from;
    bool backwards;
    // Names the copy by its place after the edit; its bar is also the one whose row is compared,
    // which need not be the bar of the original.
    ChordRef expectedCopy;
    QStringList expectedRow;  // of the copy's bar
};

TEST_F(ChordNoteOpsTest, TabCopiesTheChordIntoTheNextFreeStretchCutToItAndSelectsTheCopy)
{
    // The search starts at the chord and goes in the direction of the key, passing hidden bars. A
    // copy keeps the chord's length unless the free stretch is shorter: G7 fills beats 0 to 3,
    // which leaves one beat before the next bar's content is reached, so its three beats become
    // one.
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
        // startWith builds a new page for the next case, so this one is disposed of and released
        // first.
        page->dispose();
        page.reset();
    }
}

TEST_F(ChordNoteOpsTest, TabWithoutAFreeStretchChangesNothing)
{
    startWith(songOf({barWith({chordAt(0, 4, "C")}), barWith({chordAt(0, 4, "F")})}));
    const SongPtr before = page->songPtr();
    ops().handleChordTab(1, 0, false);
    // Compares the pointers, not the contents: the page must still hold the very same song, so
    // even an equal copy would fail.
    EXPECT_EQ(page->songPtr(), before);
    EXPECT_FALSE(page->history().canUndo());
}

TEST_F(ChordNoteOpsTest, AnEmptyChordMovesOnInsteadOfBeingCopied)
{
    startWith(songOf({barWith({chordAt(0, 4, "")}), barWith({})}));
    ops().handleChordTab(0, 0, false);
    EXPECT_TRUE(page->song().bars[0]->chordBars.empty());
    // The leading space is what remains of the "text start+length" form when the chord has no
    // text.
    EXPECT_EQ(chordsOf(page->song(), 1), QStringList{" 0+4"});
    EXPECT_EQ(page->selection().primaryChord, (ChordRef{1, 0}));
}

// ---------------------------------------------------------------- split and cross-bar resize

TEST_F(ChordNoteOpsTest, ACutInsideTheChordMakesTwoSelectsTheSecondAndEndsCutMode)
{
    startWith(songOf({barWith({chordAt(0, 4, "Bb7")})}));
    page->setCutMode(true);
    // The cut is a position in the bar. At 1.5 the chord from 0 to 4 falls into 1.5 and 2.5 beats,
    // and both parts keep the text.
    ops().handleChordSplit(0, 0, 1.5);
    EXPECT_EQ(chordsOf(page->song(), 0), (QStringList{"Bb7 0+1.5", "Bb7 1.5+2.5"}));
    EXPECT_EQ(page->selection().primaryChord, (ChordRef{0, 1}));
    EXPECT_FALSE(page->cutMode());
    EXPECT_EQ(undoDepth(), 1u);
}

TEST_F(ChordNoteOpsTest, ACutAtEitherEndOfTheChordDoesNothing)
{
    startWith(songOf({barWith({chordAt(1, 2, "C")})}));
    // The chord runs from beat 1 to 3. 1.00005 and 2.99995 lie inside it but so close to its ends
    // that they count as the ends, and 0.5 lies before it.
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
    // Opens the resize: the steps that follow are worked out from the song as it is now, and
    // together they make one undo step.
    page->setChordResizing(true);
    // The length counts from the chord's start across the bar line. Seven beats from beat 0 end at
    // beat 3 of the second bar, so B and C are covered and D keeps its last beat.
    ops().handleChordResizeCrossBar(0, 0, 7.0);
    EXPECT_EQ(chordsOf(page->song(), 0), QStringList{"A 0+7"}) << "the later chord of its bar is covered";
    EXPECT_EQ(chordsOf(page->song(), 1), QStringList{"D 3+1"}) << "C is covered, D cut to start at the end";
    EXPECT_EQ(chordsOf(page->song(), 2), QStringList{"E 0+4"});

    // Worked out from the song at the resize's start and not from the step before, or C could not
    // return. Five beats end at beat 1 of the second bar: C keeps its second beat and D is whole,
    // while B stays covered.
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
    // Two bars hold eight beats and the chord starts at beat 1, so 100 is held at 7. The later 0.1
    // is raised to 0.5, and C comes back whole.
    ops().handleChordResizeCrossBar(0, 0, 100.0);
    EXPECT_EQ(chordsOf(page->song(), 0), QStringList{"A 1+7"});
    EXPECT_TRUE(page->song().bars[1]->chordBars.empty());
    ops().handleChordResizeCrossBar(0, 0, 0.1);
    EXPECT_EQ(chordsOf(page->song(), 0), QStringList{"A 1+0.5"});
    EXPECT_EQ(chordsOf(page->song(), 1), QStringList{"C 0+4"});
    page->setChordResizing(false);
}

// ---------------------------------------------------------------- chord menu actions

TEST_F(ChordNoteOpsTest, DeleteTakesTheWholeChordSelectionAndSelectsTheNextChord)
{
    startWith(songWithChords(3, 2));
    page->setSingleSelection(0, 1);
    page->toggleSelection(1, 0);
    // The action is called for one chord but takes both selected ones, across the bar line.
    ops().handleChordAction(0, 1, ChordAction::delete_);
    EXPECT_EQ(chordsOf(page->song(), 0), QStringList{"C0 0+2"});
    EXPECT_EQ(chordsOf(page->song(), 1), QStringList{"C1 2+2"});
    // The index is the one after the removal: this chord was the second of its bar and moved up to
    // the first place.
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
    // Chord -1 stands for an empty stretch. Deleting has no chord to act on, while the mode below
    // belongs to the bar and is set all the same.
    ops().handleChordAction(0, -1, ChordAction::delete_);
    EXPECT_EQ(chordsOf(page->song(), 0), QStringList{"C 0+2"});
    ops().handleChordAction(0, -1, ChordAction::setModeBWithNotes);
    EXPECT_EQ(page->song().bars[0]->modus, BarModus::modeB);
}

TEST_F(ChordNoteOpsTest, TheMenuOfAnEmptyStretchPastesIntoItAndKnowsWhenItCan)
{
    startWith(songOf({barWith({chordAt(0, 2, "C")})}));
    const ChordMenuPlace slot{.bar = 0, .chord = -1, .slotStart = 2.0, .slotLength = 2.0};
    // Reads the state straight from the row it finds, so the menu has to list the paste row even
    // while it is disabled.
    const auto pasteRow = [](const ChordNoteOps::ChordMenuModel& m) {
        return std::find_if(m.rows.begin(), m.rows.end(), [](const ChordMenuRow& r) { return r.value == ChordAction::paste; })
            ->enabled;
    };
    EXPECT_FALSE(pasteRow(ops().chordMenuModel(slot, false)));
    ablage.akkordeMerken({chordAt(0, 4, "Am")});
    EXPECT_TRUE(pasteRow(ops().chordMenuModel(slot, false)));
    ops().runChordMenuChoice(slot, ChordAction::paste);
    // The remembered chord has four beats but the free stretch two, so it is pasted cut to the
    // stretch.
    EXPECT_EQ(chordsOf(page->song(), 0), (QStringList{"C 0+2", "Am 2+2"}));
    ops().runChordMenuChoice(ChordMenuPlace{.bar = 0, .chord = 0}, ChordAction::toggleOwnNotes);
    EXPECT_EQ(undoDepth(), 1u) << "the own-notes row is the menu's own";
}

// ---------------------------------------------------------------- notes

TEST_F(ChordNoteOpsTest, ANewNoteCutsBackTheNoteBeforeItRemovesThoseUnderItAndIsHeard)
{
    startWith(songOf({barWith({}, {noteAt(0, 2, 60), noteAt(2, 1, 62), noteAt(3, 1, 64)})}));
    // The new note covers beats 1 to 3. The note from 0 to 2 is cut back to one beat, the one from
    // 2 to 3 lies wholly under it and goes, and the one starting at 3 is left alone.
    ops().handleAddManualNote(0, noteAt(1, 2, 67));
    EXPECT_EQ(notesOf(page->song(), 0), (QStringList{"0+1:60", "1+2:67", "3+1:64"}));
    EXPECT_EQ(engine.previewedKeys, std::vector<int>{67});
    EXPECT_EQ(undoDepth(), 1u);
    // Cutting, removing and adding were one step, so a single undo brings back all three notes.
    page->undo();
    EXPECT_EQ(notesOf(page->song(), 0), (QStringList{"0+2:60", "2+1:62", "3+1:64"}));
}

TEST_F(ChordNoteOpsTest, APitchBeyondTheStaffsReachMovesToItsNearestStepAsAWhiteKey)
{
    startWith(songOf({barWith({})}));
    Note high = noteAt(0, 1, 101);
    // A forced accidental belongs to the pitch asked for; once the note is moved to a white key it
    // must be gone.
    high.forcedAcc = 1;
    ops().handleAddManualNote(0, high);
    ops().handleAddManualNote(0, noteAt(1, 1, 30));
    ops().handleAddManualNote(0, noteAt(2, 1, std::nullopt));
    // Step 8 above the middle line is C 84, step -10 below it F 53; a pitchless note stays so.
    EXPECT_EQ(notesOf(page->song(), 0), (QStringList{"0+1:84", "1+1:53", "2+1:-1"}));
    EXPECT_FALSE(page->song().bars[0]->notes[0].forcedAcc);
    EXPECT_EQ(engine.previewedKeys, (std::vector<int>{84, 53})) << "a pitchless note is not heard";
}

TEST_F(ChordNoteOpsTest, ANoteReachingPastTheBarEndIsCutAtIt)
{
    startWith(songOf({barWith({})}));
    ops().handleAddManualNote(0, noteAt(3, 2, 60));
    EXPECT_EQ(notesOf(page->song(), 0), QStringList{"3+1:60"});
}

TEST_F(ChordNoteOpsTest, RemovingANoteAndARestThatTheNoteBeforeSwallows)
{
    startWith(songOf({barWith({}, {noteAt(0, 1, 60), noteAt(2, 2, 62)})}));
    // The beat may lie anywhere inside the note: 2.5 hits the one from 2 to 4.
    ops().handleRemoveManualNoteAt(0, 2.5);
    EXPECT_EQ(notesOf(page->song(), 0), QStringList{"0+1:60"});
    ops().handleRemoveManualNoteAt(0, 1.5);
    // By now beats 1 to 4 are all free, but only the rest that was hit is swallowed: the note
    // grows from one beat to two, not to four.
    EXPECT_EQ(notesOf(page->song(), 0), QStringList{"0+2:60"}) << "the rest of beat 2 went to the note before it";
    EXPECT_EQ(undoDepth(), 2u);
}

TEST_F(ChordNoteOpsTest, ARestWithoutANoteBeforeItStaysAndSaysWhy)
{
    startWith(songOf({barWith({}, {noteAt(1, 3, 60)})}));
    // Beat 0.5 lies in the rest before the first note, so no note can be lengthened over it; the
    // song stays and the user gets a message.
    ops().handleRemoveManualNoteAt(0, 0.5);
    EXPECT_EQ(notesOf(page->song(), 0), QStringList{"1+3:60"});
    EXPECT_FALSE(page->history().canUndo());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text,
              QStringLiteral("Diese Pause lässt sich nicht löschen: davor steht keine Note, die sie schlucken könnte."));
    EXPECT_EQ(messages.messages[0].duration, std::chrono::milliseconds(3000));
}

TEST_F(ChordNoteOpsTest, TogglingABowGivesATieToAnEqualPitchASlurToAnotherAndNoneAgain)
{
    startWith(songOf({barWith({chordAt(0, 4, "C")}, {noteAt(0, 2, 60), noteAt(2, 1, 60), noteAt(3, 1, 64)})}));
    // A beat inside the note finds it as well as its start does: 0.5 means the first note and 2.0
    // the second. The next note's pitch decides the bow: 60 to 60 is a tie, 60 to 64 a slur.
    ops().handleToggleTieAt(0, 0.5);
    ops().handleToggleTieAt(0, 2.0);
    const auto& notes = page->song().bars[0]->notes;
    EXPECT_EQ(notes[0].bowToNext, BowToNext::tie);
    EXPECT_EQ(notes[1].bowToNext, BowToNext::slur);
    ops().handleToggleTieAt(0, 0.0);
    // Read from the page again, since songs are const and an edit gives the page a new one; the
    // reference above still shows the state before it.
    EXPECT_EQ(page->song().bars[0]->notes[0].bowToNext, BowToNext::none);
    EXPECT_EQ(undoDepth(), 3u);
}

TEST_F(ChordNoteOpsTest, WithoutANoteTheChordsBowToggles)
{
    startWith(songOf({barWith({chordAt(0, 2, "C"), chordAt(2, 2, "C")})}));
    // The bar has no notes, so the bow goes to the chord under beat 0.5; where notes exist, as in
    // the test before, they take it.
    ops().handleToggleTieAt(0, 0.5);
    EXPECT_EQ(page->song().bars[0]->chordBars[0].bowToNext, BowToNext::tie);
    ops().handleToggleTieAt(0, 0.5);
    EXPECT_EQ(page->song().bars[0]->chordBars[0].bowToNext, BowToNext::none);
}

}  // namespace

}  // namespace chord_note_ops_test
