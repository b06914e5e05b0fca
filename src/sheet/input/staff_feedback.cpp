/*
 * Paints the marks that overlay a staff while the pointer works on it, from the grid at the bottom
 * to the delete cursor on top. paintStaffFeedback goes through the optional parts of a
 * StaffFeedback and paints those that are set, so a later part covers an earlier one. Horizontal
 * places come from the layer's columns, vertical limits from its inputs. The geometry of grid,
 * ledger lines and tie is worked out by functions that do not touch a painter, so it can be
 * checked without drawing. Pen and brush carry over from one part to the next, so a new part has
 * to set what it uses.
 */
#include "sheet/input/staff_feedback.h"
#include "sheet/engrave/staff_metrics.h"
#include "sheet/engrave/sheet_common.h"

#include "sheet/engrave/note_glyph.h"
#include "sheet/paint/note_painter.h"

#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const QColor kGridGrey = QColor::fromRgba(0xFF999999);
const QColor kTieGreen = QColor::fromRgba(0xFF2E7D32);

// Dashes along every contour of a path: `dash` px drawn, then `gap` px left out.
void drawDashedPath(QPainter& p, const QPainterPath& path, double dash, double gap)
{
    // The path is flattened into polygons first, so a curve can be measured by adding up straight
    // pieces. `at` holds the distance from the contour's start to each vertex, and the dash
    // pattern starts afresh on each contour.
    for (const QPolygonF& contour : path.toSubpathPolygons()) {
        std::vector<double> at{0.0};
        for (qsizetype i = 1; i < contour.size(); ++i)
            at.push_back(at.back() + QLineF(contour[i - 1], contour[i]).length());
        const double length = at.back();
        // Finds the point at distance d along the contour: the first vertex beyond d ends the
        // segment, and t is the share of that segment already covered. With vertices at distances
        // 0, 3 and 10, d = 5 falls in the second segment at t = 2/7. The clamp keeps d at the very
        // end in the last segment, and a segment of no length gives t = 0 instead of a division by
        // zero.
        const auto pointAt = [&](double d) {
            const auto it = std::upper_bound(at.begin(), at.end(), d);
            const size_t i = std::clamp<size_t>(size_t(it - at.begin()), 1, size_t(contour.size()) - 1);
            const double seg = at[i] - at[i - 1];
            const double t = seg > 0.0 ? (d - at[i - 1]) / seg : 0.0;
            return contour[qsizetype(i - 1)] + (contour[qsizetype(i)] - contour[qsizetype(i - 1)]) * t;
        };
        // With a dash of 4 and a gap of 2.5, dashes start at 0, 6.5, 13 and so on, and the last is
        // cut off at the contour's end. A contour of fewer than two points has length 0 and never
        // enters the loop, which pointAt relies on: its clamp needs at least one segment.
        for (double d = 0.0; d < length; d += dash + gap) {
            QPainterPath piece(pointAt(d));
            // Half-pixel steps let a dash bend with the curve instead of cutting straight across
            // it.
            for (double e = d + 0.5; e < std::min(d + dash, length); e += 0.5)
                piece.lineTo(pointAt(e));
            piece.lineTo(pointAt(std::min(d + dash, length)));
            p.drawPath(piece);
        }
    }
}

void paintBadge(QPainter& p, QPointF topLeft, double opacity)
{
    QFont f = QGuiApplication::font();
    f.setPixelSize(9);
    f.setWeight(QFont::Bold);
    const QFontMetricsF fm(f);
    // The box grows with the width of the digit in the application's font, leaving 3 px on either
    // side, while its height stays at 9 px.
    const QRectF box(topLeft, QSizeF(fm.horizontalAdvance(QStringLiteral("3")) + 6.0, 9.0));
    p.save();
    // Opacity applies to the box and the digit alike; the surrounding save and restore keep it
    // from fading what is painted next.
    p.setOpacity(opacity);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(QColor::fromRgba(0xFF3A3A3A), 0.85));
    p.drawRoundedRect(box, 2.0, 2.0);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, QStringLiteral("3"));
    p.restore();
}

void paintCompass(QPainter& p, QPointF topLeft, const QColor& color)
{
    // topLeft is the corner of a 16 px square; arms of 7 px from its centre leave 1 px for the
    // width of the pen.
    const QPointF c = topLeft + QPointF(8.0, 8.0);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(c + QPointF(-7.0, 0.0), c + QPointF(7.0, 0.0));
    p.drawLine(c + QPointF(0.0, -7.0), c + QPointF(0.0, 7.0));
    for (const QPointF d : {QPointF(1, 0), QPointF(-1, 0), QPointF(0, 1), QPointF(0, -1)}) {
        const QPointF tip = c + d * 7.0;
        // Swapping the components gives a perpendicular only because d lies along an axis. For d =
        // (1, 0) side is (0, 1), and the barbs run from c + (7, 0) back to c + (4, 3) and c + (4,
        // -3).
        const QPointF side(d.y(), d.x());
        p.drawLine(tip, tip - d * 3.0 + side * 3.0);
        p.drawLine(tip, tip - d * 3.0 - side * 3.0);
    }
    p.restore();
}

}  // namespace

std::vector<StaffRasterLine> StaffRasterLinesPainter::lines() const
{
    std::vector<StaffRasterLine> out;
    // Written as negated comparisons so that NaN is turned away along with zero and negative
    // values.
    if (!(pxPerBeat > 0.0) || !(subdivisions > 0.0) || !std::isfinite(barBeats))
        return out;
    // The cap of 4096 bounds the loop however long the bar is. Four beats with 2 subdivisions give
    // n = 8; i = 8 lands on beat 4.0 and is dropped below, which leaves eight lines from 0 to 3.5.
    const long long n = std::llround(std::min(barBeats * subdivisions, 4096.0));
    for (long long i = 0; i <= n; ++i) {
        const double f = double(i) / subdivisions;
        if (f >= barBeats - kEps)
            continue;
        const double x = spacing.effBeat(f) * pxPerBeat + staffLeft + (chordResizing ? 0.0 : 12.5);
        // Each f is divided out anew rather than added up, so errors do not build up, and the
        // tolerance still catches whole beats when the subdivision is not an exact binary
        // fraction.
        out.push_back(StaffRasterLine{x, std::abs(f - std::round(f)) <= kEps});
    }
    return out;
}

void StaffRasterLinesPainter::paint(QPainter& p) const
{
    if (bottom - top <= 0.0)
        return;
    p.save();
    for (const StaffRasterLine& l : lines()) {
        p.setPen(QPen(withAlpha(kGridGrey, l.wholeBeat ? 0.55 : 0.35), 0.8));
        // Dashes of 2.5 px with gaps of 2.5 px are counted from `top`, so they line up across the
        // grid lines; the last is cut at `bottom`.
        for (double y = top; y < bottom; y += 5.0)
            p.drawLine(QPointF(l.x, y), QPointF(l.x, std::min(y + 2.5, bottom)));
    }
    p.restore();
}

std::vector<double> previewLedgerLineYs(int step, double midY)
{
    std::vector<double> ys;
    // Ledger lines fall on even steps from 6 outwards, so step 5 gives none, step 9 gives 6 and 8,
    // and step -7 gives -6. A higher step means a smaller y.
    if (step >= 5)
        for (int s = 6; s <= step; s += 2)
            ys.push_back(midY - kStaffStepPx * s);
    if (step <= -5)
        for (int s = -6; s >= step; s -= 2)
            ys.push_back(midY - kStaffStepPx * s);
    return ys;
}

QPainterPath tieHoverPreviewPath(const TiePreview& tie)
{
    const double a = tie.toX - 1.0;
    const double b = tie.fromX + 1.0;
    // A distance of exactly 2 px gives the empty path as well: fromX 10 and toX 12 both move to
    // 11.
    if (a - b <= 0.0)
        return {};
    const double y0 = std::max(tie.fromY, tie.toY) + 3.0;
    const double mid = (a + b) / 2.0;
    QPainterPath path(QPointF(b, y0));
    // A quadratic curve reaches half as far as its control point, so the outer arc hangs 9 px
    // below y0 and the inner one 6.4 px, which makes the crescent 2.6 px thick in the middle.
    path.quadTo(QPointF(mid, y0 + 18.0), QPointF(a, y0));
    path.quadTo(QPointF(mid, y0 + 12.8), QPointF(b, y0));
    path.closeSubpath();
    return path;
}

void paintStaffFeedback(QPainter& p, const StaffFeedback& f, const StaffClickLayer& layer, const StaffFeedbackStyle& s)
{
    const StaffClickInputs& in = layer.inputs();
    const double bottom = in.midY + 18.0;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (f.grid) {
        // The clamp turns a subdivision of 0 into 0.25, one line every four beats, where lines()
        // would otherwise return nothing.
        StaffRasterLinesPainter grid{in.pxPerBeat, in.staffLeft, in.barBeats,
                                     std::clamp(in.subdivisionsPerBeat, 0.25, 4.0), -3.5, bottom, in.chordResizing,
                                     in.spacing};
        grid.paint(p);
    }
    if (f.targetBeat) {
        // The same 12.5 px shift as the grid lines have outside chord resizing, so the target line
        // falls on a grid line of the same beat.
        const double x = layer.columnX(*f.targetBeat) + 12.5;
        p.setPen(QPen(s.accent, 1.4));
        p.drawLine(QPointF(x, -3.5), QPointF(x, bottom));
    }
    if (f.preview) {
        const double column = layer.columnX(f.preview->beat);
        if (f.preview->ledgerStep) {
            p.save();
            p.setOpacity(0.5);
            // Each ledger line is 20 px wide, from column + 2.5 to column + 22.5, and 1 px thick
            // around its y.
            for (double y : previewLedgerLineYs(*f.preview->ledgerStep, in.midY))
                p.fillRect(QRectF(column + 12.5 - 10.0, y - 0.5, 20.0, 1.0), kInk);
            p.restore();
        }
        DisplayList items;
        NoteGlyph glyph;
        glyph.value = s.activeNoteValue;
        glyph.accidental = f.preview->accidental;
        if (f.preview->chordTone)
            glyph.color = QColor::fromRgba(kChordToneGreen);
        constexpr double kBox = 80.0;
        // Half of kBox is taken off centreY because the box is placed by its upper edge: a centre
        // of 60 puts that edge at 20.
        appendNoteGlyph(items, glyph, QPointF(column + 5.5, f.preview->centreY - kBox / 2.0), kBox,
                        GlyphStyle{s.noteStyle, 1.0, s.accent}, NoteRowLayer::clickLayer);
        p.save();
        p.setOpacity(0.5);
        paintDisplayItems(p, items, 0, items.size());
        p.restore();
    }
    if (f.occupiedDot) {
        p.setPen(Qt::NoPen);
        p.setBrush(s.danger);
        p.drawEllipse(QRectF(*f.occupiedDot, QSizeF(6.0, 6.0)));
    }
    if (f.compass)
        paintCompass(p, *f.compass, s.accent);
    if (f.hoverBadge)
        paintBadge(p, *f.hoverBadge, 0.8);
    if (f.selectedBadge)
        paintBadge(p, *f.selectedBadge, 1.0);
    if (f.refusalMark) {
        // The point is the corner of a 14 px square. The cross ends about 4.1 px from the centre,
        // inside the circle of radius 6.
        const QPointF c = *f.refusalMark + QPointF(7.0, 7.0);
        p.setPen(QPen(s.danger, 1.4, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, 6.0, 6.0);
        p.drawLine(c + QPointF(-2.88, -2.88), c + QPointF(2.88, 2.88));
        p.drawLine(c + QPointF(-2.88, 2.88), c + QPointF(2.88, -2.88));
    }
    if (f.deleteMarker) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(s.danger, 0.8));
        p.drawEllipse(QRectF(*f.deleteMarker, QSizeF(14.0, 14.0)));
    }
    if (f.tie) {
        const QPainterPath path = tieHoverPreviewPath(*f.tie);
        if (!path.isEmpty()) {
            // Only an existing tie is filled. A pitch mismatch shows the same green dashes as a
            // valid tie, and any value without its own case gets red dashes.
            switch (f.tie->feedback) {
            case TieFeedback::alreadyTied:
                p.setPen(Qt::NoPen);
                p.setBrush(withAlpha(s.danger, 0.95));
                p.drawPath(path);
                break;
            case TieFeedback::ok:
            case TieFeedback::pitchMismatch:
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(kTieGreen, 1.8));
                drawDashedPath(p, path, 4.0, 2.5);
                break;
            default:
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(s.danger, 1.8));
                drawDashedPath(p, path, 4.0, 2.5);
                break;
            }
        }
    }
    if (f.deleteCursor) {
        // Here the point is the centre of the disc, not its upper left corner as for the delete
        // marker.
        const QPointF c = *f.deleteCursor;
        p.setPen(Qt::NoPen);
        p.setBrush(s.danger);
        p.drawEllipse(c, 7.0, 7.0);
        p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(-3.85, -3.85), c + QPointF(3.85, 3.85));
        p.drawLine(c + QPointF(-3.85, 3.85), c + QPointF(3.85, -3.85));
    }
    p.restore();
}
