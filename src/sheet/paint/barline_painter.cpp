/*
 * Works out where a bar's thin and thick lines, repeat dots, curved flags and repeat count stand
 * in its box, and paints them. barlineGeometry does the placing and returns plain numbers, which
 * the measuring functions and paintBarlines both read, so what keeps clear of the signs and what
 * is drawn agree. The geometry does not store the scale, so callers pass the same one again for
 * the flags, whose shape is computed anew from it.
 */
#include "sheet/paint/barline_painter.h"

#include "sheet/engrave/staff_metrics.h"
#include "widgets/glyphs/smufl_painters.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

TextStyle repeatCountStyle(double scale)
{
    // The interface face sets a 16 px line 1.3 × the size high.
    return TextStyle{QString(), 16.0 * scale, 700, false, 1.3};
}

BarlineGeometry barlineGeometry(const BarlineStyle& style, const QSizeF& box, const TextMetrics& metrics)
{
    // A scale that is zero, negative or not finite counts as 1. paintBarlines applies the same
    // rule, so the flags keep the size of the lines placed here.
    const double s = std::isfinite(style.scale) && style.scale > 0.0 ? style.scale : 1.0;
    const double w = box.width();
    const double h = box.height();
    const double thin = s;
    const double thick = kThickBarlineWidth * s;
    const double gap = 3.5 * s;
    BarlineGeometry g;
    g.top = style.top.value_or(1.0);
    g.bottom = style.bottom.value_or(h - 1.0);
    const double middle = (g.top + g.bottom) / 2.0;
    // Two dots stand 4.5 × scale above and below the middle of the lines: lines from 1 to 59 at
    // scale 1 give dots at 25.5 and 34.5.
    const auto dots = [&](double x, bool start) {
        g.dots.push_back({QPointF(x, middle - 4.5 * s), 1.5 * s, start});
        g.dots.push_back({QPointF(x, middle + 4.5 * s), 1.5 * s, start});
    };

    switch (style.endBarline) {
    case Barline::repeatEnd:
    case Barline::repeatBoth: {
        // Between two bars of one line, a repeat on both sides moves in from the edge by a thick
        // line's width. The start side below makes the matching shift.
        const double shift = style.endBarline == Barline::repeatBoth && !style.isLastInLine ? thick : 0.0;
        // Placed from the right edge inwards: in a box 200 wide at scale 1, unshifted, the thick
        // line is centred on 198.75, the thin one on 194 and the dots on 189.5.
        const double xt = w - 1.25 * s - shift;
        g.lines.push_back({xt, thick, false});
        g.flags.push_back({xt, -1, thick, false});
        g.lines.push_back({xt - 1.25 * s - gap, thin, false});
        dots(xt - 1.25 * s - gap - 4.5 * s, false);
        break;
    }
    case Barline::finalDouble:
        g.lines.push_back({w - 1.25 * s, thick, false});
        g.lines.push_back({w - thick - gap, thin, false});
        break;
    case Barline::doubleBarline:
        g.lines.push_back({w - gap, thin, false});
        if (style.drawRightEdge)
            g.lines.push_back({w - 0.5, thin, false});
        break;
    case Barline::normal:
    case Barline::finalThin:
    case Barline::repeatStart:
        break;
    }

    if (style.drawStartRepeat && isRepeatStartSide(style.startBarline)) {
        const double shift = style.startBarline == Barline::repeatBoth && !style.isFirstInLine ? thick : 0.0;
        const double xs = shift + 1.25 * s;
        g.lines.push_back({xs, thick, true});
        g.flags.push_back({xs, +1, thick, true});
        g.lines.push_back({xs + 1.25 * s + gap, thin, true});
        dots(xs + 1.25 * s + gap + 4.5 * s, true);
    }

    if (style.sectionStart) {
        // These lines are not marked as start, so they take the bar's own colour even when the
        // start repeat has another. The reach functions therefore tell them from the end signs by
        // position.
        g.lines.push_back({s / 2.0, thin, false});
        g.lines.push_back({s / 2.0 + gap, thin, false});
    }

    const bool endRepeat = style.endBarline == Barline::repeatEnd || style.endBarline == Barline::repeatBoth;
    if (endRepeat && style.repeatCount > 2) {
        g.countText = QString::number(style.repeatCount) + QLatin1Char('x');
        g.countStyle = repeatCountStyle(s);
        const double textW = metrics.width(g.countText, g.countStyle);
        const double textH = g.countStyle.lineBoxHeight();
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires. With the default top of 1 the count ends up at y 0.
        g.countAt = QPointF(std::clamp(w - textW - 14.0, 0.0, std::max(w, 0.0)),
                            std::clamp(g.top - textH - 5.0, 0.0, std::max(h, 0.0)));
    }
    return g;
}

// Looks for the leftmost edge among the end signs, starting from the box's right edge, so a bar
// without any gives 0. A repeat dot centred on 189.5 with radius 1.5 in a box 200 wide begins at
// 188, which makes the reach at least 12.
double endSignsReach(const BarlineGeometry& g, double boxWidth, double scale)
{
    // The start side's signs and the thin lines of a section start stand in the left half.
    double left = boxWidth;
    for (const auto& line : g.lines)
        if (!line.start && line.x > boxWidth / 2.0)
            left = std::min(left, line.x - line.width / 2.0);
    for (const auto& dot : g.dots)
        if (!dot.start && dot.centre.x() > boxWidth / 2.0)
            left = std::min(left, dot.centre.x() - dot.radius);
    for (const auto& f : g.flags)
        if (!f.start && f.direction < 0)
            left = std::min(left, f.x - RepeatFlagShape(f.thickWidth, scale).reach());
    return std::max(0.0, boxWidth - left);
}

SignsReach signsReachInside(const BarlineGeometry& g, double boxWidth, const TextMetrics& metrics)
{
    SignsReach reach;
    // The start repeat and the thin lines of a section start stand in the left half.
    const auto take = [&](double left, double right) {
        // Compares the sign's middle with the box's middle: a dot from 9 to 12 in a box 200 wide
        // sums to 21 and counts for the start, one from 188 to 191 sums to 379 and counts for the
        // end.
        if (left + right < boxWidth)
            reach.start = std::max(reach.start, right);
        else
            reach.end = std::max(reach.end, boxWidth - left);
    };
    for (const auto& line : g.lines)
        take(line.x - line.width / 2.0, line.x + line.width / 2.0);
    for (const auto& dot : g.dots)
        take(dot.centre.x() - dot.radius, dot.centre.x() + dot.radius);
    if (!g.countText.isEmpty())
        reach.count = QRectF(g.countAt, QSizeF(metrics.width(g.countText, g.countStyle), g.countStyle.lineBoxHeight()));
    return reach;
}

double flagsBeyondLines(const BarlineGeometry& g, double scale)
{
    double beyond = 0.0;
    for (const auto& f : g.flags)
        beyond = std::max(beyond, RepeatFlagShape(f.thickWidth, scale).beyondLineEnd(scale));
    return beyond;
}

void paintBarlines(QPainter& p, const BarlineGeometry& g, const BarlineStyle& style)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const auto colorOf = [&](bool start) { return start && style.startRepeatColor ? *style.startRepeatColor : style.color; };
    for (const auto& line : g.lines)
        p.fillRect(QRectF(line.x - line.width / 2.0, g.top, line.width, g.bottom - g.top), colorOf(line.start));
    // Without this the dots would get an outline in the caller's pen and grow beyond the radius
    // that was measured.
    p.setPen(Qt::NoPen);
    for (const auto& dot : g.dots) {
        p.setBrush(colorOf(dot.start));
        p.drawEllipse(dot.centre, dot.radius, dot.radius);
    }
    const double s = std::isfinite(style.scale) && style.scale > 0.0 ? style.scale : 1.0;
    for (const auto& f : g.flags)
        paintRepeatFlags(p, colorOf(f.start), g.bottom, g.top, f.direction, f.thickWidth, s, f.x);
    if (!g.countText.isEmpty()) {
        const ScaledTextLine line{ScaledTextLine::textFace(QGuiApplication::font(), g.countStyle.weight),
                                  g.countStyle.size, g.countStyle.lineHeight};
        line.draw(p, g.countAt, g.countText, style.color);
    }
    p.restore();
}

// Draws one flag shape twice, mirrored vertically, starting 2 × scale inside each end of the line.
// Note that bottom comes before top in the parameters.
void paintRepeatFlags(QPainter& p, const QColor& color, double bottom, double top, int direction, double thickWidth,
                      double scale, double x)
{
    const RepeatFlagShape shape(thickWidth, scale);
    const double cs = shape.cs;
    const double sn = shape.sn;
    const double length = shape.length;
    const double b = shape.b;
    const double t = shape.t;
    const double k1 = 0.6 * 0.223 * length;
    const double k2 = 0.6 * 0.277 * length;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (const auto& [y0, v] : {std::pair{top + 2.0 * scale, 1.0}, std::pair{bottom - 2.0 * scale, -1.0}}) {
        // Local (u, w) → (x + u × direction, y0 + w × v).
        const auto at = [&](double u, double w) { return QPointF(x + u * direction, y0 + w * v); };
        QPainterPath path;
        path.moveTo(at(-b * sn, -b * cs));
        path.lineTo(at(b * sn, b * cs));
        // The control point lies off the middle of the straight edge, at right angles to the flag,
        // by 0.1338 of its length. The opposite edge bends the same way by 0.1662, so the flag
        // curves as a whole and is slimmer midway than straight edges would make it.
        path.quadTo(at((b * sn + length * cs + t * sn) / 2.0 + k1 * sn, (b * cs - length * sn + t * cs) / 2.0 + k1 * cs),
                    at(length * cs + t * sn, -length * sn + t * cs));
        path.lineTo(at(length * cs - t * sn, -length * sn - t * cs));
        path.quadTo(at((length * cs - t * sn - b * sn) / 2.0 + k2 * sn, (-length * sn - t * cs - b * cs) / 2.0 + k2 * cs),
                    at(-b * sn, -b * cs));
        path.closeSubpath();
        p.fillPath(path, color);
    }
    p.restore();
}

void paintChordBoxCornerCover(QPainter& p, const QSizeF& box, const QColor& cover, const QColor& chord)
{
    if (box.width() <= 0.0 || box.height() <= 0.0)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(QRectF(QPointF(0.0, 0.0), box), Qt::IntersectClip);
    p.fillRect(QRectF(QPointF(0.0, 0.0), box), cover);
    QPainterPath corner;
    // The rectangle runs 50 past the left and bottom of the box, so its other three rounded
    // corners fall outside the clip and just the top-right one shows.
    corner.addRoundedRect(QRectF(QPointF(-50.0, 1.0), QPointF(box.width() - 1.0, box.height() + 50.0)), 5.0, 5.0);
    p.fillPath(corner, chord);
    p.restore();
}
