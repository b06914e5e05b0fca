/*
 * Finds the bar whose own-notes hint lies under a sheet point, and runs the hover state that
 * follows from it. The state changes sit in `hover`; `press` and `leave` go through it, so the
 * wait and the tooltip end in one place.
 */
#include "sheet/input/manual_notes_hint_pointer.h"

#include "sheet/paint/bar_element.h"
#include "sheet/paint/line_element.h"
#include "sheet/paint/page_element.h"

std::optional<int> manualNotesHintAt(const PageElement& page, QPointF sheet)
{
    for (const auto& line : page.lines()) {
        // The hint stands 3 px above its bar's top edge.
        if (!line->rect().adjusted(0.0, -4.0, 0.0, 0.0).contains(sheet))
            continue;
        for (const auto& bar : line->bars())
            if (const std::optional<QRectF> hint = bar ? bar->manualNotesHint() : std::nullopt;
                hint && hint->contains(sheet))
                return bar->key().felder.barIndex;
    }
    return std::nullopt;
}

ManualNotesHintPointer::ManualNotesHintPointer(Scheduler& scheduler, Callbacks callbacks)
    : scheduler_(scheduler), cb_(std::move(callbacks))
{
}

void ManualNotesHintPointer::hover(std::optional<int> bar, QPointF sheet)
{
    // Moves within one hint stop here, so the wait counts from the entry and is not restarted; the
    // tooltip gets the entry point, not the latest one.
    if (bar == over_)
        return;
    over_ = bar;
    wait_.cancel();
    if (tooltipShown_) {
        tooltipShown_ = false;
        if (cb_.hideTooltip)
            cb_.hideTooltip();
    }
    if (!bar)
        return;
    wait_ = scheduler_.after(kTooltipDelay, [this, sheet] {
        wait_.release();
        tooltipShown_ = true;
        if (cb_.showTooltip)
            cb_.showTooltip(sheet);
    });
}

bool ManualNotesHintPointer::press(std::optional<int> bar)
{
    if (!bar)
        return false;
    // Ends the wait and hides the tooltip before the help opens.
    leave();
    if (cb_.openHelp)
        cb_.openHelp(*bar);
    return true;
}
