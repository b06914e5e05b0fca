#pragma once

#include "base/scheduler.h"

#include <QEasingCurve>
#include <QPointF>

#include <functional>

// The two standard cubic curves of the interface's transitions: ease-out (0, 0, 0.58, 1) and
// ease-in-out (0.42, 0, 0.58, 1). Qt's OutCubic and InOutCubic are other, steeper curves.
inline QEasingCurve qvEaseOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.0, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}

inline QEasingCurve qvEaseInOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}

// A value running from 0 to 1 over a duration, ticked through the Scheduler so that tests can step
// it by hand. The value is computed from the scheduler's clock, never accumulated, so a late tick
// cannot drift.
class QvAnimation {
public:
    using Duration = Scheduler::Duration;

    QvAnimation(Scheduler& scheduler, std::function<void()> onTick, std::function<void()> onDone = {})
        : scheduler_(scheduler), onTick_(std::move(onTick)), onDone_(std::move(onDone))
    {
    }

    // Starts from 0 at once; a running animation restarts.
    void start(Duration duration, QEasingCurve curve = QEasingCurve::Linear)
    {
        duration_ = duration;
        curve_ = curve;
        started_ = scheduler_.now();
        running_ = true;
        ticker_ = scheduler_.every(Duration(16), [this] { tick(); });
        if (duration_.count() <= 0)
            tick();
    }

    void stop()
    {
        running_ = false;
        ticker_.cancel();
    }

    bool running() const { return running_; }

    // Linear progress 0..1.
    double progress() const
    {
        if (duration_.count() <= 0)
            return running_ || finished_ ? 1.0 : 0.0;
        const double t = double((scheduler_.now() - started_).count()) / double(duration_.count());
        return t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    }

    double value() const { return curve_.valueForProgress(progress()); }

private:
    void tick()
    {
        const bool done = progress() >= 1.0;
        if (done) {
            running_ = false;
            finished_ = true;
            ticker_.cancel();
        }
        if (onTick_)
            onTick_();
        if (done && onDone_)
            onDone_();
    }

    Scheduler& scheduler_;
    std::function<void()> onTick_;
    std::function<void()> onDone_;
    Duration duration_{0};
    Duration started_{0};
    QEasingCurve curve_;
    bool running_ = false;
    bool finished_ = false;
    Scheduler::Handle ticker_;
};
