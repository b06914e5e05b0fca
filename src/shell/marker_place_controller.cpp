/*
 * Tracks which marker the next click places and notifies only on a real change; the unfocus flag
 * is read and cleared in one call, without notifying.
 */
#include "shell/marker_place_controller.h"

void MarkerPlaceController::activate(MarkerKind kind)
{
    if (state_ == MarkerPlaceState::placing && kind_ == kind)
        return;
    state_ = MarkerPlaceState::placing;
    kind_ = kind;
    notify();
}

void MarkerPlaceController::deactivate()
{
    if (state_ == MarkerPlaceState::idle)
        return;
    state_ = MarkerPlaceState::idle;
    kind_.reset();
    notify();
}

bool MarkerPlaceController::takeSuppressBackgroundUnfocus()
{
    const bool was = suppressUnfocusOnce_;
    suppressUnfocusOnce_ = false;
    return was;
}
