/*
 * Turns drags and taps on the sheet into selected bars, barlines and volta groups. The two corners
 * of a drag become an upright rectangle, which is then held against bar boxes, chord rows or
 * repeat barlines, while taps are tested against the edges of a bar. A barline goes by the index
 * of the bar it ends, so a sign at a bar's left edge is reported as the bar before. The functions
 * read the song and geometry without changing them and keep nothing between calls.
 */
#include "sheet/layout/rubberband.h"

#include "model/song_lines.h"
#include "sheet/layout/bar_hits.h"

#include <algorithm>

namespace rubberband {

namespace {

// The raw pointer outlives the local BarPtr, so it is good for as long as the song itself holds
// the bar.
const Bar* barOf(const Song& song, int bar)
{
    const BarPtr p = song.barAt(bar);
    return p.get();
}

bool endsWith(const Song& song, int bar, std::initializer_list<Barline> kinds)
{
    const Bar* b = barOf(song, bar);
    return b != nullptr && std::find(kinds.begin(), kinds.end(), b->endBarline) != kinds.end();
}

}  // namespace

std::optional<QRectF> rect(const RubberbandState& state)
{
    if (!state.start || !state.current)
        return std::nullopt;
    // A drag up or to the left would give a negative width or height; from (50, 40) to (10, 10)
    // this yields x 10 to 50 and y 10 to 40, as the size and edge tests expect.
    return QRectF(*state.start, *state.current).normalized();
}

bool bigEnough(const QRectF& r) { return r.width() >= kMinSize && r.height() >= kMinSize; }

bool marksOnlyBalken(const QRectF& r, const std::vector<std::optional<double>>& chordRowBottoms)
{
    // all_of is true for an empty list, so a rectangle that touches no bar has to be turned away
    // first.
    if (chordRowBottoms.empty())
        return false;
    return std::all_of(chordRowBottoms.begin(), chordRowBottoms.end(), [&](const std::optional<double>& bottom) {
        return bottom.has_value() && r.bottom() <= *bottom + kBelowChordRow;
    });
}

std::set<int> findBarsInRect(const Song& song, const SheetGeometry& geometry, const QRectF& r)
{
    std::set<int> bars;
    const int count = static_cast<int>(song.bars.size());
    for (int i = 0; i < count; ++i) {
        const QRectF b = bar_hit::barRectForIdx(song, geometry, i);
        if (b.isNull())
            continue;
        // Comparing with <= and >= counts a shared edge as touching, which QRectF::intersects
        // would not.
        if (r.top() <= b.bottom() && r.bottom() >= b.top() && r.left() <= b.right() && r.right() >= b.left())
            bars.insert(i);
    }
    return bars;
}

std::optional<std::set<int>> wdhGrabForRect(const Song& song, const SheetGeometry& geometry, const QRectF& r)
{
    const std::optional<int> found = geometry.lineAtY(lineCount(song), r.center().y());
    if (!found)
        return std::nullopt;
    const int line = *found;
    const int n = barsInLine(song, line);
    const std::optional<bar_hit::LineBarSpan> span = bar_hit::lineBarSpan(song, geometry, line);
    if (!span)
        return std::nullopt;
    const LineBarGeometry* g = geometry.lineBars(line);
    const double w = span->barWidth;
    const double x0 = span->left;
    // No value means that the rectangle is not a grab at all, whereas an empty set is a grab that
    // crossed no repeat barline. With bars 120 wide, a width of 60 is already too much.
    if (r.width() >= w / 2)
        return std::nullopt;

    const auto within = [&](double x) { return r.left() <= x && x <= r.right(); };
    const int first = firstBarOfLine(song, line);
    std::set<int> grabbed;
    for (int j = 0; j < n; ++j) {
        const size_t next = static_cast<size_t>(j) + 1;
        // The laid-out left of the next bar is this bar's right edge. Where it is not known the
        // bars count as equally wide, so the second bar at a width of 120 ends at x0 + 240.
        const double edge = x0 + (g != nullptr && g->barLefts.size() > next ? g->barLefts[next] : (j + 1) * w);
        if (within(edge)
            && endsWith(song, first + j, {Barline::repeatStart, Barline::repeatEnd, Barline::repeatBoth}))
            grabbed.insert(first + j);
    }
    // The repeat sign that ends the previous line is drawn at the start of this one.
    if (within(x0) && first >= 1
        && endsWith(song, first - 1, {Barline::repeatStart, Barline::repeatEnd, Barline::repeatBoth}))
        grabbed.insert(first - 1);
    return grabbed;
}

bool isInBracketYZone(const Song& song, const SheetGeometry& geometry, int bar, QPointF p)
{
    if (bar < 0 || bar >= static_cast<int>(song.bars.size()))
        return false;
    const int line = lineOfBar(song, bar);
    const double rowTop = geometry.barRowTop(line);
    // The bar merely picks the line, and x is not tested. With the row at 200 and a volta height
    // of 20 the zone runs from 163 to 200, both ends included.
    return rowTop - (geometry.lineVoltaHeight(line) + kBracketZone) <= p.y() && p.y() <= rowTop;
}

bool isRepeatBarline(Barline barline)
{
    return barline == Barline::repeatStart || barline == Barline::repeatEnd || barline == Barline::repeatBoth;
}

std::optional<int> tappedBarline(const Song& song, const SheetGeometry& geometry, int bar, QPointF p)
{
    if (barOf(song, bar) == nullptr)
        return std::nullopt;
    // A multi-bar rest's slot ends with its last bar's barline.
    const int end = slotEndBar(song, bar);
    // The right edge goes first; a normal barline there falls through to the left edge.
    if (bar_hit::isOnRightEdge(song, geometry, bar, p) && barOf(song, end)->endBarline != Barline::normal)
        return end;
    if (bar >= 1 && bar_hit::isOnLeftEdge(song, geometry, bar, p)
        && endsWith(song, bar - 1, {Barline::repeatStart, Barline::repeatBoth}))
        return bar - 1;
    return std::nullopt;
}

std::optional<int> doubleTappedRepeatEnd(const Song& song, const SheetGeometry& geometry, int bar, QPointF p)
{
    if (barOf(song, bar) == nullptr)
        return std::nullopt;
    const int end = slotEndBar(song, bar);
    // Unlike a single tap, a repeat start or another barline without a repeat end is passed over
    // here, at either edge.
    if (bar_hit::isOnRightEdge(song, geometry, bar, p)
        && endsWith(song, end, {Barline::repeatEnd, Barline::repeatBoth}))
        return end;
    if (bar >= 1 && bar_hit::isOnLeftEdge(song, geometry, bar, p)
        && endsWith(song, bar - 1, {Barline::repeatEnd, Barline::repeatBoth}))
        return bar - 1;
    return std::nullopt;
}

std::optional<VoltaPair> voltaContainingBar(const std::vector<VoltaPair>& pairs, int bar)
{
    for (const VoltaPair& pair : pairs) {
        for (const VoltaEnding& e : pair.endings) {
            // Both ranges include their ends: an ending over bars 4 to 5 and 8 to 9 holds bar 8
            // but not 6. The second range is read after hasSecondSegment has confirmed it, as its
            // bounds are optional.
            if ((e.firstBar <= bar && bar <= e.lastBar)
                || (e.hasSecondSegment() && *e.firstBar2 <= bar && bar <= *e.lastBar2))
                return pair;
        }
    }
    return std::nullopt;
}

}  // namespace rubberband
