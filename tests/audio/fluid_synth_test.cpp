#include "audio/fluid_synth.h"

#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace fluid_synth_test {

namespace {

const QString kSoundFont = QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2");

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
