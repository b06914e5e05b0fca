#pragma once

#include "base/observable.h"

// A mode or tool of one tab that is on or off. Switching it on when it is on, or off when it is off,
// changes nothing and tells no one, so a listener runs only on a real change.
class OnOffMode : public Observable {
public:
    bool active() const { return active_; }

    void activate();
    void cancel();

protected:
    // Flips the mode and notifies, whatever it was.
    void flip();

private:
    bool active_ = false;
};
