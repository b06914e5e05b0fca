/*
 * Lays out a text at the left with a minus and a plus button at the right, and turns their taps
 * into requests of -1 and +1 on the bus. The constants are unscaled and are multiplied by
 * QvBarScale at each use, so no scaled size is kept here. resizeEvent places the buttons from the
 * right edge, and paintEvent gives the text the room left of the minus button.
 */
#include "app/menu/transpose_menu_stepper.h"

#include "shell/transpose_bus.h"
#include "theme/qv_colors.h"
#include "widgets/scaled_bar.h"
#include "widgets/small_controls.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double kStepSide = 24.0;
constexpr double kStepperPadX = 12.0;
constexpr double kStepperPadY = 4.0;
constexpr double kStepperTextGap = 10.0;
constexpr double kStepGap = 4.0;

} // namespace

TransposeMenuStepper::TransposeMenuStepper(TransposeBus* transposeBus, QString text, QWidget* parent)
    : QWidget(parent), bus_(transposeBus), text_(std::move(text))
{
    // The callbacks hold a guarded pointer, so a tap after the bus is destroyed does nothing.
    QPointer<TransposeBus> bus(transposeBus);
    minus_ = new StepBtn(QStringLiteral("\u2212"),
                          [bus] {
                              if (bus)
                                  bus->requestTransposeBy(-1);
                          },
                          this);
    plus_ = new StepBtn(QStringLiteral("+"),
                         [bus] {
                             if (bus)
                                 bus->requestTransposeBy(1);
                         },
                         this);
}

QFont TransposeMenuStepper::textFont() const
{
    QFont f = font();
    f.setPointSizeF(11.0 * QvBarScale::of(this));
    return f;
}

double TransposeMenuStepper::textWidth() const
{
    return QFontMetricsF(textFont()).horizontalAdvance(text_);
}

QSize TransposeMenuStepper::sizeHint() const
{
    const double s = QvBarScale::of(this);
    // At scale 1 a text 100 wide gives 24 + 100 + 10 + 48 + 4 = 186.
    const double w = 2 * kStepperPadX * s + textWidth() + kStepperTextGap * s + 2 * kStepSide * s + kStepGap * s;
    const double h = 2 * kStepperPadY * s + std::max(kStepSide * s, QFontMetricsF(textFont()).height());
    return QSize(int(std::ceil(w)), int(std::ceil(h)));
}

void TransposeMenuStepper::resizeEvent(QResizeEvent*)
{
    const double s = QvBarScale::of(this);
    const int side = int(std::lround(kStepSide * s));
    const int y = (height() - side) / 2;
    // At scale 1 and a width of 200, plus stands at 200 - 12 - 24 = 164 and minus at 164 - 4 - 24
    // = 136.
    const int plusX = width() - int(std::lround(kStepperPadX * s)) - side;
    for (StepBtn* b : {minus_, plus_})
        b->setFixedSize(side, side);
    plus_->move(plusX, y);
    minus_->move(plusX - int(std::lround(kStepGap * s)) - side, y);
}

bool TransposeMenuStepper::event(QEvent* e)
{
    // Taken into the popup: its scale is known only now.
    if (e->type() == QEvent::ParentChange)
        updateGeometry();
    return QWidget::event(e);
}

void TransposeMenuStepper::paintEvent(QPaintEvent*)
{
    const double s = QvBarScale::of(this);
    QPainter p(this);
    p.setFont(textFont());
    p.setPen(QvColors::textSecondary());
    // The width stops at 0 when the row is too narrow for any text.
    const QRectF area(kStepperPadX * s, 0, std::max(0.0, double(minus_->x()) - kStepperPadX * s), height());
    p.drawText(area, Qt::AlignVCenter | Qt::AlignLeft, text_);
}
