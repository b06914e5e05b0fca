/*
 * Drives the empty-slot gesture and the chord-cut helpers with plain numbers, without any widget.
 * Each gesture test hands the slot a callback that records the ranges it adds, sends tap or pan
 * events, then compares the record. Pans need the slot width set first, because pointer positions
 * arrive in pixels; a tap works without it. The cut helpers are called directly, with width,
 * start, length and grid as arguments.
 */
#include "sheet/layout/chord_slot.h"

#include <gtest/gtest.h>

#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace chord_slot_test {

namespace {

struct SlotAdds {
    std::vector<BeatRange> added;
    std::function<void(double, double)> callback()
    {
        // The callback keeps a pointer to this object, so the recorder must stay in place and
        // outlive the gesture; the tests declare it first.
        return [this](double s, double l) { added.push_back(BeatRange{s, l}); };
    }
};

TEST(EmptyBarSlot, ATapAddsAChordOverTheWholeSlot)
{
    SlotAdds adds;
    EmptyBarSlotGesture slot(0.0, 3.5, 0.5, adds.callback());
    slot.onTap();
    EXPECT_EQ(adds.added, (std::vector<BeatRange>{{0.0, 3.5}}));
}

TEST(EmptyBarSlot, DragRangesSnapToTheBarsGrid)
{
    struct Row {
        const char* name;
        double slotStart, slotLength;
        double fromBeat, toBeat;  // pointer positions, as beats of the slot
        BeatRange added;
    };
    // Both ends round to the nearest grid beat: 1.1 and 2.9 become 1.0 and 3.0, a length of 2.0. A
    // length of 0.0 marks a row that expects the whole slot instead.
    const std::vector<Row> rows{
        {"1.1 to 2.9 over an empty bar", 0.0, 4.0, 1.1, 2.9, {1.0, 2.0}},
        {"backwards", 0.0, 4.0, 2.9, 1.1, {1.0, 2.0}},
        {"inside one step: one step", 0.0, 4.0, 1.30, 1.45, {1.5, 0.5}},
        {"one step at most to the slot end", 2.0, 1.5, 3.3, 3.45, {3.5, 0.0}},
        {"grid counted from the bar start", 1.25, 2.0, 1.3, 2.6, {1.5, 1.0}},
    };
    for (const Row& r : rows) {
        SlotAdds adds;
        EmptyBarSlotGesture slot(r.slotStart, r.slotLength, 0.5, adds.callback());
        // At 100 px a beat, a beat offset times 100 is the pointer's x.
        slot.setSlotWidth(r.slotLength * 100.0);
        slot.onPanStart((r.fromBeat - r.slotStart) * 100.0);
        slot.onPanUpdate((r.toBeat - r.slotStart) * 100.0);
        slot.onPanEnd();
        // Stops the test here, since the checks below index the first element.
        ASSERT_EQ(adds.added.size(), 1u) << r.name;
        if (r.added.length > 0.0)
            EXPECT_EQ(adds.added[0], r.added) << r.name;
        else
            EXPECT_EQ(adds.added[0], (BeatRange{r.slotStart, r.slotLength})) << r.name << ": empty range, whole slot";
        EXPECT_FALSE(slot.dragging());
    }
}

TEST(EmptyBarSlot, ADragShorterThanFourPixelsActsLikeATap)
{
    SlotAdds adds;
    EmptyBarSlotGesture slot(0.0, 4.0, 0.5, adds.callback());
    slot.setSlotWidth(400.0);
    slot.onPanStart(120.0);
    // A move of 3.9 px, just under the threshold.
    slot.onPanUpdate(123.9);
    EXPECT_FALSE(slot.snappedDragRange());
    slot.onPanEnd();
    EXPECT_EQ(adds.added, (std::vector<BeatRange>{{0.0, 4.0}}));
}

TEST(EmptyBarSlot, ACancelledDragAddsNothing)
{
    SlotAdds adds;
    EmptyBarSlotGesture slot(0.0, 4.0, 0.5, adds.callback());
    slot.setSlotWidth(400.0);
    slot.onPanStart(10.0);
    slot.onPanUpdate(300.0);
    slot.onPanCancel();
    slot.onPanEnd();
    EXPECT_TRUE(adds.added.empty());
}

TEST(ChordCut, LinesOnlyStrictlyInsideTheChord)
{
    // A chord from 0 to 4 beats, 400 px wide, grid 0.5: lines at 0.5 … 3.5, never at 0 or 4.
    std::vector<double> beats;
    // One pixel is 0.01 beat, so many neighbours snap to the same line; only a change of line is
    // recorded.
    for (double x = 0.0; x <= 400.0; x += 1.0)
        if (const auto b = snappedCutBeat(x, 400.0, 0.0, 4.0, 0.5); b && (beats.empty() || beats.back() != *b))
            beats.push_back(*b);
    EXPECT_EQ(beats, (std::vector<double>{0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5}));
    EXPECT_EQ(cutXForBeat(1.0, 400.0, 0.0, 4.0), 100.0);
    EXPECT_FALSE(snappedCutBeat(std::nullopt, 400.0, 0.0, 4.0, 0.5));
    EXPECT_FALSE(snappedCutBeat(10.0, 0.0, 0.0, 4.0, 0.5));
    // The bar's grid, not the chord's: a chord from 1.25 snaps to 1.5, 2.0, …
    EXPECT_EQ(snappedCutBeat(10.0, 200.0, 1.25, 2.0, 0.5), 1.5);
}

}  // namespace

}  // namespace chord_slot_test
