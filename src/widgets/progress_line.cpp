/*
 * Paints a thin bar that shows either a known fraction or, without a value, a segment whose place
 * is computed from the scheduler's clock at each paint. setValue, showEvent and hideEvent all go
 * through updateTicker, so the repaint timer runs only while the bar is visible and has no value.
 */
#include "widgets/progress_line.h"

#include "theme/qv_colors.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

QvProgressLine::QvProgressLine(Scheduler& scheduler, QWidget* parent) : QWidget(parent), scheduler_(scheduler)
{
    setFixedHeight(4);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void QvProgressLine::setValue(std::optional<double> value)
{
    if (value)
        value = std::clamp(*value, 0.0, 1.0);
    if (value == value_)
        return;
    value_ = value;
    updateTicker();
    update();
}

QRectF QvProgressLine::filledRect() const
{
    const double w = width();
    if (value_)
        return {0.0, 0.0, w * *value_, double(height())};
    // A third of the width sweeping from beyond the left edge to beyond the right one.
    const double phase = double(scheduler_.now().count() % cycle.count()) / double(cycle.count());
    const double segment = w / 3.0;
    // At width 120 the segment is 40 wide and left runs from -40 to 120, so half a cycle in it
    // covers 40 to 80; the intersection below trims what lies beyond the edges.
    const double left = -segment + phase * (w + segment);
    return QRectF(left, 0.0, segment, double(height())).intersected(QRectF(rect()));
}

void QvProgressLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QColor track = QvColors::accent();
    track.setAlphaF(0.18f);
    const double r = height() / 2.0;
    p.setBrush(track);
    p.drawRoundedRect(QRectF(rect()), r, r);
    p.setBrush(QvColors::accent());
    p.drawRoundedRect(filledRect(), r, r);
}

void QvProgressLine::showEvent(QShowEvent*)
{
    updateTicker();
}

void QvProgressLine::hideEvent(QHideEvent*)
{
    updateTicker();
}

void QvProgressLine::updateTicker()
{
    const bool wanted = !value_ && isVisible();
    if (wanted && !ticker_.active())
        ticker_ = scheduler_.every(Scheduler::Duration(16), [this] { update(); });
    else if (!wanted)
        ticker_.cancel();
}
