/*
 * Cuts outlines into dashes by arithmetic and strokes them as solid lines. gestrichelt flattens a
 * path to polygons, measures each with polylineLength and has appendPiece copy out one stretch per
 * dash. DashedBoxPainter strokes the result over an optional fill, DashedBox paints that behind a
 * child, and QvHoverRahmen supplies the fixed accent look, as such a box or straight onto a
 * painter.
 */
#include "widgets/dashed_frame.h"

#include "theme/qv_colors.h"

#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

double polylineLength(const QPolygonF& poly)
{
    double length = 0.0;
    for (int i = 1; i < poly.size(); ++i)
        length += std::hypot(poly[i].x() - poly[i - 1].x(), poly[i].y() - poly[i - 1].y());
    return length;
}

// Appends the piece of one flattened contour between two distances along it. Curves arrive
// flattened far below a pixel, so straight pieces give exact dash ends.
void appendPiece(QPainterPath& out, const QPolygonF& poly, double from, double to)
{
    double walked = 0.0;
    bool started = false;
    for (int i = 1; i < poly.size(); ++i) {
        const QPointF a = poly[i - 1];
        const QPointF b = poly[i];
        const double seg = std::hypot(b.x() - a.x(), b.y() - a.y());
        // Repeated points give a segment of no length, and the steps below divide by that length.
        if (seg <= 0.0)
            continue;
        const double segStart = walked;
        walked += seg;
        if (walked < from)
            continue;
        if (segStart > to)
            break;
        // Clamping lets a dash run round a corner: with points at distances 0, 2 and 10, the piece
        // from 1 to 4 starts halfway along the first segment and ends a quarter into the second.
        const double t0 = std::clamp((from - segStart) / seg, 0.0, 1.0);
        const double t1 = std::clamp((to - segStart) / seg, 0.0, 1.0);
        if (!started) {
            out.moveTo(a + (b - a) * t0);
            started = true;
        }
        out.lineTo(a + (b - a) * t1);
    }
}

} // namespace

QPainterPath gestrichelt(const QPainterPath& path, double dash, double gap)
{
    QPainterPath result;
    // A step of zero would keep the loop below from ending. Written as negations, the tests refuse
    // NaN too.
    if (!(dash > 0.0) || !std::isfinite(dash) || !(gap >= 0.0) || !std::isfinite(gap))
        return result;
    for (const QPolygonF& contour : path.toSubpathPolygons()) {
        const double length = polylineLength(contour);
        // A contour 12 long with dash 3 and gap 2 gives 0 to 3, 5 to 8 and 10 to 12, the last cut
        // short.
        for (double at = 0.0; at < length; at += dash + gap)
            appendPiece(result, contour, at, std::min(at + dash, length));
    }
    return result;
}

void DashedBoxPainter::paint(QPainter& p, const QSizeF& size) const
{
    const double half = strokeWidth / 2.0;
    const QRectF r = QRectF(QPointF(0, 0), size).adjusted(half, half, -half, -half);
    QPainterPath outline;
    outline.addRoundedRect(r, radius, radius);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (fill.rgba() != 0)
        p.fillPath(outline, fill);
    QPen pen(color, strokeWidth);
    // Qt's default square cap would lengthen each dash by the stroke width: at 1.4, a dash of 3
    // would become 4.4 and a gap of 2 only 0.6.
    pen.setCapStyle(Qt::FlatCap);
    p.strokePath(gestrichelt(outline, dash, gap), pen);
    p.restore();
}

bool DashedBoxPainter::shouldRepaint(const DashedBoxPainter& old) const
{
    return color != old.color || strokeWidth != old.strokeWidth || dash != old.dash || gap != old.gap ||
           fill != old.fill;
}

DashedBox::DashedBox(const DashedBoxPainter& look, QWidget* child, QWidget* parent)
    : QWidget(parent), look_(look)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
}

void DashedBox::setLook(const DashedBoxPainter& look)
{
    const bool repaint = look.shouldRepaint(look_);
    look_ = look;
    if (repaint)
        update();
}

void DashedBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    look_.paint(p, size());
}

DashedBoxPainter QvHoverRahmen::look()
{
    return DashedBoxPainter{QvColors::accent(), 1.4, 3.0, 2.0, 3.0, QColor(0, 0, 0, 0)};
}

DashedBox* QvHoverRahmen::um(QWidget* child, QWidget* parent)
{
    return new DashedBox(look(), child, parent);
}

void QvHoverRahmen::male(QPainter& p, const QRectF& rect)
{
    // These numbers repeat those of look(), with 0.7 as half the stroke, so both places must
    // change together.
    QPainterPath outline;
    outline.addRoundedRect(rect.adjusted(0.7, 0.7, -0.7, -0.7), 3.0, 3.0);
    QPen pen(QvColors::accent(), 1.4);
    pen.setCapStyle(Qt::FlatCap);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.strokePath(gestrichelt(outline, 3.0, 2.0), pen);
    p.restore();
}
