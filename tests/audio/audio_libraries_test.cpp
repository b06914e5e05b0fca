#include "audio/audio_libraries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace audio_libraries_test {

// The libraries are opened by the names the build found; a wrong name or a function missing in
// the installed version leaves the program without sound, with the reason in the error.
TEST(AudioLibraries, OpenWithEveryFunctionTheProgramCalls)
{
    QString error;
    const FluidSynthApi* fluid = fluidSynthApi(&error);
    ASSERT_NE(fluid, nullptr) << error.toStdString();
    const SdlAudioApi* sdl = sdlAudioApi(&error);
    ASSERT_NE(sdl, nullptr) << error.toStdString();
}

// The calls reach the library and come back with its answers: a setting it knows and one it does
// not, a SoundFont that is not there, and silence rendered over the buffer's old contents.
TEST(AudioLibraries, CallsReachTheSynthesizer)
{
    const FluidSynthApi* fluid = fluidSynthApi();
    ASSERT_NE(fluid, nullptr);
    fluid_settings_t* settings = fluid->new_fluid_settings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(fluid->fluid_settings_setnum(settings, "synth.sample-rate", 44100.0), FLUID_OK);
    EXPECT_EQ(fluid->fluid_settings_setint(settings, "synth.no-such-setting", 1), FLUID_FAILED);
    fluid_synth_t* synth = fluid->new_fluid_synth(settings);
    ASSERT_NE(synth, nullptr);
    EXPECT_EQ(fluid->fluid_synth_sfload(synth, "/no/such/file.sf2", 1), FLUID_FAILED);
    std::vector<float> left(64, 1.0f), right(64, 1.0f);
    EXPECT_EQ(fluid->fluid_synth_write_float(synth, 64, left.data(), 0, 1, right.data(), 0, 1), FLUID_OK);
    // Silence, give or take the effects' rounding noise.
    for (float sample : left)
        EXPECT_LT(std::abs(sample), 1e-6f);
    fluid->delete_fluid_synth(synth);
    fluid->delete_fluid_settings(settings);
}

}  // namespace audio_libraries_test
