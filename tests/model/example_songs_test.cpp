#include "model/example_songs.h"

#include <QFile>

#include <gtest/gtest.h>

#include "support/running_version.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace example_songs_test {

TEST(ExampleSongsTest, EveryExampleDecodes)
{
    const std::vector<ExampleSong>& examples = exampleSongs();
    ASSERT_EQ(examples.size(), 4u);
    EXPECT_EQ(examples[0].title, "Amazing Grace");
    EXPECT_EQ(examples[0].assetPath, "assets/examples/amazing_grace.vrn");
    EXPECT_EQ(examples[2].title, "Hava Nagila");
    EXPECT_EQ(examples[2].assetPath, "assets/examples/hava_nagila.vrn");
    EXPECT_EQ(examples[3].title, "When the Saints Go Marching In");
    for (const ExampleSong& example : examples) {
        SCOPED_TRACE(example.title.toStdString());
        Song song;
        try {
            song = loadExampleSong(example);
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
            continue;
        }
        EXPECT_EQ(song.title, example.title);
        ASSERT_GE(song.bars.size(), 8u);
        bool hasChords = false;
        bool hasNotes = false;
        bool hasLyrics = false;
        for (const BarPtr& bar : song.bars) {
            hasChords = hasChords || !bar->chordBars.empty();
            hasNotes = hasNotes || !bar->notes.empty();
            hasLyrics = hasLyrics || !bar->lyrics.isEmpty();
        }
        EXPECT_TRUE(hasChords);
        EXPECT_TRUE(hasNotes);
        EXPECT_TRUE(hasLyrics);

        // The assets are written exactly as the program writes songs: each bar's notes fill the bar, and
        // the text comes back byte for byte but for the version that wrote it.
        const double barBeats = song.timeSigNumerator * 4.0 / song.timeSigDenominator;
        for (size_t i = 0; i < song.bars.size(); ++i) {
            double end = 0;
            for (const Note& note : song.bars[i]->notes) {
                EXPECT_EQ(note.startBeat, end) << "bar " << i;
                end = note.startBeat + note.lengthBeats;
            }
            EXPECT_EQ(end, barBeats) << "bar " << i;
        }
        QFile file(QStringLiteral(":/") + example.assetPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QByteArray bytes = file.readAll();
        const std::optional<VrnEditorState> state = VrnFile::decodeEditorStateUtf8(bytes);
        ASSERT_TRUE(state.has_value());
        EXPECT_EQ(VrnFile::encodeUtf8(song, *state), withRunningVersion(bytes));
    }
}

TEST(ExampleSongsTest, MissingAssetReachesTheCaller)
{
    EXPECT_THROW(loadExampleSong({"Fehlt", "assets/examples/missing.vrn"}), std::runtime_error);
}

}  // namespace example_songs_test
