/*
 * Draws a compact tick box by hand and reports clicks without altering its own state. A click
 * passes the opposite of value_ to the callback, and the tick changes only once setValue is
 * called. Hovering and setValue store a flag and schedule a repaint, and paintEvent derives the
 * whole look from value_, hovered_ and the enabled state.
 */
#include "widgets/check_box.h"

#include "theme/qv_colors.h"

#include <QPainter>

QvCheckBox::QvCheckBox(bool value, std::function<void(bool)> onChanged, QWidget* parent)
    : QAbstractButton(parent), value_(value), onChanged_(std::move(onChanged))
{
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Without a callback nobody could answer a click, so the box starts disabled and is drawn
    // under the veil.
    setEnabled(static_cast<bool>(onChanged_));
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (onChanged_)
            onChanged_(!value_);
    });
}

void QvCheckBox::setValue(bool value)
{
    if (value_ == value)
        return;
    value_ = value;
    update();
}

void QvCheckBox::enterEvent(QEnterEvent*)
{
    hovered_ = true;
    update();
}

void QvCheckBox::leaveEvent(QEvent*)
{
    hovered_ = false;
    update();
}

void QvCheckBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double side = 16.0;
    const QRectF box((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    if (hovered_ && isEnabled()) {
        p.setPen(Qt::NoPen);
        p.setBrush(QvColors::overlay(0.08));
        p.drawEllipse(box.center(), side * 0.85, side * 0.85);
    }
    const std::optional<QvBorderSide> border = QvColors::checkboxSide().forState(value_);
    p.setPen(border ? QPen(border->color, border->width) : QPen(Qt::NoPen));
    p.setBrush(value_ ? QvColors::checkboxFill() : QColor(Qt::transparent));
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    if (value_) {
        QPen tick(QvColors::text(), 1.8);
        tick.setCapStyle(Qt::RoundCap);
        tick.setJoinStyle(Qt::RoundJoin);
        p.setPen(tick);
        p.setBrush(Qt::NoBrush);
        const QPointF o = box.topLeft();
        p.drawPolyline(QPolygonF{o + QPointF(3.6, 8.4), o + QPointF(6.8, 11.4), o + QPointF(12.4, 4.8)});
    }
    // Painted last so that the half-opaque panel colour fades border, fill and tick together.
    if (!isEnabled()) {
        QColor veil = QvColors::panelBg();
        veil.setAlphaF(0.5f);
        p.fillRect(rect(), veil);
    }
}
