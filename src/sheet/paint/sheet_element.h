#pragma once

#include <QPointF>
#include <QRectF>

class QPainter;

// A piece of the sheet that paints itself and answers the pointer: the page, its lines and their
// bars. Plain objects, not widgets: the canvas owns the tree and paints it through one painter
// transform. Rectangles are in sheet coordinates.
class SheetElement {
public:
    virtual ~SheetElement() = default;

    const QRectF& rect() const { return rect_; }
    // Paints what lies in `exposed` (sheet coordinates); may skip whatever lies outside.
    virtual void paint(QPainter& p, const QRectF& exposed) const = 0;
    // The innermost element under the point, or null when the point is outside.
    virtual SheetElement* hitTest(const QPointF& point) { return rect_.contains(point) ? this : nullptr; }
    // The pointer moved over the element; returns the sheet area to repaint (empty for none).
    virtual QRectF pointerMoved(const QPointF& /*point*/) { return {}; }
    virtual QRectF pointerLeft() { return {}; }

protected:
    QRectF rect_;
};
