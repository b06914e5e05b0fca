/*
 * Gives tool bar controls their shared behaviour: subclasses size and paint in unscaled pixels,
 * and the code here applies the scale to widget geometry, painter and pointer positions. Pointer
 * events drive two flags: hovering starts the delayed tool tip, and a press followed by a release
 * inside becomes tapped(). A press, leaving or hiding the control ends the tip as well as a wait
 * still running. What is drawn and what a tap does come from the subclass through virtual methods.
 */
#include "app/toolbar/tb_control_view.h"

#include "settings/app_settings_controller.h"
#include "widgets/glyphs/smufl_painters.h"

#include <QApplication>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>

// ---- TbText ----

namespace {

ScaledTextLine tbTextLine(const TbText& t)
{
    return ScaledTextLine{ScaledTextLine::textFace(QGuiApplication::font(), t.weight), t.size, t.lineHeight};
}

} // namespace

double TbText::width() const
{
    return tbTextLine(*this).width(text);
}

void TbText::drawCentred(QPainter& p, const QRectF& box, const QColor& color) const
{
    const ScaledTextLine line = tbTextLine(*this);
    line.draw(p, QPointF(box.center().x() - line.width(text) / 2.0, box.center().y() - line.height() / 2.0), text,
              color);
}

void TbText::draw(QPainter& p, const QPointF& topLeft, const QColor& color) const
{
    tbTextLine(*this).draw(p, topLeft, text, color);
}

// ---- TbControlView ----

TbControlView::TbControlView(const TbEnv& env, QWidget* parent) : QWidget(parent), env_(env)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    // During construction this reaches the base cursorShape(), the hand, because the subclass part
    // does not exist yet. An override takes effect at the next refreshCursor().
    refreshCursor();
}

TbControlView::~TbControlView()
{
    // QToolTip shows one tip for the whole application, so it is hidden here only when this
    // control put it up.
    if (shownTip_)
        QToolTip::hideText();
}

void TbControlView::setScale(double scale)
{
    if (scale == env_.scale)
        return;
    env_.scale = scale;
    place(naturalTopLeft_);
    update();
}

void TbControlView::place(const QPointF& naturalTopLeft)
{
    naturalTopLeft_ = naturalTopLeft;
    const double s = env_.scale;
    const QSizeF n = naturalSize();
    // Computed from the unscaled position each time, so rounding errors do not add up over scale
    // changes. At scale 1.25 an x of 10 gives 12.5 and lands on 13, and a height of 28 gives 35.
    const QPoint at(int(std::lround(naturalTopLeft.x() * s)), int(std::lround(naturalTopLeft.y() * s)));
    const QSize size(int(std::lround(n.width() * s)), int(std::lround(n.height() * s)));
    // A control that moves or changes its size is repainted by the move; one that stays is not.
    if (geometry() != QRect(at, size))
        setGeometry(QRect(at, size));
}

QSize TbControlView::sizeHint() const
{
    const QSizeF n = naturalSize() * env_.scale;
    return {int(std::lround(n.width())), int(std::lround(n.height()))};
}

bool TbControlView::takesTapAt(const QPointF& naturalPoint) const
{
    return QRectF(QPointF(0, 0), naturalSize()).contains(naturalPoint);
}

void TbControlView::setTooltipText(const QString& text)
{
    if (text == tip_)
        return;
    tip_ = text;
    // A wait still running needs no restart for a new text, since showTipNow() reads tip_ when the
    // wait ends.
    if (tip_.isEmpty()) {
        tipWait_.cancel();
        hideTip();
    } else if (shownTip_) {
        showTipNow();
    }
}

void TbControlView::refreshCursor()
{
    setCursor(cursorShape());
}

QPointF TbControlView::listAnchor() const
{
    // height() is already scaled, so only the gap is multiplied: at scale 1.5 it is 6 window
    // pixels.
    return QPointF(mapTo(window(), QPoint(0, height()))) + QPointF(0.0, 4.0 * env_.scale);
}

AppLanguage TbControlView::language() const
{
    return env_.settings ? env_.settings->settings().language : AppLanguage::de;
}

void TbControlView::unfocusAfterFrame()
{
    if (!env_.scheduler)
        return;
    unfocus_ = env_.scheduler->after(Scheduler::Duration(0), [this] {
        unfocus_.release();
        if (env_.unfocus)
            env_.unfocus();
        else if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
    });
}

void TbControlView::showTipNow()
{
    tipWait_.cancel();
    if (tip_.isEmpty() || !isVisible())
        return;
    shownTip_ = tip_;
    // Below the control, as tool bar tips are; the bar's style sheet gives the scaled look.
    QToolTip::showText(mapToGlobal(QPoint(width() / 2, height())), tip_, this);
}

void TbControlView::hideTip()
{
    tipWait_.cancel();
    if (!shownTip_)
        return;
    shownTip_.reset();
    QToolTip::hideText();
}

void TbControlView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(env_.scale, env_.scale);
    paintNatural(p);
}

void TbControlView::enterEvent(QEnterEvent*)
{
    hovering_ = true;
    hoverChanged();
    update();
    // The wait starts only on entering. After a press has hidden the tip, resting on the control
    // does not bring it back by itself.
    if (!tip_.isEmpty() && env_.scheduler && !shownTip_) {
        tipWait_ = env_.scheduler->after(tipDelay(), [this] {
            tipWait_.release();
            if (hovering_)
                showTipNow();
        });
    }
}

void TbControlView::leaveEvent(QEvent*)
{
    hovering_ = false;
    pressed_ = false;
    hideTip();
    hoverChanged();
    update();
}

void TbControlView::mousePressEvent(QMouseEvent* e)
{
    // A press anywhere on the control is its own, whether it takes taps or not: nothing under it
    // (the strip) sees it.
    e->accept();
    // Every press sets the flag anew, so pressing another button while the left one is held
    // cancels the tap.
    pressed_ = e->button() == Qt::LeftButton && takesTapAt(toNatural(e->position()));
    hideTip();
}

void TbControlView::mouseReleaseEvent(QMouseEvent* e)
{
    e->accept();
    const bool tap = pressed_ && e->button() == Qt::LeftButton && takesTapAt(toNatural(e->position()));
    pressed_ = false;
    // Kept last, with the flag already cleared, because the tap may run a callback that rebuilds
    // the bar.
    if (tap)
        tapped();
}

void TbControlView::hideEvent(QHideEvent*)
{
    hideTip();
}
