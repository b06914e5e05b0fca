#pragma once

#include "base/pending.h"
#include "shell/dialogs/reverb_rows.h"
#include "widgets/tap_area.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

class AppSettingsController;
class QLabel;
class QSlider;
class QvOverlayDialog;

// An on/off switch: a track with a knob, the knob at the right and the track in the accent colour
// while on; a tap turns it over.
class QvSwitch : public QvTapArea {
    Q_OBJECT
public:
    QvSwitch(bool on, std::function<void(bool)> onChanged, QWidget* parent = nullptr);
    bool isOn() const { return on_; }
    void setOn(bool on);
    QSize sizeHint() const override { return {34, 20}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool on_;
};

// The room reverb of the playback: on or off, room size, damping and mix. Each control writes its
// one setting at once, and every control shows the stored settings again after each change.
class ReverbPanel : public QWidget {
    Q_OBJECT
public:
    ReverbPanel(QvOverlayDialog* dialog, AppSettingsController& settings, QWidget* parent = nullptr);

    QvSwitch* onSwitch() const { return switch_; }
    QSlider* slider(ReverbField field) const { return rows_[size_t(field)].slider; }
    QLabel* label(ReverbField field) const { return rows_[size_t(field)].label; }
    QLabel* percent(ReverbField field) const { return rows_[size_t(field)].percent; }

    // A slider's steps between 0 and 1.
    static constexpr int kSliderSteps = 1000;

protected:
    // Enter closes the dialog, as Escape does.
    void keyPressEvent(QKeyEvent* e) override;

private:
    struct Row {
        QLabel* label = nullptr;
        QSlider* slider = nullptr;
        QLabel* percent = nullptr;
    };
    void sync();

    QPointer<QvOverlayDialog> dialog_;
    AppSettingsController& settings_;
    QLabel* title_ = nullptr;
    QvSwitch* switch_ = nullptr;
    std::array<Row, 3> rows_{};
};

// The reverb dialog over the window; it closes on its buttons, Enter, Escape and a click on the veil,
// and writes nothing when it closes. Completes when it has closed.
Pending<Done> showReverbDialog(QWidget* window, AppSettingsController& settings);
