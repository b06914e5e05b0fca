#include "widgets/status_pill.h"

#include "base/status_overlay_controller.h"
#include "theme/qv_colors.h"
#include "widgets/popup_rows.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPadH = 10.0;
constexpr double kPadV = 5.0;
constexpr double kPillDot = 9.0;
constexpr double kGap = 8.0;
constexpr double kRadius = 14.0;
constexpr double kShadowMargin = 10.0; // room for the 8 px blur below the 2 px offset
constexpr double kLineHeight = 1.35;
constexpr double kCountdownBarHeight = 2.5;

QFont pillFont(const QFont& base)
{
    QFont f = base;
    f.setPointSizeF(12.0);
    return f;
}

// Lays out text wrapped at maxWidth with the given line height factor; returns its size and
// paints it when a painter is given.
QSizeF layoutText(const QString& text, const QFont& font, double maxWidth, double lineHeight, QPainter* p = nullptr,
                  QPointF origin = {})
{
    QTextLayout layout(text, font);
    QTextOption opt;
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(opt);
    const QFontMetricsF fm(font);
    // Line height is a multiple of the font size, as everywhere in the program, not of the
    // font's own (taller) line spacing.
    const double step = qvFontPixelSize(font) * lineHeight;
    double y = 0.0;
    double width = 0.0;
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(maxWidth);
        line.setPosition(QPointF(0, y + (step - fm.height()) / 2.0));
        width = std::max(width, line.naturalTextWidth());
        y += step;
    }
    layout.endLayout();
    if (p)
        layout.draw(p, origin);
    return {std::ceil(width), y};
}

} // namespace

QvStatusOverlay::QvStatusOverlay(StatusOverlayController& controller, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent),
      controller_(&controller),
      scheduler_(scheduler),
      transition_(scheduler, [this] { update(); },
                  [this] {
                      if (leaving_) {
                          leaving_ = false;
                          content_.reset();
                          updateGeometry();
                          update();
                      }
                  }),
      countdown_(scheduler, [this] { countdownTick(); })
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    connect(&controller, &Observable::changed, this, &QvStatusOverlay::sync);
    sync();
}

void QvStatusOverlay::sync()
{
    if (!controller_)
        return;
    const auto& message = controller_->message();
    if (!message) {
        if (content_ && !leaving_) {
            leaving_ = true;
            transition_.start(fadeOut, qvEaseInOut());
        }
        return;
    }
    const StatusPillContent next{*message, controller_->danger(), controller_->duration(), controller_->showCount()};
    const bool arriving = !content_ || leaving_;
    const bool restart = arriving || content_->serial != next.serial;
    if (!content_ || content_->message != next.message)
        textSize_.reset();
    content_ = next;
    if (arriving) {
        leaving_ = false;
        transition_.start(fadeIn, qvEaseOut());
    }
    if (restart)
        countdown_.start(next.duration);
    countdownLeftAsked_.reset();
    updateGeometry();
    adjustSize();
    update();
}

double QvStatusOverlay::presence() const
{
    if (!content_)
        return 0.0;
    if (!transition_.running() && !leaving_)
        return 1.0;
    const double v = transition_.value();
    return leaving_ ? 1.0 - v : v;
}

double QvStatusOverlay::countdownFraction() const
{
    return std::clamp(1.0 - countdown_.progress(), 0.0, 1.0);
}

double QvStatusOverlay::countdownLeft() const
{
    return kShadowMargin + pillSize().width() * (1.0 - countdownFraction());
}

void QvStatusOverlay::countdownTick()
{
    // Standing still, the pill changes from frame to frame only where the shrinking bar has just
    // uncovered it. The pill lies over the sheet without a background of its own, so every pixel it
    // repaints is the sheet's first: painting all of it 60 times a second, for as long as a message
    // stands, kept the sheet under it painting too, beside whatever key the musician pressed next.
    const double left = countdownLeft();
    if (!content_ || presence() < 1.0 || !countdownLeftAsked_) {
        countdownLeftAsked_ = content_ && presence() >= 1.0 ? std::optional<double>(left) : std::nullopt;
        update();
        return;
    }
    const double bottom = kShadowMargin + pillSize().height();
    const QRectF uncovered(QPointF(*countdownLeftAsked_, bottom - kCountdownBarHeight), QPointF(left, bottom));
    countdownLeftAsked_ = left;
    // Whole pixels around it: the bar's edge is antialiased, so the pixel it stands in changes too.
    update(uncovered.toAlignedRect());
}

QSizeF QvStatusOverlay::textSize() const
{
    // The countdown repaints every frame; the message is measured once per message and font.
    if (!textSize_)
        textSize_ = layoutText(content_->message, pillFont(font()), maxTextWidth, kLineHeight);
    return *textSize_;
}

void QvStatusOverlay::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::FontChange) {
        textSize_.reset();
        countdownLeftAsked_.reset();
    }
    QWidget::changeEvent(e);
}

QSizeF QvStatusOverlay::pillSize() const
{
    if (!content_)
        return {0, 0};
    const QSizeF text = textSize();
    const double height = std::max(text.height(), kPillDot) + 2 * kPadV;
    return {kPadH + kPillDot + kGap + text.width() + kPadH, height};
}

QSize QvStatusOverlay::sizeHint() const
{
    const QSizeF s = pillSize();
    if (s.isEmpty())
        return {0, 0};
    return {int(std::ceil(s.width() + 2 * kShadowMargin)), int(std::ceil(s.height() * 1.15 + 2 * kShadowMargin))};
}

void QvStatusOverlay::paintEvent(QPaintEvent*)
{
    if (!content_)
        return;
    const QSizeF size = pillSize();
    const double t = presence();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(t);
    // Slides from 15 % of its own height above its place.
    p.translate(kShadowMargin, kShadowMargin + (t - 1.0) * 0.15 * size.height());

    const QRectF box(QPointF(0, 0), size);
    QPainterPath shape;
    shape.addRoundedRect(box, kRadius, kRadius);

    // Soft shadow: a few widening translucent rings stand in for the 8 px blur.
    for (int i = 4; i >= 1; --i) {
        QPainterPath ring;
        const double grow = i * 2.0;
        ring.addRoundedRect(box.translated(0, 2).adjusted(-grow / 2, -grow / 2, grow / 2, grow / 2), kRadius + grow / 2,
                            kRadius + grow / 2);
        p.fillPath(ring, QColor(0, 0, 0, 0x40 / (i + 1)));
    }

    QColor bg = QvColors::panelBg();
    bg.setAlphaF(0.92f);
    p.fillPath(shape, bg);
    p.save();
    p.setClipPath(shape);

    // Dot with its glow; the glow colours are the same in every scheme.
    const QPointF dotCentre(kPadH + kPillDot / 2, size.height() / 2);
    const QColor glow = content_->danger ? QColor::fromRgba(0x8CC0696Bu) : QColor::fromRgba(0x993FAA6Eu);
    QRadialGradient halo(dotCentre, kPillDot / 2 + 4);
    halo.setColorAt(0.5, glow);
    halo.setColorAt(1.0, QColor(glow.red(), glow.green(), glow.blue(), 0));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(dotCentre, kPillDot / 2 + 4, kPillDot / 2 + 4);
    p.setBrush(content_->danger ? QvColors::dangerMuted() : QvColors::success());
    p.drawEllipse(dotCentre, kPillDot / 2, kPillDot / 2);

    p.setPen(QvColors::text());
    layoutText(content_->message, pillFont(font()), maxTextWidth, kLineHeight, &p,
               QPointF(kPadH + kPillDot + kGap, (size.height() - textSize().height()) / 2));

    // The countdown shrinks towards the right edge; success colour for warnings too.
    QColor bar = QvColors::success();
    bar.setAlphaF(0.8f);
    // Where the last frame asked for it, so that a paint coming a little later than its frame
    // draws the edge inside the strip it was asked for.
    const double barLeft = countdownLeftAsked_.value_or(countdownLeft()) - kShadowMargin;
    p.fillRect(QRectF(barLeft, size.height() - kCountdownBarHeight, size.width() - barLeft, kCountdownBarHeight), bar);
    p.restore();

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QvColors::borderMid(), 1.0));
    p.drawPath(shape);
}

QvToast::QvToast(QString text, double maxWidth, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), maxWidth_(std::min(maxWidth, 280.0))
{
    setAttribute(Qt::WA_TranslucentBackground);
    QFont f = font();
    f.setPointSizeF(11.0);
    setFont(f);
    resize(sizeHint());
}

QRectF QvToast::textRect() const
{
    const QSizeF s = layoutText(text_, font(), maxWidth_ - 20.0, 1.3);
    return {10.0, 4.0, s.width(), s.height()};
}

QSize QvToast::sizeHint() const
{
    const QRectF r = textRect();
    return {int(std::ceil(r.width() + 20.0)), int(std::ceil(r.height() + 8.0))};
}

void QvToast::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 4, 4);
    p.fillPath(shape, QColor::fromRgba(0xC7000000u));
    p.setPen(Qt::white);
    layoutText(text_, font(), maxWidth_ - 20.0, 1.3, &p, textRect().topLeft());
}
