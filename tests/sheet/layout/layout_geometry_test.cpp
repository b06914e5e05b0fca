#include "sheet/layout/layout_geometry.h"

#include "base/fake_text_metrics.h"
#include "sheet/layout/bar_hits.h"
#include "sheet/layout/rubberband.h"

#include <gtest/gtest.h>

#include <memory>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace layout_geometry_test {

namespace {

// Eight bars, four to a line; bar 1 is in 2/4, so the first line's bars are not equal, and the
// song ends with a repeat sign at the end of bar 3.
std::shared_ptr<const Song> unevenSong()
{
    Song song;
    for (int i = 0; i < 8; ++i) {
        Bar b;
        if (i == 1) {
            b.timeSigNum = 2;
            b.timeSigDen = 4;
        }
        if (i == 2) {
            b.timeSigNum = 4;
            b.timeSigDen = 4;
        }
        if (i == 3)
            b.endBarline = Barline::repeatEnd;
        song.bars.push_back(std::make_shared<const Bar>(std::move(b)));
    }
    return std::make_shared<const Song>(std::move(song));
}

std::shared_ptr<const SheetLayout> layoutOf(bool print)
{
    static const FakeTextMetrics metrics;
    return std::make_shared<const SheetLayout>(unevenSong(), AppSettings::defaults(), print, metrics);
}

// The pointer finds every bar where the layout drew it, on screen and in print (where the first
// line begins after the 145 px header).
TEST(LayoutSheetGeometry, HitTestsFindEveryBarWhereTheLayoutPutIt)
{
    for (const bool print : {false, true}) {
        SCOPED_TRACE(print ? "print" : "screen");
        const auto layout = layoutOf(print);
        const LayoutSheetGeometry geometry(layout);
        const Song& song = layout->song();
        for (int b = 0; b < layout->barCount(); ++b) {
            const BarGeometry& bar = *layout->bar(b);
            SCOPED_TRACE(bar.index);
            EXPECT_EQ(bar_hit::barIdxAt(song, geometry, bar.rect.center()), bar.index);
            // Just inside the left edge, where equal widths would put the previous bar.
            EXPECT_EQ(bar_hit::barIdxAt(song, geometry, bar.rect.topLeft() + QPointF(2.0, 2.0)), bar.index);
            EXPECT_EQ(bar_hit::barRectForIdx(song, geometry, bar.index), bar.rect);
        }
    }
}

TEST(LayoutSheetGeometry, RowsAndBoxesComeFromTheLayout)
{
    const auto screen = layoutOf(false);
    const LayoutSheetGeometry geometry(screen);
    EXPECT_EQ(geometry.leftPad(), 88.0);
    EXPECT_EQ(geometry.barRowTop(1), screen->barRowTop(1));
    EXPECT_EQ(geometry.lineBarHeight(0), 82.0);
    // The measured edges, not equal quarters of 1176: the 2/4 bar is the narrowest.
    ASSERT_NE(geometry.lineBars(0), nullptr);
    EXPECT_EQ(geometry.lineBars(0)->outerHeaderW, 0.0);
    const std::vector<double>& lefts = geometry.lineBars(0)->barLefts;
    EXPECT_EQ(lefts, screen->line(0).barLefts);
    ASSERT_EQ(lefts.size(), 5u);
    EXPECT_EQ(lefts.back(), 1176.0);
    EXPECT_LT(lefts[2] - lefts[1], lefts[1] - lefts[0]);
    EXPECT_EQ(geometry.lineBars(5), nullptr);
    EXPECT_EQ(geometry.barBox(1), screen->bar(1)->rect);
    EXPECT_FALSE(geometry.barBox(8));
    EXPECT_EQ(geometry.chordRowBottom(0), screen->bar(0)->chordRow.bottom());

    const LayoutSheetGeometry print(layoutOf(true));
    EXPECT_EQ(print.leftPad(), 36.0);
    EXPECT_EQ(print.lineBars(0)->outerHeaderW, 145.0);
    EXPECT_EQ(print.lineBars(1)->outerHeaderW, 0.0);
}

// A narrow rectangle over the repeat sign at the end of the first line takes that barline: the
// grab reads the measured bar edges, not equal ones.
TEST(LayoutSheetGeometry, ABarlineGrabReadsTheMeasuredEdges)
{
    const auto layout = layoutOf(false);
    const LayoutSheetGeometry geometry(layout);
    const double edge = layout->bar(3)->rect.right();
    const double row = layout->barRowTop(0) + 40.0;
    const auto grabbed = rubberband::wdhGrabForRect(layout->song(), geometry, QRectF(edge - 5.0, row - 30.0, 10.0, 60.0));
    ASSERT_TRUE(grabbed);
    EXPECT_EQ(*grabbed, (std::set<int>{3}));
}

}  // namespace

}  // namespace layout_geometry_test
