#include "base/fake_scheduler.h"
#include "shell/zoom_controller.h"

#include <gtest/gtest.h>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace zoom_controller_test {

namespace {

struct ZoomFixture : ::testing::Test {
    FakeScheduler clock;
    ZoomController zoom{clock};
    int notified = 0;
    void SetUp() override
    {
        QObject::connect(&zoom, &Observable::changed, [this] { ++notified; });
    }
    // Fit mode fitted to a width, the refit already run.
    void fittedAt(double width)
    {
        zoom.updateAvailableWidth(width);
        zoom.fitWidth();
        clock.flush();
    }
};

} // namespace

TEST_F(ZoomFixture, FitToWidthTable)
{
    // Margin: the larger of 16 and 4 % of the width; zoom = (width - margin) / 1300, held in 0.5..2.
    struct Row {
        double width;
        double expected;
    };
    const Row rows[] = {
        {1200, 0.886154}, // margin 48: 1152 / 1300
        {700, 0.516923},  // margin 28: 672 / 1300
        {2000, 1.476923}, // margin 80: 1920 / 1300
        {3000, 2.0},      // 2880 / 1300 = 2.215, held at 2
        {300, 0.5},       // margin 16: 284 / 1300 = 0.218, held at 0.5
    };
    for (const auto& row : rows) {
        FakeScheduler clock;
        ZoomController z(clock);
        z.updateAvailableWidth(row.width);
        z.fitWidth();
        EXPECT_NEAR(z.zoom(), row.expected, 1e-6) << row.width;
        EXPECT_TRUE(z.fitMode());
    }
}

TEST_F(ZoomFixture, NoWidthOrNoRoomLeavesTheZoom)
{
    zoom.fitWidth();
    EXPECT_TRUE(zoom.fitMode());
    EXPECT_EQ(zoom.zoom(), 1.0);
    zoom.updateAvailableWidth(10); // 10 - 16 leaves no room, and 10 is within 32 of nothing fitted
    clock.flush();
    EXPECT_EQ(zoom.zoom(), 1.0);
    EXPECT_EQ(notified, 0);
}

TEST_F(ZoomFixture, SetZoomHoldsBothEndsAndEndsFitMode)
{
    fittedAt(1200);
    notified = 0;
    zoom.setZoom(0.3);
    EXPECT_FALSE(zoom.fitMode());
    EXPECT_EQ(zoom.zoom(), 0.5);
    zoom.setZoom(2.5);
    EXPECT_EQ(zoom.zoom(), 2.0);
    zoom.zoomReset();
    EXPECT_EQ(zoom.zoom(), 1.0);
    EXPECT_EQ(notified, 3);
}

TEST_F(ZoomFixture, AZoomWithinATenThousandthChangesNothingButStillEndsFitMode)
{
    zoom.setZoom(0.5);
    zoom.updateAvailableWidth(300);
    zoom.fitWidth(); // already 0.5: no notification
    ASSERT_TRUE(zoom.fitMode());
    notified = 0;
    zoom.setZoom(0.50005);
    EXPECT_EQ(zoom.zoom(), 0.5);
    EXPECT_EQ(notified, 0);
    EXPECT_FALSE(zoom.fitMode());
}

TEST_F(ZoomFixture, InFitModeThirtyOnePixelsDoNotRefitAndThirtyTwoDoAfterTheFrame)
{
    fittedAt(1200);
    zoom.updateAvailableWidth(1231);
    EXPECT_FALSE(zoom.refitPending());
    clock.flush();
    EXPECT_NEAR(zoom.zoom(), 0.886154, 1e-6);

    zoom.updateAvailableWidth(1232);
    EXPECT_TRUE(zoom.refitPending());
    EXPECT_NEAR(zoom.zoom(), 0.886154, 1e-6); // not before the frame
    clock.flush();
    EXPECT_FALSE(zoom.refitPending());
    EXPECT_NEAR(zoom.zoom(), 0.909785, 1e-6); // margin 49.28: 1182.72 / 1300
}

TEST_F(ZoomFixture, AWindowResizedInSmallStepsRefitsOnceItMovedFarEnough)
{
    fittedAt(1200);
    notified = 0;
    for (double w : {1220.0, 1240.0}) {
        zoom.updateAvailableWidth(w);
        clock.flush();
    }
    // 1240 is 40 px from the width last fitted, though only 20 px from the last report.
    EXPECT_NEAR(zoom.zoom(), 0.915692, 1e-6); // margin 49.6: 1190.4 / 1300
    EXPECT_EQ(notified, 1);
    // Shrinking back in steps refits the same way.
    for (double w : {1225.0, 1210.0, 1200.0}) {
        zoom.updateAvailableWidth(w);
        clock.flush();
    }
    EXPECT_NEAR(zoom.zoom(), 0.886154, 1e-6);
    EXPECT_EQ(notified, 2);
}

TEST_F(ZoomFixture, FitBeforeAnyWidthFitsAtTheFirstReport)
{
    zoom.fitWidth();
    zoom.updateAvailableWidth(1200);
    EXPECT_TRUE(zoom.refitPending());
    clock.flush();
    EXPECT_NEAR(zoom.zoom(), 0.886154, 1e-6);
}

TEST_F(ZoomFixture, AFitThatFoundNoWidthFitsAtTheNextReport)
{
    fittedAt(1200);
    zoom.setZoom(1.5);
    zoom.updateAvailableWidth(0); // the sheet area collapsed while fit mode was off
    zoom.fitWidth();
    EXPECT_EQ(zoom.zoom(), 1.5);
    zoom.updateAvailableWidth(1210); // only 10 px from the earlier fit, but that fit is gone
    clock.flush();
    EXPECT_NEAR(zoom.zoom(), 0.893538, 1e-6); // margin 48.4: 1161.6 / 1300
}

TEST_F(ZoomFixture, OneRefitAtATimeWithTheLatestWidthAndNoneAfterFitModeEnded)
{
    zoom.fitWidth();
    zoom.updateAvailableWidth(1200);
    zoom.updateAvailableWidth(2000);
    EXPECT_EQ(clock.pendingCount(), 1);
    clock.flush();
    EXPECT_NEAR(zoom.zoom(), 1.476923, 1e-6);

    zoom.updateAvailableWidth(1200);
    zoom.setZoom(1.5);
    clock.flush();
    EXPECT_EQ(zoom.zoom(), 1.5);
    EXPECT_FALSE(zoom.refitPending());
}

TEST_F(ZoomFixture, WidthsOutsideFitModeAreOnlyStoredAndDisposeDropsAPendingRefit)
{
    zoom.updateAvailableWidth(1200);
    EXPECT_EQ(zoom.availableWidth(), 1200);
    EXPECT_EQ(clock.pendingCount(), 0);
    EXPECT_EQ(zoom.zoom(), 1.0);

    zoom.fitWidth();
    zoom.updateAvailableWidth(2000);
    zoom.dispose();
    EXPECT_EQ(clock.pendingCount(), 0);
    clock.flush();
    EXPECT_NEAR(zoom.zoom(), 0.886154, 1e-6);
}

}  // namespace zoom_controller_test
