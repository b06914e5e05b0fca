/*
 * Places the rectangles of a line's bars: the outer box, the area inside its borders, the chord
 * row and the staff. It reads bar widths, left edges and borders, so those must be settled first.
 * The vertical split comes from staffBand, which modeALineInBarRow uses too, so a height worked
 * out without any bars agrees with the boxes.
 */
#include "sheet/layout/layout_passes.h"

#include "sheet/engrave/row_measures.h"
#include "sheet/engrave/staff_metrics.h"

#include <algorithm>

using namespace sheet_geometry;

namespace layout_pass {

double chordRowTopOffset(bool modeB, bool print)
{
    return modeB ? (print ? 22.0 : 2.0) : 5.0;
}

StaffBand staffBand(bool print, bool modeBRow, double frame, double barHeight)
{
    const double chordRow = (print ? kChordRowPrint : kChordRowScreen) + 2.0;
    const double top = frame + chordRowTopOffset(modeBRow, print) + chordRow + (print ? 0.0 : 2.0 + kDotsRow);
    // The top already includes the upper frame, so taking the frame off once more leaves room for
    // the lower one. A bar too low for its chord row gets a staff of height 0, not a negative one.
    return StaffBand{top, std::max(0.0, barHeight - frame - top)};
}

void boxesPass(const LineBars& in, const PrintHeaderInput& header, LineGeometry& line, BarGeometry* bars)
{
    const bool print = in.layout.print();
    const int n = in.count();
    if (line.printHeader)
        line.printHeaderLayout =
            layoutPrintHeader(header, QRectF(line.left, line.barRowTop, line.headerWidth, line.barHeight));

    const double chordRowH = print ? kChordRowPrint : kChordRowScreen;
    for (int i = 0; i < n; ++i) {
        BarGeometry& g = bars[i];
        g.rect = QRectF(line.barAreaLeft() + line.barLefts[size_t(i)], line.barRowTop, line.barWidths[size_t(i)],
                        line.barHeight);
        const double top = !g.hidden && !print ? 1.0 : 0.0;
        const double bottom = top;
        g.inner = g.rect.adjusted(g.leftBorder, top, -g.rightBorder, -bottom);
        // One mode-B bar in the line shifts the chord rows of all its bars, which keeps the chord
        // names level.
        g.chordRowTopOffset = chordRowTopOffset(g.modeB || line.hasModeB, print);
        g.chordRow = QRectF(g.inner.left(), g.inner.top() + g.chordRowTopOffset, g.inner.width(), chordRowH + 2.0);
        const StaffBand band = staffBand(print, g.modeB || line.hasModeB, top, line.barHeight);
        const double pad = print ? 0.0 : 4.0;
        // The band is measured from the bar's outer top with the frame counted in, hence rect and
        // not inner.
        g.staff = QRectF(g.inner.left() + pad, g.rect.top() + band.top, std::max(0.0, g.inner.width() - 2.0 * pad),
                         band.height);
    }
}

}  // namespace layout_pass

double modeALineInBarRow(bool print, double barHeight, bool modeBRow)
{
    const double frame = print ? 0.0 : 1.0;
    const layout_pass::StaffBand band = layout_pass::staffBand(print, modeBRow, frame, barHeight);
    return band.top + notesRowLineY({.print = print, .modeB = false}, band.height);
}
