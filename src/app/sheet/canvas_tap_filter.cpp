/*
 * Sorts the canvas's mouse events into the leave, move and press hooks of a subclass, with
 * positions converted to sheet coordinates. Only a press the subclass takes and the left release
 * after it are kept from the canvas; pressed_ links the two.
 */
#include "app/sheet/canvas_tap_filter.h"

#include "app/sheet/sheet_canvas.h"

#include <QMouseEvent>

CanvasTapFilter::CanvasTapFilter(SheetCanvas* canvas, std::function<bool()> standAside)
    : QObject(canvas), canvas_(canvas), standAside_(std::move(standAside))
{
    canvas_->installEventFilter(this);
}

bool CanvasTapFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != canvas_)
        return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::Leave) {
        leave();
        return false;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseMove
        && type != QEvent::MouseButtonRelease)
        return false;
    auto* m = static_cast<QMouseEvent*>(event);
    // Handled before standAside_ is asked, so a taken press still gets its release swallowed if a
    // tool takes over in between. Releases of other buttons pass through and leave pressed_ set.
    if (type == QEvent::MouseButtonRelease) {
        // The release of a press taken here is no tap on the sheet.
        const bool taken = pressed_ && m->button() == Qt::LeftButton;
        pressed_ = pressed_ && !taken;
        return taken;
    }
    if (standAside_ && standAside_()) {
        leave();
        return false;
    }
    const QPointF sheet = canvas_->toSheet(m->position());
    if (type == QEvent::MouseMove) {
        move(*m, sheet);
        return false;
    }
    if (!press(*m, sheet))
        return false;
    pressed_ = true;
    return true;
}
