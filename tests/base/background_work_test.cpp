#include "base/background_work.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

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

// At the end of a run the answers still come: finishing waits for the work and delivers each answer
// here at once, without the event loop, and also the answer of work that an answer started.
TEST(ThreadPoolWork, FinishingDeliversEveryAnswerHereAndWhatTheAnswersStart)
{
    ThreadPoolWork pool;
    std::vector<int> answers;
    pool.run<int>([] { return 1; },
                  [&](int first) {
                      answers.push_back(first);
                      pool.run<int>([] { return 2; }, [&](int second) { answers.push_back(second); });
                  });
    pool.run<int>([] { return 3; }, [&](int third) { answers.push_back(third); });
    pool.finishAll();
    std::sort(answers.begin(), answers.end());
    EXPECT_EQ(answers, (std::vector<int>{1, 2, 3}));
    // The event loop finds nothing more to deliver.
    QCoreApplication::processEvents();
    EXPECT_EQ(answers.size(), 3u);
}

#ifdef __linux__
// Its threads run below the thread that starts the work, the interface thread in the program: where
// every processor is busy, the window's key comes before the work.
TEST(ThreadPoolWork, ItsThreadsRunBelowThePriorityOfTheThreadThatStartsTheWork)
{
    const int here = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    if (here >= 10)
        GTEST_SKIP() << "this thread runs at the work's priority or below already";
    ThreadPoolWork pool;
    std::vector<int> there;
    for (int n = 0; n < 3; ++n)
        pool.run<int>([] { return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); },
                      [&](int priority) { there.push_back(priority); });
    pool.finishAll();
    ASSERT_EQ(there.size(), 3u);
    for (const int priority : there)
        EXPECT_GT(priority, here);
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), here) << "this thread keeps its own";
}
#endif

// Work started from a thread of the pool and still waiting for a thread when the pool is cleared is
// deleted, unrun, on the thread that clears it (as the PDF export drops the picture helpers it no longer
// needs). That thread learns of the work only through the pool's own lock; the flag below is relaxed on
// purpose, so that nothing else orders the two threads for ThreadSanitizer, which must see the hand-over
// of the deleted work as it sees that of the work run.
TEST(StartOnPool, WorkQueuedFromThePoolAndClearedUnrunIsHandedOverToTheThreadThatClears)
{
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    std::mutex gate;
    gate.lock();
    std::atomic<bool> queued{false};
    std::atomic<bool> droppedRan{false};
    startOnPool(pool, [&] {
        startOnPool(pool, [&droppedRan] { droppedRan = true; });
        queued.store(true, std::memory_order_relaxed);
        const std::lock_guard<std::mutex> wait(gate);
    });
    while (!queued.load(std::memory_order_relaxed))
        QThread::yieldCurrentThread();
    pool.clear();
    gate.unlock();
    waitForPool(pool);
    EXPECT_FALSE(droppedRan.load());
}

} // namespace background_work_test
