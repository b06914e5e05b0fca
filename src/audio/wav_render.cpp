/*
 * Plays note events through a synthesizer into PCM bytes, and puts a WAV header before such bytes.
 * The constructor fixes the number of blocks; step calls then send events and append samples until
 * it is reached. The synthesizer is held by reference and must outlive the render.
 */
#include "audio/wav_render.h"

#include "audio/synth.h"

#include <QtEndian>

#include <algorithm>

namespace {

void putU32(char* at, std::uint32_t v)
{
    qToLittleEndian<quint32>(v, at);
}

void putU16(char* at, std::uint16_t v)
{
    qToLittleEndian<quint16>(v, at);
}

}  // namespace

QByteArray wavFromPcm(const QByteArray& pcm)
{
    QByteArray wav(44, '\0');
    char* h = wav.data();
    const auto length = std::uint32_t(pcm.size());
    std::copy_n("RIFF", 4, h);
    // The RIFF size leaves out the first 8 bytes of the file: 44 - 8 = 36, plus the samples.
    putU32(h + 4, length + 36);
    std::copy_n("WAVE", 4, h + 8);
    std::copy_n("fmt ", 4, h + 12);
    putU32(h + 16, 16);
    putU16(h + 20, 1);
    putU16(h + 22, 1);
    putU32(h + 24, 44100);
    putU32(h + 28, 88200);
    putU16(h + 32, 2);
    putU16(h + 34, 16);
    std::copy_n("data", 4, h + 36);
    putU32(h + 40, length);
    wav.append(pcm);
    return wav;
}

WavRender::WavRender(Synth& synth, std::vector<playback::SeqEvent> events)
    : synth_(synth), events_(std::move(events)), buffer_(kBlock)
{
    // The last entry counts as the latest, so the events must come sorted by frame.
    const std::int64_t last = events_.empty() ? 0 : events_.back().frame;
    const std::int64_t end = std::min(last + playback::kTailFrames, playback::kMaxTimelineFrames);
    // Rounds up to whole blocks: an end of 513 gives (513 + 511) / 512 = 2.
    totalBlocks_ = end <= 0 ? 0 : (end + kBlock - 1) / kBlock;
    pcm_.reserve(qsizetype(totalBlocks_ * kBlock * 2));
    synth_.allNotesOff(true);
    if (totalBlocks_ == 0) {
        done_ = true;
    }
}

bool WavRender::step(int blocks)
{
    for (int k = 0; k < blocks && !done_; ++k) {
        const std::int64_t blockEnd = (block_ + 1) * kBlock;
        // Events take effect at the start of their block: one at frame 700 is sent before frame
        // 512 is rendered.
        while (eventIndex_ < events_.size() && events_[eventIndex_].frame < blockEnd) {
            const playback::SeqEvent& e = events_[eventIndex_++];
            if (e.on)
                synth_.noteOn(e.channel, e.key, e.velocity);
            else
                synth_.noteOff(e.channel, e.key);
        }
        synth_.render(buffer_.data(), kBlock);
        const qsizetype at = pcm_.size();
        pcm_.resize(at + kBlock * 2);
        char* out = pcm_.data() + at;
        for (int i = 0; i < kBlock; ++i)
            qToLittleEndian<qint16>(buffer_[size_t(i)], out + 2 * i);
        if (++block_ >= totalBlocks_) {
            done_ = true;
            synth_.allNotesOff(true);
        }
    }
    return done_;
}
