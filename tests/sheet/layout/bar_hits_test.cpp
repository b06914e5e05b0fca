#include "sheet/layout/bar_hits.h"

#include "fake_sheet_geometry.h"
#include "sheet/state/page_sheet.h"

#include <gtest/gtest.h>

#include <memory>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace bar_hits_test {

namespace {

using namespace sheet_test;
using bar_hit::barIdxAt;

// Three lines of four bars; on screen the bars are 294 wide from x = 88: line 0 ends at 1264.
class BarHitTest : public ::testing::Test {
protected:
    Song song = initialDocument();
    FakeSheetGeometry geometry = threeScreenLines();
};

TEST_F(BarHitTest, UpToThirtySixPixelsPastTheLastBarStillHitIt)
{
    EXPECT_EQ(barIdxAt(song, geometry, {1264 + 30, 60}), 3);
    EXPECT_EQ(barIdxAt(song, geometry, {1264 + 36, 60}), 3);
    EXPECT_EQ(barIdxAt(song, geometry, {1264 + 40, 60}), std::nullopt);
    EXPECT_EQ(barIdxAt(song, geometry, {1264 + 30, 200}), 7);
}

TEST_F(BarHitTest, ColumnsAndTheLeftPad)
{
    EXPECT_EQ(barIdxAt(song, geometry, {87.9, 60}), std::nullopt);
    EXPECT_EQ(barIdxAt(song, geometry, {88, 60}), 0);
    EXPECT_EQ(barIdxAt(song, geometry, {381.9, 60}), 0);
    EXPECT_EQ(barIdxAt(song, geometry, {382, 60}), 1);
    EXPECT_EQ(barIdxAt(song, geometry, {1000, 330}), 11);
}

TEST_F(BarHitTest, TheBandOfALineAndItsExtension)
{
    EXPECT_EQ(barIdxAt(song, geometry, {100, 49}), 0) << "the row's top belongs to it";
    EXPECT_EQ(barIdxAt(song, geometry, {100, 130.9}), 0);
    EXPECT_EQ(barIdxAt(song, geometry, {100, 131}), std::nullopt) << "the bottom does not";
    EXPECT_EQ(barIdxAt(song, geometry, {100, 40}), std::nullopt);

    // With 17 more on top the band runs from 32 to 20 below the row (151).
    EXPECT_EQ(barIdxAt(song, geometry, {100, 32}, 17), 0);
    EXPECT_EQ(barIdxAt(song, geometry, {100, 31.9}, 17), std::nullopt);
    EXPECT_EQ(barIdxAt(song, geometry, {100, 150.9}, 17), 0);
    EXPECT_EQ(barIdxAt(song, geometry, {100, 151}, 17), std::nullopt);
    EXPECT_EQ(barIdxAt(song, geometry, {100, 168}, 17), 4);
}

TEST_F(BarHitTest, OverlappingBandsGoToTheUpperLine)
{
    // Line 1 has a marker row and a volta strip (36): with 17 more its band starts at 185 − 53 = 132,
    // inside the extended band of line 0, which ends at 151.
    geometry.lines[1].aboveRow = 36;
    EXPECT_EQ(barIdxAt(song, geometry, {100, 140}, 17), 0);
    EXPECT_EQ(barIdxAt(song, geometry, {100, 151}, 17), 4);
}

TEST_F(BarHitTest, PrintRowsAreHitWhereTheLayoutPutsThem)
{
    // In print the bar row starts at the line's top itself, not 17 below it.
    geometry.pad = 36;
    geometry.lines[0] = FakeLine{.rowTop = 32};
    EXPECT_EQ(barIdxAt(song, geometry, {40, 35}), 0);
    EXPECT_EQ(barIdxAt(song, geometry, {40, 113.9}), 0);
    EXPECT_EQ(barIdxAt(song, geometry, {40, 114}), std::nullopt);
    EXPECT_EQ(bar_hit::barRectForIdx(song, geometry, 0), QRectF(36, 32, 307, 82));
}

TEST_F(BarHitTest, MeasuredBarsOfALine)
{
    // Line 0 measured with a header of 40 and uneven bars; line 1 is not measured yet.
    geometry.lines[0].bars = LineBarGeometry{.barWidth = 250, .outerHeaderW = 40, .barLefts = {0, 400, 700, 900, 1100}};
    EXPECT_EQ(barIdxAt(song, geometry, {88 + 39, 60}), std::nullopt) << "over the header";
    EXPECT_EQ(barIdxAt(song, geometry, {88 + 40 + 399, 60}), 0);
    EXPECT_EQ(barIdxAt(song, geometry, {88 + 40 + 400, 60}), 1);
    EXPECT_EQ(barIdxAt(song, geometry, {88 + 40 + 1100 + 36, 60}), 3);
    EXPECT_EQ(barIdxAt(song, geometry, {88 + 40 + 1100 + 37, 60}), std::nullopt);
    EXPECT_EQ(bar_hit::barRectForIdx(song, geometry, 1), QRectF(88 + 40 + 400, 49, 300, 82));
    EXPECT_EQ(bar_hit::barRectForIdx(song, geometry, 5), QRectF(88 + 294, 185, 294, 82));
}

TEST_F(BarHitTest, AMultiBarRestIsHitAtItsHead)
{
    // Bars 0–3 rest as one slot, then bars 4, 5 and 6: one line of seven bars.
    Song rest;
    Bar head;
    head.multiRestCount = 4;
    rest.bars.push_back(std::make_shared<const Bar>(head));
    for (int i = 0; i < 6; ++i)
        rest.bars.push_back(std::make_shared<const Bar>());
    geometry.lines[0].bars =
        LineBarGeometry{.barWidth = 294, .outerHeaderW = 0, .barLefts = {0, 294, 294, 294, 294, 588, 882, 1176}};
    EXPECT_EQ(barIdxAt(rest, geometry, {88 + 290, 60}), 0);
    EXPECT_EQ(barIdxAt(rest, geometry, {88 + 294, 60}), 4) << "right of the block is the bar after it";
    EXPECT_EQ(barIdxAt(rest, geometry, {88 + 1000, 60}), 6);
}

TEST_F(BarHitTest, NoLineLayoutNoRectangle)
{
    Song unlaid = song;
    unlaid.barsPerLine = 0;
    EXPECT_EQ(bar_hit::barRectForIdx(unlaid, geometry, 0), QRectF());
    EXPECT_EQ(bar_hit::barRectForIdx(song, geometry, 12), QRectF()) << "outside the song";
    EXPECT_EQ(bar_hit::barRectForIdx(song, geometry, 6), QRectF(88 + 2 * 294, 185, 294, 82));
}

TEST_F(BarHitTest, EdgeZonesAreTwentyFourWideBothEndsIncluded)
{
    // Bar 1 spans 382 to 676.
    EXPECT_FALSE(bar_hit::isOnLeftEdge(song, geometry, 1, {381.9, 0}));
    EXPECT_TRUE(bar_hit::isOnLeftEdge(song, geometry, 1, {382, 0}));
    EXPECT_TRUE(bar_hit::isOnLeftEdge(song, geometry, 1, {406, 0}));
    EXPECT_FALSE(bar_hit::isOnLeftEdge(song, geometry, 1, {406.1, 0}));
    EXPECT_FALSE(bar_hit::isOnRightEdge(song, geometry, 1, {651.9, 0}));
    EXPECT_TRUE(bar_hit::isOnRightEdge(song, geometry, 1, {652, 0}));
    EXPECT_TRUE(bar_hit::isOnRightEdge(song, geometry, 1, {676, 0}));
    EXPECT_FALSE(bar_hit::isOnRightEdge(song, geometry, 1, {676.1, 0}));
    EXPECT_FALSE(bar_hit::isOnLeftEdge(song, geometry, 12, {88, 0})) << "outside the song";

    // A laid-out box of the bar wins over the equal widths.
    geometry.boxes[1] = QRectF(400, 49, 200, 82);
    EXPECT_FALSE(bar_hit::isOnLeftEdge(song, geometry, 1, {382, 0}));
    EXPECT_TRUE(bar_hit::isOnLeftEdge(song, geometry, 1, {424, 0}));
    EXPECT_TRUE(bar_hit::isOnRightEdge(song, geometry, 1, {576, 0}));
}

TEST_F(BarHitTest, LaidOutBoxesAnswerFromSeventeenAboveToTwentyBelow)
{
    geometry.boxes[2] = QRectF(676, 49, 294, 82);
    geometry.boxes[5] = QRectF(382, 185, 294, 82);
    EXPECT_EQ(bar_hit::renderBoxBarHitTest(song, geometry, {700, 32}), 2);
    EXPECT_EQ(bar_hit::renderBoxBarHitTest(song, geometry, {700, 31.9}), std::nullopt);
    EXPECT_EQ(bar_hit::renderBoxBarHitTest(song, geometry, {700, 150.9}), 2);
    EXPECT_EQ(bar_hit::renderBoxBarHitTest(song, geometry, {700, 151}), std::nullopt);
    EXPECT_EQ(bar_hit::renderBoxBarHitTest(song, geometry, {675.9, 60}), std::nullopt);
    EXPECT_EQ(bar_hit::renderBoxBarHitTest(song, geometry, {400, 200}), 5);
}

TEST_F(BarHitTest, EqualWidthLefts)
{
    EXPECT_EQ(bar_hit::ersatzBarLefts(song, geometry, 1), (std::vector<double>{0, 294, 588, 882, 1176}));
    EXPECT_EQ(bar_hit::ersatzBarLefts(song, geometry, 3), std::vector<double>{0.0}) << "past the last line";
}

}  // namespace

}  // namespace bar_hits_test
