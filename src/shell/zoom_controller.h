#pragma once

#include "base/observable.h"
#include "base/scheduler.h"
#include "model/value_ranges.h"

// The sheet zoom of one tab, and whether it follows the width available to the sheet (fit mode).
// The workspace reports that width at every layout.
class ZoomController : public Observable {
public:
    static constexpr double minZoom = VrnValueRanges::kMinZoom;
    static constexpr double maxZoom = VrnValueRanges::kMaxZoom;
    // The sheet's width at zoom 1.
    static constexpr double sheetWidth = 1300.0;
    // In fit mode a width this far from the width of the last fit fits again.
    static constexpr double refitThreshold = 32.0;

    explicit ZoomController(Scheduler& scheduler) : scheduler_(scheduler) {}

    double zoom() const { return zoom_; }
    bool fitMode() const { return fitMode_; }
    double availableWidth() const { return availableWidth_; }
    bool refitPending() const { return refitPending_; }

    // Ends fit mode, then takes the zoom clamped to 0.5..2.0; notifies only when the zoom moved by
    // at least 0.0001.
    void setZoom(double zoom);
    void zoomReset() { setZoom(1.0); }
    // Starts fit mode and fits at once.
    void fitWidth();
    // Stores the width; in fit mode a width 32 px or more away from the width of the last fit fits
    // again after the current frame.
    void updateAvailableWidth(double width);

    // Drops a pending refit.
    void dispose();

private:
    void applyFit();
    void take(double zoom);

    Scheduler& scheduler_;
    double zoom_ = 1.0;
    bool fitMode_ = false;
    double availableWidth_ = 0.0;
    bool refitPending_ = false;
    // The width the zoom was last fitted to (0 when the last fit found no width). Compared with it
    // rather than with the last report, so that a window resized in many small steps still refits
    // once it has moved far enough.
    double lastFitWidth_ = 0.0;
    Scheduler::Handle refit_;
};
