/*
 * Paints one right-aligned line of text, the program's version fixed at construction, over a bar
 * background with a border along its top edge.
 */
#include "app/window/status_bar.h"

#include "model/app_version.h"
#include "theme/qv_colors.h"

#include <QPainter>

QvStatusBar::QvStatusBar(QWidget* parent) : QWidget(parent)
{
    QColor c(0x64, 0xA2, 0xFF);
    c.setAlphaF(0.7f);
    item_ = {app_version::productAndVersion(), c};
    setFixedHeight(barHeight);
}

void QvStatusBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QvColors::barBg());
    p.setPen(QvColors::border());
    // Half a pixel down is the centre of the top pixel row.
    p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
    QFont f(QStringLiteral("IBM Plex Mono"));
    f.setPixelSize(10);
    p.setFont(f);
    p.setPen(item_.color);
    p.drawText(rect().adjusted(12, 0, -12, 0), Qt::AlignRight | Qt::AlignVCenter, item_.text);
}
