/*
 * Works out the shapes of the tool bar icons from a box size and paints them with QPainter. Static
 * geometry functions hold the arithmetic and return points, paths, lines or rectangles, and a
 * painter's paint() strokes or fills that result from the origin. The look types sit on top: they
 * settle the colour, and where they reuse a painter they first move the origin to their top-left
 * corner. Text goes through the shared line helpers in the anonymous namespace. Nothing is kept
 * between calls, and painter settings changed here are undone by save() and restore().
 */
#include "widgets/glyphs/toolbar_glyphs.h"

#include "theme/qv_colors.h"
#include "widgets/glyphs/smufl_painters.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kToolbarGlyphPi = 3.14159265358979323846;

// A pen for the tool bar drawings: flat ends unless round ones are asked for.
QPen toolbarGlyphPen(const QColor& color, double width, bool round = false)
{
    // QPen starts out with square caps, which lengthen a line by half its width at both ends. With
    // them a 2 px dash of width 1 would come out 3 px long and leave 0.5 px of its gap, so the cap
    // is set explicitly.
    QPen pen(color, width);
    pen.setCapStyle(round ? Qt::RoundCap : Qt::FlatCap);
    pen.setJoinStyle(round ? Qt::RoundJoin : Qt::MiterJoin);
    return pen;
}

// Dashes along one side from 0 to `length`: a dash at every period, the last one cut at the end.
std::vector<std::pair<double, double>> toolbarGlyphDashRuns(double length)
{
    std::vector<std::pair<double, double>> runs;
    // Written as a negation so that NaN is turned away too. An infinite length has to stop here as
    // well, because the loop below ends only when a start reaches the length.
    if (!(length > 0.0) || !std::isfinite(length))
        return runs;
    for (int i = 0;; ++i) {
        // Multiplying by the index avoids the rounding drift of a running sum. For a length of 22
        // the starts are 0, 3.5 and so on up to 21, and the seventh dash runs from 21 to 22
        // instead of 23.
        const double start = i * DashedRectPainter::kPeriod;
        if (!(start < length))
            break;
        runs.emplace_back(start, std::min(start + DashedRectPainter::kDash, length));
    }
    return runs;
}

// A single text line at a pixel size, with the glyph view's letter spacing applied at the
// reference size the line is drawn at.
ScaledTextLine toolbarGlyphTextLine(const QFont& base, double size, int weight, std::optional<double> letterSpacing)
{
    QFont font = ScaledTextLine::textFace(base, weight);
    // The spacing is given in pixels at the final size, so it is enlarged by the factor the line
    // is later scaled down by. At size 13 a spacing of -1 becomes -kReferencePx / 13 in the font
    // and is -1 px again once drawn. The size check keeps the division from meeting zero.
    if (letterSpacing && size > 0.0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, *letterSpacing * SmuflFont::kReferencePx / size);
    return ScaledTextLine{font, size, 1.0};
}

// A text line centred horizontally in a box of the given width, its line box's top at `top`.
void toolbarGlyphCentredText(QPainter& p, const ScaledTextLine& line, const QString& text, const QPointF& topLeft,
                             double boxWidth, double top, const QColor& color)
{
    // Text wider than the box gives a negative offset and so sticks out equally on both sides.
    const double w = line.width(text);
    line.draw(p, QPointF(topLeft.x() + (boxWidth - w) / 2.0, topLeft.y() + top), text, color);
}

} // namespace

// ---- TransportGlyphPainter ----

QPainterPath TransportGlyphPainter::shape(bool playing, const QSizeF& size)
{
    const double w = size.width();
    const double h = size.height();
    QPainterPath path;
    if (playing) {
        // Both shapes take their extent from the height alone and use the width just for centring.
        // In a 20 by 20 box the stop square has a side of 15 and starts at 2.5, 2.5.
        const double a = 0.75 * h;
        path.addRoundedRect(QRectF((w - a) / 2.0, (h - a) / 2.0, a, a), 1.0, 1.0);
        return path;
    }
    // 0.86 is close to half the square root of 3, so the triangle is nearly equilateral with its
    // upright side as tall as the box. At 20 by 20 it is 17.2 wide and starts at x = 1.4.
    const double a = 0.86 * h;
    const double x0 = (w - a) / 2.0;
    path.moveTo(x0, 0.0);
    path.lineTo(x0, h);
    path.lineTo(x0 + a, h / 2.0);
    path.closeSubpath();
    return path;
}

void TransportGlyphPainter::paint(QPainter& p, const QSizeF& size) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(shape(playing, size), color);
    p.restore();
}

// ---- MetronomeIconPainter ----

MetronomeIconPainter::Geometry MetronomeIconPainter::geometry(const QSizeF& size)
{
    const double w = size.width();
    const double h = size.height();
    Geometry g;
    // Apex, bottom left, bottom right. The insets leave room for the stroke, which reaches 0.7 px
    // beyond these points along the straight sides.
    g.body = {QPointF(w / 2.0, 1.6), QPointF(2.6, h - 1.6), QPointF(w - 2.6, h - 1.6)};
    g.pivot = QPointF(w / 2.0 + 0.4, 0.6 * h);
    // The rod at rest points to (w/2 − 3.6, 3.6); turned by −5°, which with y pointing down is
    // anticlockwise on screen.
    const QPointF rest = QPointF(w / 2.0 - 3.6, 3.6) - g.pivot;
    const double theta = -5.0 * kToolbarGlyphPi / 180.0;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    // A plain rotation about the pivot, so the rod keeps its length. In a 20 by 20 box the pivot
    // is (10.4, 12) and the resting offset (-4, -8.4); turned, it is about (-4.72, -8.02), which
    // puts the tip near (5.68, 3.98).
    g.tip = g.pivot + QPointF(rest.x() * c - rest.y() * s, rest.x() * s + rest.y() * c);
    return g;
}

void MetronomeIconPainter::paint(QPainter& p, const QSizeF& size) const
{
    const Geometry g = geometry(size);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(toolbarGlyphPen(color, kStroke, true));
    p.drawPolygon(QPolygonF({g.body[0], g.body[1], g.body[2]}));
    p.drawLine(g.tip, g.pivot);
    // The brush is still off, so the weight is a ring and the end of the rod shows inside it.
    p.drawEllipse(g.tip, kTipRadius, kTipRadius);
    // Without a pen the disc has exactly kPivotRadius; the 1.4 px stroke would add 0.7 px all
    // round.
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(g.pivot, kPivotRadius, kPivotRadius);
    p.restore();
}

// ---- RepeatPlayGlyphPainter ----

RepeatPlayGlyphPainter::Geometry RepeatPlayGlyphPainter::geometry(const QSizeF& size)
{
    const double h = size.height();
    Geometry g;
    // The x positions are fixed and suit a box 15 wide: the ink runs from 3 - 1.4 = 1.6 to 12 +
    // 1.4 = 13.4, leaving 1.6 px at either side. Only the height is taken from the size; at 22 the
    // dots sit at y = 7.8 and 14.2.
    g.dots = {QPointF(3.0, h / 2.0 - 3.2), QPointF(3.0, h / 2.0 + 3.2)};
    g.thin = QLineF(8.5, 1.0, 8.5, h - 1.0);
    g.thick = QLineF(12.0, 1.0, 12.0, h - 1.0);
    return g;
}

void RepeatPlayGlyphPainter::paint(QPainter& p, const QSizeF& size) const
{
    const Geometry g = geometry(size);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    for (const QPointF& dot : g.dots)
        p.drawEllipse(dot, kDotRadius, kDotRadius);
    p.setBrush(Qt::NoBrush);
    // The dots needed a brush and no pen, the lines need a pen. Flat caps keep the lines ending
    // exactly 1 px inside the top and bottom.
    p.setPen(toolbarGlyphPen(color, kThinStroke));
    p.drawLine(g.thin);
    p.setPen(toolbarGlyphPen(color, kThickStroke));
    p.drawLine(g.thick);
    p.restore();
}

// ---- DashedRectPainter ----

std::vector<QLineF> DashedRectPainter::dashes(const QSizeF& size)
{
    const double w = size.width();
    const double h = size.height();
    std::vector<QLineF> out;
    // The lines run half a pixel inside the box, so a 1 px pen fills exactly the outermost row or
    // column. An 18 by 16 box gets 6 dashes along the top and the bottom and 5 down each side, 22
    // in all.
    for (const auto& [a, b] : toolbarGlyphDashRuns(w))
        out.emplace_back(a, 0.5, b, 0.5);
    for (const auto& [a, b] : toolbarGlyphDashRuns(w))
        out.emplace_back(a, h - 0.5, b, h - 0.5);
    for (const auto& [a, b] : toolbarGlyphDashRuns(h))
        out.emplace_back(0.5, a, 0.5, b);
    for (const auto& [a, b] : toolbarGlyphDashRuns(h))
        out.emplace_back(w - 0.5, a, w - 0.5, b);
    return out;
}

void DashedRectPainter::paint(QPainter& p, const QSizeF& size) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(toolbarGlyphPen(color, 1.0));
    for (const QLineF& dash : dashes(size))
        p.drawLine(dash);
    p.restore();
}

// ---- TiePainter ----

QPainterPath TiePainter::shape(const QSizeF& size)
{
    const double w = size.width();
    QPainterPath path;
    path.moveTo(0.0, 1.0);
    // A quadratic curve passes halfway between its control point and the middle of its ends. The
    // outer edge therefore reaches y = 5 and the inner one y = 3.6, a thickness of 1.4 px in the
    // middle that runs out to nothing at the tips. The height of the box plays no part.
    path.quadTo(w / 2.0, 9.0, w, 1.0);
    path.quadTo(w / 2.0, 6.2, 0.0, 1.0);
    path.closeSubpath();
    return path;
}

void TiePainter::paint(QPainter& p, const QSizeF& size) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(shape(size), color);
    p.restore();
}

// ---- TupletBracketPainter ----

std::array<QPolygonF, 2> TupletBracketPainter::halves(const QSizeF& size)
{
    const double w = size.width();
    // For a width of 22 the left half ends at x = 8.5 and the right one begins at 13.5. The hooks
    // drop from y = 1 to y = 4 whatever the height is.
    return {QPolygonF({QPointF(1.0, 4.0), QPointF(1.0, 1.0), QPointF(w / 2.0 - 2.5, 1.0)}),
            QPolygonF({QPointF(w - 1.0, 4.0), QPointF(w - 1.0, 1.0), QPointF(w / 2.0 + 2.5, 1.0)})};
}

void TupletBracketPainter::paint(QPainter& p, const QSizeF& size) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(toolbarGlyphPen(color, 1.0));
    for (const QPolygonF& half : halves(size))
        p.drawPolyline(half);
    p.restore();
}

// ---- StrichPreviewPainter ----

std::array<StrichPreviewPainter::Line, 2> StrichPreviewPainter::lines(StrichGlyphKind kind, const QSizeF& size)
{
    const double w = size.width();
    const double h = size.height();
    // The drawing is laid out for a box of 26 by 22, where s is 1. Taking the smaller ratio keeps
    // widths and distances in proportion in a box of another shape, while the lines still stretch
    // with the full height.
    const double s = std::min(w / 26.0, h / 22.0);
    const double cx = w / 2.0;
    const Line first{cx - 2.5 * s, s, 2.0 * s, h - 2.0 * s};
    // At 26 by 22 the first line is centred on x = 10.5 and 1 px wide. The second is centred on
    // 15.5 with the same width for a double bar, or on 16.5 and 2.5 px wide for a final one; both
    // run from y = 2 to y = 20.
    const Line second = kind == StrichGlyphKind::doubleBar ? Line{cx + 2.5 * s, s, 2.0 * s, h - 2.0 * s}
                                                           : Line{cx + 3.5 * s, 2.5 * s, 2.0 * s, h - 2.0 * s};
    return {first, second};
}

void StrichPreviewPainter::paint(QPainter& p, const QSizeF& size) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (const Line& line : lines(kind, size)) {
        p.setPen(toolbarGlyphPen(color, line.width));
        p.drawLine(QPointF(line.x, line.top), QPointF(line.x, line.bottom));
    }
    p.restore();
}

// ---- SkipGlyphPainter ----

QPainterPath SkipGlyphPainter::shape(bool forward, const QSizeF& size)
{
    // Drawn on a grid of 24 and scaled to the box, bar and triangle side by side.
    const double k = std::min(size.width(), size.height()) / 24.0;
    // The square grid is centred along the longer side. A box of 36 by 24 gives k = 1 and an
    // offset of (6, 0).
    const QPointF at((size.width() - 24.0 * k) / 2.0, (size.height() - 24.0 * k) / 2.0);
    const auto pt = [&](double x, double y) { return at + QPointF(x * k, y * k); };
    QPainterPath path;
    if (forward) {
        // The two directions mirror each other about x = 12: the bar at 16 to 18 becomes 6 to 8,
        // and the triangle's point at 14.5 becomes 9.5. Bar and point stay 1.5 units apart. The
        // rectangle is a closed subpath of its own, so closeSubpath() below affects just the
        // triangle.
        path.addRect(QRectF(pt(16.0, 6.0), pt(18.0, 18.0)));
        path.moveTo(pt(6.0, 6.0));
        path.lineTo(pt(6.0, 18.0));
        path.lineTo(pt(14.5, 12.0));
    } else {
        path.addRect(QRectF(pt(6.0, 6.0), pt(8.0, 18.0)));
        path.moveTo(pt(18.0, 6.0));
        path.lineTo(pt(18.0, 18.0));
        path.lineTo(pt(9.5, 12.0));
    }
    path.closeSubpath();
    return path;
}

void SkipGlyphPainter::paint(QPainter& p, const QSizeF& size) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(shape(forward, size), color);
    p.restore();
}

// ---- DensityGlyphPainter ----

std::vector<QRectF> DensityGlyphPainter::rows(bool expanded, const QSizeF& size)
{
    const double k = std::min(size.width(), size.height()) / 16.0;
    const QPointF at((size.width() - 16.0 * k) / 2.0, (size.height() - 16.0 * k) / 2.0);
    const int count = expanded ? 3 : 4;
    const double pitch = expanded ? 4.7 : 3.2;
    // Half of what the rows leave free on the 16 unit grid, which centres the block vertically.
    // Expanded rows start at 2.55, 7.25 and 11.95, compact ones at 2.45, 5.65, 8.85 and 12.05, so
    // both blocks are almost equally tall.
    const double first = (16.0 - (count - 1) * pitch - 1.5) / 2.0;
    std::vector<QRectF> out;
    for (int i = 0; i < count; ++i)
        out.emplace_back(at + QPointF(1.5 * k, (first + i * pitch) * k), QSizeF(13.0 * k, 1.5 * k));
    return out;
}

void DensityGlyphPainter::paint(QPainter& p, const QSizeF& size) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (const QRectF& row : rows(expanded, size))
        p.fillRect(row, color);
    p.restore();
}

// ---- Glyph views ----

QFont GlyphLook::font(const QFont& base) const
{
    // font(), measure() and paint() build their line through the same helper with the same
    // arguments. Keep it so, or the measured size no longer fits the drawn text.
    return toolbarGlyphTextLine(base, size, weight, letterSpacing).font;
}

QSizeF GlyphLook::measure(const QFont& base) const
{
    const ScaledTextLine line = toolbarGlyphTextLine(base, size, weight, letterSpacing);
    return {line.width(text), line.height()};
}

void GlyphLook::paint(QPainter& p, const QPointF& topLeft, const QFont& base, const QColor& ambient) const
{
    toolbarGlyphTextLine(base, size, weight, letterSpacing).draw(p, topLeft, text, ambient);
}

double DoubleStrokeGlyphLook::barWidth(double n)
{
    // Proportional between n = 12 and n = 25 and constant outside that range; the default of 18
    // gives 1.8.
    return std::clamp(n * 0.1, 1.2, 2.5);
}

double DoubleStrokeGlyphLook::gap(double n)
{
    // Proportional between n = 10 and n = 20; the default of 18 gives 5.4, and with two bars of
    // 1.8 a total width of 9.
    return std::clamp(n * 0.3, 3.0, 6.0);
}

QColor DoubleStrokeGlyphLook::fallback()
{
    return QvColors::textSecondary();
}

std::array<QRectF, 2> DoubleStrokeGlyphLook::bars(const QPointF& topLeft) const
{
    const double b = barWidth(n);
    // The second bar starts one bar and one gap to the right, so its right edge meets the width
    // given by size(). For n = 18 the bars cover 0 to 1.8 and 7.2 to 9.
    return {QRectF(topLeft, QSizeF(b, n)), QRectF(topLeft + QPointF(b + gap(n), 0.0), QSizeF(b, n))};
}

void DoubleStrokeGlyphLook::paint(QPainter& p, const QPointF& topLeft, std::optional<QColor> ambient) const
{
    const QColor c = ambient.value_or(fallback());
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (const QRectF& bar : bars(topLeft))
        p.fillRect(bar, c);
    p.restore();
}

QColor SectionMarkerIconLook::fallback()
{
    return QvColors::textSecondary();
}

void SectionMarkerIconLook::paint(QPainter& p, const QPointF& topLeft, const QFont& base,
                                  std::optional<QColor> ambient) const
{
    const QColor c = ambient.value_or(fallback());
    const QSizeF box = size();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(toolbarGlyphPen(c, 1.0));
    p.setBrush(Qt::NoBrush);
    // Half a pixel in on all sides keeps the 1 px outline within the box.
    p.drawRoundedRect(QRectF(topLeft + QPointF(0.5, 0.5), box - QSizeF(1.0, 1.0)), 2.0, 2.0);
    p.restore();
    const ScaledTextLine letter = toolbarGlyphTextLine(base, 10.0, QFont::Bold, std::nullopt);
    toolbarGlyphCentredText(p, letter, QStringLiteral("A"), topLeft, box.width(), (box.height() - letter.height()) / 2.0,
                            c);
}

QColor FreeTextIconLook::fallback()
{
    return QvColors::textSecondary();
}

void FreeTextIconLook::paint(QPainter& p, const QPointF& topLeft, const QFont& base,
                             std::optional<QColor> ambient) const
{
    const QColor c = ambient.value_or(fallback());
    const QSizeF box = size();
    p.save();
    p.translate(topLeft);
    DashedRectPainter{c}.paint(p, box);
    // The origin has to be back in place before the letter is drawn: the text helper adds topLeft
    // itself, and under the translation it would be added twice.
    p.restore();
    const ScaledTextLine letter = toolbarGlyphTextLine(base, 11.0, QFont::DemiBold, std::nullopt);
    toolbarGlyphCentredText(p, letter, QStringLiteral("T"), topLeft, box.width(), (box.height() - letter.height()) / 2.0,
                            c);
}

QColor TieGlyphLook::fallback()
{
    return QvColors::text();
}

void TieGlyphLook::paint(QPainter& p, const QPointF& topLeft, std::optional<QColor> ambient) const
{
    p.save();
    p.translate(topLeft);
    TiePainter{ambient.value_or(fallback())}.paint(p, size());
    p.restore();
}

QColor DottedNoteGlyphLook::fallback()
{
    return QvColors::text();
}

std::optional<double> DottedNoteGlyphLook::noteWidth()
{
    // Checked first so that a missing music font gives no width instead of a measurement. Callers
    // then count the note as 0 wide: the dot moves to x = 3 and the whole view is 7 wide.
    if (!SmuflFont::resolve(SmuflTextLook::family()))
        return std::nullopt;
    // The colour is needed to build the look but has no bearing on the width.
    return SmuflTextLook{noteGlyph(), kNoteSize, Qt::black}.measure().width();
}

QSizeF DottedNoteGlyphLook::size() const
{
    return {noteWidth().value_or(0.0) + kGap + kDot, kNoteSize};
}

QRectF DottedNoteGlyphLook::dotRect() const
{
    const double left = noteWidth().value_or(0.0) + kGap;
    // The dot is centred on the note's 16 px box after the drop: 8 + (16 - 4) / 2 = 14, so it
    // spans y = 14 to 18.
    return {left, kDrop + (kNoteSize - kDot) / 2.0, kDot, kDot};
}

void DottedNoteGlyphLook::paint(QPainter& p, const QPointF& topLeft, std::optional<QColor> ambient) const
{
    const QColor c = ambient.value_or(fallback());
    SmuflTextLook{noteGlyph(), kNoteSize, c}.paint(p, topLeft + QPointF(0.0, kDrop));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // dotRect() already contains the drop, so the dot is moved by topLeft alone, whereas the note
    // above has kDrop added here.
    p.drawEllipse(dotRect().translated(topLeft));
    p.restore();
}

QColor TupletGlyphLook::fallback()
{
    return QvColors::text();
}

void TupletGlyphLook::paint(QPainter& p, const QPointF& topLeft, const QFont& base,
                            std::optional<QColor> ambient) const
{
    const QColor c = ambient.value_or(fallback());
    p.save();
    p.translate(topLeft);
    TupletBracketPainter{c}.paint(p, size());
    p.restore();
    const ScaledTextLine three = toolbarGlyphTextLine(base, 9.0, QFont::Bold, std::nullopt);
    // Centred in the same width as the bracket, the digit sits on x = 11, the middle of the gap
    // from 8.5 to 13.5.
    toolbarGlyphCentredText(p, three, QStringLiteral("3"), topLeft, size().width(), 1.0, c);
}

QColor StrichPreviewGlyphLook::fallback()
{
    return QvColors::text();
}

void StrichPreviewGlyphLook::paint(QPainter& p, const QPointF& topLeft, std::optional<QColor> ambient) const
{
    p.save();
    p.translate(topLeft);
    // The fixed size of 26 by 22 is the one the painter is laid out for, so its scale is exactly 1
    // here.
    StrichPreviewPainter{kind, ambient.value_or(fallback())}.paint(p, size());
    p.restore();
}

void RepeatPlayGlyphLook::paint(QPainter& p, const QPointF& topLeft) const
{
    p.save();
    p.translate(topLeft);
    RepeatPlayGlyphPainter{color}.paint(p, size());
    p.restore();
}
