#include "shell/tab_leiste_messung.h"

#include <gtest/gtest.h>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace tab_leiste_messung_test {

namespace {

std::vector<std::optional<KnopfLage>> row(double firstLeft, double width, int count)
{
    std::vector<std::optional<KnopfLage>> out;
    for (int i = 0; i < count; ++i)
        out.push_back(KnopfLage{firstLeft + i * width, width});
    return out;
}

} // namespace

TEST(TabLeistenMessung, CountsOnlyTabsEntirelyBeyondAnEdge)
{
    // A 500 px strip scrolled to its start; seven tabs of 150: the fourth is cut, the last three hidden.
    const TabLeistenStand start = neuMessen(StreifenScroll{0, 0, 550}, 500.0, row(0, 150, 7));
    EXPECT_EQ(start, (TabLeistenStand{false, true, 0, 3}));

    // Scrolled to its end: the first three (right edges at -400, -250, -100) are hidden, the fourth
    // (-100..50) only partly.
    const TabLeistenStand end = neuMessen(StreifenScroll{550, 0, 550}, 500.0, row(-550, 150, 7));
    EXPECT_EQ(end, (TabLeistenStand{true, false, 3, 0}));

    // Edges within half a pixel count as beyond.
    const TabLeistenStand edges =
        neuMessen(StreifenScroll{10, 0, 20}, 300.0,
                  {KnopfLage{-100, 100.5}, KnopfLage{-100, 100.6}, KnopfLage{299.5, 50}, KnopfLage{299.4, 50}});
    EXPECT_EQ(edges, (TabLeistenStand{true, true, 1, 1}));
}

TEST(TabLeistenMessung, ScrollsOnlyMoreThanAPixelFromItsLimits)
{
    EXPECT_EQ(neuMessen(StreifenScroll{1.0, 0, 2.0}, 100.0, {}), (TabLeistenStand{false, false, 0, 0}));
    EXPECT_EQ(neuMessen(StreifenScroll{1.01, 0, 2.02}, 100.0, {}), (TabLeistenStand{true, true, 0, 0}));
    // Without a scroll position or a laid-out viewport nothing is known.
    EXPECT_EQ(neuMessen(std::nullopt, std::nullopt, row(600, 100, 2)), TabLeistenStand{});
    EXPECT_EQ(neuMessen(StreifenScroll{0, 0, 300}, std::nullopt, row(600, 100, 2)),
              (TabLeistenStand{false, true, 0, 0}));
    // A button not laid out yet is not counted.
    EXPECT_EQ(neuMessen(StreifenScroll{0, 0, 300}, 100.0, {std::nullopt, KnopfLage{200, 50}}),
              (TabLeistenStand{false, true, 0, 1}));
}

TEST(TabLeistenMessung, PagesByFourFifthsAndCentresTheActiveTabWithinTheLimits)
{
    EXPECT_EQ(blaetternZiel({100, 0, 800}, 500, true), 500.0);
    EXPECT_EQ(blaetternZiel({700, 0, 800}, 500, true), 800.0);
    EXPECT_EQ(blaetternZiel({800, 0, 800}, 500, true), 800.0);
    EXPECT_EQ(blaetternZiel({300, 0, 800}, 500, false), 0.0);

    EXPECT_EQ(zeigenZiel({0, 0, 1000}, 500, 900, 100), 700.0);
    EXPECT_EQ(zeigenZiel({0, 0, 1000}, 500, 1400, 100), 1000.0);
    EXPECT_EQ(zeigenZiel({500, 0, 1000}, 500, 50, 100), 0.0);
}

}  // namespace tab_leiste_messung_test
