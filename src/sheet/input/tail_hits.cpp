/*
 * Finds the chord tail under a sheet point by narrowing down: the page gives the line,
 * tail_painter gives that line's tail pieces, and the first piece whose zone holds the point wins.
 * The bar pointers in the result are borrowed from the line, so a hit must not outlive its bars.
 */
#include "sheet/input/tail_hits.h"

#include "sheet/paint/line_element.h"
#include "sheet/paint/page_element.h"
#include "sheet/paint/tail_painter.h"

namespace tail_hits {

std::optional<TailHit> at(const PageElement& page, QPointF sheet)
{
    if (const LineElement* line = page.lineAt(sheet)) {
        const bool print = page.layout().print();
        const auto& bars = line->bars();
        for (const tail_painter::TailPiece& t : tail_painter::piecesOf(*line, print)) {
            if (!t.zone.contains(sheet))
                continue;
            TailHit hit;
            hit.bar = t.bar;
            // Bar numbers count through the song while `bars` starts at the line's first bar: in a
            // line starting at bar 8, barBefore 9 is slot 1.
            hit.before = bars[size_t(t.barBefore - line->firstBarIndex())].get();
            // The owner's slot follows the one the tail lies over, after a multi-bar rest's last bar.
            const int owner = t.bar - line->firstBarIndex();
            // Otherwise owner stays null and onBeam false, though hit.bar still names the chord's
            // bar. A negative slot becomes a huge size_t and fails the range test too.
            if (!t.crossLine && t.drawn && size_t(owner) < bars.size()) {
                hit.owner = bars[size_t(owner)].get();
                hit.onBeam = t.beam.contains(sheet);
            }
            return hit;
        }
    }
    return std::nullopt;
}

}  // namespace tail_hits
