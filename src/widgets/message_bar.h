#pragma once

#include "base/scheduler.h"

#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>

// The window's transient message bar: errors and refusals as a band of text along the bottom of the
// window, above everything else. A new message replaces the one showing and starts its own time; a
// message hides itself when its time is up, a persistent one stays until it is replaced or clicked
// away. A click on the bar hides it at once. The owner keeps it placed (`placeAtBottom`) whenever
// the window's size changes; the bar places itself again when its text changes.
class QvMessageBar : public QWidget {
public:
    static constexpr double padH = 16.0;
    static constexpr double padV = 10.0;
    static constexpr double fontPixels = 13.0;

    explicit QvMessageBar(Scheduler& scheduler, QWidget* parent = nullptr);

    // With an action, its label stands at the right end; a click on it runs the action.
    void showMessage(const QString& text, std::chrono::milliseconds duration, bool persistent,
                     const QString& action = {}, std::function<void()> onAction = {});
    void hideMessage();

    bool showing() const { return showing_; }
    const QString& text() const { return text_; }

    // Spans the parent's width at its bottom edge, as high as the text needs at that width.
    void placeAtBottom();
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    QFont textFont() const;
    QRectF actionRect() const;
    double actionWidth() const;

    Scheduler& scheduler_;
    Scheduler::Handle timeout_;
    QString text_;
    QString action_;
    std::function<void()> onAction_;
    bool showing_ = false;
};
