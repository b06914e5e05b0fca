#pragma once

#include "base/scheduler.h"
#include "model/note.h"

#include <QString>

#include <list>
#include <optional>
#include <set>
#include <vector>

class AudioEnginePort;

// One bar heard on the audition channel: its chord held for the bar and its own notes at their
// beats, each sound a one-shot timer. A new bar preview ends the one before.
class BarPreview {
public:
    BarPreview(AudioEnginePort& engine, Scheduler& scheduler);
    ~BarPreview();
    BarPreview(const BarPreview&) = delete;
    BarPreview& operator=(const BarPreview&) = delete;

    // A tempo of 0 or less counts as 120; notes at or past barBeats are not heard.
    void play(int tempoBpm, const std::optional<QString>& chord, const std::vector<Note>& notes, double barBeats);
    // Cancels what is pending and releases what sounds.
    void stop();

    const std::set<int>& heldKeys() const { return held_; }
    int pendingTimers() const { return int(timers_.size()); }

private:
    void at(double ms, std::function<void()> action);
    void an(const std::vector<int>& keys, int velocity);
    void aus(const std::vector<int>& keys);

    AudioEnginePort& engine_;
    Scheduler& scheduler_;
    std::list<Scheduler::Handle> timers_;
    std::set<int> held_;
};
