#include "shell/app_shell_state.h"

#include "i18n/qv_strings.h"
#include "io/file_open_channel.h"
#include "io/preset_store.h"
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
QString dateiSchluessel(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists()) {
        const QString canonical = info.canonicalFilePath();
        if (!canonical.isEmpty())
            return canonical;
    }
    return path;
}

QvStrings texteFuer(const AppSettingsController& settings)
{
    return QvStrings(settings.settings().language);
}

} // namespace

QvAppShellState::QvAppShellState(AppShellDienste dienste)
    : dienste_(std::move(dienste)),
      tabs_{std::make_shared<DokumentTab>(dienste_.context.scheduler)},
      engine_(dienste_.makeEngine()),
      gefragteSoundFont_(dienste_.context.settings.settings().soundFontPath),
      help_(dienste_.makeHelp()),
      update_(dienste_.makeUpdate ? dienste_.makeUpdate(runningBuild) : nullptr),
      recentFiles_(dienste_.preferences),
      presetBus_(dienste_.presets),
      whatsNew_(dienste_.preferences, runningBuild)
{
}

QvAppShellState::~QvAppShellState()
{
    dispose();
}

MidiInputPort& QvAppShellState::midi()
{
    if (!midi_)
        midi_ = dienste_.makeMidi(*engine_);
    return *midi_;
}

void QvAppShellState::nachFrame(std::function<void()> fn, Scheduler::Duration delay)
{
    auto it = timers_.emplace(timers_.end());
    *it = scheduler().after(delay, [this, it, fn = std::move(fn)] {
        it->release();
        timers_.erase(it);
        fn();
    });
}

void QvAppShellState::nachErstemFrame(std::function<void()> fn)
{
    if (!plattform_.ersterFrame) {
        nachFrame(std::move(fn));
        return;
    }
    const Alive alive = alive_;
    plattform_.ersterFrame().then([this, alive, fn = std::move(fn)](const Done&) mutable {
        if (*alive)
            nachFrame(std::move(fn));
    });
}

void QvAppShellState::wennKeinDialog(std::function<void()> fn)
{
    if (dialogLiegtOben()) {
        nachFrame([this, fn = std::move(fn)]() mutable { wennKeinDialog(std::move(fn)); }, 250ms);
        return;
    }
    fn();
}

Pending<Done> QvAppShellState::splashFertig() const
{
    return plattform_.splashFertig ? plattform_.splashFertig() : Pending<Done>::completed({});
}

bool QvAppShellState::dialogLiegtOben() const
{
    return plattform_.dialogLiegtOben && plattform_.dialogLiegtOben();
}

// ---- Start ---------------------------------------------------------------------------------------

void QvAppShellState::start()
{
    if (gestartet_ || disposed())
        return;
    gestartet_ = true;
    listeners_.push_back(QObject::connect(&ttBreite_, &Observable::changed, this, [this] { notify(); }));
    listeners_.push_back(QObject::connect(&stHoehe_, &Observable::changed, this, [this] { notify(); }));
    listeners_.push_back(
        QObject::connect(&settings(), &Observable::changed, this, [this] { wartendeMeldungenZeigen(); }));

    ausgabenAnbringen();
    // The sound (the SoundFont takes a while to load), the output device and the MIDI keyboard are
    // made ready once the window is on the screen, not before its first frame.
    nachErstemFrame([this] { dienste_.audioOutput.start(); });
    nachErstemFrame([this] { engine_->prewarm(); });
    nachErstemFrame([this] {
        const AppSettings& s = settings().settings();
        midi().connectRemembered(s.midiDeviceId, s.midiDeviceName);
    });
    if (update_) {
        nachFrame([this] {
            const Alive alive = alive_;
            splashFertig().then([this, alive](const Done&) {
                if (!*alive || !update_)
                    return;
                update_->startAutoChecks([this, alive] { return *alive && settings().settings().autoUpdateCheck; });
            });
        });
    }
    const Alive alive = alive_;
    dienste_.fileOpen.onOpenFile([this, alive](const QString& path) {
        if (*alive)
            dateiInTabOeffnen(path);
    });
}

void QvAppShellState::abhaengigkeitenPruefen()
{
    if (disposed())
        return;
    const AppSettings& s = settings().settings();
    if (presetBus_.folderPath() != s.presetsFolderPath || presetBus_.folderBookmark() != s.presetsFolderBookmark ||
        !startDateiGeladen_) {
        presetBus_.setFolder(s.presetsFolderPath, s.presetsFolderBookmark);
        presetBus_.refresh();
    }
    if (!startViewAngewendet_) {
        startViewAngewendet_ = true;
        const StartView view = s.startView();
        const AppStartupMode mode = s.startupMode;
        nachFrame([this, view, mode] {
            audioFuerNeuenSong();
            applyStartView(view, mode);
        });
    }
    if (!startDateiGeladen_) {
        startDateiGeladen_ = true;
        nachFrame([this, mode = s.startupMode, path = s.startPresetPath, bookmark = s.startPresetBookmark] {
            startDateiLaden(mode, path, bookmark);
        });
    }
    if (!zoomAngepasst_) {
        zoomAngepasst_ = true;
        nachFrame([this] { aktiv().zoomController.fitWidth(); });
        persistZoomAnbringen();
    }
    if (!spracheGefragt_) {
        spracheGefragt_ = true;
        if (!s.languagePrompted)
            nachFrame([this] { dienste_.dialogs.showLanguagePickerDialog(settings()); });
    }
    if (!sicherungenGeplant_) {
        sicherungenGeplant_ = true;
        nachFrame([this] { sicherungenPruefen(); });
    }
    if (!tutorialGeplant_) {
        tutorialGeplant_ = true;
        const bool hatEintraege = !QvStrings(s.language).whatsNewItems(VrnFile::appVersion()).empty();
        whatsNewPruefung_ = Pending<bool>::completed(whatsNew_.checkAtStart(hatEintraege, s.languagePrompted));
        nachFrame([this] { tutorialBeimStart(); });
    }
}

void QvAppShellState::startDateiLaden(AppStartupMode mode, std::optional<QString> presetPath,
                                      std::optional<QString> presetBookmark)
{
    const Alive alive = alive_;
    dienste_.fileOpen.takePendingOpen().then([=, this](const std::optional<QString>& file) {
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
        splashFertig().then([this, alive, mode](const Done&) {
            if (!*alive)
                return;
            // Never over the language question of a first start: asked once that is answered, it
            // speaks the language chosen. Its turn comes before the backup question's.
            nachFrame([this, alive, mode] {
                wennKeinDialog([this, alive, mode] {
                    if (!*alive)
                        return;
                    dienste_.dialogs.showStartViewDialog().then(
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
    if (!wiederverwendbar(aktiv()))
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
    Pending<Done> ende;
    const Alive alive = alive_;
    const auto fertig = [ende] { fulfil(ende); };
    splashFertig().then([=, this](const Done&) {
        if (!*alive)
            return fertig();
        sicherungenFertig_.then([=, this](const Done&) {
            if (!*alive)
                return fertig();
            nachFrame([=, this] {
                wennKeinDialog([=, this] {
                    whatsNewPruefung_.then([=, this](bool zeigen) {
                        if (!*alive)
                            return fertig();
                        if (zeigen)
                            dienste_.dialogs.showWhatsNewDialog();
                        // Recorded only now: a start that ends before this point shows the list
                        // next time.
                        whatsNew_.recordSeen();
                        wennKeinDialog([=, this] {
                            const auto tutorial = [=, this] {
                                if (!*alive || !settings().settings().tutorialAtStart)
                                    return fertig();
                                nachFrame(
                                    [=, this] {
                                        if (settings().settings().tutorialAtStart)
                                            dienste_.dialogs.showTutorial(help_.get());
                                        fertig();
                                    },
                                    1s);
                            };
                            const std::shared_ptr<DokumentTab> tab = tabs_[static_cast<size_t>(aktiverTab_)];
                            if (settings().settings().askTitleOnNewSong && wiederverwendbar(*tab)) {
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
    return ende;
}

Pending<Done> QvAppShellState::sicherungenPruefen()
{
    const Alive alive = alive_;
    Pending<Done> fertig = sicherungenFertig_;
    splashFertig().then([=, this](const Done&) {
        if (!*alive)
            return fulfil(fertig);
        nachFrame([=, this] {
            wennKeinDialog([=, this] {
                if (plattform_.sicherungenAnbieten) {
                    plattform_.sicherungenAnbieten().then([fertig](const Done&) { fulfil(fertig); });
                    return;
                }
                sicherungenAusSpeicherAnbieten(fertig);
            });
        });
    });
    return fertig;
}

// ---- Songs entering the window -------------------------------------------------------------------

Pending<Done> QvAppShellState::dateiWaehlenUndOeffnen()
{
    Pending<Done> ende;
    const Alive alive = alive_;
    dateiDialog({QStringLiteral("Varnel"), {QStringLiteral("vrn"), QStringLiteral("klv")},
                 settings().settings().projectFolderPath})
        .then([=, this](const std::optional<QString>& path) {
            if (*alive && path && !path->isEmpty()) {
                // A file enters the recent files once it is open: the sheet adds it when it has read
                // it, and one open already comes first here.
                if (dateiInTabOeffnen(*path))
                    recentFiles_.add(*path);
            }
            fulfil(ende);
        });
    return ende;
}

int QvAppShellState::tabMitDatei(const QString& path) const
{
    // The key asks the file system (whether the file is there, where its links lead): only when a tab
    // holds a file to compare it with.
    std::optional<QString> key;
    for (size_t i = 0; i < tabs_.size(); ++i) {
        const auto& open = tabs_[i]->songInfoBus.filePath();
        if (!open)
            continue;
        if (!key)
            key = dateiSchluessel(path);
        if (dateiSchluessel(*open) == *key)
            return static_cast<int>(i);
    }
    return -1;
}

bool QvAppShellState::dateiInTabOeffnen(const QString& path)
{
    if (const int offen = tabMitDatei(path); offen >= 0) {
        tabWechselnAuf(offen);
        return true;
    }
    // A MusicXML file handed over (command line, a second start, a recent entry) is imported like one
    // chosen in the import dialog: the song-file reader cannot read it.
    if (isMusicXmlPath(path)) {
        dateiInTab([path](DokumentTab& tab, const Pending<bool>& taken) {
            tab.musicXmlImportBus.requestImport(path, taken);
        });
        return false;
    }
    dateiInTab([path](DokumentTab& tab, const Pending<bool>& taken) { tab.songIoBus.requestOpenPath(path, taken); });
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
    Pending<Done> ende;
    const Alive alive = alive_;
    dienste_.dialogs.showNewSongTitleDialog().then([=, this](const NewSongTitleAnswer& answer) {
        if (!*alive)
            return fulfil(ende);
        if (!answer.weiterFragen)
            settings().setAskTitleOnNewSong(false);
        // The tab may have been closed while the question was open.
        if (!answer.titel || indexVon(tab.get()) < 0)
            return fulfil(ende);
        tab->songIoBus.requestNeuMitTitel(*answer.titel).then([ende](const Done&) { fulfil(ende); });
    });
    return ende;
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
        path = dienste_.presets.withPresetsDir(s.presetsFolderPath, s.presetsFolderBookmark,
                                               [this](const QString& folder) {
                                                   return dienste_.presets.werksvorgabeSichern(folder);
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

bool QvAppShellState::wiederverwendbar(const DokumentTab& tab) const
{
    for (const std::weak_ptr<DokumentTab>& b : belegt_) {
        if (b.lock().get() == &tab)
            return false;
    }
    return !tab.songInfoBus.filePath() && !tab.songInfoBus.dirty();
}

int QvAppShellState::indexVon(const DokumentTab* tab) const
{
    for (size_t i = 0; i < tabs_.size(); ++i) {
        if (tabs_[i].get() == tab)
            return static_cast<int>(i);
    }
    return -1;
}

void QvAppShellState::persistZoomAnbringen()
{
    QObject::disconnect(persistZoom_);
    ZoomController& zoom = aktiv().zoomController;
    persistZoom_ = QObject::connect(&zoom, &Observable::changed, this, [this, &zoom] {
        settings().setZoomState(zoom.fitMode(), zoom.zoom());
    });
}

void QvAppShellState::persistZoomAbnehmen()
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
    tabAnhaengen(tab, audioZuruecksetzen);
    // Its sheet, which reports the width to fit, is built in this frame.
    const std::weak_ptr<DokumentTab> weak = tab;
    nachFrame([this, weak] {
        const auto t = weak.lock();
        if (t && indexVon(t.get()) >= 0)
            t->zoomController.fitWidth();
    });
}

void QvAppShellState::tabAnhaengen(std::shared_ptr<DokumentTab> tab, bool audioZuruecksetzen)
{
    eingabenBeenden();
    if (engine_->isPlaying())
        engine_->stop();
    transportStandAblegen();
    if (audioZuruecksetzen)
        audioFuerNeuenSong();
    persistZoomAbnehmen();
    // A tab made for a file moves into the list in one step: what the steps above notify (the engine
    // stopping) has the window's views look at every tab, and its sheet must be among them throughout.
    std::erase(werdend_, tab);
    tabs_.push_back(std::move(tab));
    aktiverTab_ = static_cast<int>(tabs_.size()) - 1;
    persistZoomAnbringen();
    notify();
    transportStandSetzen();
}

void QvAppShellState::inhaltInTab(std::function<void(DokumentTab&)> task)
{
    if (disposed())
        return;
    std::erase_if(belegt_, [](const std::weak_ptr<DokumentTab>& b) { return b.expired(); });
    // A chord typed into an untouched song makes it a song of its own: it is not reused.
    eingabenBeenden();
    if (wiederverwendbar(aktiv())) {
        task(aktiv());
        return;
    }
    neuerTab();
    // Until its deferred task runs the new tab is empty and active: no other content may take it
    // meanwhile, whatever this content is.
    belegt_.push_back(tabs_.back());
    // Its sheet is built in this frame; a request sent before would find nobody listening.
    const std::weak_ptr<DokumentTab> weak = tabs_.back();
    nachFrame([this, weak, task = std::move(task)] {
        const auto t = weak.lock();
        if (t && indexVon(t.get()) >= 0)
            task(*t);
        dateiFreigeben(t.get());
    });
}

void QvAppShellState::dateiInTab(std::function<void(DokumentTab&, const Pending<bool>& taken)> request)
{
    if (disposed())
        return;
    std::erase_if(belegt_, [](const std::weak_ptr<DokumentTab>& b) { return b.expired(); });
    const Alive alive = alive_;
    // A chord typed into an untouched song makes it a song of its own: it is not reused.
    eingabenBeenden();
    if (wiederverwendbar(aktiv())) {
        const std::shared_ptr<DokumentTab> tab = tabs_[static_cast<size_t>(aktiverTab_)];
        belegt_.push_back(tab);
        Pending<bool> taken;
        taken.then([this, alive, held = tab.get()](bool genommen) {
            if (*alive && !genommen)
                dateiFreigeben(held);
        });
        request(*tab, taken);
        return;
    }
    // Until its sheet has the file nothing shows of the tab: a file refused leaves the tab in front,
    // its playback and its audio as they were.
    auto tab = std::make_shared<DokumentTab>(scheduler());
    werdend_.push_back(tab);
    notify();
    // Its sheet is built in this frame; a request sent before would find nobody listening.
    const std::weak_ptr<DokumentTab> weak = tab;
    nachFrame([this, alive, weak, request = std::move(request)] {
        const auto t = weak.lock();
        if (!t || std::find(werdend_.begin(), werdend_.end(), t) == werdend_.end())
            return;
        Pending<bool> taken;
        // Waited on before the request goes: the sheet answers while it runs, and the tab must be in
        // front before the file's editor state is applied, which sets the engine of the tab in front.
        taken.then([this, alive, weak](bool genommen) {
            const auto t = weak.lock();
            if (!*alive || !t)
                return;
            if (genommen)
                return werdendAufnehmen(t);
            // The answer comes from inside the tab's sheet: its views go after the frame.
            nachFrame([this, weak] {
                if (const auto t = weak.lock())
                    werdendVerwerfen(t);
            });
        });
        request(*t, taken);
    });
}

void QvAppShellState::werdendAufnehmen(const std::shared_ptr<DokumentTab>& tab)
{
    if (std::find(werdend_.begin(), werdend_.end(), tab) == werdend_.end())
        return;
    tabAnhaengen(tab, true);
    // Its sheet has been built and is shown now: it fits at once, before the file's own zoom is applied.
    tab->zoomController.fitWidth();
}

void QvAppShellState::werdendVerwerfen(const std::shared_ptr<DokumentTab>& tab)
{
    const auto it = std::find(werdend_.begin(), werdend_.end(), tab);
    if (it == werdend_.end())
        return;
    werdend_.erase(it);
    notify();
    // The views let go of the tab in this frame; it is disposed after it.
    nachFrame([tab] { tab->dispose(); });
}

void QvAppShellState::dateiFreigeben(const DokumentTab* tab)
{
    std::erase_if(belegt_, [tab](const std::weak_ptr<DokumentTab>& b) {
        const auto held = b.lock();
        return !held || held.get() == tab;
    });
}

void QvAppShellState::tabWechselnAuf(int index)
{
    if (index == aktiverTab_ || index < 0 || index >= static_cast<int>(tabs_.size()))
        return;
    eingabenBeenden();
    if (engine_->isPlaying())
        engine_->stop();
    transportStandAblegen();
    persistZoomAbnehmen();
    aktiverTab_ = index;
    persistZoomAnbringen();
    notify();
    transportStandSetzen();
}

void QvAppShellState::eingabenBeenden()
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
    const int i = indexVon(tab);
    if (i >= 0)
        tabWechselnAuf(i);
}

Pending<Done> QvAppShellState::tabSchliessen(int index)
{
    Pending<Done> ende;
    if (index < 0 || index >= static_cast<int>(tabs_.size()) || tabs_.size() < 2) {
        fulfil(ende);
        return ende;
    }
    // The tab itself is asked and, once it agreed, looked up again: while the question was open,
    // other tabs may have been closed or opened and its index may name another tab.
    const std::shared_ptr<DokumentTab> tab = tabs_[static_cast<size_t>(index)];
    const Alive alive = alive_;
    tab->tabAktionBus.schliessenAnfragen(false).then([=, this](bool darf) {
        const int i = *alive ? indexVon(tab.get()) : -1;
        if (!darf || i < 0 || tabs_.size() < 2) {
            if (darf && i >= 0)
                tab->tabAktionBus.rundeOhneSchliessen();
            return fulfil(ende);
        }
        tabHerausnehmen(i);
        fulfil(ende);
    });
    return ende;
}

void QvAppShellState::tabHerausnehmen(int i)
{
    const std::shared_ptr<DokumentTab> tab = tabs_[static_cast<size_t>(i)];
    const bool warAktiv = i == aktiverTab_;
    if (warAktiv && engine_->isPlaying())
        engine_->stop();
    persistZoomAbnehmen();
    tabs_.erase(tabs_.begin() + i);
    const int last = static_cast<int>(tabs_.size()) - 1;
    if (aktiverTab_ > last)
        aktiverTab_ = last;
    else if (i < aktiverTab_)
        --aktiverTab_;
    persistZoomAnbringen();
    notify();
    if (warAktiv)
        transportStandSetzen();
    // The views let go of the tab in this frame; it is disposed after it.
    nachFrame([tab] { tab->dispose(); });
}

Pending<Done> QvAppShellState::tabDuplizieren(int index)
{
    Pending<Done> ende;
    if (index < 0 || index >= static_cast<int>(tabs_.size())) {
        fulfil(ende);
        return ende;
    }
    const std::shared_ptr<DokumentTab> quelle = tabs_[static_cast<size_t>(index)];
    const std::optional<QString> name = quelle->songInfoBus.anzeigeName();
    const QString zusatz = texteFuer(settings()).duplikatZusatz();
    QStringList namen;
    for (const auto& t : tabs_) {
        if (const auto n = t->songInfoBus.anzeigeName())
            namen << *n;
    }
    const Alive alive = alive_;
    quelle->tabAktionBus.kopieAnfragen().then([=, this](const std::optional<Song>& song) {
        if (!song || !*alive)
            return fulfil(ende);
        Song::Patch patch;
        patch.title = boundedSongText(duplikatName(name, namen, zusatz), VrnTextBounds::kTitle);
        const Song kopie = song->copyWith(patch);
        const bool quelleAktiv = tabs_[static_cast<size_t>(aktiverTab_)] == quelle;
        const bool loop = quelleAktiv ? engine_->loopEnabled() : quelle->loopEnabled;
        const bool repeat = quelleAktiv ? engine_->repeatPlayback() : quelle->repeatPlayback;
        neuerTab(false);
        const std::shared_ptr<DokumentTab> neu = tabs_.back();
        neu->loopEnabled = loop;
        neu->repeatPlayback = repeat;
        transportStandSetzen();
        const std::weak_ptr<DokumentTab> weak = neu;
        nachFrame([this, weak, kopie] {
            const auto t = weak.lock();
            if (t && indexVon(t.get()) >= 0)
                t->songIoBus.requestAdopt(kopie);
        });
        fulfil(ende);
    });
    return ende;
}

std::vector<TabMenueEintrag> QvAppShellState::tabMenue() const
{
    const QvStrings s = texteFuer(settings());
    return {{TabMenueWahl::duplizieren, s.tabDuplizieren(), true},
            {TabMenueWahl::schliessen, s.reverbClose(), tabs_.size() > 1}};
}

Pending<Done> QvAppShellState::tabMenueGewaehlt(int index, TabMenueWahl wahl)
{
    return wahl == TabMenueWahl::schliessen ? tabSchliessen(index) : tabDuplizieren(index);
}

std::vector<LeisteMenueEintrag> QvAppShellState::leisteMenue() const
{
    const QvStrings s = texteFuer(settings());
    std::vector<LeisteMenueEintrag> entries{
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

Pending<Done> QvAppShellState::leisteMenueGewaehlt(const LeisteMenueEintrag& eintrag)
{
    if (eintrag.wahl == LeisteMenueWahl::neu)
        return neuerSong();
    if (eintrag.wahl == LeisteMenueWahl::oeffnen)
        return dateiWaehlenUndOeffnen();
    if (eintrag.pfad)
        dateiInTabOeffnen(*eintrag.pfad);
    return Pending<Done>::completed({});
}

// ---- Quitting ------------------------------------------------------------------------------------

Pending<bool> QvAppShellState::alleTabsDuerfenSchliessen()
{
    Pending<bool> result;
    fragen(tabs_, 0, result);
    return result;
}

void QvAppShellState::fragen(std::vector<std::shared_ptr<DokumentTab>> liste, size_t next, Pending<bool> result)
{
    // A tab closed while an earlier one was being asked is not asked any more: its bus would refuse.
    while (next < liste.size() && indexVon(liste[next].get()) < 0)
        ++next;
    if (next >= liste.size() || disposed()) {
        fulfil(result, !disposed());
        return;
    }
    const Alive alive = alive_;
    const std::shared_ptr<DokumentTab> tab = liste[next];
    tab->tabAktionBus.schliessenAnfragen(true).then([=, this](bool darf) {
        if (!*alive)
            return fulfil(result, false);
        if (!darf) {
            // The tabs that agreed stay open: their agreement was for this round only.
            for (size_t i = 0; i < next; ++i) {
                if (indexVon(liste[i].get()) >= 0)
                    liste[i]->tabAktionBus.rundeOhneSchliessen();
            }
            return fulfil(result, false);
        }
        fragen(liste, next + 1, result);
    });
}

// ---- Keys ----------------------------------------------------------------------------------------

bool QvAppShellState::fensterAktion(FensterIntent intent, bool textInputFocused)
{
    if (disposed())
        return false;
    if (brauchtFreiesFenster(intent) && dialogLiegtOben())
        return true;
    DokumentTab& tab = aktiv();
    switch (intent) {
    case FensterIntent::openSettings:
        dienste_.dialogs.showSettingsDialog(&tab.songInfoBus, &tab.printModeController, &midi(),
                                            SettingsDialogPage::general);
        return true;
    case FensterIntent::newSong: neuerSong(); return true;
    case FensterIntent::openSong: dateiWaehlenUndOeffnen(); return true;
    case FensterIntent::saveSong: tab.songIoBus.requestSave(); return true;
    case FensterIntent::saveSongAs: tab.songIoBus.requestSaveAs(); return true;
    case FensterIntent::openShortcuts: dienste_.dialogs.showShortcutsDialog(); return true;
    case FensterIntent::togglePlay:
        // In a text field the space is a blank.
        if (textInputFocused)
            return false;
        // A free text stays open without the keyboard.
        if (!engine_->isPlaying())
            eingabenBeenden();
        engine_->togglePlayStop();
        return true;
    case FensterIntent::toggleRecord:
        eingabenBeenden();
        midi().toggleRecordArm();
        return true;
    case FensterIntent::toggleLoop:
        engine_->setLoopEnabled(!engine_->loopEnabled());
        // The loop is saved with the song.
        tab.songInfoBus.setDirty(true);
        return true;
    case FensterIntent::naechsterTab: tabWeiter(1); return true;
    case FensterIntent::vorigerTab: tabWeiter(-1); return true;
    case FensterIntent::tabSchliessen: tabSchliessen(aktiverTab_); return true;
    case FensterIntent::openHarmonyAnalysis:
        tab.barMutationBus.request(BarMutationIntent::openHarmonyAnalysis);
        return true;
    case FensterIntent::openArrangementCheck:
        tab.barMutationBus.request(BarMutationIntent::openArrangementCheck);
        return true;
    case FensterIntent::openReverb: openReverbDialog(); return true;
    }
    return false;
}

void QvAppShellState::openReverbDialog()
{
    dienste_.dialogs.showReverbDialog();
}

bool QvAppShellState::hilfeTaste(int key, const QString& text)
{
    if (text == u"?") {
        help_->toggle();
        return true;
    }
    if (key == Qt::Key_Escape && help_->active()) {
        help_->deactivate();
        return true;
    }
    return false;
}

Pending<Done> QvAppShellState::hilfeZeigen(const QString& areaId)
{
    help_->deactivate();
    return dienste_.dialogs.showHelpBrowser(helpTargetFor(areaId));
}

Pending<Done> QvAppShellState::hilfeOeffnen()
{
    return dienste_.dialogs.showHelpBrowser(std::nullopt);
}

Pending<Done> QvAppShellState::tutorialOeffnen()
{
    return dienste_.dialogs.showTutorial(nullptr);
}

void QvAppShellState::whatsNewOeffnen()
{
    dienste_.dialogs.showWhatsNewDialog();
}

void QvAppShellState::aboutOeffnen()
{
    dienste_.dialogs.showAboutDialog();
}

bool QvAppShellState::handleChordNotesModeKey(const TastenEreignis& event, bool textInputFocused)
{
    tastatur_.sehen(event);
    diatonicPeek_.set(tastatur_.diatonicPeek());
    if (disposed())
        return false;
    // A dialog, the help or a popup over the window has the keys: M and Escape are its, not the
    // sheet's behind it.
    if (event.art == TastenArt::down && (event.key == Qt::Key_Escape || event.key == Qt::Key_M) && dialogLiegtOben()) {
        if (event.key == Qt::Key_M)
            mTasteVerbraucht_ = false;
        return false;
    }
    if (event.key == Qt::Key_Escape) {
        if (event.art == TastenArt::down && aktiv().chordNotesMode.get()) {
            aktiv().chordNotesMode.set(false);
            return true;
        }
        return false;
    }
    if (event.key == Qt::Key_M) {
        if (event.art != TastenArt::down)
            return mTasteVerbraucht_;
        if (!tastatur_.meta() && !tastatur_.control() && !tastatur_.alt() && !tastatur_.shift() &&
            !textInputFocused) {
            mTasteVerbraucht_ = true;
            aktiv().chordNotesMode.toggle();
            return true;
        }
        mTasteVerbraucht_ = false;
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
    if (!tastatur_.leer())
        resyncStuckModifiers();
}

bool QvAppShellState::resyncStuckModifiers()
{
    const std::set<int> keys = tastatur_.keys();
    if (keys.empty() || !plattform_.tastaturAbfragen)
        return false;
    const std::optional<Qt::KeyboardModifiers> down = plattform_.tastaturAbfragen();
    if (!down)
        return false;
    bool released = false;
    for (int key : keys) {
        // The platform tells which modifiers are down; of other keys it says nothing.
        const auto m = modifierOf(key);
        if (!m || down->testFlag(*m) || !tastatur_.gedrueckt(key))
            continue;
        handleChordNotesModeKey({key, TastenArt::up, *down}, false);
        if (plattform_.loslassenZustellen)
            plattform_.loslassenZustellen(key);
        released = true;
    }
    return released;
}

// ---- Tool bar scaling ----------------------------------------------------------------------------

void QvAppShellState::setFensterBreite(double width)
{
    fensterBreite_ = width;
}

void QvAppShellState::setStVerfuegbar(double height)
{
    stVerfuegbar_ = height;
}

double QvAppShellState::obenMax() const
{
    if (!(ttBreite_.get() > 0))
        return 1.0;
    return std::max(1.0, fensterBreite_ / ttBreite_.get());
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
    const double oben = std::floor(obenMax() * 20 + 0.000000001) / 20;
    double song = std::floor(stMax(stVerfuegbar_) * 20 + 0.000000001) / 20;
    // The song tool bar never ends up larger than the top block.
    if (oben < song)
        song = oben;
    settings().setTopBarScale(oben);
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

void QvAppShellState::audioEinstellungenAnwenden()
{
    if (disposed())
        return;
    const AppSettings& s = settings().settings();
    engine_->setInstrument(s.instrumentPatch);
    engine_->setVoicingStyle(s.chordVoicing);
    engine_->setReverb(s.reverbOn, s.reverbDamp, s.reverbMix, s.reverbRoomSize);
    engine_->setBufferFrames(s.audioBufferFrames);
    engine_->setLatencyCompensationMs(s.latencyMsFor(dienste_.audioOutput.deviceKey()));
    // Asked once per change of the setting: a file that failed stays failed until another is set,
    // and the engine keeps the bank it has.
    if (s.soundFontPath != gefragteSoundFont_) {
        gefragteSoundFont_ = s.soundFontPath;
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
    persistZoomAbnehmen();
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
    for (const auto& tab : werdend_)
        tab->dispose();
    // Someone still waiting for the backup check goes on.
    sicherungenFertig_.complete({});
}
