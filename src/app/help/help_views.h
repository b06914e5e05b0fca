#pragma once

#include "base/pending.h"
#include "shell/stand_in_dialogs.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class AppSettingsController;
class HelpController;
class Scheduler;

// The help window, the tour and the compass slides as the main window opens them: over the window
// they are attached to, in the interface language of the moment they open.
class HelpViews {
public:
    HelpViews(AppSettingsController& settings, Scheduler& scheduler) : settings_(settings), scheduler_(scheduler) {}

    // The window the views open over and the help controller the tour finds its areas through.
    void attach(QWidget* host, HelpController* help);

    Pending<Done> showHelpBrowser(const std::optional<QString>& openId);
    // Without a controller, the window's.
    Pending<Done> showTutorial(HelpController* help);
    // The compass slides, with the keys of the note-input scheme in the settings.
    void showKompassHelp();

    // A help window or the tour lies over the window.
    static bool overlayOpen(const QWidget* host);

private:
    AppSettingsController& settings_;
    Scheduler& scheduler_;
    QPointer<QWidget> host_;
    QPointer<HelpController> help_;
};

// The window's dialogs: the help views are real; the dialogs still to come answer as the stand-ins do.
class QvHelpDialogs : public StandInDialogs {
public:
    explicit QvHelpDialogs(HelpViews& views) : views_(views) {}
    bool offers(WindowDialog dialog) const override
    {
        return dialog == WindowDialog::helpBrowser || dialog == WindowDialog::tutorial || StandInDialogs::offers(dialog);
    }
    Pending<Done> showHelpBrowser(const std::optional<QString>& openId) override
    {
        return views_.showHelpBrowser(openId);
    }
    Pending<Done> showTutorial(HelpController* help) override { return views_.showTutorial(help); }
    void showKompassHelp() override { views_.showKompassHelp(); }

private:
    HelpViews& views_;
};
