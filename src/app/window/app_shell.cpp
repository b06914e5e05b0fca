#include "app/window/app_shell.h"

#include "app/dialogs/app_dialogs.h"
#include "app/dialogs/url_opener.h"
#include "audio/audio_engine.h"
#include "audio/audio_output_device.h"
#include "audio/fluid_synth.h"
#include "audio/midi_input.h"
#include "audio/rtmidi_service.h"
#include "audio/scripted_midi_service.h"
#include "audio/sdl_output.h"
#include "base/background_work.h"
#include "base/scheduler.h"
#include "io/file_open_channel.h"
#include "io/platform_folders.h"
#include "io/preset_store.h"
#include "io/zwischenspeicher.h"
#include "settings/app_settings_controller.h"
#include "settings/preferences_store.h"
#include "shell/app_shell_state.h"
#include "shell/file_open_port.h"
#include "app/window/document_dialogs_view.h"
#include "shell/host_file_open.h"
#include "shell/midi_input_controller.h"
#include "shell/settings_dialog/settings_picks.h"
#include "app/window/main_window_view.h"
#include "app/window/qt_file_dialogs.h"
#include "app/sheet/sheet_page.h"
#include "app/help/help_views.h"
#include "update/update_controller.h"
#include "widgets/status_pill.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace {

// The file the program was started with, when no host answers for the start: the first argument
// the command line's rule takes, a path that is no regular file included, for the sheet to say what
// it is.
std::optional<QString> startFile()
{
    const QStringList files = openableFilesFromArguments(QCoreApplication::arguments(), QDir::currentPath());
    return files.isEmpty() ? std::nullopt : std::optional<QString>(files.first());
}

} // namespace

// What the window is given: the audio engine, the output watch, the update checks, the help views,
// the window's dialogs, the MIDI keyboard input, and a song's file dialogs, questions and crash
// backups.
struct QvAppShell::Services {
    explicit Services(AppContext& context)
        : helpViews(context.settings, context.scheduler),
          dialogs(helpViews, context.settings, context.scheduler, urlOpener, &work)
    {
    }
    // The sheets are gone by now. A backup's text still being made reaches the store, and the store
    // writes what it was given and deletes what the sheets asked it to before it goes: a run that ends
    // in the middle of a backup leaves no backup half written, and none that a closed sheet let go of.
    ~Services() { work.finishAll(); }

    // Work off the interface thread: the harmony analysis and the crash backups' texts.
    ThreadPoolWork work;
    QSettingsPreferencesStore preferences;
    PresetStore presets = PresetStore::forProgram();
    DesktopUrlOpener urlOpener;
    HelpViews helpViews;
    QvAppDialogs dialogs;
    std::unique_ptr<SdlAudioOutputHost> audioOutputHost;
    std::unique_ptr<AudioOutputDeviceChannel> audioOutput;
    // The files of the start and of later starts: from the host, or else from the command line.
    std::unique_ptr<HostFileOpen> hostFileOpen;
    std::optional<CommandLineFileOpen> commandLineOpen;
    // A song's life: file dialogs, its questions and the crash backups.
    QtFileDialogs fileDialogs;
    std::unique_ptr<QvDocumentDialogs> questions;
    std::unique_ptr<Zwischenspeicher> backups;
    DocumentServices documents;
    std::unique_ptr<settings_dialog::SettingsPicks> settingsPicks;
    Scheduler::Handle testDialog;
};

QvAppShell::QvAppShell(AppContext& context, QWidget* parent)
    : QWidget(parent), services_(std::make_unique<Services>(context))
{
    if (context.fileOpenHost)
        services_->hostFileOpen = std::make_unique<HostFileOpen>(context.fileOpenHost);
    else
        services_->commandLineOpen.emplace(startFile());
    FileOpenPort& fileOpen = services_->hostFileOpen ? static_cast<FileOpenPort&>(*services_->hostFileOpen)
                                                    : static_cast<FileOpenPort&>(*services_->commandLineOpen);
    services_->fileDialogs.setWindow(this);
    services_->fileDialogs.setLanguage([&context] { return context.settings.settings().language; });
    // The shell is made after the first frame; the start's own work after it (the rest of the fonts,
    // the SoundFont, the output device) is done by then.
    services_->fileDialogs.prepareAfter(context.scheduler, std::chrono::seconds(4));
    services_->dialogs.setWindow(this);
    services_->audioOutputHost = std::make_unique<SdlAudioOutputHost>(context.scheduler);
    services_->audioOutput = std::make_unique<AudioOutputDeviceChannel>(services_->audioOutputHost.get());
    services_->questions = std::make_unique<QvDocumentDialogs>(context.settings, this);
    // Its files are written on threads of its own: a long song's backup takes longer than a frame to
    // write and flush to the disk.
    services_->backups = std::make_unique<Zwischenspeicher>(PlatformFolders::fromSystem().applicationSupport,
                                                           context.scheduler, std::function<qint64()>{},
                                                           std::make_unique<ThreadPoolWork>());
    services_->documents = DocumentServices{&services_->fileDialogs, services_->questions.get(), &services_->dialogs,
                                           services_->backups.get(), &services_->presets, &services_->work};
    services_->settingsPicks = std::make_unique<settings_dialog::SettingsPicks>(context.settings, services_->fileDialogs,
                                                                             services_->presets);
    services_->dialogs.setSettingsServices(&context.status, services_->audioOutput.get(), services_->settingsPicks.get());
    state_ = std::make_unique<QvAppShellState>(AppShellServices{
        context, services_->preferences, services_->presets, services_->dialogs, *services_->audioOutput, fileOpen,
        [&context] {
            auto engine = std::make_unique<AudioEngine>(
                context.scheduler, std::make_unique<FluidSynthBankLoader>(defaultSoundFontPath()),
                std::make_unique<SdlNativeOutput>());
            engine->setSoundFontLoader(
                [](const QString& path) { return std::make_unique<FluidSynthBankLoader>(path); },
                context.settings.settings().soundFontPath.value_or(QString()));
            return engine;
        },
        [] { return std::make_unique<HelpController>(); },
        [this, &context](int build) -> std::unique_ptr<UpdatePort> {
            return UpdateController::forProgram(context.scheduler, services_->preferences, build);
        },
        [&context](AudioEnginePort& engine) -> std::unique_ptr<MidiInputPort> {
            // VARNEL_MIDI_SCRIPT names a script that stands in for a keyboard (for testing and
            // demonstrations where no MIDI system is).
            const QString script = qEnvironmentVariable("VARNEL_MIDI_SCRIPT");
            std::unique_ptr<MidiService> service;
            if (script.isEmpty())
                service = std::make_unique<RtMidiService>(context.scheduler);
            else
                service = std::make_unique<ScriptedMidiService>(context.scheduler, script);
            return std::make_unique<MidiInputController>(engine, std::make_unique<PluginMidiInput>(std::move(service)));
        },
        &services_->documents});
    services_->settingsPicks->setSound(&state_->engine(), &context.status);
    // Each tab shows its sheet page.
    view_ = new QvMainWindowView(*state_, context, sheetPages(), this);
    services_->helpViews.attach(view_, &state_->help());
    view_->wirePlatform();
    state_->start();
    state_->checkDependencies();
#ifdef VARNEL_UPDATE_TEST_MODE
    // Test builds only: QV_TEST_DIALOG ("update", "whatsnew" or "about") opens that dialog a few
    // seconds after the start, as its Help menu entry does, so that a script can look at it without
    // driving the menu.
    if (const QString which = qEnvironmentVariable("QV_TEST_DIALOG"); !which.isEmpty()) {
        services_->testDialog = context.scheduler.after(std::chrono::seconds(3), [this, which] {
            if (which == QLatin1StringView("update"))
                state_->updateOeffnen(true);
            else if (which == QLatin1StringView("whatsnew"))
                state_->openWhatsNew();
            else if (which == QLatin1StringView("about"))
                state_->openAbout();
        });
    }
#endif
    if (QWidget* w = window(); w && w != this)
        w->installEventFilter(this);
}

QvAppShell::~QvAppShell()
{
    if (QWidget* w = window(); w && w != this)
        w->removeEventFilter(this);
    // The views go before the state they show.
    delete view_;
    view_ = nullptr;
    state_.reset();
}

QvStatusOverlay* QvAppShell::statusOverlay() const
{
    return view_ ? view_->findChild<QvStatusOverlay*>() : nullptr;
}

void QvAppShell::resizeEvent(QResizeEvent*)
{
    view_->setGeometry(rect());
}

bool QvAppShell::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && watched == window() && view_)
        return !view_->mayClose(static_cast<QCloseEvent*>(event));
    return QWidget::eventFilter(watched, event);
}
