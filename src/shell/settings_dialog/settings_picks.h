#pragma once

#include "base/pending.h"

class AppSettingsController;
class FileDialogPort;
class PresetStore;

namespace settings_dialog {

// The folder and file choices of the General tab: each opens the platform's dialog where the Part of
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

private:
    AppSettingsController& settings_;
    FileDialogPort& dialogs_;
    const PresetStore& presets_;
};

} // namespace settings_dialog
