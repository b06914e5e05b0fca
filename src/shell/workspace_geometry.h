#pragma once

#include "model/value_ranges.h"

#include <QPointF>

#include <optional>

struct AppSettings;

// The numbers behind the workspace that shows one tab's sheet: how high the page is, where the
// scaled page sits in its scroll views, how a zoom around a point re-anchors them and how wheel,
// pinch and keys turn into zoom factors. Pointer positions are in viewport coordinates: x from the
// left edge of the horizontal scroll view, y from the top of the vertical one.
namespace workspace {

// The page is laid out this wide at zoom 1.
inline constexpr double sheetWidth = 1300.0;
inline constexpr double lineHeight = 333.0;
inline constexpr double pageExtra = 80.0;
// A page without lines is laid out as if it had this many.
inline constexpr int emptyPageLines = 13;
// Padding of the vertical scroll view: left and right, top and bottom; and the room below it.
inline constexpr double sidePadding = 14.0;
inline constexpr double topPadding = 20.0;
inline constexpr double bottomRoom = 14.0;
// A page wider than the viewport sits this far into a content 2 × this + its width wide.
inline constexpr double wideRoom = 1500.0;
inline constexpr double minZoom = VrnValueRanges::kMinZoom;
inline constexpr double maxZoom = VrnValueRanges::kMaxZoom;
inline constexpr double keyStep = 1.05;
// A4 is 210 mm wide; the page is 1300 px wide.
inline constexpr double pxPerMm = sheetWidth / 210.0;

double unscaledPageHeight(int lineCount);
// The room the sheet has: the workspace's width less its side padding, at least 0.
double availableWidth(double maxWidth);

// Print margins in unscaled page pixels (all 0 when they do not apply) and the scale of the page
// content inside them.
struct PageMargins {
    double left = 0.0;
    double right = 0.0;
    double top = 0.0;
    double bottom = 0.0;

    double contentScale() const { return (sheetWidth - left - right) / sheetWidth; }
    bool any() const { return left != 0.0 || right != 0.0 || top != 0.0 || bottom != 0.0; }
};
// The margins apply in print mode, and only where they are wanted (an export lays the page out
// without them).
struct MarginsShown {
    bool printMode = false;
    bool withPrintMargins = false;
};
PageMargins pageMargins(const AppSettings& settings, MarginsShown shown);
// The unscaled page height with its print margins: the laid-out sheet's height when the sheet has
// reported one (> 0), else as many lines as the song has at their usual height.
double pageHeight(double sheetHeight, int lineCount, const PageMargins& margins);

// Where the scaled page sits: its left edge in the horizontal content and the content's width.
struct PagePlacement {
    double left = 0.0;
    double contentWidth = 0.0;
    bool wide = false;
};
PagePlacement placePage(double zoom, double viewportWidth, double shift);

// The sheet's left edge in the viewport at zoom `zoom` with the horizontal offset `horizontal`.
double sheetLeftInViewport(double zoom, double viewportWidth, double shift, double horizontal);

// Where the scroll views and the shift go after a zoom from `a` to `b` around the point P, so that
// the sheet point under P stays under P. The scroll targets are not yet clamped to their ranges.
struct ZoomReanchor {
    bool wide = false;
    // Wide: the horizontal offset; narrow: the offset is 0.
    double horizontal = 0.0;
    // Narrow: the new shift; wide: 0.
    double shift = 0.0;
    double vertical = 0.0;
};
ZoomReanchor reanchor(QPointF p, double a, double b, double horizontal, double vertical, double viewportWidth,
                      double shift);

// The zoom factor of a Ctrl+wheel step, none inside the dead zone. The delta is in the platform's
// scroll pixels, positive when the content would scroll down.
std::optional<double> wheelFactor(double dx, double dy, bool invertZoomDirection);
// The zoom after a Ctrl+pan step of a trackpad, none inside the dead zone.
std::optional<double> panZoom(double zoom, double dx, double dy, bool invertZoomDirection);
double clampZoom(double zoom);
double zoomInStep(double zoom);
double zoomOutStep(double zoom);
// The keyboard zoom's anchor: the last pointer position when it lies over the sheet's width, else
// the middle of the viewport near its top.
QPointF keyboardAnchor(const std::optional<QPointF>& lastPointer, double viewportWidth);

// A tab's zoom as the musician set it: a factor, or fitted to the width (the factor then follows it).
struct HeldZoom {
    double zoom = 1.0;
    bool fitWidth = false;

    bool operator==(const HeldZoom&) const = default;
};

// Export capture: the page is captured at zoom 1 and the zoom it had, fitted to the width or fixed,
// is restored afterwards.
class ExportHold {
public:
    // What to set the zoom to now, if anything.
    std::optional<HeldZoom> setBusy(bool busy, HeldZoom current);
    bool busy() const { return busy_; }
    const std::optional<HeldZoom>& heldZoom() const { return held_; }

private:
    bool busy_ = false;
    std::optional<HeldZoom> held_;
};

} // namespace workspace
