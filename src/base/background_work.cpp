#include "base/background_work.h"

#include "base/thread_sanitizer.h"

#include <QMetaObject>
#include <QObject>
#include <QRunnable>
#include <QThreadPool>

#include <mutex>
#include <utility>
#include <vector>

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

#ifdef VARNEL_TELLS_TSAN
// What the sanitizer orders the hand-overs by: one for all of them, as one lock of the pool orders them.
char handOverOrder;
#endif

// The work as the pool runs it: made, and handed over, before the pool gets it; taken over first thing
// on the pool's thread, before anything of it is read there. Qt deletes it after it ran, and a wait for
// the pool (waitForPool) returns after that.
class PoolWork : public QRunnable {
public:
    explicit PoolWork(std::function<void()> work) : work_(std::move(work))
    {
#ifdef VARNEL_TELLS_TSAN
        __tsan_release(&handOverOrder);
#endif
    }

    ~PoolWork() override
    {
#ifdef VARNEL_TELLS_TSAN
        // A pool cleared before the work ran deletes it on the clearing thread, not the pool's: that
        // thread takes the hand-over too before it touches the work.
        __tsan_acquire(&handOverOrder);
#endif
        work_ = nullptr;
#ifdef VARNEL_TELLS_TSAN
        __tsan_release(&handOverOrder);
#endif
    }

    void run() override
    {
#ifdef VARNEL_TELLS_TSAN
        __tsan_acquire(&handOverOrder);
#endif
        work_();
    }

private:
    std::function<void()> work_;
};

// The program's work off the interface thread yields to it: where every processor is busy (other
// programs, a backup being made and written), the key the window waits for comes first, and the
// work takes the time the window leaves. Once per thread, for good: a thread may lower its own
// priority but not raise it again.
void yieldToTheInterfaceThread()
{
#ifdef __linux__
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    constexpr int kBackgroundNice = 10;
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kBackgroundNice);
#endif
}

}  // namespace

void startOnPool(QThreadPool& pool, std::function<void()> work)
{
    pool.start(new PoolWork(std::move(work)));
}

void waitForPool(QThreadPool& pool)
{
    pool.waitForDone();
#ifdef VARNEL_TELLS_TSAN
    __tsan_acquire(&handOverOrder);
#endif
}

struct ThreadPoolWork::Finished {
    std::mutex lock;
    std::vector<std::function<void()>> answers;
};

ThreadPoolWork::ThreadPoolWork()
    : finished_(std::make_shared<Finished>()), receiver_(std::make_unique<Observable>()),
      pool_(std::make_unique<QThreadPool>())
{
    pool_->setMaxThreadCount(2);
    QObject::connect(receiver_.get(), &Observable::changed, receiver_.get(), [this] { deliver(); });
}

ThreadPoolWork::~ThreadPoolWork()
{
    // The threads end before the receiver their calls are posted to.
    waitForPool(*pool_);
    pool_.reset();
    receiver_.reset();
}

void ThreadPoolWork::start(std::function<void()> work, std::function<void()> done)
{
    Observable* receiver = receiver_.get();
    startOnPool(*pool_, [receiver, finished = finished_, work = std::move(work), done = std::move(done)]() mutable {
        yieldToTheInterfaceThread();
        work();
        {
            const std::lock_guard<std::mutex> hold(finished->lock);
            finished->answers.push_back(std::move(done));
        }
        // A call posted to the receiver's thread; dropped if the receiver goes first.
        QMetaObject::invokeMethod(receiver, "changed", Qt::QueuedConnection);
    });
}

void ThreadPoolWork::finishAll()
{
    for (;;) {
        waitForPool(*pool_);
        {
            const std::lock_guard<std::mutex> hold(finished_->lock);
            if (finished_->answers.empty())
                return;
        }
        deliver();
    }
}

void ThreadPoolWork::deliver()
{
    std::vector<std::function<void()>> answers;
    {
        const std::lock_guard<std::mutex> hold(finished_->lock);
        answers.swap(finished_->answers);
    }
    for (std::function<void()>& answer : answers)
        answer();
}
