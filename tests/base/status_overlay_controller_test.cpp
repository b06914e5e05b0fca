#include "base/fake_scheduler.h"
#include "base/status_overlay_controller.h"

#include <gtest/gtest.h>

#include "support/qstring_printer.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace status_overlay_controller_test {

using namespace std::chrono_literals;

namespace {
struct StatusOverlayFixture : ::testing::Test {
    FakeScheduler clock;
    StatusOverlayController pill{clock};
    int notifications = 0;
    void SetUp() override
    {
        QObject::connect(&pill, &Observable::changed, [this] { ++notifications; });
    }
};
} // namespace

TEST_F(StatusOverlayFixture, MessageClearsAfterItsDuration)
{
    pill.show(QStringLiteral("Saved"), false, 3s);
    EXPECT_EQ(pill.message(), QStringLiteral("Saved"));
    EXPECT_EQ(pill.showCount(), 1);
    clock.advance(2999ms);
    EXPECT_TRUE(pill.message().has_value());
    clock.advance(1ms);
    EXPECT_FALSE(pill.message().has_value());
    EXPECT_EQ(notifications, 2);
}

TEST_F(StatusOverlayFixture, ShowRestartsTheTimerAndTheSecondDurationHolds)
{
    pill.show(QStringLiteral("A"), true);
    clock.advance(2s);
    pill.show(QStringLiteral("A"), false, 4s);
    EXPECT_EQ(pill.showCount(), 2);
    EXPECT_FALSE(pill.danger());
    clock.advance(8s); // the first timer would have fired at 10 s: it was cancelled
    EXPECT_FALSE(pill.message().has_value());
    EXPECT_EQ(notifications, 3);
}

TEST_F(StatusOverlayFixture, TimerClearsOnlyItsOwnMessage)
{
    pill.show(QStringLiteral("first"), false, 1s);
    // Another text arriving replaces it; the new one keeps its full duration.
    pill.show(QStringLiteral("second"), false, 5s);
    clock.advance(1s);
    EXPECT_EQ(pill.message(), QStringLiteral("second"));
    clock.advance(4s);
    EXPECT_FALSE(pill.message().has_value());
}

TEST_F(StatusOverlayFixture, HideWithNothingShownDoesNotNotify)
{
    pill.hide();
    EXPECT_EQ(notifications, 0);
    pill.show(QStringLiteral("x"), true);
    pill.hide();
    EXPECT_FALSE(pill.message().has_value());
    EXPECT_FALSE(pill.danger());
    EXPECT_EQ(notifications, 2);
    clock.advance(20s);
    EXPECT_EQ(notifications, 2);
}

// A silent pill drops what it is asked to show and lets a standing message go; it speaks again once
// it is no longer silent.
TEST_F(StatusOverlayFixture, ASilentPillDropsMessagesUntilItMaySpeak)
{
    pill.show(QStringLiteral("Saved"), false, 3s);
    pill.setSilent(true);
    EXPECT_EQ(pill.message(), std::nullopt);
    pill.show(QStringLiteral("Preset loaded"), false, 3s);
    EXPECT_EQ(pill.message(), std::nullopt);
    EXPECT_EQ(pill.showCount(), 1);
    pill.setSilent(false);
    EXPECT_EQ(pill.message(), std::nullopt) << "a dropped message does not come back";
    pill.show(QStringLiteral("Preset loaded"), false, 3s);
    EXPECT_EQ(pill.message(), QStringLiteral("Preset loaded"));
}

TEST_F(StatusOverlayFixture, DisposeCancelsTheTimer)
{
    pill.show(QStringLiteral("x"));
    pill.dispose();
    clock.advance(20s);
    EXPECT_TRUE(pill.message().has_value());
    EXPECT_EQ(clock.pendingCount(), 0);
}

}  // namespace status_overlay_controller_test
