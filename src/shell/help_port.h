#pragma once

#include "base/observable.h"

// Help mode as the window uses it: the "?" trigger switches it, Escape and the tutorial end it. It
// notifies when the mode changes.
class HelpPort : public Observable {
public:
    virtual bool active() const = 0;
    virtual void toggle() = 0;
    // Off, notifying only when it was on.
    virtual void deactivate() = 0;
};
