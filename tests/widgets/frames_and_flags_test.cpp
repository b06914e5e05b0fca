/*
 * Checks the painters pixel by pixel: shapes are drawn into an off-screen image, and single points
 * are read back and compared with a colour or with full transparency. The dash function is tested
 * without painting, on the path it returns, since piece counts and lengths can be compared
 * directly there. The tests share no state; those that look at pixels pass a paint call to the
 * render helper and probe the image that comes back.
 */
#include "theme/qv_colors.h"
#include "widgets/dashed_frame.h"
#include "widgets/language_flag.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace frames_and_flags_test {

namespace {

// Starts from full transparency, so a pixel the callback did not touch reads alpha 0. The painter
// is ended before the image is returned, so nobody gets an image that is still being painted on.
QImage render(const std::function<void(QPainter&)>& paint, QSize size)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    paint(p);
    p.end();
    return img;
}

QRgb at(const QImage& img, double x, double y)
{
    // Forces the alpha to opaque so that the result compares with an opaque colour constant.
    // Coverage is therefore not judged here; checks on it read qAlpha from the image itself. The
    // coordinates are cut to whole pixels, not rounded.
    return img.pixel(int(x), int(y)) | 0xFF000000u;
}

} // namespace

TEST(Gestrichelt, DashesPerContourFromAFullDash)
{
    struct Case {
        const char* name;
        QPainterPath path;
        double dash, gap;
        int pieces;
        double firstPieceLength;
    };
    QPainterPath shortLine(QPointF(0, 0));
    shortLine.lineTo(2, 0);
    QPainterPath longLine(QPointF(0, 0));
    longLine.lineTo(12, 0); // dashes at 0-3, 5-8, 10-12
    QPainterPath two(QPointF(0, 0));
    two.lineTo(4, 0); // 0-3
    two.moveTo(0, 10);
    two.lineTo(4, 10); // starts afresh: 0-3 again
    const Case cases[] = {
        {"shorter than a dash is one whole dash", shortLine, 3, 2, 1, 2.0},
        {"alternates dash and gap", longLine, 3, 2, 3, 3.0},
        {"each contour starts with a dash", two, 3, 2, 2, 3.0},
    };
    for (const Case& c : cases) {
        const QPainterPath dashed = gestrichelt(c.path, c.dash, c.gap);
        const auto pieces = dashed.toSubpathPolygons();
        // The count has to hold before first() is called on the list, which could be empty; ASSERT
        // leaves the test at this point.
        ASSERT_EQ(pieces.size(), c.pieces) << c.name;
        const QPolygonF first = pieces.first();
        // The distance from end to end equals the piece's length only because the paths are
        // straight.
        EXPECT_NEAR(QLineF(first.first(), first.last()).length(), c.firstPieceLength, 1e-9) << c.name;
    }
    // The last dash of the long line ends at the line's end, not past it.
    const auto pieces = gestrichelt(longLine, 3, 2).toSubpathPolygons();
    EXPECT_NEAR(pieces.last().last().x(), 12.0, 1e-9);
    // One dash and one gap from the start: 3 + 2 = 5.
    EXPECT_NEAR(pieces[1].first().x(), 5.0, 1e-9);
}

TEST(DashedBox, FillsOnlyWhenTheFillIsNotTransparent)
{
    DashedBoxPainter look{QColor(Qt::red), 1.0, 3.0, 2.0, 3.0, QColor(0, 0, 0, 0)};
    const QImage bare = render([&](QPainter& p) { look.paint(p, QSizeF(40, 20)); }, QSize(40, 20));
    // The middle of the 40 by 20 box is away from the outline, so it shows the fill alone.
    EXPECT_EQ(qAlpha(bare.pixel(20, 10)), 0);
    look.fill = QColor(Qt::blue);
    const QImage filled = render([&](QPainter& p) { look.paint(p, QSizeF(40, 20)); }, QSize(40, 20));
    EXPECT_EQ(at(filled, 20, 10), QColor(Qt::blue).rgb());
    // The first dash starts the outline; somewhere along the top edge there is ink and a gap.
    int ink = 0, gaps = 0;
    // Leaves out 4 pixels at each end, where the corners are. A transparent pixel reads as red 0
    // and counts as a gap.
    for (int x = 4; x < 36; ++x)
        (qRed(bare.pixel(x, 0)) > 100 ? ink : gaps)++;
    EXPECT_GT(ink, 0);
    EXPECT_GT(gaps, 0);
}

TEST(DashedBox, RepaintsOnlyForWhatIsDrawn)
{
    const DashedBoxPainter a{QColor(Qt::red), 1.0, 3.0, 2.0, 3.0, QColor(0, 0, 0, 0)};
    DashedBoxPainter b = a;
    // b first differs from a in the radius alone, then in radius and gap, so the answer's change
    // to true is due to the gap.
    b.radius = 5.0;
    EXPECT_FALSE(b.shouldRepaint(a));
    b.gap = 4.0;
    EXPECT_TRUE(b.shouldRepaint(a));
}

TEST(LanguageFlag, BoxSizesAndBandColours)
{
    // The width is 1.2 times and the height 0.8 times the argument, a 3:2 shape.
    EXPECT_NEAR(LanguageFlag::boxSize(18).width(), 21.6, 1e-9);
    EXPECT_NEAR(LanguageFlag::boxSize(18).height(), 14.4, 1e-9);
    EXPECT_NEAR(LanguageFlag::boxSize(14).width(), 16.8, 1e-9);
    EXPECT_NEAR(LanguageFlag::boxSize(14).height(), 11.2, 1e-9);

    struct Probe {
        AppLanguage lang;
        double x, y; // fractions of the flag
        QRgb expected;
    };
    const Probe probes[] = {
        {AppLanguage::de, 0.5, 0.15, 0xFF000000u}, {AppLanguage::de, 0.5, 0.5, 0xFFDD0000u},
        {AppLanguage::de, 0.5, 0.85, 0xFFFFCE00u}, {AppLanguage::es, 0.5, 0.1, 0xFFAA151Bu},
        {AppLanguage::es, 0.5, 0.5, 0xFFF1BF00u},  {AppLanguage::es, 0.5, 0.9, 0xFFAA151Bu},
        {AppLanguage::it, 0.15, 0.5, 0xFF009246u}, {AppLanguage::it, 0.5, 0.5, 0xFFFFFFFFu},
        {AppLanguage::it, 0.85, 0.5, 0xFFCE2B37u}, {AppLanguage::en, 0.5, 0.5, 0xFFC8102Eu}, // centre cross
        {AppLanguage::en, 0.5, 0.05, 0xFFC8102Eu}, // vertical red band reaches the top
        {AppLanguage::en, 0.3, 0.9, 0xFF012169u}, // blue field between the diagonal and the band
    };
    // The same 3:2 shape as boxSize gives. The probe at 0.5, 0.05 reads pixel (60, 4).
    const QSize size(120, 80);
    for (const Probe& pr : probes) {
        const QImage img = render([&](QPainter& p) { FlagPainter{pr.lang}.paint(p, QSizeF(size)); }, size);
        EXPECT_EQ(at(img, pr.x * size.width(), pr.y * size.height()), pr.expected)
            << int(pr.lang) << " at " << pr.x << "," << pr.y;
    }
}

TEST(LanguageFlag, EnglishDiagonalsStayInsideTheFlag)
{
    // Painted into the middle of a larger image: nothing may land outside the flag's area.
    const QImage img = render(
        [&](QPainter& p) {
            // The flag now covers columns 20 to 79 and rows 20 to 59.
            p.translate(20, 20);
            FlagPainter{AppLanguage::en}.paint(p, QSizeF(60, 40));
        },
        QSize(100, 80));
    // Rows 18 and 61, like columns 18 and 81 below, leave one pixel free around the flag for a
    // softened edge.
    for (int x = 0; x < 100; ++x) {
        EXPECT_EQ(qAlpha(img.pixel(x, 18)), 0) << x;
        EXPECT_EQ(qAlpha(img.pixel(x, 61)), 0) << x;
    }
    for (int y = 0; y < 80; ++y) {
        EXPECT_EQ(qAlpha(img.pixel(18, y)), 0) << y;
        EXPECT_EQ(qAlpha(img.pixel(81, y)), 0) << y;
    }
}

}  // namespace frames_and_flags_test
