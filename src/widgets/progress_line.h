#pragma once

#include "base/scheduler.h"

#include <QWidget>

#include <optional>

// A thin linear progress bar: filled to its value from 0 to 1, or, without a value, a short segment
// that keeps moving across it (ticked through the scheduler while shown).
class QvProgressLine : public QWidget {
public:
    static constexpr Scheduler::Duration cycle{1400};

    explicit QvProgressLine(Scheduler& scheduler, QWidget* parent = nullptr);

    void setValue(std::optional<double> value);
    const std::optional<double>& value() const { return value_; }
    bool moving() const { return ticker_.active(); }
    // The filled or moving part, in the widget's coordinates.
    QRectF filledRect() const;

    QSize sizeHint() const override { return {120, 4}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void updateTicker();

    Scheduler& scheduler_;
    std::optional<double> value_;
    Scheduler::Handle ticker_;
};
