#pragma once

#include "base/observable.h"

// A mode or tool that is on or off: the tools of one tab (note edit, free text, scissors) and the
// window's help mode. Switching it on when it is on, or off when it is off, changes nothing and tells
// no one, so a listener runs only on a real change.
class OnOffMode : public Observable {
public:
    bool active() const { return active_; }

    void activate();
    void cancel();
    // activate or cancel.
    void setActive(bool active);
    // Turns the mode over: it always changes, so it always notifies.
    void toggle();

private:
    bool active_ = false;
};
