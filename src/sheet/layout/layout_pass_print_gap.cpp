#include "sheet/layout/layout_passes.h"

#include "sheet/layout/print_line_reach.h"

#include <algorithm>
#include <vector>

using namespace sheet_geometry;

namespace layout_pass {

PrintGap printGapPass(const LineBars& in, const PrintGapIn& gapIn, const BarGeometry* bars, const LineGeometry& line)
{
    const PrintLineReach reach = printLineReach(in.layout.song(), line, bars, gapIn.texts, gapIn.lyrics, gapIn.metrics,
                                                in.layout.printVariant());
    double gap = std::clamp(gapIn.inkBelow + kPrintLineClearance + (line.top - reach.top), 0.0, kPrintLineGapLimit);
    // The first line's labels and marks, and chord names set large, rise towards the title block:
    // they keep clear of the title, the meta column and the composer where they stand beside them.
    std::vector<QRectF> rising = reach.marks;
    rising.insert(rising.end(), reach.names.begin(), reach.names.end());
    if (in.line == 0)
        for (const QRectF& mark : rising)
            for (const QRectF& ink : gapIn.titleInk)
                if (mark.left() < ink.right() + kPrintLineClearance && ink.left() < mark.right() + kPrintLineClearance)
                    gap = std::max(gap, std::min(ink.bottom() + kPrintLineClearance - mark.top(), kPrintLineGapLimit));
    return PrintGap{gap, reach.top, reach.bottom};
}

}  // namespace layout_pass
