// The pointer on a staff (add, remove, select, double clicks) and ties and slurs.

#include "melody_fixture.h"

#include "model/song_lines.h"
#include "sheet/input/page_input_port.h"
#include "sheet/paint/page_bar_host.h"

#include <array>
#include <cstdint>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace melody_pointer_test {

using namespace melody_support;

namespace {

// In English: compass armed, arrow keys active, Shift+Enter sets a tie or slur. It is the status
// text after a double tap has switched note-edit mode on.
const QString kCompassHint =
    QStringLiteral("Kompass scharf gestellt · Pfeiltasten aktiv · Umschalt+Enter setzt Halte-/Legatobogen");
// In English: no bow is possible here. The tests compare the status with this text to tell a
// refused bow from one that was set.
const QString kNoBow = QStringLiteral("Hier ist kein Bogen möglich");

class MelodyPointerTest : public MelodyFixture {};

// ---------------------------------------------------------------- adding

TEST_F(MelodyPointerTest, ANewNoteCutsBackTheNoteBeforeItRemovesThoseUnderItAndIsHeard)
{
    startWith(songOf({notesBar({noteAt(0, 2, 60), noteAt(2, 1, 62), noteAt(3, 1, 64)})}));
    // The new note covers beats 1 to 3. The 60 shrinks from 2 beats to 1, the 62 lies wholly under
    // it and goes, and the 64 stays because it starts exactly where the new note ends.
    melody().handleAddManualNote(0, noteAt(1, 2, 67));
    EXPECT_EQ(notesOf(page->song(), 0), (QStringList{"0+1:60", "1+2:67", "3+1:64"}));
    EXPECT_EQ(engine.previewedKeys, std::vector<int>{67});
    EXPECT_EQ(undoDepth(), 1u);
    // Cutting, removing and adding are one step, so a single undo restores all three notes.
    page->undo();
    EXPECT_EQ(notesOf(page->song(), 0), (QStringList{"0+2:60", "2+1:62", "3+1:64"}));
}

TEST_F(MelodyPointerTest, APitchOffTheStaffMovesToItsEdgeAsAWhiteKey)
{
    // A forced accidental survives only if the pitch does. C# 85 shares the top step with C 84 and
    // stays as it is, while D 86 lies one step higher, becomes the plain 84 and loses its sharp.
    struct Case {
        const char* name;
        Clef clef;
        int pitch;
        std::optional<int> forced;
        QString expected;
        bool keepsAccidental;
    };
    // Treble: step 8 is C 84, step -10 F 53. Bass (step 0 = D 50): step 9 is F 65, step -10 A 33.
    const Case cases[] = {
        {"treble, D 86 above the top step", Clef::violin, 86, 1, "0+1:84", false},
        {"treble, C# 85 on the top step keeps its pitch", Clef::violin, 85, 1, "0+1:85", true},
        {"treble, E 52 below the lowest step", Clef::violin, 52, std::nullopt, "0+1:53", false},
        {"bass, G 67 above the top step", Clef::bass, 67, std::nullopt, "0+1:65", false},
        {"bass, G# 32 below the lowest step", Clef::bass, 32, -1, "0+1:33", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startWith(songOf({{}}, c.clef));
        engine.previewedKeys.clear();
        Note n = noteAt(0, 1, c.pitch);
        n.forcedAcc = c.forced;
        melody().handleAddManualNote(0, n);
        EXPECT_EQ(notesOf(page->song(), 0), QStringList{c.expected});
        // Only the presence of the accidental is compared, not its value.
        EXPECT_EQ(page->song().bars[0]->notes[0].forcedAcc.has_value(), c.keepsAccidental);
        page->dispose();
        page.reset();
    }
}

TEST_F(MelodyPointerTest, PitchlessNotesAndRestsAreNeitherHeldNorHeard)
{
    startWith(emptyBars(1));
    // A note without a pitch is still written; the notation shows it as -1.
    melody().handleAddManualNote(0, noteAt(0, 1, std::nullopt));
    Note rest = restAt(1, 1);
    rest.pitchMidi = 100;  // a rest's pitch is nobody's business
    melody().handleAddManualNote(0, rest);
    EXPECT_EQ(notesOf(page->song(), 0), (QStringList{"0+1:-1", "1+1:r"}));
    // Both writes took place, yet neither may sound: one has no pitch, and the other is a rest
    // even though it carries the pitch 100.
    EXPECT_TRUE(engine.previewedKeys.empty());
}

TEST_F(MelodyPointerTest, InNoteEditModeTheAddedNoteIsSelectedAndTheFocusReturnsAfterTheFrame)
{
    startWith(emptyBars(2));
    tab.noteEditModeController.activate();
    // Cleared after the mode is switched on, so that only what the added note causes is counted.
    focusLog.clear();
    melody().handleAddManualNote(1, noteAt(2, 1, 67));
    EXPECT_EQ(selectedNote(), (NoteRef{1, 0}));
    EXPECT_TRUE(page->noteEntry().compassCursorShown);
    // The focus request is put off until the scheduler runs; asking during the write itself would
    // fail here.
    EXPECT_TRUE(focusLog.isEmpty());
    scheduler.flush();
    EXPECT_TRUE(focusLog.contains(QStringLiteral("request")));
}

TEST_F(MelodyPointerTest, AHiddenBarTakesNoNote)
{
    startWith(songOf({hiddenBar()}));
    melody().handleAddManualNote(0, noteAt(0, 1, 67));
    EXPECT_TRUE(page->song().bars[0]->notes.empty());
    // The refused write must not leave an empty undo step either.
    EXPECT_FALSE(page->history().canUndo());
}

// ---------------------------------------------------------------- removing

TEST_F(MelodyPointerTest, RemovingANoteAndARestThatTheNoteBeforeSwallows)
{
    startWith(songOf({notesBar({noteAt(0, 1, 60), noteAt(2, 2, 62)})}));
    // Any beat inside a note finds it: 2.5 lies in the note from 2 to 4. Nothing before it is
    // lengthened, so a gap from 1 to 4 remains.
    melody().handleRemoveManualNoteAt(0, 2.5);
    EXPECT_EQ(notesOf(page->song(), 0), QStringList{"0+1:60"});
    // Now 1.5 falls in that gap. One beat of rest, from 1 to 2, is handed to the note before it,
    // which grows from 1 beat to 2; the gap from 2 to 4 remains.
    melody().handleRemoveManualNoteAt(0, 1.5);
    EXPECT_EQ(notesOf(page->song(), 0), QStringList{"0+2:60"}) << "the rest of beat 2 went to the note before it";
    EXPECT_EQ(undoDepth(), 2u);
}

TEST_F(MelodyPointerTest, ARestWithoutANoteBeforeItStaysAndSaysWhy)
{
    startWith(songOf({notesBar({noteAt(1, 3, 60)})}));
    // The gap from 0 to 1 opens the bar, so there is no note to lengthen. The song stays as it is
    // and the user is told the reason.
    melody().handleRemoveManualNoteAt(0, 0.5);
    EXPECT_EQ(notesOf(page->song(), 0), QStringList{"1+3:60"});
    EXPECT_FALSE(page->history().canUndo());
    // An assertion that stops the test, because the next lines read the first message.
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text,
              QStringLiteral("Diese Pause lässt sich nicht löschen: davor steht keine Note, die sie schlucken könnte."));
    EXPECT_EQ(messages.messages[0].duration, std::chrono::milliseconds(3000));
}

TEST_F(MelodyPointerTest, ARestAfterATripletIsNotSwallowedAndAnExplicitRestThereGoes)
{
    // The triplet ends at 2; the explicit rest from 2 to 3 is no one's to swallow: the removal goes
    // on and takes it.
    startWith(songOf({notesBar({tripletNote(0, 0), tripletNote(0, 1), tripletNote(0, 2), restAt(2, 1)})}));
    // Lengthening a triplet note would break its group, so swallowing is ruled out. With three
    // notes left and no message, the request counts as an ordinary removal of the rest.
    melody().handleRemoveManualNoteAt(0, 2.5);
    EXPECT_EQ(page->song().bars[0]->notes.size(), 3u);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(MelodyPointerTest, TheRestUnitIsTheBeatOfTheTimeSignature)
{
    struct Case {
        const char* name;
        int num;
        int den;
        QString expected;
    };
    // A quarter at 0 and the gap behind it; removing at 1.25 gives the note the rest piece there.
    const Case cases[] = {
        {"4/4 counts quarters", 4, 4, "0+2:60"},
        {"6/8 counts dotted quarters", 6, 8, "0+1.5:60"},
        {"3/8 counts eighths", 3, 8, "0+1.5:60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Song song = *songOf({notesBar({noteAt(0, 1, 60)})});
        song.timeSigNumerator = c.num;
        song.timeSigDenominator = c.den;
        startWith(std::make_shared<const Song>(std::move(song)));
        melody().handleRemoveManualNoteAt(0, 1.25);
        EXPECT_EQ(notesOf(page->song(), 0), QStringList{c.expected});
        page->dispose();
        page.reset();
    }
}

TEST_F(MelodyPointerTest, RemovingATripletNoteHandsItsGapToTheTripletEntry)
{
    startWith(songOf({{}, notesBar({noteAt(0, 1, 60), tripletNote(1, 0, 0.5), tripletNote(1, 1, 0.5),
                                     tripletNote(1, 2, 0.5)})}));
    // A value other than that of the triplet, so that the switch to 0.5 on removal can be seen.
    settings.setActiveNote(0.25);
    // The middle note of an eighth triplet (slots of 1/3 from beat 1).
    melody().handleRemoveManualNoteAt(1, 1.4);
    ASSERT_EQ(page->song().bars[1]->notes.size(), 3u);
    // The reference is kept across the next entry, and the checks after it read the updated state
    // through it.
    const TupletBuildupController& buildup = melody().tupletBuildup();
    ASSERT_TRUE(buildup.state());
    EXPECT_EQ(buildup.barIdx(), 1);
    EXPECT_TRUE(buildup.resumed());
    EXPECT_DOUBLE_EQ(buildup.state()->startBeat, 1.0);
    EXPECT_DOUBLE_EQ(buildup.state()->baseValue, 0.5);
    // The outer two slots still hold their notes; only the middle one waits to be filled.
    EXPECT_EQ(buildup.state()->filled, (std::array<bool, 3>{true, false, true}));
    EXPECT_EQ(settings.settings().activeTupletRatio, 3);
    EXPECT_DOUBLE_EQ(settings.settings().activeNoteValue, 0.5);

    // The next entry in the bar fills the gap at the removed note's beat and ends triplet entry.
    compassAt(1, 3.5, 0);
    page->runIntent(CommitNoteMoveIntent{});
    ASSERT_EQ(page->song().bars[1]->notes.size(), 4u);
    // The slot starts at 1 + 1/3. Index 2 follows from the order by start: the quarter at 0, the
    // first triplet note at 1, then this one. A third has no exact binary value, hence the
    // tolerance.
    EXPECT_NEAR(page->song().bars[1]->notes[2].startBeat, 1.0 + 1.0 / 3.0, 1e-9);
    EXPECT_EQ(page->song().bars[1]->notes[2].tupletIndex, 1);
    EXPECT_FALSE(buildup.isActive());
    EXPECT_EQ(settings.settings().activeTupletRatio, 1);
}

TEST_F(MelodyPointerTest, RemovingTheLastNoteOfATripletResetsTheEntryAndLeavesTheRatio)
{
    startWith(songOf({notesBar({tripletNote(0, 0), tripletNote(0, 1)})}));
    // The slots are 2/3 of a beat, so beat 1.0 lies in the second note, which runs from about 0.67
    // to 1.33. One note of the group remains, so the entry is armed to refill it.
    melody().handleRemoveManualNoteAt(0, 1.0);
    EXPECT_EQ(settings.settings().activeTupletRatio, 3) << "armed by the refill";
    // Set back by hand, so that the check at the end would notice if removing the last note armed
    // the ratio again.
    settings.setActiveTupletRatio(1);
    melody().handleRemoveManualNoteAt(0, 0.0);
    EXPECT_FALSE(melody().tupletBuildup().state());
    EXPECT_EQ(settings.settings().activeTupletRatio, 1);
}

TEST_F(MelodyPointerTest, RemovingAPlainNoteLeavesTheTripletEntryAlone)
{
    startWith(songOf({notesBar({noteAt(0, 1, 60), tripletNote(1, 0)})}));
    settings.setActiveTupletRatio(3);
    // An entry begun by hand, not resumed from a removal; the resumed flag below tells the two
    // apart.
    melody().tupletBuildup().start(0, 1.0, 1.0);
    melody().handleRemoveManualNoteAt(0, 0.5);
    // Runs whatever was put off, so that a late reset of the entry would show up as well.
    scheduler.flush();
    ASSERT_TRUE(melody().tupletBuildup().state());
    EXPECT_FALSE(melody().tupletBuildup().resumed());
}

// ---------------------------------------------------------------- selecting and double clicks

TEST_F(MelodyPointerTest, ATapSelectsOnlyInNoteEditModeAndSelectingTheSameNoteFlashesOnce)
{
    // The 66 under a chord of C gives the flash a name with an accidental to spell.
    startWith(songOf({chordBar({chordAt(0, 4, "C")}, {noteAt(0, 1, 64), noteAt(1, 1, 66)})}));
    melody().handleNoteTap(0, 1);
    EXPECT_FALSE(selectedNote()) << "note-edit mode is off";
    tab.noteEditModeController.activate();
    melody().handleNoteTap(0, 1);
    EXPECT_EQ(selectedNote(), (NoteRef{0, 1}));
    ASSERT_TRUE(page->noteEntry().noteNameFlash);
    EXPECT_EQ(page->noteEntry().noteNameFlash->name, QStringLiteral("F\u266F"));
    // The serial counts the flashes. It has to stand still on the second tap, when the name is the
    // same and could not show a repeat.
    const int serial = page->noteEntry().noteNameFlashSerial;
    melody().handleNoteTap(0, 1);
    EXPECT_EQ(page->noteEntry().noteNameFlashSerial, serial);
}

TEST_F(MelodyPointerTest, ADoubleTapOnANoteTurnsOnNoteEditModeSelectsItAndArmsTheCompass)
{
    startWith(songOf({notesBar({noteAt(0, 1, 60), noteAt(1, 1, 62)})}));
    // Drops what starting the page has logged, so the request found below comes from the double
    // tap.
    focusLog.clear();
    melody().handleNoteDoubleTap(0, 1);
    EXPECT_TRUE(tab.noteEditModeController.active());
    EXPECT_EQ(selectedNote(), (NoteRef{0, 1}));
    EXPECT_EQ(page->noteEntry().lastSelectedNote, (NoteRef{0, 1}));
    EXPECT_TRUE(page->noteEntry().compassCursorShown);
    EXPECT_EQ(status.message(), kCompassHint);
    EXPECT_EQ(status.duration(), std::chrono::milliseconds(10000));
    EXPECT_TRUE(focusLog.contains(QStringLiteral("request")));
    // Switching the mode on and selecting a note do not touch the song, so there is nothing to
    // undo.
    EXPECT_FALSE(page->history().canUndo()) << "no edit";
}

TEST_F(MelodyPointerTest, ADoubleTapOnANoteInNoteEditModeOrOffTheListDoesNothing)
{
    startWith(songOf({notesBar({noteAt(0, 1, 60), noteAt(1, 1, 62)})}));
    // Index 2 is one past the last note, bar 1 is one past the last bar, and -1 lies before the
    // first note. A place without a note must not switch the mode on.
    melody().handleNoteDoubleTap(0, 2);
    melody().handleNoteDoubleTap(1, 0);
    melody().handleNoteDoubleTap(0, -1);
    EXPECT_FALSE(tab.noteEditModeController.active());
    tab.noteEditModeController.activate();
    // This note does exist. With the mode already on, the double tap must neither select it nor
    // show the hint.
    melody().handleNoteDoubleTap(0, 1);
    EXPECT_FALSE(selectedNote());
    EXPECT_FALSE(status.message());
}

TEST_F(MelodyPointerTest, ADoubleTapBesideTheNotesPlacesANoteOfTheActiveValueInNoteEditMode)
{
    // D7 holds F#: the F line (step -3) gives the chord's F# 66; without a chord the white key.
    startWith(songOf({chordBar({chordAt(0, 2, "D7"), chordAt(2, 2, "N.C.")}, {noteAt(0, 1, 60)})}));
    settings.setActiveNote(0.5);
    // The arguments are bar, beat and step. Step -3 is three white keys below B 71, thus F 65,
    // which the D7 raises to 66. The length of 0.5 is the active note value.
    melody().handleAutoNoteDoubleTap(0, 1.5, -3);
    EXPECT_TRUE(tab.noteEditModeController.active());
    EXPECT_EQ(notesOf(page->song(), 0), (QStringList{"0+1:60", "1.5+0.5:66"}));
    EXPECT_EQ(selectedNote(), (NoteRef{0, 1})) << "the new note is selected";
    EXPECT_EQ(engine.previewedKeys, std::vector<int>{66});
    EXPECT_EQ(status.message(), kCompassHint);

    // Step 20 is held at step 8, C 84.
    melody().handleAutoNoteDoubleTap(0, 2.5, 20);
    EXPECT_EQ(notesOf(page->song(), 0), (QStringList{"0+1:60", "1.5+0.5:66", "2.5+0.5:84"}))
        << "N.C. is no chord; a step above the staff is held at its top";
    EXPECT_EQ(undoDepth(), 2u);
    // The song has one bar, so bar 3 must be turned away before it is looked up.
    melody().handleAutoNoteDoubleTap(3, 0.0, 0);
    EXPECT_EQ(undoDepth(), 2u) << "a bar outside the song";
}

TEST_F(MelodyPointerTest, TheStaffsCallsReachTheMelody)
{
    startWith(songOf({chordBar({chordAt(0, 4, "C")}, {noteAt(2, 1, 64)}), {}}));
    // The page is driven through the two interfaces that the staff calls, to show that their calls
    // arrive with bar and note in the right places.
    PageInputPort port(*page);
    PageBarHost host(*page);
    port.hoverNoteChanged(0, 0);
    EXPECT_EQ(page->noteEntry().hoveredNote, (NoteRef{0, 0}));
    EXPECT_EQ(page->noteEntry().noteNameFlash->name, QStringLiteral("E"));
    port.hoverNoteChanged(0, std::nullopt);
    EXPECT_FALSE(page->noteEntry().hoveredNote);
    host.onStaffHoverChanged(1, true);
    // Staff hover is kept as a set of bars, apart from the single hovered note; leaving takes out
    // the bar again.
    EXPECT_EQ(page->noteEntry().staffHoverBars, std::set<int>{1});
    host.onStaffHoverChanged(1, false);
    EXPECT_TRUE(page->noteEntry().staffHoverBars.empty());
    port.noteDoubleTap(0, 0);
    EXPECT_EQ(selectedNote(), (NoteRef{0, 0}));
    // The double tap before has switched note-edit mode on. It is switched off so that the next
    // call has to turn it on itself.
    tab.noteEditModeController.cancel();
    port.autoNoteDoubleTap(1, 0.0, 1);
    EXPECT_TRUE(tab.noteEditModeController.active());
    // Step 1 is C 72, one above the B of step 0; bar 1 has no chord that could alter it.
    EXPECT_EQ(notesOf(page->song(), 1), QStringList{"0+1:72"});
}

TEST_F(MelodyPointerTest, HoveringARestShowsNoName)
{
    startWith(songOf({notesBar({restAt(0, 1), noteAt(1, 1, std::nullopt)})}));
    PageInputPort port(*page);
    port.hoverNoteChanged(0, 0);
    // The second note is no rest but has no pitch, so it has no name to flash either. Both still
    // count as hovered.
    port.hoverNoteChanged(0, 1);
    EXPECT_FALSE(page->noteEntry().noteNameFlash);
    EXPECT_EQ(page->noteEntry().hoveredNote, (NoteRef{0, 1}));
}

// ---------------------------------------------------------------- ties and slurs

TEST_F(MelodyPointerTest, AShiftClickGivesATieToAnEqualPitchASlurToAnotherAndNoneAgain)
{
    startWith(songOf({chordBar({chordAt(0, 4, "C")}, {noteAt(0, 2, 60), noteAt(2, 1, 60), noteAt(3, 1, 64)})}));
    // Beat 0.5 lies inside the first note. The next note has the same pitch, so the bow is a tie,
    // written ~; the second note meets a 64 and gets a slur, written ^.
    melody().handleToggleTieAt(0, 0.5);
    melody().handleToggleTieAt(0, 2.0);
    EXPECT_EQ(notesOf(page->song(), 0), (QStringList{"0+2:60~", "2+1:60^", "3+1:64"}));
    // A second click takes the bow away whatever its kind; it does not go on from tie to slur.
    melody().handleToggleTieAt(0, 0.0);
    EXPECT_EQ(notesOf(page->song(), 0), (QStringList{"0+2:60", "2+1:60^", "3+1:64"}));
    EXPECT_EQ(undoDepth(), 3u);
}

TEST_F(MelodyPointerTest, ABowTheRulesRejectIsGoneAgainAndARestTakesNone)
{
    // A tie onto a rest, and a tie from the last note of the song.
    startWith(songOf({notesBar({noteAt(0, 1, 60), restAt(1, 1), noteAt(2, 2, 62)})}));
    melody().handleToggleTieAt(0, 0.0);
    melody().handleToggleTieAt(0, 2.0);
    melody().handleToggleTieAt(0, 1.0);
    EXPECT_EQ(notesOf(page->song(), 0), (QStringList{"0+1:60", "1+1:r", "2+2:62"}));
    // The first two clicks hit notes and count a step each, although their bows are gone again
    // when the edit is done.
    EXPECT_EQ(undoDepth(), 2u) << "the rest took no step";
}

TEST_F(MelodyPointerTest, WithoutANoteTheChordsBowToggles)
{
    startWith(songOf({chordBar({chordAt(0, 2, "C"), chordAt(2, 2, "C")})}));
    // With no note at 0.5 the click falls to the chord sounding there. Both chords are C, so the
    // bow is a tie, and the next click clears it.
    melody().handleToggleTieAt(0, 0.5);
    EXPECT_EQ(page->song().bars[0]->chordBars[0].bowToNext, BowToNext::tie);
    melody().handleToggleTieAt(0, 0.5);
    EXPECT_EQ(page->song().bars[0]->chordBars[0].bowToNext, BowToNext::none);
}

struct BowKeyCase {
    const char* name;
    std::vector<BarSpec> bars;
    NoteRef selected;
    QStringList expected;  // of the selected note's bar
    bool refused;
};

TEST_F(MelodyPointerTest, ShiftEnterOnASelectedNote)
{
    // The key checks first whether a bow makes sense. Two equal eighths from 1 to 2 fill one beat
    // and are refused, while 1.5 to 2.5 crosses beat 2 and gets a tie. A note has to touch the
    // next one: 3+1 reaches the barline at 4, but 2+1 ends at 3 and is refused. Removing a bow
    // needs none of this.
    const std::vector<BowKeyCase> cases = {
        {"a quarter followed by one of the same pitch: a tie",
         {notesBar({noteAt(0, 1, 60), noteAt(1, 1, 60)})}, {0, 0}, {"0+1:60~", "1+1:60"}, false},
        {"a different pitch: a slur", {notesBar({noteAt(0, 1, 60), noteAt(1, 1, 62)})}, {0, 0},
         {"0+1:60^", "1+1:62"}, false},
        {"two eighths of one pitch in one beat", {notesBar({noteAt(1, 0.5, 60), noteAt(1.5, 0.5, 60)})}, {0, 0},
         {"1+0.5:60", "1.5+0.5:60"}, true},
        {"two eighths of one pitch across a beat", {notesBar({noteAt(1.5, 0.5, 60), noteAt(2, 0.5, 60)})}, {0, 0},
         {"1.5+0.5:60~", "2+0.5:60"}, false},
        {"a note followed by a rest", {notesBar({noteAt(0, 1, 60), restAt(1, 1)})}, {0, 0}, {"0+1:60", "1+1:r"},
         true},
        {"a gap of an eighth", {notesBar({noteAt(0, 1, 60), noteAt(1.5, 1, 60)})}, {0, 0}, {"0+1:60", "1.5+1:60"},
         true},
        {"the last note reaching the barline ties over it",
         {notesBar({noteAt(3, 1, 60)}), notesBar({noteAt(0, 1, 60)})}, {0, 0}, {"3+1:60~"}, false},
        {"the last note a quarter short of the barline",
         {notesBar({noteAt(2, 1, 60)}), notesBar({noteAt(0, 1, 60)})}, {0, 0}, {"2+1:60"}, true},
        {"a bow is always removed", {notesBar({tiedTo(noteAt(0, 1, 60)), noteAt(1, 1, 60)})}, {0, 0},
         {"0+1:60", "1+1:60"}, false},
    };
    for (const BowKeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        startWith(songOf(c.bars));
        tab.noteEditModeController.activate();
        melody().setSelectedNote(c.selected);
        // Clears what is left in the status line, so that the text compared below can only come
        // from this key press.
        status.hide();
        page->runIntent(ToggleBowIntent{});
        EXPECT_EQ(notesOf(page->song(), c.selected.bar), c.expected);
        // Checks both directions: a refusal must show the text, and a bow set or removed must not.
        EXPECT_EQ(status.message() == kNoBow, c.refused);
        if (c.refused)
            EXPECT_EQ(status.duration(), std::chrono::milliseconds(4000));
        page->dispose();
        page.reset();
    }
}

// The tie key on a note far into a long song changes that bar and cleans up around it: the lines of
// the song, which the page has worked out already, are not worked out again for the tie or for its
// removal.
TEST_F(MelodyPointerTest, ShiftEnterFarIntoALongSongDoesNotWalkTheSong)
{
    std::vector<BarSpec> bars(2000, chordBar({chordAt(0, 4, "C")}, {noteAt(0, 1, 60), noteAt(1, 1, 62)}));
    startWith(songOf(bars));
    tab.noteEditModeController.activate();
    // 2000 bars at four to a line. The index exists from here on, so a walk counted later would be
    // a repeat.
    ASSERT_EQ(lineCount(page->song()), 500);
    const QStringList expected[] = {{"0+1:60^", "1+1:62"}, {"0+1:60", "1+1:62"}};
    for (const QStringList& notes : expected) {
        // Selected before both rounds, so that the second press meets the slur set by the first
        // and removes it.
        melody().setSelectedNote(NoteRef{1500, 0});
        // The counter keeps running, so only the difference across the key press says anything;
        // the walks made at the start are left out.
        const std::uint64_t walked = barsWalkedForLineIndexes();
        page->runIntent(ToggleBowIntent{});
        // Work put off to the scheduler has to run before the counter is read again, or a walk
        // made there would go unnoticed.
        scheduler.flush();
        EXPECT_EQ(barsWalkedForLineIndexes() - walked, 0u) << "the song's lines were worked out again";
        EXPECT_EQ(notesOf(page->song(), 1500), notes);
    }
    EXPECT_EQ(undoDepth(), 2u);
}

TEST_F(MelodyPointerTest, ShiftEnterAtTheCursorBetweenNotesBowsTheChord)
{
    struct Case {
        const char* name;
        std::vector<ChordBar> chords;
        std::optional<BowToNext> bow;  // none: refused
    };
    // Bowing follows the rules for notes: an equal chord gives a tie, another chord a slur. N.C.
    // is no chord to lead to, and a lone chord has no successor.
    const std::vector<Case> cases = {
        {"Dm7 then Dm7", {chordAt(0, 2, "Dm7"), chordAt(2, 2, "Dm7")}, BowToNext::tie},
        {"Dm7 then G7", {chordAt(0, 2, "Dm7"), chordAt(2, 2, "G7")}, BowToNext::slur},
        {"Dm7 then N.C.", {chordAt(0, 2, "Dm7"), chordAt(2, 2, "N.C.")}, std::nullopt},
        {"Dm7 alone", {chordAt(0, 4, "Dm7")}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startWith(songOf({chordBar(c.chords, {noteAt(1, 1, 60)})}));
        // The note starts at beat 1, so at 0.5 the cursor has no note under it and the key goes to
        // the chord.
        compassAt(0, 0.5, 0);
        status.hide();
        page->runIntent(ToggleBowIntent{});
        EXPECT_EQ(page->song().bars[0]->chordBars[0].bowToNext, c.bow.value_or(BowToNext::none));
        // Without a bow to expect the refusal must be shown, and with one it must not.
        EXPECT_EQ(status.message() == kNoBow, !c.bow);
        page->dispose();
        page.reset();
    }
}

TEST_F(MelodyPointerTest, ShiftEnterDoesNothingOutsideNoteEditModeOrWhileATextIsEdited)
{
    startWith(songOf({notesBar({noteAt(0, 1, 60), noteAt(1, 1, 60)})}));
    melody().setSelectedNote(NoteRef{0, 0});
    page->runIntent(ToggleBowIntent{});
    tab.noteEditModeController.activate();
    // Selected again once the mode is on, so that the text being edited is the one thing left to
    // hold the key back.
    melody().setSelectedNote(NoteRef{0, 0});
    page->setEditingSection(0);
    // The handler is called directly here, so the refusal must come from the handler itself and
    // not from the way an intent is passed on.
    melody().handleBowShortcut();
    EXPECT_EQ(notesOf(page->song(), 0), (QStringList{"0+1:60", "1+1:60"}));
    // In both situations the key is ignored without a word; the text about an impossible bow is
    // for notes and chords that cannot take one.
    EXPECT_FALSE(status.message());
}

}  // namespace

}  // namespace melody_pointer_test
