#pragma once

#include "sheet/paint/bar_host.h"
#include "sheet/paint/bar_memo.h"

class BarViewPort;

// The page's side of the bar elements: what a bar reports of itself reaches the page's state with
// the bar's index as the bar's place reports it at the moment of the call.
class PageBarHost : public BarHost {
public:
    explicit PageBarHost(BarViewPort& page) : page_(page) {}

    void onStaffHoverChanged(int bar, bool inside) override;

private:
    BarViewPort& page_;
};

// What the bars show that the page's state does not hold: the tab's chord notes mode and whether the
// shared clipboard holds bars.
struct TabViewFacts {
    bool chordNotesMode = false;
    bool clipboardFilled = false;
};
// What the bars show of the page's state besides the song: selections, note entry and tools.
SheetViewState sheetViewStateOf(const BarViewPort& page, TabViewFacts tab);
