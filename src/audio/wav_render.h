#pragma once

#include "audio/playback_events.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

class Synth;

// The WAV file image of 16-bit mono PCM at 44,100 Hz: the 44-byte RIFF header, then the samples.
QByteArray wavFromPcm(const QByteArray& pcm);

// Renders an event list offline in blocks of 512 frames while the block start lies before the last
// event's frame plus a two-second tail; no mutes apply. Runs in steps so the caller can hand the
// event loop back between them.
class WavRender {
public:
    static constexpr int kBlock = 512;

    // Cuts every voice of the synthesizer first.
    WavRender(Synth& synth, std::vector<playback::SeqEvent> events);

    // Renders up to `blocks` blocks; true once everything is rendered (the voices are cut then).
    bool step(int blocks);
    bool done() const { return done_; }
    // The samples so far, as little-endian bytes.
    const QByteArray& pcm() const { return pcm_; }
    std::int64_t totalBlocks() const { return totalBlocks_; }

private:
    Synth& synth_;
    std::vector<playback::SeqEvent> events_;
    size_t eventIndex_ = 0;
    std::int64_t block_ = 0;
    std::int64_t totalBlocks_ = 0;
    bool done_ = false;
    QByteArray pcm_;
    std::vector<std::int16_t> buffer_;
};
