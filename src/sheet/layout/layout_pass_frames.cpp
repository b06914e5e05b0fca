/*
 * Decides how each bar of a line meets its neighbours: its place in the line, the barlines on both
 * sides and the width of its left and right borders. It relies on the hidden and chart flags and
 * the slot spans that barsPass worked out, and its borders are what boxesPass later takes off the
 * bar's box. It also reports whether the line may hold repeat signs, so the depth pass can skip
 * looking for their flags.
 */
#include "sheet/layout/layout_passes.h"

#include <algorithm>

namespace layout_pass {

FramesOut framesPass(const LineBars& in, std::span<const BarWidthBar> widthBars, const LineGeometry& line,
                     BarGeometry* bars)
{
    const bool print = in.layout.print();
    const int l = in.line;
    const int n = in.count();
    const std::span<const BarSheetFacts> facts = in.facts;
    const auto barOf = [&](int i) -> const Bar& { return in.bar(i); };
    FramesOut out;
    bool& repeatSigns = out.repeatSigns;  // a bar may draw one (see repeatFlagsBottom)
    for (int i = 0; i < n; ++i) {
        const BarSheetFacts& bar = facts[i];
        BarGeometry& g = bars[i];
        g.line = l;
        g.local = i;
        g.slotSpan = widthBars[i].slotSpan;
        g.firstInLine = i == 0;
        g.previousHidden = i >= 1 && facts[i - 1].hidden;
        g.followsPrintHeader = i == 0 && line.printHeader;
        g.leadingBarline = i == 0 ? line.leadingBarline : std::optional(facts[i - 1].endBarline);
        // A multi-bar rest's slot ends where its last bar ends: with that bar's barline (the song's
        // closing one, when the rest ends the song), and with the line when that bar ends it.
        const int closing = std::min(i + std::max(g.slotSpan, 1) - 1, n - 1);
        // In a line of 4, a rest of 2 at index 2 closes at index 3 and so counts as last, though
        // its head is not the last bar.
        g.lastInLine = closing == n - 1;
        g.nextHasSectionLabel = closing + 1 < n && facts[closing + 1].hasSectionLabel;
        g.labelAtLineStart = i == 0 && bar.hasSectionLabel && !isRepeatStartSide(line.leadingBarline);
        const Barline own = facts[closing].endBarline;
        // A section label turns only a normal barline into a double one; repeat and final barlines
        // stay as they are.
        g.endBarline = g.nextHasSectionLabel && own == Barline::normal ? Barline::doubleBarline : own;
        if (isRepeatEndSide(own))
            g.endRepeatCount = barOf(closing).repeatCount;
        const Barline e = g.endBarline;
        // Hidden bars count here too, so this may be true where no sign is drawn;
        // repeatFlagsBottom checks each bar again.
        repeatSigns = repeatSigns || bar.leadingRepeat || isRepeatStartSide(g.leadingBarline) || isRepeatEndSide(e);
        if (g.hidden) {
            g.leftBorder = g.rightBorder = 0.0;
        } else if (!print) {
            // Inside the line the bar before supplies the dividing edge with its right border. A
            // hidden bar has none, so the bar after it draws its own.
            g.leftBorder = ((g.firstInLine && !g.labelAtLineStart) || g.previousHidden) ? 1.0 : 0.0;
            if (e == Barline::repeatStart && g.lastInLine)
                g.rightBorder = 1.5;
            else if (e == Barline::repeatStart || e == Barline::repeatEnd || e == Barline::repeatBoth ||
                     e == Barline::finalDouble)
                g.rightBorder = 0.0;
            else if (e == Barline::normal && !g.lastInLine)
                g.rightBorder = 1.0;
            else
                g.rightBorder = 1.5;
        } else if (g.chartBar) {
            // Printed bars with a staff reach neither branch and keep the borders from barsPass.
            // Unlike on screen, a thin final barline is treated as a normal one here: 1.5 at the
            // line's end, 1.0 within it.
            g.leftBorder = (g.firstInLine && !isRepeatStartSide(g.leadingBarline)) ? 1.5
                                                                                   : (g.previousHidden ? 1.0 : 0.0);
            if (e == Barline::repeatStart && g.lastInLine)
                g.rightBorder = 1.5;
            else if (e != Barline::normal && e != Barline::finalThin)
                g.rightBorder = 0.0;
            else
                g.rightBorder = g.lastInLine ? 1.5 : 1.0;
        }
    }
    return out;
}

}  // namespace layout_pass
