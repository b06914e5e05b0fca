/*
 * Carries a height chosen in the screen layout over to the print layout by naming a few heights of
 * a bar in both and interpolating between them. printRefsOf builds the pair, with fixed numbers
 * for the screen and heights measured by barRefLinesOf for print, and mapEditYToPrint then reads
 * it. Beside this stand small helpers that style and place the marker signs, find the bar under an
 * x and cut dashed lines. The functions share no state, so the records may be built and used in
 * any order.
 */
#include "sheet/layout/print_ref_lines.h"

#include "sheet/layout/sheet_layout.h"
#include "widgets/glyphs/smufl_painters.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

// mapEditYToPrint pairs two of these lists by index, so the order of the entries must stay the
// same for screen and print.
std::vector<double> BarRefLines::punkte() const
{
    std::vector<double> out{chordY};
    if (staffTop)
        out.push_back(*staffTop);
    if (staffBottom)
        out.push_back(*staffBottom);
    out.push_back(height);
    return out;
}

bool BarRefLines::nahGleich(const BarRefLines& other) const
{
    const auto near = [](double a, double b) { return std::abs(a - b) < 0.5; };
    const auto nearOpt = [&](const std::optional<double>& a, const std::optional<double>& b) {
        // A staff edge set in one record and missing in the other makes them differ; two missing
        // edges count as equal.
        if (a.has_value() != b.has_value())
            return false;
        return !a || near(*a, *b);
    };
    return near(chordY, other.chordY) && near(height, other.height) && nearOpt(staffTop, other.staffTop) &&
           nearOpt(staffBottom, other.staffBottom);
}

QString BarRefLines::toString() const
{
    const auto opt = [](const std::optional<double>& v) { return v ? QString::number(*v) : QStringLiteral("null"); };
    return QStringLiteral("BarRefLines(chord ") + QString::number(chordY) + QStringLiteral(", staff ") +
           opt(staffTop) + QStringLiteral("..") + opt(staffBottom) + QStringLiteral(", h ") +
           QString::number(height) + QStringLiteral(")");
}

TextStyle markerFlagStyle(MarkerKind kind, bool print)
{
    if (kind == MarkerKind::fine)
        return TextStyle{QString(), 14.0, 600, true, 1.0};
    return TextStyle{SmuflTextLook::family(), print ? 48.0 : 32.0, 400, false, 1.0};
}

QString markerFlagText(MarkerKind kind)
{
    switch (kind) {
    // Segno and coda are SMuFL code points, so the text has to be set in the music font that
    // markerFlagStyle gives for the same kind.
    case MarkerKind::segno: return QString(QChar(char16_t(0xE047)));
    case MarkerKind::coda: return QString(QChar(char16_t(0xE048)));
    default: return QStringLiteral("Fine");
    }
}

BarRefLines builtInScreenRefLines(bool modeB)
{
    if (modeB)
        return BarRefLines{.chordY = 4.0, .hasChords = true, .staffTop = 76.0, .staffBottom = 112.0, .height = 140.0};
    // Without mode B the staff shrinks to one height, top and bottom both 80.5. barRefLinesOf does
    // the same with a half height of 0, so both lists keep four entries.
    return BarRefLines{.chordY = 7.0, .hasChords = true, .staffTop = 80.5, .staffBottom = 80.5, .height = 82.0};
}

double mapEditYToPrint(const BarRefLines& edit, const BarRefLines& print, double y)
{
    std::vector<double> e = edit.punkte();
    std::vector<double> p = print.punkte();
    // With a staff in one record but not in the other the entries no longer match by index, so the
    // chord text and the bottom remain as the two shared points.
    if (e.size() != p.size()) {
        e = {edit.chordY, edit.height};
        p = {print.chordY, print.height};
    }
    if (y <= e.front())
        return p.front() - (e.front() - y);
    if (y >= e.back())
        return p.back() + (y - e.back());
    // Stopping at the second to last entry keeps e[i + 1] valid. With 7, 80.5, 80.5, 82 a y of 81
    // passes the empty staff segment and lands in the last one, while 43.75 stays in the first,
    // halfway down it.
    size_t i = 0;
    while (i + 2 < e.size() && y > e[i + 1])
        ++i;
    const double span = e[i + 1] - e[i];
    // y lies above the last value, so a segment that holds it has a positive span.
    return span > 0.0 ? p[i] + (y - e[i]) / span * (p[i + 1] - p[i]) : p[i + 1];
}

std::vector<QLineF> dashedLineSegments(QPointF from, QPointF to)
{
    constexpr double kDash = 2.5;
    constexpr double kPeriod = 5.0;
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    std::vector<QLineF> out;
    // This also keeps the division by the length below away from zero.
    if (!(length > 0.5))
        return out;
    const QPointF u = d / length;
    double h = 0.0;
    // A length of 12 gives 0 to 2.5 and 5 to 7.5 here and the cut dash 10 to 12 below; a length of
    // 8 ends inside a gap and gets no cut dash.
    for (; h + kDash <= length; h += kPeriod)
        out.emplace_back(from + u * h, from + u * (h + kDash));
    if (h < length)
        out.emplace_back(from + u * h, from + u * (h + std::min(length - h, kDash)));
    return out;
}

void drawDashedLine(QPainter& p, QPointF from, QPointF to, const QPen& pen)
{
    const std::vector<QLineF> dashes = dashedLineSegments(from, to);
    if (dashes.empty())
        return;
    p.save();
    p.setPen(pen);
    p.drawLines(dashes.data(), int(dashes.size()));
    p.restore();
}

double clampMarkerLeft(double left, double width)
{
    // The inner max keeps the upper bound from falling below 0, which std::clamp requires: a width
    // of 12 gives 0.
    return std::clamp(left, 0.0, std::max(0.0, width - 20.0));
}

std::optional<double> markerBaseLeftFor(MarkerKind kind, const std::vector<double>& barLefts, int bar,
                                        MarkerBaseFacts facts)
{
    // The lefts hold one entry more than there are bars, the last being the right edge of the last
    // bar. The test for a negative bar comes first because the cast would wrap.
    if (bar < 0 || size_t(bar) + 1 >= barLefts.size())
        return std::nullopt;
    const double left = barLefts[size_t(bar)];
    switch (kind) {
    case MarkerKind::segno: return left + 4.0;
    case MarkerKind::coda: return left + 4.0 + (facts.hasSegno ? (facts.print ? 60.0 : 40.0) : 0.0);
    case MarkerKind::fine: return barLefts[size_t(bar) + 1] - 44.0;
    default: return std::nullopt;
    }
}

int barIndexAtX(const std::vector<double>& barLefts, int barCount, double x)
{
    const int last = std::max(0, barCount - 1);
    if (barLefts.empty())
        return 0;
    for (int i = 0; i < barCount; ++i) {
        const size_t right = std::min(size_t(i) + 1, barLefts.size() - 1);
        // An x exactly on a boundary belongs to the bar on its right: with lefts 0, 100, 200 and
        // two bars, 100 gives bar 1 and 250 gives the last bar, also 1.
        if (barLefts[right] > x)
            return std::clamp(i, 0, last);
    }
    return last;
}

std::optional<BarRefLines> barRefLinesOf(const BarGeometry& g, const Bar& bar, bool print)
{
    if (g.rect.height() <= 0.0 || bar.chordBars.empty())
        return std::nullopt;
    BarRefLines refs;
    refs.hasChords = true;
    refs.height = g.rect.height();
    refs.chordY = (g.chordRow.isEmpty() ? g.rect.top() : g.chordRow.top()) - g.rect.top() + 1.0;
    if (g.staffShown() && !g.staff.isEmpty()) {
        // Mode B takes the middle of its staff, other bars a point 14 below it, or 20 in print. A
        // printed mode-B staff centred at 130 then reaches from 103 to 157.
        const double mid = g.staff.center().y() - g.rect.top() + (g.modeB ? 0.0 : (print ? 20.0 : 14.0));
        const double half = g.modeB ? 18.0 * (print ? 1.5 : 1.0) : 0.0;
        refs.staffTop = mid - half;
        refs.staffBottom = mid + half;
    }
    return refs;
}

std::optional<BarRefLines> barRefLinesOf(const SheetLayout& layout, int bar)
{
    const BarGeometry* g = layout.bar(bar);
    if (!g)
        return std::nullopt;
    return barRefLinesOf(*g, *layout.song().bars[size_t(bar)], layout.print());
}

std::optional<std::pair<BarRefLines, BarRefLines>> printRefsOf(const Song& song, const LineGeometry& line,
                                                              const BarGeometry* bars, bool print)
{
    for (int i = 0; i < line.barCount; ++i)
        if (const auto refs = barRefLinesOf(bars[i], *song.bars[size_t(line.firstBar + i)], print))
            return std::make_pair(builtInScreenRefLines(line.hasModeB), *refs);
    return std::nullopt;
}

std::optional<std::pair<BarRefLines, BarRefLines>> printRefsOf(const SheetLayout& layout, int index)
{
    const LineGeometry& g = layout.line(index);
    if (g.barCount <= 0)
        return std::nullopt;
    // This pointer is walked like an array, so the geometries of a line's bars must lie next to
    // each other in song order.
    const BarGeometry* first = layout.bar(g.firstBar);
    return first ? printRefsOf(layout.song(), g, first, layout.print()) : std::nullopt;
}
