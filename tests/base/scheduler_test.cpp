#include "base/fake_scheduler.h"
#include "base/pending.h"
#include "base/scheduler.h"
#include "base/value.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <string>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace scheduler_test {

using namespace std::chrono_literals;

TEST(FakeScheduler, FiresInDueOrderAndRepeats)
{
    FakeScheduler s;
    std::vector<int> fired;
    auto a = s.after(30ms, [&] { fired.push_back(1); });
    auto b = s.after(10ms, [&] { fired.push_back(2); });
    auto c = s.every(20ms, [&] { fired.push_back(3); });
    s.advance(25ms);
    EXPECT_EQ(fired, (std::vector<int>{2, 3}));
    s.advance(20ms); // t = 45: a at 30, c at 40
    EXPECT_EQ(fired, (std::vector<int>{2, 3, 1, 3}));
    c.cancel();
    s.advance(100ms);
    EXPECT_EQ(fired.size(), 4u);
    EXPECT_EQ(s.now(), 145ms);
}

TEST(FakeScheduler, FiresExactlyAtItsDueTime)
{
    FakeScheduler s;
    int n = 0;
    auto h = s.after(30ms, [&] { ++n; });
    s.advance(29ms);
    EXPECT_EQ(n, 0);
    s.advance(1ms);
    EXPECT_EQ(n, 1);
    s.advance(100ms);
    EXPECT_EQ(n, 1);
}

TEST(FakeScheduler, DroppedHandleCancels)
{
    FakeScheduler s;
    int n = 0;
    {
        auto h = s.after(5ms, [&] { ++n; });
    }
    s.advance(10ms);
    EXPECT_EQ(n, 0);
}

TEST(FakeScheduler, TimerStartedFromCallbackRunsLaterOnly)
{
    FakeScheduler s;
    int n = 0;
    Scheduler::Handle inner;
    auto outer = s.after(10ms, [&] { inner = s.after(0ms, [&] { ++n; }); });
    s.advance(10ms);
    EXPECT_EQ(n, 1); // due at 10 as well, so it runs within the same advance
}

// Zero-delay timers run after the current event, in the order they were started, without any time
// having to pass: the event loop is turned a bounded number of times instead of waiting on a clock.
// A cancelled timer started before the one that fires would have run first, so its silence shows
// the cancel.
TEST(QtScheduler, FiresOnTheEventLoopAndCancels)
{
    QtScheduler s;
    std::vector<std::string> ran;
    auto cancelled = s.after(0ms, [&] { ran.push_back("cancelled"); });
    Scheduler::Handle dropped = s.after(0ms, [&] { ran.push_back("dropped"); });
    auto fired = s.after(0ms, [&] { ran.push_back("fired"); });
    cancelled.cancel();
    dropped = Scheduler::Handle();  // replacing a handle cancels its timer
    EXPECT_TRUE(ran.empty());  // nothing runs before the event loop turns
    for (int turn = 0; turn < 50 && ran.empty(); ++turn)
        QCoreApplication::processEvents();
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(ran, (std::vector<std::string>{"fired"}));
}

TEST(QtScheduler, RepeatsUntilCancelledFromItsOwnCallback)
{
    QtScheduler s;
    int ticks = 0;
    Scheduler::Handle repeating;
    repeating = s.every(0ms, [&] {
        if (++ticks == 3)
            repeating.cancel();
    });
    for (int turn = 0; turn < 100 && ticks < 3; ++turn)
        QCoreApplication::processEvents();
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(ticks, 3);
}

TEST(Pending, CompletesOnceAndLateListenersRunAtOnce)
{
    Pending<int> p;
    std::vector<int> seen;
    p.then([&](int v) { seen.push_back(v); });
    EXPECT_TRUE(p.complete(4));
    EXPECT_FALSE(p.complete(5));
    p.then([&](int v) { seen.push_back(v * 10); });
    EXPECT_EQ(seen, (std::vector<int>{4, 40}));
    Pending<int> copy = p;
    EXPECT_TRUE(copy.sameAs(p));
}

TEST(Value, NotifiesOnlyOnChange)
{
    Value<int> v(1);
    int n = 0;
    QObject::connect(&v, &Observable::changed, [&] { ++n; });
    v.set(1);
    v.set(2);
    v.set(2);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(v.get(), 2);
}

}  // namespace scheduler_test
