#pragma once

#include "sheet/paint/bar_host.h"
#include "sheet/paint/bar_memo.h"

class PageSheetState;

// The page's side of the bar elements: what a bar reports of itself reaches the page's state with
// the bar's index as the bar's place reports it at the moment of the call.
class PageBarHost : public BarHost {
public:
    explicit PageBarHost(PageSheetState& page) : page_(page) {}

    void onStaffHoverChanged(int bar, bool inside) override;

private:
    PageSheetState& page_;
};

// What the bars show of the page's state besides the song: selections, note entry and tools.
// `chordNotesMode` and `clipboardFilled` come from the tab and the shared clipboard.
SheetViewState sheetViewStateOf(const PageSheetState& page, bool chordNotesMode, bool clipboardFilled);
