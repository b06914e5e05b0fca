/*
 * Fills a band along the parent's bottom edge with text and decides what it says and for how long.
 * Every message goes through present, which parks it while the window cannot be seen yet, or else
 * shows it at once beneath the refusals still in force. A scheduler timer or a click ends the
 * display through hideMessage. Measuring, painting and hit testing share one font and one action
 * width, so the wrapped text and the label keep their places.
 */
#include "widgets/message_bar.h"

#include "theme/qv_colors.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int kTextFlags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter;

} // namespace

QvMessageBar::QvMessageBar(Scheduler& scheduler, QWidget* parent) : QWidget(parent), scheduler_(scheduler)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // The bar fills all of itself with the panel's colour: what lies beneath is not painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
}

QFont QvMessageBar::textFont() const
{
    QFont f = font();
    f.setPixelSize(int(fontPixels));
    return f;
}

void QvMessageBar::showMessage(const QString& text, std::chrono::milliseconds duration, bool persistent,
                               const QString& action, std::function<void()> onAction)
{
    present(Waiting{text, duration, persistent, action, std::move(onAction), false});
}

void QvMessageBar::showRefusal(const QString& text, std::chrono::milliseconds duration)
{
    present(Waiting{text, duration, false, {}, {}, true});
}

void QvMessageBar::present(Waiting message)
{
    const Scheduler::Duration now = scheduler_.now();
    // Refusals whose time is up go with the next message, whatever still holds the bar up.
    if (refusalsUntil_ && *refusalsUntil_ <= now) {
        refusals_.clear();
        refusalsUntil_.reset();
    }
    // The same refusal given twice keeps one line, though its time is still extended below.
    if (message.refusal && !refusals_.contains(message.text))
        refusals_ << message.text;
    if (seen_) {
        const Pending<Done> seen = seen_();
        if (!seen.isComplete()) {
            // Only one message waits, so a later one may push this refusal out. Its text is
            // already in refusals_, and the longest duration is kept here: 4 s and then 6 s leave
            // 6 s.
            if (message.refusal)
                refusalsWaitingFor_ = std::max(refusalsWaitingFor_, message.duration);
            waiting_ = std::move(message);
            if (!listening_) {
                listening_ = std::make_shared<bool>(true);
                // The continuation holds this. Once the bar is destroyed, listening_ goes with it
                // and the weak pointer expires, so the callback returns before touching a member.
                const std::weak_ptr<bool> alive = listening_;
                seen.then([this, alive](const Done&) {
                    if (alive.expired())
                        return;
                    // Cleared first, because present asks seen_ again and must be able to listen
                    // anew if that is still incomplete.
                    listening_.reset();
                    if (std::optional<Waiting> w = std::exchange(waiting_, std::nullopt))
                        present(std::move(*w));
                });
            }
            return;
        }
    }
    const std::chrono::milliseconds kept = std::exchange(refusalsWaitingFor_, std::chrono::milliseconds(0));
    if (kept.count() > 0)
        refusalsUntil_ = std::max(refusalsUntil_.value_or(now), now + kept);
    // The end only ever moves later: at 2 s, with refusals kept until 5 s, a new one of 4 s moves
    // it to 6 s.
    if (message.refusal)
        refusalsUntil_ = std::max(refusalsUntil_.value_or(now), now + message.duration);
    waiting_.reset();
    // A timer left from the previous message would hide this one early.
    timeout_.cancel();
    QStringList lines = refusals_;
    // A refusal's own text is already among the lines.
    if (!message.refusal)
        lines << message.text;
    text_ = lines.join(QLatin1Char('\n'));
    action_ = message.action;
    onAction_ = std::move(message.onAction);
    showing_ = true;
    if (!message.persistent) {
        // A message shown with refusals lasts at least as long as they do: 3 s asked with 5 s of
        // refusals left gives 5 s.
        const Scheduler::Duration shown =
            std::max<Scheduler::Duration>(message.duration, refusalsUntil_ ? *refusalsUntil_ - now : Scheduler::Duration(0));
        timeout_ = scheduler_.after(shown, [this] {
            timeout_.release();
            hideMessage();
        });
    }
    placeAtBottom();
    show();
    raise();
    update();
}

// Drops a message still waiting as well; a continuation already registered then finds waiting_
// empty and shows nothing.
void QvMessageBar::hideMessage()
{
    waiting_.reset();
    timeout_.cancel();
    refusals_.clear();
    refusalsUntil_.reset();
    refusalsWaitingFor_ = std::chrono::milliseconds(0);
    showing_ = false;
    hide();
}

int QvMessageBar::heightForWidth(int width) const
{
    const QFontMetricsF fm(textFont());
    // The floor of 1 keeps the wrap width positive when the parent is narrower than the padding
    // and the label.
    const double textWidth = std::max(1.0, width - 2 * padH - actionWidth());
    // Even an empty text keeps one line: the bar never collapses to its border.
    const QString measured = text_.isEmpty() ? QStringLiteral(" ") : text_;
    const QRectF r = fm.boundingRect(QRectF(0, 0, textWidth, 1e6), kTextFlags, measured);
    return int(std::ceil(std::max(r.height(), fm.height()) + 2 * padV));
}

void QvMessageBar::placeAtBottom()
{
    const QWidget* frame = parentWidget();
    if (!frame)
        return;
    const int w = frame->width();
    const int h = heightForWidth(w);
    setGeometry(0, frame->height() - h, w, h);
    if (showing_)
        raise();
}

void QvMessageBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QvColors::panelBg());
    p.setPen(QvColors::borderMid());
    p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
    p.setPen(QvColors::text());
    p.setFont(textFont());
    p.drawText(QRectF(padH, padV, width() - 2 * padH - actionWidth(), height() - 2 * padV), kTextFlags, text_);
    if (!action_.isEmpty()) {
        QFont bold = textFont();
        bold.setBold(true);
        p.setFont(bold);
        p.setPen(QvColors::accent());
        p.drawText(actionRect(), Qt::AlignCenter, action_);
    }
}

double QvMessageBar::actionWidth() const
{
    if (action_.isEmpty())
        return 0.0;
    QFont bold = textFont();
    bold.setBold(true);
    return QFontMetricsF(bold).horizontalAdvance(action_) + 2 * padH;
}

QRectF QvMessageBar::actionRect() const
{
    // At width 400 a label 50 wide gives w = 82, so the rectangle runs from 310 to 392, while the
    // text ends at 302.
    const double w = actionWidth();
    return QRectF(width() - padH / 2 - w, 0, w, height());
}

void QvMessageBar::mousePressEvent(QMouseEvent* e)
{
    // The action may show the next message: it runs after this one is gone.
    const std::function<void()> action = !action_.isEmpty() && actionRect().contains(e->position()) ? onAction_
                                                                                                        : nullptr;
    hideMessage();
    if (action)
        action();
    e->accept();
}
