/*
 * Draws a close cross that lights up under the pointer, and a turning arc whose scheduler tick
 * runs from show to hide, advancing a step that the next paint turns into an angle.
 */
#include "app/help/help_widgets.h"

#include "theme/qv_colors.h"

#include <QPainter>

#include <utility>

HelpCloseButton::HelpCloseButton(std::function<void()> onTap, QWidget* parent)
    : QvTapArea(std::move(onTap), parent)
{
    setFixedSize(sizeHint());
}

void HelpCloseButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (hovered()) {
        p.setPen(Qt::NoPen);
        p.setBrush(QvColors::overlay(0.1));
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    QPen pen(hovered() ? QvColors::text() : QvColors::textSecondary(), 1.5);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    const QPointF c = QRectF(rect()).center();
    const double d = 4.5;
    p.drawLine(c + QPointF(-d, -d), c + QPointF(d, d));
    p.drawLine(c + QPointF(-d, d), c + QPointF(d, -d));
}

HelpBusyIndicator::HelpBusyIndicator(Scheduler& scheduler, QWidget* parent) : QWidget(parent), scheduler_(scheduler)
{
    setFixedSize(sizeHint());
}

void HelpBusyIndicator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QvColors::accent(), 3.0);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // Qt measures in sixteenths of a degree, anticlockwise from three o'clock. The negative start
    // turns the 270-degree arc clockwise: step_ 3 starts at -90 degrees, at six o'clock.
    p.drawArc(QRectF(rect()).adjusted(3, 3, -3, -3), -step_ * 30 * 16, 270 * 16);
}

void HelpBusyIndicator::showEvent(QShowEvent*)
{
    tick_ = scheduler_.every(Scheduler::Duration(80), [this] {
        // Twelve steps of 30 degrees make a full turn, so wrapping from 11 to 0 shows no jump.
        step_ = (step_ + 1) % 12;
        update();
    });
}

void HelpBusyIndicator::hideEvent(QHideEvent*)
{
    tick_.cancel();
}
