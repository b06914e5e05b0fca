/*
 * Turns mouse events on the canvas into calls on the free text port, through an event filter with
 * two modes. While covers() holds, toolEvent() takes the whole sheet; otherwise boxEvent() takes
 * only what meets a drawn box and lets the rest through. Both share pressAt_, lastAt_ and
 * dragging_, which carry a press through the slop test into a drag and are settled at its release.
 * refresh() brings the tool glyph and the canvas cursor in line with the page's state, and paint()
 * draws the glyph from the rectangle refresh() stored.
 */
#include "app/sheet/free_text_layer_view.h"

#include "app/sheet/sheet_canvas.h"
#include "sheet/paint/free_text_boxes.h"
#include "sheet/paint/page_element.h"
#include "sheet/state/free_text_port.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <utility>

namespace {

// A press that moves this far (sheet pixels) becomes a drag.
constexpr double kDragSlop = 3.0;

// Adds the horizontal and vertical distance, and the limit itself still counts as a tap: 2 across
// and 1 down is 3 and stays a tap, 2 and 2 is 4 and starts a drag.
bool beyondSlop(QPointF from, QPointF to)
{
    const QPointF d = to - from;
    return std::abs(d.x()) + std::abs(d.y()) > kDragSlop;
}

}  // namespace

FreeTextLayer::FreeTextLayer(SheetCanvas& canvas, FreeTextPort& page, const TextMetrics& metrics,
                             std::function<void()> lookChanged)
    : canvas_(canvas), page_(page), metrics_(metrics), lookChanged_(std::move(lookChanged))
{
    canvas_.installEventFilter(this);
}

FreeTextLayer::~FreeTextLayer() { canvas_.removeEventFilter(this); }

// Asked afresh at every event, so opening an inline edit or turning on the note edit mode hands
// the pointer to boxEvent() at once.
bool FreeTextLayer::covers() const
{
    return page_.textToolActive() && !page_.freeText().editingFreeTextId && !page_.noteEditModeOn();
}

// No glyph over a text, because refresh() shows the pointing hand there instead of the blank
// cursor.
std::optional<QRectF> FreeTextLayer::glyphRect() const
{
    const FreeTextState& ft = page_.freeText();
    if (!covers() || !ft.textToolCursor || ft.hoveredFreeTextId)
        return std::nullopt;
    return free_text_boxes::toolCursorRect(metrics_, *ft.textToolCursor);
}

void FreeTextLayer::refresh()
{
    const std::optional<QRectF> now = glyphRect();
    if (now != shownGlyph_) {
        // The old rectangle is repainted to erase the glyph and the new one to draw it; either may
        // be empty when the glyph appears or goes away.
        for (const auto& r : {shownGlyph_, now})
            if (r)
                canvas_.repaintSheet(*r, 2);
        shownGlyph_ = now;
    }
    const bool covering = covers();
    if (covering)
        canvas_.setCursor(page_.freeText().hoveredFreeTextId ? Qt::PointingHandCursor : Qt::BlankCursor);
    else if (covered_)
        canvas_.unsetCursor();
    covered_ = covering;
}

void FreeTextLayer::paint(QPainter& p, const QRectF& exposed) const
{
    if (shownGlyph_ && shownGlyph_->intersects(exposed))
        free_text_boxes::paintToolCursor(p, *shownGlyph_);
}

bool FreeTextLayer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &canvas_)
        return false;
    if (covers())
        return toolEvent(event);
    // With the layer not covering, toolEvent() does not see this Leave, so a tool position left
    // over is cleared here. The event still goes on to boxEvent() for the hovered box.
    if (event->type() == QEvent::Leave && page_.freeText().textToolCursor)
        page_.setTextToolCursor(std::nullopt);
    return boxEvent(event);
}

bool FreeTextLayer::toolEvent(QEvent* event)
{
    FreeTextPort& ops = page_;
    switch (event->type()) {
    case QEvent::Leave:
        ops.setTextToolCursor(std::nullopt);
        return false;
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(event);
        const QPointF p = canvas_.toSheet(m->position());
        if (pressAt_ && (m->buttons() & Qt::LeftButton)) {
            if (!dragging_ && beyondSlop(*pressAt_, p)) {
                dragging_ = true;
                ops.onTextToolPanStart(*pressAt_);
                // The first step is measured from the press, so the slop is not lost: a press at
                // (10, 10) and a move to (14, 10) start the drag and send a delta of (4, 0).
                lastAt_ = *pressAt_;
            }
            if (dragging_) {
                ops.onTextToolPanUpdate(p - lastAt_);
                lastAt_ = p;
            }
            // While the primary button is held, neither the tool cursor nor the hover follows the
            // pointer.
            return true;
        }
        ops.setTextToolCursor(p);
        ops.onTextToolHover(p);
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(event);
        canvas_.setFocus(Qt::MouseFocusReason);
        const QPointF p = canvas_.toSheet(m->position());
        if (m->button() == Qt::RightButton) {
            if (const std::optional<QString> id = ops.freeTextAt(p))
                ops.showFreeTextSizeMenu(*id, m->globalPosition());
        } else if (m->button() == Qt::LeftButton) {
            pressAt_ = p;
            dragging_ = false;
        }
        // Taken even when a secondary press hits no text, since the tool owns the whole sheet.
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(event);
        if (m->button() != Qt::LeftButton || !pressAt_)
            return true;
        // The tap is reported where the press was, not where the release is; the value is copied
        // because the next line clears it.
        const QPointF at = *pressAt_;
        pressAt_.reset();
        if (std::exchange(dragging_, false))
            ops.onTextToolPanEnd();
        else
            ops.onTextToolTap(at);
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        auto* m = static_cast<QMouseEvent*>(event);
        if (m->button() == Qt::LeftButton)
            if (const std::optional<QString> id = ops.freeTextAt(canvas_.toSheet(m->position()))) {
                // Qt sends this event in place of the second press, so with pressAt_ empty the
                // release that follows reports no further tap.
                pressAt_.reset();
                ops.startFreeTextEdit(*id);
            }
        return true;
    }
    default: return false;
    }
}

bool FreeTextLayer::boxEvent(QEvent* event)
{
    FreeTextPort& ops = page_;
    const std::vector<free_text_boxes::PlacedBox>& boxes = canvas_.page().freeTexts();
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(event);
        const QPointF p = canvas_.toSheet(m->position());
        if (pressedBox_ && (m->buttons() & Qt::LeftButton)) {
            if (!dragging_ && beyondSlop(*pressAt_, p)) {
                dragging_ = true;
                ops.onBoxDragStart(*pressedBox_);
                lastAt_ = *pressAt_;
            }
            if (dragging_) {
                canvas_.setCursor(Qt::ClosedHandCursor);
                ops.onBoxDrag(*pressedBox_, p - lastAt_);
                lastAt_ = p;
            }
            return true;
        }
        // Hover changes only with no button held, so a drag that began elsewhere does not light up
        // the boxes it crosses.
        if (!m->buttons()) {
            const std::optional<QString> over = free_text_boxes::boxAt(boxes, p);
            if (over != hoveredBox_) {
                hoveredBox_ = over;
                // The box's hover look is drawn by the page at its next build.
                lookChanged_();
            }
        }
        return false;
    }
    case QEvent::Leave:
        if (hoveredBox_) {
            hoveredBox_.reset();
            lookChanged_();
        }
        return false;
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(event);
        const QPointF p = canvas_.toSheet(m->position());
        const std::optional<QString> id = free_text_boxes::boxAt(boxes, p);
        // A press beside the boxes is left for the canvas and its other handlers.
        if (!id)
            return false;
        canvas_.setFocus(Qt::MouseFocusReason);
        if (m->button() == Qt::RightButton) {
            ops.showFreeTextSizeMenu(*id, m->globalPosition());
            return true;
        }
        if (m->button() != Qt::LeftButton)
            return false;
        // Selects on the press, unlike the tool mode, where the tap waits for the release; the box
        // is therefore already tapped when a drag of it starts.
        ops.onBoxTap(*id);
        pressedBox_ = id;
        pressAt_ = p;
        dragging_ = false;
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(event);
        if (m->button() != Qt::LeftButton || !pressedBox_)
            return false;
        pressedBox_.reset();
        pressAt_.reset();
        // Reads and clears the flag in one step. A drag of a box ends with the same call as a drag
        // of the tool; a press without a drag has nothing left to do, as its tap went out earlier.
        if (std::exchange(dragging_, false)) {
            ops.onTextToolPanEnd();
            canvas_.setCursor(Qt::PointingHandCursor);
        }
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        auto* m = static_cast<QMouseEvent*>(event);
        if (m->button() != Qt::LeftButton)
            return false;
        if (const std::optional<QString> id = free_text_boxes::boxAt(boxes, canvas_.toSheet(m->position()))) {
            ops.startFreeTextEdit(*id);
            return true;
        }
        return false;
    }
    default: return false;
    }
}
