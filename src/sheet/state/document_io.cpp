// The sheet page's side of a song's life: saving and the names it proposes, opening and replacing
// the document, the questions before changes are lost, the header requests, the crash-backup timer
// and its queue, presets and transposition.
//
// Every step that waits (a dialog, the disk, the next frame) checks afterwards that the page is still
// there, and no exception leaves such a step: a failure ends in the message bar and leaves the
// document as it was.

#include "base/background_work.h"
#include "base/pending.h"
#include "base/status_overlay_controller.h"
#include "i18n/qv_strings.h"
#include "io/atomic_write.h"
#include "io/file_error.h"
#include "io/file_names.h"
#include "io/file_stamp.h"
#include "io/preset_store.h"
#include "io/whole_file_read.h"
#include "io/zwischenspeicher.h"
#include "model/edits/bar_form_edits.h"
#include "model/edits/song_normalize.h"
#include "model/enum_names.h"
#include "model/file_problem.h"
#include "model/song_lines.h"
#include "model/vrn_file.h"
#include "model/transpose.h"
#include "settings/app_settings_controller.h"
#include "audio/audio_engine_port.h"
#include "shell/dialog_port.h"
#include "shell/file_dialog_port.h"
#include "shell/file_error_text.h"
#include "shell/preset_bus.h"
#include "shell/recent_files_controller.h"
#include "shell/song_info_bus.h"
#include "shell/song_io_bus.h"
#include "shell/song_tools_bus.h"
#include "shell/tab_aktion_bus.h"
#include "shell/transpose_bus.h"
#include "shell/zoom_controller.h"
#include "sheet/state/page_sheet.h"

#include "shell/dialogs/lyrics_editor.h"

#include <QByteArray>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <exception>
#include <memory>
#include <set>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr std::chrono::milliseconds kOpenedDuration{2000};
constexpr std::chrono::milliseconds kNoAccessDuration{8000};
constexpr std::chrono::milliseconds kConfirmationDuration{3000};
constexpr std::chrono::milliseconds kHarmonyLockedDuration{14000};

using Self = QPointer<PageSheetState>;

bool alive(const Self& self) { return self && self->mounted(); }

QString fileNameOf(const QString& path) { return QFileInfo(path).fileName(); }

QString whatOf(const std::exception& e) { return QString::fromUtf8(e.what()); }

// The file at the path is another one, or was written, since the stamp was taken. A file that is gone
// holds nothing to lose; an unknown stamp (the page never read or wrote the file) is no evidence.
// One stat, never a read: the save the user waits for stays as quick as it was.
bool writtenElsewhere(const std::optional<FileStamp>& known, const QString& path)
{
    if (!known)
        return false;
    const std::optional<FileStamp> now = fileStampAt(path);
    return now && *now != *known;
}

// The message bar's words for a song file that cannot be read: its name and what is wrong with it,
// as a musician would say it, in the interface language. The reader's own account goes to the log.
QString unreadableSongText(const QvStrings& s, const VrnDecodeError& e, const QString& path)
{
    qWarning().noquote() << QStringLiteral("[PageSheet] song file refused: ") + path + QStringLiteral(": ")
                                + e.message();
    return s.songFileProblem(QFileInfo(path).fileName(), e.problem(), e.bar());
}

QString unreadableSongText(const QvStrings& s, const std::exception& e, const QString& path)
{
    qWarning().noquote() << QStringLiteral("[PageSheet] song file refused: ") + path + QStringLiteral(": ")
                                + whatOf(e);
    return s.songFileProblem(QFileInfo(path).fileName(), VrnProblem::damaged);
}

}  // namespace

// ---------------------------------------------------------------- names and info

QString PageSheetState::suggestedFileName(const QString& title) { return ::suggestedFileName(title); }

Song PageSheetState::titelOhnePlatzhalter(const Song& song, const std::optional<QString>& path)
{
    return ::titelOhnePlatzhalter(song, path);
}

QString PageSheetState::transposedFileName(const QString& title, const QString& suffix)
{
    static const QRegularExpression mark(QStringLiteral("[_ ]?\\(([A-G][#b]?|[+-]?\\d+)\\)$"));
    QString name = ::suggestedFileName(title);
    name.remove(mark);
    return name + QStringLiteral("_(") + suffix + u')';
}

std::optional<QString> PageSheetState::currentFileBaseName() const
{
    if (!life_.filePath || life_.filePath->isEmpty())
        return std::nullopt;
    return stripSongExt(fileNameOf(*life_.filePath));
}

VrnEditorState PageSheetState::captureEditorState() const
{
    const AppSettings& s = services_.settings.settings();
    VrnEditorState state;
    state.subdivisionsPerBeat = s.subdivisionsPerBeat;
    state.metronomeOn = s.metronomeOn;
    state.autoChordOn = s.autoChordOn;
    state.ownNotesAudioOn = s.ownNotesAudioOn;
    state.countInBars = s.countInBars;
    state.globalModus = enum_names::qNameOf(enum_names::kSongModus, s.globalModus);
    state.showNotationInModeA = s.showNotationInModeA;
    state.showNotationInModeB = s.showNotationInModeB;
    state.slashesActive = s.slashesActive;
    state.instrumentPatch = s.instrumentPatch;
    // The zoom its own sheet shows. The settings hold the zoom of the tab in front when that last
    // changed: another tab's after a switch of tabs, and no fit mode begun at the zoom shown already.
    const ZoomController* zoom = config_.zoomController;
    state.zoomLevel = zoom ? zoom->zoom() : s.zoomLevel;
    state.zoomFitMode = zoom ? zoom->fitMode() : s.zoomFitMode;
    if (config_.audioEngine) {
        state.loopEnabled = config_.audioEngine->loopEnabled();
        state.repeatPlayback = config_.audioEngine->repeatPlayback();
    }
    return state;
}

void PageSheetState::pushSongInfoToBus()
{
    SongInfoBus* bus = config_.songInfoBus;
    if (!bus)
        return;
    const Song& s = song();
    bus->setInfo(s.title, s.composer, s.tempoBpm);
    bus->setBarsPerLine(s.barsPerLine);
    bus->setOwnLineBreaks(bar_form::hasOwnLineBreaks(s));
    bus->setFirstLineBarsPerLine(s.firstLineBarsPerLine);
    bus->setFileBaseName(currentFileBaseName());
    bus->setFilePath(life_.filePath);
    bus->setAutoChordNotesMode(s.autoChordNotesMode);
}

void PageSheetState::pushSongInfoAfterFrame()
{
    if (songInfoPushPending_)
        return;
    songInfoPushPending_ = true;
    afterFrame([this] {
        songInfoPushPending_ = false;
        pushSongInfoToBus();
    });
}

void PageSheetState::showSavedConfirmation(const QString& fileName)
{
    if (services_.status)
        services_.status->show(strings().savedPrefix(fileName), false, kConfirmationDuration);
}

void PageSheetState::showMessageBar(const QString& text, std::chrono::milliseconds duration)
{
    if (mounted_ && services_.messages)
        services_.messages->showMessage(text, duration, false);
}

void PageSheetState::showRefusal(const QString& text)
{
    if (mounted_ && services_.messages)
        services_.messages->showRefusal(text, kHintPillDuration);
}

// ---------------------------------------------------------------- saving

bool PageSheetState::writeSongFile(const QString& path, const Song& written, std::optional<FileStamp>* stamp)
{
    try {
        const std::optional<FileStamp> made = atomicWrite(path, VrnFile::encodeUtf8(written, captureEditorState()));
        if (stamp)
            *stamp = made;
        return true;
    } catch (const FileSystemError& e) {
        showMessageBar(strings().saveError(fileSaveErrorDetail(strings(), e, path)));
    } catch (const std::exception& e) {
        showMessageBar(strings().saveError(whatOf(e) + u'\n' + path));
    }
    return false;
}

Pending<Done> PageSheetState::saveSong(SongSave save)
{
    Pending<Done> done;
    // One save at a time: a second dialog or a second write to the same file helps nobody.
    if (life_.saveRunning || !mounted_) {
        fulfil(done);
        return done;
    }
    life_.saveRunning = true;
    const Self self(this);
    const auto finish = [self, done] {
        if (self)
            self->life_.saveRunning = false;
        fulfil(done);
    };
    // The write and what follows it, once the path is known. A song without a title that is first
    // saved takes the title from the file's name, in every snapshot of its history as well, which is
    // no edit: the file is written with it, and the song and its history take it only once the file
    // holds it, so a write that fails leaves the song, its history and its title as they were.
    const auto schreiben = [self, finish](const QString& path, bool titleFromPath) {
        if (!alive(self))
            return finish();
        PageSheetState& page = *self;
        const QString t = titleFromPath && page.song().title.trimmed().isEmpty() ? titleFromSongPath(path) : QString();
        const auto retitle = [&t](const SongPtr& s) {
            if (t.isEmpty() || !s || !s->title.trimmed().isEmpty())
                return s;
            return std::make_shared<const Song>(s->copyWith({.title = t}));
        };
        const SongPtr written = retitle(page.songPtr());
        std::optional<FileStamp> stamp;
        if (!page.writeSongFile(path, *written, &stamp))
            return finish();
        if (written != page.songPtr()) {
            page.doc_.replaceSnapshots(retitle);
            page.setState([&] { page.setSong(written); });
            page.pushSongInfoToBus();
        }
        page.setState([&] { page.life_.filePath = path; });
        page.life_.diskStamp = stamp;
        page.markClean();
        if (page.config_.recentFiles)
            page.config_.recentFiles->add(path);
        page.showSavedConfirmation(fileNameOf(path));
        page.afterFrame([&page] { page.pushSongInfoToBus(); });
        finish();
    };

    const DocumentServices* docs = services_.documents;
    // The location dialog, and the write to the place chosen.
    const auto chooseLocation = [self, finish, schreiben, docs] {
        if (!alive(self) || !docs || !docs->fileDialogs)
            return finish();
        const QString proposal =
            suggestedNameWithExtension(suggestedFileName(self->song().title), QStringLiteral("vrn"));
        docs->fileDialogs
            ->chooseSaveLocation({QStringLiteral("Varnel"), {QStringLiteral("vrn")},
                                  self->services_.settings.settings().projectFolderPath, proposal})
            .then([self, finish, schreiben](const std::optional<QString>& location) {
                if (!alive(self) || !location || location->isEmpty())
                    return finish();
                try {
                    schreiben(saveTargetPath(*location, QStringLiteral("vrn")), true);
                } catch (const std::exception& e) {
                    if (alive(self))
                        self->showMessageBar(self->strings().saveError(whatOf(e)));
                    finish();
                }
            });
    };
    const std::optional<QString> target = save.saveAs ? std::nullopt : life_.filePath;
    if (target) {
        // Someone else wrote the file since this page read or wrote it: their save is not lost
        // without a word.
        if (!docs || !docs->questions || !writtenElsewhere(life_.diskStamp, *target)) {
            schreiben(*target, false);
            return done;
        }
        docs->questions->showFileChangedQuestion(fileNameOf(*target))
            .then([self, finish, schreiben, chooseLocation, path = *target](FileChangedChoice choice) {
                if (!alive(self) || choice == FileChangedChoice::cancel)
                    return finish();
                if (choice == FileChangedChoice::overwrite)
                    return schreiben(path, false);
                chooseLocation();
            });
        return done;
    }
    if (!docs || !docs->fileDialogs) {
        finish();
        return done;
    }
    if (!save.saveAs && save.announceFirstSave && docs->questions) {
        docs->questions->showFirstSaveDialog().then([self, finish, chooseLocation](bool weiter) {
            if (!weiter || !alive(self))
                return finish();
            chooseLocation();
        });
        return done;
    }
    chooseLocation();
    return done;
}

Pending<bool> PageSheetState::saveSongConfirm()
{
    Pending<bool> result;
    const Self self(this);
    saveSong({.announceFirstSave = false}).then([self, result](const Done&) {
        fulfil(result, alive(self) && !(self->config_.songInfoBus && self->config_.songInfoBus->dirty()));
    });
    return result;
}

// ---------------------------------------------------------------- opening and replacing

Pending<bool> PageSheetState::openSongAt(const QString& path, Pending<bool> taken)
{
    const auto refused = [&taken] {
        taken.complete(false);
        return taken;
    };
    if (!mounted_)
        return refused();
    const QvStrings s = strings();
    const QFileInfo info(path);
    if (!info.exists()) {
        if (config_.recentFiles)
            config_.recentFiles->remove(path);
        showRefusal(s.fileNotFound(info.fileName()));
        return refused();
    }
    WholeFile read;
    try {
        read = readWholeFile(path);
    } catch (const FileSystemError& e) {
        showRefusal(s.readError(fileReadErrorDetail(s, e)));
        return refused();
    }
    std::optional<VrnDocument> document;
    try {
        document = VrnFile::decodeDocumentUtf8(read.bytes);
    } catch (const VrnDecodeError& e) {
        showRefusal(unreadableSongText(s, e, path));
        return refused();
    } catch (const std::exception& e) {
        showRefusal(unreadableSongText(s, e, path));
        return refused();
    }
    read.bytes.clear();
    // Told before the song is in place: a tab made for the file comes to the front now, and the file's
    // editor state then reaches the engine it is given there.
    taken.complete(true);
    if (!mounted_)
        return taken;
    replaceSong(document->song, path);
    life_.diskStamp = read.stamp;
    applyEditorState(document->editorState);
    if (config_.recentFiles)
        config_.recentFiles->add(path);
    showMessageBar(s.openedPrefix(info.fileName()), kOpenedDuration);
    return taken;
}

void PageSheetState::replaceSong(const Song& next, const std::optional<QString>& path, EndingBarlines endings)
{
    exitNoteEditMode();
    songForm_.endPendingPlacement();
    Song installed = song_normalize::normalizeSong(titelOhnePlatzhalter(next, path));
    setState([&] {
        setSong(std::make_shared<const Song>(std::move(installed)));
        doc_.clearHistory();
        life_.filePath = path;
        life_.diskStamp.reset();
        life_.closeConfirmed = false;
        sel_.selectedChords.clear();
        sel_.selectedBars.clear();
        sel_.selectedRepeatBarlines.clear();
        sel_.primaryChord.reset();
        sel_.currentBar.reset();
        sel_.selectedVolta.reset();
        sel_.selectedBarline.reset();
        sel_.selectedSection.reset();
        sel_.selectedMarker.reset();
        sel_.selectedFreeTextId.reset();
        sel_.selectedNote.reset();
        sel_.lastPlacedMarker.reset();
        melody_.forgetLastSelectedNote();
        freeTextOps_.forgetTexts();
        chordEdit_.resizeTouchedBars.clear();
    });
    if (endings == EndingBarlines::closeSecondEndings)
        songForm_.normalizeVoltaBarlines();
    chordEdit_.resizePreview.reset();
    publishSelection();
    publishUndoAvailability();
    if (config_.transposeBus)
        config_.transposeBus->setCurrent(song().transpose);
    markClean();
    afterFrame([this] {
        pushSongInfoToBus();
        if (config_.focusNode.request)
            config_.focusNode.request();
    });
}

void PageSheetState::applyEditorState(const std::optional<VrnEditorState>& state)
{
    AudioEnginePort* engine = config_.audioEngine;
    if (engine) {
        engine->setLoopEnabled(state && state->loopEnabled.value_or(false));
        engine->setRepeatPlayback(!state || state->repeatPlayback.value_or(true));
    }
    if (!state)
        return;
    AppSettingsController& c = services_.settings;
    // The file's numbers come held to what one can choose (vrn_read_rules).
    if (state->subdivisionsPerBeat)
        c.setSubdivisionsPerBeat(*state->subdivisionsPerBeat);
    if (state->metronomeOn)
        c.setMetronomeOn(*state->metronomeOn);
    if (state->autoChordOn)
        c.setAutoChordOn(*state->autoChordOn);
    if (state->ownNotesAudioOn)
        c.setOwnNotesAudioOn(*state->ownNotesAudioOn);
    if (state->countInBars)
        c.setCountInBars(*state->countInBars);
    if (state->globalModus) {
        if (const auto modus =
                enum_names::fromName<SongModus>(enum_names::kSongModus, state->globalModus->toStdString()))
            c.setGlobalModus(*modus);
    }
    if (state->showNotationInModeA)
        c.setShowNotationInModeA(*state->showNotationInModeA);
    if (state->showNotationInModeB)
        c.setShowNotationInModeB(*state->showNotationInModeB);
    if (state->slashesActive)
        c.setSlashesActive(*state->slashesActive);
    if (state->instrumentPatch)
        c.setInstrumentPatch(*state->instrumentPatch);
    if (config_.applyZoom) {
        if (state->zoomFitMode.value_or(false))
            config_.applyZoom(1.0, true);
        else if (state->zoomLevel)
            config_.applyZoom(*state->zoomLevel, false);
    }
    if (engine) {
        const AppSettings& s = c.settings();
        engine->setTransportOptions(s.metronomeOn, s.countInBars);
        engine->setChordsMuted(!s.autoChordOn);
        engine->setOwnNotesMuted(!s.ownNotesAudioOn);
        engine->setMetronomeMuted(!s.metronomeOn);
        engine->setInstrument(s.instrumentPatch);
    }
}

// ---------------------------------------------------------------- questions and closing

Pending<bool> PageSheetState::confirmDiscardChangesIfDirty()
{
    if (!config_.songInfoBus || !config_.songInfoBus->dirty())
        return Pending<bool>::completed(true);
    const DocumentServices* docs = services_.documents;
    if (!docs || !docs->questions)
        return Pending<bool>::completed(false);
    Pending<bool> result;
    const Self self(this);
    docs->questions->showDiscardChangesDialog().then([self, result](const std::optional<DiscardChoice>& choice) {
        if (!alive(self) || !choice || *choice == DiscardChoice::cancel)
            return fulfil(result, false);
        if (*choice == DiscardChoice::discard)
            return fulfil(result, true);
        self->saveSongConfirm().then([result](bool saved) { fulfil(result, saved); });
    });
    return result;
}

Pending<QuitChoice> PageSheetState::showQuitConfirm(bool fuerTab)
{
    const DocumentServices* docs = services_.documents;
    if (!docs || !docs->questions)
        return Pending<QuitChoice>::completed(QuitChoice::cancel);
    const QvStrings s = strings();
    const QString name =
        (config_.songInfoBus ? config_.songInfoBus->anzeigeName() : std::nullopt).value_or(s.tabUnbenannt());
    return docs->questions->showQuitConfirm(fuerTab ? s.tabCloseConfirmMessage(name) : s.quitConfirmMessage(name));
}

Pending<bool> PageSheetState::confirmClose(bool fuerTab)
{
    // An agreement holds for the song it was given for: a later edit asks again.
    const bool agreed = life_.closeConfirmed && life_.closeConfirmedSong == songPtr();
    if (agreed || !mounted_ || !config_.songInfoBus || !config_.songInfoBus->dirty())
        return Pending<bool>::completed(true);
    if (config_.activateTab)
        config_.activateTab();
    Pending<bool> result;
    const Self self(this);
    // After the frame that brought the tab to the front; a page gone by then has been closed.
    services_.scheduler
        .after(Scheduler::Duration(0),
               [self, result, fuerTab] {
                   if (!alive(self))
                       return fulfil(result, true);
                   self->showQuitConfirm(fuerTab).then([self, result](QuitChoice choice) {
                       if (!alive(self))
                           return fulfil(result, choice != QuitChoice::cancel);
                       switch (choice) {
                       case QuitChoice::save:
                           self->saveSong({.announceFirstSave = false}).then([self, result](const Done&) {
                               if (!alive(self))
                                   return fulfil(result, true);
                               const bool clean = !self->config_.songInfoBus->dirty();
                               if (clean) {
                                   self->life_.closeConfirmed = true;
                                   self->life_.closeConfirmedSong = self->songPtr();
                               }
                               fulfil(result, clean);
                           });
                           return;
                       case QuitChoice::discard:
                           self->life_.closeConfirmed = true;
                           self->life_.closeConfirmedSong = self->songPtr();
                           self->sicherungLoeschen().then([result](const Done&) { fulfil(result, true); });
                           return;
                       case QuitChoice::cancel: fulfil(result, false); return;
                       }
                   });
               })
        .release();
    return result;
}

void PageSheetState::onTabAktion()
{
    TabAktionBus* bus = config_.tabAktionBus;
    if (!bus)
        return;
    if (bus->takeRoundEndedOpen())
        life_.closeConfirmed = false;
    const std::optional<TabAktion> aktion = bus->takeAction();
    if (aktion == TabAktion::kopie) {
        bus->kopieAntworten(song());
        return;
    }
    if (aktion != TabAktion::schliessen)
        return;
    const QPointer<TabAktionBus> target(bus);
    confirmClose(!bus->wegenBeenden()).then([target](bool may) {
        if (target)
            target->schliessenAntworten(may);
    });
}

// ---------------------------------------------------------------- requests of the tab's buses

void PageSheetState::onToolsBusChanged()
{
    if (!mounted_ || !config_.songToolsBus)
        return;
    // Each taker consumes only what it carries out; everything else stays on the bus for the song
    // toolbar.
    switch (config_.songToolsBus->action().value_or(SongToolAction::noten)) {
    case SongToolAction::scissors:
        config_.songToolsBus->consume();
        toggleCutMode();
        return;
    case SongToolAction::text:
        config_.songToolsBus->consume();
        toggleTextTool();
        return;
    case SongToolAction::noteEdit:
        config_.songToolsBus->consume();
        // The compass works on the staff, which only mode B shows.
        if (services_.settings.settings().globalModus == SongModus::modeB)
            melody_.toggleNoteEditMode();
        return;
    case SongToolAction::dotNote:
        config_.songToolsBus->consume();
        melody_.dotLastNote();
        return;
    case SongToolAction::cycleAccidental:
        config_.songToolsBus->consume();
        melody_.cycleForcedAccidental();
        return;
    case SongToolAction::lyrics:
        config_.songToolsBus->consume();
        openLyricsFlyout();
        return;
    default: return;
    }
}

void PageSheetState::onSongIoBusChanged()
{
    if (!mounted_ || !config_.songIoBus)
        return;
    const std::optional<SongIoRequest> request = config_.songIoBus->take();
    if (!request)
        return;
    const Self self(this);
    switch (request->intent) {
    case SongIoIntent::save: saveSong({.announceFirstSave = true}); return;
    case SongIoIntent::saveAs: saveSong({.saveAs = true}); return;
    case SongIoIntent::openPath: {
        const Pending<bool> opened = request->opened.value_or(Pending<bool>());
        if (!request->originalPfad)
            return fulfil(opened, false);
        confirmDiscardChangesIfDirty().then([self, opened, path = *request->originalPfad](bool weiter) {
            if (!weiter || !alive(self))
                return fulfil(opened, false);
            self->openSongAt(path, opened);
        });
        return;
    }
    case SongIoIntent::presetLaden:
        if (request->originalPfad) {
            const PresetBookmarks marks = request->preset.value_or(PresetBookmarks{});
            runLoadPreset(*request->originalPfad, marks.fileBookmark, marks.folderBookmark);
        }
        return;
    case SongIoIntent::presetSpeichern: runSavePreset(); return;
    case SongIoIntent::adopt:
        if (request->song) {
            replaceSong(*request->song, std::nullopt);
            doc_.forgetClean();
            setDirtyFlag(true);
        }
        return;
    case SongIoIntent::wiederherstellen:
        if (request->song && request->restore)
            sicherungUebernehmen(*request->song, request->restore->editorState, request->restore->backupId,
                                 request->originalPfad);
        return;
    case SongIoIntent::neuMitTitel: {
        const std::optional<Pending<Done>> titleDone = request->titleDone;
        const auto complete = [titleDone] {
            if (titleDone)
                fulfil(*titleDone);
        };
        if (!request->title)
            return complete();
        setState([&] {
            setSong(std::make_shared<const Song>(
                song().copyWith({.title = boundedSongText(*request->title, VrnTextBounds::kTitle)})));
        });
        pushSongInfoToBus();
        setDirtyFlag(true);
        saveSong({.announceFirstSave = false}).then([complete](const Done&) { complete(); });
        return;
    }
    }
}

void PageSheetState::onSongInfoBusChanged()
{
    if (!mounted_ || !config_.songInfoBus)
        return;
    const SongInfoBus::Requests r = config_.songInfoBus->takeRequests();
    if (r.empty())
        return;
    const auto focus = [this] {
        if (config_.focusNode.request)
            config_.focusNode.request();
    };
    if (r.tempoBpm && *r.tempoBpm != song().tempoBpm) {
        commitSong(song().copyWith({.tempoBpm = *r.tempoBpm}), {.undoable = true});
        services_.settings.setDefaultTempoBpm(*r.tempoBpm);
        focus();
    }
    if (r.barsPerLine) {
        // The lines take the chosen count: breaks the song kept of its own give way, in the same step.
        Song next = bar_form::laidOutByBarsPerLine(song(), *r.barsPerLine);
        if (next.barsPerLine != song().barsPerLine || *lineStarts(next) != *lineStarts(song())) {
            commitSong(std::move(next), {.undoable = true});
            focus();
        }
    }
    if (r.autoChordNotesMode && *r.autoChordNotesMode != song().autoChordNotesMode) {
        const SongPtr before = songPtr();
        commitSong(song().copyWith({.autoChordNotesMode = *r.autoChordNotesMode}), {.undoable = true});
        life_.lastAutoChordNotesChange = {before, songPtr()};
        focus();
    }
    if (r.autoChordNotesModeTakenBack)
        takeBackAutoChordNotesChange();
    if (r.edit)
        openHeaderSettings();
    if (r.pristine) {
        doc_.clearHistory();
        markClean();
        publishUndoAvailability();
    }
}

void PageSheetState::takeBackAutoChordNotesChange()
{
    const auto change = std::exchange(life_.lastAutoChordNotesChange, std::nullopt);
    // Only while that change is the song's last: a later edit keeps it, as it was made under it.
    if (!change || songPtr() != change->second || doc_.undoStack().empty() || doc_.undoStack().back() != change->first)
        return;
    setState([&] {
        doc_.takeBack();
        publishLineCount();
    });
    publishUndoAvailability();
    // Back at the very song saved or opened, the tab is clean again, as after an undo to it.
    setDirtyFlag(!doc_.atCleanSong());
}

Pending<Done> PageSheetState::openHeaderSettings()
{
    const DocumentServices* docs = services_.documents;
    if (!mounted_ || !docs || !docs->dialogs)
        return Pending<Done>::completed({});
    const Self self(this);
    auto first = std::make_shared<bool>(true);
    Pending<Done> done;
    docs->dialogs
        ->showHeaderSettingsDialog(
            song(),
            [self, first](const Song& changed) {
                if (!alive(self))
                    return;
                // One undo step per opening of the dialog: the song as it was when it opened.
                if (std::exchange(*first, false))
                    self->pushUndo();
                self->setState([&] { self->setSong(std::make_shared<const Song>(changed)); });
                if (self->config_.transposeBus)
                    self->config_.transposeBus->setCurrent(changed.transpose);
                self->pushSongInfoToBus();
            },
            [self](const QString& reason) {
                if (alive(self))
                    self->showMessageBar(reason);
            },
            services_.settings.settings().useInternationalNoteNames)
        .then([self, done](const Done&) {
            if (alive(self) && self->config_.focusNode.request)
                self->config_.focusNode.request();
            fulfil(done);
        });
    return done;
}

Pending<Done> PageSheetState::openHarmonyAnalysis()
{
    if (!mounted_)
        return Pending<Done>::completed({});
    if (song().transpose != 0) {
        showHintPill(strings().toolsHarmonyLockedHint(), kHarmonyLockedDuration);
        return Pending<Done>::completed({});
    }
    const DocumentServices* docs = services_.documents;
    if (!docs || !docs->dialogs)
        return Pending<Done>::completed({});
    const Self self(this);
    Pending<Done> done;
    docs->dialogs->showHarmonyAnalysisDialog(config_.audioEngine, song())
        .then([self, done](const std::optional<Song>& result) {
            if (alive(self)) {
                if (result) {
                    self->pushUndo();
                    self->setState([&] { self->setSong(std::make_shared<const Song>(*result)); });
                    if (self->config_.transposeBus)
                        self->config_.transposeBus->setCurrent(result->transpose);
                    self->pushSongInfoToBus();
                }
                if (self->config_.focusNode.request)
                    self->config_.focusNode.request();
            }
            fulfil(done);
        });
    return done;
}

Pending<Done> PageSheetState::openArrangementCheck()
{
    const DocumentServices* docs = services_.documents;
    if (!mounted_ || !docs || !docs->dialogs)
        return Pending<Done>::completed({});
    const Self self(this);
    Pending<Done> done;
    docs->dialogs->showArrangementCheckDialog(song()).then([self, done](const std::vector<int>& goTo) {
        if (alive(self)) {
            // A finding clicked in the report: its bars are marked and the first comes into sight. The
            // song has not changed meanwhile, but a bar past its end is passed over all the same.
            std::set<int> bars;
            for (int b : goTo)
                if (inSong(self->song(), b))
                    bars.insert(b);
            if (!bars.empty())
                self->markBars(BarMarking{*bars.begin(), *bars.begin(), bars}, false);
            else if (self->config_.focusNode.request)
                self->config_.focusNode.request();
        }
        fulfil(done);
    });
    return done;
}

Pending<Done> PageSheetState::openLyricsFlyout()
{
    const DocumentServices* docs = services_.documents;
    if (!mounted_ || !docs || !docs->dialogs)
        return Pending<Done>::completed({});
    cancelAllToolsForModal();
    const LyricsSlots slotList = lyricsSlotsOf(song());
    const Self self(this);
    Pending<Done> done;
    docs->dialogs->showLyricsEditor(lyricsEditorInputOf(song(), slotList))
        .then([self, slotList, done](const std::optional<LyricsEditorResult>& result) {
            if (alive(self) && result) {
                // The slotList were taken from the song the dialog opened on, which nothing else changes
                // while it is open; a bar past the end is passed over all the same.
                if (std::optional<std::vector<BarPtr>> bars = barsWithLyrics(self->song(), slotList, *result)) {
                    self->pushUndo();
                    Song next = self->song();
                    next.bars.assign(*bars);
                    self->setState([&] { self->setSong(std::make_shared<const Song>(std::move(next))); });
                    self->afterFrame([self] {
                        if (self->config_.focusNode.request)
                            self->config_.focusNode.request();
                    });
                } else if (self->config_.focusNode.request) {
                    self->config_.focusNode.request();
                }
            }
            fulfil(done);
        });
    return done;
}

void PageSheetState::openKompassHelp()
{
    const DocumentServices* docs = services_.documents;
    if (mounted_ && docs && docs->dialogs)
        docs->dialogs->showKompassHelp();
}

// ---------------------------------------------------------------- crash backups

void PageSheetState::documentDependencies()
{
    if (backup_.backupId.isEmpty())
        backup_.backupId = Zwischenspeicher::neueId();
    sicherungsTimerStellen(services_.settings.settings().zwischenspeicherMinuten);
}

void PageSheetState::sicherungsTimerStellen(int minutes)
{
    // The same interval again keeps the running timer's phase.
    if (backup_.backupMinutes == minutes)
        return;
    backup_.backupMinutes = minutes;
    backup_.backupTimer.cancel();
    if (minutes > 0) {
        backup_.backupTimer =
            services_.scheduler.every(std::chrono::minutes(minutes), [this] { zwischenspeichern(); });
        return;
    }
    sicherungLoeschen();
}

namespace {

// The text of a crash backup: the song file of the song and editor state given, in UTF-8 as it goes to
// the disk, none when it could not be made. Made by the background work when there is one: the song is
// an immutable value that no one changes (an edit makes a new song, sharing the bars it keeps, and the
// counts that share them are atomic), so another thread may read it while the page goes on. The answer
// comes on this thread.
Pending<std::optional<QByteArray>> backupText(BackgroundWork* work, SongPtr song, VrnEditorState state)
{
    const auto encode = [song = std::move(song), state = std::move(state)]() -> std::optional<QByteArray> {
        try {
            return VrnFile::encodeUtf8(*song, state);
        } catch (const std::exception& e) {
            qDebug().noquote() << QStringLiteral("[Zwischenspeicher] encoding failed: ") + QString::fromUtf8(e.what());
            return std::nullopt;
        }
    };
    if (!work)
        return Pending<std::optional<QByteArray>>::completed(encode());
    Pending<std::optional<QByteArray>> text;
    work->run<std::optional<QByteArray>>(encode,
                                         [text](std::optional<QByteArray> made) { fulfil(text, std::move(made)); });
    return text;
}

}  // namespace

void PageSheetState::zwischenspeichern()
{
    if (!mounted_ || !config_.songInfoBus || !config_.songInfoBus->dirty())
        return;
    // The very song written last: however many ticks pass, it is written once.
    if (backup_.lastBackedUpSong == songPtr())
        return;
    BackupStore* store = services_.documents ? services_.documents->backups : nullptr;
    if (!store)
        return;
    // On a long song the text takes long to make: it is made elsewhere, from the song of this tick,
    // and written in its place in the queue, so a delete asked for later still waits for it.
    const SongPtr written = songPtr();
    const Pending<std::optional<QByteArray>> text =
        backupText(services_.documents->work, written, captureEditorState());
    const std::optional<QString> name = config_.songInfoBus->anzeigeName();
    const QString id = backup_.backupId;
    const std::optional<QString> path = life_.filePath;
    backup_.lastBackedUpSong = written;
    backup_.backupExists = true;
    const Self self(this);
    sicherungEinreihen([store, name, id, text, path, written, self] {
        Pending<Done> done;
        // A copy that did not reach the disk does not count: the next tick writes it again.
        const auto notWritten = [written, self] {
            if (self && self->backup_.lastBackedUpSong == written)
                self->backup_.lastBackedUpSong.reset();
        };
        text.then([store, name, id, path, done, notWritten, self](const std::optional<QByteArray>& made) {
            if (!made) {
                notWritten();
                fulfil(done);
                return;
            }
            store->schreiben(name, id, *made, path).then([done, notWritten, self, name](const BackupWrite& w) {
                if (!w.written)
                    notWritten();
                if (alive(self))
                    self->tellBackupWrite(w, name);
                fulfil(done);
            });
        });
        return done;
    });
}

void PageSheetState::tellBackupWrite(const BackupWrite& w, const std::optional<QString>& name)
{
    if (w.written) {
        backup_.failureTold = false;
        return;
    }
    // Said once: every tick tries again, and the same failure at each would only repeat itself.
    if (backup_.failureTold)
        return;
    backup_.failureTold = true;
    const QvStrings s = strings();
    const QString detail =
        w.error ? fileSaveErrorDetail(s, *w.error, w.error->path()) : s.fileProblem(FileProblem::unknown);
    showMessageBar(s.backupSaveError(name.value_or(s.tabUnbenannt()), detail));
}

Pending<Done> PageSheetState::sicherungEinreihen(std::function<Pending<Done>()> operation)
{
    Pending<Done> next;
    backup_.backupChain.then([operation = std::move(operation), next](const Done&) {
        Pending<Done> result = Pending<Done>::completed({});
        try {
            result = operation();
        } catch (const std::exception&) {
            // The store logs its own failures; whatever else went wrong must not stop the queue.
        }
        result.then([next](const Done&) { fulfil(next); });
    });
    backup_.backupChain = next;
    return next;
}

Pending<Done> PageSheetState::sicherungLoeschen()
{
    if (!backup_.backupExists)
        return backup_.backupChain;
    backup_.backupExists = false;
    backup_.lastBackedUpSong.reset();
    BackupStore* store = services_.documents ? services_.documents->backups : nullptr;
    if (!store)
        return backup_.backupChain;
    return sicherungEinreihen([store, id = backup_.backupId] {
        Pending<Done> done;
        store->loeschen(id).then([done](bool) { fulfil(done); });
        return done;
    });
}

void PageSheetState::onDirtyFuerSicherung()
{
    if (!config_.songInfoBus)
        return;
    const bool dirty = config_.songInfoBus->dirty();
    if (backup_.lastDirty && !dirty)
        sicherungLoeschen();
    backup_.lastDirty = dirty;
}

void PageSheetState::sicherungUebernehmen(const Song& restored, const std::optional<VrnEditorState>& state,
                                          const QString& id, const std::optional<QString>& formerPath)
{
    sicherungLoeschen();
    // The path decides where the next Ctrl+S writes: only a song file's absolute path is taken.
    const std::optional<QString> path =
        formerPath && QDir::isAbsolutePath(*formerPath) && isSongFile(*formerPath) ? formerPath : std::nullopt;
    replaceSong(restored, path);
    // The backup does not say which state of the file it was made from: the page starts from the file
    // as it is now, and asks before overwriting what is written to it from here on.
    if (path)
        life_.diskStamp = fileStampAt(*path);
    applyEditorState(state);
    if (Zwischenspeicher::isId(id))
        backup_.backupId = id;
    backup_.backupExists = true;
    backup_.lastBackedUpSong = songPtr();
    doc_.forgetClean();
    setDirtyFlag(true);
}

// ---------------------------------------------------------------- presets

Pending<Done> PageSheetState::runSavePreset()
{
    const DocumentServices* docs = services_.documents;
    if (!mounted_ || !docs || !docs->fileDialogs)
        return Pending<Done>::completed({});
    const VrnEditorState state = captureEditorState();
    const QString proposal = suggestedNameWithExtension(suggestedFileName(song().title), QStringLiteral("vrn"));
    std::optional<QString> folder;
    if (docs->presets) {
        const AppSettings& s = services_.settings.settings();
        try {
            folder = docs->presets->withPresetsDir(s.presetsFolderPath, s.presetsFolderBookmark,
                                                   [](const QString& f) { return f; });
        } catch (const std::exception&) {
            // The dialog then opens where the platform likes.
        }
    }
    const Self self(this);
    Pending<Done> done;
    docs->fileDialogs->chooseSaveLocation({QStringLiteral("Varnel"), {QStringLiteral("vrn")}, folder, proposal})
        .then([self, done, state](const std::optional<QString>& location) {
            if (alive(self) && location && !location->isEmpty()) {
                PageSheetState& page = *self;
                const QString path = saveTargetPath(*location, QStringLiteral("vrn"));
                bool written = false;
                try {
                    atomicWrite(path, VrnFile::encodeUtf8(page.song(), state));
                    written = true;
                } catch (const FileSystemError& e) {
                    page.showMessageBar(page.strings().saveError(fileSaveErrorDetail(page.strings(), e, path)));
                } catch (const std::exception& e) {
                    page.showMessageBar(page.strings().saveError(whatOf(e) + u'\n' + path));
                }
                if (written) {
                    if (page.config_.presetBus)
                        page.config_.presetBus->refresh();
                    if (page.services_.status)
                        page.services_.status->show(page.strings().presetSaved(stripSongExt(fileNameOf(path))), false,
                                                    kConfirmationDuration);
                    page.reclaimSheetFocus();
                }
            }
            fulfil(done);
        });
    return done;
}

Pending<Done> PageSheetState::runLoadPreset(const QString& path, const std::optional<QString>&,
                                            const std::optional<QString>&)
{
    // Access bookmarks open nothing on this platform: the path itself is read.
    if (!mounted_)
        return Pending<Done>::completed({});
    const QvStrings s = strings();
    const QFileInfo info(path);
    if (info.exists() && !info.isReadable()) {
        showMessageBar(s.presetNoAccess(), kNoAccessDuration);
        return Pending<Done>::completed({});
    }
    std::optional<LoadedPreset> preset;
    try {
        preset = PresetStore::load(path);
    } catch (const FileSystemError& e) {
        showMessageBar(s.invalidFile(fileReadErrorDetail(s, e)));
    } catch (const PresetStoreError& e) {
        showMessageBar(s.invalidFile(e.message()));
    } catch (const VrnDecodeError& e) {
        showMessageBar(unreadableSongText(s, e, path));
    } catch (const std::exception& e) {
        showMessageBar(s.invalidFile(whatOf(e)));
    }
    if (!preset)
        return Pending<Done>::completed({});
    replaceSong(preset->song, std::nullopt);
    applyEditorState(preset->editorState);
    if (services_.status)
        services_.status->show(s.presetLoaded(stripSongExt(info.fileName())), false, kConfirmationDuration);
    return Pending<Done>::completed({});
}

// ---------------------------------------------------------------- transposition

void PageSheetState::onTransposeBusChanged()
{
    if (!mounted_ || !config_.transposeBus)
        return;
    const std::optional<TransposeRequest> request = config_.transposeBus->takeNext();
    if (!request)
        return;
    if (const auto* octave = std::get_if<OctaveShiftRequest>(&*request)) {
        transposeNotesOctave(octave->semitones, octave->selectionOnly);
    } else if (const auto* by = std::get_if<TransposeByRequest>(&*request)) {
        applyTransposeBy(by->delta);
    } else if (const auto* to = std::get_if<TransposeToRequest>(&*request)) {
        if (to->saveAsSuffix)
            transposeAndSaveAs(to->semitones, *to->saveAsSuffix);
        else
            applyTranspose(to->semitones);
    }
}

bool PageSheetState::transpositionFits(std::int64_t semitones, std::optional<std::span<const int>> bars)
{
    const bool fits = bars ? transposable(song(), semitones, *bars) : transposable(song(), semitones);
    if (!fits)
        showMessageBar(strings().octaveOutOfRange());
    return fits;
}

void PageSheetState::applyTranspose(int semitones)
{
    if (song().transpose == semitones || !transpositionFits(std::int64_t(semitones) - song().transpose))
        return;
    pushUndo();
    setState([&] { setSong(transpositionRun_.to(songPtr(), semitones)); });
    if (config_.transposeBus)
        config_.transposeBus->setCurrent(song().transpose);
    setDirtyFlag(true);
    pushSongInfoToBus();
    reclaimSheetFocus();
}

void PageSheetState::applyTransposeBy(int delta)
{
    if (delta == 0 || !transpositionFits(delta))
        return;
    pushUndo();
    setState([&] { setSong(transpositionRun_.step(songPtr(), delta)); });
    setDirtyFlag(true);
    pushSongInfoToBus();
    reclaimSheetFocus();
}

void PageSheetState::transposeNotesOctave(int semitones, bool selectionOnly)
{
    const Song& s = song();
    std::vector<int> bars;
    if (selectionOnly) {
        for (int b : sel_.selectedBars) {
            if (s.barAt(b))
                bars.push_back(b);
        }
    } else {
        for (int b = 0; b < static_cast<int>(s.bars.size()); ++b)
            bars.push_back(b);
    }
    if (!transpositionFits(semitones, bars))
        return;
    // The notes a key transposition moves: a rest keeps whatever key a file gave it.
    Song next = s;
    bool anyMoved = false;
    for (int b : bars) {
        const BarPtr& bar = next.bars[static_cast<size_t>(b)];
        std::vector<Note> notes = bar->notes;
        bool moved = false;
        for (Note& n : notes) {
            if (!n.isRest && n.pitchMidi) {
                n = n.copyWith({.pitchMidi = *n.pitchMidi + semitones});
                moved = true;
            }
        }
        if (moved)
            next.bars.set(static_cast<size_t>(b), bar->copyShared({.notes = std::move(notes)}));
        anyMoved = anyMoved || moved;
    }
    // Pitchless notes sound the chord's root and are never moved: with nothing else, nothing happens.
    if (!anyMoved)
        return;
    pushUndo();
    setState([&] { setSong(std::make_shared<const Song>(std::move(next))); });
    setDirtyFlag(true);
    reclaimSheetFocus();
}

Pending<Done> PageSheetState::transposeAndSaveAs(int semitones, const QString& suffix)
{
    const DocumentServices* docs = services_.documents;
    if (!mounted_ || !docs || !docs->fileDialogs)
        return Pending<Done>::completed({});
    // Refused before a location is asked for: no file could hold the copy as shown.
    if (!transpositionFits(std::int64_t(semitones) - song().transpose))
        return Pending<Done>::completed({});
    const SongPtr copy = transpositionRun_.copyAt(songPtr(), semitones);
    const QString proposal =
        suggestedNameWithExtension(transposedFileName(song().title, suffix), QStringLiteral("vrn"));
    const Self self(this);
    Pending<Done> done;
    docs->fileDialogs
        ->chooseSaveLocation({QStringLiteral("Varnel"), {QStringLiteral("vrn")},
                              services_.settings.settings().projectFolderPath, proposal})
        .then([self, done, copy](const std::optional<QString>& location) {
            if (alive(self) && location && !location->isEmpty()) {
                const QString path = saveTargetPath(*location, QStringLiteral("vrn"));
                // The copy goes to its own file; the open document keeps its path, history and flag.
                std::optional<FileStamp> stamp;
                if (self->writeSongFile(path, *copy, &stamp)) {
                    // Written over the document's own file, it is this page's write all the same.
                    if (self->life_.filePath == path)
                        self->life_.diskStamp = stamp;
                    if (self->config_.recentFiles)
                        self->config_.recentFiles->add(path);
                    self->showSavedConfirmation(fileNameOf(path));
                }
            }
            fulfil(done);
        });
    return done;
}
