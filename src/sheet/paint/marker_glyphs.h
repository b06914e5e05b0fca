#pragma once

#include "base/text_metrics.h"
#include "model/marker_kind.h"
#include "sheet/layout/mark_place.h"
#include "sheet/layout/section_labels.h"
#include "sheet/layout/sheet_layout.h"

#include <QPointF>
#include <QRectF>

#include <optional>
#include <vector>

class QPainter;

// The marker glyphs of the sheet as the pointer meets them: the segno, coda and fine of the bars
// (drawn over the lines) and the jump texts under the bar rows (drawn by their line). The painters
// draw each glyph where this places it, so a glyph takes the pointer exactly where it is seen.
namespace marker_glyphs {

// Room around a glyph that still takes the pointer and carries its selection box.
inline constexpr double kPadLeft = kMarkerPadLeft;
inline constexpr double kPadTop = kMarkerPadTop;
inline constexpr double kPadRight = 2.0;
inline constexpr double kPadBottom = 6.0;

struct Placed {
    int bar = 0;
    MarkerKind kind = MarkerKind::segno;
    QPointF glyphAt;  // top-left of the glyph's text line
    QRectF box;       // the glyph with its room: what the pointer hits and the selection outlines

    friend bool operator==(const Placed&, const Placed&) = default;
};

// The segno, coda and fine glyphs of one line, bar by bar in the order segno, coda, fine; none for
// hidden bars or a mark without a default place in its line.
std::vector<Placed> flagGlyphs(const SheetLayout& layout, const LineGeometry& line, const TextMetrics& metrics);
// Every glyph of the sheet in drawing order: the jump texts (drawn with their lines), then the flag
// glyphs (drawn over all lines).
std::vector<Placed> all(const SheetLayout& layout, const TextMetrics& metrics);
// The glyph under a point of the sheet, among the lines near it: of overlapping ones the one drawn
// last.
std::optional<Placed> at(const SheetLayout& layout, const TextMetrics& metrics, QPointF point);
// The glyph of a bar's mark, wherever it is drawn now.
std::optional<Placed> find(const SheetLayout& layout, const TextMetrics& metrics, int bar, MarkerKind kind);

// The dashed line that ties a segno, coda or fine to its bar while it is hovered or selected: from
// the lower left of its box to the top-left corner of its bar's row. None in print and for jumps.
std::optional<section_labels::AnchorLine> anchor(const SheetLayout& layout, const TextMetrics& metrics, int bar,
                                                 MarkerKind kind);

// Draws a flag glyph (segno, coda, fine) in the sheet's ink.
void paintFlag(QPainter& p, const Placed& glyph, bool print);

}  // namespace marker_glyphs
