/*
 * Drives chord gestures by hand and checks what they hand on. A gesture test gives the block's
 * geometry to setInputs, then calls start, update and end or cancel in the order a pointer would,
 * while a log turns the callbacks into strings. Comparing the whole list checks values, order and
 * the absence of further calls at once. During a resize the target length and the drawn frame are
 * read separately, because the target snaps to the grid and the frame follows the pointer. The
 * snapping functions and the frame's width and label are also checked on their own.
 */
#include "sheet/input/chord_gestures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace chord_gestures_test {

namespace {

// The callbacks capture this, so a log must stay in place and outlive the gestures that use it;
// the tests declare it first for that reason.
struct GestureLog {
    std::vector<std::string> calls;
    // The length the cross-bar lookup answers with. Empty means that no line gives a length, and
    // the resize then goes by the pointer's distance alone.
    std::optional<double> crossBar;

    ChordGestureCallbacks callbacks()
    {
        ChordGestureCallbacks cb;
        // std::to_string writes six decimals, which is why the expected strings read like
        // "move:2.000000".
        cb.onMove = [this](double s) { calls.push_back("move:" + std::to_string(s)); };
        cb.onResize = [this](double l) { calls.push_back("resize:" + std::to_string(l)); };
        // Reads the field at the time of the call, so a test can change the answer in the middle
        // of a drag. The x is ignored and the query is not logged.
        cb.crossBarLengthForX = [this](double) { return crossBar; };
        cb.onResizeLeft = [this](double s, double l) {
            calls.push_back("left:" + std::to_string(s) + "," + std::to_string(l));
        };
        cb.onPreExtensionChange = [this](double f) { calls.push_back("preext:" + std::to_string(f)); };
        cb.onResizeBegin = [this] { calls.push_back("begin"); };
        cb.onResizeFinish = [this] { calls.push_back("finish"); };
        cb.onSelectionRequest = [this](SelectionMode) { calls.push_back("select"); };
        return cb;
    }
};

using Calls = std::vector<std::string>;

// The defaults give round numbers: at 40 px a beat and a half-beat grid, one step is 20 px and the
// rounding point lies at 10 px. The neighbours leave beats 0 to 4 free.
ChordGestureInputs block(double start, double length, int bar = 1, double preExtension = 0.0)
{
    ChordGestureInputs in;
    in.chord.startBeat = start;
    in.chord.lengthBeats = length;
    in.chord.preExtension = preExtension;
    in.chord.chord = QStringLiteral("C");
    in.pixelsPerBeat = 40.0;
    in.prevEndBeat = 0.0;
    in.nextStartBeat = 4.0;
    in.resizeLimitBeats = 256.0;
    in.gridStep = 0.5;
    in.barIndex = bar;
    return in;
}

TEST(SnapLengthToGrid, NeverBelowOneStep)
{
    struct Row {
        double length, max, step, expected;
    };
    // The length is rounded to the nearest step, then held between one step and the last grid
    // point not above max. For 1.2 that is 2.4 steps, so 2 steps or 1.0; for a max of 7.8 the last
    // grid point is 15 steps, 7.5.
    for (const Row& r : {
             Row{1.2, 8, 0.5, 1.0},
             Row{1.25, 8, 0.5, 1.5},    // halves away from zero
             Row{0.1, 8, 0.5, 0.5},     // below one step
             Row{9.9, 8, 0.5, 8.0},     // above max: floor to the grid under max
             Row{9.9, 7.8, 0.5, 7.5},
             Row{1.0, 0.3, 0.5, 0.5},   // max under one step: still one step
             Row{-3, 4, 0, 0.0},        // no grid: held in 0 … max
             Row{5, 4, 0, 4.0},
         })
        EXPECT_DOUBLE_EQ(snapLengthToGrid(r.length, r.max, r.step), r.expected)
            << r.length << " " << r.max << " " << r.step;
}

TEST(SnapBeatToGrid, HeldInZeroToMax)
{
    struct Row {
        double beat, step, max, expected;
    };
    // Unlike a length, a beat may become 0. With max 3.7 the beat 3.9 would round to 4.0 and falls
    // back to 3.5, the last grid point under max. A max of 0 or less leaves only 0, and a step of
    // 0 turns rounding off but keeps the limits.
    for (const Row& r : {
             Row{1.2, 0.5, 4, 1.0},
             Row{-0.3, 0.5, 4, 0.0},
             Row{-0.2, 0.5, 4, 0.0},
             Row{3.9, 0.5, 3.7, 3.5},
             Row{3.9, 0.5, 4, 4.0},
             Row{2, 0.5, 0, 0.0},
             Row{2, 0.5, -1, 0.0},
             Row{5, 0, 4, 4.0},
             Row{-5, 0, 4, 0.0},
         })
        EXPECT_DOUBLE_EQ(snapBeatToGrid(r.beat, r.step, r.max), r.expected) << r.beat << " " << r.max;
}

TEST(ChordGesturesMove, MovesByWholeGridStepsWithinItsNeighbours)
{
    GestureLog log;
    ChordGestures g(log.callbacks());
    // The block is one beat long, so its start may lie between 0.5 and 3 - 1 = 2. The first update
    // asks for 2.5 beats to the left and is held at 0.5, half a beat or 20 px from where it began.
    ChordGestureInputs in = block(1.0, 1.0);
    in.prevEndBeat = 0.5;
    in.nextStartBeat = 3.0;
    g.setInputs(in);
    g.onDragStart(false);
    g.onDragUpdate(-100);
    EXPECT_DOUBLE_EQ(g.dragDx(), -20.0) << "back to the previous chord's end at 0.5";
    g.onDragUpdate(200);
    EXPECT_DOUBLE_EQ(g.dragDx(), 40.0) << "forward to the next start at 3";
    g.onDragEnd();
    // The callback gets the new start beat, not the distance moved, and the selection is requested
    // after the move.
    EXPECT_EQ(log.calls, (Calls{"move:2.000000", "select"}));
    EXPECT_FALSE(g.dragging());
}

TEST(ChordGesturesMove, LessThanHalfAStepMovesNothingAndSelectsNothing)
{
    GestureLog log;
    ChordGestures g(log.callbacks());
    g.setInputs(block(1.0, 1.0));
    g.onDragStart(false);
    // 9.9 px are 0.2475 beat, just under half a step, so the start snaps back to 1.0.
    g.onDragUpdate(9.9);
    g.onDragEnd();
    EXPECT_TRUE(log.calls.empty());
    g.onDragStart(true);
    EXPECT_FALSE(g.dragging()) << "not while the editor is open";
}

TEST(ChordGesturesRight, AClickSnapsAnOffGridLength)
{
    GestureLog log;
    ChordGestures g(log.callbacks());
    // 1.3 beats are 2.6 steps, which round to 3 steps or 1.5 beats. The snapped length differs
    // from the stored one, so even a click without an update commits it.
    g.setInputs(block(0.0, 1.3));
    g.onResizeStart(false, QSizeF(52, 35));
    g.onResizeEnd();
    EXPECT_EQ(log.calls, (Calls{"begin", "resize:1.500000", "finish"}));

    log.calls.clear();
    g.setInputs(block(0.0, 1.5));
    g.onResizeStart(false, std::nullopt);
    g.onResizeEnd();
    EXPECT_EQ(log.calls, (Calls{"begin", "finish"})) << "on the grid: nothing committed, the undo step stays";
}

TEST(ChordGesturesRight, NeverShorterThanOneStep)
{
    GestureLog log;
    ChordGestures g(log.callbacks());
    g.setInputs(block(0.0, 2.0));
    g.onResizeStart(false, QSizeF(80, 35));
    // The pointer asks for 2 - 500 / 40 = -10.5 beats. The target stops at one step, 0.5, while
    // the frame may shrink further.
    g.onResizeUpdate(-500, 0.0);
    EXPECT_EQ(g.rechteZielLaenge(), 0.5);
    const ZugRahmen z = g.mitZugKante();
    EXPECT_TRUE(z.aktiv);
    // The frame follows the pointer down to min(0.125, L0) beats: -(2 - 0.125) × 40 px.
    EXPECT_DOUBLE_EQ(z.extraRechts, -75.0);
    // The label names the target that would be committed, not the frame's width: half a beat is an
    // eighth, as one beat is a quarter.
    EXPECT_EQ(z.labelText(), QStringLiteral("1/8"));
    g.onResizeEnd();
    EXPECT_EQ(log.calls, (Calls{"begin", "resize:0.500000", "finish"}));
}

TEST(ChordGesturesRight, TheLineMeasuresAcrossTheBarline)
{
    GestureLog log;
    ChordGestures g(log.callbacks());
    g.setInputs(block(2.0, 2.0));
    g.onResizeStart(false, std::nullopt);
    // The measured 5.2 beats snap to 5.0. That is longer than the room up to the next start at 4,
    // so a right edge is not held by the next chord.
    log.crossBar = 5.2;
    g.onResizeUpdate(120, 900.0);
    EXPECT_EQ(g.rechteZielLaenge(), 5.0);
    log.crossBar.reset();
    EXPECT_EQ(g.rechteZielLaenge(), 5.0) << "without the line: 2 + 120 / 40";
    g.onResizeCancel();
    EXPECT_EQ(log.calls, (Calls{"begin", "finish"})) << "cancel commits nothing";
}

TEST(ChordGesturesLeft, UnderTwoPixelsNothingIsDecidedOrCommitted)
{
    GestureLog log;
    ChordGestures g(log.callbacks());
    // A block on beat 0 of a bar after the first can either grow a pre-extension or move its left
    // edge, so the mode stays open until the pointer has moved far enough.
    g.setInputs(block(0.0, 2.0, 1));
    g.onLeftResizeStart(false, QSizeF(80, 35));
    EXPECT_FALSE(g.preExtensionMode().has_value());
    g.onLeftResizeUpdate(-1.9);
    EXPECT_FALSE(g.preExtensionMode().has_value());
    g.onLeftResizeEnd();
    EXPECT_EQ(log.calls, (Calls{"begin", "finish"}));
}

TEST(ChordGesturesLeft, TheFirstTwoPixelsDecide)
{
    // The first movement picks the mode and the total gives the result; the second update passes
    // the difference so that both add up to the total.
    struct Row {
        double first;
        double total;
        bool preExtension;
        Calls calls;
    };
    const std::vector<Row> rows{
        // 40 px to the left: one beat before the bar, stored as a quarter of four beats.
        {-2.0, -40.0, true, {"begin", "preext:0.250000", "finish"}},
        // Half a step is 0.25 beat = 10 px: less clears the pre-extension (here it was 0.125 before).
        {-2.0, -9.9, true, {"begin", "preext:0.000000", "finish"}},
        // To the right: the left edge moves, keeping the end.
        {2.0, 40.0, false, {"begin", "left:1.000000,1.000000", "finish"}},
    };
    for (const Row& r : rows) {
        GestureLog log;
        ChordGestures g(log.callbacks());
        // The block starts with a pre-extension of 0.125. The drag replaces that value rather than
        // adding to it: 40 px give one beat, 0.25, and not 0.375.
        g.setInputs(block(0.0, 2.0, 1, 0.125));
        g.onLeftResizeStart(false, QSizeF(80, 35));
        g.onLeftResizeUpdate(r.first);
        // An undecided mode is an empty optional, which does not equal false, so it cannot pass
        // for a moving left edge.
        ASSERT_EQ(g.preExtensionMode(), r.preExtension) << r.total;
        g.onLeftResizeUpdate(r.total - r.first);
        if (r.preExtension && r.total > -10.0) {
            EXPECT_EQ(g.mitZugKante().labelText(), QStringLiteral("\u2013")) << "the en dash stands for none";
            EXPECT_TRUE(g.mitZugKante().labelLinks);
        }
        g.onLeftResizeEnd();
        EXPECT_EQ(log.calls, r.calls) << r.total;
    }
}

TEST(ChordGesturesLeft, PreExtensionStopsAtFourBeats)
{
    GestureLog log;
    ChordGestures g(log.callbacks());
    g.setInputs(block(0.0, 2.0, 3));
    g.onLeftResizeStart(false, std::nullopt);
    // 1000 px would be 25 beats; held at four beats, the stored fraction is 4 / 4 = 1.
    g.onLeftResizeUpdate(-1000);
    g.onLeftResizeEnd();
    EXPECT_EQ(log.calls, (Calls{"begin", "preext:1.000000", "finish"}));
}

TEST(ChordGesturesLeft, InBarZeroOrOffBeatZeroTheLeftEdgeAlwaysMoves)
{
    GestureLog log;
    ChordGestures g(log.callbacks());
    g.setInputs(block(0.0, 2.0, 0));
    g.onLeftResizeStart(false, std::nullopt);
    // The mode is already decided at the start here, before any movement, because bar 0 has no bar
    // in front of it to extend into.
    EXPECT_EQ(g.preExtensionMode(), false);
    g.onLeftResizeUpdate(-30);
    g.onLeftResizeEnd();
    EXPECT_EQ(log.calls, (Calls{"begin", "finish"})) << "held at 0: unchanged";

    log.calls.clear();
    // 1.3 snaps to 1.5 and the end stays at 3.0, which leaves a length of 1.5.
    g.setInputs(block(1.3, 1.7, 2));
    g.onLeftResizeStart(false, std::nullopt);
    g.onLeftResizeEnd();
    EXPECT_EQ(log.calls, (Calls{"begin", "left:1.500000,1.500000", "finish"})) << "a click snaps the start";

    log.calls.clear();
    g.setInputs(block(1.0, 1.0, 2));
    g.onLeftResizeStart(false, std::nullopt);
    g.onLeftResizeUpdate(200);
    g.onLeftResizeEnd();
    // The edge stops 0.125 before the end (1.875) and snaps down to the grid under it.
    EXPECT_EQ(log.calls, (Calls{"begin", "left:1.500000,0.500000", "finish"}));
}

// Three beats from beat 2 of a four-beat bar: two lie in the source bar and one in the next, which
// is the 40 px wide block being dragged. The source indices tell the callbacks which chord is
// meant.
ContinuationInputs continuation(bool endsHere)
{
    ContinuationInputs in;
    in.chord.startBeat = 2.0;
    in.chord.lengthBeats = 3.0;
    in.chord.chord = QStringLiteral("F");
    in.endsHere = endsHere;
    in.sourceBar = 3;
    in.sourceChord = 1;
    in.pixelsPerBeat = 40.0;
    in.barLengthBeats = 4.0;
    in.gridStep = 0.5;
    return in;
}

struct ContinuationLog {
    std::vector<std::string> calls;
    ContinuationCallbacks callbacks()
    {
        ContinuationCallbacks cb;
        cb.onResizeCrossBarAt = [this](int b, int c, double l) {
            calls.push_back("crossbar:" + std::to_string(b) + "," + std::to_string(c) + "," + std::to_string(l));
        };
        cb.onResizeBegin = [this] { calls.push_back("begin"); };
        cb.onResizeFinish = [this] { calls.push_back("finish"); };
        // Any mode other than extend is logged as single.
        cb.onSelectionRequestAt = [this](int b, int c, SelectionMode m) {
            calls.push_back("select:" + std::to_string(b) + "," + std::to_string(c) +
                            (m == SelectionMode::extend ? ",extend" : ",single"));
        };
        return cb;
    }
};

TEST(ContinuationGestures, ATapSelectsTheSourceChordAndOnlyAnEndingBlockResizes)
{
    ContinuationLog log;
    ContinuationGestures g(log.callbacks());
    g.setInputs(continuation(false));
    g.onTap(true);
    // The chord goes on beyond this block, so there is no right edge to drag and not even a begin
    // is sent.
    g.onResizeStart(std::nullopt);
    EXPECT_FALSE(g.resizing());
    EXPECT_EQ(log.calls, (Calls{"select:3,1,extend"}));
}

TEST(ContinuationGestures, ADragCommitsItsTargetAndACancelledOneCommitsNothing)
{
    ContinuationLog log;
    ContinuationGestures g(log.callbacks());
    g.setInputs(continuation(true));
    g.onResizeStart(QSizeF(40, 35));
    g.onResizeUpdate(500.0, -110.0);
    EXPECT_DOUBLE_EQ(g.zielLaenge(), 0.5) << "3 - 110 / 40 = 0.25, held at one grid step";
    EXPECT_DOUBLE_EQ(g.mitZugKante().extraRechts, -110.0) << "the frame follows the pointer unheld";
    g.onResizeEnd();
    // The committed length is that of the whole chord from its start in the source bar, not of the
    // part in this block.
    EXPECT_EQ(log.calls, (Calls{"begin", "crossbar:3,1,0.500000", "finish"}));

    log.calls.clear();
    g.onResizeStart(std::nullopt);
    g.onResizeUpdate(500.0, 60.0);
    g.onResizeCancel();
    EXPECT_EQ(log.calls, (Calls{"begin", "finish"}));
    EXPECT_FALSE(g.resizing());
}

TEST(ZugRahmen, WidthNeverBelowFourAndLabels)
{
    ZugRahmen z;
    z.groesse = QSizeF(50, 35);
    // Negative extras shrink the frame: 50 - 30 - 30 would be -10, so the minimum of 4 applies.
    z.extraLinks = -30;
    z.extraRechts = -30;
    EXPECT_DOUBLE_EQ(z.frameWidth(), 4.0);
    EXPECT_FALSE(z.labelText().has_value());
    z.labelBeats = 1.0;
    EXPECT_EQ(z.labelText(), QStringLiteral("1/4"));
    // Zero beats have no note value to show, so the label takes nullText instead.
    z.labelBeats = 0.0;
    z.nullText = QStringLiteral("\u2013");
    EXPECT_EQ(z.labelText(), QStringLiteral("\u2013"));
}

}  // namespace

}  // namespace chord_gestures_test
