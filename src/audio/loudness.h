#pragma once

#include <cmath>

// The level the program plays and exports at. At FluidSynth's own gain a full arrangement (a sung
// melody over chords) peaks near -21 dBFS, where a musician turns the volume all the way up; this
// gain brings the example songs' peaks to about -3 dBFS. Playback and the WAV export render through
// the same synthesizer output, so both sound at this one level.
inline constexpr float kSynthGain = 8.0f;

// Leaves the signal alone up to -6 dBFS; above that it bends smoothly towards full scale and never
// reaches it, so a dense passage, or streams played together, is never clipped.
inline float softLimit(float x)
{
    constexpr float knee = 0.5f;
    const float a = std::fabs(x);
    if (a <= knee)
        return x;
    return std::copysign(knee + (1.0f - knee) * std::tanh((a - knee) / (1.0f - knee)), x);
}
