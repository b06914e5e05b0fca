#pragma once

#include "base/observable.h"
#include "model/marker_kind.h"

#include <optional>

enum class MarkerPlaceState { idle, placing };

// Placing a jump mark, repeat sign, barline or time signature by clicking a bar.
class MarkerPlaceController : public Observable {
public:
    MarkerPlaceState state() const { return state_; }
    // What the next click places; none while idle.
    std::optional<MarkerKind> kind() const { return kind_; }
    bool suppressUnfocusOnce() const { return suppressUnfocusOnce_; }
    // wdhStart or wdhEnd, whichever repeat sign the sheet placed last; the repeat key then offers
    // the other one. Written by the sheet without notifying.
    std::optional<MarkerKind> lastRepeatKind() const { return lastRepeatKind_; }
    void setLastRepeatKind(MarkerKind kind) { lastRepeatKind_ = kind; }

    // Placing with that kind; another kind while placing switches to it.
    void activate(MarkerKind kind);
    void deactivate();

    // The click that placed a marker must not also take the focus from the sheet: the workspace's
    // next background press asks once.
    void suppressBackgroundUnfocusOnce() { suppressUnfocusOnce_ = true; }
    bool takeSuppressBackgroundUnfocus();

private:
    MarkerPlaceState state_ = MarkerPlaceState::idle;
    std::optional<MarkerKind> kind_;
    bool suppressUnfocusOnce_ = false;
    std::optional<MarkerKind> lastRepeatKind_;
};
