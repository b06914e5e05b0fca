/*
 * Tracks one triplet while its three slots are filled, holding at most one state and notifying
 * observers after each change; calls that are refused, or a reset when idle, stay silent.
 */
#include "sheet/state/tuplet_buildup.h"

std::optional<int> TupletBuildupController::nextSlot() const
{
    // When idle the next entry would begin a triplet, so the answer is slot 0.
    if (!state_)
        return 0;
    for (int i = 0; i < 3; ++i)
        if (!state_->filled[size_t(i)])
            return i;
    return std::nullopt;
}

void TupletBuildupController::start(int bar, double baseValue, double startBeat)
{
    state_ = TupletBuildupState{bar, startBeat, baseValue, {true, false, false}};
    resumed_ = false;
    notify();
}

void TupletBuildupController::resume(int bar, double baseValue, double startBeat, std::array<bool, 3> filled)
{
    if (!filled[0] && !filled[1] && !filled[2]) {
        reset();
        return;
    }
    state_ = TupletBuildupState{bar, startBeat, baseValue, filled};
    resumed_ = true;
    notify();
}

void TupletBuildupController::addAt(int slot)
{
    // A filled slot is refused, so repeated input does not notify twice. Filling the last slot
    // keeps the state until a reset or a new start.
    if (!state_ || state_->filledCount() == 0 || slot < 0 || slot > 2 || state_->filled[size_t(slot)])
        return;
    state_->filled[size_t(slot)] = true;
    notify();
}

void TupletBuildupController::reset()
{
    if (!state_)
        return;
    state_.reset();
    resumed_ = false;
    notify();
}
