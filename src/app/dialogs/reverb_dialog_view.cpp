/*
 * Shows the reverb settings in an overlay card: a header with title, on/off switch and cross, one
 * slider row for each entry of reverbSliderRows, and a close button. A tap or a slider move writes
 * to the settings controller at once; the controller's change signal then runs sync(), which puts
 * the stored values back into the controls. During that step the sliders' signals are blocked, so
 * showing a value doesn't write it again. The returned Pending is fulfilled from the overlay's
 * onClosed.
 */
#include "app/dialogs/reverb_dialog_view.h"

#include "app/dialogs/dialog_parts.h"
#include "i18n/qv_strings.h"
#include "settings/app_settings_controller.h"
#include "theme/qv_colors.h"
#include "widgets/overlay_dialog.h"
#include "widgets/small_controls.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The small cross in the header that closes the dialog.
class ReverbCloseCross : public QvTapArea {
public:
    ReverbCloseCross(std::function<void()> onTap, QWidget* parent) : QvTapArea(std::move(onTap), parent)
    {
        setFixedSize(20, 20);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(hovered() ? QvColors::text() : QvColors::textSecondary(), 1.5);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.drawLine(QPointF(6, 6), QPointF(14, 14));
        p.drawLine(QPointF(14, 6), QPointF(6, 14));
    }
};

// Replaces one role in a copy of the label's palette. Because sync() runs it after each settings
// change, the labels also pick up the colours in force at that moment.
void colourLabel(QLabel* label, bool dimmed)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, dimmed ? QvColors::textTertiary() : QvColors::text());
    label->setPalette(pal);
}

} // namespace

// A tap doesn't flip on_; it hands the wanted state to onChanged, and the knob moves once the
// owner calls setOn(). Tapping a switch that is off calls onChanged(true) while it is still drawn
// as off.
QvSwitch::QvSwitch(bool on, std::function<void(bool)> onChanged, QWidget* parent)
    : QvTapArea([this, onChanged = std::move(onChanged)] {
          if (onChanged)
              onChanged(!on_);
      },
                parent),
      on_(on)
{
    setFixedSize(sizeHint());
}

void QvSwitch::setOn(bool on)
{
    // setOn() doesn't call onChanged, so sync() can use it without causing another write; an
    // unchanged state costs no repaint.
    if (on == on_)
        return;
    on_ = on;
    update();
}

void QvSwitch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(0.5, 2.5, -0.5, -2.5);
    p.setPen(on_ ? Qt::NoPen : QPen(QvColors::borderMid(), 1.0));
    p.setBrush(on_ ? QvColors::accent() : QvColors::overlay(0.08));
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // At 34 × 20 the track is 33 × 15 starting at (0.5, 2.5), so the knob is 11 wide and its left
    // edge stands at 20.5 when on and at 2.5 when off.
    const double d = track.height() - 4;
    const double x = on_ ? track.right() - 2 - d : track.left() + 2;
    p.setPen(Qt::NoPen);
    p.setBrush(on_ ? QColor(Qt::white) : QvColors::textSecondary());
    p.drawEllipse(QRectF(x, track.top() + 2, d, d));
}

ReverbPanel::ReverbPanel(QvOverlayDialog* dialog, AppSettingsController& settings, QWidget* parent)
    : QWidget(parent), dialog_(dialog), settings_(settings)
{
    const AppSettings& now = settings_.settings();
    const QvStrings s(now.language);
    const auto close = [this] {
        if (dialog_)
            dialog_->close();
    };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    title_ = qvDialogText(s.reverbTitle(), 15, this, {.bold = true});
    header->addWidget(title_, 1);
    switch_ = new QvSwitch(now.reverbOn, [this](bool on) { settings_.setReverb({.on = on}); }, this);
    header->addWidget(switch_);
    header->addSpacing(4);
    header->addWidget(new ReverbCloseCross(close, this));
    column->addLayout(header);
    column->addSpacing(14);

    for (const ReverbSliderRow& r : reverbSliderRows(s, now)) {
        // The field's enum value is the index into rows_, here, in sync() and in the header's
        // accessors, so each field must lie in 0 to 2.
        Row& row = rows_[size_t(r.field)];
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        row.label = qvDialogText(r.label, 12, this);
        row.label->setFixedWidth(96);
        line->addWidget(row.label);
        row.slider = new QSlider(Qt::Horizontal, this);
        row.slider->setRange(0, kSliderSteps);
        row.slider->setSingleStep(10);
        row.slider->setPageStep(100);
        line->addWidget(row.slider, 1);
        row.percent = qvDialogText(QString(), 12, this);
        row.percent->setWordWrap(false);
        row.percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The width is fixed to that of the longest text, so the slider beside it keeps its length
        // as the digits change.
        row.percent->setFixedWidth(QFontMetrics(row.percent->font()).horizontalAdvance(QStringLiteral("100%")) + 4);
        line->addWidget(row.percent);
        column->addLayout(line);
        column->addSpacing(8);
        // Copied by value, because r belongs to the loop's temporary list and the slot runs long
        // after that is gone.
        const ReverbField field = r.field;
        connect(row.slider, &QSlider::valueChanged, this, [this, field](int value) {
            // Steps become a fraction: 350 of 1000 writes 0.35.
            setReverbField(settings_, field, double(value) / kSliderSteps);
        });
    }
    column->addSpacing(8);
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    footer->addWidget(new QvDialogButton(s.reverbClose(), close, true, this));
    column->addLayout(footer);

    connect(&settings_, &Observable::changed, this, [this] { sync(); });
    // Until this first call the sliders stand at 0 and the percentages are empty.
    sync();
}

void ReverbPanel::sync()
{
    const AppSettings& now = settings_.settings();
    const QvStrings s(now.language);
    switch_->setOn(now.reverbOn);
    for (const ReverbSliderRow& r : reverbSliderRows(s, now)) {
        const Row& row = rows_[size_t(r.field)];
        // Without the blocker setValue() would emit valueChanged and write the value, rounded to a
        // whole step, back into the settings from within their own change notice.
        const QSignalBlocker quiet(row.slider);
        // Rounded to the nearest step, so 0.1234 puts the slider at 123.
        row.slider->setValue(int(std::lround(r.value * kSliderSteps)));
        row.slider->setEnabled(now.reverbOn);
        row.percent->setText(reverbPercentText(r.value));
        colourLabel(row.label, !now.reverbOn);
        colourLabel(row.percent, !now.reverbOn);
    }
}

void ReverbPanel::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && dialog_) {
        e->accept();
        dialog_->close();
        return;
    }
    // The base class ignores the key, which lets it travel on to the parent widgets.
    QWidget::keyPressEvent(e);
}

Pending<Done> showReverbDialog(QWidget* window, AppSettingsController& settings)
{
    auto* d = new QvOverlayDialog(window, true, {380, 24, {}});
    d->setObjectName(QStringLiteral("qvReverbDialog"));
    auto* panel = new ReverbPanel(d, settings, d->card());
    d->column()->addWidget(panel);
    Pending<Done> closed;
    // The lambda keeps its own handle on the same pending result that is returned to the caller.
    d->onClosed = [closed] { fulfil(closed); };
    // The panel takes the keyboard at the start, and Enter reaches it from wherever the focus goes
    // among its controls; Tab passes it by, as no key but Enter does anything there.
    panel->setFocusPolicy(Qt::ClickFocus);
    d->open(panel);
    return closed;
}
