/*
 * Connects a canvas's pointer events to the hint pointer's logic and carries out what that asks
 * for: show or hide the tooltip, open the help. Each event is first resolved to the bar whose hint
 * lies under it.
 */
#include "app/sheet/manual_notes_hint_view.h"

#include "app/sheet/sheet_canvas.h"

#include <QMouseEvent>
#include <QToolTip>

// The base takes its copy of standAside before services is moved, and pointer_ reads services_, so
// services_ must stay declared before it.
ManualNotesHintInput::ManualNotesHintInput(SheetCanvas* canvas, Services services)
    : CanvasTapFilter(canvas, services.standAside),
      services_(std::move(services)),
      pointer_(*services_.scheduler,
               ManualNotesHintPointer::Callbacks{
                   .showTooltip =
                       [this](QPointF sheet) {
                           SheetCanvas* view = this->canvas();
                           const QPoint at = view->toWidget(QRectF(sheet, QSizeF())).topLeft().toPoint();
                           QToolTip::showText(view->mapToGlobal(at),
                                              services_.tooltipText ? services_.tooltipText() : QString(), view);
                       },
                   .hideTooltip = [] { QToolTip::hideText(); },
                   .openHelp =
                       [this](int bar) {
                           if (services_.openHelp)
                               services_.openHelp(bar);
                       },
               })
{
}

ManualNotesHintInput::~ManualNotesHintInput()
{
    // The tooltip is shared by the application, so it is hidden only if this object's own is up.
    if (pointer_.tooltipShown())
        QToolTip::hideText();
}

void ManualNotesHintInput::leave()
{
    pointer_.leave();
}

void ManualNotesHintInput::move(const QMouseEvent& m, QPointF sheet)
{
    // With a button held the pointer counts as over no hint.
    pointer_.hover(m.buttons() == Qt::NoButton ? manualNotesHintAt(canvas()->page(), sheet) : std::nullopt, sheet);
}

bool ManualNotesHintInput::press(const QMouseEvent& m, QPointF sheet)
{
    const std::optional<int> bar = manualNotesHintAt(canvas()->page(), sheet);
    return m.button() == Qt::LeftButton && pointer_.press(bar);
}
