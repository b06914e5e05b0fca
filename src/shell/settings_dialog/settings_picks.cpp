/*
 * Runs the file and folder choices of the settings dialog and stores what was chosen. Folders and
 * the start preset go straight from the dialog to the settings; a SoundFont first has to be
 * accepted by the engine. One observable text, soundFontProblem_, serves two sources, a pick that
 * failed and a stored font that is missing, and showsMissing_ records which of them it shows.
 * setSound must have run before a pick can be tested on the engine.
 */
#include "shell/settings_dialog/settings_picks.h"

#include "audio/audio_engine_port.h"
#include "base/observable.h"
#include "base/secure_bookmarks.h"
#include "base/status_overlay_controller.h"
#include "i18n/qv_strings.h"
#include "io/preset_store.h"
#include "settings/app_settings_controller.h"
#include "shell/file_dialog_port.h"

#include <QDebug>
#include <QFileInfo>
#include <QObject>

#include <optional>

namespace settings_dialog {

namespace {

// Completes `done` when the chosen path (none when cancelled) has been handed on.
Pending<Done> afterChoice(Pending<std::optional<QString>> chosen, std::function<void(const QString&)> store)
{
    Pending<Done> done;
    // The callback keeps its own handle to the answer that is returned below.
    chosen.then([done, store = std::move(store)](const std::optional<QString>& path) {
        if (path)
            store(*path);
        // Fulfilled after a cancel too, so a caller never waits in vain, and after storing, so it
        // then reads the new setting.
        fulfil(done);
    });
    return done;
}

} // namespace

Pending<Done> SettingsPicks::chooseProjectFolder()
{
    // The callback holds the controller and not this object, so it needs only the controller when
    // the answer comes.
    AppSettingsController& settings = settings_;
    return afterChoice(dialogs_.chooseFolder(settings.settings().projectFolderPath),
                       [&settings](const QString& folder) {
                           // A bookmark would only be asked for to be dropped: the project folder is
                           // kept as a path.
                           settings.setProjectFolderPath(folder);
                       });
}

Pending<Done> SettingsPicks::choosePresetsFolder()
{
    AppSettingsController& settings = settings_;
    return afterChoice(dialogs_.chooseFolder(settings.settings().presetsFolderPath),
                       [&settings](const QString& folder) {
                           settings.setPresetsFolderPath(folder, QvSecureBookmarks::create(folder));
                       });
}

Pending<Done> SettingsPicks::chooseStartPreset()
{
    const AppSettings& s = settings_.settings();
    std::optional<QString> start;
    try {
        // The callback hands the folder straight back: only its location is wanted, as the
        // dialog's starting point.
        start = presets_.withPresetsDir(s.presetsFolderPath, s.presetsFolderBookmark,
                                        [](const QString& folder) { return folder; });
    } catch (const PresetStoreError& e) {
        // The dialog still opens, where the platform likes.
        qDebug().noquote() << QStringLiteral("[PresetStore] presets folder not available: ") + e.message();
    }
    AppSettingsController& settings = settings_;
    return afterChoice(dialogs_.chooseFile({QStringLiteral("Varnel"), {QStringLiteral("vrn"), QStringLiteral("klv")}, start}),
                       [&settings](const QString& file) {
                           settings.setStartPresetPath(file, QvSecureBookmarks::create(file));
                       });
}

Pending<Done> SettingsPicks::chooseSoundFont()
{
    const std::optional<QString>& current = settings_.settings().soundFontPath;
    std::optional<QString> start;
    // The dialog starts in the folder of the current font: /a/b.sf2 gives /a.
    if (current)
        start = QFileInfo(*current).absolutePath();
    return afterChoice(dialogs_.chooseFile({QStringLiteral("SoundFont"), {QStringLiteral("sf2")}, start}),
                       [this](const QString& file) { trySoundFont(file); });
}

void SettingsPicks::resetSoundFont()
{
    // The empty path stands for no chosen font; once accepted, it is stored as none.
    trySoundFont(QString());
}

void SettingsPicks::setSound(AudioEnginePort* engine, StatusOverlayController* status)
{
    engine_ = engine;
    status_ = status;
    // The problem text is the connection's context, so the connection ends with it. Connecting
    // does not read a font already missing; forgetSoundFontProblem does.
    if (engine_)
        QObject::connect(&engine_->missingSoundFont(), &Observable::changed, &soundFontProblem_,
                         [this] { followMissingSoundFont(); });
}

std::optional<QString> SettingsPicks::missingChoice() const
{
    if (!engine_)
        return std::nullopt;
    const MissingSoundFont& missing = engine_->missingSoundFont().get();
    // Reported only while the built-in sound plays in place of the very font the settings name.
    // After another choice, or with none stored, the paths differ and the report no longer
    // applies.
    if (!missing.builtInPlays || missing.path.isEmpty() || settings_.settings().soundFontPath != missing.path)
        return std::nullopt;
    return QvStrings(settings_.settings().language).chosenSoundFontMissing(missing.path);
}

void SettingsPicks::followMissingSoundFont()
{
    const std::optional<QString> missing = missingChoice();
    // With nothing missing and no such message shown, the text may come from a failed pick and
    // must stay.
    if (!missing && !showsMissing_)
        return;
    showsMissing_ = missing.has_value();
    soundFontProblem_.set(missing);
}

void SettingsPicks::forgetSoundFontProblem()
{
    // Sets the text in every case, unlike followMissingSoundFont: a failed pick's message goes,
    // while a font still missing is named again.
    const std::optional<QString> missing = missingChoice();
    showsMissing_ = missing.has_value();
    soundFontProblem_.set(missing);
}

void SettingsPicks::trySoundFont(const QString& path)
{
    // From here on the text belongs to this attempt, so a notice that nothing is missing will not
    // wipe its error.
    showsMissing_ = false;
    if (engine_) {
        // A returned text means failure: the message is shown and the stored path stays as it was.
        // Without an engine the path is stored untested.
        if (const std::optional<QString> error = engine_->useSoundFont(path)) {
            qDebug().noquote() << QStringLiteral("[Settings] SoundFont not changed: ") + *error;
            const QvStrings s(settings_.settings().language);
            const QString name = path.isEmpty() ? s.settingsSoundFontNone() : QFileInfo(path).fileName();
            const QString message = s.settingsSoundFontNotLoaded(name);
            soundFontProblem_.set(message);
            if (status_)
                status_->show(message, true);
            return;
        }
    }
    soundFontProblem_.set(std::nullopt);
    settings_.setSoundFontPath(path.isEmpty() ? std::nullopt : std::optional<QString>(path));
}

} // namespace settings_dialog
