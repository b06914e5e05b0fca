#pragma once

#include <chrono>
#include <functional>
#include <memory>

// Every wait of the program goes through this, so tests can step time by hand.
class Scheduler {
public:
    using Duration = std::chrono::milliseconds;

    // Cancels on destruction, and on cancel(); cancelling twice or after firing is harmless.
    class Handle {
    public:
        Handle() = default;
        explicit Handle(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
        Handle(Handle&& other) noexcept : cancel_(std::move(other.cancel_)) { other.cancel_ = nullptr; }
        Handle& operator=(Handle&& other) noexcept
        {
            if (this != &other) {
                cancel();
                cancel_ = std::move(other.cancel_);
                other.cancel_ = nullptr;
            }
            return *this;
        }
        Handle(const Handle&) = delete;
        Handle& operator=(const Handle&) = delete;
        ~Handle() { cancel(); }

        void cancel()
        {
            if (cancel_) {
                auto c = std::move(cancel_);
                cancel_ = nullptr;
                c();
            }
        }
        bool active() const { return static_cast<bool>(cancel_); }
        // Forget the timer without cancelling it (after it fired).
        void release() { cancel_ = nullptr; }

    private:
        std::function<void()> cancel_;
    };

    virtual ~Scheduler() = default;

    // Runs fn once after delay (0: after the current event).
    virtual Handle after(Duration delay, std::function<void()> fn) = 0;
    // Runs fn every interval until the handle is cancelled.
    virtual Handle every(Duration interval, std::function<void()> fn) = 0;
    // Monotonic time in ms, for animations and countdowns. Any thread may read it.
    virtual Duration now() const = 0;
};

// The program's scheduler, on Qt timers of the UI thread.
class QtScheduler : public Scheduler {
public:
    QtScheduler();
    ~QtScheduler() override;
    Handle after(Duration delay, std::function<void()> fn) override;
    Handle every(Duration interval, std::function<void()> fn) override;
    Duration now() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
