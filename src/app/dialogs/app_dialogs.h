#pragma once

#include "app/help/help_views.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class AppSettingsController;
class AudioOutputDevicePort;
class BackgroundWork;
class Scheduler;
class StatusOverlayController;
class UrlOpener;

namespace settings_dialog {
class SettingsPicks;
}

// The window's dialogs: the help views; the song header, shortcuts, reverb and start-question
// dialogs; the update, what's-new, about and settings dialogs; the harmony analysis and the
// arrangement check; as the program shows them, over the window, in the interface language of the
// moment they open (the settings, shortcuts and reverb dialogs follow the settings while they are
// open). The dialogs still to come answer as the stand-ins do.
class QvAppDialogs : public QvHelpDialogs {
public:
    // The analyses run on work of their own unless work is given.
    QvAppDialogs(HelpViews& help, AppSettingsController& settings, Scheduler& scheduler, UrlOpener& opener,
                 BackgroundWork* work = nullptr);
    ~QvAppDialogs() override;
    void setWindow(QWidget* window) { window_ = window; }
    // What the settings dialog uses besides the settings: the status pill, the output device and
    // the folder choices. Each may be none.
    void setSettingsServices(StatusOverlayController* status, AudioOutputDevicePort* output,
                             settings_dialog::SettingsPicks* picks)
    {
        status_ = status;
        output_ = output;
        picks_ = picks;
    }

    bool offers(WindowDialog dialog) const override
    {
        switch (dialog) {
        case WindowDialog::settings:
        case WindowDialog::shortcuts:
        case WindowDialog::reverb:
        case WindowDialog::songHeader:
        case WindowDialog::update:
        case WindowDialog::whatsNew:
        case WindowDialog::about:
        case WindowDialog::harmonyAnalysis:
        case WindowDialog::arrangementCheck:
        case WindowDialog::lyricsEditor: return true;
        default: return QvHelpDialogs::offers(dialog);
        }
    }

    Pending<Done> showHeaderSettingsDialog(const Song& song, std::function<void(const Song&)> onChange,
                                           std::function<void(const QString&)> onRefused,
                                           bool useInternationalNoteNames) override;
    void showLanguagePickerDialog(AppSettingsController& settings) override;
    Pending<NewSongTitleAnswer> showNewSongTitleDialog() override;
    void showReverbDialog() override;
    void showShortcutsDialog() override;
    Pending<std::optional<StartViewChoice>> showStartViewDialog() override;
    Pending<bool> showUpdateDialog(UpdatePort& update) override;
    void showWhatsNewDialog() override;
    void showAboutDialog() override;
    // One settings dialog at a time: asked again while it is open, it stays as it is.
    void showSettingsDialog(SongInfoBus* songInfoBus, PrintModeController* printMode, MidiInputPort* midi,
                            SettingsDialogPage initialPage) override;
    Pending<std::optional<Song>> showHarmonyAnalysisDialog(AudioEnginePort* engine, const Song& song) override;
    Pending<std::vector<int>> showArrangementCheckDialog(const Song& song) override;
    Pending<std::optional<LyricsEditorResult>> showLyricsEditor(const LyricsEditorInput& input) override;

private:
    // The window to open over, or none while it is hidden: a window on its way out hides itself
    // before it lets go of its children, and a dialog made then would be made inside the teardown.
    QWidget* host() const;

    AppSettingsController& settings_;
    Scheduler& scheduler_;
    UrlOpener& opener_;
    std::unique_ptr<BackgroundWork> ownWork_;
    BackgroundWork& work_;
    QPointer<QWidget> window_;
    StatusOverlayController* status_ = nullptr;
    AudioOutputDevicePort* output_ = nullptr;
    settings_dialog::SettingsPicks* picks_ = nullptr;
    bool settingsOpen_ = false;
};
