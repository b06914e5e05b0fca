#include "sheet/layout/sheet_layout.h"

#include "sheet/engrave/staff_metrics.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <atomic>
#include <optional>
#include <cmath>

using namespace sheet_geometry;

double printYOfScreenY(const SheetLayout& screen, const SheetLayout& print, double y)
{
    const int n = screen.lineCount();
    if (n == 0 || print.lineCount() != n || !std::isfinite(y))
        return y;
    // The last line that starts at or above y (the first when y lies above every line).
    int lo = 0;
    int hi = n - 1;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (screen.lineTopY(mid) <= y)
            lo = mid;
        else
            hi = mid - 1;
    }
    const auto marks = [](const SheetLayout& layout, int line) {
        const LineGeometry& g = layout.line(line);
        return std::array<double, 5>{g.top, g.barRowTop, g.barRowTop + g.barHeight, g.lyricsTop() + g.lyricsHeight,
                                     g.bottom()};
    };
    const std::array<double, 5> from = marks(screen, lo);
    const std::array<double, 5> to = marks(print, lo);
    if (y <= from.front())
        return to.front() - (from.front() - y);
    for (size_t k = 1; k < from.size(); ++k) {
        if (y > from[k])
            continue;
        const double span = from[k] - from[k - 1];
        const double share = span > 0.0 ? (y - from[k - 1]) / span : 1.0;
        return to[k - 1] + share * (to[k] - to[k - 1]);
    }
    return to.back() + (y - from.back());
}

std::optional<int> lineNumberBar(const SheetLayout& layout, const LineGeometry& line)
{
    if (line.barCount <= 0)
        return std::nullopt;
    if (!layout.print())
        return line.firstBar;
    for (int b = line.firstBar; b < line.firstBar + line.barCount; ++b)
        if (const BarGeometry* g = layout.bar(b); g && !g->hidden)
            return b;
    return std::nullopt;
}

double lineNumberLeft(const SheetLayout& layout, const LineGeometry& line, double left, double width)
{
    const std::optional<int> numbered = lineNumberBar(layout, line);
    const BarGeometry* g = numbered ? layout.bar(*numbered) : nullptr;
    if (!g)
        return left;
    if (*numbered != line.firstBar) {
        // After hidden bars: just before the first bar that prints, over the room the hidden ones keep.
        constexpr double kBeforeBar = 3.0;
        return g->rect.left() - kBeforeBar - width;
    }
    // A repeat sign the bar draws at its start; in print its staff also draws one the bar itself opens
    // with, and the header draws it where the line has one.
    const bool startSide = !g->hidden && isRepeatStartSide(g->leadingBarline);
    const bool opensWithSign = !g->followsPrintHeader &&
                               (startSide || (!g->hidden && layout.song().bars[size_t(g->index)]->leadingRepeat));
    // Room between the number and the sign or the line.
    constexpr double kClear = 3.0;
    if (!layout.print()) {
        if (!startSide || g->modeB)
            return left;
        const double thick = kThickBarlineWidth;
        const double flagTip = g->inner.left() + thick / 2.0 + RepeatFlagShape(thick, 1.0).reach();
        return std::max(left, flagTip + kClear);
    }
    // Where the first bar prints anything at its start (notes on a line or a staff, chord symbols),
    // the number stands in the margin before the line rather than over them.
    const bool printsAtStart = g->notation || g->modeB || g->chartBar;
    if (opensWithSign || printsAtStart || line.printHeaderLayout)
        return line.left - kClear - width;
    return left;
}

bool BarGeometry::hasSpecialBarline() const
{
    return (endBarline != Barline::normal && endBarline != Barline::finalThin) || isRepeatStartSide(leadingBarline) ||
           labelAtLineStart;
}

TextStyle SheetLayout::lyricsTextStyle() const
{
    const bool handwritten = settings_.lyricsFont == LyricsFont::handwritten;
    return TextStyle{handwritten ? QStringLiteral("PetalumaText") : QStringLiteral("IBM Plex Sans"), lyricsFontSize_,
                     400, !handwritten, 1.3};
}

double SheetLayout::sheetLeftPad() const
{
    return print_ ? kPrintLeftPad : kScreenLeftPad;
}

double SheetLayout::barHeight() const
{
    return settings_.globalModus == SongModus::modeB ? kBarRowBScreen : kBarRowA;
}

SheetLayout::Chunk::Chunk(const Chunk& other)
    : carries(other.carries),
      places(other.places),
      firstLine(other.firstLine),
      firstBar(other.firstBar),
      barCount(other.barCount)
{
    if (other.filled.load(std::memory_order_acquire)) {
        lines = other.lines;
        bars = other.bars;
        filled.store(true, std::memory_order_relaxed);
    }
}

const SheetLayout::Chunk& SheetLayout::filled(const Chunk& chunk) const
{
    if (chunk.filled.load(std::memory_order_acquire))
        return chunk;
    const std::lock_guard<std::mutex> lock(chunk.filling);
    if (!chunk.filled.load(std::memory_order_relaxed)) {
        // Every chunk this layout shares with another holds the same bars of the same song under the
        // same drawn settings and extras, so either layout works them out alike. Only screen layouts
        // leave chunks to be worked out, and there a line reads no measures but its jump texts'.
        std::vector<LineGeometry> lines(chunk.carries.size());
        std::vector<BarGeometry> bars(size_t(chunk.barCount));
        for (size_t k = 0; k < lines.size(); ++k) {
            const int l = chunk.firstLine + int(k);
            const auto [first, n] = barsOfLine(l);
            layoutLine(l, first, n, chunk.carries[k], nullptr, extras_, lines[k], bars.data() + (first - chunk.firstBar),
                       true, &chunk.places[k]);
        }
        chunk.lines = std::move(lines);
        chunk.bars = std::move(bars);
        chunk.filled.store(true, std::memory_order_release);
    }
    return chunk;
}

std::vector<ChordVoicing> SheetLayout::voicings(int bar) const
{
    if (!extras_.voicings || bar < 0 || bar >= extras_.voicings->size())
        return {};
    return extras_.voicings->bar(bar);
}

PrintModeVariant SheetLayout::printVariant() const
{
    if (!print_)
        return PrintModeVariant::off;
    return extras_.printVariant == PrintModeVariant::off ? PrintModeVariant::handwritten : extras_.printVariant;
}

bool SheetLayout::songHeaderAt(const QPointF& point) const
{
    if (headBar_ && headBar_->box.contains(point))
        return true;
    // A printed line's header lies inside its line.
    const auto [first, last] = linesBetween(point.y(), point.y());
    for (int l = first; l < last; ++l)
        if (line(l).printHeaderLayout && line(l).printHeaderLayout->box.contains(point))
            return true;
    return false;
}

const LineGeometry& SheetLayout::line(int index) const
{
    if (index >= 0 && index < lineCount_)
        return filled(*chunks_[size_t(index / kChunkLines)]).lines[size_t(index % kChunkLines)];
    return empty_;
}

const SheetLayout::LinePlace& SheetLayout::place(int index) const
{
    return chunks_[size_t(index / kChunkLines)]->places[size_t(index % kChunkLines)];
}

std::pair<int, int> SheetLayout::linesBetween(double top, double bottom, double reach) const
{
    // The first line whose bottom (with the reach) is not above the band, then on while lines begin
    // (less the reach) before its end.
    int lo = 0;
    int hi = lineCount_;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (place(mid).bottom + reach < top)
            lo = mid + 1;
        else
            hi = mid;
    }
    int end = lo;
    while (end < lineCount_ && place(end).top - reach <= bottom)
        ++end;
    return {lo, end};
}

double SheetLayout::lineTopY(int index) const
{
    if (index >= 0 && index < lineCount_)
        return place(index).top;
    const double afterLast = lineCount_ == 0 ? kTopPad : place(lineCount_ - 1).bottom;
    if (index < 0)
        return lineCount_ == 0 ? kTopPad : place(0).top;
    return afterLast + double(index - lineCount_) * emptySlot_;
}

double SheetLayout::barRowTop(int index) const
{
    return lineTopY(index) + line(index).aboveRow() + (print_ ? 0.0 : kBarNumberStrip);
}

const SheetLayout::Chunk* SheetLayout::chunkOfBar(int index) const
{
    if (index < 0 || index >= barCount_ || chunks_.empty())
        return nullptr;
    // Bars are asked for with their neighbours, a line or a screen at a time: the chunk found last
    // is asked first.
    if (const size_t hint = chunkAsked_.load(std::memory_order_relaxed); hint < chunks_.size()) {
        const Chunk* c = chunks_[hint].get();
        if (index >= c->firstBar && index - c->firstBar < c->barCount)
            return c;
    }
    // The last chunk that begins at or before the bar.
    size_t low = 0;
    size_t high = chunks_.size();
    while (low < high) {
        const size_t mid = low + (high - low) / 2;
        if (index < chunks_[mid]->firstBar)
            high = mid;
        else
            low = mid + 1;
    }
    if (low == 0)
        return nullptr;
    chunkAsked_.store(low - 1, std::memory_order_relaxed);
    return chunks_[low - 1].get();
}

const BarGeometry* SheetLayout::bar(int index) const
{
    const Chunk* c = chunkOfBar(index);
    if (!c || index - c->firstBar >= c->barCount)
        return nullptr;
    return &filled(*c).bars[size_t(index - c->firstBar)];
}

int SheetLayout::lineOfBar(int index) const
{
    // The last line that begins at or before the bar: the one it lies in.
    const std::vector<int>& starts = *starts_;
    return int(std::upper_bound(starts.begin(), starts.end(), index) - starts.begin()) - 1;
}

std::vector<BeatAnchor> SheetLayout::beatAnchors(int index) const
{
    const BarGeometry* g = bar(index);
    if (!g || g->hidden || g->slotSpan == 0 || !g->staffShown())
        return {};
    const NotesRow row = notesRowBase(*this, index);
    const NoteRowLayout layout = layoutNoteRow(row, noteRowContext(*this), g->staff.width(), g->staff.height());
    std::vector<BeatAnchor> anchors = layout.beatAnchors;
    for (BeatAnchor& a : anchors)
        a.x += g->inner.left();
    return anchors;
}
