// A MIDI keyboard in step time: each key a note of the active value at the compass cursor, and the
// sheet's answer to a change of the MIDI mode.

#include "melody_fixture.h"

#include "settings/app_settings_controller.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace midi_step_test {

using namespace melody_support;
using namespace std::chrono_literals;

class MidiStepTest : public MelodyFixture {
public:
    void stepTime()
    {
        modeB();
        midi.setMode(MidiInputMode::stepTime);
    }
    void key(int k)
    {
        ASSERT_TRUE(static_cast<bool>(midi.onStepNote));
        midi.onStepNote(k);
    }
    bool compassOn() const { return tab.noteEditModeController.active(); }
};

TEST_F(MidiStepTest, FourQuartersFillTheBarAndTheCursorGoesOn)
{
    startWith(emptyBars(3));
    stepTime();
    for (int k : {60, 62, 64, 65})
        key(k);
    EXPECT_EQ(notesOf(page->song(), 0), (QStringList{"0+1:60", "1+1:62", "2+1:64", "3+1:65"}));
    // F (65) stands on the staff's step -3: B 71 is step 0, A -1, G -2, F -3 (E -4, D -5, C -6).
    EXPECT_EQ(cursor(), (CompassCursor{1, 0.0, -3}));
    EXPECT_TRUE(compassOn()) << "a key turns the compass on";
    EXPECT_TRUE(page->noteEntry().compassCursorShown);
    EXPECT_EQ(undoDepth(), 4u) << "one step per key";
    EXPECT_TRUE(focusLog.endsWith(QStringLiteral("request")));
}

// In D flat major the key's B flat stands on the middle line (step 0), where the sheet writes it, not on
// the A below as A sharp: Enter after it writes B flat again.
TEST_F(MidiStepTest, InAFlatKeyTheCursorAfterAKeyStandsWhereItsNoteIsWritten)
{
    Song song = *emptyBars(2);
    song.keySigFlats = 5;
    startWith(std::make_shared<const Song>(std::move(song)));
    stepTime();
    key(70);
    EXPECT_EQ(cursor(), (CompassCursor{0, 1.0, 0}));
    page->runIntent(CommitNoteMoveIntent{});
    EXPECT_EQ(notesOf(page->song(), 0), (QStringList{"0+1:70", "1+1:70"}));
}

// The melody is one line: keys pressed together as a chord are entered one after the other, in the
// order they arrive.
TEST_F(MidiStepTest, AChordOnTheKeyboardBecomesSuccessiveNotes)
{
    startWith(emptyBars(2));
    stepTime();
    settings.setActiveNote(0.5);
    for (int k : {60, 64, 67})
        key(k);
    EXPECT_EQ(notesOf(page->song(), 0), (QStringList{"0+0.5:60", "0.5+0.5:64", "1+0.5:67"}));
    EXPECT_EQ(cursor()->beat, 1.5);
}

TEST_F(MidiStepTest, KeysWriteOverRests)
{
    startWith(songOf({notesBar({restAt(0.0, 2.0), noteAt(2.0, 2.0, 72)}), {}}));
    stepTime();
    compassAt(0, 0.0, 0);
    key(62);
    EXPECT_EQ(notesOf(page->song(), 0), (QStringList{"0+1:62", "2+2:72"})) << "the rest starting there gives way";
    key(64);
    EXPECT_EQ(notesOf(page->song(), 0), (QStringList{"0+1:62", "1+1:64", "2+2:72"}));
    EXPECT_EQ(cursor(), (CompassCursor{0, 2.0, -4}));
}

TEST_F(MidiStepTest, WhereStepTimeStartsWithoutACursor)
{
    // After the last-ending note of the last bar with notes.
    startWith(songOf({notesBar({noteAt(0.0, 1.0)}), notesBar({noteAt(1.0, 1.5)}), {}}));
    stepTime();
    key(67);
    EXPECT_EQ(notesOf(page->song(), 1), (QStringList{"1+1.5:60", "2.5+1:67"}));

    // At the selected chord's start beat.
    startWith(songOf({chordBar({chordAt(0.0, 2.0, QStringLiteral("C")), chordAt(2.0, 2.0, QStringLiteral("G"))}),
                      chordBar({chordAt(0.0, 4.0, QStringLiteral("F"))})}));
    stepTime();
    page->setSingleSelection(0, 1);
    key(67);
    EXPECT_EQ(notesOf(page->song(), 0), (QStringList{"2+1:67"}));

    // At a selected note, which the key replaces.
    startWith(songOf({notesBar({noteAt(0.0, 1.0), noteAt(1.0, 2.0, 64)})}));
    stepTime();
    melody().setSelectedNote(NoteRef{0, 1});
    key(65);
    EXPECT_EQ(notesOf(page->song(), 0), (QStringList{"0+1:60", "1+1:65"}));
    EXPECT_FALSE(selectedNote());
    EXPECT_EQ(cursor(), (CompassCursor{0, 2.0, -3}));

    // In a song without notes: the first bar in mode B.
    SongPtr song = emptyBars(3);
    Song s = *song;
    s.bars.set(0, s.bars[0]->copyShared({.modus = BarModus::modeA}));
    startWith(std::make_shared<const Song>(s));
    stepTime();
    key(60);
    EXPECT_TRUE(notesOf(page->song(), 0).isEmpty());
    EXPECT_EQ(notesOf(page->song(), 1), (QStringList{"0+1:60"}));

    // A song without bars has nowhere to start.
    startWith(std::make_shared<const Song>(Song{}));
    stepTime();
    key(60);
    EXPECT_EQ(undoDepth(), 0u);
    EXPECT_FALSE(cursor());
}

TEST_F(MidiStepTest, ACursorInAModeABarWritesInTheNextModeBBar)
{
    Song s = *emptyBars(3);
    s.bars.set(1, s.bars[1]->copyShared({.modus = BarModus::modeA}));
    startWith(std::make_shared<const Song>(s));
    stepTime();
    compassAt(1, 2.0, 0);
    key(72);
    EXPECT_TRUE(notesOf(page->song(), 1).isEmpty());
    EXPECT_EQ(notesOf(page->song(), 2), (QStringList{"0+1:72"}));
}

TEST_F(MidiStepTest, ANoteOverTheBarlineIsTiedAndTheNextKeyReplacesItsTail)
{
    startWith(emptyBars(3));
    stepTime();
    settings.setActiveNote(2.0);
    compassAt(0, 3.5, 0);
    key(60);
    EXPECT_EQ(notesOf(page->song(), 0), (QStringList{"3.5+0.5:60~"}));
    EXPECT_EQ(notesOf(page->song(), 1), (QStringList{"0+1.5:60"}));
    EXPECT_EQ(cursor(), (CompassCursor{1, 0.0, -6}));
    key(62);
    EXPECT_EQ(notesOf(page->song(), 1), (QStringList{"0+2:62"}));
}

TEST_F(MidiStepTest, TheLastBarStopsTheCursorBeforeItsEnd)
{
    startWith(emptyBars(2));
    stepTime();
    compassAt(1, 3.0, 0);
    key(60);
    EXPECT_EQ(notesOf(page->song(), 1), (QStringList{"3+1:60"}));
    EXPECT_EQ(cursor(), (CompassCursor{1, 4.0 - 1e-4, -6}));
    const QStringList before = notesOf(page->song(), 1);
    key(62);
    EXPECT_EQ(notesOf(page->song(), 1), before) << "no note fits 1e-4 before the end";
}

TEST_F(MidiStepTest, KeysOutsideTheStaffKeepTheirPitch)
{
    startWith(emptyBars(1));
    stepTime();
    key(108);
    key(21);
    EXPECT_EQ(notesOf(page->song(), 0), (QStringList{"0+1:108", "1+1:21"}));
}

TEST_F(MidiStepTest, WithTheTripletValueEachKeyFillsTheNextSlot)
{
    startWith(emptyBars(2));
    stepTime();
    settings.setActiveTupletRatio(3);
    for (int k : {60, 62, 64})
        key(k);
    const std::vector<Note>& notes = page->song().bars[0]->notes;
    ASSERT_EQ(notes.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(notes[size_t(i)].tupletRatio, 3);
        EXPECT_EQ(notes[size_t(i)].tupletIndex, i);
        EXPECT_EQ(notes[size_t(i)].pitchMidi, (std::vector<int>{60, 62, 64})[size_t(i)]);
    }
    EXPECT_NEAR(notes[1].startBeat, 2.0 / 3.0, 1e-9);
}

TEST_F(MidiStepTest, StepTimeAndRecordShowTheStaff)
{
    settings.setShowNotationInModeB(false);
    startWith(emptyBars(1));
    ASSERT_EQ(settings.settings().globalModus, SongModus::modeA);
    midi.setMode(MidiInputMode::stepTime);
    EXPECT_EQ(settings.settings().globalModus, SongModus::modeB);
    EXPECT_TRUE(settings.settings().showNotationInModeB);

    // Already in mode B, the notation flag is left as it is.
    settings.setShowNotationInModeB(false);
    midi.setMode(MidiInputMode::record);
    EXPECT_FALSE(settings.settings().showNotationInModeB);

    settings.setGlobalModus(SongModus::modeA);
    midi.setMode(MidiInputMode::audition);
    EXPECT_EQ(settings.settings().globalModus, SongModus::modeA) << "playback needs no staff";
}

TEST_F(MidiStepTest, LeavingStepTimeEndsTheCompass)
{
    startWith(emptyBars(2));
    stepTime();
    key(60);
    ASSERT_TRUE(compassOn());
    midi.setMode(MidiInputMode::audition);
    EXPECT_FALSE(compassOn());

    tab.noteEditModeController.activate();
    midi.setMode(MidiInputMode::off);
    EXPECT_TRUE(compassOn()) << "only leaving step time ends it";
}

TEST_F(MidiStepTest, TheStatusPillNamesTheMode)
{
    settings.setLanguage(AppLanguage::en);
    startWith(emptyBars(1));
    struct Case {
        MidiInputMode mode;
        QString text;
        bool danger;
        std::chrono::milliseconds duration;
    };
    const std::vector<Case> cases{
        {MidiInputMode::record, QStringLiteral("Recording armed – Ctrl+R / Esc = off"), true, 5s},
        {MidiInputMode::stepTime,
         QStringLiteral("Step-time – use your MIDI controller together with the compass mode (mode B)"), false, 10s},
        {MidiInputMode::audition, QStringLiteral("Playback: incoming MIDI notes sound live"), false, 10s},
        {MidiInputMode::off, QStringLiteral("MIDI input off"), false, 10s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        midi.setMode(c.mode);
        EXPECT_EQ(status.message(), c.text);
        EXPECT_EQ(status.danger(), c.danger);
        EXPECT_EQ(status.duration(), c.duration);
    }
    const int shown = status.showCount();
    emit midi.changed();
    EXPECT_EQ(status.showCount(), shown) << "the same mode again shows nothing";
}

}  // namespace midi_step_test
