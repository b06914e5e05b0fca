#pragma once

#include <QPointF>

#include <optional>

class BarElement;
class PageElement;

// Which chord tail lies under a point of the sheet. A tap on a tail's beam, or anywhere in the
// stretch at the end of a bar that the next bar's first chord sounds in early (also over the
// stripe at a line's end), selects that chord: the first chord of the bar after.
namespace tail_hits {

struct TailHit {
    int bar = 0;                         // the bar whose first chord is meant
    const BarElement* before = nullptr;  // the bar the tail lies over
    const BarElement* owner = nullptr;   // the chord's bar when it is in the same line and draws the beam
    bool onBeam = false;                 // on the beam of a tail drawn in the same line
};

std::optional<TailHit> at(const PageElement& page, QPointF sheet);

}  // namespace tail_hits
