#include "widgets/focus_ring.h"

#include "theme/qv_colors.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QRect>
#include <QWidget>

namespace {

class FocusRingPaint : public QWidget {
public:
    explicit FocusRingPaint(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setObjectName(QStringLiteral("qvFocusRing"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QvColors::accent(), 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
};

constexpr int kRingOut = 3;

// A key that answers where the keyboard rests, or only holds a modifier: it shows nobody where the
// keyboard is, and Enter still goes to the card's default rather than to a ring it just brought up.
bool answersInPlace(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Escape:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta: return true;
    default: return false;
    }
}

} // namespace

QvFocusRing::QvFocusRing(QWidget* root) : QObject(root), root_(root)
{
    qApp->installEventFilter(this);
}

QvFocusRing::~QvFocusRing()
{
    qApp->removeEventFilter(this);
    delete ring_;
}

bool QvFocusRing::shown() const
{
    return ring_ && ring_->isVisible();
}

QWidget* QvFocusRing::target() const
{
    return shown() ? target_.data() : nullptr;
}

void QvFocusRing::refresh()
{
    QWidget* focus = QApplication::focusWidget();
    const bool inside = focus && root_ && focus != root_ && root_->isAncestorOf(focus) && focus->isVisible();
    if (!keyboard_ || !inside) {
        if (ring_)
            ring_->hide();
        if (target_)
            target_->removeEventFilter(this);
        target_ = nullptr;
        return;
    }
    if (target_ != focus) {
        if (target_)
            target_->removeEventFilter(this);
        target_ = focus;
        target_->installEventFilter(this);
    }
    // The ring reaches past the control on every side: it is drawn in the nearest widget around the
    // control that holds it whole, since a control's own box (a row, a stepper's column) is often no
    // larger than the control and would cut the ring off.
    QWidget* parent = focus->parentWidget();
    QRect around = focus->geometry().adjusted(-kRingOut, -kRingOut, kRingOut, kRingOut);
    while (parent != root_ && !parent->rect().contains(around) && parent->parentWidget()) {
        around.translate(parent->pos());
        parent = parent->parentWidget();
    }
    if (!ring_ || ring_->parentWidget() != parent) {
        delete ring_;
        ring_ = new FocusRingPaint(parent);
    }
    ring_->setGeometry(around);
    ring_->raise();
    ring_->show();
    ring_->update();
}

bool QvFocusRing::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
        if (!keyboard_ && !answersInPlace(static_cast<const QKeyEvent*>(e)->key())) {
            if (auto* w = qobject_cast<QWidget*>(watched); w && root_ && (w == root_->window() || root_->isAncestorOf(w))) {
                keyboard_ = true;
                refresh();
            }
        }
        break;
    case QEvent::MouseButtonPress:
        if (keyboard_) {
            keyboard_ = false;
            refresh();
        }
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        if (auto* w = qobject_cast<QWidget*>(watched); w && w->isWidgetType())
            refresh();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Hide:
        if (watched == target_)
            refresh();
        break;
    default: break;
    }
    return QObject::eventFilter(watched, e);
}
