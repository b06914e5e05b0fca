/*
 * Lays out and paints one settings row, a label column beside an optional control with an optional
 * widget beneath, and the section header drawn between groups of rows. The row's size queries and
 * its resize handler go through the same geometry computation, so the height promised to the
 * parent layout matches where the children land. Hovering changes only the painted background:
 * enter and leave events set the ends of a fade, and each paint reads the current blend.
 */
#include "app/dialogs/settings_row_view.h"

#include "app/dialogs/dialog_parts.h"
#include "theme/qv_colors.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

constexpr int kBelowGap = 6;

// A missing widget takes no height. Wrapped text must be asked at its real width, because its size
// hint assumes a width of its own.
int heightAt(const QWidget* w, int width)
{
    if (!w)
        return 0;
    return w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
}

} // namespace

// The title is created inside the label column, so that member must be declared before the title.
// The widgets passed in become children of the row or its label column and are deleted with it.
QvSettingsRow::QvSettingsRow(Parts parts, Scheduler& scheduler, bool hoveredAtStart, QWidget* parent)
    : QWidget(parent),
      labelColumn_(new QWidget(this)),
      title_(qvDialogText(parts.label, 12, labelColumn_, {.bold = true})),
      control_(parts.control),
      below_(parts.below),
      belowClearOfControl_(parts.belowClearOfControl),
      hovered_(hoveredAtStart),
      fade_(scheduler, [this] { update(); })
{
    auto* column = new QVBoxLayout(labelColumn_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(title_);
    if (parts.hint) {
        parts.hint->setParent(labelColumn_);
        column->addWidget(parts.hint);
    }
    if (control_)
        control_->setParent(this);
    if (below_)
        below_->setParent(this);
    spec_.wide = parts.wide;
    spec_.keepBelowTop = !parts.mayRiseAboveTop;
    if (parts.alignToTitle)
        spec_.titleLineHeight = titleLineHeight();
    // A row built again under the pointer keeps its highlight instead of fading it in anew.
    from_ = to_ = hoveredAtStart ? 1.0 : 0.0;
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setAttribute(Qt::WA_Hover);
}

double QvSettingsRow::titleLineHeight() const
{
    return QFontMetricsF(title_->font()).height();
}

double QvSettingsRow::highlight() const
{
    // When both ends are equal, as after construction, the fade's value has no influence.
    return from_ + (to_ - from_) * fade_.value();
}

// Order matters here: the control's width decides the label's width, which decides how the text
// wraps and thus the row's height.
QvSettingsRow::Geometry QvSettingsRow::compute(int width) const
{
    using namespace settings_dialog;
    Geometry g;
    const double w = std::max(0, width - 2 * kPadX);
    QSize control(0, 0);
    if (control_) {
        const int maxWidth = int(std::floor(controlMaxWidth(w, spec_.wide)));
        // Narrower than its minimum a control would cut what it must show in full (a dropdown's
        // hint): it then takes more than the control column, within the row.
        const int least = std::min(control_->minimumSizeHint().width(), int(std::floor(w)));
        // With a hint of 300, a maximum of 200 and a minimum of 240 in a row 480 wide, the control
        // gets 240; in a row 220 wide it gets 220.
        const int cw = std::max(std::min(control_->sizeHint().width(), maxWidth), least);
        control = QSize(cw, heightAt(control_, cw));
    }
    g.control = control;
    const double labelWidth = labelColumnWidth(w, control.width());
    g.labelHeight = heightAt(labelColumn_, int(std::floor(labelWidth)));
    g.place = placeRow(w, spec_, QSizeF(control), g.labelHeight);
    int bottom = kPadY + int(std::ceil(g.place.height));
    if (below_) {
        const int bw = std::max(0, int(belowClearOfControl_ ? w - kControlColumn - kColumnGap : w));
        const int bh = heightAt(below_, bw);
        g.below = QRect(kPadX, bottom + kBelowGap, bw, bh);
        // QRect's bottom is the last pixel inside, hence the added one.
        bottom = g.below.bottom() + 1;
    }
    g.height = bottom + kPadY;
    return g;
}

int QvSettingsRow::heightForWidth(int width) const
{
    return compute(width).height;
}

QSize QvSettingsRow::sizeHint() const
{
    // Before the first layout there is no width to wrap at, so a fallback stands in.
    const int w = width() > 0 ? width() : 508;
    return {w, heightForWidth(w)};
}

QSize QvSettingsRow::minimumSizeHint() const
{
    // Lets a layout squeeze the row below the natural width of its contents.
    return {0, 0};
}

void QvSettingsRow::resizeEvent(QResizeEvent*)
{
    const Geometry g = compute(width());
    labelColumn_->setGeometry(kPadX, kPadY, int(std::floor(g.place.labelWidth)), g.labelHeight);
    if (control_) {
        // A control that rises above the row stops at the highlight's edge.
        const int y = kPadY + std::max(-kPadY, int(std::lround(g.place.controlY)));
        control_->setGeometry(kPadX + int(std::lround(g.place.controlX)), y, g.control.width(), g.control.height());
    }
    if (below_)
        below_->setGeometry(g.below);
}

void QvSettingsRow::setHovered(bool hovered)
{
    if (hovered == hovered_)
        return;
    hovered_ = hovered;
    // Read the blend before changing the target: leaving at 0.5 on the way in then fades from 0.5
    // to 0 without a jump.
    from_ = highlight();
    to_ = hovered ? 1.0 : 0.0;
    fade_.start(std::chrono::milliseconds(180));
}

void QvSettingsRow::enterEvent(QEnterEvent*)
{
    setHovered(true);
}

void QvSettingsRow::leaveEvent(QEvent*)
{
    setHovered(false);
}

void QvSettingsRow::paintEvent(QPaintEvent*)
{
    const double a = highlight();
    if (a <= 0.0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QvColors::overlay(0.05 * a));
    // The inset leaves a gap of four pixels between the highlights of two touching rows.
    p.drawRoundedRect(QRectF(rect()).adjusted(0, 2, 0, -2), 7, 7);
}

// ---- QvSectionHeader ------------------------------------------------------------------------------

namespace {

constexpr int kHeaderSpaceAbove = 16;
constexpr int kHeaderLine = 22;

} // namespace

QvSectionHeader::QvSectionHeader(const QString& title, bool first, QWidget* parent)
    : QWidget(parent), title_(title), first_(first)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The first header drops the space above: 22 pixels high instead of 38.
    setFixedHeight((first_ ? 0 : kHeaderSpaceAbove) + kHeaderLine);
}

QFont QvSectionHeader::font() const
{
    QFont f = QWidget::font();
    f.setPixelSize(11);
    f.setWeight(QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    return f;
}

QSize QvSectionHeader::sizeHint() const
{
    return {200, (first_ ? 0 : kHeaderSpaceAbove) + kHeaderLine};
}

void QvSectionHeader::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QFont f = font();
    const QFontMetricsF fm(f);
    const QString text = title_.toUpper();
    const double top = first_ ? 0 : kHeaderSpaceAbove;
    const double mid = top + kHeaderLine / 2.0;
    const double x = QvSettingsRow::kPadX;
    p.setFont(f);
    p.setPen(QvColors::accent());
    // Text is drawn from its baseline, so the ascent is added to the top of the centred line.
    p.drawText(QPointF(x, mid - fm.height() / 2.0 + fm.ascent()), text);
    const double lineLeft = x + fm.horizontalAdvance(text) + 10;
    const double lineRight = width() - QvSettingsRow::kPadX;
    // A title that fills the width leaves no room for the rule, which is then omitted.
    if (lineRight > lineLeft)
        p.fillRect(QRectF(lineLeft, std::round(mid), lineRight - lineLeft, 1), QvColors::borderMid());
}
