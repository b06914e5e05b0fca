/*
 * Walks VoltaModeController through marking a first and a second ending. Activation moves it from
 * idle to settingVolta1, commitVolta1 stores a bar range and moves on to settingVolta2, and
 * commitVolta2 returns the pair and goes back to idle. Calling cancel, or commitVolta2 without a
 * stored range, also ends in idle. A counter on Observable::changed runs alongside, so calls that
 * change nothing are seen to stay silent.
 */
#include "shell/volta_mode_controller.h"

#include <gtest/gtest.h>

#include <functional>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace volta_mode_controller_test {

namespace {

struct Step {
    const char* name;
    std::function<void(VoltaModeController&)> act;
    VoltaModeState state;
    std::optional<int> first;
    std::optional<int> last;
    // Running total since the start of the table, not the count for this step.
    int notifiedAfter;
};

void run(const std::vector<Step>& steps)
{
    // Shared by the whole table: each step starts from the state the one before it left, so rows
    // cannot be reordered freely.
    VoltaModeController c;
    int notified = 0;
    QObject::connect(&c, &Observable::changed, [&] { ++notified; });
    for (const auto& s : steps) {
        s.act(c);
        EXPECT_EQ(c.state(), s.state) << s.name;
        EXPECT_EQ(c.volta1FirstBar(), s.first) << s.name;
        EXPECT_EQ(c.volta1LastBar(), s.last) << s.name;
        EXPECT_EQ(notified, s.notifiedAfter) << s.name;
    }
}

using S = VoltaModeState;
const auto none = std::nullopt;

} // namespace

TEST(VoltaModeController, TwoStepsThenIdleAndActivateOnlyFromIdle)
{
    // The second commitVolta1 keeps the state but moves the last bar from 4 to 5, which is enough
    // to notify: the total goes from 2 to 3.
    run({
        {"cancel while idle", [](auto& c) { c.cancel(); }, S::idle, none, none, 0},
        {"activate", [](auto& c) { c.activate(); }, S::settingVolta1, none, none, 1},
        {"activate again", [](auto& c) { c.activate(); }, S::settingVolta1, none, none, 1},
        {"first ending", [](auto& c) { c.commitVolta1(3, 4); }, S::settingVolta2, 3, 4, 2},
        {"activate in step two", [](auto& c) { c.activate(); }, S::settingVolta2, 3, 4, 2},
        {"first ending again", [](auto& c) { c.commitVolta1(3, 5); }, S::settingVolta2, 3, 5, 3},
        {"cancel forgets it", [](auto& c) { c.cancel(); }, S::idle, none, none, 4},
    });
}

TEST(VoltaModeController, TheSecondEndingYieldsTheGroup)
{
    VoltaModeController c;
    c.activate();
    c.commitVolta1(3, 4);
    int notified = 0;
    // Connected after the setup calls, so only commitVolta2 is counted.
    QObject::connect(&c, &Observable::changed, [&] { ++notified; });
    const auto pair = c.commitVolta2(5, 6);
    ASSERT_TRUE(pair.has_value());
    ASSERT_EQ(pair->endings.size(), 2u);
    EXPECT_EQ(pair->endings[0].firstBar, 3);
    EXPECT_EQ(pair->endings[0].lastBar, 4);
    EXPECT_EQ(pair->endings[0].passes, std::vector<int>{1});
    EXPECT_EQ(pair->endings[1].firstBar, 5);
    EXPECT_EQ(pair->endings[1].lastBar, 6);
    EXPECT_EQ(pair->endings[1].passes, std::vector<int>{2});
    EXPECT_EQ(c.state(), VoltaModeState::idle);
    EXPECT_EQ(c.volta1FirstBar(), std::nullopt);
    EXPECT_EQ(c.volta1LastBar(), std::nullopt);
    // State and both stored bars are reset, yet listeners hear of it once.
    EXPECT_EQ(notified, 1);
}

TEST(VoltaModeController, ASecondEndingWithoutAFirstEndsTheTool)
{
    VoltaModeController c;
    c.activate();
    int notified = 0;
    QObject::connect(&c, &Observable::changed, [&] { ++notified; });
    EXPECT_EQ(c.commitVolta2(5, 6), std::nullopt);
    EXPECT_EQ(c.state(), VoltaModeState::idle);
    EXPECT_EQ(notified, 1);
    // Already idle: nothing to end, nobody told.
    EXPECT_EQ(c.commitVolta2(5, 6), std::nullopt);
    EXPECT_EQ(notified, 1);
}

}  // namespace volta_mode_controller_test
