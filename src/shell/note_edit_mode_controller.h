#pragma once

#include "base/observable.h"

// Note-edit (compass) mode of one tab.
class NoteEditModeController : public Observable {
public:
    bool active() const { return active_; }

    void activate();
    void cancel();
    // Flips the mode and notifies in every case: the sheet's listener runs its switch on each call.
    void toggle();

private:
    bool active_ = false;
};
