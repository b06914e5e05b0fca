#include "base/background_work.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace background_work_test {

// The work runs on a thread of the pool; its answer comes back on this thread, from the event loop,
// never inside start.
TEST(ThreadPoolWork, WorksElsewhereAndAnswersHereThroughTheEventLoop)
{
    ThreadPoolWork pool;
    std::atomic<QThread*> workedOn{nullptr};
    std::optional<int> answer;
    QThread* answeredOn = nullptr;
    pool.run<int>(
        [&] {
            workedOn = QThread::currentThread();
            return 42;
        },
        [&](int value) {
            answer = value;
            answeredOn = QThread::currentThread();
        });
    EXPECT_FALSE(answer);
    while (!answer)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_EQ(*answer, 42);
    EXPECT_EQ(answeredOn, QThread::currentThread());
    EXPECT_NE(workedOn.load(), QThread::currentThread());
}

// Going away, the pool lets its running work finish, and an answer not yet delivered goes with it.
TEST(ThreadPoolWork, GoingAwayItWaitsForTheWorkAndDropsTheAnswer)
{
    std::atomic<bool> finished{false};
    bool answered = false;
    {
        ThreadPoolWork pool;
        pool.start(
            [&] {
                QThread::yieldCurrentThread();
                finished = true;
            },
            [&] { answered = true; });
    }
    EXPECT_TRUE(finished.load());
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(answered);
}

} // namespace background_work_test
