#pragma once

#include "base/observable.h"
#include "base/pending.h"

#include <functional>

// The update checks as the window uses them; it notifies when its state changes.
class UpdatePort : public Observable {
public:
    // An automatically found update waits to be offered.
    virtual bool hintPending() const = 0;
    // Fetches the manifest unless a check or download is under way.
    virtual Pending<Done> checkNow() = 0;
    // Checks at once when automatic checks are on, then every 24 hours, asking each time.
    virtual void startAutoChecks(std::function<bool()> enabled) = 0;
    // Lowers the hint and remembers the offered build, so it is not offered again automatically.
    virtual Pending<Done> markAutoShown() = 0;
    // A ready installer becomes an available update again (a song refused to close).
    virtual void installDeclined() = 0;
    // Starts the downloaded installer to run after the program has ended; false on failure.
    virtual Pending<bool> launchInstaller() = 0;
    // Stops the automatic checks.
    virtual void dispose() = 0;
};
