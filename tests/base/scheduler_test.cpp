#include "base/fake_scheduler.h"
#include "base/pending.h"
#include "base/scheduler.h"
#include "base/value.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <vector>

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

TEST(QtScheduler, FiresOnTheEventLoopAndCancels)
{
    QtScheduler s;
    int fired = 0, cancelled = 0;
    auto h1 = s.after(1ms, [&] { ++fired; });
    auto h2 = s.after(1ms, [&] { ++cancelled; });
    h2.cancel();
    QElapsedTimer t;
    t.start();
    while (fired == 0 && t.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(cancelled, 0);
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
