/*
 * Drives StreamMixer without an audio device by calling mix directly and looking at the samples it
 * writes. Streams are created, filled with constant 16-bit samples and played, which yields a
 * handle; time moves on only as frames are mixed, so the consumed time can be checked to the
 * frame. The tests cover buffering and the end of a stream, grouped starts with the soft limit
 * near full scale, and the reverb tail.
 */
#include "audio/stream_mixer.h"

#include <gtest/gtest.h>

#include <vector>

namespace stream_mixer_test {

// Left channel of `frames` mixed frames; without reverb both channels carry the same.
std::vector<float> left(StreamMixer& mixer, int frames, bool sameOnBothSides = true)
{
    // Samples are interleaved, left at 2 * i and right at 2 * i + 1. Calling this also moves the
    // mixer on by that many frames, so successive calls see successive stretches of sound.
    std::vector<float> stereo(size_t(2 * frames));
    mixer.mix(stereo.data(), frames);
    std::vector<float> l;
    for (int i = 0; i < frames; ++i) {
        if (sameOnBothSides) {
            EXPECT_EQ(stereo[size_t(2 * i)], stereo[size_t(2 * i + 1)]);
        }
        l.push_back(stereo[size_t(2 * i)]);
    }
    return l;
}

std::vector<std::int16_t> constant(int count, std::int16_t value)
{
    return std::vector<std::int16_t>(size_t(count), value);
}

TEST(StreamMixer, AStreamWaitsForItsBufferingTimeThenPlaysAndEnds)
{
    StreamMixer mixer;
    // Zero is the id that means no stream.
    EXPECT_EQ(mixer.createStream(0.01, {}), 0u);  // not running yet
    ASSERT_FALSE(mixer.init(512));
    // 0.01 s is 441 frames: 200 queued do not start it, 500 do.
    const auto stream = mixer.createStream(0.01, {});
    ASSERT_NE(stream, 0u);
    auto samples = constant(200, 16384);
    ASSERT_TRUE(mixer.addData(stream, samples.data(), 200));
    const auto handle = mixer.play(stream, false, 0.5f);
    EXPECT_EQ(left(mixer, 100), std::vector<float>(100, 0.0f));
    // Frames mixed while the stream still buffers are silent and use up none of its data.
    EXPECT_EQ(mixer.timeConsumed(stream), 0.0);
    samples = constant(300, 16384);
    ASSERT_TRUE(mixer.addData(stream, samples.data(), 300));
    // 16384 / 32768 at volume 0.5.
    EXPECT_EQ(left(mixer, 100), std::vector<float>(100, 0.25f));
    EXPECT_DOUBLE_EQ(*mixer.timeConsumed(stream), 100.0 / 44100);

    mixer.endData(stream);
    EXPECT_FALSE(mixer.addData(stream, samples.data(), 1));
    const std::vector<float> rest = left(mixer, 500);  // 400 remain, then silence
    EXPECT_EQ(rest[399], 0.25f);
    EXPECT_EQ(rest[400], 0.0f);
    // The handle dies with the sound, but the stream keeps answering for its consumed time until
    // it is disposed.
    EXPECT_FALSE(mixer.valid(handle));
    EXPECT_DOUBLE_EQ(*mixer.timeConsumed(stream), 500.0 / 44100);
    // Counts 100 + 400 frames of real data; neither the silence before the start nor that after
    // the end adds to it.
    EXPECT_EQ(mixer.streamSamplesMixed(), 500);

    mixer.disposeStream(stream);
    EXPECT_FALSE(mixer.timeConsumed(stream));
}

TEST(StreamMixer, AVoiceGroupStartsItsHandlesOnTheSameFrameAndMixesThemBelowFullScale)
{
    StreamMixer mixer;
    ASSERT_FALSE(mixer.init(512));
    const auto a = mixer.createStream(0.0, {});
    const auto b = mixer.createStream(0.0, {});
    auto loud = constant(1000, 30000);
    mixer.addData(a, loud.data(), 1000);
    mixer.addData(b, loud.data(), 1000);
    // Both start paused, so the ten silent frames below consume nothing and the group can release
    // them together.
    const auto ha = mixer.play(a, true, 1.0f);
    const auto hb = mixer.play(b, true, 0.0f);
    EXPECT_EQ(left(mixer, 10), std::vector<float>(10, 0.0f));
    const auto group = mixer.createVoiceGroup();
    ASSERT_GE(group, 1u);
    mixer.addToGroup(group, ha);
    mixer.addToGroup(group, hb);
    mixer.unpauseGroup(group);
    EXPECT_EQ(mixer.timeConsumed(a), mixer.timeConsumed(b));
    // b is silent at volume 0; a alone, at 0.9155 of full scale, lies above the -6 dBFS knee and is
    // bent to 0.5 + 0.5 * tanh((0.9155 - 0.5) / 0.5) = 0.8405.
    EXPECT_NEAR(left(mixer, 1)[0], 0.8405f, 0.001f);
    // The sum is now about 1.831, bent to 0.5 + 0.5 * tanh((1.831 - 0.5) / 0.5), roughly 0.995.
    mixer.setVolume(hb, 1.0f);
    // Two loud streams are bent just below full scale, never clipped.
    const float both = left(mixer, 1)[0];
    EXPECT_GT(both, 0.98f);
    EXPECT_LT(both, 1.0f);
    // Two single frames were mixed since the start; b moved along even while its volume was 0,
    // which keeps the pair in step.
    EXPECT_DOUBLE_EQ(*mixer.timeConsumed(a), 2.0 / 44100);
    EXPECT_DOUBLE_EQ(*mixer.timeConsumed(b), 2.0 / 44100);
    mixer.stop(ha);
    EXPECT_FALSE(mixer.valid(ha));
    EXPECT_TRUE(mixer.valid(hb));
    mixer.shutdown();
    EXPECT_FALSE(mixer.valid(hb));
}

TEST(StreamMixer, ReverbLeavesATailAfterTheSoundWhenOn)
{
    for (const bool on : {false, true}) {
        StreamMixer mixer;
        ASSERT_FALSE(mixer.init(512));
        mixer.setReverb(on, 0.8, 0.2, 0.5);
        const auto stream = mixer.createStream(0.0, {});
        auto burst = constant(2000, 20000);
        mixer.addData(stream, burst.data(), 2000);
        mixer.endData(stream);
        mixer.play(stream, false, 1.0f);
        // Uses up the burst exactly, so whatever sounds in the next 4000 frames is reverb. The
        // check for equal channels is off with reverb, which may make them differ.
        left(mixer, 2000, !on);
        float tail = 0.0f;
        for (float v : left(mixer, 4000, !on))
            tail = std::max(tail, std::abs(v));
        if (on) {
            EXPECT_GT(tail, 0.001f);
        } else {
            EXPECT_EQ(tail, 0.0f);
        }
    }
}

}  // namespace stream_mixer_test
