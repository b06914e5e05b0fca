// The keyboard on the melody: Enter, the arrows on a selected note, note values, the dot, Delete,
// forced accidentals and triplets entered slot by slot.

#include "melody_fixture.h"

#include "model/staff_pitch.h"
#include "sheet/state/sheet_keys.h"

#include <functional>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace melody_keys_test {

using namespace melody_support;

namespace {

// Plays the keyboard's part on a melody and compares the notes, the selection, the cursor and the
// undo depth afterwards. Most tests run intents directly, and the last one sends real key strokes
// through the shortcut handling. What a key does depends on the anchor: a selected note is moved,
// lengthened or released, a free cursor is where notes are written. Table tests dispose of the
// page and start another song for each case, while the settings live on, so values a case changes
// have to be set again. Triplet roll-backs wait for the scheduler, which is flushed by hand.
class MelodyKeysTest : public MelodyFixture {
public:
    // Goes through the page's key handling, so the chosen input scheme decides what the key means.
    // The helpers below skip that and run the intent itself. The result tells whether the page
    // took the key.
    bool press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        KeyStroke s;
        s.key = key;
        s.modifiers = modifiers;
        return page->handleShortcut(s);
    }
    // One intent covers all uses of Enter: with a selected note it commits and releases it, with a
    // cursor it writes a note or selects the one already there.
    void enter() { page->runIntent(CommitNoteMoveIntent{}); }
    // The arguments fill the intent in order. "group" is Shift+Alt, which takes a whole triplet
    // along in pitch, and "fine" is Shift, which moves by a quarter of a beat.
    void arrow(int dx, int dy, bool group = false, bool fine = false) { page->runIntent(MoveNoteIntent{dx, dy, group, fine}); }
    // The indices are not checked, so the note must exist. The song is read anew on each call,
    // which matters because an edit may replace the bar.
    const Note& noteOf(int bar, int index) const { return page->song().bars[size_t(bar)]->notes[size_t(index)]; }
};

// ---------------------------------------------------------------- Enter at the cursor

TEST_F(MelodyKeysTest, EnterWritesANoteAndTheCursorMovesToItsEnd)
{
    startWith(emptyBars(3));
    // compassAt switches the mode on directly, so no mode B is needed as it is for a request on
    // the tools bus. A quarter at 3.0 ends at 4.0, exactly on the barline.
    compassAt(0, 3.0, 1);
    enter();
    EXPECT_EQ(notesOf(page->song(), 0), QStringList{"3+1:72"});
    EXPECT_EQ(cursor(), (CompassCursor{1, 0.0, 1})) << "the note reaches the barline: the next bar";
    EXPECT_FALSE(selectedNote());
    compassAt(2, 3.0, 1);
    enter();
    EXPECT_EQ(cursor(), (CompassCursor{2, 4.0 - 1e-4, 1})) << "the last bar keeps it before its end";
    EXPECT_EQ(undoDepth(), 2u);
}

TEST_F(MelodyKeysTest, EnterFindsANoteWithinOneHundredthOfABeat)
{
    struct Case {
        const char* name;
        double start;
        bool matched;
    };
    // The cursor stands at 1.0 and the limit is 0.01: a note 0.005 away counts as the same place,
    // one 0.02 away does not.
    const Case cases[] = {{"0.005 away", 1.005, true}, {"0.02 away", 1.02, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startWith(songOf({notesBar({noteAt(c.start, 0.5, 72)})}));
        // The same value as the note's length, so selecting it changes nothing, and its start must
        // stay at 1.005 instead of snapping to the cursor.
        settings.setActiveNote(0.5);
        compassAt(0, 1.0, 1);
        enter();
        if (c.matched) {
            EXPECT_EQ(selectedNote(), (NoteRef{0, 0}));
            EXPECT_EQ(page->song().bars[0]->notes.size(), 1u);
            EXPECT_DOUBLE_EQ(noteOf(0, 0).startBeat, c.start);
        } else {
            EXPECT_FALSE(selectedNote());
            // The new note spans 1.0 to 1.5 and overlaps the old one from 1.02 to 1.52, which
            // therefore goes, although it was too far away to be selected.
            EXPECT_EQ(notesOf(page->song(), 0), QStringList{"1+0.5:72"}) << "the new note took the old one's place";
        }
        page->dispose();
        page.reset();
    }
}

TEST_F(MelodyKeysTest, EnterOnANoteOfTheCursorsPitchSelectsItAndGivesItTheActiveValue)
{
    startWith(songOf({notesBar({noteAt(0, 1, 72), noteAt(1, 1, 74)})}));
    // Differs from the note's quarter on purpose. Selecting then also shortens it from 1 to 0.5,
    // which is the one undo step counted below, and the neighbour at beat 1 stays put.
    settings.setActiveNote(0.5);
    compassAt(0, 0.0, 1);
    enter();
    EXPECT_EQ(selectedNote(), (NoteRef{0, 0}));
    EXPECT_FALSE(cursor());
    EXPECT_EQ(notesOf(page->song(), 0), (QStringList{"0+0.5:72", "1+1:74"}));
    EXPECT_EQ(undoDepth(), 1u);
}

// The compass cursor taken from a note stands on the step the sheet writes that note on, with the
// key and the chord at its start, so that Enter after a note repeats the pitch the musician sees. A
// note is placed as a click places it and is selected; Enter lets it go (the cursor after it), Enter
// writes the next note; the cursor put back on the first note's step selects it with Enter, and
// Delete leaves the cursor on that step. Steps count from the middle line: B (71) in the treble clef,
// D (50) in the bass clef.
TEST_F(MelodyKeysTest, TheCursorAfterANoteStandsWhereTheNoteIsWrittenInEveryKey)
{
    // The same key can be written on two steps, and the table picks pitches where a wrong spelling
    // shows. Pitch 70 as B flat is step 0 but as A sharp would be -1; 63 as E flat is -4 but as D
    // sharp would be -5.
    const struct Case {
        const char* name;
        Clef clef;
        int sharps;
        int flats;
        const char* chord;  // over the whole bar; empty for none
        AccidentalDisplayMode mode;
        int pitch;
        int step;
    } cases[] = {
        {"D flat major: B flat on the middle line", Clef::violin, 0, 5, "", AccidentalDisplayMode::keyBased, 70, 0},
        {"F major: B flat on the middle line", Clef::violin, 0, 1, "", AccidentalDisplayMode::keyBased, 70, 0},
        {"D flat major under G flat: G flat on the G space", Clef::violin, 0, 5, "Gb", AccidentalDisplayMode::keyBased,
         66, -2},
        {"C major under E flat: E flat on the E line", Clef::violin, 0, 0, "Eb", AccidentalDisplayMode::keyBased, 63,
         -4},
        {"G major under B flat: B flat on the middle line", Clef::violin, 1, 0, "Bb", AccidentalDisplayMode::keyBased,
         70, 0},
        {"E major: G sharp on the G space", Clef::violin, 4, 0, "", AccidentalDisplayMode::keyBased, 68, -2},
        {"D major under F sharp minor: C sharp on the C space", Clef::violin, 2, 0, "F#m",
         AccidentalDisplayMode::keyBased, 73, 1},
        {"D flat major in the bass clef: B flat on the B line", Clef::bass, 0, 5, "", AccidentalDisplayMode::keyBased,
         46, -2},
        {"spelled by the chords, under E flat: E flat on the E line", Clef::violin, 0, 3, "Eb",
         AccidentalDisplayMode::chordBased, 63, -4},
        {"C major: B on the middle line", Clef::violin, 0, 0, "", AccidentalDisplayMode::keyBased, 71, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first round has no page yet. Later ones dispose of the old page before the next song
        // starts.
        if (page)
            page->dispose();
        settings.setAccidentalDisplayMode(c.mode);
        const QString chord = QString::fromLatin1(c.chord);
        // A song is shared as const, so the key signature is set on a copy, which is then wrapped
        // again for startWith.
        Song song = *songOf({chord.isEmpty() ? BarSpec{} : chordBar({chordAt(0.0, 4.0, chord)}), BarSpec{}}, c.clef);
        song.keySigSharps = c.sharps;
        song.keySigFlats = c.flats;
        startWith(std::make_shared<const Song>(std::move(song)));
        // The mode has to be on before the note is placed; the check after the placing relies on
        // the note being selected.
        tab.noteEditModeController.activate();
        melody().handleAddManualNote(0, noteAt(0.0, 1.0, c.pitch));
        ASSERT_EQ(selectedNote(), (NoteRef{0, 0}));

        // Releases the note, and the cursor goes to beat 1.0 on the step the note is written on.
        // The Enter after the check writes a quarter there, and its pitch comes out equal just if
        // step, key and chord were read the same way both times.
        enter();
        ASSERT_TRUE(cursor());
        EXPECT_EQ(cursor()->step, c.step);
        enter();
        const QString one = QStringLiteral("0+1:%1").arg(c.pitch);
        const QString two = QStringLiteral("1+1:%1").arg(c.pitch);
        EXPECT_EQ(notesOf(page->song(), 0), (QStringList{one, two})) << "the next note repeats the pitch";

        compassAt(0, 0.0, c.step);
        enter();
        EXPECT_EQ(selectedNote(), (NoteRef{0, 0})) << "the note under the cursor's step is selected";
        EXPECT_EQ(notesOf(page->song(), 0), (QStringList{one, two}));
        // Removes just the selected first note. The second one keeps its place at beat 1, and the
        // cursor returns to beat 0.0 on the written step.
        EXPECT_TRUE(page->songForm().handleDeleteKey());
        EXPECT_EQ(notesOf(page->song(), 0), QStringList{two});
        EXPECT_EQ(cursor(), (CompassCursor{0, 0.0, c.step}));
    }
}

TEST_F(MelodyKeysTest, EnterOnATripletNoteOnAnotherStep)
{
    struct Case {
        const char* name;
        double active;
        QString expected;  // the triplet note's
        bool selected;
    };
    // A quarter triplet puts three notes into two beats, so each lasts 2/3. The active value is
    // compared with the triplet's basic value of 1.0, not with that sounding length.
    const Case cases[] = {
        {"a quarter triplet while quarters are active takes the cursor's pitch", 1.0, "0+0.666667:76", false},
        {"while eighths are active it is only selected", 0.5, "0+0.666667:72", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startWith(songOf({notesBar({tripletNote(0, 0, 1.0, 72), tripletNote(0, 1, 1.0, 72),
                                     tripletNote(0, 2, 1.0, 72)})}));
        settings.setActiveNote(c.active);
        // Step 3 counts from B 71 over C 72 and D 74 to E 76, so the cursor is off the triplet's
        // own pitch of 72.
        compassAt(0, 0.0, 3);  // E 76
        enter();
        EXPECT_EQ(notesOf(page->song(), 0).value(0), c.expected);
        EXPECT_EQ(page->song().bars[0]->notes.size(), 3u) << "the triplet stays whole";
        EXPECT_EQ(selectedNote().has_value(), c.selected);
        // Selection and cursor exclude each other in both cases: either the note was selected and
        // the cursor is gone, or the pitch was replaced and nothing is selected.
        EXPECT_EQ(cursor().has_value(), !c.selected) << "a replaced pitch leaves the cursor where it is";
        page->dispose();
        page.reset();
    }
}

TEST_F(MelodyKeysTest, EnterOnARestWritesTheNoteOverIt)
{
    // The rest lasts two beats and the new note one. The rest goes as a whole, and no shorter rest
    // is stored for beat 1.
    startWith(songOf({notesBar({restAt(0, 2)})}));
    compassAt(0, 0.0, 0);
    enter();
    EXPECT_EQ(notesOf(page->song(), 0), QStringList{"0+1:71"});
    EXPECT_EQ(cursor(), (CompassCursor{0, 0.0, 0})) << "the cursor stays on a replaced note";
}

// ---------------------------------------------------------------- moving the selected note

TEST_F(MelodyKeysTest, ArrowsMoveTheSelectedNoteAndAllMovesOfOneSelectionAreOneStep)
{
    // Stops every half beat: two Rights take the note from 1 over 1.5 to 2.
    settings.setSubdivisionsPerBeat(2);
    startWith(songOf({chordBar({chordAt(0, 4, "C")}, {noteAt(1, 1, 72)})}));
    tab.noteEditModeController.activate();
    melody().setSelectedNote(NoteRef{0, 0});
    arrow(1, 0);
    arrow(1, 0);
    arrow(0, 1);
    EXPECT_EQ(notesOf(page->song(), 0), QStringList{"2+1:74"}) << "C 72 one step up is D 74";
    // The moves of one selection share a single history entry, whether they go in time or in
    // pitch. The fine move below joins it as well, so the depth remains 1.
    EXPECT_EQ(undoDepth(), 1u);
    EXPECT_EQ(engine.previewedKeys.back(), 74);
    arrow(1, 0, false, true);
    EXPECT_EQ(notesOf(page->song(), 0), QStringList{"2.25+1:74"}) << "Shift: a quarter of a beat";
    EXPECT_EQ(undoDepth(), 1u);
}

TEST_F(MelodyKeysTest, TheMovesOfASelectedNoteStartANewStepAfterAnUndoARedoOrAnotherEdit)
{
    // D 62 goes up to E 64, something happens to the history, then down one step. The note stays
    // selected throughout: only the history changed under it.
    struct Case {
        const char* name;
        std::function<void()> between;
        int secondMoveTo;     // pitch after the second move (and after a redo, which has nothing to do)
        int undoneTo;         // pitch after one Ctrl+Z
        size_t chordsOfBar2;  // after that Ctrl+Z
    };
    // Traced for the undo: 62 goes up to 64, the undo brings 62 back, down gives 60, and one more
    // undo must return to 62. In the other two cases the second move starts from 64 and goes to
    // 62, so its undo returns to 64.
    const std::vector<Case> cases = {
        {"an undo", [this] { page->undo(); }, 60, 62, 0},
        {"an undo and a redo",
         [this] {
             page->undo();
             page->redo();
         },
         62, 64, 0},
        {"a chord typed into the next bar",
         [this] {
             // Bars are shared as const, so the chord is put into a copy that then replaces the
             // bar through the page, which makes it an edit with its own undo step.
             Bar next = *page->song().bars[1];
             next.chordBars = {chordAt(0, 4, "F")};
             page->updateBar(1, std::make_shared<const Bar>(next));
         },
         62, 64, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startWith(songOf({chordBar({chordAt(0, 4, "C")}, {noteAt(0, 1, 62)}), chordBar({})}));
        tab.noteEditModeController.activate();
        melody().setSelectedNote(NoteRef{0, 0});
        arrow(0, 1);
        ASSERT_EQ(noteOf(0, 0).pitchMidi, 64);
        // Runs between the two arrows while the note stays selected. If the second arrow were
        // still merged into the first one's entry, one undo would take back too much.
        c.between();
        ASSERT_EQ(selectedNote(), (NoteRef{0, 0}));
        arrow(0, -1);
        EXPECT_EQ(noteOf(0, 0).pitchMidi, c.secondMoveTo);
        EXPECT_FALSE(page->history().canRedo()) << "a new edit leaves nothing to redo";
        // Expected to do nothing: the second move has emptied the redo list, so the pitch must be
        // the same before and after.
        page->redo();
        EXPECT_EQ(noteOf(0, 0).pitchMidi, c.secondMoveTo);
        page->undo();
        EXPECT_EQ(noteOf(0, 0).pitchMidi, c.undoneTo) << "one Ctrl+Z takes back the second move alone";
        EXPECT_EQ(page->song().bars[1]->chordBars.size(), c.chordsOfBar2);
        page->dispose();
        page.reset();
    }
}

TEST_F(MelodyKeysTest, EnterCuttingAfterAnotherEditTakesAStepOfItsOwn)
{
    settings.setSubdivisionsPerBeat(2);
    startWith(songOf({notesBar({noteAt(0, 2, 60), noteAt(2, 1, 62)}), chordBar({})}));
    tab.noteEditModeController.activate();
    melody().setSelectedNote(NoteRef{0, 1});
    // Moves the note from 2 to 1.5 while the first one still lasts until 2, which leaves an
    // overlap for Enter to cut.
    arrow(-1, 0);
    ASSERT_EQ(notesOf(page->song(), 0), (QStringList{"0+2:60", "1.5+1:62"}));
    Bar next = *page->song().bars[1];
    next.chordBars = {chordAt(0, 4, "F")};
    page->updateBar(1, std::make_shared<const Bar>(next));
    // Without an edit in between, the cut would join the step of the move. Here the chord was
    // typed after the move, so joining would mix the cut with an older entry.
    enter();
    ASSERT_EQ(notesOf(page->song(), 0), (QStringList{"0+1.5:60", "1.5+1:62"}));
    page->undo();
    EXPECT_EQ(notesOf(page->song(), 0), (QStringList{"0+2:60", "1.5+1:62"})) << "the cut alone is taken back";
    EXPECT_EQ(page->song().bars[1]->chordBars.size(), 1u);
}

TEST_F(MelodyKeysTest, AMoveOutOfTheBarIsShortenedToItsEdgeOrDropped)
{
    settings.setSubdivisionsPerBeat(2);
    startWith(songOf({notesBar({noteAt(3, 1, 72)})}));
    tab.noteEditModeController.activate();
    melody().setSelectedNote(NoteRef{0, 0});
    // The note already ends on the barline at 3 + 1 = 4, so the half beat is shortened to nothing.
    // The fine move below meets the same edge.
    arrow(1, 0);
    EXPECT_EQ(notesOf(page->song(), 0), QStringList{"3+1:72"});
    EXPECT_FALSE(page->history().canUndo()) << "no move, no step";
    page->runIntent(MoveNoteIntent{.dx = 1, .fine = true});
    EXPECT_FALSE(page->history().canUndo());
}

TEST_F(MelodyKeysTest, AtTheTopStepThePitchStaysButTheMoveCounts)
{
    startWith(songOf({notesBar({noteAt(0, 1, 84)})}));
    std::vector<Note> notes = page->song().bars[0]->notes;
    // Zero is a forced natural, which is different from no forced accidental at all. The note has
    // to go back into the bar through the melody, since only a copy was changed.
    notes[0].forcedAcc = 0;
    page->melody().applyManualNoteInBar(0, notes[0]);
    tab.noteEditModeController.activate();
    melody().setSelectedNote(NoteRef{0, 0});
    // Taken after the setup, because writing the accidental may itself have added a step.
    const size_t before = undoDepth();
    arrow(0, 1);
    EXPECT_EQ(noteOf(0, 0).pitchMidi, 84);
    EXPECT_FALSE(noteOf(0, 0).forcedAcc) << "a pitch move drops the forced accidental";
    EXPECT_EQ(undoDepth(), before + 1);
}

TEST_F(MelodyKeysTest, UpOnATiedNoteTakesItsTiedNeighbours)
{
    // A tie is marked on the note it leaves from and shown as "~" by notesOf. The first note has
    // no mark, so it is not joined to the selected one even though both have pitch 60.
    startWith(songOf({notesBar({noteAt(0, 2, 60), tiedTo(noteAt(2, 2, 60))}),
                      notesBar({tiedTo(noteAt(0, 1, 60)), noteAt(1, 1, 60)})}));
    tab.noteEditModeController.activate();
    melody().setSelectedNote(NoteRef{0, 1});
    arrow(0, 1);
    EXPECT_EQ(notesOf(page->song(), 0), (QStringList{"0+2:60", "2+2:62~"})) << "not tied to the one before";
    // The tied note over the barline follows, not the one after it, whose tie from it no longer holds.
    EXPECT_EQ(notesOf(page->song(), 1), (QStringList{"0+1:62", "1+1:60"}));
}

TEST_F(MelodyKeysTest, ATripletMovesWholeInTimeAndWithShiftAltInPitch)
{
    settings.setSubdivisionsPerBeat(2);
    startWith(songOf({notesBar({tripletNote(0, 0, 1.0, 72), tripletNote(0, 1, 1.0, 72), tripletNote(0, 2, 1.0, 72)})}));
    tab.noteEditModeController.activate();
    // The middle note is selected to show that a time move takes the notes on both sides along,
    // not just those after it.
    melody().setSelectedNote(NoteRef{0, 1});
    // A plain pitch move changes the selected slot alone, from 72 to 74. With the group flag
    // below, all three go up one step, so the difference between them stays.
    arrow(0, 1);
    EXPECT_EQ(notesOf(page->song(), 0), (QStringList{"0+0.666667:72", "0.666667+0.666667:74", "1.33333+0.666667:72"}));
    arrow(0, 1, true);
    EXPECT_EQ(notesOf(page->song(), 0), (QStringList{"0+0.666667:74", "0.666667+0.666667:76", "1.33333+0.666667:74"}));
    // Each start goes up by the same half beat, 0.666667 becoming 1.16667, so the slots keep their
    // spacing of 2/3.
    arrow(1, 0);
    EXPECT_EQ(notesOf(page->song(), 0),
              (QStringList{"0.5+0.666667:74", "1.16667+0.666667:76", "1.83333+0.666667:74"}));
    EXPECT_EQ(selectedNote(), (NoteRef{0, 1}));
}

TEST_F(MelodyKeysTest, AMovedNoteOverlapsUntilEnterCutsTheOtherOne)
{
    settings.setSubdivisionsPerBeat(2);
    startWith(songOf({notesBar({noteAt(0, 2, 60), noteAt(2, 1, 62)})}));
    tab.noteEditModeController.activate();
    melody().setSelectedNote(NoteRef{0, 1});
    // Two moves of half a beat bring the note from 2 to 1, into the middle of the half note that
    // begins at 0.
    arrow(-1, 0);
    arrow(-1, 0);
    EXPECT_EQ(notesOf(page->song(), 0), (QStringList{"0+2:60", "1+1:62"})) << "the overlap stays while moving";
    enter();
    // Same count, same index: the half note is still cut to a quarter.
    EXPECT_EQ(notesOf(page->song(), 0), (QStringList{"0+1:60", "1+1:62"}));
    EXPECT_FALSE(selectedNote());
    // The cursor stands at the moved note's end, 1 + 1 = 2, on that note's step.
    EXPECT_EQ(cursor(), (CompassCursor{0, 2.0, staffStepFromMidi(62)}));
    EXPECT_EQ(undoDepth(), 1u) << "the commit adds no step";
    // A single undo takes back both moves and the cut, so the half note is whole again and the
    // other note is back at 2.
    page->undo();
    EXPECT_EQ(notesOf(page->song(), 0), (QStringList{"0+2:60", "2+1:62"}));
}

// ---------------------------------------------------------------- values and the dot

TEST_F(MelodyKeysTest, ValueKeysSetValueAndGridEndTripletEntryAndLengthenTheSelectedNote)
{
    startWith(songOf({notesBar({noteAt(0, 1, 60)})}));
    struct Case {
        double value;
        double grid;
    };
    // Short values get a grid fine enough to hold them: a sixteenth needs 4 stops a beat, an
    // eighth 2. A whole note would work out at less than one stop per beat, but the grid stays at
    // 2.
    const Case cases[] = {{0.25, 4.0}, {0.5, 2.0}, {4.0, 2.0}};
    for (const Case& c : cases) {
        // Armed anew in each round, since the value key before it has already put the ratio back
        // to 1.
        settings.setActiveTupletRatio(3);
        page->runIntent(SetNoteValueIntent{c.value});
        EXPECT_DOUBLE_EQ(settings.settings().activeNoteValue, c.value);
        EXPECT_DOUBLE_EQ(settings.settings().subdivisionsPerBeat, c.grid) << c.value;
        EXPECT_EQ(settings.settings().activeTupletRatio, 1);
    }
    EXPECT_FALSE(page->history().canUndo()) << "settings only";
    tab.noteEditModeController.activate();
    melody().setSelectedNote(NoteRef{0, 0});
    // A selected note follows the value key at once and stays selected; with nothing selected, the
    // keys above touched settings alone.
    page->runIntent(SetNoteValueIntent{2.0});
    EXPECT_EQ(notesOf(page->song(), 0), QStringList{"0+2:60"});
    EXPECT_EQ(selectedNote(), (NoteRef{0, 0}));
    EXPECT_EQ(undoDepth(), 1u);
}

TEST_F(MelodyKeysTest, TheStepKeys)
{
    startWith(songOf({notesBar({noteAt(0, 0.5, 60), noteAt(1, 0.25, 62), noteAt(2, 2, 64)}), notesBar({noteAt(0, 4, 65)})}));
    // Note-edit mode off, the pointer over the eighth: X makes it a quarter.
    melody().setHoveredNote(0, 0);
    // The step counts from the note's own length, 0.5 to 1.0, and the result becomes the active
    // value for the next entry.
    page->runIntent(StepNoteValueIntent{1});
    EXPECT_EQ(notesOf(page->song(), 0).value(0), QStringLiteral("0+1:60"));
    EXPECT_DOUBLE_EQ(settings.settings().activeNoteValue, 1.0);
    // Y on a sixteenth stays a sixteenth; X on a whole stays whole.
    tab.noteEditModeController.activate();
    melody().setSelectedNote(NoteRef{0, 1});
    page->runIntent(StepNoteValueIntent{-1});
    EXPECT_EQ(notesOf(page->song(), 0).value(1), QStringLiteral("1+0.25:62"));
    // The largest value is the upper end of the scale. The note does not change, but the active
    // value still follows it to 4.0.
    melody().setSelectedNote(NoteRef{1, 0});
    page->runIntent(StepNoteValueIntent{1});
    EXPECT_EQ(notesOf(page->song(), 1), QStringList{"0+4:65"});
    EXPECT_DOUBLE_EQ(settings.settings().activeNoteValue, 4.0);
}

TEST_F(MelodyKeysTest, TheDotOnTheSelectedNote)
{
    struct Case {
        const char* name;
        Note note;
        QString expected;
        bool changes;
    };
    // A length is multiplied by 1.5, or loses that again if already dotted, and is then cut to the
    // barline. The half at 1.5 would reach 4.5, so it gets 2.5 beats; the quarter at 3 would get
    // its old length back, which counts as no change.
    const Case cases[] = {
        {"a quarter", noteAt(0, 1, 60), "0+1.5:60", true},
        {"a dotted quarter loses its dot", noteAt(0, 1.5, 60), "0+1:60", true},
        {"a dotted sixteenth", noteAt(0, 0.375, 60), "0+0.25:60", true},
        {"a sixteenth stays", noteAt(0, 0.25, 60), "0+0.25:60", false},
        {"a quarter on the last beat: cut to the barline, no change", noteAt(3, 1, 60), "3+1:60", false},
        {"a half at 1.5: cut to the barline", noteAt(1.5, 2, 60), "1.5+2.5:60", true},
        {"a triplet note stays", tripletNote(0, 0), "0+0.666667:60", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startWith(songOf({notesBar({c.note})}));
        tab.noteEditModeController.activate();
        melody().setSelectedNote(NoteRef{0, 0});
        page->runIntent(DotNoteIntent{});
        EXPECT_EQ(notesOf(page->song(), 0), QStringList{c.expected});
        // An unchanged length must not leave an empty entry in the history.
        EXPECT_EQ(undoDepth(), c.changes ? 1u : 0u);
        EXPECT_EQ(selectedNote(), (NoteRef{0, 0})) << "it stays selected";
        page->dispose();
        page.reset();
    }
}

TEST_F(MelodyKeysTest, TheDotAtTheCursorTakesTheNoteEndingThereAndTheCursorFollows)
{
    startWith(songOf({notesBar({noteAt(0, 1, 60)})}));
    // The cursor stands where the note ends, 0 + 1. The dot moves that end to 1.5, and the cursor
    // goes with it, so the next Enter does not write into the lengthened note.
    compassAt(0, 1.0, 0);
    page->runIntent(DotNoteIntent{});
    EXPECT_EQ(notesOf(page->song(), 0), QStringList{"0+1.5:60"});
    EXPECT_EQ(cursor(), (CompassCursor{0, 1.5, 0}));
}

// ---------------------------------------------------------------- lengths

TEST_F(MelodyKeysTest, ANoteLengthIsHeldBetweenASixteenthAndTheBarline)
{
    startWith(songOf({notesBar({noteAt(0, 1, 60), noteAt(1, 1, 62)}), notesBar({noteAt(3.9, 0.1, 64)})}));
    // The asked length of 0.1 is raised to the lower limit of 0.25. The 10 beats below are cut to
    // the 4 left in the bar, and the note at beat 1, now covered, disappears.
    melody().setNoteLengthBeats(NoteRef{0, 0}, false, 0.1);
    EXPECT_EQ(notesOf(page->song(), 0).value(0), QStringLiteral("0+0.25:60"));
    melody().setNoteLengthBeats(NoteRef{0, 0}, false, 10.0);
    EXPECT_EQ(notesOf(page->song(), 0), QStringList{"0+4:60"});
    // Less than a sixteenth left before the barline: no length fits, nothing happens.
    const size_t before = undoDepth();
    // From 3.9 there is just 0.1 up to the barline. The two limits contradict each other there, so
    // the note keeps its length instead of running over.
    melody().setNoteLengthBeats(NoteRef{1, 0}, false, 1.0);
    EXPECT_EQ(notesOf(page->song(), 1), QStringList{"3.9+0.1:64"});
    EXPECT_EQ(undoDepth(), before);
}

// ---------------------------------------------------------------- undo steps

TEST_F(MelodyKeysTest, UndoStepsPerAction)
{
    struct Case {
        const char* name;
        std::function<void()> act;
        size_t steps;
    };
    // The song holds one quarter B 71 at beat 0, which step 0 at 0.0 hits exactly. Cases that
    // begin by selecting it start at a depth of 0, so whatever is counted comes from the keys
    // after that Enter.
    const std::vector<Case> cases = {
        {"Enter at the cursor placing a note", [this] { compassAt(0, 2.0, 0); enter(); }, 1},
        {"Enter at the cursor replacing a note", [this] { compassAt(0, 0.0, 3); enter(); }, 1},
        {"Enter selecting a note of the active value", [this] { compassAt(0, 0.0, 0); enter(); }, 0},
        {"Enter selecting a note of another value",
         [this] {
             settings.setActiveNote(0.5);
             compassAt(0, 0.0, 0);
             enter();
         },
         1},
        {"three arrows on a selected note",
         [this] {
             compassAt(0, 0.0, 0);
             enter();
             arrow(0, 1);
             arrow(0, 1);
             arrow(1, 0);
         },
         1},
        {"Enter committing a moved note",
         [this] {
             compassAt(0, 0.0, 0);
             enter();
             arrow(0, 1);
             enter();
         },
         1},
        {"a value key with a selected note",
         [this] {
             compassAt(0, 0.0, 0);
             enter();
             page->runIntent(SetNoteValueIntent{2.0});
         },
         1},
        {"value, grid, tuplet and step keys without a note",
         [this] {
             page->runIntent(SetNoteValueIntent{0.5});
             page->runIntent(SetGridIntent{4.0});
             page->runIntent(ToggleTupletIntent{});
             page->runIntent(StepNoteValueIntent{1});
         },
         0},
        {"the dot", [this] { compassAt(0, 1.0, 0); page->runIntent(DotNoteIntent{}); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases change the active value and arm triplets, and the settings outlast the page, so
        // both are put back before each one.
        settings.setActiveNote(1.0);
        settings.setActiveTupletRatio(1);
        startWith(songOf({notesBar({noteAt(0, 1, 71)})}));
        c.act();
        // Runs work put off to the next frame before counting, so that a late roll-back or a
        // second entry would show up in the depth.
        scheduler.flush();
        EXPECT_EQ(undoDepth(), c.steps);
        page->dispose();
        page.reset();
    }
}

// ---------------------------------------------------------------- Delete

TEST_F(MelodyKeysTest, DeleteRemovesTheSelectedNoteItselfAndLeavesTheCursorInItsPlace)
{
    settings.setSubdivisionsPerBeat(2);
    startWith(songOf({notesBar({noteAt(0, 2, 60), noteAt(2, 1, 65)})}));
    tab.noteEditModeController.activate();
    melody().setSelectedNote(NoteRef{0, 1});
    // Two half-beat moves put the note at 1, on top of the half note, and no Enter has cut that
    // overlap yet.
    arrow(-1, 0);
    arrow(-1, 0);
    ASSERT_EQ(notesOf(page->song(), 0), (QStringList{"0+2:60", "1+1:65"}));
    // The half note at 0 also holds beat 1, the moved note's start: the selected note goes, not it.
    EXPECT_TRUE(page->songForm().handleDeleteKey());
    // The half note keeps its two beats: while the notes were moving it was not cut, so there is
    // nothing to restore.
    EXPECT_EQ(notesOf(page->song(), 0), QStringList{"0+2:60"});
    EXPECT_FALSE(selectedNote());
    EXPECT_EQ(cursor(), (CompassCursor{0, 1.0, staffStepFromMidi(65)}));
}

TEST_F(MelodyKeysTest, DeleteAtTheCursorLetsTheNoteBeforeSwallowTheRest)
{
    startWith(songOf({notesBar({noteAt(0, 1, 60), noteAt(3, 1, 62)})}));
    // The gap runs from 1 to 3 and the cursor stands in its first beat. The note before grows to
    // 2, not all the way to the next note at 3.
    compassAt(0, 1.5, 0);
    EXPECT_TRUE(page->songForm().handleDeleteKey());
    EXPECT_EQ(notesOf(page->song(), 0), (QStringList{"0+2:60", "3+1:62"}));
    // Outside note-edit mode the cursor counts for nothing.
    page->exitNoteEditMode();
    EXPECT_FALSE(page->songForm().handleDeleteKey());
}

// ---------------------------------------------------------------- accidentals and names

TEST_F(MelodyKeysTest, HashCyclesTheForcedAccidentalOfTheSelectedNote)
{
    startWith(songOf({notesBar({noteAt(0, 1, 64)})}));
    tab.noteEditModeController.activate();
    melody().setSelectedNote(NoteRef{0, 0});
    const std::pair<int, QString> expected[] = {{65, "E\u266F"}, {63, "E\u266D"}, {64, "E"}, {65, "E\u266F"}};
    // The order is sharp, flat, natural, then sharp again, each counted from the letter E and not
    // from the last pitch: 65, 63, 64, 65. The natural is stored as a forced 0, not as an empty
    // value.
    const int forced[] = {1, -1, 0, 1};
    for (size_t k = 0; k < 4; ++k) {
        ASSERT_TRUE(melody().cycleForcedAccidental());
        EXPECT_EQ(noteOf(0, 0).pitchMidi, expected[k].first);
        EXPECT_EQ(noteOf(0, 0).forcedAcc, forced[k]);
        EXPECT_EQ(page->noteEntry().noteNameFlash->name, expected[k].second);
        EXPECT_EQ(engine.previewedKeys.back(), expected[k].first);
    }
    // Unlike arrow moves, the accidentals chosen on one selection are not merged; each press can
    // be undone by itself.
    EXPECT_EQ(undoDepth(), 4u);
}

TEST_F(MelodyKeysTest, TheFirstHashSkipsAnAccidentalThatWouldNotChangeThePitch)
{
    struct Case {
        const char* name;
        const char* chord;
        int pitch;
        QString name2;
    };
    // Pitch 66 is F sharp under D, where a forced sharp gives 66 again, so the cycle goes on to
    // the flat, 64. Under E flat the same pitch is G flat, and a sharp on G gives 68, a real
    // change, so it is taken first.
    const Case cases[] = {
        {"F# under a chord spelled with sharps becomes F flat", "D", 64, "F\u266D"},
        {"Gb under a chord spelled with flats becomes G sharp", "Eb", 68, "G\u266F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startWith(songOf({chordBar({chordAt(0, 4, c.chord)}, {noteAt(0, 1, 66)})}));
        tab.noteEditModeController.activate();
        melody().setSelectedNote(NoteRef{0, 0});
        melody().cycleForcedAccidental();
        EXPECT_EQ(noteOf(0, 0).pitchMidi, c.pitch);
        EXPECT_EQ(page->noteEntry().noteNameFlash->name, c.name2);
        page->dispose();
        page.reset();
    }
}

TEST_F(MelodyKeysTest, HashFindsNothingOnARestOrAPitchlessNote)
{
    startWith(songOf({notesBar({restAt(0, 1), noteAt(1, 1, std::nullopt)})}));
    // With note-edit mode off the hovered note is the target. Having no pitch to alter, it makes
    // the call return false, and no history entry appears.
    melody().setHoveredNote(0, 0);
    EXPECT_FALSE(melody().cycleForcedAccidental());
    melody().setHoveredNote(0, 1);
    EXPECT_FALSE(melody().cycleForcedAccidental());
    EXPECT_FALSE(page->history().canUndo());
}

TEST_F(MelodyKeysTest, InNoteEditModeHashGoesToTheCursorNotTheHoveredNote)
{
    startWith(songOf({notesBar({noteAt(0, 1, 64)})}));
    melody().setHoveredNote(0, 0);
    // The cursor stands at beat 2 in empty space, away from the hovered note. The accidental is
    // kept for the next note written there, and the song does not change.
    compassAt(0, 2.0, 0);
    EXPECT_TRUE(melody().cycleForcedAccidental());
    EXPECT_EQ(noteOf(0, 0).pitchMidi, 64);
    // The arguments are bar, step and beat, while a CompassCursor lists bar, beat and step.
    EXPECT_EQ(melody().cursorAccFuer(0, 0, 2.0), 1);
    page->exitNoteEditMode();
    EXPECT_TRUE(melody().cycleForcedAccidental()) << "mode off: the hovered note";
    EXPECT_EQ(noteOf(0, 0).pitchMidi, 65);
}

TEST_F(MelodyKeysTest, TheCursorsAccidentalSkipsTheKeysOwnAndWaitsForTheCursorsReturn)
{
    Song song = *songOf({{}, {}, {}, chordBar({chordAt(0, 4, "G")})});
    // One sharp makes the key G major, so F is already sounded as 66. A forced sharp would repeat
    // that, and the flat, 64, is offered first.
    song.keySigSharps = 1;
    startWith(std::make_shared<const Song>(std::move(song)));
    compassAt(3, 1.0, -3);  // the F line: F# already, in G major
    melody().cycleForcedAccidental();
    EXPECT_EQ(melody().cursorAccFuer(3, -3, 1.0), -1) << "a sharp would change nothing";
    EXPECT_EQ(engine.previewedKeys.back(), 64);
    compassAt(3, 1.0, 2);
    melody().cycleForcedAccidental();
    // The chosen accidental belongs to one bar, step and beat. Away from there none is reported,
    // but it is not forgotten: going back finds it, and Enter turns D 74 into 75.
    page->runIntent(MoveNoteIntent{1, 0});
    EXPECT_FALSE(melody().cursorAccFuer(cursor()->bar, cursor()->step, cursor()->beat));
    page->runIntent(MoveNoteIntent{-1, 0});
    EXPECT_EQ(melody().cursorAccFuer(3, 2, 1.0), 1) << "back where it was chosen";
    enter();
    EXPECT_EQ(notesOf(page->song(), 3), QStringList{"1+1:75"}) << "D sharp, written with its accidental";
    EXPECT_EQ(noteOf(3, 0).forcedAcc, 1);
}

TEST_F(MelodyKeysTest, NoteNames)
{
    startWith(songOf({chordBar({chordAt(0, 4, "Bb")})}));
    struct Case {
        const char* name;
        int pitch;
        std::optional<int> forced;
        QString expected;
    };
    // For a forced accidental the letter is found by taking it off the pitch: 61 - 1 is C 60, and
    // 64 + 1 is F 65, so the flat on E's key reads as F flat. The chord spelled with flats has no
    // say there.
    const Case cases[] = {
        {"a chord tone spelled with flats", 70, std::nullopt, "B\u266D"},
        {"a forced natural: the bare letter", 71, 0, "B"},
        {"a forced sharp", 61, 1, "C\u266F"},
        {"a forced flat on a white key", 64, -1, "F\u266D"},
    };
    for (const Case& c : cases) {
        // The note need not be in the song; the bar index is passed so that its chord can decide
        // the spelling.
        Note n = noteAt(0, 1, c.pitch);
        n.forcedAcc = c.forced;
        EXPECT_EQ(melody().noteDisplayName(0, n), c.expected) << c.name;
    }
    EXPECT_EQ(melody().noteDisplayName(0, restAt(0, 1)), QString());
    EXPECT_EQ(melody().noteDisplayName(0, noteAt(0, 1, std::nullopt)), QString());
}

// ---------------------------------------------------------------- triplets

TEST_F(MelodyKeysTest, ThreeEntersWriteAQuarterTriplet)
{
    startWith(emptyBars(2));
    // Arms the triplet; the Enters below then fill slots of 2/3 beat each, beginning at the
    // cursor's beat 0.
    settings.setActiveTupletRatio(3);
    compassAt(0, 0.0, 0);
    enter();
    EXPECT_NEAR(cursor()->beat, 2.0 / 3.0, 1e-9);
    // Wherever the cursor goes in the bar, the next entry fills the next slot.
    melody().setCompassCursor(CompassCursor{0, 3.0, 1});
    enter();
    EXPECT_NEAR(cursor()->beat, 4.0 / 3.0, 1e-9);
    EXPECT_TRUE(melody().tupletBuildup().isActive());
    EXPECT_EQ(settings.settings().activeTupletRatio, 3);
    enter();
    EXPECT_EQ(notesOf(page->song(), 0), (QStringList{"0+0.666667:71", "0.666667+0.666667:72", "1.33333+0.666667:72"}));
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ(noteOf(0, slot).tupletIndex, slot);
    EXPECT_NEAR(cursor()->beat, 2.0, 1e-9);
    // The third slot ends the build-up and disarms the triplet, so the next Enter writes a plain
    // note at beat 2.
    EXPECT_FALSE(melody().tupletBuildup().state());
    EXPECT_EQ(settings.settings().activeTupletRatio, 1);
    EXPECT_EQ(undoDepth(), 3u);
    scheduler.flush();
    EXPECT_EQ(page->song().bars[0]->notes.size(), 3u) << "a finished triplet is no abandoned one";
}

TEST_F(MelodyKeysTest, ATripletThatDoesNotFitIsRefused)
{
    startWith(emptyBars(1));
    settings.setActiveTupletRatio(3);
    // A quarter triplet needs two beats, and 3.5 + 2 goes past the barline at 4. Nothing is begun,
    // so no half-filled triplet is left behind.
    compassAt(0, 3.5, 0);
    enter();
    EXPECT_TRUE(page->song().bars[0]->notes.empty());
    EXPECT_EQ(cursor(), (CompassCursor{0, 3.5, 0}));
    EXPECT_FALSE(melody().tupletBuildup().state());
}

TEST_F(MelodyKeysTest, ATripletStartedInAnotherBarLeavesTheFirstOnesNotes)
{
    startWith(emptyBars(5));
    settings.setActiveTupletRatio(3);
    compassAt(2, 0.0, 0);
    enter();
    // Moving to another bar starts a new build-up there instead of filling the next slot. The one
    // note already in bar 2 stays as it is, even after the frame that rolls back abandoned
    // triplets.
    compassAt(4, 1.0, 0);
    enter();
    EXPECT_EQ(melody().tupletBuildup().barIdx(), 4);
    EXPECT_EQ(page->song().bars[2]->notes.size(), 1u);
    scheduler.flush();
    EXPECT_EQ(page->song().bars[2]->notes.size(), 1u);
}

TEST_F(MelodyKeysTest, GivingUpATripletTakesItsNotesBackInOneStepAndDoesNotArmItAgain)
{
    struct Case {
        const char* name;
        std::function<void()> giveUp;
    };
    const std::vector<Case> cases = {
        {"Escape", [this] { page->runIntent(ExitCutModeIntent{}); }},
        {"a value key", [this] { page->runIntent(SetNoteValueIntent{0.5}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The value-key case leaves an eighth active, and without this a following round would
        // build a triplet of another size.
        settings.setActiveNote(1.0);
        // The quarter at beat 3 lies outside the triplet's span from 0 to 2 and must come through
        // the roll-back. Together with two filled slots it makes the three notes counted below.
        startWith(songOf({notesBar({noteAt(3, 1, 60)})}));
        settings.setActiveTupletRatio(3);
        compassAt(0, 0.0, 0);
        enter();
        enter();
        ASSERT_EQ(page->song().bars[0]->notes.size(), 3u);
        c.giveUp();
        EXPECT_EQ(settings.settings().activeTupletRatio, 1);
        EXPECT_EQ(page->song().bars[0]->notes.size(), 3u) << "not before the frame";
        // The abandoned notes are removed here and not by the key itself. The ratio is checked
        // again afterwards, because taking notes out of a triplet can start refilling it.
        scheduler.flush();
        EXPECT_EQ(notesOf(page->song(), 0), QStringList{"3+1:60"});
        EXPECT_EQ(settings.settings().activeTupletRatio, 1) << "no refill armed the triplet again";
        EXPECT_FALSE(melody().tupletBuildup().state());
        EXPECT_EQ(undoDepth(), 3u) << "two notes and one roll-back";
        // Both triplet notes come back with one undo, since they were removed in a single step.
        page->undo();
        EXPECT_EQ(page->song().bars[0]->notes.size(), 3u);
        page->dispose();
        page.reset();
    }
}

TEST_F(MelodyKeysTest, AResumedTripletIsOnlyResetWhenGivenUp)
{
    startWith(songOf({notesBar({tripletNote(0, 0), tripletNote(0, 1), tripletNote(0, 2)})}));
    // Beat 1.5 falls into the last slot, which runs from 1.33 to 2. Taking one note out of a full
    // triplet reopens it as a resumed build-up with a free slot.
    melody().handleRemoveManualNoteAt(0, 1.5);
    ASSERT_TRUE(melody().tupletBuildup().resumed());
    page->runIntent(ExitCutModeIntent{});
    scheduler.flush();
    EXPECT_FALSE(melody().tupletBuildup().state());
    EXPECT_EQ(page->song().bars[0]->notes.size(), 2u) << "the notes that were there before stay";
}

// ---------------------------------------------------------------- the three key schemes

TEST_F(MelodyKeysTest, EachSchemesKeysWriteAMelody)
{
    struct Case {
        NoteInputScheme scheme;
        int eighth;
        int quarter;
        std::pair<int, Qt::KeyboardModifiers> tuplet;
    };
    // The same number key means different values: 4 is a quarter in the first scheme and an eighth
    // in the second, 5 a quarter in the second and an eighth in the third. The triplet key needs
    // Ctrl in one of them.
    const Case cases[] = {
        {NoteInputScheme::varnel, Qt::Key_8, Qt::Key_4, {Qt::Key_3, Qt::NoModifier}},
        {NoteInputScheme::museScore, Qt::Key_4, Qt::Key_5, {Qt::Key_3, Qt::ControlModifier}},
        {NoteInputScheme::dorico, Qt::Key_5, Qt::Key_6, {Qt::Key_Semicolon, Qt::NoModifier}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(debugText(c.scheme).toStdString());
        settings.setNoteInputScheme(c.scheme);
        startWith(emptyBars(2));
        compassAt(0, 0.0, 0);
        EXPECT_TRUE(press(c.eighth));
        EXPECT_TRUE(press(Qt::Key_Return));
        // The eighth just written ends at the cursor, 0.5. The dot lengthens it to 0.75 and takes
        // the cursor along, which is why the quarter starts there.
        EXPECT_TRUE(press(Qt::Key_Period));  // the dot: a dotted eighth
        EXPECT_TRUE(press(c.quarter));
        EXPECT_TRUE(press(Qt::Key_Up));
        EXPECT_TRUE(press(Qt::Key_Return));
        // The cursor is now at 0.75 + 1 = 1.75, and a triplet of two beats ends at 3.75, still
        // inside the bar. One Return fills just its first slot.
        EXPECT_TRUE(press(c.tuplet.first, c.tuplet.second));
        EXPECT_EQ(settings.settings().activeTupletRatio, 3);
        EXPECT_TRUE(press(Qt::Key_Return));
        EXPECT_EQ(notesOf(page->song(), 0), (QStringList{"0+0.75:71", "0.75+1:72", "1.75+0.666667:72"}));
        page->dispose();
        page.reset();
    }
}

}  // namespace

}  // namespace melody_keys_test
