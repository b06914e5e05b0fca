/*
 * Maps sheet points to bars and bars to rectangles, reading the measured geometry where there is
 * some and splitting the usable width evenly in several queries where there is none. barIdxAt
 * works in steps: y picks the line, lineBarSpan tells where its bars start, and the x distance
 * from there picks the column. renderBoxBarHitTest skips the lines and tests laid-out boxes, so
 * the two can answer differently for one point. Nothing is stored here; answers are as current as
 * the geometry passed in.
 */
#include "sheet/layout/bar_hits.h"

#include "model/song_lines.h"

#include <cmath>

namespace bar_hit {

namespace {



double usableWidth(const SheetGeometry& geometry) { return kSheetWidth - geometry.leftPad() - kRightPad; }

// Left and right edge of the bar when its line is divided into equal bars; none without bars.
std::optional<std::pair<double, double>> equalWidthEdges(const Song& song, const SheetGeometry& geometry, int bar)
{
    const int line = lineOfBar(song, bar);
    const int n = barsInLine(song, line);
    const double w = usableWidth(geometry);
    if (n <= 0 || w <= 0)
        return std::nullopt;
    const int col = colOfBar(song, bar);
    const double pad = geometry.leftPad();
    // With a left pad of 64 the usable width is 1200, so column 1 of 4 bars runs from 364 to 664.
    return std::make_pair(pad + col * w / n, pad + (col + 1) * w / n);
}

}  // namespace

std::optional<int> barIdxAt(const Song& song, const SheetGeometry& geometry, QPointF p, double topExtension)
{
    const std::optional<int> found = geometry.lineAtY(lineCount(song), p.y(), topExtension);
    if (!found)
        return std::nullopt;
    const int line = *found;
    const int n = barsInLine(song, line);
    const std::optional<LineBarSpan> span = lineBarSpan(song, geometry, line);
    if (!span)
        return std::nullopt;
    const LineBarGeometry* g = geometry.lineBars(line);
    const double left = span->left;
    const double barWidth = span->barWidth;
    // From here on x is measured from the first bar's left edge, as barLefts are.
    const double d = p.x() - left;
    if (d < 0)
        return std::nullopt;
    const bool measured = g != nullptr && !g->barLefts.empty();
    const double lastRight = measured ? g->barLefts.back() : barWidth * n;
    if (d > lastRight + kPastLastBar)
        return std::nullopt;

    int col = 0;
    // Two entries are the least that describe a bar, its left and its right edge; with fewer the
    // column comes from the even width.
    if (g != nullptr && g->barLefts.size() >= 2) {
        const auto& lefts = g->barLefts;
        while (true) {
            // Running off the list means the point lies in the strip right of the last bar, which
            // still belongs to that bar. With lefts 0, 300, 620 and two bars, d = 310 stops at
            // column 1, and d = 630 steps to 2 and is brought back to 1.
            if (col >= n || static_cast<size_t>(col) + 1 >= lefts.size()) {
                col = n - 1;
                break;
            }
            // The tolerance gives a point that rounding left just short of a boundary to the bar
            // on the right.
            if (d >= lefts[static_cast<size_t>(col) + 1] - kLeftsTolerance)
                ++col;
            else
                break;
        }
    } else {
        // lineBarSpan only returns widths above zero, so the division holds. At 300 px a bar, d =
        // 1210 in a line of four gives 4, which is cut to column 3.
        const double c = std::floor(d / barWidth);
        if (c < 0)
            return std::nullopt;
        col = c >= n ? n - 1 : static_cast<int>(c);
    }
    const int bar = firstBarOfLine(song, line) + col;
    if (!inSong(song, bar))
        return std::nullopt;
    return bar;
}

std::optional<int> renderBoxBarHitTest(const Song& song, const SheetGeometry& geometry, QPointF p)
{
    for (int b = 0; b < barCount(song); ++b) {
        const std::optional<QRectF> box = geometry.barBox(b);
        if (!box)
            continue;
        // Right and lower limits are exclusive, so bars that touch side by side do not both claim
        // their common edge. A box from y 100 to 150 answers from 83 up to, but not including,
        // 170.
        if (p.y() >= box->top() - kBoxAbove && p.y() < box->top() + box->height() + kBoxBelow
            && p.x() >= box->left() && p.x() < box->left() + box->width())
            return b;
    }
    return std::nullopt;
}

QRectF barRectForIdx(const Song& song, const SheetGeometry& geometry, int bar)
{
    if (song.barsPerLine < 1 || !inSong(song, bar))
        return {};
    const int line = lineOfBar(song, bar);
    const int col = colOfBar(song, bar);
    const LineBarGeometry* g = geometry.lineBars(line);
    double barWidth = 0;
    double inset = 0;
    if (g != nullptr) {
        barWidth = g->barWidth;
        inset = g->outerHeaderW;
    } else {
        const int n = barsInLine(song, line);
        if (n <= 0)
            return {};
        barWidth = usableWidth(geometry) / n;
    }
    double x = col * barWidth;
    double width = barWidth;
    // Measured edges replace the even width only when the bar's right edge is listed too. With
    // lefts 0, 300, 620, column 1 gets x = 300 and width 320.
    if (g != nullptr && g->barLefts.size() > static_cast<size_t>(col) + 1) {
        x = g->barLefts[static_cast<size_t>(col)];
        width = g->barLefts[static_cast<size_t>(col) + 1] - x;
    }
    // x counts from the start of the bar area, so the page's pad and the line's header inset are
    // added to reach sheet coordinates.
    return QRectF(geometry.leftPad() + inset + x, geometry.barRowTop(line), width, geometry.lineBarHeight(line));
}

std::optional<QRectF> barRectLocal(const Song& song, const SheetGeometry& geometry, int bar)
{
    if (!inSong(song, bar))
        return std::nullopt;
    return geometry.barBox(bar);
}

std::vector<double> ersatzBarLefts(const Song& song, const SheetGeometry& geometry, int line)
{
    const int n = barsInLine(song, line);
    if (n < 1)
        return {0.0};
    const double w = usableWidth(geometry) / n;
    std::vector<double> lefts;
    lefts.reserve(static_cast<size_t>(n) + 1);
    // The loop includes n, so the last entry is the right edge of the last bar: a width of 1200
    // and three bars give 0, 400, 800, 1200.
    for (int i = 0; i <= n; ++i)
        lefts.push_back(i * w);
    return lefts;
}

bool isOnLeftEdge(const Song& song, const SheetGeometry& geometry, int bar, QPointF p)
{
    if (!inSong(song, bar))
        return false;
    // A laid-out box settles the answer either way; equal widths are consulted only for a bar
    // without one.
    if (const std::optional<QRectF> r = barRectLocal(song, geometry, bar))
        return r->left() <= p.x() && p.x() <= r->left() + kEdgeZone;
    const auto edges = equalWidthEdges(song, geometry, bar);
    return edges && edges->first <= p.x() && p.x() <= edges->first + kEdgeZone;
}

bool isOnRightEdge(const Song& song, const SheetGeometry& geometry, int bar, QPointF p)
{
    if (!inSong(song, bar))
        return false;
    // Same order of sources as for the left edge. In a bar narrower than 48 px the two zones
    // overlap, so a point can be on both edges and the caller's order of asking decides.
    if (const std::optional<QRectF> r = barRectLocal(song, geometry, bar))
        return r->right() - kEdgeZone <= p.x() && p.x() <= r->right();
    const auto edges = equalWidthEdges(song, geometry, bar);
    return edges && edges->second - kEdgeZone <= p.x() && p.x() <= edges->second;
}

std::optional<LineBarSpan> lineBarSpan(const Song& song, const SheetGeometry& geometry, int line)
{
    const int n = barsInLine(song, line);
    if (n <= 0)
        return std::nullopt;
    // A line layout with a width of zero counts as none, because barIdxAt divides by this width.
    if (const LineBarGeometry* g = geometry.lineBars(line); g != nullptr && g->barWidth > 0)
        return LineBarSpan{geometry.leftPad() + g->outerHeaderW, g->barWidth};
    const double w = usableWidth(geometry);
    if (w <= 0)
        return std::nullopt;
    return LineBarSpan{geometry.leftPad(), w / n};
}

}  // namespace bar_hit
