#pragma once

#include "base/scheduler.h"

#include <QPointF>

#include <functional>
#include <optional>

class PageElement;

// The bar whose own-notes hint lies under a sheet point, found with the place its bar paints it at.
std::optional<int> manualNotesHintAt(const PageElement& page, QPointF sheet);

// The hint that a bar holds the user's own notes, as the pointer meets it: over it the pointer is a
// hand and, after 300 ms of resting there, its tooltip shows; a press anywhere on it opens the help
// that explains it. Leaving it hides the tooltip and ends the wait.
class ManualNotesHintPointer {
public:
    static constexpr Scheduler::Duration kTooltipDelay{300};

    struct Callbacks {
        std::function<void(QPointF sheetPoint)> showTooltip;
        std::function<void()> hideTooltip;
        std::function<void(int bar)> openHelp;
    };

    ManualNotesHintPointer(Scheduler& scheduler, Callbacks callbacks);
    ManualNotesHintPointer(const ManualNotesHintPointer&) = delete;
    ManualNotesHintPointer& operator=(const ManualNotesHintPointer&) = delete;

    // The pointer over the sheet with no button held: over the hint of `bar`, or of none.
    void hover(std::optional<int> bar, QPointF sheet);
    void leave() { hover(std::nullopt, QPointF()); }
    // A press of the main button over the hint of `bar` (or of none): true when it was taken.
    bool press(std::optional<int> bar);

    std::optional<int> over() const { return over_; }
    bool tooltipShown() const { return tooltipShown_; }

private:
    Scheduler& scheduler_;
    Callbacks cb_;
    std::optional<int> over_;
    bool tooltipShown_ = false;
    Scheduler::Handle wait_;
};
