#pragma once

#include "base/pending.h"
#include "base/scheduler.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The window's transient message bar: errors and refusals as a band of text along the bottom of the
// window, above everything else. A new message replaces the one showing and starts its own time; a
// message hides itself when its time is up, a persistent one stays until it is replaced or clicked
// away. A click on the bar hides it at once. A file refused (showRefusal) is the exception: it stays,
// each on a line of its own above what comes after it, until its own time is up, so that of several
// files handed over together every one refused is named, not only the last. The owner keeps it placed (`placeAtBottom`) whenever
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
    void showRefusal(const QString& text, std::chrono::milliseconds duration);
    void hideMessage();
    // When the window can first be seen (the start's splash gone). A message that comes before
    // waits, and shows from then on for its full time; a later one replaces a waiting one, as it
    // replaces a shown one.
    void waitUntilSeen(std::function<Pending<Done>()> seen) { seen_ = std::move(seen); }
    bool waiting() const { return waiting_.has_value(); }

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

    struct Waiting {
        QString text;
        std::chrono::milliseconds duration{0};
        bool persistent = false;
        QString action;
        std::function<void()> onAction;
        bool refusal = false;
    };

    void present(Waiting message);

    Scheduler& scheduler_;
    Scheduler::Handle timeout_;
    std::function<Pending<Done>()> seen_;
    std::optional<Waiting> waiting_;
    // Set while the bar has asked to hear when the window is seen.
    std::shared_ptr<bool> listening_;
    QString text_;
    // The refusals the bar keeps above later messages, and until when; the time counts from when the
    // window can be seen.
    QStringList refusals_;
    std::optional<Scheduler::Duration> refusalsUntil_;
    std::chrono::milliseconds refusalsWaitingFor_{0};
    QString action_;
    std::function<void()> onAction_;
    bool showing_ = false;
};
