#pragma once

#include "base/observable.h"
#include "base/pending.h"
#include "base/scheduler.h"
#include "base/value.h"
#include "io/zwischenspeicher.h"
#include "settings/app_settings.h"
#include "shell/app_context.h"
#include "audio/audio_engine_port.h"
#include "shell/audio_export_bus.h"
#include "shell/audio_export_run.h"
#include "shell/bar_scale_drag.h"
#include "audio/audio_output_device_port.h"
#include "shell/diatonic_peek.h"
#include "shell/dialog_port.h"
#include "shell/document_services.h"
#include "shell/dokument_tab.h"
#include "shell/file_dialog_port.h"
#include "shell/file_open_port.h"
#include "shell/help/help_mode.h"
#include "shell/midi_input_port.h"
#include "shell/noten_ablage.h"
#include "shell/preset_bus.h"
#include "shell/recent_files_controller.h"
#include "update/update_port.h"
#include "shell/whats_new_store.h"
#include "shell/window_keys.h"
#include "model/example_songs.h"

#include <QMetaObject>
#include <QString>
#include <QStringList>

#include <chrono>

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <vector>

class AppSettingsController;
class PreferencesStore;
class PresetStore;
class SaveLocationPort;

// The services the main window is given: the program's context, stores, and the makers of the
// services it owns, so that tests hand it stand-ins.
struct AppShellServices {
    AppContext& context;
    PreferencesStore& preferences;
    const PresetStore& presets;
    DialogPort& dialogs;
    AudioOutputDevicePort& audioOutput;
    FileOpenPort& fileOpen;
    std::function<std::unique_ptr<AudioEnginePort>()> makeEngine;
    std::function<std::unique_ptr<HelpController>()> makeHelp;
    // May give none: the update checks are then left out.
    std::function<std::unique_ptr<UpdatePort>(int runningBuild)> makeUpdate;
    std::function<std::unique_ptr<MidiInputPort>(AudioEnginePort& engine)> makeMidi;
    // File dialogs, document questions and the backup store; without them the window opens no
    // dialog of its own and offers no backups.
    const DocumentServices* documents = nullptr;
};

// A message of the window's message bar.
struct WindowMessage {
    QString text;
    std::chrono::milliseconds dauer{4000};
    std::optional<QString> aktion{};
    std::function<void()> onAction{};
};

// One row of the instrument menu.
struct InstrumentEntry {
    int program = 0;
    QString label;
    bool picked = false;
};

// What the window's view answers for the state: every member may stay empty, and then the state
// behaves as if the platform offered nothing (the splash is gone, no dialog is open, the keyboard
// cannot be asked, there are no crash backups). Files are chosen through the document services.
struct AppShellPlatform {
    std::function<Pending<Done>()> splashDone;
    // Completes once the window has drawn its first frame: what the start can do later waits for it.
    std::function<Pending<Done>()> firstFramePainted;
    // A dialog or another page lies over the window.
    std::function<bool()> dialogOnTop;
    // The modifiers that are really down now; none when the platform could not say.
    std::function<std::optional<Qt::KeyboardModifiers>()> queryKeyboard;
    // Hands a synthesised release of a key to the focused view.
    std::function<void(int key)> deliverRelease;
    // Offers the crash backups; completes when the offer has ended, however it ended.
    std::function<Pending<Done>()> offerBackups;
    // The window's message bar: a message for the given time, with an action button when named.
    std::function<void(const WindowMessage&)> showWindowMessage;
    std::function<void()> hideWindowMessage;
    // The instrument menu under the top tool bar's instrument button, at the given scale; the chosen
    // program, or none when it was closed or the button has not been laid out.
    std::function<Pending<std::optional<int>>(const std::vector<InstrumentEntry>&, double scale)>
        showInstrumentMenu;
    // Ends the application at once, without asking anyone (after the installer was started).
    std::function<void()> quitApp;
};

enum class TabMenueWahl { duplizieren, schliessen };
enum class LeisteMenueWahl { neu, oeffnen };

struct TabMenuEntry {
    TabMenueWahl wahl;
    QString label;
    bool enabled = true;
};

// A row of the tab bar's own menu: a fixed choice, a recent file (its path) or a divider.
struct TabBarMenuEntry {
    std::optional<LeisteMenueWahl> wahl;
    std::optional<QString> filePath;
    QString label;
    std::optional<QString> shortcut;
    bool divider = false;
};

// The main window's state without its views: the services shared by every open song, the list of
// document tabs with the active one, the start chain, the tab operations, quitting, the window's
// keys and the scaling of its tool bars. A change that the views must show notifies.
class QvAppShellState : public Observable {
public:
    explicit QvAppShellState(AppShellServices shellServices);
    ~QvAppShellState() override;
    QvAppShellState(const QvAppShellState&) = delete;
    QvAppShellState& operator=(const QvAppShellState&) = delete;

    AppShellPlatform& shellPlatform() { return shellPlatform_; }
    AppSettingsController& settings() const { return services_.context.settings; }
    Scheduler& scheduler() const { return services_.context.scheduler; }

    // Fields, in their order of creation.
    Value<double>& ttBreite() { return ttBreite_; }
    Value<double>& stHoehe() { return stHoehe_; }
    const std::vector<std::shared_ptr<DokumentTab>>& tabs() const { return tabs_; }
    // Tabs made for a file that their sheet has not taken yet, in no particular place: their sheets
    // are built, unseen; the tab strip does not show them, and the tab in front, its playback and the
    // audio stay as they are until the file is taken.
    const std::vector<std::shared_ptr<DokumentTab>>& incomingTabs() const { return incoming_; }
    int aktiverTab() const { return aktiverTab_; }
    DokumentTab& aktiv() const { return *tabs_[static_cast<size_t>(aktiverTab_)]; }
    NotenAblage& ablage() { return ablage_; }
    AudioEnginePort& engine() { return *engine_; }
    HelpController& help() { return *help_; }
    UpdatePort* update() { return update_.get(); }
    DialogPort& dialogs() const { return services_.dialogs; }
    AudioExportBus& audioExportBus() { return audioExportBus_; }
    RecentFilesController& recentFiles() { return recentFiles_; }
    PresetBus& presetBus() { return presetBus_; }
    DiatonicPeek& diatonicPeek() { return diatonicPeek_; }
    DialogPort& dialogs() { return services_.dialogs; }
    // Made from the engine the first time it is asked for.
    MidiInputPort& midi();
    const Pending<bool>& whatsNewPruefung() const { return whatsNewPruefung_; }
    const Pending<Done>& sicherungenFertig() const { return sicherungenFertig_; }
    const KeyboardState& keyboardState() const { return keyboard_; }

    // Entry points.
    void start();
    // Runs again whenever the settings change; only the presets folder is looked at again then.
    void checkDependencies();
    // Before every build: the audio settings go into the engine.
    void applyAudioSettings();
    // Lets go of everything in the documented order; the destructor calls it when nobody did.
    void dispose();
    bool disposed() const { return !*alive_; }

    // Start chain.
    void audioFuerNeuenSong();
    void applyStartView(StartView view, AppStartupMode mode);
    Pending<Done> tutorialBeimStart();
    Pending<Done> sicherungenPruefen();

    // Songs entering the window.
    Pending<Done> dateiWaehlenUndOeffnen();
    // True when a tab already held the file and was brought to the front; else the file is opened in
    // a tab and enters the recent files once the sheet has read it.
    bool dateiInTabOeffnen(const QString& path);
    Pending<Done> neuerSong();
    Pending<Done> titelAbfragen(const std::shared_ptr<DokumentTab>& tab);
    void presetLaden(const QString& path, const std::optional<QString>& dateiBookmark = std::nullopt);
    // The factory default preset in the presets folder, placed there when missing; none on failure.
    std::optional<QString> werksvorgabePfad();
    // Defined in files_into_tabs.cpp.
    void presetSpeichern();
    Pending<Done> beispielLaden(const ExampleSong& exampleSong);
    Pending<Done> musicXmlImportieren();
    // The listed backups offered: true restores, false discards, none leaves them for the next start.
    Pending<std::optional<bool>> sicherungsFrage(const std::vector<Sicherung>& backupList);
    Pending<Done> sicherungenWiederherstellen(std::vector<Sicherung> backupList);
    const DocumentServices* documents() const { return services_.documents; }

    // Tabs.
    void neuerTab(bool audioZuruecksetzen = true);
    void inhaltInTab(std::function<void(DokumentTab&)> task);
    // A file to open or import, requested of the active tab when it is reusable, else of a tab made
    // for it unseen (incomingTabs). The request hands the tab's sheet the answer to give, already
    // waited on: true once it has read the file and takes it, before the file is in place. A reused
    // tab is held for the file from then on: its song info names the file only a frame later, and the
    // next file may come before that. A tab made for the file comes to the front when the file is
    // taken, as a new tab comes. A file its sheet refuses changes no tab: the reused tab is reusable
    // again, and a tab made for it goes without ever having been shown.
    void fileIntoTab(std::function<void(DokumentTab&, const Pending<bool>& taken)> request);
    void tabWechselnAuf(int index);
    void tabWeiter(int step);
    void tabNachVorn(const DokumentTab* tab);
    Pending<Done> tabSchliessen(int index);
    Pending<Done> tabDuplizieren(int index);
    void transportStandAblegen();
    void transportStandSetzen();
    std::vector<TabMenuEntry> tabMenu() const;
    Pending<Done> tabMenuChosen(int index, TabMenueWahl wahl);
    std::vector<TabBarMenuEntry> tabBarMenu() const;
    Pending<Done> tabBarMenuChosen(const TabBarMenuEntry& menuEntry);

    // Quitting: every tab in turn, the first refusal ends the question.
    Pending<bool> alleTabsDuerfenSchliessen();

    // Keys. The window's action for a shortcut; false when it leaves the key to the focused view.
    bool windowAction(WindowIntent intent, bool textInputFocused);
    // The help keys on the window's own focus (key-downs only).
    bool helpKey(int key, const QString& text);
    // Help mode ends and the help opens at the page of the area asked about (the marker dropped on it).
    Pending<Done> showHelp(const QString& areaId);
    // The Help menu: the help at its first chapter, and the tour.
    Pending<Done> openHelp();
    Pending<Done> openTutorial();
    // The Help menu's what's-new list (whatever the stored build) and the about dialog; its check for
    // updates is updateOeffnen(true), its update icon updateOeffnen(false).
    void openWhatsNew();
    void openAbout();
    // The process-wide handler: sees every key event before the focused view; while a dialog, the help
    // or a popup lies over the window it leaves M and Escape to that.
    bool handleChordNotesModeKey(const WindowKeyEvent& event, bool textInputFocused);
    void tastenZustandPruefen(bool gedrosselt = false);
    bool resyncStuckModifiers();
    void openReverbDialog();

    // Exports of the active song, the instrument menu, the audio output's notices and the update
    // hint (app_shell_outputs.cpp). The asynchronous ones complete when they have ended.
    void onAudioExportRequested();
    Pending<Done> runMidiExport();
    Pending<Done> runAudioExport();
    std::vector<InstrumentEntry> instrumentMenu() const;
    Pending<Done> openInstrumentPicker();
    void onAudioOutputChanged();
    void onAudioUnavailable();
    void onSoundFontMissing();
    void onUpdateChanged();
    void updateHinweisVersuch();
    Pending<Done> updateOeffnen(bool pruefen);
    Pending<Done> updateInstallieren();
    bool updateDialogOffen() const { return updateDialogOffen_; }
    int hinweisTicks() const { return hinweisTicks_; }

    // Tool bar scaling. The view reports the window's width and the height left to the song tool
    // bar; the grips report the laid-out size of their block at the start of a drag.
    void setWindowWidth(double width);
    void setStVerfuegbar(double height);
    double stVerfuegbar() const { return stVerfuegbar_; }
    double obenMax() const;
    double obenFaktor() const;
    double stMax(double available) const;
    double stFaktor(double available) const;
    void obenZiehenStart(std::optional<double> laidOutHeight);
    void obenZiehen(double delta);
    void obenZiehenEnde();
    void obenNormal();
    void stZiehenStart(std::optional<double> laidOutWidth);
    void stZiehen(double delta);
    void stZiehenEnde();
    void stNormal();
    void toolbarsAnpassen();
    void toolbarsZuruecksetzen();

private:
    using Alive = std::shared_ptr<bool>;

    // Appends the tab and brings it to the front as every new tab comes: what is typed in the tab in
    // front goes into its song, playback stops, the transport goes with the tab and, when asked, the
    // own notes and the chords are heard again.
    void appendTab(std::shared_ptr<DokumentTab> tab, bool audioZuruecksetzen);
    // Takes the tab at the index out of the list and disposes it after the frame. The tab given is in
    // front afterwards when it is still open; else the tab that followed it when it was in front.
    void takeOutTab(int index, const DokumentTab* backInFront);
    void releaseFile(const DokumentTab* tab);
    // A tab made for a file: its sheet took the file, and it comes to the front; or it refused it, and
    // the tab goes unseen.
    void adoptIncoming(const std::shared_ptr<DokumentTab>& tab);
    void dropIncoming(const std::shared_ptr<DokumentTab>& tab);
    // Runs fn after the current frame (or after a delay) unless the window is gone by then.
    void afterFrame(std::function<void()> fn, Scheduler::Duration delay = Scheduler::Duration(0));
    // After the window's first frame is on the screen (at once when the platform cannot say).
    void afterFirstFrame(std::function<void()> fn);
    // Runs fn once no dialog lies over the window, looking again every 250 ms.
    void whenNoDialog(std::function<void()> fn);
    Pending<Done> splashDone() const;
    bool dialogOnTop() const;
    void loadStartFile(AppStartupMode mode, std::optional<QString> presetPath, std::optional<QString> presetBookmark);
    void attachZoomPersistence();
    void detachZoomPersistence();
    // What is typed into the editors of the tab in front goes into its song: before that tab is
    // left, taken for a file or played.
    void endInPlaceEdits();
    bool reusableTab(const DokumentTab& tab) const;
    int indexOfTab(const DokumentTab* tab) const;
    // The first tab that holds the file, under any spelling of its path; -1 for none.
    int tabWithFile(const QString& path) const;
    void askTabsFrom(std::vector<std::shared_ptr<DokumentTab>> tabs, size_t next, Pending<bool> result);
    // Defined in files_into_tabs.cpp.
    Pending<std::optional<QString>> fileDialog(const FileDialogRequest& dialogRequest);
    void offerBackupsFromStore(Pending<Done> finish);
    // Defined in app_shell_outputs.cpp.
    void attachOutputs();
    // A message of the message bar, made in the interface's language. Before that language is known
    // (the first start's language question is still open) the message waits, and it is made in the
    // language chosen.
    void postMessage(std::function<WindowMessage(const QvStrings&)> makeMessage);
    void showWaitingMessages();
    AudioExportContext exportContext(SaveLocationPort& dialog);
    void restoreFrom(std::shared_ptr<std::vector<Sicherung>> liste, size_t next, Pending<Done> done);

    AppShellServices services_;
    AppShellPlatform shellPlatform_;
    Alive alive_ = std::make_shared<bool>(true);
    std::list<Scheduler::Handle> timers_;

    Value<double> ttBreite_{0.0};
    BarScaleDrag topDrag_;
    Value<double> stHoehe_{0.0};
    BarScaleDrag songBarDrag_;
    double stVerfuegbar_ = 0.0;
    double windowWidth_ = 0.0;
    std::vector<std::shared_ptr<DokumentTab>> tabs_;
    std::vector<std::shared_ptr<DokumentTab>> incoming_;
    // Tabs that were handed a file to open or import and have not refused it: never reused for
    // another.
    std::vector<std::weak_ptr<DokumentTab>> occupied_;
    int aktiverTab_ = 0;
    bool zoomFitted_ = false;
    NotenAblage ablage_;
    std::unique_ptr<AudioEnginePort> engine_;
    // The SoundFont setting the engine was last asked to play (the engine gets the start's own).
    std::optional<QString> requestedSoundFont_;
    std::unique_ptr<HelpController> help_;
    std::unique_ptr<UpdatePort> update_;
    std::unique_ptr<MidiInputPort> midi_;
    AudioExportBus audioExportBus_;
    RecentFilesController recentFiles_;
    PresetBus presetBus_;
    bool startFileLoaded_ = false;
    DiatonicPeek diatonicPeek_;
    bool languageAsked_ = false;
    bool tutorialGeplant_ = false;
    WhatsNewStore whatsNew_;
    Pending<bool> whatsNewPruefung_ = Pending<bool>::completed(false);
    bool backupsScheduled_ = false;
    Pending<Done> sicherungenFertig_;
    bool startViewAngewendet_ = false;
    bool mKeyConsumed_ = false;
    std::optional<Scheduler::Duration> letztePruefung_;
    KeyboardState keyboard_;

    std::optional<AudioOutputInfo> lastOutputDevice_;
    std::optional<Scheduler::Handle> hinweisTimer_;
    int hinweisTicks_ = 0;
    bool updateDialogOffen_ = false;

    bool started_ = false;
    QMetaObject::Connection persistZoom_;
    std::vector<QMetaObject::Connection> listeners_;
    std::vector<std::function<WindowMessage(const QvStrings&)>> waitingMessages_;
};
