#include "shell/tab_leiste_messung.h"

#include <gtest/gtest.h>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace tab_leiste_messung_test {

namespace {

std::vector<std::optional<ButtonPlace>> row(double firstLeft, double width, int count)
{
    std::vector<std::optional<ButtonPlace>> out;
    for (int i = 0; i < count; ++i)
        out.push_back(ButtonPlace{firstLeft + i * width, width});
    return out;
}

} // namespace

TEST(TabLeistenMessung, CountsOnlyTabsEntirelyBeyondAnEdge)
{
    // A 500 px strip scrolled to its start; seven tabs of 150: the fourth is cut, the last three hidden.
    const TabStripState start = neuMessen(StripScroll{0, 0, 550}, 500.0, row(0, 150, 7));
    EXPECT_EQ(start, (TabStripState{false, true, 0, 3}));

    // Scrolled to its end: the first three (right edges at -400, -250, -100) are hidden, the fourth
    // (-100..50) only partly.
    const TabStripState end = neuMessen(StripScroll{550, 0, 550}, 500.0, row(-550, 150, 7));
    EXPECT_EQ(end, (TabStripState{true, false, 3, 0}));

    // Edges within half a pixel count as beyond.
    const TabStripState edges =
        neuMessen(StripScroll{10, 0, 20}, 300.0,
                  {ButtonPlace{-100, 100.5}, ButtonPlace{-100, 100.6}, ButtonPlace{299.5, 50}, ButtonPlace{299.4, 50}});
    EXPECT_EQ(edges, (TabStripState{true, true, 1, 1}));
}

TEST(TabLeistenMessung, ScrollsOnlyMoreThanAPixelFromItsLimits)
{
    EXPECT_EQ(neuMessen(StripScroll{1.0, 0, 2.0}, 100.0, {}), (TabStripState{false, false, 0, 0}));
    EXPECT_EQ(neuMessen(StripScroll{1.01, 0, 2.02}, 100.0, {}), (TabStripState{true, true, 0, 0}));
    // Without a scroll position or a laid-out viewport nothing is known.
    EXPECT_EQ(neuMessen(std::nullopt, std::nullopt, row(600, 100, 2)), TabStripState{});
    EXPECT_EQ(neuMessen(StripScroll{0, 0, 300}, std::nullopt, row(600, 100, 2)),
              (TabStripState{false, true, 0, 0}));
    // A button not laid out yet is not counted.
    EXPECT_EQ(neuMessen(StripScroll{0, 0, 300}, 100.0, {std::nullopt, ButtonPlace{200, 50}}),
              (TabStripState{false, true, 0, 1}));
}

TEST(TabLeistenMessung, PagesByFourFifthsAndCentresTheActiveTabWithinTheLimits)
{
    EXPECT_EQ(pagingTarget({100, 0, 800}, 500, true), 500.0);
    EXPECT_EQ(pagingTarget({700, 0, 800}, 500, true), 800.0);
    EXPECT_EQ(pagingTarget({800, 0, 800}, 500, true), 800.0);
    EXPECT_EQ(pagingTarget({300, 0, 800}, 500, false), 0.0);

    EXPECT_EQ(revealTarget({0, 0, 1000}, 500, 900, 100), 700.0);
    EXPECT_EQ(revealTarget({0, 0, 1000}, 500, 1400, 100), 1000.0);
    EXPECT_EQ(revealTarget({500, 0, 1000}, 500, 50, 100), 0.0);
}

}  // namespace tab_leiste_messung_test
