#pragma once

#include "base/pending.h"
#include "base/value.h"

#include <QString>

#include <optional>

class AppSettingsController;
class AudioEnginePort;
class FileDialogPort;
class PresetStore;
class StatusOverlayController;

namespace settings_dialog {

// The folder and file choices of the General and Audio tabs: each opens the platform's dialog where the Part of
// the program it serves starts, and stores what was chosen through the settings. A cancelled dialog
// stores nothing. Each completes when its dialog has answered.
class SettingsPicks {
public:
    SettingsPicks(AppSettingsController& settings, FileDialogPort& dialogs, const PresetStore& presets)
        : settings_(settings), dialogs_(dialogs), presets_(presets)
    {
    }

    // Opens at the current project folder; the folder is stored without a bookmark.
    Pending<Done> chooseProjectFolder();
    // Opens at the current presets folder; the folder is stored with its bookmark.
    Pending<Done> choosePresetsFolder();
    // Opens in the presets folder (made when missing) for one song file; the file is stored with its
    // bookmark as the start preset. The startup mode stays as it is.
    Pending<Done> chooseStartPreset();

    // The engine that proves a SoundFont before it is stored, and the pill that says when one
    // fails. Without an engine a chosen file is stored untried.
    void setSound(AudioEnginePort* engine, StatusOverlayController* status);
    // Opens beside the current SoundFont for one .sf2 file. The engine loads it first: the file is
    // stored only when it plays; otherwise the pill says so and the previous sound stays.
    Pending<Done> chooseSoundFont();
    // Back to the program's own bank, on the same terms.
    void resetSoundFont();
    // What went wrong with the last SoundFont tried, or that the chosen file is missing while the
    // built-in sound plays in its place, for the Audio tab to show under its row; none once one
    // loads.
    const Value<std::optional<QString>>& soundFontProblem() const { return soundFontProblem_; }
    // A new opening of the dialog starts without the old one's problem; a missing file still is.
    void forgetSoundFontProblem();

private:
    // The engine's answer to the file (empty: the program's own bank); stored when it loads.
    void trySoundFont(const QString& path);
    // That the file of the setting is missing, while the engine says so; none else.
    std::optional<QString> missingChoice() const;
    void followMissingSoundFont();

    AppSettingsController& settings_;
    FileDialogPort& dialogs_;
    const PresetStore& presets_;
    AudioEnginePort* engine_ = nullptr;
    StatusOverlayController* status_ = nullptr;
    Value<std::optional<QString>> soundFontProblem_;
    // The problem shown is that of missingChoice().
    bool showsMissing_ = false;
};

} // namespace settings_dialog
