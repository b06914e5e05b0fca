#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// A single-threaded answer that arrives later (may the tab close, the title typed, the splash gone).
// Completes at most once; callbacks added after completion run at once. Copies share one state.
template <typename T>
class Pending {
public:
    Pending() : state_(std::make_shared<State>()) {}

    static Pending completed(T value)
    {
        Pending p;
        p.complete(std::move(value));
        return p;
    }

    bool isComplete() const { return state_->value.has_value(); }
    const std::optional<T>& value() const { return state_->value; }

    // Returns false when it was already complete; the first answer wins.
    bool complete(T value)
    {
        if (state_->value)
            return false;
        state_->value = std::move(value);
        auto callbacks = std::move(state_->callbacks);
        state_->callbacks.clear();
        for (auto& cb : callbacks)
            cb(*state_->value);
        return true;
    }

    void then(std::function<void(const T&)> cb) const
    {
        if (state_->value)
            cb(*state_->value);
        else
            state_->callbacks.push_back(std::move(cb));
    }

    bool sameAs(const Pending& other) const { return state_ == other.state_; }

private:
    struct State {
        std::optional<T> value;
        std::vector<std::function<void(const T&)>> callbacks;
    };
    std::shared_ptr<State> state_;
};

// For answers that carry no value.
struct Done {
    bool operator==(const Done&) const = default;
};

// Answers a pending result held as const (a lambda's capture, a parameter): copies share one answer.
template <typename T>
void fulfil(const Pending<T>& pending, T value)
{
    Pending<T>(pending).complete(std::move(value));
}

inline void fulfil(const Pending<Done>& pending)
{
    fulfil(pending, Done{});
}
