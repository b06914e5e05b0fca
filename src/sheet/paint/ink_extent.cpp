/*
 * Finds out how much room a piece of painting takes without producing pixels. A QPainter opened on
 * the device passes its shapes to the engine, which decides from the current pen and brush whether
 * they leave ink, maps their box to device coordinates and unites it with what was found before.
 * The box only ever grows, so each separate measurement needs a fresh device.
 */
#include "sheet/paint/ink_extent.h"

#include <QBrush>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QTransform>

#include <algorithm>
#include <climits>

namespace {

// Gradients, patterns and textures count as ink whatever their colours. rgb() leaves out the
// alpha, so half transparent white counts as white too.
bool showsOnPaper(const QBrush& brush)
{
    if (brush.style() == Qt::NoBrush)
        return false;
    if (brush.style() != Qt::SolidPattern)
        return true;
    const QColor c = brush.color();
    return c.alpha() > 0 && c.rgb() != qRgb(255, 255, 255);
}

}  // namespace

class InkExtent::Engine : public QPaintEngine {
public:
    Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // Nothing is stored here because each drawing call reads pen, brush, transform and clip from
    // the painter itself.
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }

    void drawPath(const QPainterPath& path) override
    {
        const QPainter* p = painter();
        const bool fill = showsOnPaper(p->brush());
        const bool stroke = p->pen().style() != Qt::NoPen && showsOnPaper(p->pen().brush());
        if (!fill && !stroke)
            return;
        add(path.boundingRect(), stroke);
    }

    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        if (count <= 0)
            return;
        const QPainter* p = painter();
        // A polyline is open and has no inside, so a brush set on the painter leaves no ink for
        // it.
        const bool fill = mode != PolylineMode && showsOnPaper(p->brush());
        const bool stroke = p->pen().style() != Qt::NoPen && showsOnPaper(p->pen().brush());
        if (!fill && !stroke)
            return;
        double left = points[0].x();
        double right = left;
        double top = points[0].y();
        double bottom = top;
        for (int i = 1; i < count; ++i) {
            left = std::min(left, points[i].x());
            right = std::max(right, points[i].x());
            top = std::min(top, points[i].y());
            bottom = std::max(bottom, points[i].y());
        }
        add(QRectF(QPointF(left, top), QPointF(right, bottom)), stroke);
    }

    // Pictures count with their whole target, since their pixels are not looked at.
    void drawPixmap(const QRectF& target, const QPixmap&, const QRectF&) override { add(target, false); }
    void drawImage(const QRectF& target, const QImage&, const QRectF&, Qt::ImageConversionFlags) override
    {
        add(target, false);
    }
    void drawTiledPixmap(const QRectF& target, const QPixmap&, const QPointF&) override { add(target, false); }

    QRectF bounds;

private:
    // A box in the painter's coordinates, widened by half the pen where it is stroked.
    void add(QRectF box, bool stroked)
    {
        const QPainter* p = painter();
        if (p->opacity() <= 0.0)
            return;
        if (stroked) {
            // A cosmetic pen is one device pixel wide whatever the transform.
            const double half = p->pen().widthF() / 2.0;
            // Widened before the mapping, so that the pen scales with the drawing: 2 px wide at
            // scale 3, it adds 3 device pixels on each side. A pen of width 0 is dealt with after
            // the mapping instead.
            if (half > 0.0)
                box.adjust(-half, -half, half, half);
        }
        QRectF mapped = p->combinedTransform().mapRect(box.normalized());
        if (stroked && p->pen().widthF() <= 0.0)
            mapped.adjust(-0.5, -0.5, 0.5, 0.5);
        // The clip counts by its bounding box, so under a clip of another shape the result may be
        // larger than the ink.
        if (p->hasClipping())
            mapped = mapped.intersected(p->combinedTransform().mapRect(p->clipBoundingRect()));
        // A horizontal or vertical hairline has no area but is still ink; only a box without both
        // width and height is dropped, as is left when the clip cuts everything away.
        if (mapped.isEmpty() && !(mapped.width() > 0.0 || mapped.height() > 0.0))
            return;
        bounds = bounds.isNull() ? mapped : bounds.united(mapped);
    }
};

InkExtent::InkExtent() : engine_(std::make_unique<Engine>()) {}

// Defined here, where Engine is complete, as the unique_ptr needs for deleting it.
InkExtent::~InkExtent() = default;

QPaintEngine* InkExtent::paintEngine() const
{
    return engine_.get();
}

QRectF InkExtent::bounds() const
{
    return engine_->bounds;
}

QRectF InkExtent::of(const std::function<void(QPainter&)>& paint)
{
    InkExtent ink;
    {
        QPainter p(&ink);
        paint(p);
    }
    return ink.bounds();
}

int InkExtent::metric(PaintDeviceMetric metric) const
{
    // The resolution of the pictures the sheet is printed into, so that a face sized in points
    // measures as it prints.
    static const QImage paper(1, 1, QImage::Format_RGB32);
    constexpr int kSide = 1 << 20;
    switch (metric) {
    case PdmWidth:
    case PdmHeight: return kSide;
    // Derived from the resolution so that size and dpi agree: at 96 dpi the 1048576 pixels are
    // 277435 mm.
    case PdmWidthMM: return int(kSide * 25.4 / paper.logicalDpiX());
    case PdmHeightMM: return int(kSide * 25.4 / paper.logicalDpiY());
    case PdmNumColors: return INT_MAX;
    case PdmDepth: return 32;
    case PdmDpiX: return paper.logicalDpiX();
    case PdmDpiY: return paper.logicalDpiY();
    case PdmPhysicalDpiX: return paper.physicalDpiX();
    case PdmPhysicalDpiY: return paper.physicalDpiY();
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
    default: return QPaintDevice::metric(metric);
    }
}
