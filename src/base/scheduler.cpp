/*
 * Turns delays and intervals into parentless Qt timers that live until they fire once or their
 * handle cancels them, and reads time from a clock started at construction.
 */
#include "base/scheduler.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

struct QtScheduler::Impl {
    QElapsedTimer clock;
};

QtScheduler::QtScheduler() : impl_(std::make_unique<Impl>()) { impl_->clock.start(); }

QtScheduler::~QtScheduler() = default;

namespace {

Scheduler::Handle startTimer(std::chrono::milliseconds delay, bool repeat, std::function<void()> fn)
{
    auto* timer = new QTimer;
    timer->setSingleShot(!repeat);
    timer->setInterval(delay);
    // Turns null once the timer is deleted, so a handle outliving a fired one-shot cancels
    // nothing.
    QPointer<QTimer> guard(timer);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, repeat, fn = std::move(fn)] {
        // Deletion waits for the event loop, so this lambda and fn stay alive while fn runs.
        if (!repeat)
            timer->deleteLater();
        fn();
    });
    timer->start();
    return Scheduler::Handle([guard] {
        if (guard) {
            guard->stop();
            guard->deleteLater();
        }
    });
}

} // namespace

Scheduler::Handle QtScheduler::after(Duration delay, std::function<void()> fn)
{
    return startTimer(delay, false, std::move(fn));
}

Scheduler::Handle QtScheduler::every(Duration interval, std::function<void()> fn)
{
    return startTimer(interval, true, std::move(fn));
}

Scheduler::Duration QtScheduler::now() const
{
    return Duration(impl_->clock.elapsed());
}
