#pragma once

#include "base/text_metrics.h"
#include "sheet/paint/bar_memo.h"
#include "sheet/engrave/beat_spacing.h"
#include "sheet/layout/chord_row.h"
#include "sheet/layout/sheet_layout.h"

#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>
#include <set>
#include <vector>

class QPainter;

// The chord row of one bar element: every segment with its place on the sheet and, for a chord,
// the inputs of its block. The bar paints it; the sheet's pointer handling hit-tests the same
// value, so what is drawn is what is hit.

struct ChordRowSegmentView {
    BarSegment segment;
    QRectF rect;  // sheet coordinates
    QString key;
    std::optional<ChordBlockInputs> block;
    // The name's natural width times this is the width it is set at: in print narrower where it would
    // reach the next name of its line, on screen where it would not fit its block. In print, below 1
    // `nameScale` sets it smaller as a whole, where even the least squeeze would reach the next name.
    double nameSqueeze = 1.0;
    double nameScale = 1.0;
    // On screen: the name as its block shows it where even set narrowest it does not fit, cut short
    // and ending in "…", so that the cut never reads as another chord; none where it shows whole.
    std::optional<QString> cutName;
};

struct ChordRowView {
    QRectF rect;  // the row's content, sheet coordinates
    int barIndex = 0;
    double barBeats = 4.0;
    double gridStep = 0.5;
    double pixelsPerBeat = 0.0;
    bool print = false;
    // The print look the row's names are set in (off on screen).
    PrintModeVariant variant = PrintModeVariant::off;
    bool repeatSign = false;  // the bar repeats the previous bar: only the sign shows
    bool slashesHier = false;
    bool slashesModeB = false;
    bool cutMode = false;
    std::vector<ChordRowSegmentView> segments;
    // In print: where the row's names end as they are set (they may run on past the bar); none
    // without names and on screen.
    std::optional<double> printedNamesRight;
    // In print: where the name begins that the tail at the bar's end shows of the next bar's chord
    // sounding early; none without one.
    std::optional<double> printedTailNameLeft;

    // The segment under a sheet point, or none.
    const ChordRowSegmentView* segmentAt(QPointF point) const;
    // The view of chord `index` of the bar, or none.
    const ChordRowSegmentView* chordView(int index) const;
    // Moves the row and every segment with its bar.
    void translate(QPointF by);
};

// Zones of a chord block that take the pointer on screen.
namespace chord_block_zone {
inline constexpr double kHandle = 8.0;  // left and right handles
inline constexpr double kGrip = 5.0;    // the grip strip at the top
}  // namespace chord_block_zone

// How far in from the sides of the bar's content the chord row keeps clear of what stands there.
struct ChordRowClear {
    double start = 0.0;
    double end = 0.0;
};

// The chord blocks stand at the beats of the spacing the bar's notes are laid out with, and keep
// `clear` of the content's sides.
ChordRowView layoutChordRowView(const BarKey& key, const BarGeometry& geometry, const BeatSpacing& spacing,
                                double subdivisionsPerBeat, bool print, bool globalSlashes, ChordRowClear clear = {});

// In print a chord name that would reach the next name of its line, or the line's end, is set
// narrower to keep a gap to it, down to half its width, and where that is still too wide, smaller as
// a whole (down to a quarter of its size): a name run into the next reads as another chord. A name
// that fits is set as it is. On screen a name that does not fit its block is set narrower the same
// way, down to the same least, and cut short with "…" where it still does not fit.
inline constexpr double kLeastPrintedNameSqueeze = 0.5;
inline constexpr double kLeastPrintedNameScale = 0.25;
// Where the row's first printed name begins, as the names of the bar before see it: the left of its
// segment (the name stands 4 into it), 4 before the name in the tail at the bar's end, or the row's
// left where it shows the bar repeat sign; none without a name and on screen.
std::optional<double> printedNamesStart(const ChordRowView& row);
// Sets the row's printed names: the last may run on to `namesEnd`, where the first name of a later
// bar of the line begins (or the line ends), and keeps the gap before it that each keeps before the
// next, and before the name in the tail at the bar's end (`printedTailNameLeft`).
void fitPrintedChordNames(ChordRowView& row, double namesEnd, const TextMetrics& metrics);
// Sets the row's names on screen: each inside its block, 6 from its left edge and 4 clear of its
// right one, set narrower where it is wider than that, and where even at the least squeeze it is,
// cut short with an ellipsis (cutName).
void fitScreenChordNames(ChordRowView& row, const TextMetrics& metrics);
// The longest start of `text` that, followed by "…", is at most `width` wide as `widthOf` measures
// it (never splitting a character of two code units); at least the first character with "…".
QString cutWithEllipsis(const QString& text, double width, const std::function<double(const QString&)>& widthOf);

// What the page holds about the row beyond the key: the chord whose editor is open (drawn as an
// empty editing box; the text field lies over it).
struct ChordRowPaintState {
    std::optional<int> editingChord;
    PrintModeVariant variant = PrintModeVariant::off;
    ChordColorPreset chordColorPreset = ChordColorPreset::blaugrau;
    bool chordColorWithGradient = true;
    NoteStyle noteStyle = NoteStyle::sebastian;
};

void paintChordRow(QPainter& p, const ChordRowView& row, const BarKey& key, const ChordRowPaintState& state);

// In print: where the ink of the row's chord names ends, in sheet coordinates, as paintChordRow sets
// them; none on screen and without names.
std::optional<double> printedChordNamesInkBottom(const ChordRowView& row, const TextMetrics& metrics);

// The sides of a chord block left open, where a block meets its continuation or a tail its chord.
struct OpenSides {
    bool left = false;
    bool right = false;
};
// A chord block's outline: rounded corners (held to half the box's width) except on an open side.
QPainterPath chordBlockPath(const QRectF& r, OpenSides open, double radius);

// What follows the pointer over a chord row, drawn over the bars (the bars' pictures do not hold it).

// Where the pointer is over a chord block.
enum class ChordBlockZone { body, grip, leftHandle, rightHandle };

// The box of the chord whose text field is open: the editing colours, or the refusal colours while
// a refused text flashes.
void paintChordEditBox(QPainter& p, const ChordRowSegmentView& view, bool refused);
// What a chord block under the pointer or in a resize shows: the zone hovered, whether the chord is
// selected, and which edge is being dragged.
struct ChordBlockHover {
    std::optional<ChordBlockZone> zone = std::nullopt;
    bool selected = false;
    bool resizingLeft = false;
    bool resizingRight = false;
};
// A hovered block: the accent border and inner frame (unless it is selected, whose picture has them)
// and the tint of a hovered handle; a handle in use shows the stronger tint.
void paintChordBlockHover(QPainter& p, const ChordRowSegmentView& view, const ChordBlockHover& hover);
// A hovered empty stretch: the accent frame, the light fill (not while dragging) and the "+".
void paintSlotHover(QPainter& p, const QRectF& rect, bool dragging);
// The right-edge strip of a continuation that ends in its bar: hovered or resizing.
void paintContinuationStrip(QPainter& p, const QRectF& rect, bool resizing);
// The shadow of a selected block, spread 2 in the light accent colour.
void paintChordSelectedShadow(QPainter& p, const ChordRowSegmentView& view);
// The glow that a block selected by a rubberband over chord rows plays once.
struct GlowLook {
    double opacity = 0.0;  // of the accent colour
    double spread = 0.0;
    double blur = 0.0;
};
// v runs from 0 to 1 over the glow's 800 ms.
GlowLook leuchtWelle(double v);

// The glow wave around a block, as leuchtWelle gives it for a moment of its run.
void paintChordGlow(QPainter& p, const QRectF& rect, const GlowLook& look);
