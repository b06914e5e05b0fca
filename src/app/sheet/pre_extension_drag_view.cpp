/*
 * Turns the canvas's mouse, key and focus events into calls on drag_, which holds the hovered
 * handle and the drag, and draws the result over the sheet. The event filter returns true for
 * events that belong to the handle, keeping them from the canvas. Whenever drag_ reports a change,
 * repaint() invalidates the old and new areas, records them in shown_ and handleAt_, and starts
 * the tint's fade; paint() then reads those same fields.
 */
#include "app/sheet/pre_extension_drag_view.h"

#include "app/sheet/sheet_canvas.h"
#include "sheet/engrave/sheet_common.h"
#include "theme/qv_colors.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

PreExtensionDragInput::PreExtensionDragInput(SheetCanvas* canvas, SheetInputPort& page, Scheduler& scheduler,
                                             std::function<bool()> standAside)
    : QObject(canvas), canvas_(canvas), standAside_(std::move(standAside)), drag_(page),
      fill_(scheduler, kFillFade, withAlpha(QvColors::accent(), 0.0), [this] { repaintHandle(); })
{
    canvas_->installEventFilter(this);
}

void PreExtensionDragInput::paint(QPainter& p, const QRectF& exposed) const
{
    const std::optional<PreExtensionDrag::Handle>& h = drag_.hovered();
    const QColor fill = fill_.shown();
    // After the pointer has left, painting goes on at handleAt_ until the fading tint reaches zero
    // alpha.
    if (!h && (fill.alpha() == 0 || handleAt_.isEmpty()))
        return;
    if (!exposed.intersects(shown_.united(handleAt_).adjusted(-3.0, -3.0, 3.0, 3.0)))
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    QRectF handle = h ? h->handleRect() : handleAt_;
    if (const std::optional<QRectF> tail = h ? drag_.previewTail() : std::nullopt) {
        // The tail at the length the drag has reached.
        if (tail->width() > 0.0) {
            // The half-unit inset keeps the one-unit outline inside the tail's rectangle.
            p.setPen(QPen(QvColors::accent(), 1.0));
            p.setBrush(withAlpha(QvColors::accent(), 0.12));
            p.drawRoundedRect(tail->adjusted(0.5, 0.5, -0.5, -0.5), 6.0, 6.0);
        }
        // Done even for a tail of zero width, so the handle stays under the drag when the tail has
        // shrunk to nothing.
        handle.moveLeft(tail->left());
    }
    // Rounds the left corners alone. The rounded shape reaches 6 units, its corner radius, past
    // the handle, and the intersection cuts that part off: a handle from 0 to 10 is rounded to 16,
    // and its right curves start at 10.
    QPainterPath rounded;
    rounded.addRoundedRect(handle.adjusted(0.0, 0.0, 6.0, 0.0), 6.0, 6.0);
    QPainterPath strip;
    strip.addRect(handle);
    p.fillPath(rounded.intersected(strip), fill);
    p.restore();
}

void PreExtensionDragInput::repaint()
{
    QRectF now;
    if (const auto& h = drag_.hovered())
        now = h->tail.united(h->handleRect());
    // A previewed tail can reach further left than the stored one, so its area is added with room
    // for the handle.
    if (const std::optional<QRectF> tail = drag_.previewTail())
        now = now.united(tail->adjusted(-PreExtensionDrag::kHandleWidth, 0.0, 0.0, 0.0));
    for (const QRectF& r : {shown_, now})
        canvas_->repaintSheet(r, 3);
    shown_ = now;
    // Left alone when nothing is hovered, so that the fade-out still has a place to draw. It is
    // set before fadeTo() because repaintHandle() invalidates this rectangle.
    if (const auto& h = drag_.hovered()) {
        handleAt_ = h->handleRect();
        if (const std::optional<QRectF> tail = drag_.previewTail())
            handleAt_.moveLeft(tail->left());
    }
    fill_.fadeTo(withAlpha(QvColors::accent(), drag_.dragging() ? 0.55 : (drag_.hovered() ? 0.25 : 0.0)));
}

void PreExtensionDragInput::repaintHandle()
{
    canvas_->repaintSheet(handleAt_, 3);
}

bool PreExtensionDragInput::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != canvas_)
        return false;
    const auto sheetOf = [this](const QMouseEvent* m) { return canvas_->toSheet(m->position()); };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends the second of two quick presses as a double click, so both must be able to start a
    // drag.
    case QEvent::MouseButtonDblClick: {
        auto* m = static_cast<QMouseEvent*>(event);
        if (m->button() != Qt::LeftButton || (standAside_ && standAside_()))
            return false;
        // press() and move() both take the global x; the two must stay in the same coordinates for
        // the distance dragged to be right.
        if (!drag_.press(canvas_->page(), sheetOf(m), m->globalPosition().x()))
            return false;
        // Key presses go to the focused widget, so without focus on the canvas Escape would not
        // reach this filter to cancel the drag.
        canvas_->setFocus(Qt::MouseFocusReason);
        canvas_->setCursor(Qt::SizeHorCursor);
        repaint();
        return true;
    }
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(event);
        if (drag_.dragging()) {
            if (drag_.move(m->globalPosition().x()))
                repaint();
            // Consumed even when the move changed nothing, so nothing else reacts to the pointer
            // during a drag.
            return true;
        }
        // A held button without a drag, as after Escape cancelled one, or an active placing tool
        // clears the hover by testing a point far off the sheet. The move itself passes on.
        if (m->buttons() != Qt::NoButton || (standAside_ && standAside_())) {
            if (drag_.hover(canvas_->page(), QPointF(-1e9, -1e9)))
                repaint();
            return false;
        }
        if (drag_.hover(canvas_->page(), sheetOf(m)))
            repaint();
        if (!drag_.hovered())
            return false;
        // Over the handle the pointer belongs to it: the resize cursor, and no chord hover below.
        canvas_->setCursor(Qt::SizeHorCursor);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!drag_.dragging())
            return false;
        drag_.release();
        auto* m = static_cast<QMouseEvent*>(event);
        // Releasing may leave the pointer off the handle, so the hover is worked out afresh before
        // deciding on the cursor.
        drag_.hover(canvas_->page(), sheetOf(m));
        if (!drag_.hovered())
            canvas_->unsetCursor();
        repaint();
        return true;
    }
    case QEvent::KeyPress:
        if (drag_.dragging() && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            drag_.cancel();
            repaint();
            return true;
        }
        return false;
    case QEvent::FocusOut:
        // A popup takes the focus only for a while, so it does not end the drag.
        if (drag_.dragging() && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            drag_.cancel();
            repaint();
        }
        return false;
    case QEvent::Leave:
        // During a drag the pointer may leave the canvas with the button held, and the handle must
        // stay held.
        if (!drag_.dragging() && drag_.hover(canvas_->page(), QPointF(-1e9, -1e9)))
            repaint();
        return false;
    default: return false;
    }
}
