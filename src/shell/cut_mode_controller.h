#pragma once

#include "base/observable.h"

// Scissors mode of one tab: a click on a chord splits it.
class CutModeController : public Observable {
public:
    bool active() const { return active_; }
    void setActive(bool active)
    {
        if (active == active_)
            return;
        active_ = active;
        notify();
    }
    void deactivate() { setActive(false); }

private:
    bool active_ = false;
};
