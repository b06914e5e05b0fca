#include "sheet/paint/sheet_overlays.h"

#include "base/fake_text_metrics.h"

#include <gtest/gtest.h>

#include <memory>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace marker_place_test {

namespace {

// Four bars on one screen line; bar 1 carries a segno and a fine, bar 2 a segno and a coda, each
// with the stored offsets given.
SheetLayout markerLayout(std::optional<Offset> segno, std::optional<Offset> fine = std::nullopt)
{
    static const FakeTextMetrics metrics;
    Song song;
    song.barsPerLine = 4;
    for (int i = 0; i < 4; ++i) {
        Bar bar;
        if (i == 1) {
            bar.segnoMarker = true;
            bar.segnoOffset = segno;
            bar.fineMarker = true;
            bar.fineOffset = fine;
        }
        if (i == 2) {
            bar.segnoMarker = true;
            bar.codaMarker = true;
        }
        song.bars.push_back(std::make_shared<const Bar>(std::move(bar)));
    }
    return SheetLayout(std::make_shared<const Song>(std::move(song)), AppSettings{}, false, metrics);
}

}  // namespace

TEST(MarkerPlace, DefaultPlacesFollowTheBarEdges)
{
    const SheetLayout layout = markerLayout(std::nullopt);
    const LineGeometry& g = layout.line(0);
    const double area = g.barAreaLeft();
    const auto segno = sheet_overlays::markerTopLeft(layout, 1, MarkerKind::segno);
    ASSERT_TRUE(segno);
    EXPECT_DOUBLE_EQ(segno->x(), area + g.barLefts[1] + 4.0);
    EXPECT_DOUBLE_EQ(segno->y(), g.top - 10.0);
    // A coda beside a segno moves 40 to the right; fine ends 4 before its bar's end, 21 lower.
    EXPECT_DOUBLE_EQ(sheet_overlays::markerTopLeft(layout, 2, MarkerKind::coda)->x(), area + g.barLefts[2] + 44.0);
    const auto fine = sheet_overlays::markerTopLeft(layout, 1, MarkerKind::fine);
    EXPECT_DOUBLE_EQ(fine->x(), area + g.barLefts[2] - 44.0);
    EXPECT_DOUBLE_EQ(fine->y(), g.top + 11.0);
    // A bar without a default place in its line has no glyph.
    EXPECT_FALSE(sheet_overlays::markerTopLeft(layout, 7, MarkerKind::segno));
}

TEST(MarkerPlace, StoredOffsetsMoveTheGlyphWithinTheLine)
{
    const SheetLayout plain = markerLayout(std::nullopt);
    const LineGeometry& g = plain.line(0);
    const double area = g.barAreaLeft();
    const double lowest = g.top + g.aboveRow() + 17.0 + g.barHeight - 14.0;
    struct Case {
        Offset offset;
        double x;  // from the bar area's left edge
        double y;
    };
    const Case cases[] = {
        {{15.0, 6.0}, g.barLefts[1] + 19.0, g.top - 4.0},
        {{-1000.0, 0.0}, 0.0, g.top - 10.0},                                  // held at the line's start
        {{5000.0, 0.0}, g.barLefts.back() - 20.0, g.top - 10.0},               // and 20 before its end
        {{0.0, -100000.0}, g.barLefts[1] + 4.0, 0.0},                         // never above the sheet
        {{0.0, 100000.0}, g.barLefts[1] + 4.0, lowest},                       // nor below the bar row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset.dx << ", " << c.offset.dy);
        const SheetLayout layout = markerLayout(c.offset);
        const auto at = sheet_overlays::markerTopLeft(layout, 1, MarkerKind::segno);
        ASSERT_TRUE(at);
        EXPECT_DOUBLE_EQ(at->x(), area + c.x);
        EXPECT_DOUBLE_EQ(at->y(), c.y);
    }
    // Each mark keeps its own offset: the fine of the same bar stays at its default.
    const SheetLayout moved = markerLayout(Offset{15.0, 6.0});
    EXPECT_EQ(sheet_overlays::markerTopLeft(moved, 1, MarkerKind::fine),
              sheet_overlays::markerTopLeft(plain, 1, MarkerKind::fine));
}

}  // namespace marker_place_test
