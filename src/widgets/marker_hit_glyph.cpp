/*
 * Turns pointer events on a marker into taps, drags, context-menu requests and hover reports, and
 * paints its selection or hover look. A left press starts a timer; from there it becomes a drag
 * when the timer fires, a tap when released earlier, or nothing when the pointer strays too far.
 * The widget forwards its Qt events to the state object, which calls back to refresh cursor and
 * picture when its look changes.
 */
#include "widgets/marker_hit_glyph.h"

#include "theme/qv_colors.h"
#include "widgets/dashed_frame.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

MarkerHitGlyphState::MarkerHitGlyphState(Scheduler& scheduler, int barIndex, MarkerKind kind, bool selected,
                                         MarkerHitCallbacks callbacks, std::function<void()> onLookChanged)
    : scheduler_(scheduler),
      barIndex_(barIndex),
      kind_(kind),
      selected_(selected),
      callbacks_(std::move(callbacks)),
      onLookChanged_(std::move(onLookChanged))
{
}

void MarkerHitGlyphState::changed()
{
    if (onLookChanged_)
        onLookChanged_();
}

void MarkerHitGlyphState::setMarker(int barIndex, MarkerKind kind, bool selected, MarkerHitCallbacks callbacks)
{
    const int oldBar = barIndex_;
    const MarkerKind oldKind = kind_;
    const bool lookChanged = selected != selected_;
    barIndex_ = barIndex;
    kind_ = kind;
    selected_ = selected;
    callbacks_ = std::move(callbacks);
    // The new callbacks are already in place and receive both calls. With the pointer resting on
    // the marker of bar 4 as it becomes bar 5, they get bar 4 with false, then bar 5 with true.
    if (hovered_ && (oldBar != barIndex || oldKind != kind) && callbacks_.onHover) {
        callbacks_.onHover(oldBar, oldKind, false);
        callbacks_.onHover(barIndex, kind, true);
    }
    if (lookChanged)
        changed();
}

void MarkerHitGlyphState::enter()
{
    // A repeated enter is dropped, so the true and false reports of onHover stay paired.
    if (hovered_)
        return;
    hovered_ = true;
    changed();
    if (callbacks_.onHover)
        callbacks_.onHover(barIndex_, kind_, true);
}

void MarkerHitGlyphState::leave()
{
    if (!hovered_)
        return;
    hovered_ = false;
    changed();
    if (callbacks_.onHover)
        callbacks_.onHover(barIndex_, kind_, false);
}

void MarkerHitGlyphState::press(Qt::MouseButton button, const QPointF& globalPos)
{
    if (button == Qt::RightButton) {
        // The menu opens on the press itself, not on its release.
        if (callbacks_.onContextMenu)
            callbacks_.onContextMenu(barIndex_, kind_, globalPos);
        return;
    }
    // A second left press during a running one is ignored and does not restart the timer or move
    // the reference point.
    if (button != Qt::LeftButton || pressing_)
        return;
    pressing_ = true;
    tapPossible_ = true;
    pressAt_ = globalPos;
    longPress_ = scheduler_.after(kLongPress, [this] { startDrag(); });
}

void MarkerHitGlyphState::startDrag()
{
    longPress_.release();
    if (!pressing_)
        return;
    tapPossible_ = false;
    // Offsets count from the press point, so the first onDragUpdate also contains the small
    // movement made while the timer ran.
    lastDragOffset_ = QPointF();
    dragging_ = true;
    changed();
    if (callbacks_.onDragStart)
        callbacks_.onDragStart(barIndex_, kind_);
}

// Common end of a left press, whether released, strayed or cancelled. onDragEnd is called even if
// onDragStart never was, and while dragging() and lastDragOffset() still hold their old values.
void MarkerHitGlyphState::endDrag()
{
    if (callbacks_.onDragEnd)
        callbacks_.onDragEnd(barIndex_, kind_);
    lastDragOffset_ = QPointF();
    if (dragging_) {
        dragging_ = false;
        changed();
    }
}

void MarkerHitGlyphState::move(const QPointF& globalPos)
{
    if (!pressing_)
        return;
    const QPointF offset = globalPos - pressAt_;
    if (dragging_) {
        // Reports only the step since the last move: offsets of (10, 0) and then (15, 0) give
        // deltas of (10, 0) and (5, 0).
        const QPointF delta = offset - lastDragOffset_;
        lastDragOffset_ = offset;
        if (callbacks_.onDragUpdate)
            callbacks_.onDragUpdate(barIndex_, kind_, delta);
        return;
    }
    // The limit is a straight-line distance: (12, 12) is about 17 and keeps the press alive, (13,
    // 13) is about 18.4 and ends it. Once dragging, this check is no longer reached.
    if (std::hypot(offset.x(), offset.y()) > kSlop) {
        // Moved away before the press became long: neither a tap nor a drag.
        longPress_.cancel();
        pressing_ = false;
        tapPossible_ = false;
        endDrag();
    }
}

void MarkerHitGlyphState::release(Qt::MouseButton button, const QPointF&)
{
    if (button != Qt::LeftButton || !pressing_)
        return;
    longPress_.cancel();
    pressing_ = false;
    // Must be read before endDrag() clears dragging_. The tap itself is reported last, after
    // onDragEnd.
    const bool tap = tapPossible_ && !dragging_;
    tapPossible_ = false;
    // A release before the long press gives the long press up, which ends it all the same.
    endDrag();
    if (tap && callbacks_.onTap)
        callbacks_.onTap(barIndex_, kind_);
}

void MarkerHitGlyphState::cancel()
{
    if (!pressing_)
        return;
    longPress_.cancel();
    pressing_ = false;
    tapPossible_ = false;
    endDrag();
}

void MarkerHitGlyphState::paint(QPainter& p, const QRectF& box) const
{
    if (selected_) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        // Half the 1.4 pen width: the inset keeps the whole stroke inside the box, and the radius
        // of 2.3 puts the outer edge at a radius of 3.0.
        const double half = 0.7;
        p.setPen(QPen(QvColors::accent(), 1.4));
        p.setBrush(QvColors::accentLight());
        p.drawRoundedRect(box.adjusted(half, half, -half, -half), 3.0 - half, 3.0 - half);
        p.restore();
    } else if (hovered_) {
        QvHoverRahmen::male(p, box);
    }
}

// ---- MarkerHitGlyph ----

MarkerHitGlyph::MarkerHitGlyph(Scheduler& scheduler, int barIndex, MarkerKind kind, bool selected, QWidget* glyph,
                               MarkerHitCallbacks callbacks, QMarginsF padding, QWidget* parent)
    : QWidget(parent),
      glyph_(glyph),
      padding_(padding),
      state_(scheduler, barIndex, kind, selected, std::move(callbacks), [this] {
          setCursor(state_.cursor());
          update();
      })
{
    setCursor(state_.cursor());
    setMouseTracking(true);
    if (glyph_) {
        glyph_->setParent(this);
        // Lets presses and moves over the symbol reach this widget, which alone tracks the
        // gesture.
        glyph_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

void MarkerHitGlyph::setMarker(int barIndex, MarkerKind kind, bool selected, MarkerHitCallbacks callbacks)
{
    state_.setMarker(barIndex, kind, selected, std::move(callbacks));
}

QSize MarkerHitGlyph::sizeHint() const
{
    // A widget without a size hint of its own reports -1 × -1, which the last step lifts to zero.
    // With the default padding a 20 × 10 symbol gives 24 × 17.
    const QSize inner = glyph_ ? glyph_->sizeHint().expandedTo(glyph_->minimumSize()).expandedTo(QSize(0, 0)) : QSize(0, 0);
    return {int(std::ceil(inner.width() + padding_.left() + padding_.right())),
            int(std::ceil(inner.height() + padding_.top() + padding_.bottom()))};
}

void MarkerHitGlyph::resizeEvent(QResizeEvent*)
{
    if (glyph_)
        glyph_->setGeometry(QRectF(rect()).marginsRemoved(padding_).toAlignedRect());
}

void MarkerHitGlyph::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    state_.paint(p, QRectF(rect()));
}

void MarkerHitGlyph::enterEvent(QEnterEvent*)
{
    state_.enter();
}

void MarkerHitGlyph::leaveEvent(QEvent*)
{
    state_.leave();
}

void MarkerHitGlyph::mousePressEvent(QMouseEvent* e)
{
    // Global positions keep the measured offsets right even if the widget itself moves during the
    // drag.
    state_.press(e->button(), e->globalPosition());
}

void MarkerHitGlyph::mouseMoveEvent(QMouseEvent* e)
{
    state_.move(e->globalPosition());
}

void MarkerHitGlyph::mouseReleaseEvent(QMouseEvent* e)
{
    state_.release(e->button(), e->globalPosition());
}
