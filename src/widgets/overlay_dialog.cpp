#include "widgets/overlay_dialog.h"

#include "theme/qv_colors.h"
#include "widgets/focus_ring.h"
#include "widgets/small_controls.h"
#include "widgets/tap_area.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The card: the panel colour with a thin border and round corners.
class QvDialogCard : public QWidget {
public:
    QvDialogCard(QWidget* parent, double radius) : QWidget(parent), radius_(radius)
    {
        setObjectName(QStringLiteral("qvDialogCard"));
        setAttribute(Qt::WA_StyledBackground, false);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QvColors::borderMid(), 1.0));
        p.setBrush(QvColors::panelBg());
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
    }

private:
    double radius_;
};

// A control of the card that Tab and the arrows walk to: one that takes the keyboard by Tab, and every
// tap area, which is a button drawn by hand (it answers Space and Enter once it has the keyboard,
// and a click still leaves the keyboard where it was).
bool walkedTo(const QWidget* w, const QWidget* card)
{
    return w->isVisibleTo(card) && w->isEnabled() && ((w->focusPolicy() & Qt::TabFocus) || qobject_cast<const QvTapArea*>(w));
}

} // namespace

QvOverlayDialog::QvOverlayDialog(QWidget* window, bool dismissible, QvDialogPlacement placement)
    : QWidget(window ? window->window() : nullptr),
      dismissible_(dismissible),
      placement_(std::move(placement)),
      card_(new QvDialogCard(this, placement_.cornerRadius)),
      column_(new QVBoxLayout(card_)),
      ring_(new QvFocusRing(this))
{
    setObjectName(QStringLiteral("qvOverlayDialog"));
    setAttribute(Qt::WA_NoMousePropagation);
    // A click on the veil leaves the keyboard where it is; the dialog itself takes it only when its
    // card has no control (see open).
    setFocusPolicy(Qt::NoFocus);
    column_->setContentsMargins(22, 20, 22, 16);
    column_->setSpacing(0);
    QPalette pal = card_->palette();
    pal.setColor(QPalette::WindowText, QvColors::text());
    pal.setColor(QPalette::Text, QvColors::text());
    card_->setPalette(pal);
    hide();
    if (parentWidget())
        parentWidget()->installEventFilter(this);
}

QvOverlayDialog::~QvOverlayDialog()
{
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
}

bool QvOverlayDialog::anyOpen(const QWidget* window)
{
    if (!window)
        return false;
    const QWidget* top = window->window();
    for (const QvOverlayDialog* d : top->findChildren<QvOverlayDialog*>(Qt::FindDirectChildrenOnly)) {
        if (d->isOpen())
            return true;
    }
    return false;
}

QRect QvOverlayDialog::cardRect() const
{
    return card_->geometry();
}

void QvOverlayDialog::open(QWidget* focus)
{
    if (open_ || closed_)
        return;
    open_ = true;
    focusBefore_ = QApplication::focusWidget();
    relayout();
    show();
    raise();
    QWidget* target = focus;
    if (!target) {
        for (QWidget* w : card_->findChildren<QWidget*>()) {
            if (w->isVisibleTo(card_) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
                target = w;
                break;
            }
        }
    }
    (target ? target : static_cast<QWidget*>(this))->setFocus(Qt::OtherFocusReason);
}

void QvOverlayDialog::close()
{
    if (closed_)
        return;
    closed_ = true;
    if (auto finish = std::move(beforeClose))
        finish();
    open_ = false;
    hide();
    if (focusBefore_)
        focusBefore_->setFocus(Qt::OtherFocusReason);
    deleteLater();
    if (auto done = std::move(onClosed))
        done();
}

void QvOverlayDialog::dismiss()
{
    if (onDismiss)
        onDismiss();
    else
        close();
}

void QvOverlayDialog::relayout()
{
    if (!parentWidget())
        return;
    const QRect area = parentWidget()->rect();
    setGeometry(area);
    // Content added while the dialog is shown would wait for the next turn of the event loop to be
    // shown, and until then take no room.
    for (QWidget* w : card_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->isHidden() && !w->testAttribute(Qt::WA_WState_ExplicitShowHide))
            w->show();
    }
    const int width = placement_.topLeft ? placement_.maxWidth
                                         : std::max(0, std::min(placement_.maxWidth, area.width() - 2 * placement_.margin));
    column_->activate();
    const int wanted = column_->hasHeightForWidth() ? column_->totalHeightForWidth(width) : column_->totalSizeHint().height();
    const int limit = placement_.maxHeight ? placement_.maxHeight(area.height()) : area.height() - 2 * placement_.margin;
    const int height = std::max(0, std::min(wanted, limit));
    const QPoint at = placement_.topLeft ? placement_.topLeft(area.size())
                                         : QPoint((area.width() - width) / 2, (area.height() - height) / 2);
    card_->setGeometry(QRect(at, QSize(width, height)));
}

void QvOverlayDialog::setMaxWidth(int width)
{
    placement_.maxWidth = width;
    if (open_)
        relayout();
}

void QvOverlayDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QvColors::veil());
}

void QvOverlayDialog::mousePressEvent(QMouseEvent* e)
{
    e->accept();
    if (dismissible_ && !card_->geometry().contains(e->position().toPoint()))
        dismiss();
}

void QvOverlayDialog::keyPressEvent(QKeyEvent* e)
{
    e->accept();
    const Qt::KeyboardModifiers modifiers = e->modifiers() & ~Qt::KeypadModifier;
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        if (dismissible_)
            dismiss();
        else if (onEscape)
            onEscape();
        return;
    }
    QWidget* focus = QApplication::focusWidget();
    const bool focusInCard = focus && card_->isAncestorOf(focus);
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // A field that was typed into has had its Enter: it is no answer to the card.
        if (focusInCard && keepsEnter(focus))
            return;
        // The button the ring marks is the answer: the keys took the keyboard there. Where the card
        // put it when it opened, its default is, as drawn.
        QvDialogButton* drawn = defaultButton();
        auto* button = qobject_cast<QAbstractButton*>(focus);
        if (button && focusInCard && button->isEnabled() && (ring_->target() == button || !drawn))
            button->click();
        else if (drawn)
            drawn->click();
        return;
    }
    // An arrow the control with the keyboard had no use for walks the card as Tab does: a row of
    // buttons is walked with the arrows as well.
    if (modifiers == Qt::NoModifier) {
        switch (e->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up: focusNextPrevChild(false); return;
        case Qt::Key_Right:
        case Qt::Key_Down: focusNextPrevChild(true); return;
        default: break;
        }
    }
}

bool QvOverlayDialog::keepsEnter(const QWidget* focus)
{
    return qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QTextEdit*>(focus)
        || qobject_cast<const QPlainTextEdit*>(focus) || qobject_cast<const QAbstractSpinBox*>(focus);
}

QvDialogButton* QvOverlayDialog::defaultButton() const
{
    // The primary button is drawn as the card's default action, and Enter presses it wherever the
    // keyboard rests but on another button.
    QvDialogButton* found = nullptr;
    for (QvDialogButton* b : card_->findChildren<QvDialogButton*>()) {
        if (!b->primary() || !b->isVisibleTo(card_) || !b->isEnabled())
            continue;
        if (found)
            return nullptr;
        found = b;
    }
    return found;
}

bool QvOverlayDialog::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::ShortcutOverride:
        // The window's shortcuts are for the window: while the dialog is open, keys stay here.
        e->accept();
        return true;
    case QEvent::KeyRelease:
    case QEvent::Wheel:
        e->accept();
        return true;
    default: return QWidget::event(e);
    }
}

bool QvOverlayDialog::eventFilter(QObject* watched, QEvent* e)
{
    if (watched != parentWidget() || !open_)
        return QWidget::eventFilter(watched, e);
    if (e->type() == QEvent::Resize)
        relayout();
    // The dialog was made after whoever asks the songs before the window closes, so it sees the close
    // first (the filter installed last runs first): what it hands over is in the song when they are
    // asked.
    if (e->type() == QEvent::Close && handOver && handOverAsks()) {
        e->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

bool QvOverlayDialog::handOverAsks()
{
    const QWidget* top = parentWidget();
    QList<const QvOverlayDialog*> openBefore;
    for (const QvOverlayDialog* d : top->findChildren<QvOverlayDialog*>(Qt::FindDirectChildrenOnly))
        if (d->isOpen())
            openBefore << d;
    handOver();
    for (const QvOverlayDialog* d : top->findChildren<QvOverlayDialog*>(Qt::FindDirectChildrenOnly))
        if (d->isOpen() && !openBefore.contains(d))
            return true;
    return false;
}

bool QvOverlayDialog::focusNextPrevChild(bool next)
{
    // Tab walks the card's controls round and round, never into the window below.
    QList<QWidget*> chain;
    for (QWidget* w : card_->findChildren<QWidget*>()) {
        if (walkedTo(w, card_))
            chain << w;
    }
    if (chain.isEmpty())
        return true;
    const qsizetype at = chain.indexOf(QApplication::focusWidget());
    const qsizetype n = chain.size();
    const qsizetype to = at < 0 ? (next ? 0 : n - 1) : (at + (next ? 1 : n - 1)) % n;
    chain[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}
