/*
 * Turns a list of timed note events into PCM by driving a synthesizer block by block. renderFrames
 * continues where the last call stopped: it sends the events that fall into the next block,
 * renders it and moves on, jumping back at the end of a loop. The events must be sorted by frame,
 * since one index walks through them.
 */
#include "audio/stream_renderer.h"

#include "audio/synth.h"

#include <algorithm>

using playback::SeqEvent;

StreamRenderer::StreamRenderer(Synth& synth, std::vector<SeqEvent> events, std::int64_t endFrame, double countInFrames,
                               Mutes mutes, std::optional<std::int64_t> loopStartFrame, int loopStartEventIndex)
    : synth_(synth),
      events_(std::move(events)),
      endFrame_(endFrame),
      countInFrames_(countInFrames),
      mutes_(mutes),
      loopStartFrame_(loopStartFrame),
      loopStartEventIndex_(loopStartEventIndex)
{
    // The synthesizer is passed in from outside and may still have voices sounding.
    synth_.allNotesOff(true);
}

std::vector<std::int16_t> StreamRenderer::renderFrames(std::int64_t n)
{
    std::vector<std::int16_t> out;
    if (n < 1)
        return out;
    out.reserve(size_t(n));
    std::int64_t remaining = n;
    while (remaining > 0) {
        if (frame_ >= endFrame_) {
            if (!loopStartFrame_)
                break;
            // A loop too short to hold one frame would never advance.
            if (*loopStartFrame_ >= endFrame_)
                break;
            synth_.allNotesOff(true);
            frame_ = *loopStartFrame_;
            // Kept between 0 and the event count; at the count, the loop plays no events.
            eventIndex_ = size_t(std::clamp(loopStartEventIndex_, 0, int(events_.size())));
        }
        // The block also stops at the end: at frame 44000 of 44100, with 1000 still wanted, it is
        // 100 frames, so a loop turns on the exact frame.
        const std::int64_t count = std::min({remaining, std::int64_t(kBlock), endFrame_ - frame_});
        while (eventIndex_ < events_.size() && events_[eventIndex_].frame < frame_ + count) {
            const SeqEvent& e = events_[eventIndex_++];
            // Note-offs pass whatever the mutes say, so a note begun before its channel was muted
            // still ends.
            if (!e.on) {
                synth_.noteOff(e.channel, e.key);
                continue;
            }
            // Clicks before countInFrames_ sound even with the metronome muted.
            const bool muted = (e.channel == playback::kChordChannel && mutes_.chords) ||
                               (e.channel == playback::kMelodyChannel && mutes_.ownNotes) ||
                               (e.channel == playback::kClickChannel && mutes_.metronome &&
                                double(e.frame) >= countInFrames_);
            if (!muted)
                synth_.noteOn(e.channel, e.key, e.velocity);
        }
        const size_t at = out.size();
        out.resize(at + size_t(count));
        synth_.render(out.data() + at, int(count));
        frame_ += count;
        // Grows across loops, whereas frame_ jumps back.
        framesRendered_ += count;
        remaining -= count;
    }
    return out;
}
