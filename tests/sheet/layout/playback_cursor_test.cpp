#include "sheet/layout/playback_cursor.h"

#include "audio/audio_engine.h"
#include "audio/fake_native_output.h"
#include "audio/fake_synth.h"
#include "base/fake_scheduler.h"
#include "base/fake_text_metrics.h"
#include "model/bar_timing.h"
#include "shell/fake_ports.h"
#include "support/song_form_builder.h"

#include <gtest/gtest.h>

#include <memory>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace playback_cursor_test {

namespace {

using song_form_test::formSong;

SheetLayout cursorLayout(Song song, AppSettings settings)
{
    static const FakeTextMetrics metrics;
    return SheetLayout(std::make_shared<const Song>(std::move(song)), settings, false, metrics);
}

}  // namespace

TEST(PlaybackCursor, RepeatedSectionsSecondPassMapsBackToItsFirstBar)
{
    // Bars 0 and 1 repeated, then bar 2: the order plays 0 1 0 1 2.
    const Song song = formSong("|: . :| .");
    const std::vector<int> order{0, 1, 0, 1, 2};
    EXPECT_DOUBLE_EQ(playback_cursor::playbackBeatToLayoutBeat(song, order, 9.5), 1.5);
    EXPECT_DOUBLE_EQ(playback_cursor::playbackBeatToLayoutBeat(song, order, 17.0), 9.0);
    // Count-in, no order, and past the end stay as they are.
    EXPECT_DOUBLE_EQ(playback_cursor::playbackBeatToLayoutBeat(song, order, -2.0), -2.0);
    EXPECT_DOUBLE_EQ(playback_cursor::playbackBeatToLayoutBeat(song, std::nullopt, 9.5), 9.5);
    EXPECT_DOUBLE_EQ(playback_cursor::playbackBeatToLayoutBeat(song, order, 25.0), 25.0);

    // The follow scrolling sees the return to bar 0 as a move back.
    playback_cursor::Follower follower;
    ASSERT_TRUE(follower.positionChanged(song, true, 6.0));
    const auto back = follower.positionChanged(song, true, playback_cursor::playbackBeatToLayoutBeat(song, order, 8.5));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->forward);
    EXPECT_FALSE(back->lineChanged);
    // Within the same bar nothing scrolls.
    EXPECT_FALSE(follower.positionChanged(song, true, 1.0).has_value());
}

TEST(PlaybackCursor, TheEnginesSecondPassThroughARepeatMapsBackToTheRepeatedBars)
{
    using namespace std::chrono_literals;
    FakeScheduler scheduler;
    FakeOutputState out;
    AudioEngine engine(scheduler, std::make_unique<FakeSynthBank>(), std::make_unique<FakeNativeOutput>(out),
                       [] { return 0.0; });
    // Played 0 1 0 1 2 at 120 BPM: two seconds a bar, no count-in.
    const Song song = formSong("|:+c=C c=F+:| c=G");
    engine.setSong(song);
    engine.play(false, 0.0);
    ASSERT_EQ(engine.playbackOrder(), (std::vector<int>{0, 1, 0, 1, 2}));
    const auto heardBar = [&] {
        const double layout = playback_cursor::playbackBeatToLayoutBeat(song, engine.playbackOrder(),
                                                                        playback_cursor::heardBeat(engine));
        return barIndexAtBeat(song, layout);
    };
    std::vector<int> bars;
    for (int second = 1; second <= 9; second += 2) {
        // One second into each played bar.
        for (int ms = 0; ms < (second == 1 ? 1000 : 2000); ++ms) {
            out.consume(44);
            if (ms % 10 == 0)
                out.consume(1);
            scheduler.advance(1ms);
        }
        bars.push_back(heardBar());
    }
    EXPECT_EQ(bars, (std::vector<int>{0, 1, 0, 1, 2}));
    EXPECT_NEAR(engine.position().get(), 18.0, 0.1);
    EXPECT_NEAR(playback_cursor::playbackBeatToLayoutBeat(song, engine.playbackOrder(), engine.position().get()), 10.0,
                0.1);
    engine.stop();
}

TEST(PlaybackCursor, CountInDrawsNothingAndSmallStepsBackAreHeld)
{
    playback_cursor::Follower follower;
    const Song song = formSong(". .");
    EXPECT_FALSE(follower.cursorBeat(true, -1.5).has_value());
    EXPECT_FALSE(follower.positionChanged(song, true, -1.5).has_value());
    EXPECT_EQ(follower.cursorBeat(true, 2.0), 2.0);
    EXPECT_EQ(follower.cursorBeat(true, 1.6), 2.0);   // jitter of 0.4 beat
    EXPECT_EQ(follower.cursorBeat(true, 1.5), 1.5);   // half a beat back is drawn
    EXPECT_FALSE(follower.cursorBeat(false, 3.0).has_value());
    EXPECT_EQ(follower.drawnBeat(), -1.0);
    EXPECT_EQ(follower.cursorBeat(true, 0.1), 0.1);  // after a stop nothing is held back
}

TEST(PlaybackCursor, HeardBeatLessLatencyUnlessStreaming)
{
    FakeAudioEngine engine;
    engine.positionBeats.set(10.0);
    engine.setLatencyCompensationMs(100);  // at 120 bpm half a second per beat
    // (256 / 44100 + 0.1) / 0.5 = 0.21161 beats.
    EXPECT_NEAR(playback_cursor::heardBeat(engine), 9.78839, 1e-5);
    engine.playing = true;  // the fake streams while it plays: already compensated
    EXPECT_DOUBLE_EQ(playback_cursor::heardBeat(engine), 10.0);
}

TEST(PlaybackCursor, GeometryTakesTheHeightOfItsOwnLine)
{
    AppSettings settings = AppSettings::defaults();
    settings.showNotationInModeA = false;
    Song song = formSong(". . . . . . . .");
    song.bars.set(5, song.bars[5]->copyShared({.modus = BarModus::modeB}));
    const SheetLayout layout = cursorLayout(song, settings);
    const auto a = playback_cursor::geometryForBeat(layout, 6.0);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->barHeight, 82.0);
    EXPECT_EQ(a->top, layout.barRowTop(0));
    // Bar 1, beat 2 of 4, linear: left + 4 + 4 + 2 × pixels per beat + 7.
    const BarGeometry& g1 = *layout.bar(1);
    EXPECT_NEAR(a->x, g1.rect.left() + 4.0 + 4.0 + 2.0 * (g1.rect.width() - 16.0) / 4.0 + 7.0, 1e-9);
    const auto b = playback_cursor::geometryForBeat(layout, 17.0);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->barHeight, 140.0);
    EXPECT_EQ(b->top, layout.barRowTop(1));
    EXPECT_FALSE(playback_cursor::geometryForBeat(layout, 32.0).has_value());
    EXPECT_FALSE(playback_cursor::geometryForBeat(layout, -0.5).has_value());
}

TEST(PlaybackCursor, AnchorsInterpolateBetweenNotes)
{
    const std::vector<BeatAnchor> anchors{{0.0, 110.0}, {1.0, 150.0}, {1.0, 170.0}, {4.0, 260.0}};
    EXPECT_EQ(playback_cursor::anchorXFor(anchors, -1.0), 110.0);
    EXPECT_EQ(playback_cursor::anchorXFor(anchors, 0.5), 130.0);
    EXPECT_EQ(playback_cursor::anchorXFor(anchors, 2.5), 215.0);
    EXPECT_EQ(playback_cursor::anchorXFor(anchors, 5.0), 260.0);
    EXPECT_FALSE(playback_cursor::anchorXFor({{0.0, 1.0}}, 0.0).has_value());
}

TEST(PlaybackCursor, StartBarAndTriangle)
{
    Song song = formSong("H . . H");
    EXPECT_EQ(playback_cursor::startBar(song, true, {2, 1}, 3), 1);
    EXPECT_EQ(playback_cursor::startBar(song, false, {2, 1}, 2), 2);
    EXPECT_EQ(playback_cursor::startBar(song, false, {}, 3), 1);  // hidden: the first shown
    EXPECT_EQ(playback_cursor::startBar(song, false, {}, 99), 1);
    EXPECT_EQ(playback_cursor::startBar(formSong("H H"), false, {}, 1), 0);
    EXPECT_EQ(playback_cursor::startBar(Song{}, true, {3}, 3), 0);

    const SheetLayout layout = cursorLayout(formSong(". . . . ."), AppSettings::defaults());
    const auto tip = playback_cursor::startTriangleTip(layout, 4);
    ASSERT_TRUE(tip);
    EXPECT_EQ(*tip, QPointF(layout.bar(4)->rect.left(), layout.barRowTop(1)));
    EXPECT_FALSE(playback_cursor::startTriangleTip(layout, 5).has_value());
}

// In mode B a note without a pitch sounds the root of its chord: the engine gets the song with those
// pitches, and the song itself, the same object, where no bar has such a note. After an edit the
// bars it reaches are looked at again: a repeat-previous bar sounds the new chord of the bar it
// repeats.
TEST(PlaybackSong, ModeBBarsSoundTheRootsOfTheirChordsAfterEveryEdit)
{
    static const FakeTextMetrics metrics;
    AppSettings modeB = AppSettings::defaults();
    modeB.globalModus = SongModus::modeB;
    const Note pitchless{.startBeat = 0, .lengthBeats = 4};
    const Note pitched{.startBeat = 0, .lengthBeats = 4, .pitchMidi = 72};
    Song song = formSong("c=G c=E . .");
    song.bars.set(0, song.bars[0]->copyShared({.notes = std::vector<Note>{pitchless}}));
    song.bars.set(2, song.bars[2]->copyShared({.repeatPrevBar = true, .notes = std::vector<Note>{pitchless}}));
    song.bars.set(3, song.bars[3]->copyShared({.notes = std::vector<Note>{pitched}}));
    const auto stored = std::make_shared<const Song>(song);
    const SheetLayout layout(stored, modeB, false, metrics);

    playback_cursor::PlaybackSong playback;
    const SongPtr played = playback.songFor(layout);
    ASSERT_NE(played, stored);
    EXPECT_EQ(played->bars[0]->notes[0].pitchMidi, 67) << "G";
    EXPECT_EQ(played->bars[2]->notes[0].pitchMidi, 64) << "E, repeated from bar 1";
    EXPECT_EQ(played->bars[3], stored->bars[3]);

    Song edited = song;
    edited.bars.set(1, edited.bars[1]->copyShared({.chordBars = std::vector<ChordBar>{{.lengthBeats = 4, .chord = "A"}}}));
    const auto next = std::make_shared<const Song>(edited);
    const SongPtr replayed = playback.songFor(SheetLayout(layout, next, modeB, false, metrics));
    EXPECT_EQ(replayed->bars[2]->notes[0].pitchMidi, 69) << "A, repeated from bar 1";
    EXPECT_EQ(replayed->bars[0], played->bars[0]) << "out of the edit's reach";

    // In mode A every bar plays as stored: the song itself.
    EXPECT_EQ(playback.songFor(SheetLayout(next, AppSettings::defaults(), false, metrics)), next);
}

}  // namespace playback_cursor_test
