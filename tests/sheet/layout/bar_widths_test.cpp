#include "sheet/layout/bar_widths.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace bar_widths_test {

namespace {

Note noteAt(double start, double length = 0.5)
{
    Note n;
    n.startBeat = start;
    n.lengthBeats = length;
    n.pitchMidi = 72;
    return n;
}

Bar chordBar(int chords)
{
    Bar bar;
    for (int i = 0; i < chords; ++i)
        bar.chordBars.push_back(ChordBar{.startBeat = double(i), .lengthBeats = 1.0, .chord = QStringLiteral("C")});
    return bar;
}

// A line as the layout hands it to the widths, with the figures of its bars kept beside it.
struct TestLine {
    std::vector<BarWidthBar> bars;
    int slotsInLine = 0;
    bool showsNotes = false;
    bool hasStaff = false;

    std::vector<double> widths(double width) const
    {
        BarWidthLine line;
        line.bars = bars;
        line.slotsInLine = slotsInLine;
        line.showsNotes = showsNotes;
        line.hasStaff = hasStaff;
        return computeBarWidths(line, width);
    }
};

TestLine lineOf(const std::vector<Bar>& bars, std::vector<double> lengths = {})
{
    TestLine line;
    for (size_t i = 0; i < bars.size(); ++i) {
        const double length = lengths.empty() ? 4.0 : lengths[i];
        line.bars.push_back({.lengthBeats = length, .demand = barDemand(bars[i], length), .endBarline = bars[i].endBarline});
    }
    line.slotsInLine = int(bars.size());
    return line;
}

double sum(const std::vector<double>& v)
{
    return std::accumulate(v.begin(), v.end(), 0.0);
}

TEST(BarWidths, WithoutStaffTheWidthFollowsTheBeats)
{
    const std::vector<Bar> four(4);
    EXPECT_EQ(lineOf(four).widths(1000.0), (std::vector<double>{250.0, 250.0, 250.0, 250.0}));
    // 4/4 and 2/4: two to one, whatever their onsets.
    std::vector<Bar> two(2);
    two[0] = chordBar(4);
    EXPECT_EQ(lineOf(two, {4.0, 2.0}).widths(900.0), (std::vector<double>{600.0, 300.0}));
}

TEST(BarWidths, OnsetsShiftRoomWithinTheBoundsOnALineWithNotes)
{
    // Eight eighth onsets (demand 10) beside three bars of one chord each (demand 3): the dense bar
    // stops at 1.45 × 250 and the others share what is left.
    std::vector<Bar> bars(4);
    for (int i = 0; i < 8; ++i)
        bars[0].notes.push_back(noteAt(i * 0.5));
    for (int i = 1; i < 4; ++i)
        bars[size_t(i)] = chordBar(1);
    TestLine line = lineOf(bars);
    line.showsNotes = true;
    const std::vector<double> w = line.widths(1000.0);
    ASSERT_EQ(w.size(), 4u);
    EXPECT_NEAR(w[0], 362.5, 1e-9);
    EXPECT_NEAR(w[1], 212.5, 1e-9);
    EXPECT_NEAR(w[2], 212.5, 1e-9);
    EXPECT_NEAR(w[3], 212.5, 1e-9);
}

TEST(BarWidths, RepeatSignsAddDemand)
{
    // An empty bar ending in a repeat end (2 + 1.5) beside an empty bar (2), x = 1000: 45 % of the
    // way from 500 to 3.5 / 5.5 × 1000 = 636.36 gives 561.36.
    std::vector<Bar> bars(2);
    bars[0].endBarline = Barline::repeatEnd;
    TestLine line = lineOf(bars);
    line.hasStaff = true;
    std::vector<double> w = line.widths(1000.0);
    EXPECT_NEAR(w[0], 561.3636, 1e-3);
    EXPECT_NEAR(w[1], 438.6364, 1e-3);

    // A start repeat in front and an end repeat at the end: 2 + 3 against 2, both sides of one bar.
    bars[0].endBarline = Barline::repeatStart;
    bars[1].endBarline = Barline::repeatEnd;
    line = lineOf(bars);
    line.hasStaff = true;
    w = line.widths(1000.0);
    // demands 2 and 5: 500 + (2/7 × 1000 − 500) × 0.45 = 403.57 and 596.43.
    EXPECT_NEAR(w[0], 403.5714, 1e-3);
    EXPECT_NEAR(w[1], 596.4286, 1e-3);
}

TEST(BarWidths, TheWidthsAlwaysAddUpToTheWidth)
{
    // Demands far apart, so that clamping leaves a remainder to hand out.
    std::vector<Bar> bars(5);
    for (int i = 0; i < 16; ++i)
        bars[0].notes.push_back(noteAt(i * 0.25, 0.25));
    bars[2] = chordBar(3);
    bars[4].endBarline = Barline::repeatBoth;
    for (double x : {1000.0, 1176.0, 333.3, 1083.0}) {
        TestLine line = lineOf(bars, {4.0, 3.0, 4.0, 2.0, 6.0});
        line.showsNotes = true;
        const std::vector<double> w = line.widths(x);
        EXPECT_NEAR(sum(w), x, 1e-9) << x;
        for (size_t k = 0; k < w.size(); ++k)
            EXPECT_GT(w[k], 0.0) << x << " bar " << k;
    }
}

TEST(BarWidths, AMultiBarRestTakesOneSlot)
{
    // A head of 3 bars and one plain bar: two slots; the covered bars get nothing.
    const std::vector<Bar> bars(4);
    TestLine line = lineOf(bars);
    for (size_t i = 0; i < bars.size(); ++i)
        line.bars[i].slotSpan = std::vector<int>{3, 0, 0, 1}[i];
    line.slotsInLine = 2;
    EXPECT_EQ(line.widths(1000.0), (std::vector<double>{500.0, 0.0, 0.0, 500.0}));
    EXPECT_EQ(barLeftsFrom({500.0, 0.0, 0.0, 500.0}), (std::vector<double>{0.0, 500.0, 500.0, 500.0, 1000.0}));
}

TEST(BarWidths, NoWidthYetGivesZeros)
{
    const std::vector<Bar> bars(3);
    for (double x : {0.0, -5.0}) {
        TestLine line = lineOf(bars);
        line.showsNotes = true;
        EXPECT_EQ(line.widths(x), (std::vector<double>{0.0, 0.0, 0.0})) << x;
    }
}

TEST(BarWidths, OnsetsWithinAThousandthOfABeatAreOne)
{
    Bar bar;
    bar.notes = {noteAt(0.0), noteAt(1.0004), noteAt(1.0003)};
    EXPECT_EQ(barDemand(bar, 4.0), 2.0 + 2.0);
    // 1.0004 and 1.0006 round to different thousandths.
    bar.notes = {noteAt(0.0), noteAt(1.0004), noteAt(1.0006)};
    EXPECT_EQ(barDemand(bar, 4.0), 3.0 + 2.0);
    // A note at the bar's very end takes no room; rests do.
    Note rest = noteAt(2.0);
    rest.isRest = true;
    bar.notes = {noteAt(0.0), rest, noteAt(3.99995)};
    EXPECT_EQ(barDemand(bar, 4.0), 2.0 + 2.0);
    // Without notes the chords count.
    EXPECT_EQ(barDemand(chordBar(3), 4.0), 3.0 + 2.0);
}

// The facts a bar keeps answer its demand unless a note starts at or past the end of the bar as laid
// out (a bar written in 4/4 under a 3/4 carried from before): the bar is counted again then.
TEST(BarWidths, DemandFromTheKeptFactsCountsOnlyNotesBeforeTheBarsEnd)
{
    Bar notes;
    notes.notes = {noteAt(0.0), noteAt(1.0), noteAt(2.0), noteAt(3.5)};
    const Bar chords = chordBar(3);  // at 0, 1 and 2: chords count whatever the bar's length
    const struct {
        const Bar& bar;
        double length;
        double demand;
    } cases[] = {
        {notes, 4.0, 6.0},      // every note
        {notes, 3.0, 5.0},      // 3.5 lies past the end
        {notes, 3.5, 5.0},      // 3.5 is the end
        {notes, 3.50015, 6.0},  // 3.5 starts before the end
        {chords, 2.0, 5.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(barDemand(sheetFactsOf(c.bar), c.bar, c.length), c.demand) << c.length;
}

// Each bar is given its least width where the line holds it: taken from the bars with room above
// their least share first, then from what they hold above their own least; a line too narrow for
// them all shares out in proportion to each bar's least (its least share at least). Worked out by
// hand; the sum stays 300 throughout.
TEST(BarWidths, ABarIsGivenItsLeastWidthFromTheRoomOthersSpare)
{
    const std::vector<double> shares{72.0, 72.0, 72.0};
    const struct {
        const char* name;
        std::vector<double> least;
        std::vector<double> widths;
    } cases[] = {
        {"every bar has its least: the widths stand", {100.0, 0.0, 50.0}, {100.0, 100.0, 100.0}},
        // 30 lacking, 28 + 28 above the shares: each gives 15.
        {"taken alike from two bars", {130.0, 0.0, 0.0}, {130.0, 85.0, 85.0}},
        // 30 lacking from 10 (above the second's own least of 90) and 28: each gives 30/38 of it.
        {"a bar gives no more than its own least leaves", {130.0, 90.0, 0.0}, {130.0, 92.105263, 77.894737}},
        // 80 lacking, only 56 above the shares: 200 above the least, each gives 40 of its 100.
        {"below the shares where they do not hold it", {180.0, 0.0, 0.0}, {180.0, 60.0, 60.0}},
        // 150 lacking, 120 above the least: 300 shared as 250 : 80 : 72.
        {"a line too narrow for all", {250.0, 80.0, 0.0}, {186.567164, 59.701493, 53.731343}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> held = widthsHoldingLeast({100.0, 100.0, 100.0}, c.least, shares);
        ASSERT_EQ(held.size(), c.widths.size());
        for (size_t k = 0; k < held.size(); ++k)
            EXPECT_NEAR(held[k], c.widths[k], 1e-6) << "bar " << k;
        EXPECT_NEAR(sum(held), 300.0, 1e-9);
    }
    // A bar inside a multi-bar rest keeps no width.
    EXPECT_EQ(widthsHoldingLeast({0.0, 150.0, 150.0}, {0.0, 200.0, 0.0}, {0.0, 108.0, 108.0}),
              (std::vector<double>{0.0, 200.0, 100.0}));
}

// A line too narrow for every bar's notes just meeting (their tight widths add up to more than 300)
// shares the line in proportion to those widths, but a bar whose notes start at several places keeps
// what holds them just meeting, as far as its least share goes; the other bars take the shortfall.
// Worked out by hand.
TEST(BarWidths, ALineTooNarrowForItsNotesKeepsABarOfSeveralOnsetsWhereItsNotesMeet)
{
    const struct {
        const char* name;
        std::vector<double> tight;
        std::vector<double> floor;
        std::vector<bool> several;
        std::vector<double> widths;
    } cases[] = {
        // 300 of 330: each bar 10/11 of its tight width.
        {"bars of one onset share in proportion", {140.0, 140.0, 50.0}, {72.0, 72.0, 72.0}, {true, true, false},
         {127.272727, 127.272727, 45.454545}},
        {"a bar of several keeps its tight width", {140.0, 140.0, 50.0}, {72.0, 72.0, 72.0}, {false, false, true},
         {125.0, 125.0, 50.0}},
        {"no more than its least share", {140.0, 140.0, 50.0}, {72.0, 72.0, 40.0}, {false, false, true},
         {127.272727, 127.272727, 45.454545}},
        // The second keeps 60; the 240 left for 270 brings the third's 80 below its share of 72,
        // which it keeps: the first has 168.
        {"nor below what the others' keeping leaves it", {190.0, 60.0, 80.0}, {72.0, 72.0, 72.0}, {true, true, true},
         {168.0, 60.0, 72.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> least{c.tight[0] + 10.0, c.tight[1] + 10.0, c.tight[2] + 10.0};
        const std::vector<double> held = widthsHoldingLeast({100.0, 100.0, 100.0}, least, c.floor, c.tight, c.several);
        ASSERT_EQ(held.size(), c.widths.size());
        for (size_t k = 0; k < held.size(); ++k)
            EXPECT_NEAR(held[k], c.widths[k], 1e-6) << "bar " << k;
        EXPECT_NEAR(sum(held), 300.0, 1e-9);
    }
}

// The least shares: 0.72 of a bar's width in proportion to its beats on a line that shifts room,
// none inside a multi-bar rest, none on a line without notes or staff.
TEST(BarWidths, LeastSharesAreOfTheWidthsInProportionToTheBeats)
{
    const TestLine line = lineOf(std::vector<Bar>(2), {4.0, 2.0});
    BarWidthLine widthLine;
    widthLine.bars = line.bars;
    widthLine.slotsInLine = 2;
    widthLine.hasStaff = true;
    EXPECT_EQ(leastShares(widthLine, 900.0), (std::vector<double>{432.0, 216.0}));
    widthLine.hasStaff = false;
    EXPECT_EQ(leastShares(widthLine, 900.0), (std::vector<double>{0.0, 0.0}));
    // A rest of two bars and a bar: two slots of 450, the rest's second bar none.
    TestLine rest = lineOf(std::vector<Bar>(3));
    rest.bars[0].slotSpan = 2;
    rest.bars[1].slotSpan = 0;
    widthLine.bars = rest.bars;
    widthLine.slotsInLine = 2;
    widthLine.showsNotes = true;
    EXPECT_EQ(leastShares(widthLine, 900.0), (std::vector<double>{324.0, 0.0, 324.0}));
}

}  // namespace

}  // namespace bar_widths_test
