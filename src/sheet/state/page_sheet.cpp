/*
 * Keeps one page's song and selection and turns requests from buses, controllers, keys and the
 * pointer into edits and selection changes. A song is not altered in place: an edit copies it,
 * pushes an undo step first where one is due, and installs the new song through setSong() inside
 * setState(), which notifies the views once. A changed selection then has to go through
 * publishSelection(), or the chord views and the playback range keep the old one. The parts (bar
 * edits, song form, chords, melody, free texts) share this document and selection and do the edits
 * that are not done here. initState() attaches the listeners, didUpdateWidget() moves them to new
 * sources and dispose() takes them away.
 */
#include "sheet/state/page_sheet.h"
#include "sheet/engrave/sheet_common.h"

#include "base/status_overlay_controller.h"
#include "i18n/qv_strings.h"
#include "model/bar_timing.h"
#include "model/edits/song_normalize.h"
#include "model/linked_texts.h"
#include "model/song_lines.h"
#include "model/vrn_file.h"
#include "settings/app_settings_controller.h"
#include "audio/audio_engine_port.h"
#include "audio/chord_voicing_table.h"
#include "shell/bar_mutation_bus.h"
#include "shell/dokument_tab.h"
#include "shell/midi_input_port.h"
#include "shell/noten_ablage.h"
#include "shell/tab_aktion_bus.h"
#include "sheet/layout/bar_hits.h"
#include "sheet/state/sheet_dialog_port.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

// Compared as a whole and case-sensitively with the untrimmed chord text, so "varnel" or a
// trailing blank does not count as the greeting.
const QString kGreetingChord = QStringLiteral("Varnel");


// Both ends belong to the range and may come in either order, as a drag can run left of its
// anchor: (5, 3) gives {3, 4, 5} and (4, 4) gives {4}.
std::set<int> barRange(int a, int b)
{
    std::set<int> bars;
    for (int i = std::min(a, b); i <= std::max(a, b); ++i)
        bars.insert(i);
    return bars;
}

// The first chord of the new bar that reads the greeting and was not there before at that place.
bool greetingTyped(const Bar& oldBar, const Bar& newBar)
{
    for (size_t j = 0; j < newBar.chordBars.size(); ++j) {
        const ChordBar& c = newBar.chordBars[j];
        if (c.chord != kGreetingChord)
            continue;
        // A slot the old bar did not have counts as new. So with a greeting at slot 0 and a chord
        // put in front of it, the greeting moves to slot 1 of a bar that had one slot, and reads
        // as typed again.
        if (j >= oldBar.chordBars.size())
            return true;
        // The same slot holds an old greeting only if its start beat is the same within kEps; a
        // greeting that moved to another beat counts as typed.
        const ChordBar& before = oldBar.chordBars[j];
        if (before.chord != kGreetingChord || std::abs(before.startBeat - c.startBeat) > kEps)
            return true;
    }
    return false;
}

// A notifier that nobody may listen to any more.
void disposeNotifier(QObject& notifier) { QObject::disconnect(&notifier, nullptr, nullptr, nullptr); }

}  // namespace

// Twelve bars at four to a line, at 120 bpm. didChangeDependencies() later replaces the tempo with
// the one from the settings.
Song initialDocument()
{
    Song song;
    song.tempoBpm = 120;
    song.barsPerLine = 4;
    song.bars.reserve(12);
    for (int i = 0; i < 11; ++i)
        song.bars.push_back(std::make_shared<const Bar>());
    // Built apart from the loop's bars because bars are shared as const: the barline has to be set
    // before the bar is handed over.
    Bar last;
    last.endBarline = Barline::finalDouble;
    song.bars.push_back(std::make_shared<const Bar>(std::move(last)));
    return song;
}

// The result holds addresses of the tab's members, so the tab must outlive the page that uses it.
// The audio engine, MIDI input, note clipboard and focus callbacks are not taken from the tab
// here; whoever needs them sets them on the result.
PageSheet PageSheet::forTab(DokumentTab& tab)
{
    PageSheet sheet;
    sheet.voltaModeController = &tab.voltaModeController;
    sheet.sectionModeController = &tab.sectionModeController;
    sheet.textToolController = &tab.textToolController;
    sheet.noteEditModeController = &tab.noteEditModeController;
    sheet.markerPlaceController = &tab.markerPlaceController;
    sheet.cutModeController = &tab.cutModeController;
    sheet.songToolsBus = &tab.songToolsBus;
    sheet.undoRedoBus = &tab.undoRedoBus;
    sheet.tabAktionBus = &tab.tabAktionBus;
    sheet.pdfExportBus = &tab.pdfExportBus;
    sheet.musicXmlExportBus = &tab.musicXmlExportBus;
    sheet.musicXmlImportBus = &tab.musicXmlImportBus;
    sheet.barMutationBus = &tab.barMutationBus;
    sheet.songInfoBus = &tab.songInfoBus;
    sheet.songIoBus = &tab.songIoBus;
    sheet.transposeBus = &tab.transposeBus;
    sheet.hasBarSelection = &tab.hasBarSelection;
    sheet.lineCount = &tab.lineCount;
    sheet.printModeController = &tab.printModeController;
    sheet.zoomController = &tab.zoomController;
    return sheet;
}

// doc_ gets a first song already here, so song() can be read before initState() runs.
PageSheetState::PageSheetState(PageSheet config, SheetServices services)
    : config_(std::move(config)), services_(services), doc_(std::make_shared<const Song>(initialDocument()))
{
    // barEdit_ hands the intents it leaves to others back through this hook, and
    // runOtherBarIntent() sends them on to the song form or the chords. Both hooks capture this,
    // so they hold only while the page lives.
    barEdit_.otherIntents = [this](BarMutationIntent intent) { runOtherBarIntent(intent); };
    barEdit_.hideAndMakeTextblocks = [this](const std::vector<ChordRef>& chords) {
        chordNotes_.hideAndMakeTextblocks(chords);
    };
}

PageSheetState::~PageSheetState()
{
    // A page that was never started, or was already disposed, has nothing to undo here.
    if (mounted_)
        dispose();
}

// ---------------------------------------------------------------- life cycle

void PageSheetState::initState()
{
    // Set before the rest, because the callbacks and didChangeDependencies() below return at once
    // while the page is not mounted.
    mounted_ = true;
    if (services_.keyboard)
        keyboardHandler_ = services_.keyboard->addHandler([this](const KeyStroke& s) { onTaktKlickTasten(s); });

    // attachListener() passes over a null source, so a page works without the controllers and
    // buses its configuration leaves out.
    attachListener(voltaMode, config_.voltaModeController, &PageSheetState::onVoltaModeChanged);
    attachListener(sectionMode, config_.sectionModeController, &PageSheetState::onSectionModeChanged);
    attachListener(textTool, config_.textToolController, &PageSheetState::onTextToolChanged);
    attachListener(noteEditMode, config_.noteEditModeController, &PageSheetState::onNoteEditModeChanged);
    attachListener(cutModeListener, config_.cutModeController, &PageSheetState::onCutModeChanged);
    attachListener(markerPlace, config_.markerPlaceController, &PageSheetState::onMarkerPlaceChanged);
    attachListener(songTools, config_.songToolsBus, &PageSheetState::onToolsBusChanged);
    attachListener(undoRedo, config_.undoRedoBus, &PageSheetState::onUndoRedoBus);
    attachListener(pdfExport, config_.pdfExportBus, &PageSheetState::onPdfBusChanged);
    attachListener(musicXmlExport, config_.musicXmlExportBus, &PageSheetState::onMusicXmlBusChanged);
    attachListener(musicXmlImport, config_.musicXmlImportBus, &PageSheetState::onMusicXmlImportBusChanged);
    attachListener(barMutation, config_.barMutationBus, &PageSheetState::onBarMutationBusChanged);
    attachListener(songInfo, config_.songInfoBus, &PageSheetState::onSongInfoBusChanged);
    // A second listener on the same bus under a key of its own, so that both can be detached
    // separately. The remembered dirty state is read from the bus right after, as a notification
    // tells only of later changes.
    attachListener(songInfoBackup, config_.songInfoBus, &PageSheetState::onDirtyFuerSicherung);
    backup_.lastDirty = config_.songInfoBus != nullptr && config_.songInfoBus->dirty();
    attachListener(songIo, config_.songIoBus, &PageSheetState::onSongIoBusChanged);
    attachListener(transpose, config_.transposeBus, &PageSheetState::onTransposeBusChanged);
    if (config_.audioEngine)
        attachListener(audioPosition, &config_.audioEngine->position(), &PageSheetState::onAudioPositionChanged);
    if (config_.midiInput) {
        // Handler objects of a named type rather than lambdas: clearOwnMidiCallbacks() finds out
        // through the type and the stored page whether a callback is still this page's. Each
        // callback has a single place, so installing one replaces that of a page which had the
        // port before.
        config_.midiInput->onStepNote = MidiStepHandler{this};
        config_.midiInput->onRecordNoteOn = MidiRecordOnHandler{this};
        config_.midiInput->onRecordNoteOff = MidiRecordOffHandler{this};
    }
    attachListener(audioState, config_.audioEngine, &PageSheetState::onAudioStateChanged);
    // Asked directly, since an engine that is already playing when the page starts sends no change
    // for it.
    cursor_.enginePlaying = config_.audioEngine != nullptr && config_.audioEngine->isPlaying();
    attachListener(midiMode, config_.midiInput, &PageSheetState::onMidiModeChanged);
    midiEntry_.midiInputChanged();
    attachListener(tabAktion, config_.tabAktionBus, &PageSheetState::onTabAktion);
    attachListener(ablage, config_.notenAblage, &PageSheetState::onAblageChanged);

    // Installed through setSong() so that the line count is published as well. doc_.markClean()
    // then marks this song as the clean one in the history without writing to the bus's dirty
    // flag, which the page's own markClean() would do.
    setSong(std::make_shared<const Song>(initialDocument()));
    doc_.markClean();

    // The focus is released after one frame and requested after the next, so the two steps never
    // fall into the same frame. If the page goes in between, the second step does not run.
    afterFrame([this] {
        if (config_.focusNode.release)
            config_.focusNode.release();
        afterFrame([this] {
            if (config_.focusNode.request)
                config_.focusNode.request();
        });
    });

    // Has to follow setSong() above: it puts the default tempo into the song, and installing the
    // initial document afterwards would bring back 120 bpm.
    didChangeDependencies();
    settingsConnection_ = QObject::connect(&services_.settings, &Observable::changed, this,
                                           [this] { didChangeDependencies(); });
}

void PageSheetState::didChangeDependencies()
{
    if (!mounted_)
        return;
    // The default tempo is applied once, to the song the page starts with. Changing the setting
    // later leaves the open song's tempo alone, although this method runs at each settings change.
    if (!life_.dependenciesInitialised) {
        life_.dependenciesInitialised = true;
        const int tempo = services_.settings.settings().defaultTempoBpm;
        // With a default of 90 the initial 120 bpm becomes 90; with a default of 120 no new song
        // is made.
        if (tempo != song().tempoBpm) {
            // Not an edit: no undo step, no dirty flag, and the song stays the clean one.
            doc_.adjustSong(std::make_shared<const Song>(song().copyWith({.tempoBpm = tempo})));
            publishLineCount();
        }
    }
    documentDependencies();
    // Triplet entry given up in the settings (Escape, a value key) takes back what it had entered.
    melody_.checkAbandonedTriplet();
}

void PageSheetState::didUpdateWidget(PageSheet next)
{
    // The configuration is swapped even when the page is not mounted, so that a later initState()
    // attaches to the newest sources. From here on config_ is the new one, and only old still
    // knows what has to be let go.
    const PageSheet old = std::exchange(config_, std::move(next));
    if (!mounted_)
        return;
    // An unchanged source keeps its connection. Otherwise the old one must be detached first,
    // because attachListener() overwrites the stored connection without cutting it. If the new
    // source is null, detaching is all that happens.
    const auto rewire = [this](Listener which, const QObject* before, const QObject* after,
                               void (PageSheetState::*slot)()) {
        if (before == after)
            return;
        detachListener(which);
        attachListener(which, after, slot);
    };
    rewire(voltaMode, old.voltaModeController, config_.voltaModeController, &PageSheetState::onVoltaModeChanged);
    rewire(sectionMode, old.sectionModeController, config_.sectionModeController,
           &PageSheetState::onSectionModeChanged);
    rewire(textTool, old.textToolController, config_.textToolController, &PageSheetState::onTextToolChanged);
    rewire(noteEditMode, old.noteEditModeController, config_.noteEditModeController,
           &PageSheetState::onNoteEditModeChanged);
    rewire(cutModeListener, old.cutModeController, config_.cutModeController, &PageSheetState::onCutModeChanged);
    rewire(markerPlace, old.markerPlaceController, config_.markerPlaceController,
           &PageSheetState::onMarkerPlaceChanged);
    rewire(songTools, old.songToolsBus, config_.songToolsBus, &PageSheetState::onToolsBusChanged);
    rewire(undoRedo, old.undoRedoBus, config_.undoRedoBus, &PageSheetState::onUndoRedoBus);
    rewire(pdfExport, old.pdfExportBus, config_.pdfExportBus, &PageSheetState::onPdfBusChanged);
    rewire(musicXmlExport, old.musicXmlExportBus, config_.musicXmlExportBus, &PageSheetState::onMusicXmlBusChanged);
    rewire(musicXmlImport, old.musicXmlImportBus, config_.musicXmlImportBus,
           &PageSheetState::onMusicXmlImportBusChanged);
    rewire(barMutation, old.barMutationBus, config_.barMutationBus, &PageSheetState::onBarMutationBusChanged);
    rewire(songInfo, old.songInfoBus, config_.songInfoBus, &PageSheetState::onSongInfoBusChanged);
    rewire(songInfoBackup, old.songInfoBus, config_.songInfoBus, &PageSheetState::onDirtyFuerSicherung);
    rewire(songIo, old.songIoBus, config_.songIoBus, &PageSheetState::onSongIoBusChanged);
    rewire(transpose, old.transposeBus, config_.transposeBus, &PageSheetState::onTransposeBusChanged);
    rewire(tabAktion, old.tabAktionBus, config_.tabAktionBus, &PageSheetState::onTabAktion);
    rewire(ablage, old.notenAblage, config_.notenAblage, &PageSheetState::onAblageChanged);

    // The engine stands for two sources, itself and its position object, so both listeners move
    // together and the position is not read from a null engine.
    if (old.audioEngine != config_.audioEngine) {
        detachListener(audioPosition);
        detachListener(audioState);
        if (config_.audioEngine) {
            attachListener(audioPosition, &config_.audioEngine->position(), &PageSheetState::onAudioPositionChanged);
            attachListener(audioState, config_.audioEngine, &PageSheetState::onAudioStateChanged);
            // The engine still holds where the page that had it before starts and loops.
            publishPlaybackRange();
        }
        // Outside the null check, so that losing the engine also sets the flag back to false.
        cursor_.enginePlaying = config_.audioEngine != nullptr && config_.audioEngine->isPlaying();
    }
    if (old.midiInput != config_.midiInput) {
        // The old port may outlive this page's use of it, and its callbacks would go on calling
        // the page. Taking them off must use old, as config_ already names the new port.
        clearOwnMidiCallbacks(old.midiInput);
        detachListener(midiMode);
        if (config_.midiInput) {
            config_.midiInput->onStepNote = MidiStepHandler{this};
            config_.midiInput->onRecordNoteOn = MidiRecordOnHandler{this};
            config_.midiInput->onRecordNoteOff = MidiRecordOffHandler{this};
            attachListener(midiMode, config_.midiInput, &PageSheetState::onMidiModeChanged);
        }
        // Called last, once the new port has its handlers and listener, and also when there is no
        // port any more.
        midiEntry_.midiInputChanged();
    }
}

void PageSheetState::dispose()
{
    // The flag makes a second call do nothing, for instance when the owner disposes the page and
    // the destructor follows.
    if (disposed_)
        return;
    disposed_ = true;
    mounted_ = false;
    // The ids go with the map: a deferred call that still comes in looks for its own, does not
    // find it and returns without running.
    frameCallbacks_.clear();
    QObject::disconnect(settingsConnection_);

    // 1
    songForm_.dispose();
    if (services_.keyboard && keyboardHandler_)
        services_.keyboard->removeHandler(*keyboardHandler_);
    keyboardHandler_.reset();
    disposeNotifier(pointer_.barClickModifiersHeld);
    // 2
    disposeNotifier(selectionNotifier_);
    disposeNotifier(cursor_.startTrianglePos);
    chordEdit_.resizePreview.reset();
    // 3
    for (Listener l : {voltaMode, sectionMode, textTool, noteEditMode, cutModeListener, markerPlace, songTools,
                       undoRedo, pdfExport, musicXmlExport, musicXmlImport, barMutation, songInfo, songInfoBackup})
        detachListener(l);
    // 4: a closed page leaves no backup timer running and no backup behind.
    backup_.backupTimer.cancel();
    sicherungLoeschen();
    // 5
    detachListener(songIo);
    detachListener(transpose);
    detachListener(audioPosition);
    // 6
    clearOwnMidiCallbacks(config_.midiInput);
    // 7
    detachListener(audioState);
    detachListener(midiMode);
    detachListener(tabAktion);
    detachListener(ablage);
    // 8
    chordEdit_.smileyTimer.cancel();
    // The timer that would have taken the smiley down was cancelled just before, so it has to be
    // removed from the overlay here.
    if (chordEdit_.smileyOverlay && services_.overlay)
        services_.overlay->removeEntry(*chordEdit_.smileyOverlay);
    chordEdit_.smileyOverlay.reset();
}

// Sources come as plain QObject pointers so that one method serves the differing controller types.
// The cast to Observable is not checked at run time: only Observables may be passed. A key that is
// already connected must be detached first, or the earlier connection stays live with nothing left
// to cut it by.
void PageSheetState::attachListener(Listener which, const QObject* source, void (PageSheetState::*slot)())
{
    if (source == nullptr)
        return;
    const auto* observable = static_cast<const Observable*>(source);
    connections_[which] = QObject::connect(observable, &Observable::changed, this, slot);
}

// May be called for a key that was never attached, since disconnecting an empty connection has no
// effect. dispose() relies on this for sources the page did not have.
void PageSheetState::detachListener(Listener which)
{
    QObject::disconnect(connections_[which]);
    connections_[which] = {};
}

// target() gives null when the callback is empty or of another type, and the page comparison tells
// two pages' handlers of the same type apart. Each of the three callbacks is judged alone.
void PageSheetState::clearOwnMidiCallbacks(MidiInputPort* midi)
{
    if (midi == nullptr)
        return;
    // Another tab's page may have installed its handlers meanwhile: only this page's own go.
    if (const auto* h = midi->onStepNote.target<MidiStepHandler>(); h && h->page == this)
        midi->onStepNote = nullptr;
    if (const auto* h = midi->onRecordNoteOn.target<MidiRecordOnHandler>(); h && h->page == this)
        midi->onRecordNoteOn = nullptr;
    if (const auto* h = midi->onRecordNoteOff.target<MidiRecordOffHandler>(); h && h->page == this)
        midi->onRecordNoteOff = nullptr;
}

// Defers through the scheduler with no delay and keeps the returned handle in frameCallbacks_
// under an id of its own, so that dispose() can drop whatever is still waiting. The function must
// not count on running: it is left out when the page is gone by then.
void PageSheetState::afterFrame(std::function<void()> fn)
{
    const int id = nextFrameCallback_++;
    frameCallbacks_.emplace(id, services_.scheduler.after(Scheduler::Duration(0), [this, id, fn = std::move(fn)] {
        // The entry leaves the map before fn runs, because fn may itself call afterFrame(), as the
        // nested focus steps do, or dispose the page, which clears the map. The extracted node
        // keeps its handle until the end of this call.
        auto node = frameCallbacks_.extract(id);
        if (node.empty() || !mounted_)
            return;
        node.mapped().release();
        fn();
    }));
}

QvStrings PageSheetState::strings() const { return QvStrings(services_.settings.settings().language); }

bool PageSheetState::noteEditModeOn() const
{
    // A missing controller counts as the mode being off. A true result therefore also shows that
    // the controller exists, and callers use it without a further null check.
    return config_.noteEditModeController != nullptr && config_.noteEditModeController->active();
}

bool PageSheetState::editingInlineText() const
{
    // Only section labels and free texts count here; blockedForShortcuts() adds the chords being
    // edited.
    return placing().editingSection || freeText().editingFreeTextId;
}

// ---------------------------------------------------------------- listeners

void PageSheetState::onCutModeChanged()
{
    // The mode itself lives in the controller, so there is nothing to change; the empty update is
    // made for the notification, which lets the views read the new mode.
    if (mounted_)
        setState([] {});
}

void PageSheetState::onUndoRedoBus()
{
    if (!config_.undoRedoBus)
        return;
    // Taking the request also removes it from consideration here: a notification of the bus that
    // carries no request ends at the check below.
    const std::optional<UndoRedoRequest> request = config_.undoRedoBus->take();
    if (!request)
        return;
    if (*request == UndoRedoRequest::undo)
        undo();
    else
        redo();
}

void PageSheetState::onNoteEditModeChanged()
{
    if (!mounted_)
        return;
    if (noteEditModeOn()) {
        // The selected note stays, since the mode works on it. The mode must be spared too:
        // deactivateNoteEditMode is true by default and would cancel the mode that has just been
        // switched on.
        clearOtherSelections({.skipNote = true, .deactivateNoteEditMode = false});
        setState([] {});
        return;
    }
    if (services_.status)
        services_.status->hide();
    setState([this] {
        sel_.selectedNote.reset();
        melody_.noteEditEnded();
    });
}

// ---------------------------------------------------------------- document, commit and undo

void PageSheetState::setSong(SongPtr song)
{
    // Whatever way an edit or a file gave a hidden bar chords or notes, the bar shows them; and a
    // multi-bar rest given them turns back into the bars that hold them.
    if (std::optional<Song> shown = song_normalize::withFilledHiddenBarsShown(*song, doc_.song()))
        song = std::make_shared<const Song>(std::move(*shown));
    // Works on the outcome of the step before. Both compare with doc_.song(), which must still be
    // the previous song, so the new one may enter the document only after them. An empty result
    // means there was nothing to change and keeps the song pointer as it is.
    if (std::optional<Song> plain = song_normalize::withFilledRestsDissolved(*song, doc_.song()))
        song = std::make_shared<const Song>(std::move(*plain));
    doc_.setSong(std::move(song));
    // Restoring a song from the history goes past this method, so stepHistory() and
    // takeBackEmptyChord() publish the line count themselves.
    publishLineCount();
}

void PageSheetState::setDirtyFlag(bool dirty)
{
    if (config_.songInfoBus)
        config_.songInfoBus->setDirty(dirty);
}

// To be called before the song is changed, as it records the state to go back to. It also marks
// the document dirty, so an edit that should leave the flag alone, such as adding an empty chord
// in updateBar(), pushes on doc_ directly.
void PageSheetState::pushUndo()
{
    // Another undoable edit ends the chance to take the last empty chord back without a trace.
    chordEdit_.emptyChord.reset();
    doc_.pushUndo();
    setDirtyFlag(true);
    publishUndoAvailability();
}

// Only notes that a step is due. A drag that changes nothing therefore leaves no empty step in the
// undo history.
void PageSheetState::beginDragUndo() { dragUndoPending_ = true; }

// The first change of a drag pushes the step and clears the note, so a drag that changes the song
// thirty times still takes one undo to reverse. With always set, a step is pushed whether or not
// one is due.
void PageSheetState::takeDragUndo(bool always)
{
    if (!always && !dragUndoPending_)
        return;
    pushUndo();
    dragUndoPending_ = false;
}

void PageSheetState::publishUndoAvailability()
{
    if (config_.undoRedoBus)
        config_.undoRedoBus->setAvailability({.canUndo = doc_.canUndo(), .canRedo = doc_.canRedo()});
}

void PageSheetState::publishLineCount()
{
    if (!config_.lineCount)
        return;
    const int n = ::lineCount(song());
    // Many edits leave the number of lines as it is; setting it again would be needless.
    if (n == config_.lineCount->get())
        return;
    // While a frame is being built, the value is set after it instead, so that its listeners are
    // not called in the middle of the build. The target is checked again then, because
    // didUpdateWidget() may have replaced the configuration meanwhile.
    if (buildingFrame_) {
        afterFrame([this, n] {
            if (config_.lineCount)
                config_.lineCount->set(n);
        });
        return;
    }
    config_.lineCount->set(n);
}

void PageSheetState::commitSong(Song next, SongCommit how)
{
    // The step must come before setState(), while doc_ still holds the song to return to. Without
    // undoable, the caller answers for the step.
    if (how.undoable)
        pushUndo();
    setState([&] {
        Song installed = how.normalise ? song_normalize::normalizeSong(std::move(next)) : std::move(next);
        setSong(std::make_shared<const Song>(std::move(installed)));
    });
}

void PageSheetState::commitMultiBarChange(std::vector<BarPtr> bars, int focusBar, bool undoable)
{
    BarList list = song().bars;
    list.assign(bars);
    commitMultiBarChange(std::move(list), focusBar, undoable);
}

void PageSheetState::commitMultiBarChange(BarList bars, int focusBar, bool undoable)
{
    if (undoable)
        pushUndo();
    setState([&] {
        // The clean-up reaches the bars that differ from the song's and their neighbours.
        const BarList& was = song().bars;
        // The whole song is the range to clean up as long as the number of bars differs, because
        // an index then no longer names the same bar in both lists.
        int first = 0;
        int last = int(bars.size()) - 1;
        // With equal counts only the stretch from the first to the last differing bar is taken: if
        // bars 3 and 5 of twelve differ, first is 3 and last is 5, and bar 4 is included. If none
        // differ, last is -1, which is below first, and the clean-up below is skipped.
        if (bars.size() == was.size()) {
            const std::optional<size_t> lastChanged = bars.lastDifferenceBefore(was, bars.size());
            first = int(bars.nextDifference(was, 0));
            last = lastChanged ? int(*lastChanged) : -1;
        }
        Song next = song();
        // The list is moved away here, so the comparison with the old bars has to be finished
        // before this line.
        next.bars = std::move(bars);
        setSong(std::make_shared<const Song>(
            first > last ? std::move(next) : song_normalize::normalizeAround(std::move(next), first, last, song())));
        // Read from the song just installed, as the clean-up may have changed the bar. A focus bar
        // that no longer exists counts as having no chords, so the selected chords beyond it are
        // dropped.
        const BarPtr focus = song().barAt(focusBar);
        sel_.dropChordsPast(focusBar, focus ? static_cast<int>(focus->chordBars.size()) : 0);
    });
}

// Takes a bar as a view hands it back after an edit. The steps exclude one another in this order:
// a "%" turns the bar into a repeat, an emptied addition is taken back, and only what remains is
// installed as an ordinary edit with an undo step.
void PageSheetState::updateBar(int index, BarPtr bar)
{
    if (!bar || !inSong(song(), index))
        return;
    // A bar view that left the notes alone hands back the notes of the display copy it was given;
    // the song keeps those of its own bar.
    if (const auto memo = lineAssembly_.barMemo.find(index); memo != lineAssembly_.barMemo.end()) {
        const BarMemoEntry& entry = memo->second;
        // Compared with the display copy, not with the source: equal notes show that the view did
        // not touch them. Writing the copy's notes into the song would turn a display form into an
        // edit.
        if (entry.kopie && entry.quelle && bar->notes == entry.kopie->notes)
            bar = bar->copyShared({.notes = entry.quelle->notes});
    }
    sel_.currentBar = index;
    // A chord reading "%", blanks around it ignored, asks for a repeat of the previous bar.
    // setBarRepeat() starts from the song's own bar, so the rest of the bar handed in is not used.
    const bool percent = std::any_of(bar->chordBars.begin(), bar->chordBars.end(),
                                     [](const ChordBar& c) { return c.chord.trimmed() == QLatin1String("%"); });
    if (percent) {
        setBarRepeat(index, true);
        return;
    }
    // Holds the old bar by shared pointer, because it is still needed after setSong() has replaced
    // the song that contained it.
    const BarPtr old = song().bars[static_cast<size_t>(index)];
    if (takeBackEmptyChord(index, *bar))
        return;
    const bool emptyChordAdded = !chordEdit_.chordResizing && onlyAnEmptyChordAdded(*old, *bar);
    std::optional<DocumentHistory::Mark> before;
    if (emptyChordAdded) {
        // The mark is taken before the push, so that restoring it later also removes the undo step
        // pushed here. The push goes to doc_ and not through pushUndo(), which would set the dirty
        // flag for a chord that has no content yet.
        before = doc_.mark();
        doc_.pushUndo();
        publishUndoAvailability();
    } else if (!chordEdit_.chordResizing) {
        pushUndo();
    } else if (bar->chordBars != old->chordBars) {
        // While a chord is being resized, the view reports repeatedly. The drag's one step is
        // taken only when the chords really differ from the song's.
        takeDragUndo(false);
    }

    // insert() succeeds once per bar, so the greeting appears once until chord editing starts in
    // that bar again, which removes the bar from the set.
    if (greetingTyped(*old, *bar) && chordEdit_.smileyBars.insert(index).second)
        afterFrame([this] { triggerVarnelSmiley(); });

    setState([&] {
        Song next = song();
        const int chordsBefore = static_cast<int>(old->chordBars.size());
        next.bars.set(static_cast<size_t>(index), applyBarRepeatRules(bar, old));
        // One bar replaced: the clean-up reaches its neighbours and no further.
        setSong(std::make_shared<const Song>(
            song_normalize::normalizeAround(std::move(next), index, index, song())));
        const int after = static_cast<int>(bar->chordBars.size());
        // A bar that went from three chords to two has no slot 2 any more; a selection left on it
        // would point at nothing.
        if (after < chordsBefore)
            sel_.dropChordsPast(index, after);
    });
    // Recorded after the new song is installed, because takeBackEmptyChord() recognises its chance
    // by this very song pointer. It could not be set earlier either, as songPtr() would still give
    // the old song.
    if (before)
        chordEdit_.emptyChord = ChordEditState::EmptyChord{index, std::move(*before), songPtr()};
}

// Bar positions remembered outside the song are plain indices: after bars are inserted or removed
// they would name other bars. The click anchor and the two ends of the keyboard marking are moved
// here, and the parts move their own.
void PageSheetState::barsShifted(const bar_form::BarShift& shift)
{
    songForm_.barsShifted(shift);
    shiftBar(pointer_.barClickAnchor, shift);
    shiftBar(cursor_.markingAnchor, shift);
    shiftBar(cursor_.markingFocus, shift);

    melody_.barsShifted(shift);
    freeTextOps_.barsShifted();
}

// True if leaving out one empty chord gives exactly the old chords: {C, G} to {C, "", G} qualifies
// at index 1. If the neighbours changed as well, the rest differs and the edit is treated as an
// ordinary one.
bool PageSheetState::onlyAnEmptyChordAdded(const Bar& old, const Bar& now)
{
    if (now.chordBars.size() != old.chordBars.size() + 1 || now.notes != old.notes)
        return false;
    for (size_t i = 0; i < now.chordBars.size(); ++i) {
        if (!now.chordBars[i].chord.trimmed().isEmpty())
            continue;
        // Each empty chord is tried in turn, since the bar may have held an empty one before and
        // only one of them is new.
        std::vector<ChordBar> others = now.chordBars;
        others.erase(others.begin() + static_cast<std::ptrdiff_t>(i));
        if (others == old.chordBars)
            return true;
    }
    return false;
}

bool PageSheetState::takeBackEmptyChord(int index, const Bar& now)
{
    // The record is used up by the first call, whatever comes of it: the bar coming back either
    // undoes the addition now or ends the chance.
    std::optional<ChordEditState::EmptyChord> added = std::exchange(chordEdit_.emptyChord, std::nullopt);
    // The song must be the very one the addition made. Songs are replaced at each edit, so an
    // unequal pointer shows that something else was changed in between, which restoring the mark
    // would throw away.
    if (!added || added->bar != index || added->made != songPtr() || !inSong(*added->before.song, index))
        return false;
    const Bar& was = *added->before.song->bars[static_cast<size_t>(index)];
    if (now.chordBars != was.chordBars || now.notes != was.notes)
        return false;
    // Counted before the mark is moved into restore(), as was refers to a bar inside the mark's
    // song.
    const int chords = static_cast<int>(was.chordBars.size());
    setState([&] {
        // Puts song and history back together, so neither the added chord nor its undo step
        // remains. The dirty flag needs no correction, because adding the empty chord had not set
        // it.
        doc_.restore(std::move(added->before));
        publishLineCount();
        sel_.currentBar = index;
        sel_.dropChordsPast(index, chords);
    });
    publishUndoAvailability();
    return true;
}

void PageSheetState::triggerVarnelSmiley()
{
    // An earlier smiley and its timer go first, so at most one is shown and one timer runs.
    chordEdit_.smileyTimer.cancel();
    if (chordEdit_.smileyOverlay && services_.overlay)
        services_.overlay->removeEntry(*chordEdit_.smileyOverlay);
    chordEdit_.smileyOverlay.reset();
    if (!services_.overlay)
        return;
    const int id = services_.overlay->showSmiley();
    chordEdit_.smileyOverlay = id;
    chordEdit_.smileyTimer = services_.scheduler.after(kSmileyDuration, [this, id] {
        // The id is compared so that a call belonging to an earlier smiley does not take down a
        // newer one.
        if (chordEdit_.smileyOverlay != id)
            return;
        chordEdit_.smileyTimer.release();
        services_.overlay->removeEntry(id);
        chordEdit_.smileyOverlay.reset();
    });
}

void PageSheetState::undo()
{
    if (doc_.canUndo())
        stepHistory(false);
}

void PageSheetState::redo()
{
    if (doc_.canRedo())
        stepHistory(true);
}

// The stack on the chosen side must not be empty, which undo() and redo() check before they call.
// The whole step, song and selection, is one state update, so the views never show the new song
// with the old selection.
void PageSheetState::stepHistory(bool forward)
{
    // The first chord that differs between the two songs is selected afterwards.
    const SongPtr target = forward ? doc_.redoStack().back() : doc_.undoStack().back();
    // Has to be worked out before the step, while song() is still the song being left; afterwards
    // the target would be compared with itself.
    const std::optional<ChordRef> changed = firstDifferenceInDocOrder(*target, song());
    chordEdit_.emptyChord.reset();
    setState([&] {
        if (forward)
            doc_.redo();
        else
            doc_.undo();
        // The history puts its songs back as they were recorded, without the repairs in setSong(),
        // so only the line count is left to publish.
        publishLineCount();
        // Chords and bars selected before the step may not exist in the restored song, so the old
        // selection is dropped whole instead of being checked piece by piece.
        sel_.selectedChords.clear();
        sel_.selectedBars.clear();
        sel_.selectedRepeatBarlines.clear();
        sel_.primaryChord.reset();
        if (changed) {
            sel_.selectedChords.insert(*changed);
            sel_.primaryChord = changed;
        }
    });
    // The chord rows act on the published selection: unpublished, the chord undo selected would
    // not take the keys, and Escape or Delete would reach whatever was selected before.
    publishSelection();
    publishUndoAvailability();
    // The document differs from its file unless this is the very song last saved or opened.
    setDirtyFlag(!doc_.atCleanSong());
    songForm_.endPendingPlacement();
}

void PageSheetState::markClean()
{
    // The history remembers which song is the clean one, and stepHistory() asks it on undo and
    // redo: saving, editing and undoing the edit brings the flag back to clean.
    doc_.markClean();
    setDirtyFlag(false);
}

void PageSheetState::setBarRepeat(int bar, bool on)
{
    if (!inSong(song(), bar))
        return;
    // Only switching on can be refused, with the reason shown as a hint and neither the song nor
    // the history touched. Switching off goes through without that question.
    if (on) {
        if (const std::optional<BarRepeatBlock> reason = barRepeatBlockReason(song(), bar)) {
            showHintPill(strings().labelForBarRepeatBlock(*reason));
            return;
        }
    }
    pushUndo();
    Song next = song();
    Bar::Patch patch{.repeatPrevBar = on};
    // The chords are emptied only when the repeat is switched on. When it is switched off the
    // patch does not name them, and the bar keeps the list it has.
    if (on)
        patch.chordBars = std::vector<ChordBar>{};
    next.bars.set(static_cast<size_t>(bar), next.bars[static_cast<size_t>(bar)]->copyShared(patch));
    setState([&] {
        setSong(std::make_shared<const Song>(song_normalize::normalizeAround(std::move(next), bar, bar, song())));
        if (on) {
            // The bar lost its chords, so references to them must leave the selection; chords
            // selected in other bars stay.
            sel_.selectedChords.retain([bar](ChordRef c) { return c.bar != bar; });
            if (sel_.primaryChord && sel_.primaryChord->bar == bar)
                sel_.primaryChord.reset();
        }
    });
}

void PageSheetState::toggleBarRepeat(int bar)
{
    if (inSong(song(), bar))
        setBarRepeat(bar, !song().bars[static_cast<size_t>(bar)]->repeatPrevBar);
}

Pending<Done> PageSheetState::openManualNotesHelpDialog(int bar)
{
    SheetDialogPort* dialogs = songForm_.dialogs();
    // When the dialog cannot be shown, the caller gets a result that is already complete, so code
    // waiting for it goes on either way.
    if (!mounted_ || !dialogs || !inSong(song(), bar))
        return Pending<Done>::completed({});
    // The dialog's answer may come after the page has been destroyed: the pointer is then null and
    // only the closing is reported. The bar index is checked again as well, because the song may
    // have changed while the dialog was open.
    const QPointer<PageSheetState> self(this);
    Pending<Done> closed;
    dialogs->showManualNotesHelp().then([self, bar, closed](bool remove) {
        if (self && self->mounted_) {
            // Through the bar's chord action, as the bar's own menu sends it: the bar is acted on
            // whether it has chords or not.
            if (remove && inSong(self->song(), bar))
                self->chordNotes().handleChordAction(bar, 0, ChordAction::clearManualNotes);
            if (self->config_.focusNode.request)
                self->config_.focusNode.request();
        }
        // Completed outside the check for the page, so that whoever waits is released even if the
        // page has gone. The captured copy is const inside the lambda, hence the fresh copy.
        Pending<Done>(closed).complete({});
    });
    return closed;
}

void PageSheetState::placeSectionLabel(int bar, const QString& label)
{
    if (!inSong(song(), bar))
        return;
    Song next = song();
    // The label is cut to the length limit for section labels before it enters the song; the bar's
    // other content is copied unchanged.
    next.bars.set(static_cast<size_t>(bar), next.bars[static_cast<size_t>(bar)]->copyShared(
        {.sectionLabel = boundedSongText(label, VrnTextBounds::kSectionLabel)}));
    commitSong(std::move(next), {.undoable = true});
    afterFrame([this] {
        if (config_.focusNode.request)
            config_.focusNode.request();
    });
}

void PageSheetState::onChordEditingChanged(int bar, int chord, bool editing)
{
    const ChordRef ref{bar, chord};
    // A repeated report changes nothing.
    if (editing == chordEdit_.editingChords.contains(ref))
        return;
    setState([&] {
        if (editing) {
            chordEdit_.editingChords.insert(ref);
            // Starting to edit a chord in the bar lets the greeting show there once more.
            chordEdit_.smileyBars.erase(bar);
        } else {
            chordEdit_.editingChords.erase(ref);
        }
    });
}

// ---------------------------------------------------------------- selection

CtBoxScope PageSheetState::ctBoxScope() const
{
    // The song is read whenever the test is asked, not when the scope is made, so the scope must
    // not be used after the page is gone.
    return CtBoxScope([this](int bar, const ChordBar& chord) { return chordHasCtBox(song(), bar, chord); });
}

void PageSheetState::writeSelectionSnapshot(SelectionState snapshot)
{
    // The model comes first, so that a listener called by the notifier finds both with the same
    // selection. It gets a copy, and the notifier can then take the snapshot itself.
    selectionModel_.update(snapshot);
    selectionNotifier_.set(std::move(snapshot));
}

void PageSheetState::publishSelection()
{
    // The snapshot belongs to this moment. If a frame is being built, exactly this one is written
    // after it, while the bar-selection flag and the playback range are passed on at once.
    SelectionState snapshot = sel_.snapshot();
    if (config_.hasBarSelection)
        config_.hasBarSelection->set(!sel_.selectedBars.empty());
    publishPlaybackRange();
    if (buildingFrame_) {
        afterFrame([this, snapshot = std::move(snapshot)] { writeSelectionSnapshot(snapshot); });
        return;
    }
    writeSelectionSnapshot(std::move(snapshot));
}

// Must be called again whenever the selection or the engine changes, as the engine holds plain
// beats and knows nothing of bars. Without a loop range both ends are set to none, or the loop of
// an earlier selection would go on.
void PageSheetState::publishPlaybackRange()
{
    AudioEnginePort* engine = config_.audioEngine;
    if (!engine)
        return;
    engine->setStartBeat(selectionStartBeatAbs());
    if (const auto loop = loopRangeOf(song(), sel_.selectedBars))
        engine->setLoopRange(loop->first, loop->second);
    else
        engine->setLoopRange(std::nullopt, std::nullopt);
}

// Kept until the song or the voicing style changes. Comparing pointers is enough, because each
// edit installs a new song object. A new table is made from the old one and replaces it; a caller
// that still holds the old table keeps it unchanged.
std::shared_ptr<const ChordVoicingTable> PageSheetState::chordVoicings() const
{
    std::shared_ptr<const ChordVoicingTable>& table = lineAssembly_.voicings;
    const ChordVoicingStyle style = services_.settings.settings().chordVoicing;
    if (!table)
        table = std::make_shared<const ChordVoicingTable>(songPtr(), style);
    else if (table->song() != songPtr() || table->style() != style)
        table = std::make_shared<const ChordVoicingTable>(*table, songPtr(), style);
    return table;
}

double PageSheetState::selectionStartBeatAbs() const
{
    // Without a current bar playback starts at the first bar.
    return barStartBeat(song(), aktuellerTaktIndex().value_or(0));
}

std::optional<int> PageSheetState::aktuellerTaktIndex() const { return sel_.aktuellerTaktIndex(song()); }

void PageSheetState::clearSelection()
{
    // Returns early so that a tap on the background with nothing selected causes neither a
    // notification nor a new playback range.
    if (sel_.selectedChords.empty() && !sel_.primaryChord && sel_.selectedBars.empty())
        return;
    setState([this] { sel_.clearChordsAndBars(); });
    publishSelection();
}

// The options spare single selections only. The last placed marker, the selected repeat barlines
// and the chords and bars have no option and are always dropped, so a caller that wants to select
// chords or bars does so after this call.
void PageSheetState::clearOtherSelections(const ClearOtherSelections& o)
{
    sel_.lastPlacedMarker.reset();
    // Asked beforehand so that a call which finds nothing to clear does not notify the views.
    const bool singles = (!o.skipVolta && sel_.selectedVolta) || (!o.skipBarline && sel_.selectedBarline)
                      || !sel_.selectedRepeatBarlines.empty() || (!o.skipSection && sel_.selectedSection)
                      || (!o.skipFreeText && sel_.selectedFreeTextId) || (!o.skipMarker && sel_.selectedMarker)
                      || (!o.skipNote && sel_.selectedNote);
    if (singles) {
        setState([&] {
            if (!o.skipVolta)
                sel_.selectedVolta.reset();
            if (!o.skipBarline)
                sel_.selectedBarline.reset();
            sel_.selectedRepeatBarlines.clear();
            if (!o.skipSection)
                sel_.selectedSection.reset();
            if (!o.skipFreeText)
                sel_.selectedFreeTextId.reset();
            if (!o.skipMarker)
                sel_.selectedMarker.reset();
            // The melody part is told only if a note really was selected, and inside the same
            // update, so that its own state changes together with the selection.
            if (!o.skipNote && sel_.selectedNote) {
                sel_.selectedNote.reset();
                melody_.noteUnselected();
            }
        });
    }
    if (sel_.hasChordsOrBars()) {
        setState([this] { sel_.clearChordsAndBars(); });
        publishSelection();
    }
    if (o.deactivateNoteEditMode && noteEditModeOn())
        config_.noteEditModeController->cancel();
}

// Narrower than clearOtherSelections(): it drops the selected note and ends note editing, but
// leaves a selected section, free text or marker alone. The chord and bar paths use it and clear
// what else they need themselves.
void PageSheetState::clearNoteSelectionForChordPath()
{
    if (sel_.selectedNote) {
        setState([this] {
            sel_.selectedNote.reset();
            melody_.noteAndCursorDropped();
        });
    }
    if (noteEditModeOn())
        config_.noteEditModeController->cancel();
}

void PageSheetState::setSingleSelection(int bar, int chord)
{
    const ChordRef c{bar, chord};
    // Selecting the only selected chord again changes nothing, and note editing is not ended in
    // that case either.
    if (sel_.isOnly(c))
        return;
    // With no value these setters only clear their own field and do not call
    // clearOtherSelections(), so the chord selection is untouched until it is replaced below.
    // setSelectedBarline() also drops the selected repeat barlines.
    setSelectedVolta(std::nullopt);
    setSelectedBarline(std::nullopt);
    clearNoteSelectionForChordPath();
    setState([&] { sel_.selectSingle(c); });
    publishSelection();
}

void PageSheetState::toggleSelection(int bar, int chord)
{
    setSelectedVolta(std::nullopt);
    setSelectedBarline(std::nullopt);
    clearNoteSelectionForChordPath();
    setState([&] { sel_.toggle(ChordRef{bar, chord}); });
    publishSelection();
}

void PageSheetState::extendSelectionByBar(int bar, int chord)
{
    // There is nothing to extend from without a primary chord, so the click selects as a plain
    // one. Only then does the chord index matter; the extension itself goes by bar.
    if (!sel_.primaryChord) {
        setSingleSelection(bar, chord);
        return;
    }
    clearNoteSelectionForChordPath();
    setState([&] { sel_.extendTo(song(), bar); });
    publishSelection();
}

void PageSheetState::handleSelectionRequest(int bar, int chord, SelectionMode mode)
{
    switch (mode) {
    case SelectionMode::single: setSingleSelection(bar, chord); break;
    case SelectionMode::toggle: toggleSelection(bar, chord); break;
    case SelectionMode::extend: extendSelectionByBar(bar, chord); break;
    }
}

void PageSheetState::setSelectedVolta(const std::optional<VoltaPair>& pair)
{
    // Pairs are compared through sameVolta(), and selecting the same one again, or clearing when
    // none is selected, ends here.
    const bool unchanged = pair ? (sel_.selectedVolta && sameVolta(*sel_.selectedVolta, *pair)) : !sel_.selectedVolta;
    if (unchanged)
        return;
    if (pair)
        clearOtherSelections({.skipVolta = true});
    setState([&] { sel_.selectedVolta = pair; });
}

void PageSheetState::setSelectedBarline(std::optional<int> bar)
{
    // Comes before the comparison because the repeat barlines are a separate selection: they must
    // go even when the single barline stays the same.
    if (!sel_.selectedRepeatBarlines.empty())
        setState([this] { sel_.selectedRepeatBarlines.clear(); });
    if (bar == sel_.selectedBarline)
        return;
    if (bar)
        clearOtherSelections({.skipBarline = true});
    setState([&] { sel_.selectedBarline = bar; });
}

void PageSheetState::setSelectedSection(std::optional<int> bar)
{
    if (bar == sel_.selectedSection)
        return;
    if (bar)
        clearOtherSelections({.skipSection = true});
    setState([&] { sel_.selectedSection = bar; });
    // Only choosing a section brings the keyboard back to the sheet; clearing one, as Escape or a
    // background tap does, leaves the focus to the caller.
    if (bar)
        reclaimSheetFocus();
}

// ---------------------------------------------------------------- hit tests

std::optional<int> PageSheetState::barIdxAt(QPointF p, double topExtension) const
{
    // As long as there is no geometry, this and the following hit tests answer that nothing was
    // hit, so pointer code need not ask first.
    return geometry_ ? bar_hit::barIdxAt(song(), *geometry_, p, topExtension) : std::nullopt;
}

std::optional<int> PageSheetState::globalBarIdxAt(QPointF global, double topExtension) const
{
    // The conversion can be missing, or can itself yield no point; in both cases no bar is
    // reported.
    if (!globalToSheet_)
        return std::nullopt;
    const std::optional<QPointF> local = globalToSheet_(global);
    return local ? barIdxAt(*local, topExtension) : std::nullopt;
}

std::optional<int> PageSheetState::renderBoxBarHitTest(QPointF p) const
{
    return geometry_ ? bar_hit::renderBoxBarHitTest(song(), *geometry_, p) : std::nullopt;
}

QRectF PageSheetState::barRectForIdx(int bar) const
{
    return geometry_ ? bar_hit::barRectForIdx(song(), *geometry_, bar) : QRectF();
}

std::optional<QRectF> PageSheetState::barRectLocal(int bar) const
{
    return geometry_ ? bar_hit::barRectLocal(song(), *geometry_, bar) : std::nullopt;
}

std::vector<double> PageSheetState::ersatzBarLefts(int line) const
{
    // Without geometry the answer is a single left edge at 0 and not an empty list, so a caller
    // that reads the first entry finds one.
    return geometry_ ? bar_hit::ersatzBarLefts(song(), *geometry_, line) : std::vector<double>{0.0};
}

bool PageSheetState::isOnLeftEdge(int bar, QPointF p) const
{
    return geometry_ && bar_hit::isOnLeftEdge(song(), *geometry_, bar, p);
}

bool PageSheetState::isOnRightEdge(int bar, QPointF p) const
{
    return geometry_ && bar_hit::isOnRightEdge(song(), *geometry_, bar, p);
}

// ---------------------------------------------------------------- rubberband and pointer

void PageSheetState::onRubberbandStart(QPointF local, QPointF global)
{
    // A chord being resized owns the drag, so no selection may start with it.
    if (chordEdit_.chordResizing || !geometry_)
        return;
    rubber_.dragSelectPointer = global;
    const std::optional<int> bar = barIdxAt(local);
    // A multi-bar rest's slot ends with its last bar's barline.
    const bool onBarline = bar && isOnRightEdge(*bar, local)
                        && song().bars[static_cast<size_t>(slotEndBar(song(), *bar))]->endBarline != Barline::normal;
    setSelectedVolta(std::nullopt);
    // A press on the right edge of a bar with a special barline keeps the selected barline;
    // elsewhere it is dropped.
    if (!onBarline)
        setSelectedBarline(std::nullopt);
    // A drag that starts beside the bars opens a rectangle; one that starts on a bar selects whole
    // bars from there. The two are told apart later by barDragSelecting and by whether start is
    // set.
    if (!bar) {
        setState([&] {
            rubber_.start = local;
            rubber_.current = local;
        });
        // The bars selected before the rectangle are remembered, because they are overwritten
        // while it is dragged and onRubberbandCancel() puts them back.
        rubber_.baseBars = sel_.selectedBars;
        rubber_.baseRepeats = sel_.selectedRepeatBarlines;
        return;
    }
    setState([&] {
        rubber_.barDragSelecting = true;
        rubber_.barDragAnchor = bar;
        rubber_.barDragCurrent = bar;
        sel_.selectedChords.clear();
        sel_.primaryChord.reset();
        sel_.selectedBars = {*bar};
    });
}

void PageSheetState::onRubberbandUpdate(QPointF local, QPointF global)
{
    if (chordEdit_.chordResizing || !geometry_)
        return;
    rubber_.dragSelectPointer = global;
    if (rubber_.barDragSelecting) {
        // While the pointer is between or beside bars, the last bar it reached still counts, so
        // the selection does not flicker or vanish.
        if (const std::optional<int> bar = barIdxAt(local))
            rubber_.barDragCurrent = bar;
        setState([this] {
            // Built anew from the anchor each time, so dragging back shrinks it: with anchor 6,
            // reaching bar 4 gives {4, 5, 6}, and going back to 5 gives {5, 6}. It is published
            // only when the drag ends.
            sel_.selectedBars = barRange(rubber_.barDragAnchor.value_or(0),
                                         rubber_.barDragCurrent.value_or(rubber_.barDragAnchor.value_or(0)));
        });
        return;
    }
    if (!rubber_.start)
        return;
    setState([&] { rubber_.current = local; });
    // A rectangle that is still too small selects nothing, so a slight slip of the pointer leaves
    // the selection as it was.
    if (const std::optional<QRectF> r = rubberbandRect(); r && rubberband::bigEnough(*r))
        rubberbandAuswahlSetzen(*r);
}

RahmenTreffer PageSheetState::rubberbandAuswahlSetzen(const QRectF& rect)
{
    if (!geometry_)
        return RahmenTreffer::nichts;
    // Repeat barlines take precedence, then the chord rows alone, then whole bars. Each case
    // clears the selections of the others, because the method runs again at each move and the
    // rectangle may pass from one case into another.
    if (std::optional<std::set<int>> grabbed = rubberband::wdhGrabForRect(song(), *geometry_, rect)) {
        setState([&] {
            sel_.selectedChords.clear();
            sel_.selectedBars.clear();
            sel_.primaryChord.reset();
            sel_.selectedBarline.reset();
            sel_.selectedRepeatBarlines = std::move(*grabbed);
        });
        return RahmenTreffer::wdh;
    }
    const std::set<int> bars = rubberband::findBarsInRect(song(), *geometry_, rect);
    // One entry per bar, in the order of bars; a bar without a known chord row stands as an empty
    // value and is not left out.
    std::vector<std::optional<double>> bottoms;
    bottoms.reserve(bars.size());
    for (int b : bars)
        bottoms.push_back(balkenUnterkanteLokal(b));

    if (rubberband::marksOnlyBalken(rect, bottoms)) {
        bool any = false;
        setState([&] {
            sel_.balkenLeuchten = true;
            sel_.selectedChords.clear();
            sel_.selectedRepeatBarlines.clear();
            sel_.selectedBars.clear();
            std::optional<ChordRef> first;
            // The set runs in ascending order, so the primary chord is the first one in the song:
            // for bars 2 and 3 it is chord 0 of bar 2, or chord 0 of bar 3 if bar 2 has none.
            for (int b : bars) {
                const int count = static_cast<int>(song().bars[static_cast<size_t>(b)]->chordBars.size());
                for (int k = 0; k < count; ++k) {
                    sel_.selectedChords.insert(ChordRef{b, k});
                    if (!first)
                        first = ChordRef{b, k};
                }
            }
            sel_.primaryChord = first;
            any = first.has_value();
        });
        // Bars without chords can be hit and still leave nothing selected; the caller then opens
        // no chord menu.
        return any ? RahmenTreffer::balken : RahmenTreffer::nichts;
    }
    setState([&] {
        sel_.balkenLeuchten = false;
        sel_.selectedChords.clear();
        sel_.selectedRepeatBarlines.clear();
        sel_.primaryChord.reset();
        sel_.selectedBars = bars;
    });
    // The empty set is written too, so a rectangle moved off the bars deselects them. The result
    // decides which menu onRubberbandEnd() opens.
    return bars.empty() ? RahmenTreffer::nichts : RahmenTreffer::takte;
}

void PageSheetState::onRubberbandEnd()
{
    // The bars were already set by the last update, so ending a bar drag only clears its marks,
    // publishes and opens the menu.
    if (rubber_.barDragSelecting) {
        setState([this] {
            rubber_.barDragSelecting = false;
            rubber_.barDragAnchor.reset();
            rubber_.barDragCurrent.reset();
        });
        // The bars picked by dragging are where playback starts and what a loop plays.
        publishSelection();
        openBarRmkAfterDragSelect();
        return;
    }
    // Taken before the corner points are cleared, as the final selection below is made from it.
    const std::optional<QRectF> r = rubberbandRect();
    setState([this] {
        rubber_.start.reset();
        rubber_.current.reset();
        sel_.balkenLeuchten = false;
    });
    rubber_.baseBars.reset();
    rubber_.baseRepeats.reset();
    if (!r || !rubberband::bigEnough(*r))
        return;
    const RahmenTreffer t = rubberbandAuswahlSetzen(*r);
    // The glow shows only while the rectangle is dragged.
    sel_.balkenLeuchten = false;
    publishSelection();
    // A grab of repeat barlines, like a hit on nothing, opens no menu.
    if (t == RahmenTreffer::takte)
        openBarRmkAfterDragSelect();
    else if (t == RahmenTreffer::balken)
        openChordRmkAfterDragSelect();
}

void PageSheetState::onRubberbandCancel()
{
    rubber_.dragSelectPointer.reset();
    setState([this] {
        sel_.balkenLeuchten = false;
        rubber_.barDragSelecting = false;
        rubber_.barDragAnchor.reset();
        rubber_.barDragCurrent.reset();
        rubber_.start.reset();
        rubber_.current.reset();
        // Present only for a drag that began as a rectangle, so an unset value leaves the selected
        // bars as they are.
        if (rubber_.baseBars) {
            sel_.selectedBars = *rubber_.baseBars;
            sel_.selectedRepeatBarlines = rubber_.baseRepeats.value_or(std::set<int>{});
        }
    });
    rubber_.baseBars.reset();
    rubber_.baseRepeats.reset();
}

void PageSheetState::openBarRmkAfterDragSelect()
{
    afterFrame([this] {
        // Checked when the frame has passed, since the selection may have been cleared meanwhile.
        // The menu opens on the lowest selected bar, as the set is ordered.
        if (services_.menus && !sel_.selectedBars.empty())
            services_.menus->showBarContextMenu(*sel_.selectedBars.begin(),
                                                rubber_.dragSelectPointer.value_or(QPointF()));
    });
}

void PageSheetState::openChordRmkAfterDragSelect()
{
    if (sel_.selectedChords.empty() || !rubber_.dragSelectPointer)
        return;
    // The menu stands for the whole selection: it opens on its first chord in song order.
    const ChordRef first = chordNotes_.orderedChordSelection().front();
    // Copied, because a cancelled or new drag may change the stored pointer before the menu opens.
    const QPointF at = *rubber_.dragSelectPointer;
    afterFrame([this, first, at] {
        // An edit may have removed the bar or the chord in the meantime, so the index is tested
        // against the current song before the menu is asked to open on it.
        const BarPtr bar = song().barAt(first.bar);
        if (!services_.menus || !bar || first.chord < 0 || first.chord >= static_cast<int>(bar->chordBars.size()))
            return;
        services_.menus->showChordContextMenu(first, at);
    });
}

std::optional<double> PageSheetState::balkenUnterkanteLokal(int bar) const
{
    return geometry_ ? geometry_->chordRowBottom(bar) : std::nullopt;
}

bool PageSheetState::isInBracketYZone(int bar, QPointF p) const
{
    return geometry_ && rubberband::isInBracketYZone(song(), *geometry_, bar, p);
}

void PageSheetState::handleSheetTapDown(QPointF local)
{
    if (!geometry_)
        return;
    // While a section label is being placed, a tap serves only that, and one that misses the bars
    // is not passed on to brackets or barlines either.
    if (config_.sectionModeController && config_.sectionModeController->state() == SectionModeState::placing) {
        if (const std::optional<int> bar = barIdxAt(local, 37.0)) {
            pointer_.tapConsumed = true;
            // The label is read before complete() ends the mode that carries it. Setting
            // tapConsumed keeps backgroundTap() from treating the same tap as one on the
            // background.
            placeSectionLabel(*bar, config_.sectionModeController->label().value_or(QString()));
            config_.sectionModeController->complete();
        }
        return;
    }
    const std::optional<int> bar = barIdxAt(local, 17.0);
    if (!bar)
        return;
    // The bracket zone is asked before the barlines. If no volta covers the bar, the tap goes on
    // to the barline test.
    if (isInBracketYZone(*bar, local)) {
        if (const std::optional<VoltaPair> pair = rubberband::voltaContainingBar(song().voltaPairs, *bar)) {
            pointer_.tapConsumed = true;
            setSelectedBarline(std::nullopt);
            setSelectedVolta(pair);
            return;
        }
    }
    if (const std::optional<int> target = rubberband::tappedBarline(song(), *geometry_, *bar, local)) {
        pointer_.tapConsumed = true;
        setSelectedVolta(std::nullopt);
        setSelectedBarline(target);
    }
}

void PageSheetState::handleSheetDoubleTapDown(QPointF local, QPointF global)
{
    if (!geometry_)
        return;
    const std::optional<int> bar = barIdxAt(local, 17.0);
    if (!bar)
        return;
    const std::optional<int> target = rubberband::doubleTappedRepeatEnd(song(), *geometry_, *bar, local);
    if (!target)
        return;
    // The barline is selected as well, so that the sheet shows which repeat the stepper belongs
    // to, and the tap is kept from the background.
    pointer_.tapConsumed = true;
    setSelectedVolta(std::nullopt);
    setSelectedBarline(target);
    if (services_.menus)
        services_.menus->showRepeatCountStepper(*target, global);
}

// Active modes come first: note editing is left by the click, and a volta being placed blocks the
// menus. After that the narrowest target under the pointer wins: bracket, barline, then bar. Where
// no menu opens, the returned result is already complete.
Pending<Done> PageSheetState::onSheetRightClick(QPointF local, QPointF global)
{
    const Pending<Done> nothing = Pending<Done>::completed(Done{});
    if (noteEditModeOn()) {
        exitKompass();
        return nothing;
    }
    if (config_.voltaModeController && config_.voltaModeController->state() != VoltaModeState::idle)
        return nothing;
    if (!geometry_ || !services_.menus)
        return nothing;
    if (const std::optional<int> bar = barIdxAt(local, 17.0); bar && isInBracketYZone(*bar, local)) {
        if (const std::optional<VoltaPair> pair = rubberband::voltaContainingBar(song().voltaPairs, *bar))
            return services_.menus->showVoltaContextMenu(*pair, global);
    }
    const std::optional<int> q = barIdxAt(local);
    // A click outside the bars offers to insert at the end.
    if (!q)
        return services_.menus->showEndInsertContextMenu(global);
    if (const std::optional<int> target = rubberband::tappedBarline(song(), *geometry_, *q, local))
        return services_.menus->showBarlineContextMenu(*target, song().bars[static_cast<size_t>(*target)]->endBarline,
                                                       global);
    // The clicked bar takes the place of a chord selection too: the menu bar's bar commands take the
    // bars of selected chords along, and a chord left selected from an undo would be deleted with a
    // bar the user picked elsewhere.
    if (!sel_.selectedBars.contains(*q) || !sel_.selectedChords.empty()) {
        setState([&] {
            // A click inside a selection of several bars keeps it, so the menu serves them
            // together: with {2, 3, 4} selected, bar 3 leaves the three as they are, while bar 7
            // makes it {7}.
            if (!sel_.selectedBars.contains(*q))
                sel_.selectedBars = {*q};
            sel_.selectedChords.clear();
            sel_.primaryChord.reset();
        });
        // The bar stays selected when its menu is left without a choice: the menu bar's bar commands,
        // playback's start and the loop take it as any selected bar.
        publishSelection();
    }
    return services_.menus->showBarContextMenu(*q, global);
}

bool PageSheetState::taktKlickBeideGedrueckt() const
{
    // Asks the keyboard at the moment of the click, unlike barClickModifiersHeld, which follows
    // the key strokes. Without a keyboard port the answer is no.
    const HardwareKeyboardPort* k = services_.keyboard;
    return k != nullptr && k->isControlPressed() && k->isShiftPressed() && !k->isAltPressed();
}

bool PageSheetState::barClickLayerAvailable() const
{
    // The layer takes clicks that the tools need for themselves, so one active tool is enough to
    // switch it off. A missing controller counts as an idle tool.
    return !noteEditModeOn() && !(config_.textToolController && config_.textToolController->active()) && !cutMode()
        && !(config_.voltaModeController && config_.voltaModeController->state() != VoltaModeState::idle)
        && !(config_.markerPlaceController && config_.markerPlaceController->state() == MarkerPlaceState::placing)
        && !(config_.sectionModeController && config_.sectionModeController->state() == SectionModeState::placing);
}

void PageSheetState::backgroundTap()
{
    // The tap-down handler has already used this tap. The flag is good for one tap and is cleared
    // here, so the next one reaches the background again.
    if (pointer_.tapConsumed) {
        pointer_.tapConsumed = false;
        return;
    }
    // A tap beside an open free-text editor ends the edit with its commit.
    if (freeText().editingFreeTextId) {
        // The tap stops here, so the selection survives and only the edit ends; a second tap is
        // needed to deselect.
        freeTextOps_.commitFreeTextEdit();
        return;
    }
    clearSelection();
    setSelectedVolta(std::nullopt);
    setSelectedBarline(std::nullopt);
    setSelectedSection(std::nullopt);
    if (sel_.selectedFreeTextId)
        setState([this] { sel_.selectedFreeTextId.reset(); });
    if (sel_.selectedMarker)
        setState([this] { sel_.selectedMarker.reset(); });
    if (config_.focusNode.request)
        config_.focusNode.request();
}

void PageSheetState::onTaktKlickTasten(const KeyStroke& stroke)
{
    // A stroke carries the modifiers held as it was struck, except that a modifier key's own stroke
    // may report its own flag as it was before it: that key decides its flag by going down or up.
    // The platform is not asked: each question is a round trip to the display server, between the
    // key and its frame.
    Qt::KeyboardModifiers m = stroke.modifiers;
    const bool down = stroke.phase != KeyPhase::up;
    switch (stroke.key) {
    case Qt::Key_Control: m.setFlag(Qt::ControlModifier, down); break;
    case Qt::Key_Shift: m.setFlag(Qt::ShiftModifier, down); break;
    case Qt::Key_Alt: m.setFlag(Qt::AltModifier, down); break;
    default: break;
    }
    const bool ctrl = m.testFlag(Qt::ControlModifier);
    const bool shift = m.testFlag(Qt::ShiftModifier);
    // The value goes on with both keys and off only when both are up. Letting go of Shift while
    // Control is down keeps it on, and so does adding Alt, which is why onTaktKlick() checks the
    // keys again for itself.
    if (ctrl && shift && !m.testFlag(Qt::AltModifier))
        pointer_.barClickModifiersHeld.set(true);
    else if (!ctrl && !shift)
        pointer_.barClickModifiersHeld.set(false);
}

void PageSheetState::onTaktKlick(QPointF local)
{
    // The layer answers only while Control and Shift are still held without Alt.
    if (!taktKlickBeideGedrueckt())
        return;
    const std::optional<int> bar = barIdxAt(local);
    if (!bar)
        return;
    const std::optional<int> anchor = pointer_.barClickAnchor;
    // Extends only while the anchor is still selected; after another selection the click starts
    // anew. The anchor does not move when extending: with anchor 3, a click on 6 gives {3, 4, 5,
    // 6} and one on 5 then gives {3, 4, 5}.
    const bool extend = !sel_.selectedBars.empty() && anchor && sel_.selectedBars.contains(*anchor);
    setSelectedVolta(std::nullopt);
    setSelectedBarline(std::nullopt);
    clearNoteSelectionForChordPath();
    setState([&] {
        sel_.selectedChords.clear();
        sel_.primaryChord.reset();
        sel_.selectedRepeatBarlines.clear();
        if (extend) {
            sel_.selectedBars = barRange(*bar, *anchor);
        } else {
            pointer_.barClickAnchor = bar;
            sel_.selectedBars = {*bar};
        }
    });
    publishSelection();
}

void PageSheetState::onTaktRechtsklick(QPointF local, const std::function<void()>& redeliver)
{
    if (!taktKlickBeideGedrueckt())
        return;
    // The selection is made before the click is passed on, so that whatever receives it finds the
    // bar already selected.
    onTaktKlick(local);
    if (geometry_ && redeliver)
        redeliver();
}

// ---------------------------------------------------------------- keys

bool PageSheetState::blockedForShortcuts() const
{
    // A chord in editing blocks shortcuts too, whereas sheetKeyHandling() counts only section
    // labels and free texts as text editing.
    return placing().editingSection.has_value() || freeText().editingFreeTextId.has_value()
        || !chordEdit_.editingChords.empty();
}

KeyTable PageSheetState::keyTable() const
{
    return buildKeyTable(services_.settings.settings().noteInputScheme, blockedForShortcuts());
}

SheetKeyHandling PageSheetState::sheetKeyHandling(const KeyStroke& stroke) const
{
    return resolveSheetKey(stroke, SheetKeyContext{.editingText = placing().editingSection.has_value()
                                                                  || freeText().editingFreeTextId.has_value(),
                                                   .noteEditMode = noteEditModeOn()});
}

DeleteContext PageSheetState::deleteContext() const
{
    // The compass cursor counts only while note editing is on, so that a cursor left from earlier
    // cannot make Delete swallow a rest. escapeContext() reports the cursor and the mode as
    // separate fields instead.
    return DeleteContext{
        .lastPlacedMarker = sel_.lastPlacedMarker.has_value(),
        .selectedMarker = sel_.selectedMarker.has_value(),
        .selectedSection = sel_.selectedSection.has_value(),
        .selectedVolta = sel_.selectedVolta.has_value(),
        .selectedBarline = sel_.selectedBarline.has_value(),
        .repeatBarlines = !sel_.selectedRepeatBarlines.empty(),
        .freeText = sel_.selectedFreeTextId.has_value(),
        .note = sel_.selectedNote.has_value(),
        .compassCursor = melody_.noteEntry().compassCursor.has_value() && noteEditModeOn(),
        .bars = !sel_.selectedBars.empty(),
    };
}

std::vector<DeleteStep> PageSheetState::deleteSteps() const { return ::deleteSteps(deleteContext()); }

EscapeContext PageSheetState::escapeContext() const
{
    // Controllers and ports that are missing are reported as idle. escape() relies on that, since
    // it calls them without a null check.
    return EscapeContext{
        .editingSection = placing().editingSection.has_value(),
        .editingFreeText = freeText().editingFreeTextId.has_value(),
        .midiRecord = config_.midiInput != nullptr && config_.midiInput->mode() == MidiInputMode::record,
        .sectionPlacing = config_.sectionModeController != nullptr
                       && config_.sectionModeController->state() == SectionModeState::placing,
        .voltaModeActive = config_.voltaModeController != nullptr
                        && config_.voltaModeController->state() != VoltaModeState::idle,
        .markerPlacing = config_.markerPlaceController != nullptr
                      && config_.markerPlaceController->state() == MarkerPlaceState::placing,
        .tupletRatioActive = services_.settings.settings().activeTupletRatio != 1,
        .lastPlacedMarker = sel_.lastPlacedMarker.has_value(),
        .selectedMarker = sel_.selectedMarker.has_value(),
        .textTool = config_.textToolController != nullptr && config_.textToolController->active(),
        .selectedSection = sel_.selectedSection.has_value(),
        .selectedVolta = sel_.selectedVolta.has_value(),
        .selectedBarline = sel_.selectedBarline.has_value(),
        .selectedFreeText = sel_.selectedFreeTextId.has_value(),
        .noteEditMode = noteEditModeOn(),
        .selectedNote = sel_.selectedNote.has_value(),
        .compassCursor = melody_.noteEntry().compassCursor.has_value(),
    };
}

void PageSheetState::escape()
{
    // One press ends one thing, and escapeStep() decides which. The calls into optional
    // controllers and the MIDI port require that a step is named only when its field in the
    // context was true, as that shows the pointer to be set.
    switch (escapeStep(escapeContext())) {
    case EscapeStep::endSectionEdit: setEditingSection(std::nullopt); break;
    case EscapeStep::cancelFreeTextEdit: cancelFreeTextEdit(); break;
    case EscapeStep::disarmRecord: config_.midiInput->disarmRecord(); break;
    case EscapeStep::completeSectionPlacing: config_.sectionModeController->complete(); break;
    case EscapeStep::cancelVoltaMode: config_.voltaModeController->cancel(); break;
    case EscapeStep::deactivateMarkerPlacing: config_.markerPlaceController->deactivate(); break;
    case EscapeStep::resetTupletRatio: services_.settings.setActiveTupletRatio(1); break;
    case EscapeStep::forgetLastPlacedMarker: setState([this] { sel_.lastPlacedMarker.reset(); }); break;
    case EscapeStep::clearSelectedMarker: setState([this] { sel_.selectedMarker.reset(); }); break;
    case EscapeStep::exitTextTool: exitTextTool(); break;
    case EscapeStep::clearSelectedSection: setSelectedSection(std::nullopt); break;
    case EscapeStep::clearSelectedVolta: setSelectedVolta(std::nullopt); break;
    case EscapeStep::clearSelectedBarline: setSelectedBarline(std::nullopt); break;
    case EscapeStep::clearSelectedFreeText: setState([this] { sel_.selectedFreeTextId.reset(); }); break;
    case EscapeStep::exitCutMode: exitCutMode(); break;
    case EscapeStep::exitNoteEditMode: exitNoteEditMode(); break;
    }
}

// ---------------------------------------------------------------- bar marking

void PageSheetState::runOtherBarIntent(BarMutationIntent intent)
{
    SongFormOps& form = songForm_;
    switch (intent) {
    case BarMutationIntent::doubleBarline: form.applyEndBarlineToSelection(Barline::doubleBarline); return;
    case BarMutationIntent::finalDouble: form.applyEndBarlineToSelection(Barline::finalDouble); return;
    case BarMutationIntent::repeatStart: form.applyRepeatStartToSelection(); return;
    case BarMutationIntent::repeatEnd: form.applyEndBarlineToSelection(Barline::repeatEnd); return;
    case BarMutationIntent::repeatBoth: form.applyRepeatBothToSelection(); return;
    case BarMutationIntent::dc: form.applyJumpToSelection(JumpInstruction::dc); return;
    case BarMutationIntent::dcAlFine: form.applyJumpToSelection(JumpInstruction::dcAlFine); return;
    case BarMutationIntent::dcAlCoda: form.applyJumpToSelection(JumpInstruction::dcAlCoda); return;
    case BarMutationIntent::ds: form.applyJumpToSelection(JumpInstruction::ds); return;
    case BarMutationIntent::dsAlFine: form.applyJumpToSelection(JumpInstruction::dsAlFine); return;
    case BarMutationIntent::dsAlCoda: form.applyJumpToSelection(JumpInstruction::dsAlCoda); return;
    case BarMutationIntent::segno: form.applyMarkerToggleToSelection(BarMarker::segno); return;
    case BarMutationIntent::coda: form.applyMarkerToggleToSelection(BarMarker::coda); return;
    case BarMutationIntent::fine: form.applyMarkerToggleToSelection(BarMarker::fine); return;
    case BarMutationIntent::noChord: chordNotes_.applyNoChordToSelection(); return;
    case BarMutationIntent::startTaktZurueck: startTaktVersetzen(-1); return;
    case BarMutationIntent::startTaktVor: startTaktVersetzen(1); return;
    case BarMutationIntent::openHarmonyAnalysis: openHarmonyAnalysis(); return;
    case BarMutationIntent::openSongHeader: openHeaderSettings(); return;
    case BarMutationIntent::openArrangementCheck: openArrangementCheck(); return;
    // Intents not listed here are ignored without a sign, so a new one that barEdit_ does not
    // handle needs a case of its own.
    default: return;
    }
}

void PageSheetState::handOnBarAction(const std::vector<int>& bars, ChordAction action)
{
    if (action == ChordAction::clearManualNotes)
        barEdit_.clearManualNotesForBars(bars);
    else
        barEdit_.applyModeAction(bars, action);
}

bool PageSheetState::handOnDelete(DeleteStep step)
{
    // The result says whether the step was taken up. The note and rest steps report what the
    // melody part did, free texts and bars always report true, and false marks a step that is not
    // carried out here.
    switch (step) {
    case DeleteStep::note: return melody_.deleteSelectedNote();
    case DeleteStep::compassRest: return melody_.swallowRestAtCursor();
    case DeleteStep::freeText: freeTextOps_.deleteSelectedFreeText(); return true;
    case DeleteStep::bars: barEdit_.handleBarAction(ChordAction::delete_); return true;
    default: return false;
    }
}

void PageSheetState::handOnBarOp(int bar, BarOp op)
{
    switch (op.kind) {
    case BarOpKind::multiRest: songForm_.toggleMultiRestOnSelection(bar); return;
    case BarOpKind::timeSig:
        // With the flag the time signature change is applied at once without a new signature;
        // otherwise a dialog asks for one.
        if (op.flag)
            songForm_.applyTimeSigChange(bar, std::nullopt);
        else
            songForm_.openTimeSigDialog(bar);
        return;
    default: return;
    }
}

void PageSheetState::startTaktVersetzen(int direction, bool erweitern)
{
    const Song& s = song();
    // Only a single step back or forward is accepted, and an empty song has no bar to mark.
    if (s.bars.empty() || (direction != -1 && direction != 1))
        return;
    // Bars of the selection that an edit left outside the song take no part.
    std::set<int> selected;
    for (int b : sel_.selectedBars)
        if (inSong(s, b))
            selected.insert(b);
    const std::optional<int> anchor = cursor_.markingAnchor;
    const std::optional<int> focus = cursor_.markingFocus;
    BarMarking marking;
    // The remembered ends count only while both are still selected. If the user has selected other
    // bars since, they are stale and the branches below find a new start.
    if (!selected.empty() && anchor && focus && selected.contains(*anchor) && selected.contains(*focus)) {
        marking = stepBarMarking(s, *anchor, erweitern, *focus, direction);
    } else if (selected.size() < 2) {
        if (const std::optional<int> current = aktuellerTaktIndex(); current && inSong(s, *current)) {
            marking = stepBarMarking(s, *current, erweitern, *current, direction);
        } else {
            // With no current bar to start from, the first press marks a bar instead of stepping:
            // the search begins at -1, just before the song, and falls back to bar 0 when it finds
            // none.
            const int first = nextMarkableBar(s, -1, 1).value_or(0);
            marking = BarMarking{first, first, {first}};
        }
    } else if (direction > 0) {
        // Several bars selected by other means have no anchor, so the direction sets it: {3, 4, 5}
        // has anchor 3 and moving end 5 when stepping forward, and anchor 5 and moving end 3 when
        // stepping back.
        marking = stepBarMarking(s, *selected.begin(), erweitern, *selected.rbegin(), direction);
    } else {
        marking = stepBarMarking(s, *selected.rbegin(), erweitern, *selected.begin(), direction);
    }
    markBars(marking, direction > 0);
}

void PageSheetState::markBars(const BarMarking& marking, bool forward)
{
    setSelectedVolta(std::nullopt);
    setSelectedBarline(std::nullopt);
    clearNoteSelectionForChordPath();
    setState([&] {
        sel_.selectedNote.reset();
        sel_.selectedChords.clear();
        sel_.primaryChord.reset();
        sel_.selectedRepeatBarlines.clear();
        sel_.selectedBars = marking.takte;
        sel_.currentBar = marking.takt;
        // Both ends are kept for the next step, so that an extended marking can shrink again from
        // its moving end.
        cursor_.markingAnchor = marking.anker;
        cursor_.markingFocus = marking.takt;
    });
    publishSelection();
    if (config_.focusNode.request)
        config_.focusNode.request();
    // Comes last, when the marking is already set and published; without a callback the sheet
    // simply does not scroll.
    if (revealBar_)
        revealBar_(marking.takt, forward);
}

bool PageSheetState::handleBarMarkingKey(const KeyStroke& stroke)
{
    switch (sheetKeyHandling(stroke)) {
    case SheetKeyHandling::barBack: startTaktVersetzen(-1, false); return true;
    case SheetKeyHandling::barForward: startTaktVersetzen(1, false); return true;
    case SheetKeyHandling::barBackExtending: startTaktVersetzen(-1, true); return true;
    case SheetKeyHandling::barForwardExtending: startTaktVersetzen(1, true); return true;
    default: return false;
    }
}

bool PageSheetState::handleShortcut(const KeyStroke& stroke)
{
    const std::optional<SheetIntent> intent = keyTable().match(stroke, currentKeyPlatform());
    // False means the key had no match or its intent found nothing to do, and the caller may pass
    // the key on.
    return intent && runIntent(*intent);
}

bool PageSheetState::runIntent(const SheetIntent& intent)
{
    // While a section label is edited, most tool and note-value shortcuts are swallowed: they
    // return true without acting, so they reach neither the music nor the window. The clipboard
    // keys return false instead and go on. Undo, redo, Escape and the note moves do not look at
    // this flag.
    const bool editingSection = placing().editingSection.has_value();
    if (std::holds_alternative<UndoIntent>(intent)) {
        undo();
        return true;
    }
    if (std::holds_alternative<RedoIntent>(intent)) {
        redo();
        return true;
    }
    if (std::holds_alternative<ExitCutModeIntent>(intent)) {
        // Goes through the general Escape order, so it ends whatever comes first there and not
        // necessarily the cut mode.
        escape();
        return true;
    }
    if (std::holds_alternative<ToggleCutModeIntent>(intent)) {
        if (!editingSection)
            toggleCutMode();
        return true;
    }
    if (const auto* tool = std::get_if<SongToolIntent>(&intent)) {
        if (!editingSection && config_.songToolsBus)
            config_.songToolsBus->request(tool->action);
        return true;
    }
    if (const auto* grid = std::get_if<SetGridIntent>(&intent)) {
        if (!editingSection)
            services_.settings.setSubdivisionsPerBeat(grid->subdivisionsPerBeat);
        return true;
    }
    if (std::holds_alternative<ToggleTupletIntent>(intent)) {
        // Switches between triplets and none: from 3 to 1, and from any other ratio to 3, so a
        // ratio of 5 becomes 3 first.
        if (!editingSection)
            services_.settings.setActiveTupletRatio(services_.settings.settings().activeTupletRatio == 3 ? 1 : 3);
        return true;
    }
    if (std::holds_alternative<DotNoteIntent>(intent)) {
        melody_.dotLastNote();
        return true;
    }
    if (const auto* value = std::get_if<SetNoteValueIntent>(&intent)) {
        if (!editingSection)
            melody_.applyNoteValueShortcut(value->beats);
        return true;
    }
    if (const auto* step = std::get_if<StepNoteValueIntent>(&intent)) {
        if (!editingSection)
            melody_.stepNoteValue(step->direction);
        return true;
    }
    if (const auto* move = std::get_if<MoveNoteIntent>(&intent)) {
        melody_.move(*move);
        return true;
    }
    if (std::holds_alternative<ToggleBowIntent>(intent)) {
        melody_.handleBowShortcut();
        return true;
    }
    if (std::holds_alternative<CommitNoteMoveIntent>(intent)) {
        melody_.enter();
        return true;
    }
    if (!editingSection) {
        // Selected bars take the clipboard keys first; selected chords act on the chords.
        if (std::holds_alternative<ClipCopyIntent>(intent) && (barEdit_.clipCopy() || chordNotes_.clipCopyChords()))
            return true;
        if (std::holds_alternative<ClipCutIntent>(intent) && (barEdit_.clipCut() || chordNotes_.clipCutChords()))
            return true;
        if (std::holds_alternative<ClipPasteIntent>(intent) && (barEdit_.clipPaste() || chordNotes_.clipPasteChords()))
            return true;
        if (std::holds_alternative<MultiRestIntent>(intent)) {
            songForm_.toggleMultiRestOnSelection();
            return true;
        }
    }
    // A clipboard key that found nothing to act on goes on to the window.
    return false;
}

// ---------------------------------------------------------------- page services

void PageSheetState::showHintPill(const QString& text, std::chrono::milliseconds dauer)
{
    if (mounted_ && services_.status)
        services_.status->show(text, false, dauer);
}

void PageSheetState::showSelectionRequiredHint()
{
    if (mounted_ && services_.messages)
        services_.messages->showMessage(strings().toolNeedsSelection(), kSelectionHintDuration, false);
}

void PageSheetState::reclaimSheetFocus()
{
    // The same two-frame hand-over as at the start of the page, so the request comes a frame after
    // the release.
    afterFrame([this] {
        if (config_.focusNode.release)
            config_.focusNode.release();
        afterFrame([this] {
            if (config_.focusNode.request)
                config_.focusNode.request();
        });
    });
}

bool PageSheetState::cutMode() const { return config_.cutModeController && config_.cutModeController->active(); }

void PageSheetState::setCutMode(bool on)
{
    if (config_.cutModeController)
        config_.cutModeController->setActive(on);
}

void PageSheetState::toggleCutMode()
{
    const bool next = !cutMode();
    // Other tools are cancelled before the cut mode goes on, so two tools are not active together;
    // switching it off leaves them alone.
    if (next)
        cancelAllToolsExceptCut();
    setCutMode(next);
}

void PageSheetState::exitCutMode()
{
    if (cutMode())
        setCutMode(false);
}

void PageSheetState::cancelAllToolsExceptCut()
{
    cancelTools({.cut = false, .text = true, .noteEdit = true});
}

void PageSheetState::cancelAllToolsExceptText()
{
    cancelTools({.cut = true, .text = false, .noteEdit = false});
}

void PageSheetState::cancelAllToolsForModal()
{
    cancelTools({.cut = true, .text = true, .noteEdit = false});
}

// Volta, section and marker placing are cancelled in each case; the flags decide only about
// cutting, the text tool and note editing. Both the text tool and a modal dialog leave note
// editing on, and only the cut mode ends it.
void PageSheetState::cancelTools(ToolsToCancel which)
{
    if (which.cut)
        setCutMode(false);
    if (config_.voltaModeController)
        config_.voltaModeController->cancel();
    // Section placing is ended with complete(), the same call that follows a label placed by a
    // tap, so no label is set here.
    if (config_.sectionModeController)
        config_.sectionModeController->complete();
    if (which.text && config_.textToolController)
        config_.textToolController->cancel();
    if (config_.markerPlaceController)
        config_.markerPlaceController->deactivate();
    if (which.noteEdit && noteEditModeOn())
        exitNoteEditMode();
}

// Does the clean-up itself instead of leaving it to the controller's notification, so the note is
// dropped and the status hidden even if the mode was already off. When the notification does
// arrive, onNoteEditModeChanged() clears the same things again.
void PageSheetState::exitNoteEditMode()
{
    if (noteEditModeOn())
        config_.noteEditModeController->cancel();
    if (services_.status)
        services_.status->hide();
    setState([this] {
        sel_.selectedNote.reset();
        melody_.noteEditEnded();
    });
}

// Cancels only through the controller: dropping the note and hiding the status is left to
// onNoteEditModeChanged(). What it adds is the keyboard focus, which returns to the sheet.
void PageSheetState::exitKompass()
{
    if (config_.noteEditModeController)
        config_.noteEditModeController->cancel();
    reclaimSheetFocus();
}

void PageSheetState::exitTextTool()
{
    if (config_.textToolController)
        config_.textToolController->cancel();
}
