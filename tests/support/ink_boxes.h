#pragma once

// Boxes of ink as the collision tests compare and name them, and a device that keeps them piece by
// piece.

#include "sheet/paint/ink_extent.h"

#include <QBrush>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPen>
#include <QRectF>
#include <QTransform>

#include <cmath>
#include <string>
#include <vector>

namespace ink_boxes {

// "(left, top) - (right, bottom)", to the pixel, for a test's message.
inline std::string boxText(const QRectF& r)
{
    return "(" + std::to_string(int(std::round(r.left()))) + ", " + std::to_string(int(std::round(r.top()))) + ") - (" +
           std::to_string(int(std::round(r.right()))) + ", " + std::to_string(int(std::round(r.bottom()))) + ")";
}

// Two ink boxes that share more than a hair.
inline bool overlap(const QRectF& a, const QRectF& b)
{
    const QRectF both = a.intersected(b);
    return both.width() > 0.25 && both.height() > 0.25;
}

}  // namespace ink_boxes

namespace ink_boxes {

// A paint device that keeps the box of every path, polygon and picture painted on it apart, each
// marked with the item the test said it paints at the time: what InkExtent keeps as one box, told
// apart by item and by stroke. Ink is what InkExtent counts as ink, measured at the same resolution.
class InkPieces : public InkExtent {
public:
    struct Piece {
        QRectF box;
        int item = -1;
    };

    InkPieces() : engine_(this) {}
    InkPieces(const InkPieces&) = delete;
    InkPieces& operator=(const InkPieces&) = delete;
    QPaintEngine* paintEngine() const override { return &engine_; }

    // The item the pieces painted from now on belong to, and the width of the strips a shape wider
    // than that is cut into, each kept by its own box (0: whole shapes): a slanted beam or an arc
    // then keeps to where its ink lies. Pieces drawn turned (under a rotating transform) go to
    // `turnedItem` where one is given: a sign drawn of upright glyphs and a turned one (a time
    // signature's digits and its slash) is then kept as two items, and the room between them is seen.
    void setItem(int item, double strips = 0.0, int turnedItem = -1)
    {
        item_ = item;
        strips_ = strips;
        turnedItem_ = turnedItem;
    }
    const std::vector<Piece>& pieces() const { return pieces_; }

private:
    static bool showsOnPaper(const QBrush& brush)
    {
        if (brush.style() == Qt::NoBrush)
            return false;
        if (brush.style() != Qt::SolidPattern)
            return true;
        const QColor c = brush.color();
        return c.alpha() > 0 && c.rgb() != qRgb(255, 255, 255);
    }

    class Engine : public QPaintEngine {
    public:
        explicit Engine(InkPieces* owner) : QPaintEngine(QPaintEngine::AllFeatures), owner_(owner) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        Type type() const override { return QPaintEngine::User; }

        void drawPath(const QPainterPath& path) override
        {
            const QPainter* p = painter();
            const bool fill = showsOnPaper(p->brush());
            const bool stroke = p->pen().style() != Qt::NoPen && showsOnPaper(p->pen().brush());
            if (fill || stroke)
                addShape(path, fill, stroke);
        }
        void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
        {
            if (count <= 0)
                return;
            const QPainter* p = painter();
            const bool fill = mode != PolylineMode && showsOnPaper(p->brush());
            const bool stroke = p->pen().style() != Qt::NoPen && showsOnPaper(p->pen().brush());
            if (!fill && !stroke)
                return;
            QPainterPath path;
            path.moveTo(points[0]);
            for (int i = 1; i < count; ++i)
                path.lineTo(points[i]);
            if (mode != PolylineMode)
                path.closeSubpath();
            addShape(path, fill, stroke);
        }
        void drawPixmap(const QRectF& target, const QPixmap&, const QRectF&) override { add(target, false); }
        void drawImage(const QRectF& target, const QImage&, const QRectF&, Qt::ImageConversionFlags) override
        {
            add(target, false);
        }
        void drawTiledPixmap(const QRectF& target, const QPixmap&, const QPointF&) override { add(target, false); }

    private:
        void addShape(const QPainterPath& path, bool fill, bool stroke)
        {
            const QPainter* p = painter();
            const int item = owner_->itemFor(p->combinedTransform());
            if (owner_->strips_ > 0.0 && p->opacity() > 0.0 && !p->hasClipping()) {
                QPainterPath shape;
                if (fill)
                    shape = path;
                if (stroke) {
                    QPainterPathStroker stroker(p->pen());
                    shape = shape.united(stroker.createStroke(path));
                }
                shape = p->combinedTransform().map(shape);
                const QRectF all = shape.boundingRect();
                if (all.width() > owner_->strips_) {
                    for (double x = all.left(); x < all.right(); x += owner_->strips_) {
                        QPainterPath strip;
                        strip.addRect(QRectF(x, all.top() - 1.0, owner_->strips_, all.height() + 2.0));
                        const QRectF box = shape.intersected(strip).boundingRect();
                        if (box.width() > 0.0 || box.height() > 0.0)
                            owner_->pieces_.push_back(Piece{box, item});
                    }
                    return;
                }
            }
            // Turned shapes (a drawn oval head) keep to their own outline, not the turned box of it.
            if (!p->combinedTransform().isRotating()) {
                add(path.boundingRect(), stroke);
                return;
            }
            QPainterPath shape;
            if (fill)
                shape = path;
            if (stroke) {
                QPainterPathStroker stroker(p->pen());
                shape = shape.united(stroker.createStroke(path));
            }
            QRectF box = p->combinedTransform().map(shape).boundingRect();
            if (p->hasClipping())
                box = box.intersected(p->combinedTransform().mapRect(p->clipBoundingRect()));
            if (p->opacity() > 0.0 && (box.width() > 0.0 || box.height() > 0.0))
                owner_->pieces_.push_back(Piece{box, item});
        }

        void add(QRectF box, bool stroked)
        {
            const QPainter* p = painter();
            if (p->opacity() <= 0.0)
                return;
            if (stroked) {
                const double half = p->pen().widthF() / 2.0;
                if (half > 0.0)
                    box.adjust(-half, -half, half, half);
            }
            QRectF mapped = p->combinedTransform().mapRect(box.normalized());
            if (stroked && p->pen().widthF() <= 0.0)
                mapped.adjust(-0.5, -0.5, 0.5, 0.5);
            if (p->hasClipping())
                mapped = mapped.intersected(p->combinedTransform().mapRect(p->clipBoundingRect()));
            if (mapped.width() <= 0.0 && mapped.height() <= 0.0)
                return;
            owner_->pieces_.push_back(Piece{mapped, owner_->itemFor(p->combinedTransform())});
        }

        InkPieces* owner_;
    };

    int itemFor(const QTransform& transform) const
    {
        return turnedItem_ >= 0 && transform.isRotating() ? turnedItem_ : item_;
    }

    mutable Engine engine_;
    std::vector<Piece> pieces_;
    int item_ = -1;
    int turnedItem_ = -1;
    double strips_ = 0.0;
};

}  // namespace ink_boxes
