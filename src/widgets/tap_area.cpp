/*
 * Turns mouse and key events into calls of one stored callback. The key test is a free function,
 * so a widget that is no QvTapArea can share it.
 */
#include "widgets/tap_area.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <utility>

QvTapArea::QvTapArea(std::function<void()> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
}

void QvTapArea::enterEvent(QEnterEvent*)
{
    hovered_ = true;
    update();
}

void QvTapArea::leaveEvent(QEvent*)
{
    hovered_ = false;
    update();
}

void QvTapArea::mouseReleaseEvent(QMouseEvent* e)
{
    // Released elsewhere, the press is given up.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap_)
        onTap_();
}

bool pressFocusedControl(QKeyEvent* e, const std::function<void()>& press)
{
    const int key = e->key();
    // Shift, Ctrl or Alt held leaves the key untaken; the keypad flag alone is ignored, as Qt sets
    // it for the keypad's Enter.
    if ((key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter)
        || (e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !press)
        return false;
    e->accept();
    press();
    return true;
}

void QvTapArea::keyPressEvent(QKeyEvent* e)
{
    if (!pressFocusedControl(e, onTap_))
        QWidget::keyPressEvent(e);
}
