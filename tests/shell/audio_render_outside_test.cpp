#include "audio/audio_engine.h"
#include "audio/fake_native_output.h"
#include "audio/fluid_synth.h"
#include "base/fake_scheduler.h"
#include "io/midi_export.h"
#include "model/bar_timing.h"
#include "model/example_songs.h"
#include "support/outside_tool.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace audio_render_outside_test {

const QString kSoundFont = QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2");

struct WavFacts {
    double seconds = -1.0;
    int loudest = -1;
};

// Length and loudest sample of a 16-bit WAV image, found through its "data" chunk.
WavFacts factsOf(const QByteArray& wav)
{
    const qsizetype data = wav.indexOf("data");
    if (!wav.startsWith("RIFF") || data < 0)
        return {};
    const quint16 channels = qFromLittleEndian<quint16>(wav.constData() + 22);
    const quint32 rate = qFromLittleEndian<quint32>(wav.constData() + 24);
    WavFacts f;
    f.loudest = 0;
    const qsizetype samples = (wav.size() - data - 8) / 2;
    for (qsizetype i = 0; i < samples; ++i)
        f.loudest = std::max(f.loudest, std::abs(int(qFromLittleEndian<qint16>(wav.constData() + data + 8 + 2 * i))));
    f.seconds = double(samples) / channels / rate;
    return f;
}

QByteArray renderWav(const Song& song)
{
    FakeScheduler scheduler;
    FakeOutputState out;
    AudioEngine engine(scheduler, std::make_unique<FluidSynthBankLoader>(kSoundFont),
                       std::make_unique<FakeNativeOutput>(out));
    engine.setSong(song);
    auto pending = engine.renderSongWav();
    while (!pending.isComplete())
        scheduler.flush();
    return pending.value()->value_or(QByteArray());
}

// The length of a MIDI file of the song as the synthesizer's command line renders it; none when the
// file could not be rendered.
std::optional<double> cliSeconds(const Song& song, const QString& base)
{
    const auto midi = MidiExport::encode(song);
    if (!midi || !MidiExport::save(base + QStringLiteral(".mid"), *midi).ok)
        return std::nullopt;
    const auto run = runOutsideTool(QStringLiteral("fluidsynth"),
                                    {QStringLiteral("-ni"), QStringLiteral("-q"), QStringLiteral("-F"),
                                     base + QStringLiteral(".wav"), QStringLiteral("-r"), QStringLiteral("44100"),
                                     kSoundFont, base + QStringLiteral(".mid")});
    if (!run || run->exitCode != 0)
        return std::nullopt;
    QFile file(base + QStringLiteral(".wav"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return factsOf(file.readAll()).seconds;
}

// Every example song rendered by the engine through the real synthesizer: sound, and as long as the
// song in stored order at its tempo plus the two-second tail. The same song's MIDI file rendered by
// the synthesizer's own command line holds as much music: the command line adds a release tail of its
// own, measured on a one-bar song of two seconds.
TEST(RenderOutside, ExampleSongsSoundForTheirLengthLikeTheirMidiFiles)
{
    if (!QFile::exists(kSoundFont))
        GTEST_SKIP() << "run scripts/setup.sh: the General MIDI SoundFont is missing";
    const bool haveCli = runOutsideTool(QStringLiteral("fluidsynth"), {QStringLiteral("--version")}).has_value();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    double cliTail = 0.0;
    if (haveCli) {
        Song oneBar;
        Bar bar;
        bar.chordBars.push_back(ChordBar{.startBeat = 0, .lengthBeats = 4, .chord = QStringLiteral("C")});
        oneBar.bars.push_back(std::make_shared<const Bar>(bar));
        const std::optional<double> calibration = cliSeconds(oneBar, dir.filePath(QStringLiteral("one-bar")));
        ASSERT_TRUE(calibration);
        cliTail = *calibration - 2.0;
        EXPECT_GE(cliTail, 0.0);
    }
    for (const ExampleSong& example : exampleSongs()) {
        const Song song = loadExampleSong(example);
        const QByteArray wav = renderWav(song);
        ASSERT_FALSE(wav.isEmpty()) << example.title.toStdString();
        const WavFacts ours = factsOf(wav);
        EXPECT_GT(ours.loudest, 1000) << example.title.toStdString();
        const double songSeconds = barStartBeat(song, int(song.bars.size())) * 60.0 / song.tempoBpm;
        EXPECT_NEAR(ours.seconds, songSeconds + 2.0, (songSeconds + 2.0) * 0.01) << example.title.toStdString();

        if (!haveCli)
            continue;
        const std::optional<double> theirs = cliSeconds(song, dir.filePath(QFileInfo(example.assetPath).baseName()));
        ASSERT_TRUE(theirs) << example.title.toStdString();
        EXPECT_NEAR(ours.seconds - 2.0, *theirs - cliTail, *theirs * 0.01) << example.title.toStdString();
    }
    if (!haveCli)
        GTEST_SKIP() << "the fluidsynth command line is missing: only the engine's own render was checked";
}

double dbfs(int sample)
{
    return 20.0 * std::log10(std::max(sample, 1) / 32768.0);
}

// A musician plays along with the example songs without turning the volume all the way up: their
// WAV files peak near -3 dBFS and never reach full scale, and playback streams the same level.
TEST(RenderOutside, ExampleSongsPlayAndExportLoudWithoutClipping)
{
    if (!QFile::exists(kSoundFont))
        GTEST_SKIP() << "run scripts/setup.sh: the General MIDI SoundFont is missing";
    int loudest = 0;
    for (const ExampleSong& example : exampleSongs()) {
        const WavFacts facts = factsOf(renderWav(loadExampleSong(example)));
        SCOPED_TRACE(example.title.toStdString() + " peaks at " + std::to_string(dbfs(facts.loudest)) + " dBFS");
        EXPECT_GE(dbfs(facts.loudest), -8.0);
        EXPECT_LT(facts.loudest, 32767);
        loudest = std::max(loudest, facts.loudest);
    }
    EXPECT_GE(dbfs(loudest), -4.5);
    EXPECT_LE(dbfs(loudest), -0.5);

    // The first eight seconds of the first example, played and exported: one level.
    const Song song = loadExampleSong(exampleSongs().front());
    const std::int64_t frames = 8 * 44100;
    const QByteArray wav = renderWav(song);
    const qsizetype data = wav.indexOf("data") + 8;
    int exported = 0;
    for (std::int64_t i = 0; i < frames; ++i)
        exported = std::max(exported, std::abs(int(qFromLittleEndian<qint16>(wav.constData() + data + 2 * i))));
    FakeScheduler scheduler;
    FakeOutputState out;
    AudioEngine engine(scheduler, std::make_unique<FluidSynthBankLoader>(kSoundFont),
                       std::make_unique<FakeNativeOutput>(out));
    engine.setSong(song);
    engine.play(false, 0.0);
    for (int step = 0; step < 40; ++step) {
        scheduler.advance(std::chrono::milliseconds(250));
        out.consume(11025);
    }
    // The song's stream is the longest: the clicks are off and nothing was previewed.
    const auto songStream = std::max_element(out.streams.begin(), out.streams.end(), [](const auto& a, const auto& b) {
        return a.second.data.size() < b.second.data.size();
    });
    ASSERT_NE(songStream, out.streams.end());
    const std::vector<std::int16_t>& played = songStream->second.data;
    ASSERT_GE(std::int64_t(played.size()), frames);
    int streamed = 0;
    for (std::int64_t i = 0; i < frames; ++i)
        streamed = std::max(streamed, std::abs(int(played[size_t(i)])));
    EXPECT_NEAR(dbfs(streamed), dbfs(exported), 1.5);
}

}  // namespace audio_render_outside_test
