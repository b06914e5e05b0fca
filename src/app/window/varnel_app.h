#pragma once

#include "base/animation.h"
#include "settings/app_settings.h"
#include "shell/app_context.h"
#include "theme/qv_theme.h"

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

class AppSettingsController;
class FileOpenHost;
class QLabel;
class QvAppShell;
class SplashGate;
class QvTooltipBounds;
class StatusOverlayController;
class WindowBufferWarmup;

// The size the window opens at where the screen has room for it.
inline constexpr QSize kFirstWindowSize{1400, 900};
// What the window system adds around a window, at most as far as is usual: a title bar and a frame.
inline constexpr QSize kWindowSystemFrame{16, 48};
// The size the window opens at on a screen with this free area (in the screen's logical pixels,
// without its panels): the preferred size, made smaller where the area and the window system's
// frame around the window would not hold it.
QSize firstWindowSize(const QRect& available);

// The application's window before anything is inside it: titled and sized, its native surface made
// and its drawing buffer being readied. Made as early as the start allows, it has the display server
// prepare its side of the window while the fonts load and the views are built.
class VarnelAppWindow {
public:
    VarnelAppWindow();
    ~VarnelAppWindow();
    VarnelAppWindow(VarnelAppWindow&&) noexcept;

private:
    friend class VarnelApp;
    std::unique_ptr<QWidget> frame_;
    std::unique_ptr<WindowBufferWarmup> buffer_;
};

// The root of the interface: owns the settings controller (whose construction applies the scheme,
// the chord colours and the chord-symbol flags before any view is built) and the status-pill
// controller, and builds the application frame — the window titled "Varnel Pro" in the theme of the
// active scheme, whose home is the splash gate over the main window. Every accepted settings change
// re-applies the theme, cross-fading over 200 ms.
class VarnelApp : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds themeTransition{200};
    using SaveFn = std::function<void(const AppSettings&)>;

    VarnelApp(const AppSettings& loaded, SaveFn save, Scheduler& scheduler, QObject* parent = nullptr,
              FileOpenHost* fileOpenHost = nullptr);
    // Builds into a window made beforehand.
    VarnelApp(VarnelAppWindow window, const AppSettings& loaded, SaveFn save, Scheduler& scheduler,
              QObject* parent = nullptr, FileOpenHost* fileOpenHost = nullptr);
    ~VarnelApp() override;

    AppSettingsController& settings() { return *settings_; }
    StatusOverlayController& status() { return *status_; }
    AppContext& context() { return *context_; }
    QWidget* frame() const { return frame_; }
    SplashGate* gate() const { return gate_; }
    // The main window beneath the splash: made after the first frame, or here when asked for first.
    QvAppShell* shell();
    const QvTheme& theme() const { return theme_; }
    int frameBuilds() const { return frameBuilds_; }

private:
    void rebuildFrame();

    Scheduler& scheduler_;
    std::unique_ptr<StatusOverlayController> status_;
    std::unique_ptr<AppSettingsController> settings_;
    std::unique_ptr<AppContext> context_;
    QPointer<QWidget> frame_;
    SplashGate* gate_ = nullptr;
    QvAppShell* shell_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    QvTheme theme_;
    int frameBuilds_ = 0;
    QLabel* crossFade_ = nullptr;
    QvAnimation fade_;
    std::unique_ptr<QvTooltipBounds> tooltips_;
};
