/*
 * Checks how edits to the chords of one bar turn into a new bar. A test loads a bar of four beats
 * into the operations, calls an edit and compares the chords handed to the update callback with a
 * list of spans. The operations do not keep their own result: until setBar hands them a new bar,
 * the next call starts again from the chords loaded last, so one test can try several edits on the
 * same bar.
 */
#include "sheet/state/bar_chord_ops.h"

#include <gtest/gtest.h>

#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace bar_chord_ops_test {

namespace {

struct Span {
    double start;
    double length;
    QString text;

    // Compares the doubles exactly, so an expected beat has to be the very value the operation
    // computes, not one close to it.
    friend bool operator==(const Span&, const Span&) = default;
};

std::vector<Span> spansOf(const Bar& bar)
{
    std::vector<Span> out;
    for (const ChordBar& c : bar.chordBars)
        out.push_back(Span{c.startBeat, c.lengthBeats, c.chord});
    return out;
}

BarPtr barOf(std::vector<Span> spans)
{
    Bar bar;
    for (const Span& s : spans)
        bar.chordBars.push_back(ChordBar{.startBeat = s.start, .lengthBeats = s.length, .chord = s.text});
    return std::make_shared<const Bar>(bar);
}

// Records what the operations hand to the page.
struct ChordOpsProbe {
    std::vector<BarPtr> updates;
    std::vector<std::pair<int, double>> crossBar;
    std::vector<bool> resizing;
    // The callbacks capture this, so a probe must stay where it was built; a copy would go on
    // writing to the first one's vectors.
    BarChordOps ops{BarChordOps::Callbacks{
        .onUpdateBar = [this](BarPtr b) { updates.push_back(std::move(b)); },
        .onChordResizeCrossBar = [this](int c, double l) { crossBar.emplace_back(c, l); },
        .onChordResizing = [this](bool r) { resizing.push_back(r); },
        .onChordEditingChanged = {},
    }};
};

}  // namespace

TEST(BarChordOps, ResizeRightEdgeCutsDropsOrCrossesTheBar)
{
    struct Row {
        double newLength;
        std::vector<Span> expected;
    };
    // C covers beats 0 to 2 and G beats 2 to 4. At length 3, G keeps only beat 3 to 4; at 4
    // nothing of it is left and it goes. An overshoot of 0.00005 still counts as inside the bar
    // and is not rounded away. At 1, G stays put and leaves a gap.
    for (const Row& row : {Row{3.0, {{0, 3, "C"}, {3, 1, "G"}}}, Row{4.0, {{0, 4, "C"}}},
                           Row{4.0 + 0.00005, {{0, 4.00005, "C"}}}, Row{1.0, {{0, 1, "C"}, {2, 2, "G"}}}}) {
        ChordOpsProbe probe;
        probe.ops.setBar(barOf({{0, 2, "C"}, {2, 2, "G"}}), 4.0);
        probe.ops.resizeChord(0, row.newLength);
        ASSERT_EQ(probe.updates.size(), 1u) << row.newLength;
        EXPECT_EQ(spansOf(*probe.updates[0]), row.expected) << row.newLength;
        EXPECT_TRUE(probe.crossBar.empty());
    }
    ChordOpsProbe probe;
    probe.ops.setBar(barOf({{0, 2, "C"}, {2, 2, "G"}}), 4.0);
    // An end at 4.5 lies past the bar's four beats: the chord's index and its whole length go to
    // the cross-bar callback, and the bar itself is not updated.
    probe.ops.resizeChord(0, 4.5);
    EXPECT_TRUE(probe.updates.empty());
    ASSERT_EQ(probe.crossBar.size(), 1u);
    EXPECT_EQ(probe.crossBar[0], std::make_pair(0, 4.5));
    probe.ops.resizeChord(2, 1.0);  // no such chord
    EXPECT_TRUE(probe.updates.empty());
}

TEST(BarChordOps, ResizeLeftEdgeCutsOrDropsEarlierChords)
{
    struct Row {
        double start;
        double length;
        std::vector<Span> expected;
    };
    // Pulling G's left edge to beat 1 leaves C one beat; pulling it to 0 leaves C none, so C is
    // dropped.
    for (const Row& row : {Row{1.0, 3.0, {{0, 1, "C"}, {1, 3, "G"}}}, Row{0.0, 4.0, {{0, 4, "G"}}}}) {
        ChordOpsProbe probe;
        probe.ops.setBar(barOf({{0, 2, "C"}, {2, 2, "G"}}), 4.0);
        probe.ops.resizeChordLeft(1, row.start, row.length);
        ASSERT_EQ(probe.updates.size(), 1u);
        EXPECT_EQ(spansOf(*probe.updates[0]), row.expected) << row.start;
    }
}

TEST(BarChordOps, ResizeStartsEveryStepFromTheSnapshot)
{
    ChordOpsProbe probe;
    probe.ops.setBar(barOf({{0, 2, "C"}, {2, 2, "G"}}), 4.0);
    probe.ops.onResizeBegin();
    probe.ops.resizeChord(0, 4.0);
    // The page commits the dropped chord and hands the new bar back; the next step still sees G.
    probe.ops.setBar(probe.updates.back(), 4.0);
    probe.ops.resizeChord(0, 3.0);
    EXPECT_EQ(spansOf(*probe.updates.back()), (std::vector<Span>{{0, 3, "C"}, {3, 1, "G"}}));
    probe.ops.onResizeFinish();
    EXPECT_EQ(probe.resizing, (std::vector<bool>{true, false}));
    EXPECT_FALSE(probe.ops.resizeSnapshot().has_value());
    // Once finished, a resize reads the current bar again.
    probe.ops.resizeChord(0, 3.0);
    // The bar set during the drag holds only C, so shortening C no longer brings G back.
    EXPECT_EQ(spansOf(*probe.updates.back()), (std::vector<Span>{{0, 3, "C"}}));
}

TEST(BarChordOps, AddMoveAndUpdate)
{
    ChordOpsProbe probe;
    probe.ops.setBar(barOf({{0, 2, "C"}, {2, 2, "G"}}), 4.0);
    probe.ops.addChord(2.0, 1.0);
    // A new chord at an existing start comes after it.
    EXPECT_EQ(spansOf(*probe.updates.back()), (std::vector<Span>{{0, 2, "C"}, {2, 2, "G"}, {2, 1, ""}}));
    // Works on the two loaded chords, without the one added above. A move does not cut its
    // neighbours: C still ends at 2 while G now starts at 1.
    probe.ops.moveChord(1, 1.0);
    EXPECT_EQ(spansOf(*probe.updates.back()), (std::vector<Span>{{0, 2, "C"}, {1, 2, "G"}}));
    probe.ops.moveChord(1, -1.0);  // before the first: the list is sorted again
    EXPECT_EQ(spansOf(*probe.updates.back()), (std::vector<Span>{{-1, 2, "G"}, {0, 2, "C"}}));
    // An empty text removes the chord; G keeps its start at beat 2 and does not move up.
    probe.ops.updateChord(0, QString());
    EXPECT_EQ(spansOf(*probe.updates.back()), (std::vector<Span>{{2, 2, "G"}}));
    probe.ops.updateChord(1, QStringLiteral("D7"));
    EXPECT_EQ(spansOf(*probe.updates.back()), (std::vector<Span>{{0, 2, "C"}, {2, 2, "D7"}}));
}

TEST(BarChordOps, EditorOpenedTwiceCountsOnceAndClosingSuppressesHover)
{
    ChordOpsProbe probe;
    probe.ops.setBar(barOf({{0, 4, "C"}}), 4.0);
    probe.ops.onChordEditingChanged(0, true, 7);
    probe.ops.onChordEditingChanged(0, true, 7);
    EXPECT_EQ(probe.ops.openChordEditors().size(), 1u);
    EXPECT_EQ(probe.ops.stateUpdates(), 1);
    probe.ops.onChordEditingChanged(0, false, 7);
    EXPECT_TRUE(probe.ops.openChordEditors().empty());
    EXPECT_TRUE(probe.ops.chordRowHoverSuppressed());
    EXPECT_EQ(probe.ops.stateUpdates(), 2);
}

}  // namespace bar_chord_ops_test
