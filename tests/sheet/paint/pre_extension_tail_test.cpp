#include "sheet/paint/pre_extension_tail.h"

#include <gtest/gtest.h>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace pre_extension_tail_test {

TEST(PreExtensionTail, IncomingTailNeedsAFirstChordAtBeatZeroOutsideTheLineStart)
{
    Bar bar;
    bar.chordBars = {ChordBar{.startBeat = 0.00005, .lengthBeats = 4.0, .chord = "C", .preExtension = 0.25}};
    ASSERT_TRUE(pre_extension_tail::incomingChord(bar, false).has_value());
    EXPECT_DOUBLE_EQ(pre_extension_tail::width(0.25, 25.0), 25.0);
    EXPECT_FALSE(pre_extension_tail::incomingChord(bar, true).has_value());
    bar.chordBars[0].startBeat = 0.001;
    EXPECT_FALSE(pre_extension_tail::incomingChord(bar, false).has_value());
}

TEST(PreExtensionTail, HandleDragSnapsToStandardValues)
{
    pre_extension_tail::Drag drag;
    drag.down(500.0, 0.25);  // a tail of 1 beat
    // 30 px left at P = 20: 2.5 beats, a tie between 2 and 3 that goes to 3.
    EXPECT_EQ(drag.move(470.0, 20.0, 0.25), 0.75);
    // Right until below 0.125 beats: no tail.
    EXPECT_EQ(drag.move(518.0, 20.0, 0.25), 0.0);
    // 0.2 beats snap to half a beat.
    EXPECT_EQ(drag.move(516.0, 20.0, 0.25), 0.125);
    // The same snapped value sends nothing, nor does a drag without pixels per beat.
    EXPECT_EQ(drag.move(501.0, 20.0, 0.25), std::nullopt);
    EXPECT_EQ(drag.move(470.0, 0.0, 0.25), std::nullopt);
    // The tail never exceeds 4 beats.
    EXPECT_EQ(drag.move(-5000.0, 20.0, 0.25), 1.0);
    drag.up();
    EXPECT_EQ(drag.move(470.0, 20.0, 0.25), std::nullopt);
}

}  // namespace pre_extension_tail_test
