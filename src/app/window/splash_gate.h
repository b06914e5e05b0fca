#pragma once

#include "base/animation.h"
#include "base/pending.h"
#include "base/scheduler.h"

#include <QWidget>

#include <chrono>

class QGraphicsOpacityEffect;
class QvWordmark;

// The splash: the whole window in the scheme's background with the wordmark in its centre.
class SplashScreen : public QWidget {
public:
    explicit SplashScreen(QWidget* parent = nullptr);
    void setOpacity(double opacity);
    double opacity() const { return opacity_; }
    // How opaque the wordmark is drawn; it follows the splash's opacity.
    double markOpacity() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QvWordmark* mark_;
    QGraphicsOpacityEffect* markFade_;
    double opacity_ = 1.0;
};

// The home of the window: builds its child (the main window) at once beneath an opaque splash that
// takes no pointer input, keeps the splash for 3 s, fades it out over 450 ms, then completes the
// splash-done signal exactly once (also when the gate goes away early).
class SplashGate : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds showFor{3000};
    static constexpr std::chrono::milliseconds fadeFor{450};

    SplashGate(Scheduler& scheduler, QWidget* parent = nullptr);
    ~SplashGate() override;

    // Places the child beneath the splash; the gate owns it from then on.
    void setChild(QWidget* child);
    QWidget* child() const { return child_; }

    bool splashPresent() const { return splash_ != nullptr; }
    bool fadeBegun() const { return fadeBegun_; }
    SplashScreen* splash() const { return splash_; }
    const Pending<Done>& splashDone() const { return done_; }
    // Completes once the splash has drawn its first frame and it has gone to the screen (also when
    // the gate goes away first).
    const Pending<Done>& firstFrame() const { return firstFrame_; }

protected:
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void beginFade();
    void finish();
    void melde();

    Scheduler& scheduler_;
    QWidget* child_ = nullptr;
    SplashScreen* splash_ = nullptr;
    bool fadeBegun_ = false;
    Scheduler::Handle timer_;
    Scheduler::Handle firstFrameWait_;
    QvAnimation fade_;
    Pending<Done> done_;
    Pending<Done> firstFrame_;
};

// Where a view learns that the splash has gone: the signal of the nearest splash gate above it,
// or an already complete one when there is none.
struct SplashDoneScope {
    SplashDoneScope() = delete;
    static Pending<Done> of(const QWidget* widget);
    // The first frame of the nearest splash gate above the widget, or a complete one without a gate.
    static Pending<Done> firstFrameOf(const QWidget* widget);
};
