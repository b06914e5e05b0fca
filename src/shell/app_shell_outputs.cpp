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

constexpr std::chrono::milliseconds kGeraetHinweis{8000};

}  // namespace

void QvAppShellState::ausgabenAnbringen()
{
    listeners_.push_back(
        QObject::connect(&audioExportBus_, &Observable::changed, this, [this] { onAudioExportRequested(); }));
    listeners_.push_back(QObject::connect(&dienste_.audioOutput.device(), &Observable::changed, this,
                                          [this] { onAudioOutputChanged(); }));
    listeners_.push_back(
        QObject::connect(&engine_->unavailable(), &Observable::changed, this, [this] { onAudioUnavailable(); }));
    listeners_.push_back(QObject::connect(&engine_->missingSoundFont(), &Observable::changed, this,
                                          [this] { onSoundFontMissing(); }));
    if (update_)
        listeners_.push_back(QObject::connect(update_.get(), &Observable::changed, this, [this] { onUpdateChanged(); }));
}

void QvAppShellState::meldung(std::function<FensterMeldung(const QvStrings&)> machen)
{
    if (disposed() || !plattform_.meldungZeigen)
        return;
    const AppSettings& s = settings().settings();
    if (!s.languagePrompted) {
        wartendeMeldungen_.push_back(std::move(machen));
        return;
    }
    plattform_.meldungZeigen(machen(QvStrings(s.language)));
}

void QvAppShellState::wartendeMeldungenZeigen()
{
    if (wartendeMeldungen_.empty() || !settings().settings().languagePrompted)
        return;
    for (const auto& machen : std::exchange(wartendeMeldungen_, {}))
        meldung(machen);
}

// ---- Exports ----------------------------------------------------------------------------------

void QvAppShellState::onAudioExportRequested()
{
    const std::optional<AudioExportFormat> format = audioExportBus_.take();
    if (!format)
        return;
    // The export renders what the sheet handed the engine: what is typed goes into the song first.
    eingabenBeenden();
    if (*format == AudioExportFormat::midi)
        runMidiExport();
    else
        runAudioExport();
}

// Both runs: the active tab's names, the settings' project folder, the window's message bar and
// status pill, and the save dialog of the document services.
AudioExportContext QvAppShellState::exportKontext(SaveLocationPort& dialog)
{
    const Alive alive = alive_;
    const AppSettings& s = settings().settings();
    return AudioExportContext{
        .engine = *engine_,
        .dialog = dialog,
        .status = &dienste_.context.status,
        .showMessage =
            [this, alive](const QString& text, std::chrono::milliseconds dauer) {
                if (*alive)
                    meldung([text, dauer](const QvStrings&) { return FensterMeldung{.text = text, .dauer = dauer}; });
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
    auto dialog = std::make_shared<FileDialogSaveLocation>(dienste_.documents ? dienste_.documents->fileDialogs
                                                                              : nullptr);
    Pending<Done> done;
    audio_export_run::runMidiExport(exportKontext(*dialog)).then([done, dialog](const Done&) mutable {
        done.complete({});
    });
    return done;
}

Pending<Done> QvAppShellState::runAudioExport()
{
    auto dialog = std::make_shared<FileDialogSaveLocation>(dienste_.documents ? dienste_.documents->fileDialogs
                                                                              : nullptr);
    Pending<Done> done;
    audio_export_run::runAudioExport(exportKontext(*dialog)).then([done, dialog](const Done&) mutable {
        done.complete({});
    });
    return done;
}

// ---- Instrument ---------------------------------------------------------------------------------

std::vector<InstrumentEintrag> QvAppShellState::instrumentMenue() const
{
    const AppSettings& s = settings().settings();
    const QvStrings texte(s.language);
    std::vector<InstrumentEintrag> eintraege;
    for (int program : toolbar_choices::kInstrumentPrograms)
        eintraege.push_back(InstrumentEintrag{program, texte.labelForInstrument(program), program == s.instrumentPatch});
    return eintraege;
}

Pending<Done> QvAppShellState::openInstrumentPicker()
{
    if (!plattform_.instrumentMenueOeffnen)
        return Pending<Done>::completed({});
    Pending<Done> done;
    const Alive alive = alive_;
    plattform_.instrumentMenueOeffnen(instrumentMenue(), obenFaktor())
        .then([this, alive, done](const std::optional<int>& program) mutable {
            if (program && *alive) {
                settings().setInstrumentPatch(*program);
                engine_->setInstrument(*program);
            }
            done.complete({});
        });
    return done;
}

// ---- Audio output -------------------------------------------------------------------------------

void QvAppShellState::onAudioOutputChanged()
{
    const std::optional<AudioOutputInfo> vorher = letztesAusgabegeraet_;
    const std::optional<AudioOutputInfo> jetzt = dienste_.audioOutput.device().get();
    letztesAusgabegeraet_ = jetzt;
    if (disposed())
        return;
    const AppSettings& s = settings().settings();
    if (jetzt && s.audioLatencyByDevice.count(QString()))
        settings().setAudioLatencyMs(QString(), 0);
    const QString schluessel = audioOutputKey(jetzt);
    const int latenz = settings().settings().latencyMsFor(schluessel);
    engine_->setLatencyCompensationMs(latenz);

    const AudioOutputHinweis hinweis = hinweisBeimWechsel(vorher, jetzt, latenz);
    if (hinweis == AudioOutputHinweis::keiner)
        return;
    if (plattform_.meldungVerbergen)
        plattform_.meldungVerbergen();
    const Alive alive = alive_;
    meldung([this, alive, hinweis, name = jetzt->name, latenz](const QvStrings& texte) {
        return FensterMeldung{.text = hinweis == AudioOutputHinweis::ausgleichAktiv
                                          ? texte.audioLatencyActiveHint(name, latenz)
                                          : texte.audioBluetoothHint(name),
                              .dauer = kGeraetHinweis,
                              .aktion = texte.audioBluetoothHintAction(),
                              .beiAktion = [this, alive] {
                                  if (!*alive)
                                      return;
                                  dienste_.dialogs.showSettingsDialog(&aktiv().songInfoBus,
                                                                      &aktiv().printModeController, &midi(),
                                                                      SettingsDialogPage::audio);
                              }};
    });
}

void QvAppShellState::onAudioUnavailable()
{
    if (!disposed() && engine_->unavailable().get())
        meldung([](const QvStrings& texte) { return FensterMeldung{.text = texte.audioUnavailable()}; });
}

void QvAppShellState::onSoundFontMissing()
{
    const MissingSoundFont& missing = engine_->missingSoundFont().get();
    if (disposed() || missing.path.isEmpty())
        return;
    meldung([missing](const QvStrings& texte) {
        return FensterMeldung{.text = missing.builtInPlays ? texte.chosenSoundFontMissing(missing.path)
                                                           : texte.soundFontMissing(missing.path)};
    });
}

// ---- Update hint --------------------------------------------------------------------------------

void QvAppShellState::onUpdateChanged()
{
    if (disposed() || !update_ || !update_->hintPending() || hinweisTimer_)
        return;
    hinweisTimer_ = scheduler().every(1s, [this] { updateHinweisVersuch(); });
}

void QvAppShellState::updateHinweisVersuch()
{
    if (disposed() || !update_ || !update_->hintPending()) {
        hinweisTimer_.reset();
        return;
    }
    if (updateDialogOffen_ || dialogLiegtOben()) {
        hinweisTicks_ = 0;
        return;
    }
    if (++hinweisTicks_ < 3)
        return;
    hinweisTicks_ = 0;
    // Cancelling the timer that runs this tick: its callback is not touched after the cancel.
    nachFrame([this] { hinweisTimer_.reset(); });
    update_->markAutoShown();
    updateOeffnen(false);
}

Pending<Done> QvAppShellState::updateOeffnen(bool pruefen)
{
    if (!update_ || updateDialogOffen_)
        return Pending<Done>::completed({});
    updateDialogOffen_ = true;
    if (pruefen)
        update_->checkNow();
    Pending<Done> done;
    const Alive alive = alive_;
    dienste_.dialogs.showUpdateDialog(*update_).then([this, alive, done](bool installieren) mutable {
        if (!*alive) {
            done.complete({});
            return;
        }
        updateDialogOffen_ = false;
        if (!installieren) {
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
    alleTabsDuerfenSchliessen().then([this, alive, done](bool duerfen) mutable {
        if (!*alive || !update_) {
            done.complete({});
            return;
        }
        if (!duerfen) {
            update_->installDeclined();
            done.complete({});
            return;
        }
        update_->launchInstaller().then([this, alive, done](bool gestartet) mutable {
            if (gestartet) {
                qDebug().noquote() << QStringLiteral("[update] ") +
                                          QDateTime::currentDateTime().toString(Qt::ISODate) +
                                          QStringLiteral(" App beenden");
                if (*alive && plattform_.beenden)
                    plattform_.beenden();
                done.complete({});
                return;
            }
            if (!*alive) {
                done.complete({});
                return;
            }
            updateOeffnen(false).then([done](const Done&) mutable { done.complete({}); });
        });
    });
    return done;
}
