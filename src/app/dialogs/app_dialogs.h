#pragma once

#include "app/help/help_views.h"

#include <QPointer>
#include <QWidget>

class AppSettingsController;
class AudioOutputDevicePort;
class Scheduler;
class StatusOverlayController;
class UrlOpener;

namespace settings_dialog {
class SettingsPicks;
}

// The window's dialogs: the help views, and the update, what's-new, about and settings dialogs as the
// program shows them, over the window, in the interface language of the moment they open (the
// settings dialog follows the language while it is open). The dialogs still to come answer as the
// stand-ins do.
class QvAppDialogs : public QvHelpDialogs {
public:
    QvAppDialogs(HelpViews& help, AppSettingsController& settings, Scheduler& scheduler, UrlOpener& opener)
        : QvHelpDialogs(help), settings_(settings), scheduler_(scheduler), opener_(opener)
    {
    }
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
        return dialog == WindowDialog::update || dialog == WindowDialog::whatsNew || dialog == WindowDialog::about
               || dialog == WindowDialog::settings || QvHelpDialogs::offers(dialog);
    }

    Pending<bool> showUpdateDialog(UpdatePort& update) override;
    void showWhatsNewDialog() override;
    void showAboutDialog() override;
    // One settings dialog at a time: asked again while it is open, it stays as it is.
    void showSettingsDialog(SongInfoBus* songInfoBus, PrintModeController* printMode, MidiInputPort* midi,
                            SettingsDialogPage initialPage) override;

private:
    AppSettingsController& settings_;
    Scheduler& scheduler_;
    UrlOpener& opener_;
    QPointer<QWidget> window_;
    StatusOverlayController* status_ = nullptr;
    AudioOutputDevicePort* output_ = nullptr;
    settings_dialog::SettingsPicks* picks_ = nullptr;
    bool settingsOpen_ = false;
};
