#pragma once

#include "base/background_work.h"

#include <deque>

// Background work for tests: nothing runs until the test says so, on the test's own thread; or, when
// made immediate, each job runs at once, its answer delivered before start returns.
class FakeBackgroundWork : public BackgroundWork {
public:
    explicit FakeBackgroundWork(bool immediate = false) : immediate_(immediate) {}

    void start(std::function<void()> work, std::function<void()> done) override
    {
        if (immediate_) {
            work();
            done();
            return;
        }
        jobs_.push_back({std::move(work), std::move(done)});
    }

    int pending() const { return static_cast<int>(jobs_.size()); }

    // Runs the oldest job and delivers its answer; false when there was none.
    bool finishOne()
    {
        if (jobs_.empty())
            return false;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        job.work();
        job.done();
        return true;
    }

    void finishAll()
    {
        while (finishOne()) {
        }
    }

private:
    struct Job {
        std::function<void()> work;
        std::function<void()> done;
    };
    bool immediate_;
    std::deque<Job> jobs_;
};
