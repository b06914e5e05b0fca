#pragma once

#include "base/observable.h"
#include "model/volta.h"

#include <optional>

enum class VoltaModeState { idle, settingVolta1, settingVolta2 };

// The two-step volta tool of one tab: the first bar range dragged becomes the first ending, the
// next one the second ending. The first range is kept between the two steps.
class VoltaModeController : public Observable {
public:
    VoltaModeState state() const { return state_; }
    std::optional<int> volta1FirstBar() const { return volta1FirstBar_; }
    std::optional<int> volta1LastBar() const { return volta1LastBar_; }

    // Starts the tool; only from idle, so a running placement is never thrown away.
    void activate();
    void cancel();
    void commitVolta1(int firstBar, int lastBar);
    // The group of the stored first ending and this range as the second ending. Without a stored
    // first ending the tool ends and there is no group.
    std::optional<VoltaPair> commitVolta2(int firstBar, int lastBar);

private:
    VoltaModeState state_ = VoltaModeState::idle;
    std::optional<int> volta1FirstBar_;
    std::optional<int> volta1LastBar_;
};
