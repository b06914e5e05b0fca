#pragma once

#include "shell/dialog_port.h"

// The dialogs until they are built: every question is answered with "none" at once, every other
// dialog opens nothing. The window's start chain and its commands run through to their ends.
class StandInDialogs : public DialogPort {
public:
    // None of them: a class that implements one of the dialogs says so for it.
    bool offers(WindowDialog) const override { return false; }
    Pending<std::vector<int>> showArrangementCheckDialog(const Song&) override
    {
        return Pending<std::vector<int>>::completed({});
    }
    Pending<std::optional<Song>> showHarmonyAnalysisDialog(AudioEnginePort*, const Song&) override
    {
        return Pending<std::optional<Song>>::completed(std::nullopt);
    }
    Pending<Done> showHeaderSettingsDialog(const Song&, std::function<void(const Song&)>,
                                           std::function<void(const QString&)>, bool) override
    {
        return Pending<Done>::completed({});
    }
    void showLanguagePickerDialog(AppSettingsController&) override {}
    Pending<NewSongTitleAnswer> showNewSongTitleDialog() override
    {
        return Pending<NewSongTitleAnswer>::completed({});
    }
    void showReverbDialog() override {}
    void showSettingsDialog(SongInfoBus*, PrintModeController*, MidiInputPort*, SettingsDialogPage) override {}
    void showShortcutsDialog() override {}
    Pending<std::optional<StartViewChoice>> showStartViewDialog() override
    {
        return Pending<std::optional<StartViewChoice>>::completed(std::nullopt);
    }
    void showKompassHelp() override {}
    Pending<Done> showHelpBrowser(const std::optional<QString>&) override { return Pending<Done>::completed({}); }
    Pending<Done> showTutorial(HelpController*) override { return Pending<Done>::completed({}); }
    Pending<bool> showUpdateDialog(UpdatePort&) override { return Pending<bool>::completed(false); }
    void showWhatsNewDialog() override {}
    void showAboutDialog() override {}
    Pending<std::optional<LyricsEditorResult>> showLyricsEditor(const LyricsEditorInput&) override
    {
        return Pending<std::optional<LyricsEditorResult>>::completed(std::nullopt);
    }
};
