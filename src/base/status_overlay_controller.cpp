/*
 * Holds one message at a time and the timer that clears it: show replaces both, while hide,
 * silence or expiry empties a standing message and notifies listeners.
 */
#include "base/status_overlay_controller.h"

StatusOverlayController::StatusOverlayController(Scheduler& scheduler, QObject* parent)
    : Observable(parent), scheduler_(scheduler)
{
}

StatusOverlayController::~StatusOverlayController() = default;

void StatusOverlayController::show(const QString& text, bool danger, std::chrono::milliseconds duration)
{
    if (silent_)
        return;
    hideTimer_.cancel();
    message_ = text;
    danger_ = danger;
    duration_ = duration;
    // Grows even when the same text is shown again, so a repeat can be told apart.
    ++showCount_;
    notify();
    // A later message with another text owns the pill; this timer then must not clear it.
    hideTimer_ = scheduler_.after(duration, [this, text] {
        // The timer has fired, so its cancel function is dropped uncalled.
        hideTimer_.release();
        if (message_ && *message_ == text) {
            message_.reset();
            danger_ = false;
            notify();
        }
    });
}

void StatusOverlayController::setSilent(bool silent)
{
    silent_ = silent;
    if (silent_)
        hide();
}

void StatusOverlayController::hide()
{
    hideTimer_.cancel();
    if (!message_)
        return;
    message_.reset();
    danger_ = false;
    notify();
}

void StatusOverlayController::dispose()
{
    hideTimer_.cancel();
}
