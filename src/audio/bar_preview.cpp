/*
 * Plays one bar as timed key presses and releases on the engine. play() ends the previous bar,
 * then at() runs each step at once or schedules it. held_ records the keys now sounding, so a
 * release goes out only for a held key and stop() knows what to silence.
 */
#include "audio/bar_preview.h"

#include "audio/audio_engine_port.h"

#include <algorithm>
#include <cmath>

BarPreview::BarPreview(AudioEnginePort& engine, Scheduler& scheduler) : engine_(engine), scheduler_(scheduler) {}

BarPreview::~BarPreview()
{
    stop();
}

void BarPreview::at(double ms, std::function<void()> action)
{
    const long long when = std::llround(ms);
    // A time that rounds to 0 ms runs inside play() itself, without a timer.
    if (when <= 0) {
        action();
        return;
    }
    timers_.push_back(scheduler_.after(Scheduler::Duration(when), std::move(action)));
}

void BarPreview::an(const std::vector<int>& keys, int velocity)
{
    for (int key : keys) {
        held_.insert(key);
        engine_.auditionNoteOn(key, velocity);
    }
}

void BarPreview::aus(const std::vector<int>& keys)
{
    for (int key : keys) {
        if (held_.erase(key) == 0)
            continue;
        engine_.auditionNoteOff(key);
    }
}

void BarPreview::play(int tempoBpm, const std::optional<QString>& chord, const std::vector<Note>& notes, double barBeats)
{
    stop();
    engine_.stopPreview();
    const double msPerBeat = 60000.0 / (tempoBpm > 0 ? tempoBpm : 120);
    if (chord && !chord->trimmed().isEmpty()) {
        const std::vector<int> keys = engine_.chordPreviewKeys(*chord);
        if (!keys.empty()) {
            an(keys, 78);
            at(barBeats * msPerBeat, [this, keys] { aus(keys); });
        }
    }
    for (const Note& note : notes) {
        if (note.isRest || !note.pitchMidi || !(note.startBeat < barBeats))
            continue;
        // Cut at the bar's end: in 4 beats at tempo 120, a 2-beat note from beat 3 sounds from
        // 1500 to 2000 ms.
        const double length = note.lengthBeats > 0 ? std::min(note.lengthBeats, barBeats - note.startBeat) : 0.5;
        const int key = *note.pitchMidi;
        at(note.startBeat * msPerBeat, [this, key] { an({key}, 100); });
        at((note.startBeat + length) * msPerBeat, [this, key] { aus({key}); });
    }
}

void BarPreview::stop()
{
    // Timers go first, so no pending press can follow the releases.
    timers_.clear();
    aus(std::vector<int>(held_.begin(), held_.end()));
    held_.clear();
}
