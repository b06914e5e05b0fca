// What the window does for the shared engine and for the application as a whole: the WAV and MIDI
// exports, the instrument menu, the notices of the audio output and the update hint.

#include "base/status_overlay_controller.h"
#include "audio/audio_output_device.h"
#include "i18n/qv_strings.h"
#include "settings/app_settings_controller.h"
#include "shell/app_shell_state.h"
#include "shell/audio_export_run.h"
#include "shell/document_services.h"
#include "shell/save_location_port.h"
#include "shell/toolbar/toolbar_choices.h"

#include <QDateTime>
#include <QDebug>

#include <utility>

using namespace std::chrono_literals;

namespace {

// Turns notifications from the export bus, the output device, the engine and the update service
// into window messages, dialogs and export runs. attachOutputs() ties the sources to their
// handlers, and what they have to say goes through postMessage(), which shows it or holds it until
// the language prompt is done. Work that waits for an answer returns a Pending, and its
// continuation tests the shared alive_ flag before touching the window state, since the answer can
// come after the window is gone. The update path leads from a polling timer through the dialog and
// the closing of the tabs to the installer.
constexpr std::chrono::milliseconds kDeviceHintTime{8000};

}  // namespace

// Needs engine_ in place, and update_ as well if its hint is to be heard: an update_ set after
// this call gets no listener here.
void QvAppShellState::attachOutputs()
{
    listeners_.push_back(
        QObject::connect(&audioExportBus_, &Observable::changed, this, [this] { onAudioExportRequested(); }));
    listeners_.push_back(QObject::connect(&services_.audioOutput.device(), &Observable::changed, this,
                                          [this] { onAudioOutputChanged(); }));
    listeners_.push_back(
        QObject::connect(&engine_->unavailable(), &Observable::changed, this, [this] { onAudioUnavailable(); }));
    listeners_.push_back(QObject::connect(&engine_->missingSoundFont(), &Observable::changed, this,
                                          [this] { onSoundFontMissing(); }));
    if (update_)
        listeners_.push_back(QObject::connect(update_.get(), &Observable::changed, this, [this] { onUpdateChanged(); }));
}

// Takes a maker instead of a finished text, so that a message held back is worded in the language
// in force when it is shown. After disposal, or without a callback to show it, the message is
// dropped rather than queued.
void QvAppShellState::postMessage(std::function<WindowMessage(const QvStrings&)> makeMessage)
{
    if (disposed() || !shellPlatform_.showWindowMessage)
        return;
    const AppSettings& s = settings().settings();
    if (!s.languagePrompted) {
        waitingMessages_.push_back(std::move(makeMessage));
        return;
    }
    shellPlatform_.showWindowMessage(makeMessage(QvStrings(s.language)));
}

void QvAppShellState::showWaitingMessages()
{
    if (waitingMessages_.empty() || !settings().settings().languagePrompted)
        return;
    // The list is emptied before the loop starts, so postMessage() cannot append to the vector
    // being walked if it has to hold a message back again.
    for (const auto& makeMessage : std::exchange(waitingMessages_, {}))
        postMessage(makeMessage);
}

// ---- Exports ----------------------------------------------------------------------------------

void QvAppShellState::onAudioExportRequested()
{
    const std::optional<AudioExportFormat> format = audioExportBus_.take();
    if (!format)
        return;
    // The export renders what the sheet handed the engine: what is typed goes into the song first.
    endInPlaceEdits();
    if (*format == AudioExportFormat::midi)
        runMidiExport();
    else
        runAudioExport();
}

// Both runs: the active tab's names, the settings' project folder, the window's message bar and
// status pill, and the save dialog of the document services.
AudioExportContext QvAppShellState::exportContext(SaveLocationPort& dialog)
{
    const Alive alive = alive_;
    const AppSettings& s = settings().settings();
    return AudioExportContext{
        .engine = *engine_,
        .dialog = dialog,
        .status = &services_.context.status,
        .showMessage =
            [this, alive](const QString& text, std::chrono::milliseconds dauer) {
                // The text arrives finished, so this maker ignores the strings it is given: if
                // held back, it does not follow a later change of language.
                if (*alive)
                    postMessage([text, dauer](const QvStrings&) { return WindowMessage{.text = text, .dauer = dauer}; });
            },
        .strings = QvStrings(s.language),
        .title = aktiv().songInfoBus.title(),
        .fileBaseName = aktiv().songInfoBus.fileBaseName(),
        .projectFolder = s.projectFolderPath,
        .alive = [alive] { return *alive; },
    };
}

Pending<Done> QvAppShellState::runMidiExport()
{
    // Shared ownership, because the run can go on after this function returns. The context is
    // handed the bare object, and the continuation's copy of the pointer keeps it until the run
    // has ended.
    auto dialog = std::make_shared<FileDialogSaveLocation>(services_.documents ? services_.documents->fileDialogs
                                                                              : nullptr);
    Pending<Done> done;
    audio_export_run::runMidiExport(exportContext(*dialog)).then([done, dialog](const Done&) mutable {
        done.complete({});
    });
    return done;
}

Pending<Done> QvAppShellState::runAudioExport()
{
    auto dialog = std::make_shared<FileDialogSaveLocation>(services_.documents ? services_.documents->fileDialogs
                                                                              : nullptr);
    Pending<Done> done;
    // The captured dialog is not used in the body; it is there to hold the object for the length
    // of the run.
    audio_export_run::runAudioExport(exportContext(*dialog)).then([done, dialog](const Done&) mutable {
        done.complete({});
    });
    return done;
}

// ---- Instrument ---------------------------------------------------------------------------------

std::vector<InstrumentEntry> QvAppShellState::instrumentMenu() const
{
    const AppSettings& s = settings().settings();
    const QvStrings texts(s.language);
    std::vector<InstrumentEntry> entries;
    // A patch outside kInstrumentPrograms leaves the menu without a marked entry.
    for (int program : toolbar_choices::kInstrumentPrograms)
        entries.push_back(InstrumentEntry{program, texts.labelForInstrument(program), program == s.instrumentPatch});
    return entries;
}

Pending<Done> QvAppShellState::openInstrumentPicker()
{
    if (!shellPlatform_.showInstrumentMenu)
        return Pending<Done>::completed({});
    Pending<Done> done;
    const Alive alive = alive_;
    shellPlatform_.showInstrumentMenu(instrumentMenu(), obenFaktor())
        .then([this, alive, done](const std::optional<int>& program) mutable {
            // Tests whether a choice was made, not its number: program 0 passes, a menu closed
            // without a choice does not.
            if (program && *alive) {
                settings().setInstrumentPatch(*program);
                engine_->setInstrument(*program);
            }
            // Reached without a choice and after the window is gone too, so whoever waits on the
            // result is not left hanging.
            done.complete({});
        });
    return done;
}

// ---- Audio output -------------------------------------------------------------------------------

void QvAppShellState::onAudioOutputChanged()
{
    const std::optional<AudioOutputInfo> previous = lastOutputDevice_;
    const std::optional<AudioOutputInfo> latest = services_.audioOutput.device().get();
    // Remembered before the early returns below, so the next change is compared with this device
    // even when no hint came of it.
    lastOutputDevice_ = latest;
    if (disposed())
        return;
    const AppSettings& s = settings().settings();
    if (latest && s.audioLatencyByDevice.count(QString()))
        settings().setAudioLatencyMs(QString(), 0);
    const QString deviceKey = audioOutputKey(latest);
    // Read from the settings again, since the lines above may just have changed them. The engine
    // gets the value before the hint is decided, so the compensation follows the device even when
    // there is nothing to say.
    const int latency = settings().settings().latencyMsFor(deviceKey);
    engine_->setLatencyCompensationMs(latency);

    const AudioOutputHinweis hinweis = hinweisBeimWechsel(previous, latest, latency);
    if (hinweis == AudioOutputHinweis::keiner)
        return;
    // Only a new hint clears the message on show; a device change without one leaves it alone.
    if (shellPlatform_.hideWindowMessage)
        shellPlatform_.hideWindowMessage();
    const Alive alive = alive_;
    // Name and latency are copied into the maker because it may run much later, when another
    // device is active. They still describe the change that caused the hint.
    postMessage([this, alive, hinweis, name = latest->name, latency](const QvStrings& texts) {
        return WindowMessage{.text = hinweis == AudioOutputHinweis::ausgleichAktiv
                                          ? texts.audioLatencyActiveHint(name, latency)
                                          : texts.audioBluetoothHint(name),
                              .dauer = kDeviceHintTime,
                              .aktion = texts.audioBluetoothHintAction(),
                              .onAction = [this, alive] {
                                  // The action can be triggered long after the message was made.
                                  // The active tab is looked up at that moment, not when the
                                  // device changed.
                                  if (!*alive)
                                      return;
                                  services_.dialogs.showSettingsDialog(&aktiv().songInfoBus,
                                                                      &aktiv().printModeController, &midi(),
                                                                      SettingsDialogPage::audio);
                              }};
    });
}

void QvAppShellState::onAudioUnavailable()
{
    // A change back to false passes silently.
    if (!disposed() && engine_->unavailable().get())
        postMessage([](const QvStrings& texts) { return WindowMessage{.text = texts.audioUnavailable()}; });
}

void QvAppShellState::onSoundFontMissing()
{
    const MissingSoundFont& missing = engine_->missingSoundFont().get();
    if (disposed() || missing.path.isEmpty())
        return;
    // Captures a copy although missing is a reference: a message held back outlives this call and
    // must not depend on what the engine stores there next.
    postMessage([missing](const QvStrings& texts) {
        return WindowMessage{.text = missing.builtInPlays ? texts.chosenSoundFontMissing(missing.path)
                                                           : texts.soundFontMissing(missing.path)};
    });
}

// ---- Update hint --------------------------------------------------------------------------------

void QvAppShellState::onUpdateChanged()
{
    // A running timer blocks a second one, so repeated notifications do not start parallel counts.
    if (disposed() || !update_ || !update_->hintPending() || hinweisTimer_)
        return;
    hinweisTimer_ = scheduler().every(1s, [this] { updateHinweisVersuch(); });
}

// The dialog opens only after three undisturbed ticks in a row, about three seconds. With free,
// free, busy, free, free, free the count goes 1, 2, 0, 1, 2, and the sixth tick opens it.
void QvAppShellState::updateHinweisVersuch()
{
    if (disposed() || !update_ || !update_->hintPending()) {
        hinweisTimer_.reset();
        return;
    }
    if (updateDialogOffen_ || dialogOnTop()) {
        hinweisTicks_ = 0;
        return;
    }
    if (++hinweisTicks_ < 3)
        return;
    hinweisTicks_ = 0;
    // Cancelling the timer that runs this tick: its callback is not touched after the cancel.
    afterFrame([this] { hinweisTimer_.reset(); });
    update_->markAutoShown();
    updateOeffnen(false);
}

// Only one update dialog is open at a time: a second call returns completed at once and does not
// start a check either. Otherwise the result completes after the dialog and any installation that
// follows from it.
Pending<Done> QvAppShellState::updateOeffnen(bool pruefen)
{
    if (!update_ || updateDialogOffen_)
        return Pending<Done>::completed({});
    updateDialogOffen_ = true;
    if (pruefen)
        update_->checkNow();
    Pending<Done> done;
    const Alive alive = alive_;
    services_.dialogs.showUpdateDialog(*update_).then([this, alive, done](bool install) mutable {
        if (!*alive) {
            done.complete({});
            return;
        }
        // Cleared before the installation starts, because updateInstallieren() reopens the dialog
        // when the installer fails to start, and a flag still set would turn that call away.
        updateDialogOffen_ = false;
        if (!install) {
            done.complete({});
            return;
        }
        updateInstallieren().then([done](const Done&) mutable { done.complete({}); });
    });
    return done;
}

Pending<Done> QvAppShellState::updateInstallieren()
{
    if (!update_)
        return Pending<Done>::completed({});
    Pending<Done> done;
    const Alive alive = alive_;
    alleTabsDuerfenSchliessen().then([this, alive, done](bool allMayClose) mutable {
        // Asking the tabs may take a while, so both the window and update_ are tested again before
        // use.
        if (!*alive || !update_) {
            done.complete({});
            return;
        }
        if (!allMayClose) {
            update_->installDeclined();
            done.complete({});
            return;
        }
        update_->launchInstaller().then([this, alive, done](bool started) mutable {
            if (started) {
                qDebug().noquote() << QStringLiteral("[update] ") +
                                          QDateTime::currentDateTime().toString(Qt::ISODate) +
                                          QStringLiteral(" App beenden");
                // The program quits only once the installer is running; a failed start leaves the
                // window and its songs open.
                if (*alive && shellPlatform_.quitApp)
                    shellPlatform_.quitApp();
                done.complete({});
                return;
            }
            if (!*alive) {
                done.complete({});
                return;
            }
            // Brings the dialog back without a new check. The result waits for it, so another
            // attempt from there still belongs to the same chain.
            updateOeffnen(false).then([done](const Done&) mutable { done.complete({}); });
        });
    });
    return done;
}
