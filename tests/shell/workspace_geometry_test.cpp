#include "settings/app_settings.h"
#include "shell/workspace_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace workspace_geometry_test {

using namespace workspace;

TEST(WorkspaceGeometry, PageHeightCountsThirteenLinesForAnEmptySong)
{
    EXPECT_EQ(unscaledPageHeight(0), 4409.0);
    EXPECT_EQ(unscaledPageHeight(-2), 4409.0);
    EXPECT_EQ(unscaledPageHeight(1), 413.0);
    EXPECT_EQ(unscaledPageHeight(3), 1079.0);
    EXPECT_EQ(availableWidth(1000), 972.0);
    EXPECT_EQ(availableWidth(20), 0.0);
}

TEST(WorkspaceGeometry, PrintMarginsScaleThePageContentOnlyInPrintModeAndNotForExport)
{
    AppSettings s;
    s.printMarginLeftMm = 20;
    s.printMarginRightMm = 20;
    s.printMarginTopMm = 10;
    const PageMargins m = pageMargins(s, {.printMode = true, .withPrintMargins = true});
    // 20 mm at 1300 px per 210 mm.
    EXPECT_NEAR(m.left, 123.8095, 1e-3);
    EXPECT_NEAR(m.contentScale(), 0.809524, 1e-6);
    // Two lines before the sheet has laid itself out: 746 px scaled, plus the top margin of 61.905 px.
    EXPECT_NEAR(pageHeight(0.0, 2, m), 665.8095, 1e-3);
    EXPECT_FALSE(pageMargins(s, {.printMode = false, .withPrintMargins = true}).any());
    EXPECT_FALSE(pageMargins(s, {.printMode = true, .withPrintMargins = false}).any());
    EXPECT_EQ(pageHeight(0.0, 2, pageMargins(s, {.printMode = false, .withPrintMargins = true})), 746.0);
}

TEST(WorkspaceGeometry, ThePageIsAsHighAsTheSheetLaidItselfOut)
{
    // A sheet of 500 lines laid out 75,080 px high, where 500 lines at 333 px would make 166,580.
    EXPECT_EQ(pageHeight(75080.0, 500, PageMargins{}), 75080.0);
    AppSettings s;
    s.printMarginTopMm = 10;
    s.printMarginBottomMm = 10;
    s.printMarginLeftMm = 20;
    s.printMarginRightMm = 20;
    // In print: scaled by (1300 − 2 × 123.81) / 1300 between the margins, 61.905 px each.
    EXPECT_NEAR(pageHeight(1000.0, 500, pageMargins(s, {.printMode = true, .withPrintMargins = true})),
                1000.0 * 0.809524 + 2 * 61.905, 1e-2);
    // No height reported (or none that is a number): the line count stands in.
    EXPECT_EQ(pageHeight(std::nan(""), 2, PageMargins{}), 746.0);
}

TEST(WorkspaceGeometry, PlacesTheScaledPageCentredShiftedOrInItsWideRoom)
{
    struct Row {
        double zoom, viewport, shift;
        double left, contentWidth;
        bool wide;
    };
    const Row rows[] = {
        {1.0, 1000, 0, 1500, 4300, true},
        {0.5, 1000, 0, 175, 1000, false},
        {0.5, 1000, 300, 350, 1000, false},   // shifted, stopped at the right edge
        {0.5, 1000, -400, 0, 1000, false},    // stopped at the left edge
        {1.0, 1300, 0, 0, 1300, false},       // exactly as wide as the viewport: not wide
        {1.0, 1299, 0, 1500, 4300, true},
    };
    for (const Row& r : rows) {
        const PagePlacement p = placePage(r.zoom, r.viewport, r.shift);
        EXPECT_EQ(p.left, r.left) << r.zoom << " " << r.viewport << " " << r.shift;
        EXPECT_EQ(p.contentWidth, r.contentWidth);
        EXPECT_EQ(p.wide, r.wide);
    }
}

TEST(WorkspaceGeometry, ZoomAroundThePointerKeepsTheSheetPointUnderIt)
{
    // Wide: the sheet's left edge at the viewport's left (offset 1500); pointer at (400, 220), which
    // is sheet point (400, 200). At 1.2 that point lies 480 px into the sheet, so the sheet's left edge
    // goes to -80: offset 1580; its top to -20: vertical offset 40.
    const ZoomReanchor wide = reanchor({400, 220}, 1.0, 1.2, 1500, 0, 1000, 0);
    EXPECT_TRUE(wide.wide);
    EXPECT_DOUBLE_EQ(wide.horizontal, 1580.0);
    EXPECT_DOUBLE_EQ(wide.vertical, 40.0);
    EXPECT_DOUBLE_EQ(sheetLeftInViewport(1.2, 1000, 0, wide.horizontal) + 400 * 1.2, 400.0);

    // Narrow, zooming out near the right edge: the sheet spans 142.5..857.5 at 0.55; the pointer at
    // 850 is sheet x 1286.36; at 0.5 the sheet's left edge must go to 850 - 643.18 = 206.82, a shift
    // of 31.82 from the centred 175.
    const ZoomReanchor narrow = reanchor({850, 100}, 0.55, 0.5, 0, 0, 1000, 0);
    EXPECT_FALSE(narrow.wide);
    EXPECT_NEAR(narrow.shift, 31.818, 1e-3);
    EXPECT_NEAR(placePage(0.5, 1000, narrow.shift).left, 206.818, 1e-3);

    // Zooming in with the pointer left of the sheet would push the sheet past the viewport's right
    // edge (left 262.5 of a room of 25): it stops at the edge.
    const ZoomReanchor edge = reanchor({0, 100}, 0.5, 0.75, 0, 0, 1000, 0);
    EXPECT_DOUBLE_EQ(edge.shift, 12.5);
    EXPECT_DOUBLE_EQ(placePage(0.75, 1000, edge.shift).left, 25.0);
}

TEST(WorkspaceGeometry, WheelAndPanFactorsHaveADeadZoneAndAreClamped)
{
    EXPECT_EQ(wheelFactor(0, 0.5, false), std::nullopt);
    EXPECT_EQ(wheelFactor(0.5, -0.5, false), std::nullopt);
    EXPECT_NEAR(*wheelFactor(0, 0.6, false), 0.9982, 1e-9);
    EXPECT_DOUBLE_EQ(*wheelFactor(0, 100, false), 1.0 / 1.05);
    EXPECT_DOUBLE_EQ(*wheelFactor(0, -100, false), 1.05);
    EXPECT_DOUBLE_EQ(*wheelFactor(0, 100, true), 1.05);
    // The larger of the two deltas counts.
    EXPECT_NEAR(*wheelFactor(-10, 5, false), 1.03, 1e-12);

    EXPECT_EQ(panZoom(1.0, 0, 0.4, false), std::nullopt);
    EXPECT_NEAR(*panZoom(1.0, 0, 10, false), 1.03, 1e-12);
    EXPECT_NEAR(*panZoom(1.0, 0, 10, true), 0.97, 1e-12);
    EXPECT_EQ(*panZoom(1.99, 0, 10, false), 2.0);
    EXPECT_EQ(*panZoom(0.51, 0, -10, false), 0.5);
}

TEST(WorkspaceGeometry, KeyboardZoomStepsAndItsAnchor)
{
    EXPECT_EQ(zoomOutStep(0.5), 0.5);
    EXPECT_EQ(zoomInStep(2.0), 2.0);
    EXPECT_DOUBLE_EQ(zoomInStep(1.0), 1.05);
    EXPECT_DOUBLE_EQ(zoomOutStep(1.0), 1.0 / 1.05);
    EXPECT_EQ(zoomOutStep(0.52), 0.5);

    EXPECT_EQ(keyboardAnchor(std::nullopt, 1000), QPointF(500, 100));
    EXPECT_EQ(keyboardAnchor(QPointF(300, 50), 1000), QPointF(300, 50));
    EXPECT_EQ(keyboardAnchor(QPointF(1000, 50), 1000), QPointF(1000, 50));
    EXPECT_EQ(keyboardAnchor(QPointF(1000.5, 50), 1000), QPointF(500, 100));
    EXPECT_EQ(keyboardAnchor(QPointF(-1, 50), 1000), QPointF(500, 100));
    EXPECT_EQ(keyboardAnchor(QPointF(0, 50), 0), QPointF(0, 100));
}

TEST(WorkspaceGeometry, ExportCapturesAtZoomOneAndRestoresTheZoomAfterwards)
{
    ExportHold hold;
    EXPECT_EQ(hold.setBusy(true, {1.4}), HeldZoom{1.0});
    EXPECT_TRUE(hold.busy());
    // A second busy report keeps the first held zoom.
    EXPECT_EQ(hold.setBusy(true, {1.0}), std::nullopt);
    EXPECT_EQ(hold.setBusy(false, {1.0}), HeldZoom{1.4});
    EXPECT_FALSE(hold.busy());
    EXPECT_EQ(hold.heldZoom(), std::nullopt);

    ExportHold atOne;
    EXPECT_EQ(atOne.setBusy(true, {1.0}), std::nullopt);
    EXPECT_EQ(atOne.setBusy(false, {1.0}), std::nullopt);
}

// A zoom fitted to the width comes back fitted, not as the factor the fit had reached; one that
// happened to fit at 1 is held too, so that no refit moves the page while it is captured.
TEST(WorkspaceGeometry, ExportRestoresAZoomFittedToTheWidthAsAFit)
{
    for (const double fitted : {0.95, 1.0}) {
        ExportHold hold;
        EXPECT_EQ(hold.setBusy(true, {fitted, true}), (HeldZoom{1.0, false})) << fitted;
        EXPECT_EQ(hold.setBusy(false, {1.0, false}), (HeldZoom{fitted, true})) << fitted;
    }
}

}  // namespace workspace_geometry_test
