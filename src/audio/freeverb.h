#pragma once

#include <array>
#include <cstddef>
#include <vector>

// A stereo Schroeder–Moorer reverb of eight damped comb filters and four all-pass filters per
// channel (the classic public-domain Freeverb design), tuned for 44,100 Hz.
class Freeverb {
public:
    Freeverb();
    // room size, damp and wet each 0 … 1; freeze stays off.
    void set(double roomSize, double damp, double wet);
    void reset();
    // Processes interleaved stereo in place.
    void process(float* interleaved, int frames);

private:
    struct Comb {
        std::vector<float> buffer;
        std::size_t index = 0;
        float store = 0.0f;
        float process(float input, float feedback, float damp1, float damp2);
    };
    struct Allpass {
        std::vector<float> buffer;
        std::size_t index = 0;
        float process(float input);
    };
    std::array<Comb, 8> combL_, combR_;
    std::array<Allpass, 4> allL_, allR_;
    float feedback_ = 0.0f;
    float damp1_ = 0.0f;
    float damp2_ = 1.0f;
    float wet_ = 0.0f;
};
