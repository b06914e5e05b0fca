/*
 * Edits a page through its own calls and the tab's buses and checks what follows: song, history,
 * selection, dirty flag, line count, overlay, listeners and chord voicings. An edit hands the page
 * a new bar or bar list; the songs before it stay as they were, so the history can bring them back
 * and a test can compare song pointers. Work put off to after a frame, such as taking the focus or
 * showing the greeting, waits until a test flushes the fake scheduler. Other tests swap or drop
 * services and check that a disposed page no longer reacts.
 */
#include "page_sheet_fixture.h"

#include "model/song_lines.h"
#include "sheet/paint/page_bar_host.h"

#include <functional>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace page_sheet_test {

namespace {

using namespace sheet_test;

// A copy of the bar with its chords replaced.
BarPtr withChords(const Song& song, int bar, std::vector<ChordBar> chords)
{
    // The song's own bar stays untouched; the copy takes effect only when it is handed to the
    // page. The index is not checked, so the bar must exist.
    return song.bars[static_cast<size_t>(bar)]->copyShared({.chordBars = std::move(chords)});
}

// QObject::receivers is protected, so a subclass of the tested object has to ask. It counts
// connections, not receivers: a page connected twice counts as two. SIGNAL looks the signal up by
// its text, so a signal with another name or other arguments would not be counted.
template <typename T>
struct ListenerProbe : T {
    using T::T;
    int listeners() const { return this->receivers(SIGNAL(changed())); }
};

// ---------------------------------------------------------------- start

class PageSheetStart : public PageSheetFixture {};

TEST_F(PageSheetStart, ANewTabShowsTwelveBarsInThreeLinesEndingWithAFinalBarline)
{
    start();
    const Song& song = page->song();
    ASSERT_EQ(song.bars.size(), 12u);
    EXPECT_EQ(song.barsPerLine, 4);
    EXPECT_EQ(song.tempoBpm, 120);
    EXPECT_EQ(song.timeSigNumerator, 4);
    EXPECT_EQ(song.timeSigDenominator, 4);
    EXPECT_EQ(song.keyName, QStringLiteral("C-Dur"));
    EXPECT_TRUE(song.title.isEmpty());
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(song.bars[static_cast<size_t>(i)]->endBarline, Barline::normal) << "bar " << i;
    EXPECT_EQ(song.bars[11]->endBarline, Barline::finalDouble);
    EXPECT_EQ(tab.lineCount.get(), 3);
    EXPECT_FALSE(tab.songInfoBus.dirty());
    EXPECT_FALSE(page->history().canUndo());
}

TEST_F(PageSheetStart, TheSettingsDefaultTempoIsNoEdit)
{
    // Set before start(), because the page takes the default tempo over when it starts.
    settings.setDefaultTempoBpm(96);
    start();
    EXPECT_EQ(page->song().tempoBpm, 96);
    EXPECT_FALSE(page->history().canUndo());
    EXPECT_FALSE(tab.songInfoBus.dirty());

    // The adjusted song is still the untouched one: an edit undone brings the tab back to clean.
    page->updateBar(0, withChords(page->song(), 0, {chordAt(0, 4, "C")}));
    EXPECT_TRUE(tab.songInfoBus.dirty());
    page->undo();
    EXPECT_EQ(page->song().tempoBpm, 96);
    EXPECT_FALSE(tab.songInfoBus.dirty());
}

TEST_F(PageSheetStart, TakesTheFocusAfterTheFirstFrames)
{
    start();
    EXPECT_TRUE(focusLog.isEmpty());
    scheduler.flush();
    EXPECT_EQ(focusLog, QStringList({"release", "request"}));
}

TEST_F(PageSheetStart, AFirstFrameAfterDisposalTakesNoFocus)
{
    // Disposed before the flush: the call waiting for the first frame must find the page gone and
    // leave the focus alone.
    start();
    page->dispose();
    scheduler.flush();
    EXPECT_TRUE(focusLog.isEmpty());
}

// ---------------------------------------------------------------- commit and undo

class PageSheetUndo : public PageSheetFixture {
protected:
    // Edit number n writes the chord "E<n>" into bar 0.
    void edit(int n) { page->updateBar(0, withChords(page->song(), 0, {chordAt(0, 4, QStringLiteral("E%1").arg(n))})); }
    // Empty for a bar without chords and for a first chord without text alike.
    QString chordOfBar0() const
    {
        const auto& chords = page->song().bars[0]->chordBars;
        return chords.empty() ? QString() : chords[0].chord;
    }
};

TEST_F(PageSheetUndo, TheTwentyFirstEditDropsTheOldestStep)
{
    start();
    for (int n = 1; n <= 21; ++n)
        edit(n);
    // The history keeps 20 songs. After 21 edits these are the songs from before edits 2 to 21,
    // and the oldest of them is the one with E1, where the undos below end.
    EXPECT_EQ(page->history().undoStack().size(), 20u);
    EXPECT_TRUE(tab.undoRedoBus.canUndo());
    for (int i = 0; i < 20; ++i)
        page->undo();
    EXPECT_EQ(chordOfBar0(), QStringLiteral("E1")) << "the song before edit 1 is gone";
    EXPECT_FALSE(tab.undoRedoBus.canUndo());
    page->undo();
    EXPECT_EQ(chordOfBar0(), QStringLiteral("E1")) << "nothing left to undo";
    EXPECT_TRUE(tab.undoRedoBus.canRedo());
}

TEST_F(PageSheetUndo, AnEditAfterUndoClearsRedo)
{
    start();
    edit(1);
    edit(2);
    page->undo();
    EXPECT_TRUE(tab.undoRedoBus.canRedo());
    page->redo();
    EXPECT_EQ(chordOfBar0(), QStringLiteral("E2"));
    page->undo();
    edit(3);
    EXPECT_FALSE(tab.undoRedoBus.canRedo());
    EXPECT_FALSE(page->history().canRedo());
    // With the redo list emptied by the new edit, redo has to change nothing.
    page->redo();
    EXPECT_EQ(chordOfBar0(), QStringLiteral("E3"));
}

TEST_F(PageSheetUndo, UndoAndRedoComeThroughTheBus)
{
    start();
    edit(1);
    // The page listens on the bus and clears the request while handling it, so the same undo does
    // not run twice.
    tab.undoRedoBus.requestUndo();
    EXPECT_EQ(chordOfBar0(), QString());
    EXPECT_FALSE(tab.undoRedoBus.request().has_value()) << "the request was taken";
    tab.undoRedoBus.requestRedo();
    EXPECT_EQ(chordOfBar0(), QStringLiteral("E1"));
}

TEST_F(PageSheetUndo, UndoSelectsTheChordItBroughtBack)
{
    startWith(songWithChords(4, 2));
    // A selection away from the edits below, so a chord selected after undo must come from the
    // undo.
    page->setSingleSelection(3, 1);

    // Changing a chord: undo selects it as it was.
    page->updateBar(2, withChords(page->song(), 2, {chordAt(0, 2, "C2"), chordAt(2, 2, "Bb")}));
    page->undo();
    EXPECT_EQ(page->selection().selectedChords.items(), std::vector<ChordRef>({{2, 1}}));
    EXPECT_EQ(page->selection().primaryChord, (ChordRef{2, 1}));
    // The views see it selected: the chord row's keys act on it.
    EXPECT_EQ(page->selectionNotifier().get().primaryChord(), (ChordRef{2, 1}));
    page->redo();
    EXPECT_EQ(page->selectionNotifier().get().primaryChord(), (ChordRef{2, 1})) << "Bb, as redo brings it back";
    page->undo();

    // Deleting a chord: undo selects the chord that comes back.
    page->updateBar(1, withChords(page->song(), 1, {chordAt(2, 2, "C1")}));
    page->undo();
    EXPECT_EQ(page->selection().primaryChord, (ChordRef{1, 0}));
    EXPECT_EQ(page->selectionNotifier().get().primaryChord(), (ChordRef{1, 0}));

    // An edit that touched no chord leaves nothing selected.
    page->updateBar(0, page->song().bars[0]->copyShared({.lyrics = QStringLiteral("la")}));
    page->undo();
    EXPECT_TRUE(page->selection().selectedChords.empty());
    EXPECT_FALSE(page->selection().primaryChord.has_value());
    EXPECT_FALSE(page->selectionNotifier().get().primaryChord().has_value());
}

TEST_F(PageSheetUndo, UndoBackToTheSavedSongIsCleanAndAnyOtherSongIsDirty)
{
    start();
    edit(1);
    page->markClean();  // saved with E1
    EXPECT_FALSE(tab.songInfoBus.dirty());

    edit(2);
    EXPECT_TRUE(tab.songInfoBus.dirty());
    page->undo();
    EXPECT_FALSE(tab.songInfoBus.dirty()) << "back to the saved song";
    // Clean means the very song that was marked: stepping past it in either direction makes the
    // tab dirty, and coming back cleans it again.
    page->undo();
    EXPECT_TRUE(tab.songInfoBus.dirty()) << "before the saved song: differs from the file";
    page->redo();
    EXPECT_FALSE(tab.songInfoBus.dirty());
    page->redo();
    EXPECT_TRUE(tab.songInfoBus.dirty());
}

TEST_F(PageSheetUndo, AnEmptyChordToTypeIntoIsNoChangeUntilSomethingIsTyped)
{
    start();
    edit(1);
    page->markClean();  // saved with E1 in bar 0
    edit(2);
    page->undo();  // back to the saved song, with E2 to redo
    const SongPtr saved = page->songPtr();
    ASSERT_FALSE(tab.songInfoBus.dirty());
    // One step: the first edit's, since the second was undone.
    const size_t depth = page->history().undoStack().size();

    // A click into bar 1's empty chord row adds an empty chord for the editor: the tab stays clean.
    page->updateBar(1, withChords(page->song(), 1, {chordAt(0, 4, "")}));
    EXPECT_EQ(page->song().bars[1]->chordBars.size(), 1u);
    EXPECT_FALSE(tab.songInfoBus.dirty());

    // The editor closes with nothing typed: the chord goes, and with it every trace.
    page->updateBar(1, withChords(page->song(), 1, {}));
    // The same song object comes back, and with it the redo step for E2, which an ordinary edit
    // would have cleared.
    EXPECT_EQ(page->songPtr(), saved);
    EXPECT_FALSE(tab.songInfoBus.dirty());
    EXPECT_EQ(page->history().undoStack().size(), depth);
    ASSERT_TRUE(page->history().canRedo());
    page->redo();
    EXPECT_EQ(chordOfBar0(), QStringLiteral("E2"));
    page->undo();

    // Typed into, the chord is a change: the tab turns dirty, and undo takes the text away.
    page->updateBar(1, withChords(page->song(), 1, {chordAt(0, 4, "")}));
    // Typing takes a step of its own. The first undo goes back to the empty chord, the second to
    // the saved song.
    page->updateBar(1, withChords(page->song(), 1, {chordAt(0, 4, "G7")}));
    EXPECT_TRUE(tab.songInfoBus.dirty());
    EXPECT_EQ(page->song().bars[1]->chordBars.at(0).chord, QStringLiteral("G7"));
    page->undo();
    EXPECT_TRUE(page->song().bars[1]->chordBars.at(0).chord.isEmpty());

    // An empty chord that comes with another change is a change.
    page->undo();
    EXPECT_EQ(page->songPtr(), saved);
    page->updateBar(0, withChords(page->song(), 0, {chordAt(0, 2, "E1"), chordAt(2, 2, "")}));
    EXPECT_TRUE(tab.songInfoBus.dirty()) << "E1 was shortened";
}

TEST_F(PageSheetUndo, PercentMakesTheBarARepeatInOneStep)
{
    startWith(songWithChords(4));
    // The spaces around the sign are ignored, and the sign turns the whole edit into a repeat. The
    // one step it takes leads back to the bar with C2, not to a bar with Am.
    page->updateBar(2, withChords(page->song(), 2, {chordAt(0, 2, "Am"), chordAt(2, 2, " % ")}));
    const Bar& bar = *page->song().bars[2];
    EXPECT_TRUE(bar.repeatPrevBar);
    EXPECT_TRUE(bar.chordBars.empty()) << "the Am of that same edit is not applied";
    EXPECT_EQ(page->history().undoStack().size(), 1u);
    page->undo();
    EXPECT_FALSE(page->song().bars[2]->repeatPrevBar);
    EXPECT_EQ(page->song().bars[2]->chordBars[0].chord, QStringLiteral("C2"));
}

TEST_F(PageSheetUndo, PercentInTheFirstBarIsRefusedWithTheReason)
{
    start();
    // Bar 0 has no bar before it. The refused edit leaves no step in the history, and the reason
    // shows in German, as no test here has set another language.
    page->updateBar(0, withChords(page->song(), 0, {chordAt(0, 4, "%")}));
    EXPECT_FALSE(page->song().bars[0]->repeatPrevBar);
    EXPECT_FALSE(page->history().canUndo());
    ASSERT_TRUE(status.message().has_value());
    EXPECT_EQ(*status.message(), QStringLiteral("Der erste Takt kann nichts wiederholen"));
    EXPECT_EQ(status.duration(), std::chrono::milliseconds(4000));
}

TEST_F(PageSheetUndo, ABarCommitDuringAChordResizeTakesNoStep)
{
    startWith(songWithChords(4));
    // The chord goes from 4 to 3 to 2 beats while the flag is set. One undo has to land on 4,
    // since the 3 in between was never a step.
    page->setChordResizing(true);
    page->updateBar(0, withChords(page->song(), 0, {chordAt(0, 3, "C0")}));
    page->updateBar(0, withChords(page->song(), 0, {chordAt(0, 2, "C0")}));
    page->setChordResizing(false);
    EXPECT_EQ(page->history().undoStack().size(), 1u) << "the whole drag is one step";
    page->undo();
    EXPECT_EQ(page->song().bars[0]->chordBars[0].lengthBeats, 4.0);
}

TEST_F(PageSheetUndo, RemovingChordsDropsTheirSelection)
{
    startWith(songWithChords(2, 3));
    // Selected are (0,1), (1,0) and (0,2), the last one primary. Cutting bar 0 to one chord
    // removes both of its entries, and the primary falls back to (0,0), which is not among the
    // selected chords.
    page->setSingleSelection(0, 1);
    page->toggleSelection(1, 0);
    page->toggleSelection(0, 2);  // the primary chord
    page->updateBar(0, withChords(page->song(), 0, {chordAt(0, 4, "C0")}));
    EXPECT_EQ(page->selection().selectedChords.items(), std::vector<ChordRef>({{1, 0}}));
    EXPECT_EQ(page->selection().primaryChord, (ChordRef{0, 0})) << "moved to the bar's last chord";

    page->updateBar(0, withChords(page->song(), 0, {}));
    EXPECT_FALSE(page->selection().primaryChord.has_value()) << "the bar has no chord left";
}

TEST_F(PageSheetUndo, TheNormalisingCommitCutsForTheNextBarsAnticipation)
{
    startWith(songWithChords(2));
    ChordBar anticipated = chordAt(0, 4, "G");
    // An eighth of the four-beat bar is half a beat, so committing bar 1 also shortens the chord
    // in bar 0 from 4 to 3.5 beats.
    anticipated.preExtension = 0.125;
    page->updateBar(1, withChords(page->song(), 1, {anticipated}));
    EXPECT_EQ(page->song().bars[0]->chordBars[0].lengthBeats, 3.5);
}

// The songs of the history share runs of bars with each other: every edit, wherever its bars lie in
// those runs, leaves the songs before it as they were, and undo and redo bring each one back whole.
TEST_F(PageSheetUndo, EditsAcrossTheRunsOfALongSongUndoAndRedoToTheSameSongs)
{
    // Three full runs and one started, so edits can fall into different runs. The steps below
    // reach bar 150, which needs a kRunLength of at least 47: 3 x 47 + 10 = 151 bars.
    const int bars = 3 * static_cast<int>(BarList::kRunLength) + 10;
    startWith(songWithChords(bars));
    // One text per bar, the first chord and the number of notes, such as "A/1" for chord A and one
    // note. The notes are counted because one step adds a note and no chord.
    const auto describe = [](const Song& song) {
        QStringList out;
        for (const BarPtr& bar : song.bars)
            out << (bar->chordBars.empty() ? QStringLiteral("-") : bar->chordBars[0].chord) +
                       QStringLiteral("/%1").arg(bar->notes.size());
        return out;
    };
    const auto edit = [&](int bar, const char* chord) {
        page->updateBar(bar, withChords(page->song(), bar, {chordAt(0, 4, QString::fromLatin1(chord))}));
    };
    // songs[k] is the song after k steps, with the start at 0. The loops below rely on each step
    // taking exactly one place in the history, and the nine steps stay within its 20.
    std::vector<QStringList> songs = {describe(page->song())};
    const std::vector<std::function<void()>> steps = {
        [&] { edit(0, "A"); },
        [&] { edit(63, "B"); },
        [&] { edit(64, "C"); },
        [&] { edit(bars - 1, "D"); },
        [&] {
            std::vector<BarPtr> list = page->song().bars.toVector();
            list[10] = withChords(page->song(), 10, {chordAt(0, 4, "E")});
            list[150] = withChords(page->song(), 150, {chordAt(0, 4, "F")});
            page->commitMultiBarChange(list, 10);
        },
        [&] { page->melody().handleAddManualNote(127, Note{.startBeat = 0.0, .lengthBeats = 4.0, .pitchMidi = 60}); },
        [&] { page->barEdit().insertBarsAt(100, 3); },
        [&] { page->barEdit().deleteBarRange(5, 70); },
        [&] { edit(1, "G"); },
    };
    for (const auto& step : steps) {
        step();
        songs.push_back(describe(page->song()));
        // A step without a visible change would let the undo and redo loops pass without testing
        // it.
        ASSERT_NE(songs.back(), songs[songs.size() - 2]) << "step " << songs.size() - 1 << " changed nothing";
    }
    // The condition tests k and then counts it down: the first undo leaves the ninth step and
    // compares with songs[8], the last with songs[0].
    for (size_t k = steps.size(); k-- > 0;) {
        page->undo();
        EXPECT_EQ(describe(page->song()), songs[k]) << "undo to song " << k;
    }
    for (size_t k = 1; k <= steps.size(); ++k) {
        page->redo();
        EXPECT_EQ(describe(page->song()), songs[k]) << "redo to song " << k;
    }
}

TEST_F(PageSheetUndo, TheLineCountChangesOnlyWithTheNumberOfLines)
{
    start();
    int changes = 0;
    QObject::connect(&tab.lineCount, &Observable::changed, [&] { ++changes; });
    std::vector<BarPtr> bars = page->song().bars.toVector();
    bars.push_back(std::make_shared<const Bar>());
    // 13 bars at 4 to a line need a fourth line. The chord edit after it keeps 13 bars, so the
    // count notifies once.
    page->commitMultiBarChange(bars, 12);
    EXPECT_EQ(tab.lineCount.get(), 4);
    page->updateBar(0, withChords(page->song(), 0, {chordAt(0, 4, "C")}));
    EXPECT_EQ(changes, 1);

    // While a frame is being built the count waits until after it.
    page->setBuildingFrame(true);
    // The first undo takes the chord back, the second the added bar. The song is at 12 bars again,
    // but the count stays 4 until the frame is done and the scheduler has run.
    page->undo();
    page->undo();
    EXPECT_EQ(tab.lineCount.get(), 4);
    page->setBuildingFrame(false);
    scheduler.flush();
    EXPECT_EQ(tab.lineCount.get(), 3);
}

TEST_F(PageSheetUndo, TheGreetingChordShowsOncePerBarUntilItsEditorOpensAgain)
{
    start();
    page->updateBar(0, withChords(page->song(), 0, {chordAt(0, 4, "Varnel")}));
    EXPECT_TRUE(overlay.shown.empty()) << "after the frame";
    scheduler.flush();
    EXPECT_EQ(overlay.shown, std::vector<int>{1});

    // The greeting is remembered per bar, not per chord: a greeting chord at another beat of bar 0
    // shows nothing new.
    page->updateBar(0, withChords(page->song(), 0, {chordAt(0, 2, "C"), chordAt(2, 2, "Varnel")}));
    scheduler.flush();
    EXPECT_EQ(overlay.shown.size(), 1u) << "this bar greeted already";

    // The overlay stays for 5000 ms: at 4999 it is still there, one more removes it.
    scheduler.advance(std::chrono::milliseconds(4999));
    EXPECT_TRUE(overlay.removed.empty());
    scheduler.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(overlay.removed, std::vector<int>{1});

    // Opening and closing the chord's editor lets bar 0 greet again, and the same text then shows
    // a second overlay.
    page->onChordEditingChanged(0, 0, true);
    page->onChordEditingChanged(0, 0, false);
    page->updateBar(0, withChords(page->song(), 0, {chordAt(0, 4, "Varnel")}));
    scheduler.flush();
    EXPECT_EQ(overlay.shown.size(), 2u);
}

// ---------------------------------------------------------------- wiring

class PageSheetWiring : public PageSheetFixture {};

TEST_F(PageSheetWiring, SwitchingTabsMovesTheEngineAndMidiInput)
{
    ListenerProbe<FakeAudioEngine> other;
    // Playing before the page connects, so the page must read the state on taking the engine over
    // instead of waiting for a signal.
    other.setPlaying(true);
    ListenerProbe<FakeAudioEngine> first;
    withEngine = false;
    start();
    PageSheet c = config();
    c.audioEngine = &first;
    page->didUpdateWidget(c);
    EXPECT_EQ(first.listeners(), 1);
    EXPECT_FALSE(page->playbackCursor().enginePlaying);

    c.audioEngine = &other;
    page->didUpdateWidget(c);
    EXPECT_EQ(first.listeners(), 0) << "the inactive page keeps no engine listener";
    EXPECT_EQ(other.listeners(), 1);
    EXPECT_TRUE(page->playbackCursor().enginePlaying);

    ASSERT_TRUE(static_cast<bool>(midi.onStepNote));
    EXPECT_EQ(page->midiRecord().lastMidiMode, MidiInputMode::off);
    // Another page took the step notes meanwhile; this one lets go of the input.
    int otherPagesNotes = 0;
    // Replacing the handler makes it another page's. Letting go of the input must then leave this
    // one in place, while the two record handlers, which nobody replaced, end up empty.
    midi.onStepNote = [&](int) { ++otherPagesNotes; };
    c.midiInput = nullptr;
    page->didUpdateWidget(c);
    ASSERT_TRUE(static_cast<bool>(midi.onStepNote)) << "not this page's handler";
    midi.onStepNote(60);
    EXPECT_EQ(otherPagesNotes, 1);
    EXPECT_FALSE(static_cast<bool>(midi.onRecordNoteOn));
    EXPECT_FALSE(static_cast<bool>(midi.onRecordNoteOff));
    EXPECT_FALSE(page->midiRecord().lastMidiMode.has_value());
    // The page belongs to the fixture and outlives the local engines, so it has to let go of them
    // here.
    page->dispose();
}

TEST_F(PageSheetWiring, AnotherBusGetsTheListenerAndTheOldOneLosesIt)
{
    ListenerProbe<SongInfoBus> info;
    ListenerProbe<UndoRedoBus> undoRedo;
    start();
    PageSheet c = config();
    c.songInfoBus = &info;
    c.undoRedoBus = &undoRedo;
    page->didUpdateWidget(c);
    EXPECT_EQ(info.listeners(), 2) << "song info and the backup's dirty watch";
    EXPECT_EQ(undoRedo.listeners(), 1);

    page->updateBar(0, withChords(page->song(), 0, {chordAt(0, 4, "C")}));
    undoRedo.requestUndo();
    EXPECT_TRUE(page->song().bars[0]->chordBars.empty());
    // After the undo there is a step to redo, so a page still listening to the tab's bus would
    // bring the C back.
    tab.undoRedoBus.requestRedo();
    EXPECT_TRUE(page->song().bars[0]->chordBars.empty()) << "the old bus is not heard any more";

    page->dispose();
    EXPECT_EQ(info.listeners(), 0);
    EXPECT_EQ(undoRedo.listeners(), 0);
}

TEST_F(PageSheetWiring, DisposalLetsGoOfEverything)
{
    start();
    scheduler.flush();
    // The greeting gives the disposal something to clear away: an overlay on the sheet and its
    // five-second timer.
    page->updateBar(0, withChords(page->song(), 0, {chordAt(0, 4, "Varnel")}));
    scheduler.flush();
    ASSERT_EQ(keyboard.handlers.size(), 1u);
    page->dispose();
    EXPECT_TRUE(keyboard.handlers.empty());
    EXPECT_FALSE(static_cast<bool>(midi.onStepNote));
    EXPECT_EQ(overlay.removed, std::vector<int>{1}) << "the greeting goes with the page";
    EXPECT_EQ(scheduler.pendingCount(), 0) << "no timer of the page keeps running, the backup timer neither";
    // Taken after disposal: from here the tab's controllers and buses may change without the page
    // announcing anything.
    const int updates = stateUpdates;
    tab.cutModeController.setActive(true);
    tab.undoRedoBus.requestUndo();
    EXPECT_EQ(stateUpdates, updates);
}

// ---------------------------------------------------------------- page services

class PageSheetServices : public PageSheetFixture {};

TEST_F(PageSheetServices, HintPillAndSelectionHint)
{
    start();
    page->showHintPill(QStringLiteral("Saved"));
    EXPECT_EQ(status.message(), std::optional<QString>(QStringLiteral("Saved")));
    EXPECT_EQ(status.duration(), std::chrono::milliseconds(4000));
    EXPECT_FALSE(status.danger());

    page->showSelectionRequiredHint();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, QStringLiteral("Erst einen Takt oder Akkord auswählen."));
    EXPECT_EQ(messages.messages[0].duration, std::chrono::milliseconds(2000));
    EXPECT_FALSE(messages.messages[0].persistent);

    page->dispose();
    // Both hints are asked for after disposal and must reach neither the status overlay nor the
    // message bar.
    page->showHintPill(QStringLiteral("late"));
    page->showSelectionRequiredHint();
    EXPECT_EQ(status.message(), std::optional<QString>(QStringLiteral("Saved")));
    EXPECT_EQ(messages.messages.size(), 1u);
}

TEST_F(PageSheetServices, CutModeEndsTheOtherToolsFirst)
{
    start();
    // The tools are switched on through their own controllers, so that toggling cut mode on the
    // page has something to end.
    tab.textToolController.activate();
    tab.voltaModeController.activate();
    tab.sectionModeController.activate(QStringLiteral("A"));
    tab.markerPlaceController.activate(MarkerKind::segno);
    tab.noteEditModeController.activate();
    const int updates = stateUpdates;
    page->toggleCutMode();
    EXPECT_TRUE(tab.cutModeController.active());
    EXPECT_GT(stateUpdates, updates) << "the page redraws for cut mode";
    EXPECT_FALSE(tab.textToolController.active());
    EXPECT_EQ(tab.voltaModeController.state(), VoltaModeState::idle);
    EXPECT_EQ(tab.sectionModeController.state(), SectionModeState::idle);
    EXPECT_EQ(tab.markerPlaceController.state(), MarkerPlaceState::idle);
    EXPECT_FALSE(tab.noteEditModeController.active());

    // Starting the text tool on its own controller does not end cut mode, so the toggle below is a
    // switch off.
    tab.textToolController.activate();
    page->toggleCutMode();
    EXPECT_FALSE(tab.cutModeController.active());
    EXPECT_TRUE(tab.textToolController.active()) << "turning cut mode off cancels nothing";
}

// The song toolbar and the sheet share the tools bus: the sheet takes the scissors and leaves the
// toolbar's actions pending for it.
TEST_F(PageSheetServices, TheToolsBusScissorsAreTakenAndTheToolbarsActionsStay)
{
    start();
    tab.songToolsBus.request(SongToolAction::scissors);
    EXPECT_TRUE(tab.cutModeController.active());
    EXPECT_EQ(tab.songToolsBus.action(), std::nullopt);
    // The first request was taken from the bus, so the same action counts as a new one and toggles
    // cut mode off.
    tab.songToolsBus.request(SongToolAction::scissors);
    EXPECT_FALSE(tab.cutModeController.active());

    for (const SongToolAction toolbars : {SongToolAction::wdh, SongToolAction::volta, SongToolAction::timeSig}) {
        tab.songToolsBus.request(toolbars);
        EXPECT_EQ(tab.songToolsBus.action(), toolbars);
        EXPECT_FALSE(tab.cutModeController.active());
        // The test plays the toolbar here and takes the action, so the next one starts on an empty
        // bus.
        tab.songToolsBus.consume();
    }

    page->dispose();
    tab.songToolsBus.request(SongToolAction::scissors);
    EXPECT_FALSE(tab.cutModeController.active());
}

TEST_F(PageSheetServices, CancellingForTextAndForADialogKeepsOneTool)
{
    start();
    tab.cutModeController.setActive(true);
    tab.textToolController.activate();
    tab.voltaModeController.activate();
    page->cancelAllToolsExceptText();
    EXPECT_FALSE(tab.cutModeController.active());
    EXPECT_EQ(tab.voltaModeController.state(), VoltaModeState::idle);
    EXPECT_TRUE(tab.textToolController.active());

    // Note editing survives the call for a dialog, as the text tool survived the call above.
    tab.noteEditModeController.activate();
    page->cancelAllToolsForModal();
    EXPECT_FALSE(tab.textToolController.active());
    EXPECT_TRUE(tab.noteEditModeController.active());
}

TEST_F(PageSheetServices, ReclaimingTheFocusWaitsForTheFrame)
{
    start();
    scheduler.flush();
    // The flush and the clearing get the starting focus out of the way, so the log shows the
    // reclaim alone.
    focusLog.clear();
    page->reclaimSheetFocus();
    EXPECT_TRUE(focusLog.isEmpty());
    scheduler.flush();
    EXPECT_EQ(focusLog, QStringList({"release", "request"}));

    focusLog.clear();
    page->reclaimSheetFocus();
    page->dispose();
    scheduler.flush();
    EXPECT_TRUE(focusLog.isEmpty());
}

}  // namespace

// ---------------------------------------------------------------- chord voicings

// The chord notes on the sheet take the chords as playback voices them: G7 led from C in the smooth
// style, nothing of their own in the block style; a changed style or chord is voiced anew.
TEST_F(PageSheetStart, ChordNotesAreVoicedLikePlaybackAndFollowStyleAndChords)
{
    Song song;
    for (const char* chord : {"C", "G7", "N.C."}) {
        Bar bar;
        bar.chordBars.push_back(ChordBar{.startBeat = 0, .lengthBeats = 4, .chord = QString::fromLatin1(chord)});
        song.bars.push_back(std::make_shared<const Bar>(bar));
    }
    // Hides the fixture's pointer of the same name for the rest of the test.
    PageSheetState& page = startWith(std::make_shared<const Song>(song));
    const auto voicings = sheetViewStateOf(page, {.chordNotesMode = true}).voicings;
    ASSERT_TRUE(voicings);
    ASSERT_EQ(voicings->size(), 3);
    EXPECT_EQ(voicings->bar(0)[0], (std::vector<int>{60, 64, 67}));
    // B, D, F and G, placed close to the C E G before them, with the G staying at 67.
    EXPECT_EQ(voicings->bar(1)[0], (std::vector<int>{59, 62, 65, 67}));
    EXPECT_EQ(voicings->bar(2)[0], std::nullopt);
    EXPECT_EQ(page.chordVoicings(), voicings);  // kept while nothing changed

    settings.setChordVoicing(ChordVoicingStyle::block);
    EXPECT_EQ(page.chordVoicings()->bar(0)[0], std::nullopt);

    settings.setChordVoicing(ChordVoicingStyle::rich);
    // The song now has the G7 bar alone, so no C leads into it. The dropped 65 lands an octave
    // lower: 65 - 12 = 53.
    page.setSong(std::make_shared<const Song>(song.copyWith({.bars = std::vector<BarPtr>{song.bars[1]}})));
    ASSERT_EQ(page.chordVoicings()->size(), 1);
    EXPECT_EQ(page.chordVoicings()->bar(0)[0], (std::vector<int>{53, 59, 62, 67}));  // 59 62 65 67, 65 dropped
}

// The voicings follow the bars' chords: a bar replaced for its lyrics or notes voices nothing anew;
// one chord changed is voiced anew, and the voices follow it (C E G led to F A C keeps C and moves E
// up to F and G up to A).
TEST_F(PageSheetStart, VoicingsStayThroughOtherEditsAndAreVoicedAnewForAChangedChord)
{
    Song song;
    for (const char* chord : {"C", "G7"}) {
        Bar bar;
        bar.chordBars.push_back(ChordBar{.startBeat = 0, .lengthBeats = 4, .chord = QString::fromLatin1(chord)});
        song.bars.push_back(std::make_shared<const Bar>(bar));
    }
    PageSheetState& page = startWith(std::make_shared<const Song>(song));
    ASSERT_EQ(page.chordVoicings()->bar(1)[0], (std::vector<int>{59, 62, 65, 67}));

    page.updateBar(1, page.song().bars[1]->copyShared({.lyrics = QStringLiteral("la")}));
    page.updateBar(0, page.song().bars[0]->copyShared({.notes = std::vector<Note>{Note{.startBeat = 0, .lengthBeats = 1,
                                                                                      .pitchMidi = 64}}}));
    // Two edits went by since the last call, but neither touched a chord, so the voicings are
    // taken over and no bar is counted as voiced.
    const auto kept = page.chordVoicings();
    EXPECT_EQ(kept->bar(1)[0], (std::vector<int>{59, 62, 65, 67}));
    EXPECT_EQ(kept->barsVoiced(), 0);

    page.updateBar(1, withChords(page.song(), 1, {ChordBar{.startBeat = 0, .lengthBeats = 4, .chord = "F"}}));
    const auto after = page.chordVoicings();
    EXPECT_EQ(after->bar(0)[0], (std::vector<int>{60, 64, 67}));
    EXPECT_EQ(after->bar(1)[0], (std::vector<int>{60, 65, 69}));
    EXPECT_GT(after->barsVoiced(), 0);
    EXPECT_EQ(page.chordVoicings(), after);  // kept while nothing changes

    // Undo brings the old chord back in another edit: voiced anew as G7 again.
    page.undo();
    // The same four notes as at the start, led from C again rather than from the F that stood
    // there in between.
    EXPECT_EQ(page.chordVoicings()->bar(1)[0], (std::vector<int>{59, 62, 65, 67}));
}

}  // namespace page_sheet_test
