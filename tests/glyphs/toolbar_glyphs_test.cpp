/*
 * Pins the shapes and colours of small drawn glyphs to numbers. Most tests ask a painter for its
 * geometry in a box of a given size and compare points, lines and rectangles, with no picture
 * involved. Where the colour matters, render() paints onto a transparent image, inkOf() reads the
 * colour back from the most opaque pixel and sameInk() compares it with a small tolerance. The
 * tests share these helpers but no state, so they can run in any order.
 */
#include "theme/qv_colors.h"
#include "widgets/glyphs/toolbar_glyphs.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace toolbar_glyphs_test {

namespace {

// In pixels; wide enough for values such as 1.26 and 16.74, which a double cannot hold exactly.
constexpr double kTol = 1e-3;

void expectPoint(const QPointF& actual, double x, double y, const char* what)
{
    EXPECT_NEAR(actual.x(), x, kTol) << what;
    EXPECT_NEAR(actual.y(), y, kTol) << what;
}

// The corner points of a path made of straight lines, in drawing order.
std::vector<QPointF> cornersOf(const QPainterPath& path)
{
    // A closed path can repeat its first point as a last element, so callers ask for a minimum
    // number of corners and read from the front.
    std::vector<QPointF> out;
    for (int i = 0; i < path.elementCount(); ++i)
        out.emplace_back(path.elementAt(i).x, path.elementAt(i).y);
    return out;
}

QImage render(QSize size, const std::function<void(QPainter&)>& paint)
{
    // Starts fully transparent, so the alpha of a pixel tells how much of it the drawing covers.
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    paint(p);
    p.end();
    return img;
}

// The colour of the most opaque pixel, opaque: the ink a drawing was made with.
QColor inkOf(const QImage& img)
{
    // An image with nothing drawn on it leaves this at 0 and comes out as opaque black.
    QRgb best = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > qAlpha(best))
                best = img.pixel(x, y);
    // pixel() returns the stored, premultiplied value: red that covers half a pixel is stored as
    // about (128, 0, 0) with alpha 128 and has to be divided by its alpha to read (255, 0, 0)
    // again.
    QColor c = QColor::fromRgba(qUnpremultiply(best)).toRgb();
    c.setAlpha(255);
    return c;
}

// Equal up to the rounding of a pixel that the drawing covers only in part.
::testing::AssertionResult sameInk(const QColor& actual, const QColor& expected)
{
    // Both sides are compared as RGB, channel by channel and without alpha: 197 passes for 200,
    // 196 does not.
    const QColor e = expected.toRgb();
    if (std::abs(actual.red() - e.red()) <= 3 && std::abs(actual.green() - e.green()) <= 3 &&
        std::abs(actual.blue() - e.blue()) <= 3)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.name().toStdString() << " instead of " << e.name().toStdString();
}

} // namespace

TEST(TransportGlyph, PlayIsATriangleAndStopARoundedSquare)
{
    const std::vector<QPointF> play = cornersOf(TransportGlyphPainter::shape(false, {18, 18}));
    ASSERT_GE(play.size(), 3u);
    // The order is part of the check: top, bottom, tip. The triangle leaves 1.26 free on the left
    // and 18 - 16.74 = 1.26 on the right, and its tip lies at half the height.
    expectPoint(play[0], 1.26, 0.0, "top of the triangle");
    expectPoint(play[1], 1.26, 18.0, "bottom of the triangle");
    expectPoint(play[2], 16.74, 9.0, "tip of the triangle");

    // Centred: 2.25 + 13.5 + 2.25 = 18. Rounded corners do not change the bounding box, which
    // touches the straight sides.
    const QRectF stop = TransportGlyphPainter::shape(true, {18, 18}).boundingRect();
    EXPECT_NEAR(stop.left(), 2.25, kTol);
    EXPECT_NEAR(stop.top(), 2.25, kTol);
    EXPECT_NEAR(stop.width(), 13.5, kTol);
    EXPECT_NEAR(stop.height(), 13.5, kTol);
}

TEST(TransportGlyph, RedrawsForPlayingOrColourOnly)
{
    // The new painter is asked and gets the old one as its argument.
    const TransportGlyphPainter base{false, Qt::black};
    EXPECT_TRUE((TransportGlyphPainter{true, Qt::black}).shouldRepaint(base));
    EXPECT_TRUE((TransportGlyphPainter{false, Qt::red}).shouldRepaint(base));
    EXPECT_FALSE((TransportGlyphPainter{false, Qt::black}).shouldRepaint(base));
    // A colour change alone draws the same shape in the new colour.
    const QImage red = render({18, 18}, [](QPainter& p) { TransportGlyphPainter{false, Qt::red}.paint(p, {18, 18}); });
    EXPECT_TRUE(sameInk(inkOf(red), Qt::red));
}

TEST(MetronomeIcon, BodyPivotAndTheTipTurnedFiveDegreesLeft)
{
    const MetronomeIconPainter::Geometry g = MetronomeIconPainter::geometry({20, 22});
    expectPoint(g.body[0], 10.0, 1.6, "apex");
    expectPoint(g.body[1], 2.6, 20.4, "left foot");
    expectPoint(g.body[2], 17.4, 20.4, "right foot");
    expectPoint(g.pivot, 10.4, 13.2, "pivot");
    // Rest tip (6.4, 3.6) around the pivot by -5°: (-4, -9.6) turns to (-4.8215, -9.2149).
    EXPECT_NEAR(g.tip.x(), 5.5785, 1e-3);
    // The turned offset is added to the pivot again: 10.4 - 4.8215 = 5.5785 and 13.2 - 9.2149 =
    // 3.9851.
    EXPECT_NEAR(g.tip.y(), 3.9851, 1e-3);
}

TEST(RepeatPlayGlyph, DotsThinAndThickLine)
{
    const RepeatPlayGlyphPainter::Geometry g = RepeatPlayGlyphPainter::geometry({15, 22});
    // The dots lie 3.2 above and below the middle of the height, 11.
    expectPoint(g.dots[0], 3.0, 7.8, "upper dot");
    expectPoint(g.dots[1], 3.0, 14.2, "lower dot");
    EXPECT_EQ(g.thin, QLineF(8.5, 1.0, 8.5, 21.0));
    EXPECT_EQ(g.thick, QLineF(12.0, 1.0, 12.0, 21.0));
}

TEST(DashedRect, EverySideStartsWithADashAndIsCutAtItsCorner)
{
    // The frame of the text tool, 18 × 16.
    const std::vector<QLineF> d = DashedRectPainter::dashes({18, 16});
    // 0, 3.5, 7, 10.5, 14, 17.5 along 18; 0, 3.5, 7, 10.5, 14 along 16.
    ASSERT_EQ(d.size(), 6u + 6u + 5u + 5u);
    // A dash is 2 long and the next starts 3.5 after it. The list runs top (0 to 5), bottom (6 to
    // 11), left (12 to 16), right (17 to 21), each side half a pixel inside the frame.
    EXPECT_EQ(d[0], QLineF(0.0, 0.5, 2.0, 0.5));
    EXPECT_EQ(d[5], QLineF(17.5, 0.5, 18.0, 0.5)) << "the last top dash ends at the corner";
    EXPECT_EQ(d[11], QLineF(17.5, 15.5, 18.0, 15.5)) << "the bottom side the same";
    EXPECT_EQ(d[12], QLineF(0.5, 0.0, 0.5, 2.0));
    EXPECT_EQ(d[16], QLineF(0.5, 14.0, 0.5, 16.0)) << "a full dash that reaches the corner";
    EXPECT_EQ(d[21], QLineF(17.5, 14.0, 17.5, 16.0));
}

TEST(TieGlyph, ACrescentThickestInTheMiddle)
{
    const QPainterPath tie = TiePainter::shape({22, 10});
    // Lower curve through (11, 5), upper through (11, 3.6): 1.4 thick in the middle.
    EXPECT_TRUE(tie.contains(QPointF(11.0, 4.3)));
    // Just above the upper curve, and in the next line just below the lower one, so the thickness
    // is bounded from both sides.
    EXPECT_FALSE(tie.contains(QPointF(11.0, 3.3)));
    EXPECT_FALSE(tie.contains(QPointF(11.0, 5.3)));
    const QRectF box = tie.boundingRect();
    EXPECT_NEAR(box.left(), 0.0, kTol);
    EXPECT_NEAR(box.right(), 22.0, kTol);
    EXPECT_NEAR(box.top(), 1.0, kTol);
}

TEST(TupletBracket, TwoHooksLeaveAFivePixelGap)
{
    // Each half runs from its outer foot up and inwards, so its last point is the one beside the
    // gap: 13.5 - 8.5 = 5.
    const auto halves = TupletBracketPainter::halves({22, 14});
    EXPECT_EQ(halves[0], QPolygonF({QPointF(1, 4), QPointF(1, 1), QPointF(8.5, 1)}));
    EXPECT_EQ(halves[1], QPolygonF({QPointF(21, 4), QPointF(21, 1), QPointF(13.5, 1)}));
    EXPECT_DOUBLE_EQ(halves[1].last().x() - halves[0].last().x(), 5.0);
}

TEST(StrichPreview, LinesTakeTheirUnitFromTheTighterSideAndStayCentred)
{
    struct Case {
        const char* name;
        QSizeF box;
        StrichGlyphKind kind;
        double x1, w1, x2, w2, top, bottom;
    };
    const Case cases[] = {
        {"double in its own box", {26, 22}, StrichGlyphKind::doubleBar, 10.5, 1.0, 15.5, 1.0, 2.0, 20.0},
        {"final in its own box", {26, 22}, StrichGlyphKind::finalBar, 10.5, 1.0, 16.5, 2.5, 2.0, 20.0},
        // Twice as wide: the height decides (unit 1), the lines move to the new centre 26.
        {"wide box", {52, 22}, StrichGlyphKind::doubleBar, 23.5, 1.0, 28.5, 1.0, 2.0, 20.0},
        // Twice as high: the width decides (unit 1); the lines grow with the height.
        {"tall box", {26, 44}, StrichGlyphKind::finalBar, 10.5, 1.0, 16.5, 2.5, 2.0, 42.0},
        {"twice the size", {52, 44}, StrichGlyphKind::finalBar, 21.0, 2.0, 33.0, 5.0, 4.0, 40.0},
    };
    for (const Case& c : cases) {
        const auto lines = StrichPreviewPainter::lines(c.kind, c.box);
        EXPECT_DOUBLE_EQ(lines[0].x, c.x1) << c.name;
        EXPECT_DOUBLE_EQ(lines[0].width, c.w1) << c.name;
        EXPECT_DOUBLE_EQ(lines[1].x, c.x2) << c.name;
        EXPECT_DOUBLE_EQ(lines[1].width, c.w2) << c.name;
        for (const auto& line : lines) {
            EXPECT_DOUBLE_EQ(line.top, c.top) << c.name;
            EXPECT_DOUBLE_EQ(line.bottom, c.bottom) << c.name;
        }
    }
}

TEST(DoubleStrokeGlyph, BarsAndGapWithinTheirLimits)
{
    struct Case {
        double n, bar, gap;
    };
    // 18 as the barline tool uses it; 10 and 30 at the two ends of both limits.
    for (const Case c : {Case{18.0, 1.8, 5.4}, Case{10.0, 1.2, 3.0}, Case{30.0, 2.5, 6.0}}) {
        // 18 gives a tenth, 1.8; 10 gives 1.2 rather than 1.0, and 30 gives 2.5 rather than 3.0.
        EXPECT_DOUBLE_EQ(DoubleStrokeGlyphLook::barWidth(c.n), c.bar) << c.n;
        EXPECT_DOUBLE_EQ(DoubleStrokeGlyphLook::gap(c.n), c.gap) << c.n;
    }
    const auto bars = DoubleStrokeGlyphLook{18.0}.bars({0, 0});
    EXPECT_EQ(bars[0], QRectF(0.0, 0.0, 1.8, 18.0));
    // The second bar starts after the first bar and the gap: 1.8 + 5.4 = 7.2.
    EXPECT_EQ(bars[1], QRectF(7.2, 0.0, 1.8, 18.0));
}

TEST(GlyphViews, DrawInTheAmbientColourElseInTheirFallback)
{
    // With equal colours a glyph that falls back to the wrong one of the two would still pass.
    ASSERT_NE(QvColors::text(), QvColors::textSecondary()) << "the scheme must tell the two apart";
    const QColor ambient(200, 20, 20);
    struct Case {
        const char* name;
        std::function<void(QPainter&, std::optional<QColor>)> paint;
        QColor fallback;
    };
    const QFont base;
    const Case cases[] = {
        {"double stroke", [](QPainter& p, auto c) { DoubleStrokeGlyphLook{18.0}.paint(p, {4, 4}, c); },
         QvColors::textSecondary()},
        {"section marker", [&](QPainter& p, auto c) { SectionMarkerIconLook{}.paint(p, {4, 4}, base, c); },
         QvColors::textSecondary()},
        {"tie", [](QPainter& p, auto c) { TieGlyphLook{}.paint(p, {4, 4}, c); }, QvColors::text()},
        {"strich preview", [](QPainter& p, auto c) { StrichPreviewGlyphLook{StrichGlyphKind::finalBar}.paint(p, {4, 4}, c); },
         QvColors::text()},
    };
    for (const Case& c : cases) {
        const QImage own = render({40, 40}, [&](QPainter& p) { c.paint(p, ambient); });
        EXPECT_TRUE(sameInk(inkOf(own), ambient)) << c.name;
        const QImage fallback = render({40, 40}, [&](QPainter& p) { c.paint(p, std::nullopt); });
        EXPECT_TRUE(sameInk(inkOf(fallback), c.fallback)) << c.name;
    }
}

TEST(SkipGlyph, TheBarStandsOnTheSideItPointsTo)
{
    const QPainterPath back = SkipGlyphPainter::shape(false, {16, 16});
    const QPainterPath forward = SkipGlyphPainter::shape(true, {16, 16});
    // The bar is 2 of 24 wide, 6 from the edge: 4 to 5.33 at 16 px.
    EXPECT_TRUE(back.contains(QPointF(4.6, 4.1)));
    EXPECT_FALSE(forward.contains(QPointF(4.6, 4.1)));
    // The mirrored place: 16 - 4.6 = 11.4 lies in a bar from 10.67 to 12.
    EXPECT_TRUE(forward.contains(QPointF(11.4, 8.0)));
    EXPECT_FALSE(back.contains(QPointF(11.4, 3.0)));
}

} // namespace toolbar_glyphs_test
