/*
 * Opens the help browser, the tour and the slides over the attached window, handing on the
 * scheduler and what they need from the settings as they stand at the call. Without a window
 * nothing opens, and a pending result is complete at once.
 */
#include "app/help/help_views.h"

#include "app/help/help_browser_view.h"
#include "app/help/tutorial_view.h"
#include "i18n/qv_strings.h"
#include "settings/app_settings_controller.h"
#include "shell/help/help_mode.h"
#include "widgets/help_slideshow.h"

void HelpViews::attach(QWidget* host, HelpController* help)
{
    host_ = host;
    help_ = help;
}

Pending<Done> HelpViews::showHelpBrowser(const std::optional<QString>& openId)
{
    if (!host_)
        return Pending<Done>::completed({});
    // The leading :: picks the free function, which the member of the same name would hide.
    return ::showHelpBrowser(host_, scheduler_, settings_.settings().language, openId);
}

Pending<Done> HelpViews::showTutorial(HelpController* help)
{
    if (!host_)
        return Pending<Done>::completed({});
    return ::showTutorial(host_, scheduler_, settings_, help ? help : help_.data());
}

void HelpViews::showKompassHelp()
{
    if (!host_)
        return;
    const AppSettings& s = settings_.settings();
    const QvStrings strings(s.language);
    showHelpSlideshow(host_, scheduler_, strings.kompassHelpHeader(), kompassHelpSlides(strings, s.noteInputScheme));
}

bool HelpViews::overlayOpen(const QWidget* host)
{
    if (!host)
        return false;
    for (const QWidget* w : host->findChildren<HelpBrowserOverlay*>()) {
        if (w->isVisible())
            return true;
    }
    // Visibility decides, because a closed tour is hidden first and stays a child until its
    // deferred deletion.
    for (const QWidget* w : host->findChildren<TutorialLayer*>()) {
        if (w->isVisible())
            return true;
    }
    return false;
}
