#pragma once

#include "base/scheduler.h"

#include <atomic>
#include <map>
#include <memory>

// A scheduler for tests: time stands still until advance() moves it; due timers then run in
// order of their due time (ties in order of creation).
class FakeScheduler : public Scheduler {
public:
    Handle after(Duration delay, std::function<void()> fn) override { return add(delay, Duration(0), std::move(fn)); }
    Handle every(Duration interval, std::function<void()> fn) override
    {
        return add(interval, interval.count() > 0 ? interval : Duration(1), std::move(fn));
    }
    Duration now() const override { return now_.load(); }

    // Moves the clock forward, firing everything that falls due on the way.
    void advance(Duration by)
    {
        const Duration target = now_.load() + by;
        while (true) {
            auto it = timers_.begin();
            if (it == timers_.end() || it->first.first > target)
                break;
            auto key = it->first;
            auto entry = it->second;
            timers_.erase(it);
            now_ = key.first;
            if (entry->interval.count() > 0 && !entry->cancelled)
                timers_.emplace(std::make_pair(now_.load() + entry->interval, nextSeq_++), entry);
            if (!entry->cancelled)
                entry->fn();
        }
        now_ = target;
    }

    // Runs what is due now (zero-delay callbacks).
    void flush() { advance(Duration(0)); }

    int pendingCount() const
    {
        int n = 0;
        for (const auto& [key, entry] : timers_)
            n += entry->cancelled ? 0 : 1;
        return n;
    }

private:
    struct Entry {
        Duration interval;
        std::function<void()> fn;
        bool cancelled = false;
    };

    Handle add(Duration delay, Duration interval, std::function<void()> fn)
    {
        auto entry = std::make_shared<Entry>(Entry{interval, std::move(fn)});
        timers_.emplace(std::make_pair(now_.load() + delay, nextSeq_++), entry);
        std::weak_ptr<Entry> weak = entry;
        return Handle([weak] {
            if (auto e = weak.lock())
                e->cancelled = true;
        });
    }

    // Read by the threads of real MIDI libraries in the tests that drive them.
    std::atomic<Duration> now_{Duration(0)};
    long long nextSeq_ = 0;
    std::map<std::pair<Duration, long long>, std::shared_ptr<Entry>> timers_;
};
