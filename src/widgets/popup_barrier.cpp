/*
 * Lays an unpainted widget over a layer to turn presses into a popup's dismissal and, in one mode,
 * to hand the press on to the widget beneath. The mode decides in press what happens at once and
 * what waits for the release. While forward_ is set, moves, double clicks and releases go to that
 * widget until the last button is up. Dismissing may retire the barrier in the middle of a press,
 * so its deletion can wait for the release handler.
 */
#include "widgets/popup_barrier.h"

#include "widgets/popup_overlay.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <cmath>

namespace {

constexpr double kTapSlop = 18.0;  // a press that moved further is no tap

} // namespace

// outsideClickOnlyCloses counts only when passthroughOutsideTaps is set; without that the answer
// is tapDismisses.
QvOutsideClick qvOutsideClickMode(QvOutsideClickOptions options)
{
    if (!options.passthroughOutsideTaps)
        return QvOutsideClick::tapDismisses;
    return options.outsideClickOnlyCloses ? QvOutsideClick::pressCloses : QvOutsideClick::pressClosesAndPasses;
}

QvPopupBarrier::QvPopupBarrier(QvOutsideClick mode, std::function<void()> onDismiss,
                               std::function<void(QPointF)> onHover, QWidget* layer)
    : QWidget(layer), mode_(mode), onDismiss_(std::move(onDismiss)), onHover_(std::move(onHover))
{
    // Without tracking, moves with no button down would not arrive and onHover_ would stay silent.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(layer->rect());
    layer->installEventFilter(this);
}

bool QvPopupBarrier::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == parentWidget() && e->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, e);
}

void QvPopupBarrier::retire()
{
    if (retired_)
        return;
    retired_ = true;
    onDismiss_ = nullptr;
    onHover_ = nullptr;
    // A press that is still down stays with the barrier until it is released.
    if (!pressing_ && !forward_) {
        hide();
        deleteLater();
    }
}

QWidget* QvPopupBarrier::widgetBelow(const QPoint& layerPos)
{
    QWidget* layer = parentWidget();
    // childAt skips widgets that are transparent for mouse events; otherwise the barrier would
    // find itself.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    QWidget* below = layer->childAt(layerPos);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    // Popup boxes are hidden by now; anything that still belongs to one is not a target.
    if (below && qvPopupOwns(below))
        below = nullptr;
    return below ? below : layer;
}

void QvPopupBarrier::press(QMouseEvent* e)
{
    e->accept();
    if (pressing_)
        return;
    switch (mode_) {
    case QvOutsideClick::tapDismisses:
        if (e->button() == Qt::LeftButton) {
            pressing_ = true;
            pressAt_ = e->position();
        }
        return;
    case QvOutsideClick::pressCloses:
        pressing_ = true;
        if (onDismiss_)
            onDismiss_();
        return;
    case QvOutsideClick::pressClosesAndPasses: {
        // Set before the callback, so that a retire called from it leaves the barrier alive to
        // pass on the rest of the press.
        pressing_ = true;
        // retire clears onDismiss_, so a copy is run: the function must not be destroyed during
        // its own call.
        auto dismiss = onDismiss_;
        if (dismiss)
            dismiss();
        // The same press acts on what lies below, as if the popup had not been there.
        QWidget* target = widgetBelow(mapToParent(e->position().toPoint()));
        forward_ = target;
        // Focus goes to the nearest enabled widget that takes it by click, from the target up to
        // its window at most.
        for (QWidget* w = target; w; w = w->parentWidget()) {
            if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus)) {
                w->setFocus(Qt::MouseFocusReason);
                break;
            }
            if (w->isWindow())
                break;
        }
        forward(e);
        return;
    }
    }
}

void QvPopupBarrier::forward(QMouseEvent* e)
{
    // The QPointer turns null if the target is deleted during the press; the remaining events are
    // then dropped.
    if (!forward_)
        return;
    const QPointF local = forward_->mapFromGlobal(e->globalPosition());
    QMouseEvent copy(e->type(), local, e->scenePosition(), e->globalPosition(), e->button(), e->buttons(),
                     e->modifiers(), e->pointingDevice());
    QCoreApplication::sendEvent(forward_, &copy);
}

void QvPopupBarrier::mousePressEvent(QMouseEvent* e)
{
    press(e);
}

// Qt sends the second press of a double click as this event, so without a forward target it counts
// as an ordinary press.
void QvPopupBarrier::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (forward_) {
        forward(e);
        return;
    }
    press(e);
}

void QvPopupBarrier::mouseMoveEvent(QMouseEvent* e)
{
    e->accept();
    if (forward_) {
        forward(e);
        return;
    }
    if (e->buttons() == Qt::NoButton && onHover_)
        onHover_(e->globalPosition());
}

void QvPopupBarrier::mouseReleaseEvent(QMouseEvent* e)
{
    e->accept();
    if (forward_) {
        forward(e);
        // With two buttons down, releasing one keeps the target; only the last release lets it go.
        if (e->buttons() != Qt::NoButton)
            return;
        forward_ = nullptr;
    } else if (pressing_ && mode_ == QvOutsideClick::tapDismisses && e->button() == Qt::LeftButton) {
        const QPointF moved = e->position() - pressAt_;
        pressing_ = false;
        // A move of (10, 14) is about 17.2 and still a tap; (10, 15) is about 18.03 and is not.
        if (std::hypot(moved.x(), moved.y()) <= kTapSlop && onDismiss_) {
            auto dismiss = onDismiss_;
            dismiss();
        }
    }
    if (e->buttons() == Qt::NoButton)
        pressing_ = false;
    // Completes the deletion that retire put off while the press lasted.
    if (retired_ && !pressing_ && !forward_) {
        hide();
        deleteLater();
    }
}
