#include "sheet/paint/marker_glyphs.h"

#include "base/fake_text_metrics.h"
#include "support/song_form_builder.h"

#include <gtest/gtest.h>

#include <memory>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace marker_glyphs_test {

namespace {

// Every character is half its size wide: a segno (one glyph at 32 px) is 16 wide, "Fine" at 14 px
// 28, "D.C." at 14 px 28.
const FakeTextMetrics kMetrics;

// One screen line of four bars: bar 1 carries a segno and a fine, bar 2 a segno and a coda (the coda
// sits 40 further right), bar 3 a D.C.
SheetLayout glyphLayout(const char* tokens, bool print = false, std::optional<Offset> segnoOffset = std::nullopt)
{
    Song song = song_form_test::formSong(tokens);
    song.barsPerLine = 4;
    if (segnoOffset)
        song.bars.set(2, song.bars[2]->copyShared({.segnoOffset = segnoOffset}));
    return SheetLayout(std::make_shared<const Song>(std::move(song)), AppSettings{}, print, kMetrics);
}

struct Expected {
    int bar;
    MarkerKind kind;
};

}  // namespace

TEST(MarkerGlyphs, APointHitsTheGlyphWhoseBoxHoldsIt)
{
    const SheetLayout layout = glyphLayout(". S+F S+C DC");
    const LineGeometry& g = layout.line(0);
    const double area = g.barAreaLeft();
    // Segno of bar 1: its box from (area + left 1 + 4, top - 10), 2 + 16 + 2 wide, 1 + 32 + 6 high.
    const double sx = area + g.barLefts[1] + 4.0;
    const double sy = g.top - 10.0;
    // Coda of bar 2: 40 right of its bar's segno. Fine of bar 1: 44 before bar 2, 21 lower, 2 + 28 + 2 by 21.
    const double cx = area + g.barLefts[2] + 44.0;
    const double fx = area + g.barLefts[2] - 44.0;
    const double fy = g.top + 11.0;
    // D.C. of bar 3, the last of the line: it gives way to the line-break buttons (40 wide, 4 inside the
    // line's right end), its box ending 10 before them; 2 + 28 + 2 by 21 under the row.
    const double jr = g.left + g.width - 4.0 - 40.0 - 10.0;
    const double jy = g.barRowTop + g.barHeight;
    struct Case {
        const char* what;
        QPointF point;
        std::optional<Expected> hit;
    };
    const Case cases[] = {
        {"segno, top-left corner", {sx, sy}, Expected{1, MarkerKind::segno}},
        {"segno, last point inside", {sx + 19.9, sy + 38.9}, Expected{1, MarkerKind::segno}},
        {"right of the segno", {sx + 20.1, sy + 5.0}, std::nullopt},
        {"below the segno's room", {sx + 5.0, sy + 39.1}, std::nullopt},
        {"coda beside a segno", {cx + 7.0, sy + 10.0}, Expected{2, MarkerKind::coda}},
        {"the segno next to it", {area + g.barLefts[2] + 5.0, sy + 10.0}, Expected{2, MarkerKind::segno}},
        {"fine", {fx + 31.0, fy + 20.0}, Expected{1, MarkerKind::fine}},
        {"past the fine", {fx + 32.1, fy + 10.0}, std::nullopt},
        {"jump text", {jr - 1.0, jy + 20.0}, Expected{3, MarkerKind::daCapo}},
        {"left of the jump text", {jr - 32.1, jy + 10.0}, std::nullopt},
        {"bar 0 has none", {area + g.barLefts[0] + 8.0, sy + 10.0}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<marker_glyphs::Placed> hit = marker_glyphs::at(layout, kMetrics, c.point);
        ASSERT_EQ(hit.has_value(), c.hit.has_value());
        if (hit) {
            EXPECT_EQ(hit->bar, c.hit->bar);
            EXPECT_EQ(hit->kind, c.hit->kind);
        }
    }
}

// A segno moved onto the coda of its bar: the coda is drawn after it and takes the point; the part
// of the segno left uncovered still takes the pointer.
TEST(MarkerGlyphs, OfOverlappingGlyphsTheOneDrawnLastIsHit)
{
    const SheetLayout layout = glyphLayout(". . S+C .", false, Offset{34.0, 0.0});
    const LineGeometry& g = layout.line(0);
    const double cx = g.barAreaLeft() + g.barLefts[2] + 44.0;
    EXPECT_EQ(marker_glyphs::at(layout, kMetrics, QPointF(cx + 2.0, g.top))->kind, MarkerKind::coda);
    EXPECT_EQ(marker_glyphs::at(layout, kMetrics, QPointF(cx - 3.0, g.top))->kind, MarkerKind::segno);
}

TEST(MarkerGlyphs, HiddenBarsAndPrintFollowWhatIsDrawn)
{
    // A hidden bar draws no segno: nothing there takes the pointer.
    const SheetLayout hidden = glyphLayout(". S+H . .");
    EXPECT_TRUE(marker_glyphs::all(hidden, kMetrics).empty());
    EXPECT_FALSE(marker_glyphs::find(hidden, kMetrics, 1, MarkerKind::segno));

    // In print the segno is set at 48 px: 2 + 24 + 2 by 1 + 48 + 6.
    const SheetLayout print = glyphLayout(". S . .", true);
    const auto segno = marker_glyphs::find(print, kMetrics, 1, MarkerKind::segno);
    ASSERT_TRUE(segno);
    EXPECT_EQ(segno->box.size(), QSizeF(28.0, 55.0));
    EXPECT_EQ(segno->glyphAt, segno->box.topLeft() + QPointF(2.0, 1.0));
}

TEST(MarkerGlyphs, TheAnchorRunsFromBelowTheGlyphToItsBarsRow)
{
    const SheetLayout layout = glyphLayout(". S+F S+C DC");
    const LineGeometry& g = layout.line(0);
    const double area = g.barAreaLeft();
    const auto segno = marker_glyphs::anchor(layout, kMetrics, 1, MarkerKind::segno);
    ASSERT_TRUE(segno);
    // From the glyph's left edge (room included) at the glyph's foot: top - 10 + 1 + 32.
    EXPECT_EQ(segno->from, QPointF(area + g.barLefts[1] + 4.0, g.top + 23.0));
    EXPECT_EQ(segno->to, QPointF(area + g.barLefts[1], g.barRowTop));
    // The fine's foot: top + 11 + 1 + 14.
    EXPECT_EQ(marker_glyphs::anchor(layout, kMetrics, 1, MarkerKind::fine)->from,
              QPointF(area + g.barLefts[2] - 44.0, g.top + 26.0));
    // Jump texts have none, nor has a mark that is not there, nor anything in print.
    EXPECT_FALSE(marker_glyphs::anchor(layout, kMetrics, 3, MarkerKind::daCapo));
    EXPECT_FALSE(marker_glyphs::anchor(layout, kMetrics, 0, MarkerKind::segno));
    EXPECT_FALSE(marker_glyphs::anchor(glyphLayout(". S . .", true), kMetrics, 1, MarkerKind::segno));

    // A fine on the last bar of a multi-bar rest stands at the end of the rest's slot and is tied to
    // where the slot begins, as a fine on a bar is to its bar.
    const SheetLayout rest = glyphLayout(". M3 . F .");
    const LineGeometry& r = rest.line(0);
    const auto fine = marker_glyphs::anchor(rest, kMetrics, 3, MarkerKind::fine);
    ASSERT_TRUE(fine);
    EXPECT_EQ(fine->from, QPointF(r.barAreaLeft() + r.barLefts[2] - 44.0, r.top + 26.0));
    EXPECT_EQ(fine->to, QPointF(r.barAreaLeft() + r.barLefts[1], r.barRowTop));
}

}  // namespace marker_glyphs_test
