/*
 * Computes page size, page position and zoom steps for the workspace from plain numbers; only
 * ExportHold keeps state between calls. placePage and sheetLeftInViewport use the same test for a
 * page wider than the viewport, and reanchor builds on the latter, so the three must change
 * together. Zoom steps end in clampZoom, except wheelFactor, which returns a bare factor.
 */
#include "shell/workspace_geometry.h"

#include "settings/app_settings.h"

#include <algorithm>
#include <cmath>

namespace workspace {

// Three lines give 3 * 333 + 80 = 1079; zero or a negative count is laid out as 13 lines, 4409.
double unscaledPageHeight(int lineCount)
{
    return (lineCount >= 1 ? lineCount : emptyPageLines) * lineHeight + pageExtra;
}

double availableWidth(double maxWidth)
{
    return std::max(0.0, maxWidth - 2 * sidePadding);
}

PageMargins pageMargins(const AppSettings& settings, MarginsShown shown)
{
    if (!shown.printMode || !shown.withPrintMargins)
        return {};
    return {settings.printMarginLeftMm * pxPerMm, settings.printMarginRightMm * pxPerMm,
            settings.printMarginTopMm * pxPerMm, settings.printMarginBottomMm * pxPerMm};
}

// The content shrinks with the width left between the side margins, while top and bottom are added
// unscaled. A height that is NaN, infinite or not positive falls back to the line count.
double pageHeight(double sheetHeight, int lineCount, const PageMargins& margins)
{
    const double content = std::isfinite(sheetHeight) && sheetHeight > 0.0 ? sheetHeight : unscaledPageHeight(lineCount);
    return content * margins.contentScale() + margins.top + margins.bottom;
}

namespace {

// Centres the sheet, moves it by the shift and keeps it inside the viewport: a 1300 wide sheet in
// 1600 has its left edge at 150, and a shift of 200 stops at 300. Room is kept at 0 or more
// because std::clamp needs ordered bounds.
double narrowLeft(double sheet, double viewportWidth, double shift)
{
    const double room = std::max(0.0, viewportWidth - sheet);
    return std::clamp(std::max(0.0, (viewportWidth - sheet) / 2) + shift, 0.0, room);
}

} // namespace

PagePlacement placePage(double zoom, double viewportWidth, double shift)
{
    const double s = sheetWidth * zoom;
    if (s > viewportWidth)
        return {wideRoom, 2 * wideRoom + s, true};
    return {narrowLeft(s, viewportWidth, shift), viewportWidth, false};
}

double sheetLeftInViewport(double zoom, double viewportWidth, double shift, double horizontal)
{
    const double s = sheetWidth * zoom;
    if (s > viewportWidth)
        return wideRoom - horizontal;
    return narrowLeft(s, viewportWidth, shift);
}

// Finds the unscaled sheet point under p at zoom a, then solves for the offsets that put it back
// there at zoom b; a must not be 0. With p.x 800, a viewport of 1600, no shift and a zoom from 1
// to 1.5, the left edge is 150, x is 650, target is -175 and the horizontal offset 1675.
ZoomReanchor reanchor(QPointF p, double a, double b, double horizontal, double vertical, double viewportWidth,
                      double shift)
{
    const double w = std::max(0.0, viewportWidth);
    const double left = sheetLeftInViewport(a, w, shift, horizontal);
    const double x = (p.x() - left) / a;
    const double y = (p.y() - (topPadding - vertical)) / a;
    const double target = p.x() - x * b;
    ZoomReanchor r;
    r.vertical = topPadding - (p.y() - y * b);
    if (sheetWidth * b > w) {
        r.wide = true;
        r.horizontal = wideRoom - target;
        return r;
    }
    const double m = std::max(0.0, (w - sheetWidth * b) / 2);
    const double room = std::max(0.0, w - sheetWidth * b);
    // These bounds keep m + shift within 0 and room, the same range narrowLeft allows.
    r.shift = std::clamp(target - m, -m, room - m);
    return r;
}

// The larger delta decides, and a tie goes to dy. A delta of 10 gives 0.97; 100 would give 0.7 but
// is held at 1 / 1.05, one key step.
std::optional<double> wheelFactor(double dx, double dy, bool invertZoomDirection)
{
    const double d = std::abs(dx) > std::abs(dy) ? dx : dy;
    if (std::abs(d) <= 0.5)
        return std::nullopt;
    const double s = invertZoomDirection ? -1.0 : 1.0;
    return std::clamp(1.0 - d * s * 0.003, 1.0 / keyStep, keyStep);
}

// Unlike wheelFactor this returns the new zoom itself, and a positive delta zooms in: 10 at zoom 1
// gives 1.03.
std::optional<double> panZoom(double zoom, double dx, double dy, bool invertZoomDirection)
{
    double d = std::abs(dx) > std::abs(dy) ? dx : dy;
    if (std::abs(d) < 0.5)
        return std::nullopt;
    if (invertZoomDirection)
        d = -d;
    return clampZoom((1.0 + d * 0.003) * zoom);
}

double clampZoom(double zoom)
{
    return std::clamp(zoom, minZoom, maxZoom);
}

double zoomInStep(double zoom)
{
    return clampZoom(zoom * keyStep);
}

double zoomOutStep(double zoom)
{
    return clampZoom(zoom / keyStep);
}

QPointF keyboardAnchor(const std::optional<QPointF>& lastPointer, double viewportWidth)
{
    if (lastPointer && viewportWidth > 0 && lastPointer->x() >= 0 && lastPointer->x() <= viewportWidth)
        return *lastPointer;
    return {viewportWidth / 2, 100.0};
}

// Holds the zoom only on the first busy call, so a repeated one cannot overwrite it with the
// capture's zoom 1. A page already at a fixed zoom of 1 is not held, and nothing is returned at
// either end.
std::optional<HeldZoom> ExportHold::setBusy(bool busy, HeldZoom current)
{
    busy_ = busy;
    // A zoom that follows the width is held as well, so that no refit moves the page off zoom 1 while
    // it is captured.
    if (busy && !held_ && (current.zoom != 1.0 || current.fitWidth)) {
        held_ = current;
        return HeldZoom{};
    }
    if (!busy && held_) {
        const HeldZoom back = *held_;
        held_.reset();
        return back;
    }
    return std::nullopt;
}

} // namespace workspace
