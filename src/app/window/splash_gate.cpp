#include "app/window/splash_gate.h"

#include "app/window/wordmark.h"
#include "theme/qv_colors.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>

SplashScreen::SplashScreen(QWidget* parent)
    : QWidget(parent), mark_(new QvWordmark(58, this)), markFade_(new QGraphicsOpacityEffect(mark_))
{
    // Opaque to the eye, but clicks and the wheel reach the main window beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    mark_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The wordmark is a child widget: it fades with the background only through its own effect.
    markFade_->setOpacity(1.0);
    mark_->setGraphicsEffect(markFade_);
    // While nothing shows through it, the main window beneath is not painted: the first frame is the
    // splash alone.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SplashScreen::setOpacity(double opacity)
{
    opacity_ = opacity;
    markFade_->setOpacity(opacity_);
    mark_->setVisible(opacity_ > 0.0);
    setAttribute(Qt::WA_OpaquePaintEvent, opacity_ >= 1.0);
    update();
}

double SplashScreen::markOpacity() const
{
    return mark_->isHidden() ? 0.0 : markFade_->opacity();
}

void SplashScreen::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setOpacity(opacity_);
    p.fillRect(rect(), QvColors::appBg());
}

void SplashScreen::resizeEvent(QResizeEvent*)
{
    const QSize s = mark_->sizeHint();
    mark_->setGeometry((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height());
}

SplashGate::SplashGate(Scheduler& scheduler, QWidget* parent)
    : QWidget(parent),
      scheduler_(scheduler),
      splash_(new SplashScreen(this)),
      fade_(scheduler, [this] {
                if (splash_)
                    splash_->setOpacity(1.0 - fade_.value());
            },
            [this] { finish(); })
{
    timer_ = scheduler_.after(showFor, [this] {
        timer_.release();
        beginFade();
    });
    splash_->raise();
    splash_->installEventFilter(this);
}

SplashGate::~SplashGate()
{
    timer_.cancel();
    firstFrameWait_.cancel();
    fade_.stop();
    melde();
    firstFrame_.complete(Done{});
}

bool SplashGate::eventFilter(QObject* watched, QEvent* event)
{
    // The splash's first paint is the window's first frame; it reaches the screen when the paint
    // event has been handled, so what waits for it runs on the next turn of the event loop.
    if (watched == splash_ && event->type() == QEvent::Paint && !firstFrame_.isComplete() &&
        !firstFrameWait_.active()) {
        firstFrameWait_ = scheduler_.after(Scheduler::Duration(0), [this] {
            firstFrameWait_.release();
            firstFrame_.complete(Done{});
        });
    }
    return QWidget::eventFilter(watched, event);
}

void SplashGate::setChild(QWidget* child)
{
    child_ = child;
    child_->setParent(this);
    child_->setGeometry(rect());
    child_->show();
    if (splash_)
        splash_->raise();
}

void SplashGate::resizeEvent(QResizeEvent*)
{
    if (child_)
        child_->setGeometry(rect());
    if (splash_)
        splash_->setGeometry(rect());
}

void SplashGate::beginFade()
{
    if (fadeBegun_)
        return;
    fadeBegun_ = true;
    fade_.start(fadeFor, QEasingCurve::Linear);
}

void SplashGate::finish()
{
    if (!fadeBegun_ || !splash_)
        return;
    splash_->hide();
    splash_->deleteLater();
    splash_ = nullptr;
    melde();
    firstFrame_.complete(Done{});
}

void SplashGate::melde()
{
    done_.complete(Done{});
}

Pending<Done> SplashDoneScope::firstFrameOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* gate = qobject_cast<const SplashGate*>(w))
            return gate->firstFrame();
    }
    return Pending<Done>::completed(Done{});
}

Pending<Done> SplashDoneScope::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* gate = qobject_cast<const SplashGate*>(w))
            return gate->splashDone();
    }
    return Pending<Done>::completed(Done{});
}
