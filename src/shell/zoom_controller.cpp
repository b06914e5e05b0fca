/*
 * Keeps a zoom that is either set directly or derived from the available width. Both ways end in
 * take, which clamps, stores and notifies. Width reports only schedule a refit, and one pending
 * refit serves all reports that arrive before it runs.
 */
#include "shell/zoom_controller.h"

#include <algorithm>
#include <chrono>
#include <cmath>

void ZoomController::setZoom(double zoom)
{
    fitMode_ = false;
    take(zoom);
}

void ZoomController::fitWidth()
{
    fitMode_ = true;
    applyFit();
}

void ZoomController::updateAvailableWidth(double width)
{
    if (!std::isfinite(width))
        return;
    // Stored before the early return, so a refit already pending uses the newest width.
    availableWidth_ = width;
    if (!fitMode_ || refitPending_ || std::abs(width - lastFitWidth_) < refitThreshold)
        return;
    refitPending_ = true;
    refit_ = scheduler_.after(std::chrono::milliseconds(0), [this] {
        refit_.release();
        refitPending_ = false;
        if (fitMode_)
            applyFit();
    });
}

void ZoomController::dispose()
{
    refit_.cancel();
    refitPending_ = false;
}

// A width of 1000 leaves a margin of 40 and asks for 960 / 1300, about 0.74; below 400 the margin
// stays at 16.
void ZoomController::applyFit()
{
    const double w = availableWidth_;
    // Nothing fitted counts as a fit to width 0: the first usable width fits.
    lastFitWidth_ = 0.0;
    if (!(w > 0.0))
        return;
    const double margin = std::max(16.0, 0.04 * w);
    if (w - margin <= 0.0)
        return;
    lastFitWidth_ = w;
    take((w - margin) / sheetWidth);
}

void ZoomController::take(double zoom)
{
    // std::clamp would let NaN through.
    if (!std::isfinite(zoom))
        return;
    const double clamped = std::clamp(zoom, minZoom, maxZoom);
    if (std::abs(clamped - zoom_) < 0.0001)
        return;
    zoom_ = clamped;
    notify();
}
