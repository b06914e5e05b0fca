#include "sheet/paint/barline_painter.h"

#include "base/fake_text_metrics.h"
#include "support/qstring_printer.h"

#include <gtest/gtest.h>

#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace barline_painter_test {

namespace {

using Line = BarlineGeometry::Line;

// A bar box 200 × 82 at scale 1: thin lines 1, thick 2.5 (half 1.25), 3.5 from the thick line's
// inner edge to the thin line's centre, dots 4.5 beyond the thin line.
const QSizeF kBox(200.0, 82.0);

BarlineGeometry geometryOf(BarlineStyle style, QSizeF box = kBox)
{
    static const FakeTextMetrics metrics;
    return barlineGeometry(style, box, metrics);
}

BarlineStyle ending(Barline end, bool lastInLine = false)
{
    BarlineStyle s;
    s.endBarline = end;
    s.isLastInLine = lastInLine;
    return s;
}

TEST(BarlineGeometry, EndBarlines)
{
    struct Case {
        const char* name;
        BarlineStyle style;
        std::vector<Line> lines;
    };
    BarlineStyle doubleWithEdge = ending(Barline::doubleBarline);
    doubleWithEdge.drawRightEdge = true;
    const std::vector<Case> cases = {
        {"normal", ending(Barline::normal), {}},
        {"final thin", ending(Barline::finalThin), {}},
        {"repeat start at the end is the next bar's", ending(Barline::repeatStart), {}},
        {"double", ending(Barline::doubleBarline), {{196.5, 1.0, false}}},
        {"double with the right edge", doubleWithEdge, {{196.5, 1.0, false}, {199.5, 1.0, false}}},
        {"final double", ending(Barline::finalDouble), {{198.75, 2.5, false}, {194.0, 1.0, false}}},
        // The thick line flush with the edge, the thin one 1.25 + 3.5 inside it.
        {"repeat end", ending(Barline::repeatEnd), {{198.75, 2.5, false}, {194.0, 1.0, false}}},
        // Inside a line a repeat-both barline stands one thick width away from the shared edge …
        {"repeat both inside a line", ending(Barline::repeatBoth), {{196.25, 2.5, false}, {191.5, 1.0, false}}},
        // … at the end of a line it is flush with it.
        {"repeat both at the line end", ending(Barline::repeatBoth, true), {{198.75, 2.5, false}, {194.0, 1.0, false}}},
    };
    for (const Case& c : cases) {
        const BarlineGeometry g = geometryOf(c.style);
        EXPECT_EQ(g.lines, c.lines) << c.name;
    }
}

TEST(BarlineGeometry, RepeatSignsHaveDotsAndFlags)
{
    const BarlineGeometry end = geometryOf(ending(Barline::repeatEnd));
    // Dots 4.5 left of the thin line, 4.5 above and below the middle (1 + 81) / 2 = 41.
    ASSERT_EQ(end.dots.size(), 2u);
    EXPECT_EQ(end.dots[0].centre, QPointF(189.5, 36.5));
    EXPECT_EQ(end.dots[1].centre, QPointF(189.5, 45.5));
    EXPECT_EQ(end.dots[0].radius, 1.5);
    ASSERT_EQ(end.flags.size(), 1u);
    EXPECT_EQ(end.flags[0].direction, -1);
    EXPECT_EQ(end.flags[0].x, 198.75);

    // A start repeat after a repeat-both barline inside a line, mirrored and shifted by 2.5.
    BarlineStyle start;
    start.startBarline = Barline::repeatBoth;
    const BarlineGeometry s = geometryOf(start);
    EXPECT_EQ(s.lines, (std::vector<Line>{{3.75, 2.5, true}, {8.5, 1.0, true}}));
    EXPECT_EQ(s.dots[0].centre, QPointF(13.0, 36.5));
    EXPECT_EQ(s.flags[0].direction, 1);
    // The first bar of a line draws it flush with its left edge.
    start.isFirstInLine = true;
    EXPECT_EQ(geometryOf(start).lines.front().x, 1.25);
    // A bar behind the print line header leaves the start repeat to the header.
    start.drawStartRepeat = false;
    EXPECT_TRUE(geometryOf(start).lines.empty());
}

TEST(BarlineGeometry, SectionStartDoubleLineAndScale)
{
    BarlineStyle section;
    section.sectionStart = true;
    EXPECT_EQ(geometryOf(section).lines, (std::vector<Line>{{0.5, 1.0, false}, {4.0, 1.0, false}}));

    // At the print scale 1.5 every measure grows: the thick line 3.75 wide, flush with the edge.
    BarlineStyle printed = ending(Barline::finalDouble);
    printed.scale = 1.5;
    printed.top = 20.0;
    printed.bottom = 57.0;
    const BarlineGeometry g = geometryOf(printed);
    EXPECT_EQ(g.lines, (std::vector<Line>{{198.125, 3.75, false}, {191.0, 1.5, false}}));
    EXPECT_EQ(g.top, 20.0);
    EXPECT_EQ(g.bottom, 57.0);
}

TEST(BarlineGeometry, RepeatCountOnlyAboveTwo)
{
    BarlineStyle s = ending(Barline::repeatEnd);
    for (int count : {2, 1, 0, -4}) {
        s.repeatCount = count;
        EXPECT_TRUE(geometryOf(s).countText.isEmpty()) << count;
    }
    s.repeatCount = 3;
    BarlineGeometry g = geometryOf(s);
    EXPECT_EQ(g.countText, QStringLiteral("3x"));
    // "3x" at 16 px bold is 16 px wide in the fake: 200 − 16 − 14; on screen (top 1) the text would
    // start above the box and is held at its top.
    EXPECT_EQ(g.countAt, QPointF(170.0, 0.0));
    // With a top given (a printed staff row) it stands 5 px above it: 40 − 16 × 1.3 − 5.
    s.top = 40.0;
    EXPECT_NEAR(geometryOf(s).countAt.y(), 14.2, 1e-9);
    // A box narrower than the text holds it at its left edge.
    s.repeatCount = 12;
    EXPECT_EQ(geometryOf(s, QSizeF(30.0, 82.0)).countAt.x(), 0.0);
    // Only end repeats carry a count.
    s = ending(Barline::finalDouble);
    s.repeatCount = 5;
    EXPECT_TRUE(geometryOf(s).countText.isEmpty());
}

}  // namespace

}  // namespace barline_painter_test
