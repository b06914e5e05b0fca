#include "audio/audio_libraries.h"
#include "audio/fluid_synth.h"
#include "audio/loudness.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace fluid_synth_test {

const QString kSoundFont = QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2");

// Fourteen keys over four octaves at full strength on the chord and melody channels: a big voicing
// with its melody, struck at once.
constexpr std::array<int, 14> kDenseChord{36, 43, 48, 52, 55, 60, 64, 67, 72, 76, 79, 84, 40, 47};
constexpr int kFrames = 44100;

// The loudest sample of the chord as the synthesizer itself renders it, before the program raises
// and bends it: what the program's gain makes of the chord's raw peak.
float rawPeak(const FluidSynthApi& fluid)
{
    fluid_settings_t* settings = fluid.new_fluid_settings();
    fluid.fluid_settings_setnum(settings, "synth.sample-rate", 44100.0);
    fluid.fluid_settings_setint(settings, "synth.polyphony", 64);
    fluid_synth_t* synth = fluid.new_fluid_synth(settings);
    float peak = 0.0f;
    if (fluid.fluid_synth_sfload(synth, QFile::encodeName(kSoundFont).constData(), 1) != FLUID_FAILED) {
        // Every channel but the drums' starts on the grand piano.
        for (size_t k = 0; k < kDenseChord.size(); ++k)
            fluid.fluid_synth_noteon(synth, int(k % 2), kDenseChord[k], 127);
        std::vector<float> left(kFrames), right(kFrames);
        fluid.fluid_synth_write_float(synth, kFrames, left.data(), 0, 1, right.data(), 0, 1);
        for (int i = 0; i < kFrames; ++i)
            peak = std::max(peak, std::abs((left[size_t(i)] + right[size_t(i)]) * 0.5f));
    }
    fluid.delete_fluid_synth(synth);
    fluid.delete_fluid_settings(settings);
    return peak;
}

// The program's gain takes a dense chord past full scale; the soft limit must come after the gain,
// so the 16-bit samples bend below full scale. Bent before the gain, the peak would be raised past
// what 16 bits hold and the samples would wrap round to the other sign.
TEST(FluidSynth, ALoudDenseChordAtTheProgramsGainBendsBelowFullScaleAndNeverWraps)
{
    if (!QFile::exists(kSoundFont))
        GTEST_SKIP() << "run scripts/setup.sh: the General MIDI SoundFont is missing";
    QString error;
    const FluidSynthApi* fluid = fluidSynthApi(&error);
    ASSERT_NE(fluid, nullptr) << error.toStdString();
    // The chord really is louder than full scale once raised by the gain.
    EXPECT_GT(rawPeak(*fluid) * kSynthGain, 1.2f);

    FluidSynthBankLoader loader(kSoundFont);
    const std::unique_ptr<SynthBank> bank = loader.load(&error);
    ASSERT_TRUE(bank) << error.toStdString();
    const std::unique_ptr<Synth> synth = bank->makeSynth();
    ASSERT_TRUE(synth);
    const int piano = presetIndexForPatch(synth->presets(), 0);
    synth->selectPreset(0, piano);
    synth->selectPreset(1, piano);
    for (size_t k = 0; k < kDenseChord.size(); ++k)
        synth->noteOn(int(k % 2), kDenseChord[k], 127);
    std::vector<std::int16_t> out(kFrames);
    synth->render(out.data(), kFrames);

    int peak = 0;
    int widestStep = 0;
    for (int i = 0; i < kFrames; ++i) {
        peak = std::max(peak, std::abs(int(out[size_t(i)])));
        if (i > 0)
            widestStep = std::max(widestStep, std::abs(int(out[size_t(i)]) - int(out[size_t(i - 1)])));
    }
    // A wrapped sample jumps by nearly 65,536 from its neighbour; a piano chord moves by a fraction of
    // full scale from one sample to the next.
    EXPECT_LT(widestStep, 32768);
    // Above the bend's knee at -6 dBFS, and below full scale.
    EXPECT_GT(peak, 16384);
    EXPECT_LT(peak, 32767);
}

namespace {

// A middle C on the piano for a tenth of a second, from a synth that has played nothing yet.
std::vector<std::int16_t> middleC(Synth& synth)
{
    synth.selectPreset(0, 0);
    synth.noteOn(0, 60, 100);
    std::vector<std::int16_t> out(4410);
    synth.render(out.data(), int(out.size()));
    synth.allNotesOff(true, std::nullopt);
    return out;
}

bool audible(const std::vector<std::int16_t>& samples)
{
    for (const std::int16_t s : samples)
        if (s > 100 || s < -100)
            return true;
    return false;
}

}  // namespace

// The synths of a bank play from one reading of the file. Each sounds as a synth of a bank of its
// own, however many of them there are and in whichever order they and the bank go: the file goes
// with the last of them.
TEST(FluidSynthBank, ItsSynthsSoundAlikeWhicheverOfThemAndTheBankGoFirst)
{
    if (!QFileInfo(kSoundFont).isFile())
        GTEST_SKIP() << "needs the timgm6mb-soundfont package (scripts/setup.sh installs it)";
    FluidSynthBankLoader loader(kSoundFont);
    QString error;
    std::unique_ptr<SynthBank> alone = loader.load(&error);
    ASSERT_TRUE(alone) << error.toStdString();
    const std::vector<std::int16_t> reference = middleC(*alone->makeSynth());
    ASSERT_TRUE(audible(reference));

    std::unique_ptr<SynthBank> bank = loader.load(&error);
    ASSERT_TRUE(bank) << error.toStdString();
    std::unique_ptr<Synth> first = bank->makeSynth();  // the one that read the file
    std::unique_ptr<Synth> second = bank->makeSynth();
    std::unique_ptr<Synth> third = bank->makeSynth();
    std::unique_ptr<Synth> fourth = bank->makeSynth();
    ASSERT_TRUE(first && second && third && fourth);
    EXPECT_EQ(first->presets().size(), second->presets().size());
    EXPECT_EQ(middleC(*second), reference);

    first.reset();
    EXPECT_EQ(middleC(*third), reference) << "the file outlives the synth that read it";
    std::unique_ptr<Synth> later = bank->makeSynth();
    ASSERT_TRUE(later);
    EXPECT_EQ(middleC(*later), reference) << "a synth made after the first has gone";

    bank.reset();
    second.reset();
    EXPECT_EQ(middleC(*fourth), reference) << "the synths outlive their bank";
    later.reset();
    third.reset();
}

}  // namespace fluid_synth_test
