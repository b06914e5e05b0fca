#include "sheet/paint/volta_strip.h"

#include <gtest/gtest.h>

#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace volta_strip_test {

namespace {

std::vector<BarPtr> plainBars(int n)
{
    return std::vector<BarPtr>(size_t(n), std::make_shared<const Bar>());
}

// A line of four bars, 100 px each, starting at global bar `first`.
VoltaStrip::Input lineOf(int first, std::vector<VoltaPair> pairs)
{
    return VoltaStrip::Input{.voltaPairs = std::move(pairs),
                             .firstBarIndex = first,
                             .barCount = 4,
                             .barLefts = {0.0, 100.0, 200.0, 300.0, 400.0},
                             .bars = plainBars(4)};
}

struct VoltaProbe {
    std::vector<std::pair<VoltaPair, VoltaPair>> changes;
    int begins = 0;
    int ends = 0;
    std::optional<int> barUnderPointer;
    bool refuse = false;

    VoltaStrip::Callbacks callbacks()
    {
        return VoltaStrip::Callbacks{
            .onVoltaChanged = [this](const VoltaPair& o, const VoltaPair& n) -> std::optional<VoltaPair> {
                changes.emplace_back(o, n);
                return refuse ? std::nullopt : std::optional<VoltaPair>(n);
            },
            .onVoltaResizeBegin = [this] { ++begins; },
            .onVoltaResizeEnd = [this] { ++ends; },
            .globalBarIdxAt = [this](QPointF) { return barUnderPointer; },
        };
    }
};

}  // namespace

TEST(VoltaStrip, SpansCloseOrContinueAcrossLines)
{
    // First ending bars 2–5 over two lines of four; second ending bar 6.
    const VoltaPair pair(2, 5, 6, 6);
    const VoltaStrip first(lineOf(0, {pair}), {});
    const auto a = first.spanInLine(pair, pair.endings[0], 1);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->left, 200.0);
    EXPECT_EQ(a->right, 400.0);
    EXPECT_FALSE(a->closesHere);
    const VoltaStrip second(lineOf(4, {pair}), {});
    const auto b = second.spanInLine(pair, pair.endings[0], 1);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->firstBar, 4);
    EXPECT_EQ(b->left, 0.0);
    EXPECT_EQ(b->right, 200.0);
    EXPECT_TRUE(b->closesHere);
    // The continuing part has no resize zone in the first line.
    EXPECT_EQ(first.hitTest(QPointF(390.0, 8.0))->zone, VoltaHoverZone::move);
    EXPECT_EQ(second.hitTest(QPointF(190.0, 8.0))->zone, VoltaHoverZone::resize);
    EXPECT_EQ(second.hitTest(QPointF(179.0, 8.0))->zone, VoltaHoverZone::move);
}

// An end of a bracket clears the repeat sign it meets. A repeat sign's flag leaves its thick line
// (2.5 wide, centred 1.25 in from the edge, or one more thick line in where the barline repeats both
// ways inside the line) at 40 degrees for 14√2: its tip lies 14√2·cos 40° + 0.62·0.95·2.5·sin 40° =
// 16.11 beyond the line's centre, 17.36 from the edge (19.86 shifted), and its foot 0.95·2.5·sin 40° −
// 1.25 = 0.28 past the edge. The hook, drawn 1.5 in from the end with a 1.8 stroke, keeps 2 clear: the
// end moves in by what the sign reaches plus 1.4. A start repeat's flags point away from the end
// before it, which keeps its 10.
TEST(VoltaStrip, EndsClearTheRepeatSignsTheyMeet)
{
    const struct {
        const char* name;
        std::optional<Barline> leading;  // the line's opening barline
        int barWithSign;                 // the bar whose end barline is set, or −1
        Barline sign;
        VoltaPair pair;
        int ending;
        double left;
        double right;
    } cases[] = {
        {"a repeat end closing the first ending inside the line", std::nullopt, 1, Barline::repeatEnd,
         VoltaPair(0, 1, 2, 2), 0, 0.0, 200.0 - 18.76},
        {"back-to-back repeats closing it, one thick line further in", std::nullopt, 1, Barline::repeatBoth,
         VoltaPair(0, 1, 2, 2), 0, 0.0, 200.0 - 21.26},
        {"back-to-back repeats at the line's end, at its edge", std::nullopt, 3, Barline::repeatBoth,
         VoltaPair(2, 3, 4, 4), 0, 200.0, 400.0 - 18.76},
        {"a start repeat after it: its flags point away", std::nullopt, 1, Barline::repeatStart, VoltaPair(0, 1, 2, 2),
         0, 0.0, 190.0},
        {"the second ending after a repeat end clears the flag's foot", std::nullopt, 1, Barline::repeatEnd,
         VoltaPair(0, 1, 2, 2), 1, 200.0 + 1.68, 300.0},
        {"the second ending under back-to-back repeats clears the start repeat's flags", std::nullopt, 1,
         Barline::repeatBoth, VoltaPair(0, 1, 2, 2), 1, 200.0 + 21.26, 300.0},
        {"an ending at a line that opens with a start repeat", Barline::repeatStart, -1, Barline::normal,
         VoltaPair(0, 0, 1, 1), 0, 18.76, 100.0},
        {"plain barlines leave the ends at the bars' edges", std::nullopt, -1, Barline::normal, VoltaPair(0, 1, 2, 2),
         1, 200.0, 300.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VoltaStrip::Input in = lineOf(0, {c.pair});
        in.leadingBarline = c.leading;
        if (c.barWithSign >= 0)
            in.bars[size_t(c.barWithSign)] = std::make_shared<const Bar>(Bar{.endBarline = c.sign});
        const VoltaStrip strip(in, {});
        const auto span = strip.spanInLine(c.pair, c.pair.endings[size_t(c.ending)], c.ending + 1);
        ASSERT_TRUE(span);
        EXPECT_NEAR(span->left, c.left, 0.01);
        EXPECT_NEAR(span->right, c.right, 0.01);
    }
    // The resize zone is the 20 px left of the shortened end.
    const VoltaPair pair(0, 1, 2, 2);
    VoltaStrip::Input in = lineOf(0, {pair});
    in.bars[1] = std::make_shared<const Bar>(Bar{.endBarline = Barline::repeatEnd});
    const VoltaStrip strip(in, {});
    EXPECT_EQ(strip.hitTest(QPointF(162.0, 0.0))->zone, VoltaHoverZone::resize);
    EXPECT_EQ(strip.hitTest(QPointF(160.0, 0.0))->zone, VoltaHoverZone::move);
    EXPECT_FALSE(strip.hitTest(QPointF(185.0, 0.0)).has_value());
}

TEST(VoltaStrip, OverlappingEndingsGiveSharedBarsToTheEarlierOne)
{
    const VoltaPair pair(std::vector<VoltaEnding>{VoltaEnding{0, 2, {}, {}, {1}}, VoltaEnding{2, 3, {}, {}, {2}}});
    const VoltaStrip strip(lineOf(0, {pair}), {});
    const auto second = strip.spanInLine(pair, pair.endings[1], 2);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->left, 300.0);
    const VoltaStrip empty(VoltaStrip::Input{.voltaPairs = {pair}}, {});
    EXPECT_FALSE(empty.spanInLine(pair, pair.endings[0], 1).has_value());
    EXPECT_FALSE(empty.hitTest(QPointF(0.0, 0.0)).has_value());
}

TEST(VoltaStrip, FirstEndingDragStaysInItsLineAndMovesTheSecondEnding)
{
    const VoltaPair pair(1, 1, 2, 2);
    VoltaProbe probe;
    VoltaStrip strip(lineOf(0, {pair}), probe.callbacks());
    ASSERT_TRUE(strip.acceptsAt(QPointF(195.0, 5.0)));
    EXPECT_FALSE(strip.acceptsAt(QPointF(120.0, 5.0)));
    strip.panStart(QPointF(195.0, 5.0), QPointF(1195.0, 300.0));
    EXPECT_EQ(probe.begins, 1);
    // Far to the right, beyond the line: the first ending stops at the line's last bar 3.
    probe.barUnderPointer = 9;
    const auto far = strip.resolveDragUpdate(QPointF(2000.0, 300.0));
    ASSERT_TRUE(far);
    EXPECT_EQ(far->endings[0].lastBar, 3);
    EXPECT_EQ(far->endings[1].firstBar, 4);
    EXPECT_EQ(far->endings[1].lastBar, 4);
    EXPECT_EQ(far->endings[0].passes, std::vector<int>{1});
    EXPECT_EQ(far->endings[1].passes, std::vector<int>{2});
    // Far to the left: it stops at its own first bar; that is where it started, so nothing.
    probe.barUnderPointer = 0;
    EXPECT_FALSE(strip.resolveDragUpdate(QPointF(100.0, 300.0)).has_value());
    // No bar under the pointer: whole average bar widths from the start.
    probe.barUnderPointer.reset();
    const auto byWidth = strip.resolveDragUpdate(QPointF(1195.0 + 150.0, 300.0));
    ASSERT_TRUE(byWidth);
    EXPECT_EQ(byWidth->endings[0].lastBar, 3);  // 1 + round(1.5) = 3
    strip.panUpdate(QPointF(1195.0 + 150.0, 300.0));
    ASSERT_EQ(probe.changes.size(), 1u);
    // Back to where it began: no update, the pair stays as last accepted.
    strip.panUpdate(QPointF(1195.0, 300.0));
    EXPECT_EQ(probe.changes.size(), 1u);
    EXPECT_EQ(strip.drag()->currentPair.endings[0].lastBar, 3);
    strip.panEnd();
    EXPECT_EQ(probe.ends, 1);
    EXPECT_FALSE(strip.drag().has_value());
}

TEST(VoltaStrip, RefusedPairKeepsTheLastAcceptedAndTheDragRuns)
{
    const VoltaPair pair(1, 1, 2, 2);
    VoltaProbe probe;
    probe.refuse = true;
    VoltaStrip strip(lineOf(0, {pair}), probe.callbacks());
    strip.panStart(QPointF(195.0, 5.0), QPointF(195.0, 0.0));
    probe.barUnderPointer = 2;
    strip.panUpdate(QPointF(250.0, 0.0));
    ASSERT_TRUE(strip.drag());
    EXPECT_TRUE(sameVoltaPair(strip.drag()->currentPair, pair));
    // The next move is offered against the same current pair.
    probe.refuse = false;
    probe.barUnderPointer = 3;
    strip.panUpdate(QPointF(350.0, 0.0));
    ASSERT_EQ(probe.changes.size(), 2u);
    EXPECT_TRUE(sameVoltaPair(probe.changes[1].first, pair));
}

TEST(VoltaStrip, SecondEndingDragHasNoUpperBoundButItsFirstBar)
{
    // A single-ending pair with passes [3]: its one ending counts as the second, and the result
    // always comes back in the two-ending form.
    const VoltaPair pair(std::vector<VoltaEnding>{VoltaEnding{0, 0, {}, {}, {3}}, VoltaEnding{1, 2, {}, {}, {}}});
    VoltaProbe probe;
    VoltaStrip strip(lineOf(0, {pair}), probe.callbacks());
    strip.panStart(QPointF(295.0, 5.0), QPointF(295.0, 0.0));
    ASSERT_TRUE(strip.drag());
    EXPECT_EQ(strip.drag()->endingNumber, 2);
    probe.barUnderPointer = 11;
    const auto later = strip.resolveDragUpdate(QPointF(0.0, 900.0));
    ASSERT_TRUE(later);
    EXPECT_EQ(later->endings[1].lastBar, 11);
    EXPECT_EQ(later->endings[0].passes, std::vector<int>{1});
    probe.barUnderPointer = 0;
    const auto left = strip.resolveDragUpdate(QPointF(0.0, 0.0));
    ASSERT_TRUE(left);
    EXPECT_EQ(left->endings[1].lastBar, 1);
}

TEST(VoltaStrip, HoverReportsOnlyChanges)
{
    const VoltaPair pair(1, 1, 2, 2);
    VoltaStrip strip(lineOf(0, {pair}), {});
    EXPECT_TRUE(strip.hover(QPointF(120.0, 3.0)));
    EXPECT_EQ(strip.hoverZone(), VoltaHoverZone::move);
    EXPECT_FALSE(strip.hover(QPointF(130.0, 3.0)));
    EXPECT_TRUE(strip.hover(QPointF(190.0, 3.0)));
    EXPECT_EQ(strip.hoverZone(), VoltaHoverZone::resize);
    EXPECT_TRUE(strip.leave());
    EXPECT_FALSE(strip.leave());
}

}  // namespace volta_strip_test
