#include "sheet/paint/sheet_overlays.h"

#include "base/fake_text_metrics.h"

#include <gtest/gtest.h>

#include <memory>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace marker_place_test {

namespace {

const FakeTextMetrics& metrics()
{
    static const FakeTextMetrics fake;
    return fake;
}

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
    const auto segno = sheet_overlays::markerTopLeft(layout, metrics(), 1, MarkerKind::segno);
    ASSERT_TRUE(segno);
    EXPECT_DOUBLE_EQ(segno->x(), area + g.barLefts[1] + 4.0);
    EXPECT_DOUBLE_EQ(segno->y(), g.top - 10.0);
    // A coda beside a segno moves 40 to the right; fine ends 4 before its bar's end, 21 lower.
    EXPECT_DOUBLE_EQ(sheet_overlays::markerTopLeft(layout, metrics(), 2, MarkerKind::coda)->x(), area + g.barLefts[2] + 44.0);
    const auto fine = sheet_overlays::markerTopLeft(layout, metrics(), 1, MarkerKind::fine);
    EXPECT_DOUBLE_EQ(fine->x(), area + g.barLefts[2] - 44.0);
    EXPECT_DOUBLE_EQ(fine->y(), g.top + 11.0);
    // A bar without a default place in its line has no glyph.
    EXPECT_FALSE(sheet_overlays::markerTopLeft(layout, metrics(), 7, MarkerKind::segno));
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
        const auto at = sheet_overlays::markerTopLeft(layout, metrics(), 1, MarkerKind::segno);
        ASSERT_TRUE(at);
        EXPECT_DOUBLE_EQ(at->x(), area + c.x);
        EXPECT_DOUBLE_EQ(at->y(), c.y);
    }
    // Each mark keeps its own offset: the fine of the same bar stays at its default.
    const SheetLayout moved = markerLayout(Offset{15.0, 6.0});
    EXPECT_EQ(sheet_overlays::markerTopLeft(moved, metrics(), 1, MarkerKind::fine),
              sheet_overlays::markerTopLeft(plain, metrics(), 1, MarkerKind::fine));
}

namespace {

// Two lines of four bars with a volta group over the second line (bars 4–5 and 6–7). Bars 1 and 5
// carry a segno, a coda and a fine; bar 5 keeps a stored fine offset when one is given.
SheetLayout voltaLayout(bool print, bool chords, std::optional<Offset> fineOffset = std::nullopt)
{
    Song song;
    song.barsPerLine = 4;
    for (int i = 0; i < 8; ++i) {
        Bar bar;
        if (chords)
            bar.chordBars.push_back(ChordBar{.startBeat = 0.0, .lengthBeats = 4.0, .chord = QStringLiteral("Gm7")});
        if (i == 1 || i == 5) {
            bar.segnoMarker = true;
            bar.codaMarker = true;
            bar.fineMarker = true;
        }
        if (i == 5)
            bar.fineOffset = fineOffset;
        song.bars.push_back(std::make_shared<const Bar>(std::move(bar)));
    }
    song.voltaPairs.push_back(VoltaPair(4, 5, 6, 7));
    return SheetLayout(std::make_shared<const Song>(std::move(song)), AppSettings{}, print, metrics());
}

// Where a mark's glyph ends in its line (the fake metrics draw a glyph as its whole line box).
double glyphBottomInLine(const SheetLayout& layout, int bar, MarkerKind kind)
{
    const LineGeometry& g = layout.line(layout.bar(bar)->line);
    const auto at = sheet_overlays::markerTopLeft(layout, metrics(), bar, kind);
    EXPECT_TRUE(at);
    const double height = kind == MarkerKind::fine ? 14.0 : (layout.print() ? 48.0 : 32.0);
    return at.value_or(QPointF()).y() - g.top + 1.0 + height;
}

}  // namespace

TEST(MarkerPlace, MarksStandClearAboveTheVoltaStripAndMoveNowhereElse)
{
    // The ending labels rise 2 px above the strip on screen, 4 in print; a mark ends 2 px above that.
    for (const bool print : {false, true})
        for (const bool chords : {false, true}) {
            SCOPED_TRACE(testing::Message() << (print ? "print" : "screen") << (chords ? ", chords" : ""));
            const SheetLayout layout = voltaLayout(print, chords);
            ASSERT_TRUE(layout.line(1).hasVolta);
            ASSERT_FALSE(layout.line(0).hasVolta);
            const double limit = layout.line(1).markerHeight - (print ? 4.0 : 2.0) - 2.0;
            for (const MarkerKind kind : {MarkerKind::segno, MarkerKind::coda, MarkerKind::fine}) {
                SCOPED_TRACE(int(kind));
                EXPECT_LE(glyphBottomInLine(layout, 5, kind), limit + 1e-9);
            }
        }
    // On screen by hand: the fine's default top, 11 below the line's top, rises by 11 + 1 + 14 − 16 = 10;
    // a stored offset moves it from there. The same marks on the line without voltas stay at −10 and 11.
    const SheetLayout screen = voltaLayout(false, false, Offset{0.0, 5.0});
    const LineGeometry& withVolta = screen.line(1);
    EXPECT_DOUBLE_EQ(sheet_overlays::markerTopLeft(screen, metrics(), 5, MarkerKind::fine)->y(), withVolta.top + 1.0 + 5.0);
    EXPECT_DOUBLE_EQ(sheet_overlays::markerTopLeft(screen, metrics(), 5, MarkerKind::segno)->y(), withVolta.top - 17.0);
    const LineGeometry& plain = screen.line(0);
    EXPECT_DOUBLE_EQ(sheet_overlays::markerTopLeft(screen, metrics(), 1, MarkerKind::fine)->y(), plain.top + 11.0);
    EXPECT_DOUBLE_EQ(sheet_overlays::markerTopLeft(screen, metrics(), 1, MarkerKind::segno)->y(), plain.top - 10.0);
}

TEST(MarkerPlace, AGlyphThatEndsAboveTheStripStaysWhereItIs)
{
    // Real glyphs end inside their line box: a music font's segno ends 6.5 px above its 32 px box.
    struct InkMetrics : FakeTextMetrics {
        QRectF ink(const QString& text, const TextStyle& style) const override
        {
            return QRectF(0.0, 5.0, width(text, style), style.lineBoxHeight() - 6.5 - 5.0);
        }
    };
    const InkMetrics ink;
    const SheetLayout layout = voltaLayout(false, false);
    const LineGeometry& g = layout.line(1);
    // Segno: −10 + 1 + 25.5 = 16.5 lies 0.5 below the limit 16: it rises by 0.5, not by its box.
    EXPECT_DOUBLE_EQ(sheet_overlays::markerTopLeft(layout, ink, 5, MarkerKind::segno)->y(), g.top - 10.5);
    // Fine: 11 + 1 + 7.5 = 19.5 rises by 3.5.
    EXPECT_DOUBLE_EQ(sheet_overlays::markerTopLeft(layout, ink, 5, MarkerKind::fine)->y(), g.top + 7.5);
}

TEST(MarkerPlace, APrintedSectionLabelEndsAboveTheRisingChordNames)
{
    // A script face whose capitals rise 4 px above their line box.
    struct RisingInk : FakeTextMetrics {
        QRectF ink(const QString& text, const TextStyle& style) const override
        {
            return QRectF(0.0, -4.0, width(text, style), style.lineBoxHeight() + 4.0);
        }
    };
    const RisingInk ink;
    Song song;
    song.barsPerLine = 4;
    for (int i = 0; i < 4; ++i) {
        Bar bar;
        bar.chordBars.push_back(ChordBar{.startBeat = 0.0, .lengthBeats = 4.0, .chord = QStringLiteral("Gm7")});
        if (i == 0)
            bar.sectionLabel = QStringLiteral("A");
        song.bars.push_back(std::make_shared<const Bar>(std::move(bar)));
    }
    const SheetLayout layout(std::make_shared<const Song>(std::move(song)), AppSettings{}, true, ink);
    const auto labels = sheet_overlays::sectionLabelsOf(layout, ink, 0);
    ASSERT_EQ(labels.size(), 1u);
    // The printed chord name, 33.8 px, stands on the bottom of the 14 px name zone at the top of the
    // chord row; its capital begins 4 px above its line box, and the label keeps 3 px above that.
    const double nameTop = layout.bar(0)->chordRow.top() + 14.0 - 33.8;
    EXPECT_LE(labels[0].box.bottom(), nameTop - 4.0 - 3.0 + 1e-9);
}

}  // namespace marker_place_test
