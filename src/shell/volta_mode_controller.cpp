/*
 * Steps from idle through the first to the second ending and back, notifying after each change,
 * once state and stored bars agree.
 */
#include "shell/volta_mode_controller.h"

void VoltaModeController::activate()
{
    if (state_ != VoltaModeState::idle)
        return;
    state_ = VoltaModeState::settingVolta1;
    volta1FirstBar_.reset();
    volta1LastBar_.reset();
    notify();
}

void VoltaModeController::cancel()
{
    if (state_ == VoltaModeState::idle)
        return;
    state_ = VoltaModeState::idle;
    volta1FirstBar_.reset();
    volta1LastBar_.reset();
    notify();
}

void VoltaModeController::commitVolta1(int firstBar, int lastBar)
{
    volta1FirstBar_ = firstBar;
    volta1LastBar_ = lastBar;
    state_ = VoltaModeState::settingVolta2;
    notify();
}

std::optional<VoltaPair> VoltaModeController::commitVolta2(int firstBar, int lastBar)
{
    // Both bars are needed for a pair; cancel() notifies only if the tool was not idle.
    if (!volta1FirstBar_ || !volta1LastBar_) {
        cancel();
        return std::nullopt;
    }
    // Built before the resets below, which clear the first range it reads.
    VoltaPair pair(*volta1FirstBar_, *volta1LastBar_, firstBar, lastBar);
    state_ = VoltaModeState::idle;
    volta1FirstBar_.reset();
    volta1LastBar_.reset();
    notify();
    return pair;
}
