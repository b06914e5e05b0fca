#pragma once

#include "base/observable.h"

#include <utility>

// A single observable value. Setting an equal value does not notify, so listeners that rebuild
// on every change are not woken for nothing.
template <typename T>
class Value : public Observable {
public:
    explicit Value(T initial = T{}, QObject* parent = nullptr) : Observable(parent), value_(std::move(initial)) {}

    const T& get() const { return value_; }

    void set(T next)
    {
        if (next == value_)
            return;
        value_ = std::move(next);
        notify();
    }

private:
    T value_;
};
