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
            const int local = t.barBefore - line->firstBarIndex();
            hit.before = bars[size_t(local)].get();
            if (!t.crossLine && t.drawn && size_t(local) + 1 < bars.size()) {
                hit.owner = bars[size_t(local) + 1].get();
                hit.onBeam = t.beam.contains(sheet);
            }
            return hit;
        }
    }
    return std::nullopt;
}

}  // namespace tail_hits
