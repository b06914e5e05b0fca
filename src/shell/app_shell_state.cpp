#include "shell/app_shell_state.h"

#include "i18n/qv_strings.h"
#include "io/file_open_channel.h"
#include "io/preset_store.h"
#include "model/app_version.h"
#include "model/vrn_file.h"
#include "settings/app_settings_controller.h"
#include "shell/duplikat_name.h"

#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <utility>

using namespace std::chrono_literals;

namespace {

// One file reached under two spellings of its path is still one file: where it exists, its
// canonical path decides; a path that does not exist (yet) is compared as written.
QString fileKey(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists()) {
        const QString canonical = info.canonicalFilePath();
        if (!canonical.isEmpty())
            return canonical;
    }
    return path;
}

QvStrings stringsFor(const AppSettingsController& settings)
{
    return QvStrings(settings.settings().language);
}

} // namespace

QvAppShellState::QvAppShellState(AppShellServices shellServices)
    : services_(std::move(shellServices)),
      tabs_{std::make_shared<DokumentTab>(services_.context.scheduler)},
      engine_(services_.makeEngine()),
      requestedSoundFont_(services_.context.settings.settings().soundFontPath),
      help_(services_.makeHelp()),
      update_(services_.makeUpdate ? services_.makeUpdate(app_version::build()) : nullptr),
      recentFiles_(services_.preferences),
      presetBus_(services_.presets),
      whatsNew_(services_.preferences, app_version::build())
{
}

QvAppShellState::~QvAppShellState()
{
    dispose();
}

MidiInputPort& QvAppShellState::midi()
{
    if (!midi_)
        midi_ = services_.makeMidi(*engine_);
    return *midi_;
}

void QvAppShellState::afterFrame(std::function<void()> fn, Scheduler::Duration delay)
{
    auto it = timers_.emplace(timers_.end());
    *it = scheduler().after(delay, [this, it, fn = std::move(fn)] {
        it->release();
        timers_.erase(it);
        fn();
    });
}

void QvAppShellState::afterFirstFrame(std::function<void()> fn)
{
    if (!shellPlatform_.firstFramePainted) {
        afterFrame(std::move(fn));
        return;
    }
    const Alive alive = alive_;
    shellPlatform_.firstFramePainted().then([this, alive, fn = std::move(fn)](const Done&) mutable {
        if (*alive)
            afterFrame(std::move(fn));
    });
}

void QvAppShellState::whenNoDialog(std::function<void()> fn)
{
    if (dialogOnTop()) {
        afterFrame([this, fn = std::move(fn)]() mutable { whenNoDialog(std::move(fn)); }, 250ms);
        return;
    }
    fn();
}

Pending<Done> QvAppShellState::splashDone() const
{
    return shellPlatform_.splashDone ? shellPlatform_.splashDone() : Pending<Done>::completed({});
}

bool QvAppShellState::dialogOnTop() const
{
    return shellPlatform_.dialogOnTop && shellPlatform_.dialogOnTop();
}

// ---- Start ---------------------------------------------------------------------------------------

void QvAppShellState::start()
{
    if (started_ || disposed())
        return;
    started_ = true;
    listeners_.push_back(QObject::connect(&ttBreite_, &Observable::changed, this, [this] { notify(); }));
    listeners_.push_back(QObject::connect(&stHoehe_, &Observable::changed, this, [this] { notify(); }));
    listeners_.push_back(
        QObject::connect(&settings(), &Observable::changed, this, [this] { showWaitingMessages(); }));

    attachOutputs();
    // The sound (the SoundFont takes a while to load), the output device and the MIDI keyboard are
    // made ready once the window is on the screen, not before its first frame.
    afterFirstFrame([this] { services_.audioOutput.start(); });
    afterFirstFrame([this] { engine_->prewarm(); });
    afterFirstFrame([this] {
        const AppSettings& s = settings().settings();
        midi().connectRemembered(s.midiDeviceId, s.midiDeviceName);
    });
    if (update_) {
        afterFrame([this] {
            const Alive alive = alive_;
            splashDone().then([this, alive](const Done&) {
                if (!*alive || !update_)
                    return;
                update_->startAutoChecks([this, alive] { return *alive && settings().settings().autoUpdateCheck; });
            });
        });
    }
    const Alive alive = alive_;
    services_.fileOpen.onOpenFile([this, alive](const QString& path) {
        if (*alive)
            dateiInTabOeffnen(path);
    });
}

void QvAppShellState::checkDependencies()
{
    if (disposed())
        return;
    const AppSettings& s = settings().settings();
    if (presetBus_.folderPath() != s.presetsFolderPath || presetBus_.folderBookmark() != s.presetsFolderBookmark ||
        !startFileLoaded_) {
        presetBus_.setFolder(s.presetsFolderPath, s.presetsFolderBookmark);
        presetBus_.refresh();
    }
    if (!startViewAngewendet_) {
        startViewAngewendet_ = true;
        const StartView view = s.startView();
        const AppStartupMode mode = s.startupMode;
        afterFrame([this, view, mode] {
            audioFuerNeuenSong();
            applyStartView(view, mode);
        });
    }
    if (!startFileLoaded_) {
        startFileLoaded_ = true;
        afterFrame([this, mode = s.startupMode, path = s.startPresetPath, bookmark = s.startPresetBookmark] {
            loadStartFile(mode, path, bookmark);
        });
    }
    if (!zoomFitted_) {
        zoomFitted_ = true;
        afterFrame([this] { aktiv().zoomController.fitWidth(); });
        attachZoomPersistence();
    }
    if (!languageAsked_) {
        languageAsked_ = true;
        if (!s.languagePrompted)
            afterFrame([this] { services_.dialogs.showLanguagePickerDialog(settings()); });
    }
    if (!backupsScheduled_) {
        backupsScheduled_ = true;
        afterFrame([this] { sicherungenPruefen(); });
    }
    if (!tutorialGeplant_) {
        tutorialGeplant_ = true;
        const bool hasItems = !QvStrings(s.language).whatsNewItems(app_version::number()).empty();
        whatsNewPruefung_ = Pending<bool>::completed(whatsNew_.checkAtStart(hasItems, s.languagePrompted));
        afterFrame([this] { tutorialBeimStart(); });
    }
}

void QvAppShellState::loadStartFile(AppStartupMode mode, std::optional<QString> presetPath,
                                      std::optional<QString> presetBookmark)
{
    const Alive alive = alive_;
    services_.fileOpen.takePendingOpen().then([=, this](const std::optional<QString>& file) {
        if (!*alive)
            return;
        if (file && !file->isEmpty()) {
            dateiInTabOeffnen(*file);
            return;
        }
        switch (mode) {
        case AppStartupMode::startPreset:
            if (presetPath && !presetPath->isEmpty()) {
                // A start preset that is gone loads nothing: the first tab stays an empty sheet.
                if (QFileInfo::exists(*presetPath))
                    presetLaden(*presetPath, presetBookmark);
                return;
            }
            if (const auto path = werksvorgabePfad())
                presetLaden(*path);
            return;
        case AppStartupMode::lastProject: {
            const QStringList recent = recentFiles_.paths();
            if (!recent.isEmpty())
                dateiInTabOeffnen(recent.first());
            return;
        }
        case AppStartupMode::emptySheet: return;
        }
    });
}

void QvAppShellState::audioFuerNeuenSong()
{
    settings().setOwnNotesAudioOn(true);
    settings().setAutoChordOn(true);
    engine_->setOwnNotesMuted(false);
    engine_->setChordsMuted(false);
}

void QvAppShellState::applyStartView(StartView view, AppStartupMode mode)
{
    if (disposed())
        return;
    switch (view) {
    case StartView::ask: {
        const Alive alive = alive_;
        splashDone().then([this, alive, mode](const Done&) {
            if (!*alive)
                return;
            // Never over the language question of a first start: asked once that is answered, it
            // speaks the language chosen. Its turn comes before the backup question's.
            afterFrame([this, alive, mode] {
                whenNoDialog([this, alive, mode] {
                    if (!*alive)
                        return;
                    services_.dialogs.showStartViewDialog().then(
                        [this, alive, mode](const std::optional<StartViewChoice>& choice) {
                            // Asking again would only ask again.
                            if (!*alive || !choice || choice->view == StartView::ask)
                                return;
                            if (choice->remember)
                                settings().setStartView(choice->view);
                            applyStartView(choice->view, mode);
                        });
                });
            });
        });
        return;
    }
    case StartView::lastUsed: break;
    case StartView::chart:
    case StartView::notes:
        settings().applyStartViewValues(view);
        engine_->setLoopEnabled(false);
        engine_->setRepeatPlayback(false);
        midi().setMode(MidiInputMode::audition);
        break;
    }
    // The answer may come after a file handed over at the start, or a restored backup, has taken
    // the active tab: only the untouched start sheet takes the view's song values and is marked
    // untouched; a song in the tab keeps its form and its unsaved state.
    if (!reusableTab(aktiv()))
        return;
    if (mode == AppStartupMode::emptySheet && (view == StartView::chart || view == StartView::notes)) {
        aktiv().songInfoBus.requestAutoChordNotesModeUpdate(view == StartView::chart ? AutoChordNotesMode::none
                                                                                      : AutoChordNotesMode::triad);
        aktiv().songInfoBus.requestBarsPerLineUpdate(4);
    }
    aktiv().songInfoBus.markPristine();
}

Pending<Done> QvAppShellState::tutorialBeimStart()
{
    Pending<Done> done;
    const Alive alive = alive_;
    const auto finish = [done] { fulfil(done); };
    splashDone().then([=, this](const Done&) {
        if (!*alive)
            return finish();
        sicherungenFertig_.then([=, this](const Done&) {
            if (!*alive)
                return finish();
            afterFrame([=, this] {
                whenNoDialog([=, this] {
                    whatsNewPruefung_.then([=, this](bool present) {
                        if (!*alive)
                            return finish();
                        if (present)
                            services_.dialogs.showWhatsNewDialog();
                        // Recorded only now: a start that ends before this point shows the list
                        // next time.
                        whatsNew_.recordSeen();
                        whenNoDialog([=, this] {
                            const auto tutorial = [=, this] {
                                if (!*alive || !settings().settings().tutorialAtStart)
                                    return finish();
                                afterFrame(
                                    [=, this] {
                                        if (settings().settings().tutorialAtStart)
                                            services_.dialogs.showTutorial(help_.get());
                                        finish();
                                    },
                                    1s);
                            };
                            const std::shared_ptr<DokumentTab> tab = tabs_[static_cast<size_t>(aktiverTab_)];
                            if (settings().settings().askTitleOnNewSong && reusableTab(*tab)) {
                                titelAbfragen(tab).then([=](const Done&) { tutorial(); });
                                return;
                            }
                            tutorial();
                        });
                    });
                });
            });
        });
    });
    return done;
}

Pending<Done> QvAppShellState::sicherungenPruefen()
{
    const Alive alive = alive_;
    Pending<Done> finish = sicherungenFertig_;
    splashDone().then([=, this](const Done&) {
        if (!*alive)
            return fulfil(finish);
        afterFrame([=, this] {
            whenNoDialog([=, this] {
                if (shellPlatform_.offerBackups) {
                    shellPlatform_.offerBackups().then([finish](const Done&) { fulfil(finish); });
                    return;
                }
                offerBackupsFromStore(finish);
            });
        });
    });
    return finish;
}

// ---- Songs entering the window -------------------------------------------------------------------

Pending<Done> QvAppShellState::dateiWaehlenUndOeffnen()
{
    Pending<Done> done;
    const Alive alive = alive_;
    fileDialog({QStringLiteral("Varnel"), {QStringLiteral("vrn"), QStringLiteral("klv")},
                 settings().settings().projectFolderPath})
        .then([=, this](const std::optional<QString>& path) {
            if (*alive && path && !path->isEmpty()) {
                // A file enters the recent files once it is open: the sheet adds it when it has read
                // it, and one open already comes first here.
                if (dateiInTabOeffnen(*path))
                    recentFiles_.add(*path);
            }
            fulfil(done);
        });
    return done;
}

int QvAppShellState::tabWithFile(const QString& path) const
{
    // The key asks the file system (whether the file is there, where its links lead): only when a tab
    // holds a file to compare it with.
    std::optional<QString> key;
    for (size_t i = 0; i < tabs_.size(); ++i) {
        const auto& open = tabs_[i]->songInfoBus.filePath();
        if (!open)
            continue;
        if (!key)
            key = fileKey(path);
        if (fileKey(*open) == *key)
            return static_cast<int>(i);
    }
    return -1;
}

bool QvAppShellState::dateiInTabOeffnen(const QString& path)
{
    if (const int offen = tabWithFile(path); offen >= 0) {
        tabWechselnAuf(offen);
        return true;
    }
    // A MusicXML file handed over (command line, a second start, a recent entry) is imported like one
    // chosen in the import dialog: the song-file reader cannot read it.
    if (isMusicXmlPath(path)) {
        fileIntoTab([path](DokumentTab& tab, const Pending<bool>& taken) {
            tab.musicXmlImportBus.requestImport(path, taken);
        });
        return false;
    }
    fileIntoTab([path](DokumentTab& tab, const Pending<bool>& taken) { tab.songIoBus.requestOpenPath(path, taken); });
    return false;
}

Pending<Done> QvAppShellState::neuerSong()
{
    neuerTab();
    if (!settings().settings().askTitleOnNewSong)
        return Pending<Done>::completed({});
    return titelAbfragen(tabs_.back());
}

Pending<Done> QvAppShellState::titelAbfragen(const std::shared_ptr<DokumentTab>& tab)
{
    Pending<Done> done;
    const Alive alive = alive_;
    services_.dialogs.showNewSongTitleDialog().then([=, this](const NewSongTitleAnswer& answer) {
        if (!*alive)
            return fulfil(done);
        if (!answer.weiterFragen)
            settings().setAskTitleOnNewSong(false);
        // The tab may have been closed while the question was open.
        if (!answer.titel || indexOfTab(tab.get()) < 0)
            return fulfil(done);
        tab->songIoBus.requestNeuMitTitel(*answer.titel).then([done](const Done&) { fulfil(done); });
    });
    return done;
}

void QvAppShellState::presetLaden(const QString& path, const std::optional<QString>& dateiBookmark)
{
    const std::optional<QString> folderBookmark = presetBus_.folderBookmark();
    inhaltInTab([=](DokumentTab& tab) { tab.songIoBus.requestPresetLaden(path, dateiBookmark, folderBookmark); });
}

std::optional<QString> QvAppShellState::werksvorgabePfad()
{
    const AppSettings& s = settings().settings();
    std::optional<QString> path;
    try {
        path = services_.presets.withPresetsDir(s.presetsFolderPath, s.presetsFolderBookmark,
                                               [this](const QString& folder) {
                                                   return services_.presets.werksvorgabeSichern(folder);
                                               });
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // The folder was listed before the factory default may have been written into it.
    const std::vector<PresetInfo>& listed = presetBus_.presets();
    if (path && std::none_of(listed.begin(), listed.end(), [&](const PresetInfo& p) { return p.path == *path; }))
        presetBus_.refresh();
    return path;
}

// ---- Tabs ----------------------------------------------------------------------------------------

bool QvAppShellState::reusableTab(const DokumentTab& tab) const
{
    for (const std::weak_ptr<DokumentTab>& b : occupied_) {
        if (b.lock().get() == &tab)
            return false;
    }
    return !tab.songInfoBus.filePath() && !tab.songInfoBus.dirty();
}

int QvAppShellState::indexOfTab(const DokumentTab* tab) const
{
    for (size_t i = 0; i < tabs_.size(); ++i) {
        if (tabs_[i].get() == tab)
            return static_cast<int>(i);
    }
    return -1;
}

void QvAppShellState::attachZoomPersistence()
{
    QObject::disconnect(persistZoom_);
    ZoomController& zoom = aktiv().zoomController;
    persistZoom_ = QObject::connect(&zoom, &Observable::changed, this, [this, &zoom] {
        settings().setZoomState(zoom.fitMode(), zoom.zoom());
    });
}

void QvAppShellState::detachZoomPersistence()
{
    QObject::disconnect(persistZoom_);
    persistZoom_ = {};
}

void QvAppShellState::transportStandAblegen()
{
    aktiv().loopEnabled = engine_->loopEnabled();
    aktiv().repeatPlayback = engine_->repeatPlayback();
}

void QvAppShellState::transportStandSetzen()
{
    engine_->setLoopEnabled(aktiv().loopEnabled);
    engine_->setRepeatPlayback(aktiv().repeatPlayback);
}

void QvAppShellState::neuerTab(bool audioZuruecksetzen)
{
    if (disposed())
        return;
    auto tab = std::make_shared<DokumentTab>(scheduler());
    appendTab(tab, audioZuruecksetzen);
    // Its sheet, which reports the width to fit, is built in this frame.
    const std::weak_ptr<DokumentTab> weak = tab;
    afterFrame([this, weak] {
        const auto t = weak.lock();
        if (t && indexOfTab(t.get()) >= 0)
            t->zoomController.fitWidth();
    });
}

void QvAppShellState::appendTab(std::shared_ptr<DokumentTab> tab, bool audioZuruecksetzen)
{
    endInPlaceEdits();
    if (engine_->isPlaying())
        engine_->stop();
    transportStandAblegen();
    if (audioZuruecksetzen)
        audioFuerNeuenSong();
    detachZoomPersistence();
    // A tab made for a file moves into the list in one step: what the steps above notify (the engine
    // stopping) has the window's views look at every tab, and its sheet must be among them throughout.
    std::erase(incoming_, tab);
    tabs_.push_back(std::move(tab));
    aktiverTab_ = static_cast<int>(tabs_.size()) - 1;
    attachZoomPersistence();
    notify();
    transportStandSetzen();
}

void QvAppShellState::inhaltInTab(std::function<void(DokumentTab&)> task)
{
    if (disposed())
        return;
    std::erase_if(occupied_, [](const std::weak_ptr<DokumentTab>& b) { return b.expired(); });
    // A chord typed into an untouched song makes it a song of its own: it is not reused.
    endInPlaceEdits();
    if (reusableTab(aktiv())) {
        task(aktiv());
        return;
    }
    neuerTab();
    // Until its deferred task runs the new tab is empty and active: no other content may take it
    // meanwhile, whatever this content is.
    occupied_.push_back(tabs_.back());
    // Its sheet is built in this frame; a request sent before would find nobody listening.
    const std::weak_ptr<DokumentTab> weak = tabs_.back();
    afterFrame([this, weak, task = std::move(task)] {
        const auto t = weak.lock();
        if (t && indexOfTab(t.get()) >= 0)
            task(*t);
        releaseFile(t.get());
    });
}

void QvAppShellState::fileIntoTab(std::function<void(DokumentTab&, const Pending<bool>& taken)> request)
{
    if (disposed())
        return;
    std::erase_if(occupied_, [](const std::weak_ptr<DokumentTab>& b) { return b.expired(); });
    const Alive alive = alive_;
    // A chord typed into an untouched song makes it a song of its own: it is not reused.
    endInPlaceEdits();
    if (reusableTab(aktiv())) {
        const std::shared_ptr<DokumentTab> tab = tabs_[static_cast<size_t>(aktiverTab_)];
        occupied_.push_back(tab);
        Pending<bool> taken;
        taken.then([this, alive, held = tab.get()](bool accepted) {
            if (*alive && !accepted)
                releaseFile(held);
        });
        request(*tab, taken);
        return;
    }
    // Until its sheet has the file nothing shows of the tab: a file refused leaves the tab in front,
    // its playback and its audio as they were.
    auto tab = std::make_shared<DokumentTab>(scheduler());
    incoming_.push_back(tab);
    notify();
    // Its sheet is built in this frame; a request sent before would find nobody listening.
    const std::weak_ptr<DokumentTab> weak = tab;
    afterFrame([this, alive, weak, request = std::move(request)] {
        const auto t = weak.lock();
        if (!t || std::find(incoming_.begin(), incoming_.end(), t) == incoming_.end())
            return;
        Pending<bool> taken;
        // Waited on before the request goes: the sheet answers while it runs, and the tab must be in
        // front before the file's editor state is applied, which sets the engine of the tab in front.
        taken.then([this, alive, weak](bool accepted) {
            const auto t = weak.lock();
            if (!*alive || !t)
                return;
            if (accepted)
                return adoptIncoming(t);
            // The answer comes from inside the tab's sheet: its views go after the frame.
            afterFrame([this, weak] {
                if (const auto t = weak.lock())
                    dropIncoming(t);
            });
        });
        request(*t, taken);
    });
}

void QvAppShellState::adoptIncoming(const std::shared_ptr<DokumentTab>& tab)
{
    if (std::find(incoming_.begin(), incoming_.end(), tab) == incoming_.end())
        return;
    appendTab(tab, true);
    // Its sheet tells the file's path only after the frame: until then the tab would look untouched,
    // and the next file handed over would replace this one in it.
    occupied_.push_back(tab);
    // Its sheet has been built and is shown now: it fits at once, before the file's own zoom is applied.
    tab->zoomController.fitWidth();
}

void QvAppShellState::dropIncoming(const std::shared_ptr<DokumentTab>& tab)
{
    const auto it = std::find(incoming_.begin(), incoming_.end(), tab);
    if (it == incoming_.end())
        return;
    incoming_.erase(it);
    notify();
    // The views let go of the tab in this frame; it is disposed after it.
    afterFrame([tab] { tab->dispose(); });
}

void QvAppShellState::releaseFile(const DokumentTab* tab)
{
    std::erase_if(occupied_, [tab](const std::weak_ptr<DokumentTab>& b) {
        const auto held = b.lock();
        return !held || held.get() == tab;
    });
}

void QvAppShellState::tabWechselnAuf(int index)
{
    if (index == aktiverTab_ || index < 0 || index >= static_cast<int>(tabs_.size()))
        return;
    endInPlaceEdits();
    if (engine_->isPlaying())
        engine_->stop();
    transportStandAblegen();
    detachZoomPersistence();
    aktiverTab_ = index;
    attachZoomPersistence();
    notify();
    transportStandSetzen();
}

void QvAppShellState::endInPlaceEdits()
{
    if (!tabs_.empty())
        aktiv().inPlaceEdits.endAll();
}

void QvAppShellState::tabWeiter(int step)
{
    const int n = static_cast<int>(tabs_.size());
    if (n < 2)
        return;
    tabWechselnAuf(((aktiverTab_ + step) % n + n) % n);
}

void QvAppShellState::tabNachVorn(const DokumentTab* tab)
{
    const int i = indexOfTab(tab);
    if (i >= 0)
        tabWechselnAuf(i);
}

Pending<Done> QvAppShellState::tabSchliessen(int index)
{
    Pending<Done> done;
    if (index < 0 || index >= static_cast<int>(tabs_.size()) || tabs_.size() < 2) {
        fulfil(done);
        return done;
    }
    // The tab itself is asked and, once it agreed, looked up again: while the question was open,
    // other tabs may have been closed or opened and its index may name another tab.
    const std::shared_ptr<DokumentTab> tab = tabs_[static_cast<size_t>(index)];
    // A tab with unsaved changes comes to the front for its question; the one in front now is in front
    // again once the question is answered, whatever the answer.
    const std::weak_ptr<DokumentTab> front = tabs_[static_cast<size_t>(aktiverTab_)];
    const Alive alive = alive_;
    tab->tabAktionBus.schliessenAnfragen(false).then([=, this](bool mayClose) {
        const int i = *alive ? indexOfTab(tab.get()) : -1;
        const std::shared_ptr<DokumentTab> wasInFront = front.lock();
        const DokumentTab* backInFront = wasInFront != tab ? wasInFront.get() : nullptr;
        if (!mayClose || i < 0 || tabs_.size() < 2) {
            if (mayClose && i >= 0)
                tab->tabAktionBus.roundEndedOpen();
            if (*alive && backInFront)
                tabNachVorn(backInFront);
            return fulfil(done);
        }
        takeOutTab(i, backInFront);
        fulfil(done);
    });
    return done;
}

void QvAppShellState::takeOutTab(int i, const DokumentTab* backInFront)
{
    const std::shared_ptr<DokumentTab> tab = tabs_[static_cast<size_t>(i)];
    const bool wasActive = i == aktiverTab_;
    if (wasActive && engine_->isPlaying())
        engine_->stop();
    detachZoomPersistence();
    tabs_.erase(tabs_.begin() + i);
    const int last = static_cast<int>(tabs_.size()) - 1;
    const int before = backInFront ? indexOfTab(backInFront) : -1;
    if (before >= 0)
        aktiverTab_ = before;
    else if (aktiverTab_ > last)
        aktiverTab_ = last;
    else if (i < aktiverTab_)
        --aktiverTab_;
    attachZoomPersistence();
    notify();
    if (wasActive)
        transportStandSetzen();
    // The views let go of the tab in this frame; it is disposed after it.
    afterFrame([tab] { tab->dispose(); });
}

Pending<Done> QvAppShellState::tabDuplizieren(int index)
{
    Pending<Done> done;
    if (index < 0 || index >= static_cast<int>(tabs_.size())) {
        fulfil(done);
        return done;
    }
    const std::shared_ptr<DokumentTab> quelle = tabs_[static_cast<size_t>(index)];
    const std::optional<QString> name = quelle->songInfoBus.anzeigeName();
    const QString suffix = stringsFor(settings()).duplikatZusatz();
    QStringList names;
    for (const auto& t : tabs_) {
        if (const auto n = t->songInfoBus.anzeigeName())
            names << *n;
    }
    const Alive alive = alive_;
    quelle->tabAktionBus.kopieAnfragen().then([=, this](const std::optional<Song>& song) {
        if (!song || !*alive)
            return fulfil(done);
        Song::Patch patch;
        patch.title = boundedSongText(duplikatName(name, names, suffix), VrnTextBounds::kTitle);
        const Song kopie = song->copyWith(patch);
        const bool sourceActive = tabs_[static_cast<size_t>(aktiverTab_)] == quelle;
        const bool loop = sourceActive ? engine_->loopEnabled() : quelle->loopEnabled;
        const bool repeat = sourceActive ? engine_->repeatPlayback() : quelle->repeatPlayback;
        neuerTab(false);
        const std::shared_ptr<DokumentTab> neu = tabs_.back();
        neu->loopEnabled = loop;
        neu->repeatPlayback = repeat;
        transportStandSetzen();
        const std::weak_ptr<DokumentTab> weak = neu;
        afterFrame([this, weak, kopie] {
            const auto t = weak.lock();
            if (t && indexOfTab(t.get()) >= 0)
                t->songIoBus.requestAdopt(kopie);
        });
        fulfil(done);
    });
    return done;
}

std::vector<TabMenuEntry> QvAppShellState::tabMenu() const
{
    const QvStrings s = stringsFor(settings());
    return {{TabMenueWahl::duplizieren, s.tabDuplizieren(), true},
            {TabMenueWahl::schliessen, s.reverbClose(), tabs_.size() > 1}};
}

Pending<Done> QvAppShellState::tabMenuChosen(int index, TabMenueWahl wahl)
{
    return wahl == TabMenueWahl::schliessen ? tabSchliessen(index) : tabDuplizieren(index);
}

std::vector<TabBarMenuEntry> QvAppShellState::tabBarMenu() const
{
    const QvStrings s = stringsFor(settings());
    std::vector<TabBarMenuEntry> entries{
        {LeisteMenueWahl::neu, std::nullopt, s.fileNew(), s.kbd(QStringLiteral("N")), false},
        {LeisteMenueWahl::oeffnen, std::nullopt, s.fileOpen(), s.kbd(QStringLiteral("O")), false},
    };
    const QStringList recent = recentFiles_.paths();
    if (!recent.isEmpty())
        entries.push_back({std::nullopt, std::nullopt, QString(), std::nullopt, true});
    for (const QString& path : recent.mid(0, 5))
        entries.push_back({std::nullopt, path, recentFileLabel(path), std::nullopt, false});
    return entries;
}

Pending<Done> QvAppShellState::tabBarMenuChosen(const TabBarMenuEntry& menuEntry)
{
    if (menuEntry.wahl == LeisteMenueWahl::neu)
        return neuerSong();
    if (menuEntry.wahl == LeisteMenueWahl::oeffnen)
        return dateiWaehlenUndOeffnen();
    if (menuEntry.filePath)
        dateiInTabOeffnen(*menuEntry.filePath);
    return Pending<Done>::completed({});
}

// ---- Quitting ------------------------------------------------------------------------------------

Pending<bool> QvAppShellState::alleTabsDuerfenSchliessen()
{
    Pending<bool> result;
    askTabsFrom(tabs_, 0, result);
    return result;
}

void QvAppShellState::askTabsFrom(std::vector<std::shared_ptr<DokumentTab>> liste, size_t next, Pending<bool> result)
{
    // A tab closed while an earlier one was being asked is not asked any more: its bus would refuse.
    while (next < liste.size() && indexOfTab(liste[next].get()) < 0)
        ++next;
    if (next >= liste.size() || disposed()) {
        fulfil(result, !disposed());
        return;
    }
    const Alive alive = alive_;
    const std::shared_ptr<DokumentTab> tab = liste[next];
    tab->tabAktionBus.schliessenAnfragen(true).then([=, this](bool mayClose) {
        if (!*alive)
            return fulfil(result, false);
        if (!mayClose) {
            // The tabs that agreed stay open: their agreement was for this round only.
            for (size_t i = 0; i < next; ++i) {
                if (indexOfTab(liste[i].get()) >= 0)
                    liste[i]->tabAktionBus.roundEndedOpen();
            }
            return fulfil(result, false);
        }
        askTabsFrom(liste, next + 1, result);
    });
}

// ---- Keys ----------------------------------------------------------------------------------------

bool QvAppShellState::windowAction(WindowIntent intent, bool textInputFocused)
{
    if (disposed())
        return false;
    if (needsFreeWindow(intent) && dialogOnTop())
        return true;
    DokumentTab& tab = aktiv();
    switch (intent) {
    case WindowIntent::openSettings:
        services_.dialogs.showSettingsDialog(&tab.songInfoBus, &tab.printModeController, &midi(),
                                            SettingsDialogPage::general);
        return true;
    case WindowIntent::newSong: neuerSong(); return true;
    case WindowIntent::openSong: dateiWaehlenUndOeffnen(); return true;
    case WindowIntent::saveSong: tab.songIoBus.requestSave(); return true;
    case WindowIntent::saveSongAs: tab.songIoBus.requestSaveAs(); return true;
    case WindowIntent::openShortcuts: services_.dialogs.showShortcutsDialog(); return true;
    case WindowIntent::togglePlay:
        // In a text field the space is a blank.
        if (textInputFocused)
            return false;
        // A free text stays open without the keyboard.
        if (!engine_->isPlaying())
            endInPlaceEdits();
        engine_->togglePlayStop();
        return true;
    case WindowIntent::toggleRecord:
        endInPlaceEdits();
        midi().toggleRecordArm();
        return true;
    case WindowIntent::toggleLoop:
        engine_->setLoopEnabled(!engine_->loopEnabled());
        // The loop is saved with the song.
        tab.songInfoBus.setDirty(true);
        return true;
    case WindowIntent::naechsterTab: tabWeiter(1); return true;
    case WindowIntent::vorigerTab: tabWeiter(-1); return true;
    case WindowIntent::tabSchliessen: tabSchliessen(aktiverTab_); return true;
    case WindowIntent::openHarmonyAnalysis:
        tab.barMutationBus.request(BarMutationIntent::openHarmonyAnalysis);
        return true;
    case WindowIntent::openArrangementCheck:
        tab.barMutationBus.request(BarMutationIntent::openArrangementCheck);
        return true;
    case WindowIntent::openReverb: openReverbDialog(); return true;
    }
    return false;
}

void QvAppShellState::openReverbDialog()
{
    services_.dialogs.showReverbDialog();
}

bool QvAppShellState::helpKey(int key, const QString& text)
{
    if (text == u"?") {
        help_->toggle();
        return true;
    }
    if (key == Qt::Key_Escape && help_->active()) {
        help_->cancel();
        return true;
    }
    return false;
}

Pending<Done> QvAppShellState::showHelp(const QString& areaId)
{
    help_->cancel();
    return services_.dialogs.showHelpBrowser(helpTargetFor(areaId));
}

Pending<Done> QvAppShellState::openHelp()
{
    return services_.dialogs.showHelpBrowser(std::nullopt);
}

Pending<Done> QvAppShellState::openTutorial()
{
    return services_.dialogs.showTutorial(nullptr);
}

void QvAppShellState::openWhatsNew()
{
    services_.dialogs.showWhatsNewDialog();
}

void QvAppShellState::openAbout()
{
    services_.dialogs.showAboutDialog();
}

bool QvAppShellState::handleChordNotesModeKey(const WindowKeyEvent& event, bool textInputFocused)
{
    keyboard_.observe(event);
    diatonicPeek_.set(keyboard_.diatonicPeek());
    if (disposed())
        return false;
    // A dialog, the help or a popup over the window has the keys: M and Escape are its, not the
    // sheet's behind it.
    if (event.art == KeyKind::down && (event.key == Qt::Key_Escape || event.key == Qt::Key_M) && dialogOnTop()) {
        if (event.key == Qt::Key_M)
            mKeyConsumed_ = false;
        return false;
    }
    if (event.key == Qt::Key_Escape) {
        if (event.art == KeyKind::down && aktiv().chordNotesMode.get()) {
            aktiv().chordNotesMode.set(false);
            return true;
        }
        return false;
    }
    if (event.key == Qt::Key_M) {
        if (event.art != KeyKind::down)
            return mKeyConsumed_;
        if (!keyboard_.meta() && !keyboard_.control() && !keyboard_.alt() && !keyboard_.shift() &&
            !textInputFocused) {
            mKeyConsumed_ = true;
            aktiv().chordNotesMode.toggle();
            return true;
        }
        mKeyConsumed_ = false;
        return false;
    }
    return false;
}

void QvAppShellState::tastenZustandPruefen(bool gedrosselt)
{
    const Scheduler::Duration now = scheduler().now();
    if (gedrosselt && letztePruefung_ && now - *letztePruefung_ < 1000ms)
        return;
    letztePruefung_ = now;
    if (!keyboard_.leer())
        resyncStuckModifiers();
}

bool QvAppShellState::resyncStuckModifiers()
{
    const std::set<int> keys = keyboard_.keys();
    if (keys.empty() || !shellPlatform_.queryKeyboard)
        return false;
    const std::optional<Qt::KeyboardModifiers> down = shellPlatform_.queryKeyboard();
    if (!down)
        return false;
    bool released = false;
    for (int key : keys) {
        // The platform tells which modifiers are down; of other keys it says nothing.
        const auto m = modifierOf(key);
        if (!m || down->testFlag(*m) || !keyboard_.isDown(key))
            continue;
        handleChordNotesModeKey({key, KeyKind::up, *down}, false);
        if (shellPlatform_.deliverRelease)
            shellPlatform_.deliverRelease(key);
        released = true;
    }
    return released;
}

// ---- Tool bar scaling ----------------------------------------------------------------------------

void QvAppShellState::setWindowWidth(double width)
{
    windowWidth_ = width;
}

void QvAppShellState::setStVerfuegbar(double height)
{
    stVerfuegbar_ = height;
}

double QvAppShellState::obenMax() const
{
    if (!(ttBreite_.get() > 0))
        return 1.0;
    return std::max(1.0, windowWidth_ / ttBreite_.get());
}

double QvAppShellState::obenFaktor() const
{
    double f = topDrag_.shown().value_or(settings().settings().topBarScale);
    f = std::min(f, obenMax());
    return std::max(f, 1.0);
}

double QvAppShellState::stMax(double available) const
{
    if (stHoehe_.get() > 0 && std::isfinite(available) && available / stHoehe_.get() >= 1.0)
        return available / stHoehe_.get();
    return 1.0;
}

double QvAppShellState::stFaktor(double available) const
{
    double f = songBarDrag_.shown().value_or(settings().settings().songBarScale);
    f = std::min(f, stMax(available));
    return std::max(f, 1.0);
}

void QvAppShellState::obenZiehenStart(std::optional<double> laidOutHeight)
{
    topDrag_.start(obenFaktor(), laidOutHeight);
}

void QvAppShellState::obenZiehen(double delta)
{
    if (topDrag_.follow(delta, obenMax()))
        notify();
}

void QvAppShellState::obenZiehenEnde()
{
    if (topDrag_.shown())
        settings().setTopBarScale(*topDrag_.shown());
    topDrag_.drop();
    notify();
}

void QvAppShellState::obenNormal()
{
    settings().setTopBarScale(1.0);
    topDrag_.drop();
    notify();
}

void QvAppShellState::stZiehenStart(std::optional<double> laidOutWidth)
{
    songBarDrag_.start(stFaktor(stVerfuegbar_), laidOutWidth);
}

void QvAppShellState::stZiehen(double delta)
{
    if (songBarDrag_.follow(delta, stMax(stVerfuegbar_)))
        notify();
}

void QvAppShellState::stZiehenEnde()
{
    if (songBarDrag_.shown())
        settings().setSongBarScale(*songBarDrag_.shown());
    songBarDrag_.drop();
    notify();
}

void QvAppShellState::stNormal()
{
    settings().setSongBarScale(1.0);
    songBarDrag_.drop();
    notify();
}

void QvAppShellState::toolbarsAnpassen()
{
    const double topFactor = std::floor(obenMax() * 20 + 0.000000001) / 20;
    double song = std::floor(stMax(stVerfuegbar_) * 20 + 0.000000001) / 20;
    // The song tool bar never ends up larger than the top block.
    if (topFactor < song)
        song = topFactor;
    settings().setTopBarScale(topFactor);
    settings().setSongBarScale(song);
    topDrag_.drop();
    songBarDrag_.drop();
    notify();
}

void QvAppShellState::toolbarsZuruecksetzen()
{
    obenNormal();
    stNormal();
}

// ---- Build and disposal --------------------------------------------------------------------------

void QvAppShellState::applyAudioSettings()
{
    if (disposed())
        return;
    const AppSettings& s = settings().settings();
    engine_->setInstrument(s.instrumentPatch);
    engine_->setVoicingStyle(s.chordVoicing);
    engine_->setReverb(s.reverbOn, s.reverbDamp, s.reverbMix, s.reverbRoomSize);
    engine_->setBufferFrames(s.audioBufferFrames);
    engine_->setLatencyCompensationMs(s.latencyMsFor(services_.audioOutput.deviceKey()));
    // Asked once per change of the setting: a file that failed stays failed until another is set,
    // and the engine keeps the bank it has.
    if (s.soundFontPath != requestedSoundFont_) {
        requestedSoundFont_ = s.soundFontPath;
        engine_->useSoundFont(s.soundFontPath.value_or(QString()));
    }
}

void QvAppShellState::dispose()
{
    if (disposed())
        return;
    *alive_ = false;
    for (auto& c : listeners_)
        QObject::disconnect(c);
    listeners_.clear();
    detachZoomPersistence();
    if (midi_)
        midi_->dispose();
    engine_->dispose();
    if (update_)
        update_->dispose();
    // No start task runs once the window is gone.
    timers_.clear();
    hinweisTimer_.reset();
    for (const auto& tab : tabs_)
        tab->dispose();
    for (const auto& tab : incoming_)
        tab->dispose();
    // Someone still waiting for the backup check goes on.
    sicherungenFertig_.complete({});
}
