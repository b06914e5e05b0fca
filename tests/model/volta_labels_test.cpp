/*
 * Checks how the passes of volta endings are printed, counted and changed. Labels and the pass
 * count are read from the endings alone, while setting the count gives back a new pair together
 * with a new bar list, since the repeat count sits on the bar that closes the first ending. Bars
 * are compared by pointer to show that those not rewritten stay the same shared objects.
 */
#include "model/volta_labels.h"

#include "support/song_form_builder.h"

#include <gtest/gtest.h>

#include "support/qstring_printer.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace volta_labels_test {

using namespace song_form_test;

namespace {

TEST(VoltaLabelsTest, EndingLabels)
{
    struct Case {
        std::vector<int> passes;
        int position;
        const char* label;
    };
    // The passes are sorted first, and a dash is used just when the whole list is one unbroken
    // run: {3, 1, 2} gives a range, but {4, 2, 1} lists all three, 1 and 2 included. Duplicates
    // are kept. The position counts only when there are no passes.
    const Case cases[] = {
        {{}, 1, "1."},          {{}, 2, "2."},           {{3}, 1, "3."},          {{3, 1, 2}, 1, "1.\u20133."},
        {{1, 3}, 1, "1.,3."},   {{2, 2}, 1, "2.,2."},    {{4, 2, 1}, 2, "1.,2.,4."}, {{1, 2}, 5, "1.\u20132."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(voltaEndingLabel(c.passes, c.position), QString::fromUtf8(c.label)) << c.label;
    }
}

TEST(VoltaLabelsTest, FirstEndingPassCount)
{
    EXPECT_EQ(firstEndingPassCount(pairOf({ending(0, 0, {1, 2, 3}), ending(1, 1, {4})})), 3);
    // Without a first ending, or without passes in it, the count falls back to 1.
    EXPECT_EQ(firstEndingPassCount(VoltaPair(0, 0, 1, 1)), 1);
    EXPECT_EQ(firstEndingPassCount(pairOf({ending(0, 0)})), 1);
    EXPECT_EQ(firstEndingPassCount(pairOf({})), 1);
}

TEST(VoltaLabelsTest, SettingThePassCountRewritesEndingsAndTheClosingBar)
{
    const std::vector<BarPtr> bars = formBars(". :| . . .");
    const VoltaPair pair = pairOf({ending(1, 1, {1}), ending(2, 2, {2}), ending(3, 3, {7})});

    // Three passes through the first ending leave pass 4 to the second, so the closing bar repeats
    // 3 + 1 = 4 times.
    const auto [three, barsForThree] = voltaWithFirstEndingPassCount(pair, bars, 3);
    ASSERT_EQ(three.endings.size(), 3u);
    EXPECT_EQ(three.endings[0].passes, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(three.endings[1].passes, std::vector<int>{4});
    EXPECT_EQ(three.endings[2].passes, std::vector<int>{7});  // further endings untouched
    EXPECT_EQ(barsForThree[1]->repeatCount, 4);
    EXPECT_EQ(barsForThree[1]->endBarline, Barline::repeatEnd);
    EXPECT_EQ(barsForThree[0].get(), bars[0].get());
    EXPECT_EQ(bars[1]->repeatCount, 2);  // the given bars are not changed

    // A count of 0 is raised to 1.
    const auto [one, barsForOne] = voltaWithFirstEndingPassCount(pair, bars, 0);
    EXPECT_EQ(one.endings[0].passes, std::vector<int>{1});
    EXPECT_EQ(one.endings[1].passes, std::vector<int>{2});
    EXPECT_EQ(barsForOne[1]->repeatCount, 2);
}

TEST(VoltaLabelsTest, PassCountUsesTheDefinitiveLastBarAndStaysInsideTheBars)
{
    const std::vector<BarPtr> bars = formBars(". . . . .");
    // The ending's second range, 3 to 4, decides the closing bar: bar 4 gets 2 + 1 = 3, and bar 1
    // stays as it was.
    const auto [withSegment, segmentBars] =
        voltaWithFirstEndingPassCount(pairOf({VoltaEnding{1, 1, 3, 4, {1}}}), bars, 2);
    EXPECT_EQ(withSegment.endings[0].passes, (std::vector<int>{1, 2}));
    EXPECT_EQ(segmentBars[4]->repeatCount, 3);
    EXPECT_EQ(segmentBars[1].get(), bars[1].get());

    // Bars 7 to 9 lie beyond the five given, so no bar is rewritten.
    const auto [outside, outsideBars] = voltaWithFirstEndingPassCount(pairOf({ending(7, 9, {1})}), bars, 2);
    for (size_t i = 0; i < bars.size(); ++i) {
        EXPECT_EQ(outsideBars[i].get(), bars[i].get());
    }

    const auto [empty, emptyBars] = voltaWithFirstEndingPassCount(pairOf({}), bars, 4);
    EXPECT_TRUE(empty.endings.empty());
    EXPECT_EQ(emptyBars[0].get(), bars[0].get());
}

}  // namespace

}  // namespace volta_labels_test
