/*
 * Turns presses, moves and releases on the sheet into taps, double taps and rubber band selections
 * for the page. `down_` marks a running press; without it the later events are ignored.
 */
#include "sheet/input/sheet_pointer.h"

#include "sheet/state/sheet_pointer_port.h"

#include <QLineF>

void SheetPointer::press(Button button, QPointF local, QPointF widget, QPointF global)
{
    if (page_.barClickLayerAvailable() && page_.pointer().barClickModifiersHeld.get()) {
        // The layer is opaque: the sheet below sees the press only through the secondary click's
        // redelivery, so that the bar menu follows on the bars just selected.
        if (button == Button::primary)
            page_.onTaktKlick(local);
        else
            page_.onTaktRechtsklick(local, [this, local, global] { page_.onSheetRightClick(local, global); });
        // With no press kept, the moves and the release that follow do nothing.
        down_.reset();
        return;
    }
    if (button == Button::secondary) {
        page_.onSheetRightClick(local, global);
        return;
    }
    page_.handleSheetTapDown(local);
    down_ = Down{local, widget, global};
    dragging_ = false;
    swallowed_ = false;
}

void SheetPointer::doublePress(QPointF local, QPointF global)
{
    page_.handleSheetDoubleTapDown(local, global);
    // The sheet point also fills the widget position, which has no effect: a swallowed press never
    // becomes a drag.
    down_ = Down{local, local, global};
    dragging_ = false;
    swallowed_ = true;
}

void SheetPointer::move(QPointF local, QPointF widget, QPointF global)
{
    if (!down_)
        return;
    if (!dragging_) {
        // Travel is measured between widget positions and must exceed the slop; the band then
        // starts at the press point, so the first stretch is not lost.
        if (QLineF(down_->widget, widget).length() <= kSlop || swallowed_)
            return;
        dragging_ = true;
        page_.onRubberbandStart(down_->local, down_->global);
    }
    page_.onRubberbandUpdate(local, global);
}

void SheetPointer::release()
{
    if (!down_)
        return;
    // Read before the reset, and the state is cleared before the page is called, so a call back
    // into this class finds no press running.
    const bool wasDrag = dragging_;
    const bool tap = !dragging_ && !swallowed_;
    down_.reset();
    dragging_ = false;
    swallowed_ = false;
    if (wasDrag)
        page_.onRubberbandEnd();
    else if (tap)
        page_.backgroundTap();
}

void SheetPointer::cancel()
{
    if (!down_)
        return;
    const bool wasDrag = dragging_;
    down_.reset();
    dragging_ = false;
    swallowed_ = false;
    if (wasDrag)
        page_.onRubberbandCancel();
}
