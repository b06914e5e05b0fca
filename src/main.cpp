#include "base/assets.h"
#include "base/scheduler.h"
#include "settings/app_settings_store.h"
#include "settings/preferences_store.h"
#include "shell/varnel_app.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Varnel"));
    QApplication::setApplicationName(QStringLiteral("Varnel Pro"));
    loadBundledFonts();

    QSettingsPreferencesStore preferences;
    const AppSettingsStore store(preferences);
    QtScheduler scheduler;
    VarnelApp root(store.load(), [&store](const AppSettings& s) { store.save(s); }, scheduler);
    root.frame()->show();
    return QApplication::exec();
}
