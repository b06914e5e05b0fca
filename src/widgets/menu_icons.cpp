/*
 * Draws the menu symbols as line art from fixed coordinates. paintMenuIcon() maps a design square
 * onto the target box, sets one round-ended pen and no fill, and then runs the strokes of the
 * chosen shape. Shapes that have a crossed-out twin share a helper with it. menuIcon() wraps the
 * same drawing as a callable for code that supplies painter, box and colour later.
 */
#include "widgets/menu_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <initializer_list>

namespace {

// Side of the square in which the coordinates below are given; changing it rescales every symbol.
constexpr double kDesign = 24.0;

void polyline(QPainter& p, std::initializer_list<QPointF> points)
{
    p.drawPolyline(QPolygonF(QList<QPointF>(points)));
}

void eyeShape(QPainter& p)
{
    // The curves only reach halfway to their control points, so the lids peak at y = 7.25 and
    // 16.75 and leave room for the iris from 9 to 15.
    QPainterPath eye;
    eye.moveTo(2.0, 12.0);
    eye.quadTo(12.0, 2.5, 22.0, 12.0);
    eye.quadTo(12.0, 21.5, 2.0, 12.0);
    p.drawPath(eye);
    p.drawEllipse(QPointF(12.0, 12.0), 3.0, 3.0);
}

void timerShape(QPainter& p)
{
    p.drawEllipse(QPointF(12.0, 13.5), 7.5, 7.5);
    p.drawLine(QPointF(9.5, 2.5), QPointF(14.5, 2.5));
    p.drawLine(QPointF(12.0, 13.5), QPointF(12.0, 9.0));
    p.drawLine(QPointF(18.0, 6.0), QPointF(19.5, 4.5));
}

}  // namespace

void paintMenuIcon(QPainter& p, const QRectF& box, const QColor& color, MenuIconShape shape)
{
    // An empty box would give a zero or negative scale, so nothing is drawn.
    if (box.width() <= 0.0 || box.height() <= 0.0)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(box.topLeft());
    // The pen width scales too: in a 12 × 12 box the factor is 0.5 and the 2.0 stroke comes out
    // 1.0 wide. A box that is not square stretches the symbol.
    p.scale(box.width() / kDesign, box.height() / kDesign);
    QPen pen(color, 2.0);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    // The painter may arrive with a brush set, which would fill the closed shapes.
    p.setBrush(Qt::NoBrush);
    switch (shape) {
    case MenuIconShape::arrowWest:
        p.drawLine(QPointF(19.0, 12.0), QPointF(5.0, 12.0));
        polyline(p, {{11.0, 6.0}, {5.0, 12.0}, {11.0, 18.0}});
        break;
    case MenuIconShape::arrowEast:
        p.drawLine(QPointF(5.0, 12.0), QPointF(19.0, 12.0));
        polyline(p, {{13.0, 6.0}, {19.0, 12.0}, {13.0, 18.0}});
        break;
    case MenuIconShape::close:
        p.drawLine(QPointF(6.0, 6.0), QPointF(18.0, 18.0));
        p.drawLine(QPointF(18.0, 6.0), QPointF(6.0, 18.0));
        break;
    case MenuIconShape::eye: eyeShape(p); break;
    case MenuIconShape::eyeOff:
        eyeShape(p);
        p.drawLine(QPointF(4.0, 4.0), QPointF(20.0, 20.0));
        break;
    case MenuIconShape::unfoldMoreSideways:
        polyline(p, {{9.0, 7.0}, {4.0, 12.0}, {9.0, 17.0}});
        polyline(p, {{15.0, 7.0}, {20.0, 12.0}, {15.0, 17.0}});
        break;
    case MenuIconShape::unfoldLessSideways:
        // The same chevrons as above turned round: their tips face each other at x = 9 and 15
        // instead of pointing outwards at 4 and 20.
        polyline(p, {{4.0, 7.0}, {9.0, 12.0}, {4.0, 17.0}});
        polyline(p, {{20.0, 7.0}, {15.0, 12.0}, {20.0, 17.0}});
        break;
    case MenuIconShape::timer: timerShape(p); break;
    case MenuIconShape::timerOff:
        timerShape(p);
        p.drawLine(QPointF(3.0, 3.0), QPointF(21.0, 21.0));
        break;
    case MenuIconShape::copy:
        // Only the left and top edges of the rear sheet are drawn. Without a fill the front sheet
        // hides nothing, so the covered edges have to be left out.
        polyline(p, {{4.0, 17.0}, {4.0, 3.0}, {16.0, 3.0}});
        p.drawRoundedRect(QRectF(8.0, 7.0, 12.0, 14.0), 1.5, 1.5);
        break;
    case MenuIconShape::paste:
        p.drawRoundedRect(QRectF(5.0, 4.0, 14.0, 18.0), 1.5, 1.5);
        // The clip straddles the upper edge of the board, reaching from y = 2 to 6 around the edge
        // at 4.
        p.drawRoundedRect(QRectF(9.0, 2.0, 6.0, 4.0), 1.0, 1.0);
        break;
    case MenuIconShape::bin:
        p.drawLine(QPointF(4.0, 6.0), QPointF(20.0, 6.0));
        polyline(p, {{9.0, 6.0}, {9.0, 3.5}, {15.0, 3.5}, {15.0, 6.0}});
        polyline(p, {{6.0, 6.0}, {7.0, 21.0}, {17.0, 21.0}, {18.0, 6.0}});
        p.drawLine(QPointF(10.0, 10.0), QPointF(10.0, 17.0));
        p.drawLine(QPointF(14.0, 10.0), QPointF(14.0, 17.0));
        break;
    case MenuIconShape::backspace: {
        QPainterPath key;
        key.moveTo(8.0, 5.0);
        key.lineTo(21.0, 5.0);
        key.lineTo(21.0, 19.0);
        key.lineTo(8.0, 19.0);
        key.lineTo(2.0, 12.0);
        // Closing the path draws the slanted edge from the tip back to (8, 5) and gives that
        // corner a round join instead of two loose ends.
        key.closeSubpath();
        p.drawPath(key);
        p.drawLine(QPointF(11.0, 9.0), QPointF(17.0, 15.0));
        p.drawLine(QPointF(17.0, 9.0), QPointF(11.0, 15.0));
        break;
    }
    case MenuIconShape::alignTop:
        p.drawLine(QPointF(4.0, 4.0), QPointF(20.0, 4.0));
        p.drawLine(QPointF(12.0, 20.0), QPointF(12.0, 8.0));
        polyline(p, {{8.0, 12.0}, {12.0, 8.0}, {16.0, 12.0}});
        break;
    case MenuIconShape::alignBottom:
        p.drawLine(QPointF(4.0, 20.0), QPointF(20.0, 20.0));
        p.drawLine(QPointF(12.0, 4.0), QPointF(12.0, 16.0));
        polyline(p, {{8.0, 12.0}, {12.0, 16.0}, {16.0, 12.0}});
        break;
    case MenuIconShape::scissors:
        // Two finger rings at the bottom, the blades crossing above them.
        p.drawEllipse(QPointF(6.5, 17.5), 3.0, 3.0);
        p.drawEllipse(QPointF(17.5, 17.5), 3.0, 3.0);
        // Each blade starts on the rim of its ring: (8.6, 15.4) lies 2.1 right of and 2.1 above
        // the centre, about 2.97 away against a radius of 3.
        p.drawLine(QPointF(8.6, 15.4), QPointF(18.0, 3.0));
        p.drawLine(QPointF(15.4, 15.4), QPointF(6.0, 3.0));
        break;
    case MenuIconShape::moveArrows:
        p.drawLine(QPointF(12.0, 3.0), QPointF(12.0, 21.0));
        p.drawLine(QPointF(3.0, 12.0), QPointF(21.0, 12.0));
        polyline(p, {{9.0, 6.0}, {12.0, 3.0}, {15.0, 6.0}});
        polyline(p, {{9.0, 18.0}, {12.0, 21.0}, {15.0, 18.0}});
        polyline(p, {{6.0, 9.0}, {3.0, 12.0}, {6.0, 15.0}});
        polyline(p, {{18.0, 9.0}, {21.0, 12.0}, {18.0, 15.0}});
        break;
    }
    p.restore();
}

QvMenuIcon menuIcon(MenuIconShape shape)
{
    // The shape is captured by value, so the callable stays valid after this function returns.
    return [shape](QPainter& p, const QRectF& box, const QColor& color) { paintMenuIcon(p, box, color, shape); };
}
