/*
 * Mixes each stereo frame down to one input, runs it through eight parallel combs per side, sends
 * their sum through four all-passes in series and blends the result with the dry signal. Buffers
 * and comb stores carry over between process() calls, so consecutive blocks join without a break.
 * set() changes only the coefficients and leaves a sounding tail in place; reset() silences it.
 */
#include "audio/freeverb.h"

#include <algorithm>

namespace {

// Delay lengths in samples: 1116 is about 25.3 ms at 44,100 Hz. The right side's lines are each 23
// samples longer, which makes the two sides differ although their input is the same.
constexpr int kCombTuning[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int kAllpassTuning[4] = {556, 441, 341, 225};
constexpr int kStereoSpread = 23;
constexpr float kFixedGain = 0.015f;
constexpr float kAllpassFeedback = 0.5f;

}  // namespace

float Freeverb::Comb::process(float input, float feedback, float damp1, float damp2)
{
    // The slot is read before it is overwritten, so the delay equals the buffer's length.
    const float output = buffer[index];
    // A one-pole low-pass inside the feedback loop: the two factors add up to 1, and a larger
    // damp1 makes the high frequencies die away sooner.
    store = output * damp2 + store * damp1;
    buffer[index] = input + store * feedback;
    if (++index >= buffer.size())
        index = 0;
    return output;
}

float Freeverb::Allpass::process(float input)
{
    const float buffered = buffer[index];
    buffer[index] = input + buffered * kAllpassFeedback;
    if (++index >= buffer.size())
        index = 0;
    return buffered - input;
}

Freeverb::Freeverb()
{
    for (int i = 0; i < 8; ++i) {
        combL_[size_t(i)].buffer.assign(size_t(kCombTuning[i]), 0.0f);
        combR_[size_t(i)].buffer.assign(size_t(kCombTuning[i] + kStereoSpread), 0.0f);
    }
    for (int i = 0; i < 4; ++i) {
        allL_[size_t(i)].buffer.assign(size_t(kAllpassTuning[i]), 0.0f);
        allR_[size_t(i)].buffer.assign(size_t(kAllpassTuning[i] + kStereoSpread), 0.0f);
    }
    set(0.5, 0.5, 0.3);
}

void Freeverb::set(double roomSize, double damp, double wet)
{
    // Maps 0 … 1 to a feedback of 0.7 … 0.98; a room size of 0.5 gives 0.84. Staying below 1 is
    // what lets the tail decay.
    feedback_ = float(std::clamp(roomSize, 0.0, 1.0) * 0.28 + 0.7);
    damp1_ = float(std::clamp(damp, 0.0, 1.0) * 0.4);
    damp2_ = 1.0f - damp1_;
    wet_ = float(std::clamp(wet, 0.0, 1.0));
}

void Freeverb::reset()
{
    for (auto* combs : {&combL_, &combR_})
        for (Comb& c : *combs) {
            // The index can stay where it is, since every slot now holds the same zero.
            std::fill(c.buffer.begin(), c.buffer.end(), 0.0f);
            c.store = 0.0f;
        }
    for (auto* alls : {&allL_, &allR_})
        for (Allpass& a : *alls)
            std::fill(a.buffer.begin(), a.buffer.end(), 0.0f);
}

void Freeverb::process(float* interleaved, int frames)
{
    for (int i = 0; i < frames; ++i) {
        float& l = interleaved[2 * i];
        float& r = interleaved[2 * i + 1];
        const float input = (l + r) * kFixedGain;
        float outL = 0.0f;
        float outR = 0.0f;
        for (int c = 0; c < 8; ++c) {
            outL += combL_[size_t(c)].process(input, feedback_, damp1_, damp2_);
            outR += combR_[size_t(c)].process(input, feedback_, damp1_, damp2_);
        }
        for (int a = 0; a < 4; ++a) {
            outL = allL_[size_t(a)].process(outL);
            outR = allR_[size_t(a)].process(outR);
        }
        // The wet level blends the reverberated signal over the dry one.
        l = l * (1.0f - wet_) + outL * 3.0f * wet_;
        r = r * (1.0f - wet_) + outR * 3.0f * wet_;
    }
}
