#pragma once

#include "app/help/help_views.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class AppSettingsController;
class BackgroundWork;
class Scheduler;
class UrlOpener;

// The window's dialogs: the help views, and the update, what's-new, about, harmony analysis and
// arrangement check dialogs as the program shows them, over the window, in the interface language of
// the moment they open. The dialogs still to come answer as the stand-ins do.
class QvAppDialogs : public QvHelpDialogs {
public:
    // The analyses run on work of their own unless work is given.
    QvAppDialogs(HelpViews& help, AppSettingsController& settings, Scheduler& scheduler, UrlOpener& opener,
                 BackgroundWork* work = nullptr);
    ~QvAppDialogs() override;
    void setWindow(QWidget* window) { window_ = window; }

    bool offers(WindowDialog dialog) const override
    {
        return dialog == WindowDialog::update || dialog == WindowDialog::whatsNew || dialog == WindowDialog::about
               || dialog == WindowDialog::harmonyAnalysis || dialog == WindowDialog::arrangementCheck
               || QvHelpDialogs::offers(dialog);
    }

    Pending<bool> showUpdateDialog(UpdatePort& update) override;
    void showWhatsNewDialog() override;
    void showAboutDialog() override;
    Pending<std::optional<Song>> showHarmonyAnalysisDialog(AudioEnginePort* engine, const Song& song) override;
    Pending<std::vector<int>> showArrangementCheckDialog(const Song& song) override;

private:
    AppSettingsController& settings_;
    Scheduler& scheduler_;
    UrlOpener& opener_;
    std::unique_ptr<BackgroundWork> ownWork_;
    BackgroundWork& work_;
    QPointer<QWidget> window_;
};
