#include "app/window/varnel_app.h"

#include "settings/app_settings_controller.h"
#include "app/window/app_shell.h"
#include "app/window/splash_gate.h"
#include "app/window/window_buffer_warmup.h"
#include "base/status_overlay_controller.h"
#include "widgets/app_theme.h"
#include "widgets/tooltip_bounds.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

QSize firstWindowSize(const QRect& available)
{
    const QSize room = (available.size() - kWindowSystemFrame).expandedTo(QSize(0, 0));
    return kFirstWindowSize.boundedTo(room);
}

VarnelAppWindow::VarnelAppWindow() : frame_(std::make_unique<QWidget>())
{
    frame_->setAttribute(Qt::WA_DeleteOnClose, false);
    frame_->setWindowTitle(QStringLiteral("Varnel Pro"));
    // On a laptop's screen the preferred size would put the status line and the bottom of the sheet
    // below the screen's edge.
    const QScreen* screen = QGuiApplication::primaryScreen();
    frame_->resize(screen ? firstWindowSize(screen->availableGeometry()) : kFirstWindowSize);
    buffer_ = std::make_unique<WindowBufferWarmup>(frame_.get());
}

VarnelAppWindow::~VarnelAppWindow() = default;
VarnelAppWindow::VarnelAppWindow(VarnelAppWindow&&) noexcept = default;

VarnelApp::VarnelApp(const AppSettings& loaded, SaveFn save, Scheduler& scheduler, QObject* parent,
                     FileOpenHost* fileOpenHost)
    : VarnelApp(VarnelAppWindow(), loaded, std::move(save), scheduler, parent, fileOpenHost)
{
}

VarnelApp::VarnelApp(VarnelAppWindow window, const AppSettings& loaded, SaveFn save, Scheduler& scheduler,
                     QObject* parent, FileOpenHost* fileOpenHost)
    : QObject(parent),
      scheduler_(scheduler),
      status_(std::make_unique<StatusOverlayController>(scheduler)),
      settings_(std::make_unique<AppSettingsController>(loaded, std::move(save))),
      fade_(scheduler,
            [this] {
                if (crossFade_)
                    static_cast<QGraphicsOpacityEffect*>(crossFade_->graphicsEffect())->setOpacity(1.0 - fade_.value());
            },
            [this] {
                if (crossFade_) {
                    crossFade_->deleteLater();
                    crossFade_ = nullptr;
                }
            })
{
    context_ = std::make_unique<AppContext>(AppContext{*settings_, *status_, scheduler_, fileOpenHost});
    // Numbers and dates of the frame stay in one locale whatever the interface language.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    frame_ = window.frame_.release();
    tooltips_ = std::make_unique<QvTooltipBounds>(frame_);
    // The theme comes before the views: each is polished once, under the style sheet it keeps.
    rebuildFrame();
    auto* layout = new QVBoxLayout(frame_);
    layout->setContentsMargins(0, 0, 0, 0);
    gate_ = new SplashGate(scheduler_, frame_);
    layout->addWidget(gate_);
    // The first frame is the splash alone: the main window beneath it is made once that frame is on
    // the screen, while the splash still shows, rather than before the window can appear.
    gate_->firstFrame().then([this, alive = std::weak_ptr<bool>(alive_)](const Done&) {
        if (alive.lock())
            shell();
    });

    connect(settings_.get(), &Observable::changed, this, &VarnelApp::rebuildFrame);
    // Nothing speaks before the language is known but the language question itself.
    status_->setSilent(!loaded.languagePrompted);
    connect(settings_.get(), &Observable::changed, this,
            [this] { status_->setSilent(!settings_->settings().languagePrompted); });
    // The window's buffer has been readied while the theme and the views were made.
    window.buffer_->wait();
}

QvAppShell* VarnelApp::shell()
{
    if (!shell_ && gate_) {
        shell_ = new QvAppShell(*context_, gate_);
        gate_->setChild(shell_);
    }
    return shell_;
}

VarnelApp::~VarnelApp()
{
    // The splash gate completes its first frame as it goes: nothing is built for a closing window.
    alive_.reset();
    fade_.stop();
    delete frame_;
    // The settings controller goes first, then the status pill's.
    settings_.reset();
    status_->dispose();
    status_.reset();
}

void VarnelApp::rebuildFrame()
{
    ++frameBuilds_;
    const QvTheme next = QvTheme::forActiveScheme();
    if (frameBuilds_ > 1 && next == theme_)
        return;
    // A snapshot of the old look fades out over the new one: the theme changes in one step
    // underneath, and the eye sees a 200 ms transition.
    if (frameBuilds_ > 1 && frame_ && frame_->isVisible() && !frame_->size().isEmpty()) {
        if (crossFade_)
            crossFade_->deleteLater();
        crossFade_ = new QLabel(frame_);
        crossFade_->setAttribute(Qt::WA_TransparentForMouseEvents);
        crossFade_->setPixmap(frame_->grab());
        crossFade_->setGeometry(frame_->rect());
        crossFade_->setGraphicsEffect(new QGraphicsOpacityEffect(crossFade_));
        crossFade_->show();
        crossFade_->raise();
        fade_.start(themeTransition);
    }
    theme_ = next;
    applyAppTheme(theme_);
    if (frame_)
        frame_->update();
}
