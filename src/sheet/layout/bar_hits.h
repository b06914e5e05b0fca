#pragma once

#include "model/song.h"
#include "sheet/layout/sheet_geometry.h"

#include <QPointF>
#include <QRectF>

#include <optional>
#include <vector>

// Which bar lies under a point of the sheet and where a bar is, answered from the laid-out geometry.
// A line that has not been laid out yet is taken as bars of equal width. Every query answers none,
// false or an empty rectangle instead of failing.
namespace bar_hit {

inline constexpr double kSheetWidth = 1300.0;
inline constexpr double kRightPad = 36.0;
// A point this far right of a line's last bar still hits that bar.
inline constexpr double kPastLastBar = 36.0 + 0.001;
inline constexpr double kLeftsTolerance = 0.0001;
// A bar's laid-out box answers from this far above to this far below it.
inline constexpr double kBoxAbove = 17.0;
inline constexpr double kBoxBelow = 20.0;
inline constexpr double kEdgeZone = 24.0;

// Where the bars of a line start on the sheet and how wide each is: the laid-out line where there
// is one, the usable width split evenly otherwise; none for a line without bars or room.
struct LineBarSpan {
    double left = 0.0;
    double barWidth = 0.0;
};
std::optional<LineBarSpan> lineBarSpan(const Song& song, const SheetGeometry& geometry, int line);

// The bar under a sheet point. With a top extension the band of each line also covers the rows
// above its bar row and topExtension more, and reaches 20 below; overlapping bands go to the upper line.
std::optional<int> barIdxAt(const Song& song, const SheetGeometry& geometry, QPointF p, double topExtension = 0.0);
// The first bar (in bar order) whose laid-out box, widened 17 up and 20 down, holds the point.
std::optional<int> renderBoxBarHitTest(const Song& song, const SheetGeometry& geometry, QPointF p);
// The bar's place in its line's bar row; the empty rectangle without a line layout or for a bar
// outside the song.
QRectF barRectForIdx(const Song& song, const SheetGeometry& geometry, int bar);
// The laid-out box of the bar, or none.
std::optional<QRectF> barRectLocal(const Song& song, const SheetGeometry& geometry, int bar);
// Bar lefts of the line for equal widths, relative to the bar area: n + 1 values, or {0} without bars.
std::vector<double> ersatzBarLefts(const Song& song, const SheetGeometry& geometry, int line);
// Within 24 px of the bar's left or right edge, both ends included; only x is looked at.
bool isOnLeftEdge(const Song& song, const SheetGeometry& geometry, int bar, QPointF p);
bool isOnRightEdge(const Song& song, const SheetGeometry& geometry, int bar, QPointF p);

}  // namespace bar_hit
