#include "io/midi_export.h"

#include "model/example_songs.h"
#include "support/outside_tool.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace midi_outside_tools_test {

namespace {

// The loudest 16-bit sample of a WAV file's data, 0 for silence; -1 when the file is no WAV.
int loudestSample(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    const qsizetype data = bytes.indexOf("data");
    if (!bytes.startsWith("RIFF") || data < 0)
        return -1;
    int loudest = 0;
    for (qsizetype i = data + 8; i + 1 < bytes.size(); i += 2) {
        const auto sample = std::int16_t(std::uint8_t(bytes[i]) | (std::uint8_t(bytes[i + 1]) << 8));
        loudest = std::max(loudest, std::abs(int(sample)));
    }
    return loudest;
}

}  // namespace

// The MIDI file of every example song, as the program writes it, played by a standard MIDI reader
// through a General MIDI SoundFont: it must read the file and make sound.
TEST(MidiOutsideTools, EveryExampleSongRendersToSound)
{
    const QString soundFont = QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2");
    if (!runOutsideTool(QStringLiteral("fluidsynth"), {QStringLiteral("--version")}) || !QFile::exists(soundFont))
        GTEST_SKIP() << "fluidsynth or a General MIDI SoundFont is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const ExampleSong& example : exampleSongs()) {
        const auto bytes = MidiExport::encode(loadExampleSong(example));
        ASSERT_TRUE(bytes);
        const QString base = dir.filePath(QFileInfo(example.assetPath).baseName());
        ASSERT_TRUE(MidiExport::save(base + QStringLiteral(".mid"), *bytes).ok);
        const auto run = runOutsideTool(QStringLiteral("fluidsynth"),
                                        {QStringLiteral("-ni"), QStringLiteral("-q"), QStringLiteral("-F"),
                                         base + QStringLiteral(".wav"), QStringLiteral("-r"), QStringLiteral("44100"),
                                         soundFont, base + QStringLiteral(".mid")});
        ASSERT_EQ(run->exitCode, 0) << run->output.toStdString();
        EXPECT_GT(loudestSample(base + QStringLiteral(".wav")), 1000) << example.title.toStdString();
    }
}

}  // namespace midi_outside_tools_test
