#pragma once

#include "app/help/help_views.h"

#include <QPointer>
#include <QWidget>

class AppSettingsController;
class Scheduler;
class UrlOpener;

// The window's dialogs: the help views, and the update, what's-new and about dialogs as the program
// shows them, over the window, in the interface language of the moment they open. The dialogs still
// to come answer as the stand-ins do.
class QvAppDialogs : public QvHelpDialogs {
public:
    QvAppDialogs(HelpViews& help, AppSettingsController& settings, Scheduler& scheduler, UrlOpener& opener)
        : QvHelpDialogs(help), settings_(settings), scheduler_(scheduler), opener_(opener)
    {
    }
    void setWindow(QWidget* window) { window_ = window; }

    Pending<bool> showUpdateDialog(UpdatePort& update) override;
    void showWhatsNewDialog() override;
    void showAboutDialog() override;

private:
    AppSettingsController& settings_;
    Scheduler& scheduler_;
    UrlOpener& opener_;
    QPointer<QWidget> window_;
};
