#pragma once

#include "base/observable.h"

// The free-text tool of one tab.
class TextToolController : public Observable {
public:
    bool active() const { return active_; }

    void activate();
    void cancel();

private:
    bool active_ = false;
};
