#include "sheet/layout/layout_passes.h"

#include "model/bar.h"
#include "sheet/layout/print_line_reach.h"

#include <algorithm>
#include <vector>

using namespace sheet_geometry;

namespace layout_pass {

namespace {

// Where the chord names of a printed line rise above its bar row: over each bar that prints names,
// from the top of the line's tallest name (none on chart lines, which set their chords apart).
std::vector<QRectF> chordNamesAboveRow(const LineBars& in, const BarGeometry* bars, const LineGeometry& line)
{
    std::vector<QRectF> out;
    if (!line.chordInkTop)
        return out;
    for (int i = 0; i < in.count(); ++i) {
        const Bar& bar = in.bar(i);
        if (bar.hidden || bar.repeatPrevBar || bars[i].rect.width() <= 0.0)
            continue;
        if (std::any_of(bar.chordBars.begin(), bar.chordBars.end(),
                        [](const ChordBar& c) { return !c.hideInPrintMode && !c.chord.isEmpty(); }))
            out.emplace_back(QPointF(bars[i].rect.left(), line.barRowTop + *line.chordInkTop),
                             QPointF(bars[i].rect.right(), line.barRowTop));
    }
    return out;
}

}  // namespace

PrintGap printGapPass(const LineBars& in, const PrintGapIn& gapIn, const BarGeometry* bars, const LineGeometry& line)
{
    const PrintLineReach reach = printLineReach(in.layout.song(), line, bars, gapIn.texts, gapIn.lyrics, gapIn.metrics,
                                                in.layout.printVariant());
    double gap = std::clamp(gapIn.inkBelow + kPrintLineClearance + (line.top - reach.top), 0.0, kPrintLineGapLimit);
    // The first line's labels and marks rise towards the title block, and its chord names with raised
    // signs: they keep clear of the title, the meta column and the composer where they stand beside
    // them.
    if (in.line == 0) {
        std::vector<QRectF> rising = reach.marks;
        for (const QRectF& names : chordNamesAboveRow(in, bars, line))
            rising.push_back(names);
        for (const QRectF& mark : rising)
            for (const QRectF& ink : gapIn.titleInk)
                if (mark.left() < ink.right() + kPrintLineClearance && ink.left() < mark.right() + kPrintLineClearance)
                    gap = std::max(gap, std::min(ink.bottom() + kPrintLineClearance - mark.top(), kPrintLineGapLimit));
    }
    return PrintGap{gap, reach.top, reach.bottom};
}

}  // namespace layout_pass
