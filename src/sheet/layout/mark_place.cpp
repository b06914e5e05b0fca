#include "sheet/layout/mark_place.h"

#include "sheet/layout/sheet_layout.h"

#include <QRectF>

#include <algorithm>
#include <optional>

namespace {

// How far a mark's ink keeps above the highest point of a volta strip.
constexpr double kVoltaClearance = 2.0;

}  // namespace

std::optional<Offset> markerOffsetOf(const Bar& bar, MarkerKind kind)
{
    switch (kind) {
    case MarkerKind::segno: return bar.segnoOffset;
    case MarkerKind::coda: return bar.codaOffset;
    case MarkerKind::fine: return bar.fineOffset;
    default: return std::nullopt;
    }
}

double markerTopInLine(const LineGeometry& g, const std::optional<std::pair<BarRefLines, BarRefLines>>& refs,
                       MarkerKind kind, double dy, const TextMetrics& metrics, bool print)
{
    const double above = g.aboveRow();
    const double fineDrop = kind == MarkerKind::fine ? 21.0 : 0.0;
    // The glyph's top in its line for a vertical offset. In print the glyph's screen place is carried
    // over by the reference lines when they exist.
    const auto topFor = [&](double offset) {
        if (refs) {
            const auto boxHeight = [&](bool inPrint) {
                return kind == MarkerKind::fine ? g.markerHeight : (inPrint ? 48.0 : 32.0) + 7.0;
            };
            const double s = std::min(fineDrop - 10.0 + offset, refs->first.height + 17.0 + above - 14.0);
            const double centre = s - (17.0 + above) + boxHeight(false) / 2.0;
            return above + mapEditYToPrint(refs->first, refs->second, centre) - boxHeight(true) / 2.0;
        }
        return (print ? (g.hasModeB ? 21.0 : 4.0) : 0.0) - 10.0 + fineDrop + offset;
    };
    double top = topFor(dy);
    // The mark's own ink, measured once whichever of the rules below asks for it.
    std::optional<QRectF> measured;
    const auto flagInk = [&]() -> const QRectF& {
        if (!measured)
            measured = metrics.ink(markerFlagText(kind), markerFlagStyle(kind, print));
        return *measured;
    };
    if (g.hasVolta) {
        // Over volta brackets the marks stand in the marker row: a mark whose default place reaches
        // down into the strip (a fine hangs low, towards the bar row) rises out of it, and its stored
        // offset moves it from there.
        const double inkBottom = topFor(0.0) + kMarkerPadTop + flagInk().bottom();
        top -= std::max(0.0, inkBottom - (g.markerHeight - sheet_geometry::voltaLabelRise(print) - kVoltaClearance));
    }
    if (print && g.chordInkTop) {
        // The printed chord names rise above the bar row, higher than a mark carried over from the
        // screen expects: the mark rises until its ink ends clear above them. The layout gave the
        // line's marker row the room.
        const double inkBottom = top + kMarkerPadTop + flagInk().bottom();
        top -= std::max(0.0, inkBottom - (above + *g.chordInkTop - kPrintMarkClearance));
    }
    // Without reference lines a mark moved down stays above the bottom of the bar row.
    if (!refs)
        top = std::min(top, above + (print ? 0.0 : 17.0) + g.barHeight - 14.0);
    return top;
}

std::optional<double> markerLeftInLine(const LineGeometry& line, const Bar& bar, int local, MarkerKind kind, bool print)
{
    return markerLeftAmong(line.barLefts, bar, local, kind, print);
}

std::optional<double> markerLeftAmong(const std::vector<double>& barLefts, const Bar& bar, int local, MarkerKind kind,
                                      bool print)
{
    const std::optional<double> base =
        markerBaseLeftFor(kind, barLefts, local, {.hasSegno = bar.segnoMarker, .print = print});
    if (!base)
        return std::nullopt;
    const double dx = markerOffsetOf(bar, kind).value_or(Offset{}).dx;
    return clampMarkerLeft(*base + dx, barLefts.empty() ? 0.0 : barLefts.back());
}

std::optional<QRectF> markerInkInLine(const LineGeometry& line,
                                      const std::optional<std::pair<BarRefLines, BarRefLines>>& refs, const Bar& bar,
                                      int local, MarkerKind kind, const TextMetrics& metrics, bool print)
{
    const std::optional<double> left = markerLeftInLine(line, bar, local, kind, print);
    if (!left)
        return std::nullopt;
    const double dy = markerOffsetOf(bar, kind).value_or(Offset{}).dy;
    const double top = markerTopInLine(line, refs, kind, dy, metrics, print);
    return metrics.ink(markerFlagText(kind), markerFlagStyle(kind, print))
        .translated(*left + kMarkerPadLeft, top + kMarkerPadTop);
}
