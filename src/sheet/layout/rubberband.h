#pragma once

#include "model/song.h"
#include "sheet/layout/sheet_geometry.h"

#include <QPointF>
#include <QRectF>

#include <optional>
#include <set>
#include <vector>

// What a selection rectangle took.
enum class RahmenTreffer {
    takte,   // bars: the bar context menu opens after the drag
    balken,  // only chord rows: every chord of the touched bars, glowing; the chord context menu opens
    wdh,     // a narrow grab of repeat barlines (possibly none); no menu
    nichts,  // nothing
};

// A drag on the sheet: either a selection rectangle from empty space (with the bar and repeat-barline
// selections it began with, restored on cancel) or a bar range dragged from a bar. Sheet coordinates,
// except dragSelectPointer, which is where a menu opened after the drag appears.
struct RubberbandState {
    std::optional<QPointF> start;
    std::optional<QPointF> current;
    bool barDragSelecting = false;
    std::optional<int> barDragAnchor;
    std::optional<int> barDragCurrent;
    std::optional<QPointF> dragSelectPointer;
    std::optional<std::set<int>> baseBars;
    std::optional<std::set<int>> baseRepeats;

    bool idle() const { return !start && !current && !barDragSelecting; }
};

namespace rubberband {

// A rectangle narrower or lower than this selects nothing.
inline constexpr double kMinSize = 2.0;
// A rectangle whose bottom stays this close below every touched chord row takes chords.
inline constexpr double kBelowChordRow = 12.0;
// The strip above a bar row in which a tap hits a volta bracket, on top of the volta strip itself.
inline constexpr double kBracketZone = 17.0;

// The rectangle spanned by the two corners; none while one is missing.
std::optional<QRectF> rect(const RubberbandState& state);
bool bigEnough(const QRectF& rect);

// The rectangle stays within 12 px below the chord row of every touched bar; false for no bars and
// when a touched bar's chord row is not laid out.
bool marksOnlyBalken(const QRectF& rect, const std::vector<std::optional<double>>& chordRowBottoms);
// Every bar whose rectangle touches the given one, edges included.
std::set<int> findBarsInRect(const Song& song, const SheetGeometry& geometry, const QRectF& rect);
// A rectangle narrower than half a bar whose centre lies in a bar row takes the repeat barlines it
// crosses (including a repeat sign drawn at the start of the line); none when it is a selection.
std::optional<std::set<int>> wdhGrabForRect(const Song& song, const SheetGeometry& geometry, const QRectF& rect);
// The strip above the bar's row where a volta bracket is hit.
bool isInBracketYZone(const Song& song, const SheetGeometry& geometry, int bar, QPointF p);

bool isRepeatBarline(Barline barline);

// The barline a tap at p over bar selects: the end barline of the bar's slot (of a multi-bar rest's
// last bar) at its right edge when it is not normal, else the previous bar's repeat start at this
// bar's left edge.
std::optional<int> tappedBarline(const Song& song, const SheetGeometry& geometry, int bar, QPointF p);
// The repeat-end barline a double tap at p over bar selects.
std::optional<int> doubleTappedRepeatEnd(const Song& song, const SheetGeometry& geometry, int bar, QPointF p);

// The first volta group one of whose endings (or their second segments) spans the bar.
std::optional<VoltaPair> voltaContainingBar(const std::vector<VoltaPair>& pairs, int bar);

}  // namespace rubberband
