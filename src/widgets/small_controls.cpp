/*
 * Implements small controls for resizing, stepping, dragging, scrolling and dialogs, along with a
 * tooltip look. The controls keep pointer and display state and report what the user did through
 * callbacks; the owner applies the change and hands new values back, as with the stepper's
 * setValue. PillPainter and ScrollTrianglePainter draw from given colours and sizes, which their
 * widgets choose from QvColors and their own state at each paint. Drag distances are taken in
 * global coordinates, so they stay right when the widget itself moves during the drag.
 */
#include "widgets/small_controls.h"

#include "theme/qv_colors.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>

#include <cmath>

QColor QvTooltipStyle::textColor()
{
    return QvColors::text();
}

QvBoxDecoration QvTooltipStyle::decoration()
{
    QvBoxDecoration d;
    d.color = QvColors::panelBg();
    d.borderWidths = QMarginsF(1, 1, 1, 1);
    d.borderColor = QvColors::borderMid();
    d.radius = 4.0;
    return d;
}

QMarginsF QvTooltipStyle::paddingFor(double scale)
{
    return {10.0 * scale, 6.0 * scale, 10.0 * scale, 6.0 * scale};
}

QvBoxDecoration QvTooltipStyle::decorationFor(double scale)
{
    return qvScaleBoxDecoration(decoration(), scale);
}

QString QvTooltipStyle::styleSheetFor(double scale)
{
    // Both optionals read below are set by decoration() and survive scaling, so they can be
    // dereferenced. At scale 1.5 the radius becomes 6 and the padding 9 above and below, 15 at the
    // sides.
    const QvBoxDecoration d = decorationFor(scale);
    const QMarginsF pad = paddingFor(scale);
    return QStringLiteral("QToolTip { color: %1; background-color: %2; border: %3px solid %4; border-radius: %5px;"
                          " padding: %6px %7px; font-size: %8pt; }")
        .arg(textColor().name(QColor::HexArgb), d.color.name(QColor::HexArgb))
        .arg(d.borderWidths->left())
        .arg(d.borderColor.name(QColor::HexArgb))
        .arg(*d.radius)
        .arg(pad.top())
        .arg(pad.left())
        .arg(fontSizeFor(scale));
}

long long qvRoundHalfAway(double value)
{
    // llround has no defined result for NaN or infinity, so these give 0.
    if (!std::isfinite(value))
        return 0;
    return std::llround(value); // llround rounds halves away from zero
}

void PillPainter::paint(QPainter& p, const QSizeF& size) const
{
    double w = size.width();
    double h = size.height();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Turns the lying design upright: after the move and the quarter turn, the design's x axis
    // runs up from the bottom edge. A 13 × 36 area is then drawn as 36 wide and 13 high, so the
    // code below needs just one orientation.
    if (rotated) {
        p.translate(0, h);
        p.rotate(-90);
        std::swap(w, h);
    }
    // Half a pixel inside the edge, a 1 pixel outline fills whole pixels instead of being smeared
    // or clipped. A 36 × 13 pill leaves 35 × 12 and a corner radius of 6, which makes the ends
    // half circles.
    const QRectF r = QRectF(0, 0, w, h).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = std::min(r.height() / 2.0, r.width() / 2.0);
    p.setPen(QPen(outlineColor, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, radius, radius);
    QPen line(lineColor, 1.0);
    line.setCapStyle(Qt::RoundCap);
    p.setPen(line);
    const double cx = w / 2.0;
    // Three centred strokes that get shorter downwards. In a 36 × 13 pill they lie at heights 4,
    // 6.5 and 9, and the longest runs from 10 to 26.
    for (auto [dy, len] : {std::pair{-2.5, 16.0}, std::pair{0.0, 11.0}, std::pair{2.5, 6.0}})
        p.drawLine(QPointF(cx - len / 2, h / 2 + dy), QPointF(cx + len / 2, h / 2 + dy));
    p.restore();
}

QvSizeGrip::QvSizeGrip(QString tooltip, Callbacks callbacks, bool horizontal, QWidget* parent)
    : QWidget(parent), callbacks_(std::move(callbacks)), horizontal_(horizontal)
{
    setToolTip(tooltip);
    setToolTipDuration(-1);
    setCursor(horizontal_ ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    setStyleSheet(QvTooltipStyle::styleSheetFor(1.0));
    setAttribute(Qt::WA_Hover);
}

PillPainter QvSizeGrip::pill() const
{
    // Only the first colour reacts to the grip being active; the second stays the same.
    return {active() ? QvColors::accent() : QvColors::textSecondary(), QvColors::textSecondary(), horizontal_};
}

QSize QvSizeGrip::sizeHint() const
{
    // The pill plus its padding: left 0, top 4, right 3, bottom 4 (lying: 4, 0, 4, 3).
    return horizontal_ ? QSize(13 + 3, 36 + 8) : QSize(36 + 8, 13 + 3);
}

void QvSizeGrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Must agree with the padding in sizeHint, since the pill is placed by fixed numbers and not
    // from the widget's actual size.
    const QRectF area = horizontal_ ? QRectF(0, 4, 13, 36) : QRectF(4, 0, 36, 13);
    p.translate(area.topLeft());
    pill().paint(p, area.size());
}

void QvSizeGrip::enterEvent(QEnterEvent*)
{
    hovered_ = true;
    update();
}

void QvSizeGrip::leaveEvent(QEvent*)
{
    hovered_ = false;
    update();
}

void QvSizeGrip::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    pressed_ = true;
    // A press alone reports nothing; onStart waits until mouseMoveEvent has recognised a drag.
    pressAt_ = lastAt_ = e->globalPosition();
}

void QvSizeGrip::mouseMoveEvent(QMouseEvent* e)
{
    if (!pressed_)
        return;
    const QPointF at = e->globalPosition();
    if (!dragging_) {
        // Only a drag along the grip's own direction starts; the other direction is not ours.
        const QPointF d = at - pressAt_;
        const double along = horizontal_ ? std::abs(d.x()) : std::abs(d.y());
        const double across = horizontal_ ? std::abs(d.y()) : std::abs(d.x());
        // The pointer must have gone at least 3 pixels along the grip, and no less than it went
        // across. For a horizontal grip, 4 right and 2 down starts a drag, while 4 right and 6
        // down does not yet; pressed_ stays set, so a later move can still start it.
        if (along < 3.0 || along < across)
            return;
        dragging_ = true;
        update();
        if (callbacks_.onStart)
            callbacks_.onStart();
        // Counting from the press point keeps the distance spent on recognising the drag: pressed
        // at 100 and recognised at 104, the first update reports 4.
        lastAt_ = pressAt_;
    }
    const double delta = horizontal_ ? at.x() - lastAt_.x() : at.y() - lastAt_.y();
    lastAt_ = at;
    // Moves purely across the grip give a delta of 0 and are not reported.
    if (callbacks_.onUpdate && delta != 0.0)
        callbacks_.onUpdate(delta);
}

void QvSizeGrip::mouseReleaseEvent(QMouseEvent*)
{
    pressed_ = false;
    if (dragging_)
        endDrag();
}

// Lets the owner break off a drag. onEnd is called just as on a release, so a started drag is
// closed either way, and a press that never became a drag ends silently.
void QvSizeGrip::cancelDrag()
{
    pressed_ = false;
    if (dragging_)
        endDrag();
}

void QvSizeGrip::endDrag()
{
    // Cleared before the callback, so a cancelDrag made from inside onEnd does not report the end
    // twice.
    dragging_ = false;
    update();
    if (callbacks_.onEnd)
        callbacks_.onEnd();
}

void QvSizeGrip::mouseDoubleClickEvent(QMouseEvent*)
{
    // Qt sends a double click in place of the second press. As pressed_ is not set here, moving
    // during the second click starts no drag.
    if (callbacks_.onReset)
        callbacks_.onReset();
}

StepBtn::StepBtn(QString label, std::function<void()> onTap, QWidget* parent)
    : QvTapArea(std::move(onTap), parent), label_(std::move(label))
{
    setFixedSize(24, 24);
}

void StepBtn::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Drawn in its 24 × 24 design, magnified when an owner in a scaled popup made it larger.
    const double s = width() / 24.0;
    p.scale(s, s);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QvColors::borderMid(), 1.0));
    p.drawRoundedRect(QRectF(0.5, 0.5, 23, 23), 4, 4);
    QFont f = font();
    f.setPointSizeF(15.0);
    p.setFont(f);
    p.setPen(QvColors::text());
    p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, label_);
}

QvSizeStepper::QvSizeStepper(double value, std::function<void(double)> onChanged, QString unit, double step,
                             double valueWidth, QWidget* parent)
    : QWidget(parent), value_(value), unit_(std::move(unit))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The buttons only propose a value and leave value_ alone. Until the owner calls setValue, the
    // label stays and another tap proposes the same number again. onChanged is called unchecked,
    // so it must not be empty.
    minus_ = new StepBtn(QStringLiteral("\u2212"), [this, onChanged, step] { onChanged(value_ - step); }, this);
    plus_ = new StepBtn(QStringLiteral("+"), [this, onChanged, step] { onChanged(value_ + step); }, this);
    label_ = new QLabel(text(), this);
    label_->setAlignment(Qt::AlignCenter);
    label_->setFixedWidth(int(std::ceil(valueWidth)));
    QFont f = label_->font();
    f.setPointSizeF(12.0);
    label_->setFont(f);
    QPalette pal = label_->palette();
    pal.setColor(QPalette::WindowText, QvColors::text());
    label_->setPalette(pal);
    row->addWidget(minus_);
    row->addWidget(label_);
    row->addWidget(plus_);
}

QString QvSizeStepper::valueText(double value, const QString& unit)
{
    // Only the display is rounded: 11.5 with the unit pt reads "12 pt", while value_ keeps its
    // fraction for the next step.
    return QString::number(qvRoundHalfAway(value)) + QLatin1Char(' ') + unit;
}

void QvSizeStepper::setValue(double value)
{
    value_ = value;
    label_->setText(text());
}

QvDragHandle::QvDragHandle(Callbacks callbacks, QWidget* parent) : QWidget(parent), callbacks_(std::move(callbacks))
{
    setFixedHeight(18);
    setCursor(Qt::OpenHandCursor);
}

// Changes the flag and the cursor only. The pan handlers below do not call it, so the owner
// decides when the handle looks grabbed.
void QvDragHandle::setDragging(bool dragging)
{
    dragging_ = dragging;
    setCursor(dragging_ ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
}

void QvDragHandle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QvColors::borderMid());
    // The bar is 40 × 4 and centred across the width; in height it takes 10 to 14 of the fixed 18.
    p.drawRoundedRect(QRectF((width() - 40) / 2.0, 6 + (12 - 4) / 2.0, 40, 4), 2, 2);
}

void QvDragHandle::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    panning_ = true;
    last_ = e->globalPosition();
    // Unlike the size grip, panning starts at the press itself with no minimum distance, so a
    // plain click also gives a start and an end.
    if (callbacks_.onPanStart)
        callbacks_.onPanStart(e->globalPosition());
}

void QvDragHandle::mouseMoveEvent(QMouseEvent* e)
{
    if (!panning_)
        return;
    // Each update carries the step since the previous event, not the total since the press; the
    // owner has to add them up.
    const QPointF delta = e->globalPosition() - last_;
    last_ = e->globalPosition();
    if (callbacks_.onPanUpdate)
        callbacks_.onPanUpdate(delta);
}

void QvDragHandle::mouseReleaseEvent(QMouseEvent*)
{
    if (!panning_)
        return;
    panning_ = false;
    if (callbacks_.onPanEnd)
        callbacks_.onPanEnd();
}

void ScrollTrianglePainter::paint(QPainter& p, const QSizeF& size) const
{
    const double w = size.width();
    const double h = size.height();
    QPainterPath tri;
    // The flat side stands on the edge opposite to the direction and the tip is at half height, so
    // the triangle fills the whole size given.
    if (pointsRight) {
        tri.moveTo(0, 0);
        tri.lineTo(0, h);
        tri.lineTo(w, h / 2);
    } else {
        tri.moveTo(w, 0);
        tri.lineTo(w, h);
        tri.lineTo(0, h / 2);
    }
    tri.closeSubpath();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(tri, color);
    p.restore();
}

QvScrollAffordance::QvScrollAffordance(bool pointsRight, std::function<void()> onTap, std::optional<int> hiddenCount,
                                       QWidget* parent)
    : QvTapArea(std::move(onTap), parent), pointsRight_(pointsRight), hiddenCount_(hiddenCount)
{
    setFixedWidth(widthFor(hiddenCount_));
}

int QvScrollAffordance::widthFor(std::optional<int> hiddenCount)
{
    // A missing, zero or negative count gets the plain width. A count of 5 gives 24 and one of 12
    // gives 30, making room for the second digit.
    if (!hiddenCount || *hiddenCount < 1)
        return 22;
    return *hiddenCount <= 9 ? 24 : 30;
}

double QvScrollAffordance::badgeLeft(bool pointsRight, double boxWidth, double badgeWidth)
{
    const double free = boxWidth - badgeWidth;
    // Shifts the number towards the flat side, where the triangle is tallest. A badge 8 wide in a
    // box of 24 leaves 16 free, so it starts at 2 when pointing right and at 14 when pointing
    // left.
    return pointsRight ? free / 8.0 : free - free / 8.0;
}

void QvScrollAffordance::setHiddenCount(std::optional<int> hiddenCount)
{
    hiddenCount_ = hiddenCount;
    // The width depends on the count, so going from 9 to 10 widens the control and its neighbours
    // in a layout may move.
    setFixedWidth(widthFor(hiddenCount_));
    update();
}

ScrollTrianglePainter QvScrollAffordance::triangle() const
{
    QColor c = QvColors::accent();
    c.setAlphaF(hovered() ? 0.85f : 0.55f);
    return {pointsRight_, c};
}

void QvScrollAffordance::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    triangle().paint(p, QSizeF(size()));
    if (!showsBadge())
        return;
    QFont f = font();
    f.setPointSizeF(9.0);
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    // Dereferencing the count relies on the showsBadge() check above.
    const QString label = QString::number(*hiddenCount_);
    const double badgeWidth = QFontMetricsF(f).horizontalAdvance(label);
    p.setPen(QvColors::barBg());
    p.drawText(QRectF(badgeLeft(pointsRight_, width(), badgeWidth), 0, badgeWidth, height()),
               Qt::AlignVCenter | Qt::AlignLeft, label);
}

QLabel* qvTextLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    // QLabel would otherwise guess the format and could render a text that looks like markup as
    // rich text.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}

namespace {

QFont dialogButtonFont(QFont f)
{
    f.setPointSizeF(12.0);
    return f;
}

int dialogButtonHeight(const QFont& f)
{
    return QFontMetrics(f).height() + 12;
}

} // namespace

QvDialogButton::QvDialogButton(const QString& label, std::function<void()> onPressed, bool primary, QWidget* parent)
    : QPushButton(label, parent), primary_(primary)
{
    const QFont f = dialogButtonFont(font());
    setFont(f);
    // An empty callback gives a disabled button, which paintEvent shows with faded text.
    setEnabled(static_cast<bool>(onPressed));
    if (onPressed)
        connect(this, &QPushButton::clicked, this, [onPressed] { onPressed(); });
    setCursor(Qt::PointingHandCursor);
    setMinimumSize(0, 0);
    // The size is fixed from the label given here, with 14 pixels on each side of it; a text set
    // later does not widen the button.
    setFixedSize(QFontMetrics(f).horizontalAdvance(label) + 28, dialogButtonHeight(f));
}

int QvDialogButton::heightIn(const QWidget* parent)
{
    // Uses the same two helpers as the constructor, so a height reserved before the button exists
    // follows the same font size and padding.
    return dialogButtonHeight(dialogButtonFont(parent->font()));
}

void QvDialogButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (primary_) {
        QColor bg = QvColors::accent();
        bg.setAlphaF(0.18f);
        p.setPen(Qt::NoPen);
        p.setBrush(bg);
    } else {
        p.setPen(QPen(QvColors::borderMid(), 1.0));
        p.setBrush(Qt::NoBrush);
    }
    p.drawRoundedRect(r, 5, 5);
    // Laid over the background as a second translucent shape, so the pressed look works for
    // primary and plain buttons alike.
    if (isDown()) {
        QColor press = QvColors::text();
        press.setAlphaF(0.12f);
        p.setPen(Qt::NoPen);
        p.setBrush(press);
        p.drawRoundedRect(r, 5, 5);
    }
    // The text colour of where the button stands: the window's in a dialog, the paper's ink in a
    // popup on the sheet.
    QColor fg = palette().color(QPalette::Active, QPalette::WindowText);
    // The colour was read from the active group even for a disabled button, so this fade alone
    // makes the disabled look.
    if (!isEnabled())
        fg.setAlphaF(0.38f);
    p.setPen(fg);
    p.drawText(rect(), Qt::AlignCenter, text());
}
