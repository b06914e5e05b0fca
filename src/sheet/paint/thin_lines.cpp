#include "sheet/paint/thin_lines.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// The device pixel (from, from + 1) for a span narrower than a pixel: the one whose centre is
// nearest to the span's middle among those whose centres lie in the box's span, or the nearest
// where the box holds no centre either.
void onePixel(double& from, double& to, double boxFrom, double boxTo)
{
    if (to - from >= 1.0)
        return;
    const double middle = (from + to) / 2.0;
    double pixel = std::floor(middle);
    const double first = std::ceil(boxFrom - 0.5);
    const double last = std::ceil(boxTo - 0.5) - 1.0;
    if (first <= last)
        pixel = std::clamp(pixel, first, last);
    from = pixel;
    to = pixel + 1.0;
}

}  // namespace

void fillThinLine(QPainter& p, const QRectF& line, const QColor& color, const QRectF& box)
{
    const QTransform toDevice = p.deviceTransform();
    if (toDevice.type() > QTransform::TxScale || p.testRenderHint(QPainter::Antialiasing)) {
        p.fillRect(line, color);
        return;
    }
    const QRectF device = toDevice.mapRect(line);
    if (device.width() >= 1.0 && device.height() >= 1.0) {
        p.fillRect(line, color);
        return;
    }
    const QRectF inside = toDevice.mapRect(box);
    double left = device.left();
    double right = device.right();
    double top = device.top();
    double bottom = device.bottom();
    onePixel(left, right, inside.left(), inside.right());
    onePixel(top, bottom, inside.top(), inside.bottom());
    // Back in the painter's own units: the pixel's edges lie half a pixel from any pixel's centre,
    // so the way back and forth cannot move them onto another pixel. The line's length stays as
    // given.
    const QRectF widened = toDevice.inverted().mapRect(QRectF(QPointF(left, top), QPointF(right, bottom)));
    QRectF fill = line;
    if (device.width() < 1.0) {
        fill.setLeft(widened.left());
        fill.setRight(widened.right());
    }
    if (device.height() < 1.0) {
        fill.setTop(widened.top());
        fill.setBottom(widened.bottom());
    }
    p.fillRect(fill, color);
}
