#pragma once

#include "app/sheet/canvas_tap_filter.h"
#include "base/scheduler.h"
#include "sheet/input/manual_notes_hint_pointer.h"

#include <QPointF>
#include <QString>

#include <functional>

class SheetCanvas;

// The own-notes hints of one canvas as the pointer meets them: a hand over a hint, its tooltip after
// a short rest, and a press that opens the help of the bar's own notes. Sees the pointer before the
// chord rows, whose top right corner the hint lies over.
class ManualNotesHintInput : public CanvasTapFilter {
public:
    struct Services {
        Scheduler* scheduler = nullptr;
        std::function<QString()> tooltipText;
        std::function<void(int bar)> openHelp;
        // While this holds, the pointer passes by (a placing tool of the page has it).
        std::function<bool()> standAside;
    };

    ManualNotesHintInput(SheetCanvas* canvas, Services services);
    ~ManualNotesHintInput() override;

    // The pointer is over a hint: the page shows a pointing hand there.
    bool over() const { return pointer_.over().has_value(); }
    const ManualNotesHintPointer& pointer() const { return pointer_; }

private:
    void leave() override;
    void move(const QMouseEvent& m, QPointF sheet) override;
    bool press(const QMouseEvent& m, QPointF sheet) override;

    Services services_;
    ManualNotesHintPointer pointer_;
};
