#include "base/allocator_settings.h"
#include "base/assets.h"
#include "base/pending.h"
#include "base/scheduler.h"
#include "io/file_open_channel.h"
#include "io/file_open_relay.h"
#include "io/local_file_open_host.h"
#include "settings/app_settings_store.h"
#include "settings/held_settings_save.h"
#include "settings/preferences_store.h"
#include "app/window/splash_gate.h"
#include "app/window/wordmark.h"
#include "app/window/varnel_app.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>

#include <clocale>
#include <optional>
#include <thread>

int main(int argc, char** argv)
{
    applyAllocatorSettings();
    // Fontconfig reads its configuration and the system's font caches while Qt connects to the
    // display; the fonts are loaded once both are done. The application object sets the user's
    // locale, which fontconfig's number parsing reads: set here first, it stays the same underneath.
    std::setlocale(LC_ALL, "");
    std::jthread fontLibrary(prepareFontLibrary);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Varnel"));
    QApplication::setApplicationName(QStringLiteral("Varnel Pro"));
    // The splash's logo is painted while this start checks for a running program and loads its
    // fonts; the wordmark, made early among the views, takes the finished picture.
    const std::jthread logo([] { qvLogoImage(); });
    QtScheduler scheduler;

    const QStringList files = openableFilesFromArguments(QApplication::arguments(), QDir::currentPath());
    // A start that names no files never hands over, so its window is made at once: the display
    // server's side of a new window (clearing its copy of the drawing buffer) is a good part of the
    // time to the first frame, and it is done while this start checks, loads its fonts and builds its
    // views. A start with files may end here; its window is made once it stays.
    std::optional<VarnelAppWindow> window;
    if (files.isEmpty())
        window.emplace();

    // A program of this user already running takes the files named here, and this start ends.
    LocalFileOpenHost host(files, scheduler);
    LocalSocketRelay relay(LocalSocketRelay::serverNameForUser(), scheduler);
    if (relay.start(files, [&host](const QString& path) { host.receive(path); }) ==
        FileOpenRelay::Start::handedOver)
        return 0;

    // Qt's accessibility bridge is made when the first widget is shown, and it connects to the session
    // bus and waits for the bus to answer before the window can go on. The connection is one for the
    // whole program: begun here on a thread of its own, it is made while the fonts load and the views
    // are built, and the bridge finds it ready.
    const std::jthread sessionBus([] { QDBusConnection::sessionBus(); });
    if (!window)
        window.emplace();

    // The window is made with the faces it shows; the others are loaded once it is on the screen.
    fontLibrary.join();
    loadBundledFonts(BundledFonts::firstFrame);
    QSettingsPreferencesStore preferences;
    const AppSettingsStore store(preferences);
    // The settings the start changes are written once the window is on the screen, later ones once
    // they have stood still a moment.
    HeldSettingsSave settingsSave([&store](const AppSettings& s) { store.save(s); }, scheduler);
    // Ends after the window, whose first frame may start it.
    std::jthread fontCache;
    VarnelApp root(std::move(*window), store.load(), settingsSave.saveFn(), scheduler, nullptr, &host);
    root.gate()->firstFrame().then([&settingsSave, &fontCache](const Done&) {
        settingsSave.release();
        loadBundledFonts(BundledFonts::rest);
        fontCache = std::jthread(cacheBundledFonts);
    });
    root.frame()->show();
    return QApplication::exec();
}
