/*
 * Draws a four-way arrow cross around a centre point and gives the square it occupies; both
 * functions work from the same size constant, so rectangle and drawing stay matched.
 */
#include "sheet/paint/compass_marks.h"

#include <QPainter>
#include <QPainterPath>

QRectF compassGlyphRect(QPointF centre)
{
    const double h = kCompassGlyphSize / 2.0;
    return QRectF(centre.x() - h, centre.y() - h, kCompassGlyphSize, kCompassGlyphSize);
}

void paintCompassGlyph(QPainter& p, QPointF centre, const QColor& colour)
{
    // Half a unit inside compassGlyphRect's edge.
    const double r = kCompassGlyphSize / 2.0 - 0.5;
    const double head = 5.0;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 2.0, Qt::SolidLine, Qt::RoundCap));
    // Each shaft stops 2 short of the tips, so its round cap, reaching 1 further, stays hidden
    // under the head.
    p.drawLine(QPointF(centre.x() - r + 2.0, centre.y()), QPointF(centre.x() + r - 2.0, centre.y()));
    p.drawLine(QPointF(centre.x(), centre.y() - r + 2.0), QPointF(centre.x(), centre.y() + r - 2.0));
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // One arrow head per direction, its tip on the square's edge.
    const QPointF directions[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const QPointF& d : directions) {
        const QPointF tip = centre + d * r;
        const QPointF back = tip - d * head;
        // Perpendicular to d: for (1, 0) it is (0, 4), giving a head 5 long and 8 wide.
        const QPointF side(-d.y() * head * 0.8, d.x() * head * 0.8);
        QPainterPath arrow;
        arrow.moveTo(tip);
        arrow.lineTo(back + side);
        arrow.lineTo(back - side);
        arrow.closeSubpath();
        p.drawPath(arrow);
    }
    p.restore();
}
