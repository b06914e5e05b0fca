#pragma once

#include "base/animation.h"
#include "base/scheduler.h"

#include <QColor>

#include <functional>

// Each channel (and the alpha) a fraction t of the way from a to b.
inline QColor lookBetween(const QColor& a, const QColor& b, double t)
{
    const QColor from = a.toRgb();
    const QColor to = b.toRgb();
    const auto at = [t](float x, float y) { return double(x) + (double(y) - double(x)) * t; };
    return QColor::fromRgbF(float(at(from.redF(), to.redF())), float(at(from.greenF(), to.greenF())),
                            float(at(from.blueF(), to.blueF())), float(at(from.alphaF(), to.alphaF())));
}

// A look (a colour, or a few of them with a `lookBetween` of their own) that changes over a short
// time, linearly. A change starts from what is shown at that moment, so a change during a run
// carries on from where the run stands instead of jumping. Each tick calls onTick, for the owner to
// repaint; the ticks stop when the run ends. Not to be destroyed from within onTick.
template <class Look>
class LookFade {
public:
    LookFade(Scheduler& scheduler, Scheduler::Duration duration, Look shown, std::function<void()> onTick)
        : duration_(duration), from_(shown), to_(shown), animation_(scheduler, std::move(onTick))
    {
    }
    LookFade(const LookFade&) = delete;
    LookFade& operator=(const LookFade&) = delete;

    void fadeTo(const Look& target)
    {
        if (target == to_)
            return;
        from_ = shown();
        to_ = target;
        animation_.start(duration_);
    }

    const Look& target() const { return to_; }
    Look shown() const { return animation_.running() ? lookBetween(from_, to_, animation_.value()) : to_; }
    bool running() const { return animation_.running(); }

private:
    Scheduler::Duration duration_;
    Look from_;
    Look to_;
    QvAnimation animation_;
};
