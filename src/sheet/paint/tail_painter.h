#pragma once

#include "model/chord_bar.h"
#include "settings/app_settings.h"
#include "sheet/layout/chord_row.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

class LineElement;
class QPainter;
struct ChordRowSegmentView;
struct ChordRowView;

// The tails of chords that sound before their bar, as the sheet draws them: a piece of the chord's
// beam over the stretch at the end of the bar before, with the chord's name after a "^". Inside a
// line the tail leads into the chord's own beam at the barline; when the chord opens the next line,
// the last bar of the line carries a stripe ending at the line's end instead. The tail lies exactly
// over the stretch the bar before keeps free for it, where the handle that drags it is found.
namespace tail_painter {

// The stretch at the end of a chord row that the next bar's first chord sounds in early, or null.
const ChordRowSegmentView* trailingStretch(const ChordRowView& row);

struct TailPiece {
    bool crossLine = false;  // the stripe at a line's end for the next line's first chord
    bool drawn = false;      // a beam and name are drawn; else only the click zone is there
    int bar = 0;             // the bar whose first chord the tail belongs to
    int barBefore = 0;       // the bar the tail lies over
    ChordBar chord;
    QRectF beam;     // sheet coordinates
    QRectF zone;     // where a click selects the chord: the stretch over the whole chord row
    QRectF nameBox;  // the name's box (a cross-line name's background)
    QPointF nameAt;  // top-left corner of the name's line box
    QString name;    // empty when it is left out (hidden in print)
    TextStyle nameStyle;  // the chord name's face in the sheet's look
    bool selected = false;
    bool struckThrough = false;

    // Everything painting the piece may touch.
    QRectF reach() const;
};

// Where a tail's pieces go. `stretch` is the trailing stretch of the bar before (sheet coordinates,
// the chord row's full height), `barEnd` the inner right edge of that bar (its barline), `zoneEnd`
// its right edge; `nameWidth` is the advance of the name and `lineBox` the height of its line box.
TailPiece place(bool crossLine, const QRectF& stretch, double barEnd, double zoneEnd, bool print, double nameWidth,
                double lineBox);

// The tails of one laid-out line, in bar order.
std::vector<TailPiece> piecesOf(const LineElement& line, bool print);

// Where the name of the tail of `chord` begins (sheet x) in the stretch at the end of a bar whose
// inner right edge (its barline) is `barEnd` and right edge `zoneEnd`, in the sheet's look (off on
// screen); none where the name is left out (a chord hidden in print).
std::optional<double> nameLeftOf(bool crossLine, const QRectF& stretch, double barEnd, double zoneEnd,
                                 const ChordBar& chord, PrintModeVariant look);

// Paints the pieces; `print` leaves the beams out and the names of chords hidden in print.
void paint(QPainter& p, const std::vector<TailPiece>& pieces, const AppSettings& settings, bool print);

}  // namespace tail_painter
