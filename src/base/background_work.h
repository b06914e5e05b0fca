#pragma once

#include "base/observable.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QThreadPool;

// Work that may take longer than a frame (a whole song's analysis) runs here, off the interface
// thread. Its answer comes back on the thread that started it, from that thread's event loop, never
// through a wait; whoever started it checks there whether the answer is still wanted.
class BackgroundWork {
public:
    virtual ~BackgroundWork() = default;

    // Runs work elsewhere, then done on the starting thread. The work must touch nothing that the
    // starting thread changes meanwhile: it gets its own copies.
    virtual void start(std::function<void()> work, std::function<void()> done) = 0;

    // The same with a result: done receives what work returned.
    template <typename T, typename Work, typename Done>
    void run(Work work, Done done)
    {
        auto slot = std::make_shared<std::optional<T>>();
        start([slot, work = std::move(work)]() mutable { slot->emplace(work()); },
              [slot, done = std::move(done)]() mutable { done(std::move(**slot)); });
    }
};

// Starts work on one of the pool's threads. Everything this thread did before is done for the work,
// as Qt's pool promises; the pool keeps that promise with a lock of Qt's own library, which
// ThreadSanitizer sees only when Qt itself is built with it, so a build with the sanitizer tells it
// of the hand-over here. Every start of the program's work on a pool goes through this.
void startOnPool(QThreadPool& pool, std::function<void()> work);
// Waits until all work started on the pool has run and gone; everything it did is then done for this
// thread, for ThreadSanitizer too.
void waitForPool(QThreadPool& pool);

// The program's: a pool of its own, whose threads run below the interface thread's priority, so that
// the window never waits for a processor they hold. Destroying it waits for the work still running;
// answers not yet delivered then go with it.
class ThreadPoolWork : public BackgroundWork {
public:
    ThreadPoolWork();
    ~ThreadPoolWork() override;
    ThreadPoolWork(const ThreadPoolWork&) = delete;
    ThreadPoolWork& operator=(const ThreadPoolWork&) = delete;

    void start(std::function<void()> work, std::function<void()> done) override;

    // Waits for all work started so far, and for what its answers start, delivering each answer here
    // at once: for the end of a run, so that an answer still wanted then (a crash backup's text on its
    // way to the disk) is not lost with the pool. Those not wanted any more find their asker gone, as
    // answers may at any time.
    void finishAll();

private:
    // The answers whose work has finished, waiting for the starting thread under a lock of the
    // program's own.
    struct Finished;

    void deliver();

    std::shared_ptr<Finished> finished_;
    // Lives on the starting thread, which it calls by name when answers wait: the call carries
    // nothing, so nothing made on a pool thread reaches the starting thread but through the lock.
    // It outlives the pool's threads.
    std::unique_ptr<Observable> receiver_;
    std::unique_ptr<QThreadPool> pool_;
};
