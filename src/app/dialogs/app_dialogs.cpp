#include "app/dialogs/app_dialogs.h"

#include "app/dialogs/about_dialog_view.h"
#include "app/dialogs/update_dialog_view.h"
#include "app/dialogs/whats_new_dialog_view.h"
#include "i18n/qv_strings.h"
#include "settings/app_settings_controller.h"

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
