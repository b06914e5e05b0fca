#pragma once

#include "base/text_metrics.h"
#include "model/volta.h"
#include "sheet/paint/bar_memo.h"
#include "sheet/layout/cross_bar_ties.h"
#include "sheet/layout/print_ref_lines.h"
#include "sheet/layout/section_labels.h"
#include "sheet/layout/sheet_layout.h"

#include <QRectF>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class LineElement;
class QPainter;

// What the sheet draws over and around its bars: the title block, and per line the bows across
// barlines, the volta strip, the section labels and the marker glyphs. All of it is computed from
// the layout, so the screen and the printed sheet draw the same.
namespace sheet_overlays {

// What one line of the layout hands the bow computation.
CrossBarTieLine crossBarTieLineOf(const SheetLayout& layout, int line);
// What the bows of a line that cross its barlines cover, in sheet coordinates.
std::vector<QRectF> bowAreasOf(const SheetLayout& layout, int line);

// The top-left corner, in sheet coordinates, of a segno, coda or fine glyph of a bar: its default
// place in the bar moved by the bar's stored offset for that mark, held inside the line (never left
// of the bar area or past its end less 20, never above the sheet, on screen never lower than 14
// above the bar row's bottom). In print the glyph's screen height is carried over by the reference
// lines of its line when they exist. On a line with volta brackets a mark whose default place would
// reach into the strip (by the real ink of its glyph) rises until it stands clear above it, offset
// and all. None when the bar has no default place in its line.
std::optional<QPointF> markerTopLeft(const SheetLayout& layout, const TextMetrics& metrics, int bar, MarkerKind kind);

// A section label as the sheet shows it, in sheet coordinates. The painter, the hit test and the
// inline editor all take the label's place from here, so a label is hit and edited where it is drawn
// (in print: where the reference lines carry it).
struct PlacedSectionLabel {
    section_labels::Placement placement;  // its top-left in sheet coordinates
    QRectF box;
    int line = 0;
};
std::vector<PlacedSectionLabel> sectionLabelsOf(const SheetLayout& layout, const TextMetrics& metrics, int line);
std::optional<PlacedSectionLabel> sectionLabelOf(const SheetLayout& layout, const TextMetrics& metrics, int bar);
// The label whose box holds the point (with its bar); the later of two overlapping boxes wins, as
// it is drawn on top.
std::optional<int> sectionLabelAt(const SheetLayout& layout, const TextMetrics& metrics, QPointF point);
// The dashed line from a label to its bar, in sheet coordinates: from near the box's lower-left
// corner (16 px below its top, 24 in print) to the top-left corner of the bar row. None for a bar
// without a shown label.
std::optional<section_labels::AnchorLine> sectionAnchorOf(const SheetLayout& layout, const TextMetrics& metrics,
                                                          int bar);

// The volta strip bands, in sheet coordinates, of the lines that show any bar of the ranges, with
// room for the ending labels that rise above the band.
std::vector<QRectF> voltaBandsOf(const SheetLayout& layout, const std::vector<std::pair<int, int>>& ranges);
// The bar ranges whose volta look differs between two views.
std::vector<std::pair<int, int>> voltaLookChanges(const SheetViewState& was, const SheetViewState& now);
// The bar ranges of the volta groups that one song has and the other has not (a resize, its undo).
std::vector<std::pair<int, int>> voltaGroupChanges(const std::vector<VoltaPair>& was, const std::vector<VoltaPair>& now);

// Where the title block stands on the sheet when it shows something else in one layout than in the
// other (a header field, its face, the title size), from the sheet's top over the taller of the two;
// none when it shows the same. A header change comes and goes with no line moving: an undo of a title
// paints the block again here.
std::optional<QRectF> titleBlockChange(const SheetLayout& was, const SheetLayout& now, const TextMetrics& metrics);

// Paints the overlays that reach into the exposed area; the view gives the volta strips their looks.
void paint(QPainter& p, const QRectF& exposed, const SheetLayout& layout,
           const std::vector<std::unique_ptr<LineElement>>& lines, const TextMetrics& metrics,
           const SheetViewState& view);
// The overlays of one line: its bows across barlines, volta strip, markers and section labels.
void paintLine(QPainter& p, const SheetLayout& layout, const LineElement& element, const TextMetrics& metrics,
               const SheetViewState& view);

}  // namespace sheet_overlays
