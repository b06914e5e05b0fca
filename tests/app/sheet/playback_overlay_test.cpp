#include "app/sheet/playback_overlay_view.h"

#include "base/fake_scheduler.h"
#include "shell/fake_ports.h"
#include "app/sheet/sheet_canvas.h"

#include <gtest/gtest.h>

#include <memory>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace playback_overlay_test {

namespace {

// Eight 4/4 bars, four to a line, on a canvas of its own, with the engine of a fake and the marking
// set by the test.
class PlaybackOverlayRig : public ::testing::Test {
protected:
    void SetUp() override
    {
        Song song;
        song.barsPerLine = 4;
        for (int i = 0; i < 8; ++i) {
            Bar bar;
            bar.chordBars.push_back(ChordBar{.startBeat = 0, .lengthBeats = 4, .chord = QStringLiteral("C")});
            if (i == 1)
                bar.endBarline = Barline::repeatEnd;
            song.bars.push_back(std::make_shared<const Bar>(std::move(bar)));
        }
        PageElement::Update u;
        u.song = std::make_shared<const Song>(std::move(song));
        u.settings = AppSettings{};
        canvas.setInput(u);
        canvas.resize(canvas.sizeHint());
        overlay = std::make_unique<PlaybackOverlay>(canvas, clock, [this] { return marking; });
        overlay->setEngine(&engine);
        overlay->refresh(false);
    }

    const SheetLayout& layout() const { return canvas.layout(); }
    std::optional<double> cursorX() const
    {
        return overlay->cursor() ? std::optional<double>(overlay->cursor()->x) : std::nullopt;
    }
    double xAt(double beat) const { return playback_cursor::geometryForBeat(layout(), beat)->x; }

    FakeScheduler clock;
    SheetCanvas canvas;
    FakeAudioEngine engine;
    PlaybackOverlay::Marking marking;
    std::unique_ptr<PlaybackOverlay> overlay;
};

}  // namespace

TEST_F(PlaybackOverlayRig, TheTriangleMarksTheStartBar)
{
    ASSERT_TRUE(overlay->triangle());
    EXPECT_EQ(*overlay->triangle(), *playback_cursor::startTriangleTip(layout(), 0));

    marking.currentBar = 5;
    overlay->refresh(false);
    EXPECT_EQ(*overlay->triangle(), *playback_cursor::startTriangleTip(layout(), 5));
    // Looping over a selection starts at its lowest bar.
    marking.selectedBars = {6, 2};
    engine.setLoopEnabled(true);
    EXPECT_EQ(*overlay->triangle(), *playback_cursor::startTriangleTip(layout(), 2));
    // None in print.
    overlay->refresh(true);
    EXPECT_FALSE(overlay->triangle());
}

TEST_F(PlaybackOverlayRig, CursorFollowsTheHeardBeatButNotTheCountInNorSmallStepsBack)
{
    engine.setPlaying(true);
    EXPECT_FALSE(overlay->triangle());
    EXPECT_EQ(cursorX(), xAt(0.0));
    EXPECT_EQ(overlay->followScrolls(), 1);  // the first bar
    engine.positionBeats.set(-2.0);          // count-in
    EXPECT_FALSE(overlay->cursor());
    EXPECT_EQ(overlay->followScrolls(), 1);

    engine.positionBeats.set(5.0);
    EXPECT_EQ(cursorX(), xAt(5.0));
    EXPECT_EQ(overlay->followScrolls(), 2);
    engine.positionBeats.set(5.5);
    EXPECT_EQ(overlay->followScrolls(), 2);  // the same bar: no scroll
    engine.positionBeats.set(5.2);           // jitter back
    EXPECT_EQ(cursorX(), xAt(5.5));

    engine.setPlaying(false);
    EXPECT_FALSE(overlay->cursor());
    EXPECT_TRUE(overlay->triangle());
}

TEST_F(PlaybackOverlayRig, SecondPassOfARepeatReturnsToItsFirstBar)
{
    engine.order = std::vector<int>{0, 1, 0, 1, 2};
    engine.setPlaying(true);
    engine.positionBeats.set(6.0);  // bar 1, first pass
    EXPECT_EQ(cursorX(), xAt(6.0));
    engine.positionBeats.set(9.0);  // bar 0 again
    EXPECT_EQ(cursorX(), xAt(1.0));
    EXPECT_EQ(overlay->followScrolls(), 3);  // bar 0 at the start, bar 1, bar 0 again
}

}  // namespace playback_overlay_test
