#pragma once

#include "audio/playback_events.h"

#include <cstdint>
#include <optional>
#include <vector>

class Synth;

// Renders one event list through one synthesizer in blocks of at most 512 frames; the events of a
// block are sent at its first frame. At the end of a loop it cuts every voice and goes back to the
// loop start. The mutes are read at every block.
class StreamRenderer {
public:
    struct Mutes {
        bool chords = false;
        bool ownNotes = false;
        bool metronome = false;
    };

    StreamRenderer(Synth& synth, std::vector<playback::SeqEvent> events, std::int64_t endFrame, double countInFrames,
                   Mutes mutes, std::optional<std::int64_t> loopStartFrame, int loopStartEventIndex);

    // At most n frames; fewer once a playback without loop reaches its end.
    std::vector<std::int16_t> renderFrames(std::int64_t n);

    bool isDone() const { return !loopStartFrame_ && frame_ >= endFrame_; }
    bool loops() const { return loopStartFrame_.has_value(); }
    std::int64_t framesRendered() const { return framesRendered_; }
    std::int64_t frame() const { return frame_; }
    Mutes& mutes() { return mutes_; }

    static constexpr int kBlock = 512;

private:
    Synth& synth_;
    std::vector<playback::SeqEvent> events_;
    std::int64_t endFrame_;
    double countInFrames_;
    Mutes mutes_;
    std::optional<std::int64_t> loopStartFrame_;
    int loopStartEventIndex_;
    std::int64_t frame_ = 0;
    size_t eventIndex_ = 0;
    std::int64_t framesRendered_ = 0;
};
