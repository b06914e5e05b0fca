#pragma once

#include "base/observable.h"
#include "base/scheduler.h"

#include <QString>

#include <chrono>
#include <optional>

// The status pill's state for the whole application: confirmations and hints instead of dialogs.
class StatusOverlayController : public Observable {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultDuration{10000};

    explicit StatusOverlayController(Scheduler& scheduler, QObject* parent = nullptr);
    ~StatusOverlayController() override;

    const std::optional<QString>& message() const { return message_; }
    bool danger() const { return danger_; }
    std::chrono::milliseconds duration() const { return duration_; }
    int showCount() const { return showCount_; }

    void show(const QString& text, bool danger = false, std::chrono::milliseconds duration = defaultDuration);
    void hide();
    // While silent the pill says nothing: a message shown meanwhile is dropped, one standing goes. The
    // program is silent until the interface's language is known, so that nothing speaks a language
    // the user has not chosen beside the first start's language question.
    void setSilent(bool silent);
    // Cancels the hide timer; the owner deletes the object afterwards.
    void dispose();

private:
    Scheduler& scheduler_;
    std::optional<QString> message_;
    bool danger_ = false;
    std::chrono::milliseconds duration_ = defaultDuration;
    int showCount_ = 0;
    bool silent_ = false;
    Scheduler::Handle hideTimer_;
};
