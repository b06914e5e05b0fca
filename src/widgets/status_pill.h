#pragma once

#include "base/animation.h"
#include "base/scheduler.h"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <optional>

class StatusOverlayController;

// What the pill shows; `serial` is the controller's show counter, so the same text shown twice
// still restarts the countdown.
struct StatusPillContent {
    QString message;
    bool danger = false;
    std::chrono::milliseconds duration{10000};
    int serial = 0;
};

// Shows the controller's message as a pill that slides in, counts down its duration in a thin bar
// and fades out when the message is cleared. It never takes pointer input: clicks reach what lies
// beneath. The owner places it (the main window: near the top-left corner of the sheet area).
class QvStatusOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds fadeIn{180};
    static constexpr std::chrono::milliseconds fadeOut{900};
    static constexpr double maxTextWidth = 520.0;

    QvStatusOverlay(StatusOverlayController& controller, Scheduler& scheduler, QWidget* parent = nullptr);

    // What is drawn now (the outgoing content while it fades out).
    const std::optional<StatusPillContent>& content() const { return content_; }
    bool leaving() const { return leaving_; }
    // 0..1 of the slide and fade (1 = fully in place).
    double presence() const;
    // Share of the pill's width the countdown bar still covers.
    double countdownFraction() const;
    QSizeF pillSize() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent*) override;

private:
    void sync();
    void countdownTick();
    // Where the countdown bar begins, in the widget, with the pill in place.
    double countdownLeft() const;
    QSizeF textSize() const;

    QPointer<StatusOverlayController> controller_;
    Scheduler& scheduler_;
    std::optional<StatusPillContent> content_;
    mutable std::optional<QSizeF> textSize_;
    bool leaving_ = false;
    QvAnimation transition_;
    QvAnimation countdown_;
    // Where the bar began when its last strip was asked for; none while the whole pill is to be painted.
    std::optional<double> countdownLeftAsked_;
};

// A small dark hint box placed by its caller (the volta cursor's instruction beside the pointer).
class QvToast : public QWidget {
public:
    explicit QvToast(QString text, double maxWidth = 280.0, QWidget* parent = nullptr);
    const QString& text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QRectF textRect() const;
    QString text_;
    double maxWidth_;
};
