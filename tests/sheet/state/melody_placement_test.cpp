// Writing a note into a bar: the barline, the next bar's chords and notation, bows that stop fitting,
// and the pitch of a staff step.

#include "melody_fixture.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace melody_placement_test {

using namespace melody_support;

namespace {

class MelodyPlacementTest : public MelodyFixture {};

// The expected strings read start+length:pitch, with ~ for a tie to the next note and r in place
// of the pitch for a rest.
struct BarlineCase {
    const char* name;
    std::vector<BarSpec> bars;
    Note note;
    QStringList bar0;
    QStringList bar1;  // empty when the song has one bar
};

TEST_F(MelodyPlacementTest, ANoteLongerThanTheRoomLeftAtTheBarline)
{
    // Bars have four beats, so a note at 3.5 has 0.5 beat of room: of a quarter, 0.5 stays tied
    // and 0.5 goes to beat 0 of the next bar. At 3.875 the room is 0.125 beat and the whole note
    // is refused, tail included. In the last case the tail fills beats 0 to 2, which removes the
    // 67 and leaves the 69 that starts where the tail ends.
    const std::vector<BarlineCase> cases = {
        {"ending within 1e-4 past the barline: written as it is", {{}, {}}, noteAt(3, 1.00005, 60),
         {"3+1.00005:60"}, {}},
        {"a head of an eighth: nothing", {{}, {}}, noteAt(3.875, 1, 60), {}, {}},
        {"a quarter half a beat before the barline: two tied eighths", {{}, {}}, noteAt(3.5, 1, 60), {"3.5+0.5:60~"},
         {"0+0.5:60"}},
        {"a half before a hidden bar: cut, no tie", {{}, hiddenBar()}, noteAt(3.5, 2, 60), {"3.5+0.5:60"}, {}},
        {"in the last bar: cut, no tie", {{}}, noteAt(3.5, 2, 60), {"3.5+0.5:60"}, {}},
        {"a tail of 0.2 beat: cut, no tie", {{}, {}}, noteAt(3, 1.2, 60), {"3+1:60"}, {}},
        {"the tail replaces what it covers in the next bar", {{}, notesBar({noteAt(0, 2, 67), noteAt(2, 1, 69)})},
         noteAt(2, 4, 60), {"2+2:60~"}, {"0+2:60", "2+1:69"}},
    };
    for (const BarlineCase& c : cases) {
        SCOPED_TRACE(c.name);
        startWith(songOf(c.bars));
        melody().applyManualNoteInBar(0, c.note);
        EXPECT_EQ(notesOf(page->song(), 0), c.bar0);
        // A song of one bar has no bars[1] to read.
        if (page->song().bars.size() > 1)
            EXPECT_EQ(notesOf(page->song(), 1), c.bar1);
        // An empty first bar marks the refused note, which must leave no undo step. Otherwise head
        // and tail share a step, so one undo takes back both.
        EXPECT_EQ(undoDepth(), c.bar0.isEmpty() ? 0u : 1u) << "one commit for both bars";
        // The page is torn down between cases, since the undo depth expected above is that of a
        // single write.
        page->dispose();
        page.reset();
    }
}

TEST_F(MelodyPlacementTest, ATailTakesTheNextBarsChordsUnderItAndTheChordAtTheStartReachesOver)
{
    startWith(songOf({chordBar({chordAt(0, 2, "C"), chordAt(2, 2, "F")}),
                      chordBar({chordAt(0, 1, "G"), chordAt(1, 1.1, "Am"), chordAt(2.1, 1.9, "E")})}));
    // A whole note from beat 2: its tail of 2 beats takes G and would leave Am a 0.1 stub.
    melody().applyManualNoteInBar(0, noteAt(2, 4, 60));
    // F started at beat 2 together with the note, so it grows from 2 beats to 4 and runs past the
    // end of its bar to cover the tail.
    EXPECT_EQ(chordsOf(page->song(), 0), (QStringList{"C 0+2", "F 2+4"}));
    // Am ran from 1 to 2.1 and goes rather than being shortened to 2 to 2.1. E keeps its start at
    // 2.1; it is not pulled forward to beat 2.
    EXPECT_EQ(chordsOf(page->song(), 1), (QStringList{"E 2.1+1.9"}));
    EXPECT_EQ(notesOf(page->song(), 1), QStringList{"0+2:60"});
}

TEST_F(MelodyPlacementTest, ATailMakesTheNextBarShowItsNotes)
{
    struct Case {
        const char* name;
        BarShowNotation own;
        bool globalB;  // the mode-B notation setting before
        BarShowNotation ownAfter;
    };
    const Case cases[] = {
        {"off turns on", BarShowNotation::off, false, BarShowNotation::on},
        {"on stays", BarShowNotation::on, false, BarShowNotation::on},
        {"inheriting an on setting stays", BarShowNotation::inheritFromGlobal, true,
         BarShowNotation::inheritFromGlobal},
        {"inheriting an off setting switches the setting on", BarShowNotation::inheritFromGlobal, false,
         BarShowNotation::inheritFromGlobal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings outlive the page, and the last case switches one of them on, so both are
        // set afresh before each page starts.
        modeB();
        settings.setShowNotationInModeB(c.globalB);
        settings.setShowNotationInModeA(false);
        startWith(songOf({{}, notationBar(c.own)}));
        melody().applyManualNoteInBar(0, noteAt(3, 2, 60));
        EXPECT_EQ(page->song().bars[1]->showNotation, c.ownAfter);
        // A bar with its own on or off leaves the setting as it was. An inheriting bar can show
        // the tail only through the setting, so there it must end up on.
        EXPECT_EQ(settings.settings().showNotationInModeB, c.globalB || c.own == BarShowNotation::inheritFromGlobal);
        EXPECT_FALSE(settings.settings().showNotationInModeA) << "the other mode's setting stays";
        page->dispose();
        page.reset();
    }
}

TEST_F(MelodyPlacementTest, ATieOverTheBarlineLastsOnlyWhileItStillFits)
{
    startWith(songOf({notesBar({tiedTo(noteAt(3, 1, 60))}), notesBar({noteAt(0, 1, 60)})}));
    // The write goes to bar 1 while the tie sits in bar 0, so writing a bar must also check the
    // bow that leads into it.
    melody().applyManualNoteInBar(1, noteAt(0, 1, 60));
    EXPECT_EQ(notesOf(page->song(), 0), QStringList{"3+1:60~"}) << "the same pitch at beat 0 keeps it";
    melody().applyManualNoteInBar(1, noteAt(0, 1, 62));
    EXPECT_EQ(notesOf(page->song(), 0), QStringList{"3+1:60"}) << "another pitch ends it";
}

TEST_F(MelodyPlacementTest, NotesSplitOrCutAtTheBarlineAreNotSelectedInNoteEditMode)
{
    startWith(songOf({{}, {}}));
    tab.noteEditModeController.activate();
    // Half a beat stays in bar 0 and half goes to bar 1. A note that fits is selected in this
    // mode; one that was split is not.
    melody().handleAddManualNote(0, noteAt(3.5, 1, 60));
    EXPECT_EQ(notesOf(page->song(), 1), QStringList{"0+0.5:60"});
    EXPECT_FALSE(selectedNote());
    // Bar 1 is the last bar, so the 0.75 beat is cut to the 0.5 left and the other 0.25 is lost.
    melody().handleAddManualNote(1, noteAt(3.5, 0.75, 60));
    EXPECT_EQ(notesOf(page->song(), 1), (QStringList{"0+0.5:60", "3.5+0.5:60"}));
    EXPECT_FALSE(selectedNote());
}

TEST_F(MelodyPlacementTest, AWriteClearsTheChordAndBarSelectionAndMarksItsBar)
{
    startWith(songOf({chordBar({chordAt(0, 4, "C")}), {}}));
    // The selection starts in bar 0 and the write goes to bar 1, so the mark on the current bar is
    // seen to move.
    page->setSingleSelection(0, 0);
    melody().applyManualNoteInBar(1, noteAt(0, 1, 60));
    EXPECT_TRUE(page->selection().selectedChords.empty());
    EXPECT_FALSE(page->selection().primaryChord);
    EXPECT_EQ(page->selection().currentBar, 1);
}

TEST_F(MelodyPlacementTest, ARestIsCutAtTheBarlineAndAShortOneDropped)
{
    startWith(songOf({{}, {}}));
    melody().applyManualNoteInBar(0, restAt(3, 2));
    EXPECT_EQ(notesOf(page->song(), 0), QStringList{"3+1:r"});
    melody().applyManualNoteInBar(1, restAt(3.95, 1));
    // Besides the dropped rest, which had 0.05 beat of room, this shows that the beat cut from the
    // first rest was not carried over the barline.
    EXPECT_TRUE(notesOf(page->song(), 1).isEmpty());
    EXPECT_EQ(undoDepth(), 1u);
}

TEST_F(MelodyPlacementTest, ThePitchOfAStaffStep)
{
    struct Case {
        const char* name;
        int flats;
        AccidentalDisplayMode mode;
        std::vector<ChordBar> chords;
        // The loop asks only whether this is set; the sharp itself comes from cycling the
        // accidental once.
        std::optional<int> cursorSharp;  // a sharp chosen at the cursor on step 0
        int expected;
    };
    // Step 0 of the treble staff is B 71, so a flat gives 70 and a sharp 72. Key based, a B in the
    // chord outranks the flat of the key; chord based, the key signature has no say even where
    // there is no chord.
    const std::vector<Case> cases = {
        {"a forced sharp at the cursor", 0, AccidentalDisplayMode::keyBased, {}, 1, 72},
        {"one flat in the key", 1, AccidentalDisplayMode::keyBased, {}, std::nullopt, 70},
        {"one flat, a chord holding B", 1, AccidentalDisplayMode::keyBased, {chordAt(0, 4, "G")}, std::nullopt, 71},
        {"chord based, no chord", 1, AccidentalDisplayMode::chordBased, {}, std::nullopt, 71},
        {"chord based, a B flat chord", 1, AccidentalDisplayMode::chordBased, {chordAt(0, 4, "Bb")}, std::nullopt, 70},
        {"N.C. is no chord", 0, AccidentalDisplayMode::chordBased, {chordAt(0, 4, "N.C.")}, std::nullopt, 71},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.setAccidentalDisplayMode(c.mode);
        // The shared song is const, so a copy gets the key signature and is wrapped again.
        Song song = *songOf({chordBar(c.chords)});
        song.keySigFlats = c.flats;
        startWith(std::make_shared<const Song>(std::move(song)));
        if (c.cursorSharp) {
            compassAt(0, 1.0, 0);
            melody().cycleCursorAccidental(*cursor());
        }
        // The arguments are bar, step and beat, whereas compassAt above takes bar, beat and step.
        // Both name beat 1 and step 0, as the forced accidental belongs to the cursor's place.
        EXPECT_EQ(melody().resolvePlacedPitch(0, 0, 1.0), c.expected);
        page->dispose();
        page.reset();
    }
}

TEST_F(MelodyPlacementTest, StepsBeyondTheStaffAreHeldAtItsEdges)
{
    startWith(emptyBars(1));
    EXPECT_EQ(melody().resolvePlacedPitch(0, 12, 0.0), 84) << "treble: step 8 is the top";
    // Step -14 is held at step -10, which is F 53.
    EXPECT_EQ(melody().resolvePlacedPitch(0, -14, 0.0), 53);
    page->dispose();
    startWith(songOf({{}}, Clef::bass));
    // The top step depends on the clef of the running song, so it has to be asked for after the
    // start.
    EXPECT_EQ(melody().kMaxNoteStep(), 9);
    EXPECT_EQ(melody().resolvePlacedPitch(0, 12, 0.0), 65) << "bass: step 9 is the top";
    EXPECT_EQ(melody().resolvePlacedPitch(0, 0, 0.0), 50);
}

}  // namespace

}  // namespace melody_placement_test
