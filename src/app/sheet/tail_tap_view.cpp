#include "app/sheet/tail_tap_view.h"

#include "sheet/paint/line_element.h"
#include "sheet/input/pre_extension_drag.h"
#include "sheet/input/sheet_input_port.h"
#include "app/sheet/sheet_canvas.h"
#include "sheet/input/tail_hits.h"

#include <QMouseEvent>

TailTapInput::TailTapInput(SheetCanvas* canvas, SheetInputPort& port, std::function<bool()> standAside)
    : QObject(canvas), canvas_(canvas), port_(port), standAside_(std::move(standAside))
{
    canvas_->installEventFilter(this);
}

bool TailTapInput::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != canvas_)
        return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::Leave) {
        over_ = false;
        return false;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseMove
        && type != QEvent::MouseButtonRelease)
        return false;
    auto* m = static_cast<QMouseEvent*>(event);
    if (type == QEvent::MouseButtonRelease) {
        // The release of a press taken here is no tap on the sheet.
        const bool taken = pressed_ && m->button() == Qt::LeftButton;
        pressed_ = pressed_ && !taken;
        return taken;
    }
    if (standAside_ && standAside_()) {
        over_ = false;
        return false;
    }
    const QPointF sheet = canvas_->toSheet(m->position());
    const PageElement& page = canvas_->page();
    if (type == QEvent::MouseMove) {
        over_ = m->buttons() == Qt::NoButton && tail_hits::at(page, sheet).has_value()
                && !PreExtensionDrag::handleAt(page, sheet);
        return false;
    }
    if (m->button() != Qt::LeftButton || PreExtensionDrag::handleAt(page, sheet))
        return false;
    const std::optional<tail_hits::TailHit> hit = tail_hits::at(page, sheet);
    if (!hit || !hit->before)
        return false;
    canvas_->setFocus(Qt::MouseFocusReason);
    const bool extend = type == QEvent::MouseButtonPress && m->modifiers().testFlag(Qt::ShiftModifier);
    const SelectionMode mode = extend ? SelectionMode::extend : SelectionMode::single;
    // Both select the same chord; the beam speaks for its own bar, the stretch for the next one.
    if (hit->onBeam && hit->owner)
        port_.selectChord(hit->owner->key().felder.barIndex, 0, mode);
    else
        port_.selectChord(hit->before->key().felder.barIndex + 1, 0, mode);
    pressed_ = true;
    return true;
}
