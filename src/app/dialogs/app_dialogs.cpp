#include "app/dialogs/app_dialogs.h"

#include "app/dialogs/about_dialog_view.h"
#include "app/dialogs/arrangement_check_dialog_view.h"
#include "app/dialogs/harmony_analysis_dialog_view.h"
#include "app/help/help_browser_view.h"
#include "base/background_work.h"
#include "app/dialogs/update_dialog_view.h"
#include "app/dialogs/whats_new_dialog_view.h"
#include "i18n/qv_strings.h"
#include "settings/app_settings_controller.h"

namespace {

std::unique_ptr<BackgroundWork> ownAnalysisWork(BackgroundWork* given)
{
    return given ? nullptr : std::make_unique<ThreadPoolWork>();
}

} // namespace

QvAppDialogs::QvAppDialogs(HelpViews& help, AppSettingsController& settings, Scheduler& scheduler, UrlOpener& opener,
                           BackgroundWork* work)
    : QvHelpDialogs(help),
      settings_(settings),
      scheduler_(scheduler),
      opener_(opener),
      ownWork_(ownAnalysisWork(work)),
      work_(work ? *work : *ownWork_)
{
}

QvAppDialogs::~QvAppDialogs() = default;

Pending<std::optional<Song>> QvAppDialogs::showHarmonyAnalysisDialog(AudioEnginePort* engine, const Song& song)
{
    if (!window_)
        return Pending<std::optional<Song>>::completed(std::nullopt);
    // The help opens above the dialog that asks for it, not under its veil.
    const QPointer<QWidget> window = window_;
    AnalysisDialogServices services{settings_, scheduler_, work_, [this, window](const QString& node) {
                                        if (window)
                                            ::showHelpBrowser(window->window(), scheduler_,
                                                              settings_.settings().language, node);
                                    }};
    return ::showHarmonyAnalysisDialog(window_, services, engine, song);
}

Pending<std::vector<int>> QvAppDialogs::showArrangementCheckDialog(const Song& song)
{
    if (!window_)
        return Pending<std::vector<int>>::completed({});
    return ::showArrangementCheckDialog(window_, AnalysisDialogServices{settings_, scheduler_, work_, {}}, song);
}

Pending<bool> QvAppDialogs::showUpdateDialog(UpdatePort& update)
{
    if (!window_)
        return Pending<bool>::completed(false);
    return ::showUpdateDialog(window_, update, settings_, scheduler_, opener_);
}

void QvAppDialogs::showWhatsNewDialog()
{
    if (window_)
        ::showWhatsNewDialog(window_, QvStrings(settings_.settings().language));
}

void QvAppDialogs::showAboutDialog()
{
    if (window_)
        ::showAboutDialog(window_, QvStrings(settings_.settings().language), opener_);
}
