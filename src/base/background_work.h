#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QObject;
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

// The program's: a pool of its own. Destroying it waits for the work still running; answers not yet
// delivered then go with it.
class ThreadPoolWork : public BackgroundWork {
public:
    ThreadPoolWork();
    ~ThreadPoolWork() override;
    ThreadPoolWork(const ThreadPoolWork&) = delete;
    ThreadPoolWork& operator=(const ThreadPoolWork&) = delete;

    void start(std::function<void()> work, std::function<void()> done) override;

private:
    // Lives on the starting thread and receives the answers; it outlives the pool's threads.
    std::unique_ptr<QObject> receiver_;
    std::unique_ptr<QThreadPool> pool_;
};
