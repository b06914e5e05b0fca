/*
 * Turns presses on chord tails into chord selections through the input port, and keeps a hover
 * flag for the page's cursor. Moves and presses both look at the canvas's current page, and both
 * give way to the drag handle.
 */
#include "app/sheet/tail_tap_view.h"

#include "sheet/paint/line_element.h"
#include "sheet/input/pre_extension_drag.h"
#include "sheet/input/sheet_input_port.h"
#include "app/sheet/sheet_canvas.h"
#include "sheet/input/tail_hits.h"

#include <QMouseEvent>

TailTapInput::TailTapInput(SheetCanvas* canvas, SheetInputPort& port, std::function<bool()> standAside)
    : CanvasTapFilter(canvas, std::move(standAside)), port_(port)
{
}

void TailTapInput::leave()
{
    over_ = false;
}

void TailTapInput::move(const QMouseEvent& m, QPointF sheet)
{
    const PageElement& page = canvas()->page();
    // A held button clears the flag, so a drag across a tail doesn't count as hovering.
    over_ = m.buttons() == Qt::NoButton && tail_hits::at(page, sheet).has_value()
            && !PreExtensionDrag::handleAt(page, sheet);
}

bool TailTapInput::press(const QMouseEvent& m, QPointF sheet)
{
    const PageElement& page = canvas()->page();
    if (m.button() != Qt::LeftButton || PreExtensionDrag::handleAt(page, sheet))
        return false;
    const std::optional<tail_hits::TailHit> hit = tail_hits::at(page, sheet);
    if (!hit || !hit->before)
        return false;
    canvas()->setFocus(Qt::MouseFocusReason);
    // Qt sends the second press of a double click as its own event type, so Shift counts on a
    // plain press only.
    const bool extend = m.type() == QEvent::MouseButtonPress && m.modifiers().testFlag(Qt::ShiftModifier);
    const SelectionMode mode = extend ? SelectionMode::extend : SelectionMode::single;
    // Both select the same chord; the beam speaks for its own bar, the stretch for the next one.
    if (hit->onBeam && hit->owner)
        port_.selectChord(hit->owner->key().felder.barIndex, 0, mode);
    else
        port_.selectChord(hit->bar, 0, mode);
    return true;
}
