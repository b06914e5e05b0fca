/*
 * Checks the drawing of music symbols: digits, time signatures, note heads and tool icons. Each
 * glyph is described by a plain value that can be measured and painted without a widget, so the
 * tests first compare its measures and then paint it into a transparent image. The helpers render,
 * inked and inkBox turn that image into positions of ink, which are compared with the expected
 * places within a small tolerance. Tests that draw with the music fonts use the Glyphs fixture,
 * which loads them once for the suite.
 */
#include "base/assets.h"
#include "widgets/smufl_glyphs.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "support/bundled_fonts.h"
#include "support/qstring_printer.h"

#include <cmath>
#include <functional>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace smufl_glyphs_test {

namespace {

// Loading is done per suite and not per test, as registered fonts stay available to the
// application. Where exact ink positions depend on them, the test also has to call
// SKIP_WITHOUT_BUNDLED_FONTS.
class Glyphs : public ::testing::Test {
protected:
    static void SetUpTestSuite() { loadBundledFonts(); }
};

QImage render(QSize size, const std::function<void(QPainter&)>& paint)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    paint(p);
    // Ended explicitly, so the image is finished and no longer in use by the painter when it is
    // returned.
    p.end();
    return img;
}

bool inked(const QImage& img, int x, int y)
{
    // Points outside the image count as empty, so callers may probe near the border. An alpha of
    // 96 or less is taken for the soft edge of a shape and not for ink.
    return x >= 0 && y >= 0 && x < img.width() && y < img.height() && qAlpha(img.pixel(x, y)) > 96;
}

// The bounding box of the ink inside a region of the image.
QRectF inkBox(const QImage& img, QRect region = {})
{
    // The default QRect is null and stands for the whole image.
    if (region.isNull())
        region = img.rect();
    // Start values that the first inked pixel replaces on all four sides. If left is still INT_MAX
    // after the loops, nothing was found and an empty rect is returned.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (inked(img, x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (left == INT_MAX)
        return {};
    // Pixel indices are turned into edges by adding 1: ink in the columns 3 to 5 gives a box from
    // 3 to 6, which is 3 wide.
    return QRectF(QPointF(left, top), QPointF(right + 1, bottom + 1));
}

// Global because Qt takes a plain function as its message handler, which cannot capture a local
// counter.
int musicFontWarnings = 0;
// Counts the warnings that begin with the glyph prefix. Other messages are dropped while it is
// installed, so it should be in place as briefly as possible.
void countWarnings(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    if (type == QtWarningMsg && msg.startsWith(QStringLiteral("[Glyphs] ")))
        ++musicFontWarnings;
}

} // namespace

TEST(SmuflTimeSignature, StackWidthCountsDigitsWithoutTheSign)
{
    struct Case {
        int numerator, denominator;
        double size, width;
    };
    // Each digit is half the size wide and the longer number decides: 12/8 at 14 has two digits, 2
    // * 7 = 14. The minus of -12 takes no room, and 0/100 at 10 needs 3 * 5 = 15.
    const Case cases[] = {{12, 8, 14, 14}, {3, 4, 14, 7}, {-12, 4, 10, 10}, {0, 100, 10, 15}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(SmuflTimeSignature::stackWidth(c.numerator, c.denominator, c.size), c.width)
            << c.numerator << "/" << c.denominator;
}

TEST(SmuflDigits, CodePointsOfTheAbsoluteValue)
{
    // A digit's code point is U+E080 plus its value, so 129 becomes E081, E082, E089.
    EXPECT_EQ(smuflDigitGlyphs(0), QString(QChar(0xE080)));
    EXPECT_EQ(smuflDigitGlyphs(-5), QString(QChar(0xE085)));
    EXPECT_EQ(smuflDigitGlyphs(129), QString::fromUtf16(u"\uE081\uE082\uE089"));
    EXPECT_EQ(smuflDigitCount(-100), 3);
    const SmuflDigits::Look look{-12, 20.0, Qt::black, QStringLiteral("Petaluma")};
    // Two digits of half the size give a width of 2 * 10 = 20, again without the sign; the height
    // is 0.95 times the size, 19.
    EXPECT_EQ(look.measure(), QSizeF(20.0, 19.0));
}

TEST(TimeSigToolGlyph, BarWidthIsClamped)
{
    EXPECT_DOUBLE_EQ(TimeSigToolGlyph::Look::barWidth(10), 1.2);
    EXPECT_DOUBLE_EQ(TimeSigToolGlyph::Look::barWidth(30), 2.0);
    EXPECT_DOUBLE_EQ(TimeSigToolGlyph::Look::barWidth(20), 1.6);
}

TEST_F(Glyphs, TimeSignatureDigitsSitInTheirRows)
{
    SKIP_WITHOUT_BUNDLED_FONTS();
    // 12/8 at size 40: rows 60 high, a two-digit numerator 40 wide over a one-digit
    // denominator centred below it. Time-signature digits are centred on their baseline, which
    // the font's equal ascent and descent put in the middle of each row.
    SmuflTimeSignature::Look look;
    look.numerator = 12;
    look.denominator = 8;
    look.size = 40;
    const QPointF origin(20, 10);
    ASSERT_EQ(look.measure(), QSizeF(40, 120));
    // The single digit of the lower row is 20 wide in a stack of 40, so it starts at (40 - 20) / 2
    // = 10.
    EXPECT_DOUBLE_EQ(look.rowLeft(1), 10.0);
    const QImage digits = render(QSize(80, 140), [&](QPainter& p) { look.paintDigits(p, origin); });

    const double rowH = 60.0;
    // The image is cut at y = 10 + 60 = 70, where the two rows meet, so that each number gets a
    // box of its own.
    const QRectF top = inkBox(digits, QRect(0, 0, 80, int(origin.y() + rowH)));
    const QRectF bottom = inkBox(digits, QRect(0, int(origin.y() + rowH), 80, 140 - int(origin.y() + rowH)));
    ASSERT_FALSE(top.isEmpty());
    ASSERT_FALSE(bottom.isEmpty());
    EXPECT_NEAR(top.center().y(), origin.y() + rowH / 2.0, 3.0);
    EXPECT_NEAR(bottom.center().y(), origin.y() + rowH * 1.5, 3.0);
    EXPECT_GT(top.top(), origin.y());
    EXPECT_LT(bottom.bottom(), origin.y() + 2 * rowH);
    // The numerator fills its two digit boxes; the denominator is centred under it. The
    // handwritten digits are a little wider than their boxes.
    const int rowBottom = int(origin.y() + rowH);
    const QRectF one = inkBox(digits, QRect(int(origin.x()), 0, 20, rowBottom));
    // This region is 30 wide instead of 20, to take in the part of the second digit that reaches
    // past its box.
    const QRectF two = inkBox(digits, QRect(int(origin.x()) + 20, 0, 30, rowBottom));
    EXPECT_NEAR(one.center().x(), origin.x() + 10.0, 2.5);
    EXPECT_NEAR(two.center().x(), origin.x() + 30.0, 2.5);
    EXPECT_NEAR(bottom.center().x(), origin.x() + 20.0, 2.5);
    EXPECT_LT(bottom.width(), 26.0);

    // The slash crosses the middle of the stack, leaning right: clockwise from upright.
    const QImage slash = render(QSize(80, 140), [&](QPainter& p) { look.paintSlash(p, origin); });
    const QRectF s = inkBox(slash);
    ASSERT_FALSE(s.isEmpty());
    EXPECT_NEAR(s.center().x(), origin.x() + 20.0, 3.0);
    EXPECT_NEAR(s.center().y(), origin.y() + rowH, 3.0);
    // Looks for the leftmost ink in the slash's first and last rows; -1 means not found yet. A
    // slash that leans right has its upper end further right than its lower one.
    int topX = -1, bottomX = -1;
    for (int x = 0; x < 80; ++x) {
        if (inked(slash, x, int(s.top())) && topX < 0)
            topX = x;
        // The box's bottom is the edge after the last inked row, hence the - 1.
        if (inked(slash, x, int(s.bottom()) - 1) && bottomX < 0)
            bottomX = x;
    }
    EXPECT_GT(topX, bottomX);
}

TEST_F(Glyphs, MissingMusicFontDrawsNothingAndSaysSoOnce)
{
    // Set back first, because the counter keeps its value between tests.
    musicFontWarnings = 0;
    const auto previous = qInstallMessageHandler(countWarnings);
    EXPECT_FALSE(SmuflFont::resolve(QStringLiteral("NoSuchMusicFontAnywhere")).has_value());
    const SmuflDigits::Look look{7, 30.0, Qt::black, QStringLiteral("NoSuchMusicFontAnywhere")};
    const QImage img = render(QSize(40, 40), [&](QPainter& p) {
        look.paint(p, QPointF(0, 0));
        look.paint(p, QPointF(0, 0));
    });
    // The earlier handler returns before the checks, so that their messages are not swallowed. The
    // lookup and the two paints above asked for the missing font three times, and one warning is
    // expected.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(inkBox(img).isEmpty());
    EXPECT_EQ(musicFontWarnings, 1);
}

// The installed fonts answer to the names the program uses.
TEST_F(Glyphs, BundledMusicFontsAnswerToTheProgramsNames)
{
    SKIP_WITHOUT_BUNDLED_FONTS();
    EXPECT_TRUE(SmuflFont::resolve(QStringLiteral("BravuraText")).has_value());
    EXPECT_TRUE(SmuflFont::resolve(QStringLiteral("Petaluma")).has_value());
    const SmuflText::Look segno{QString(QChar(0xE047)), 30.0, Qt::black};
    const QImage drawn = render(QSize(60, 40), [&](QPainter& p) { segno.paint(p, QPointF(5, 5)); });
    const QRectF ink = inkBox(drawn);
    ASSERT_FALSE(ink.isEmpty());
    // One pixel of tolerance on either side of the measured box, which begins at x = 5.
    EXPECT_GE(ink.left(), 4.0);
    EXPECT_LE(ink.right(), 5.0 + segno.measure().width() + 1.0);
}

TEST(QvNoteGlyphPainter, HeadsStackFiveApartUnderOneStem)
{
    // Drawn 4 times larger so that fractions of a pixel show.
    const QvNoteGlyphPainter note{Qt::black, 3, true, 5.4, 3.6, 4.0};
    const QSizeF box(22, 24);
    const double k = 4.0;
    const QImage img = render(QSize(88, 96), [&](QPainter& p) {
        p.scale(k, k);
        note.paint(p, box);
    });
    for (int i = 0; i < 3; ++i) {
        const QPointF c = note.headCentre(box, i);
        // The heads are centred 1.6 left of the middle, which leaves room for the stem on the
        // right. They climb by 5 from the bottom offset of 4: y = 20, 15 and 10.
        EXPECT_EQ(c, QPointF(22 / 2.0 - 1.6, 24 - 4.0 - 5.0 * i));
        EXPECT_TRUE(inked(img, int(c.x() * k), int(c.y() * k))) << "head " << i;
        // 3.5 from the centre lies beyond half the head's width of 2.7, so the pixel must be
        // clear.
        EXPECT_FALSE(inked(img, int((c.x() - 3.5) * k), int(c.y() * k))) << "left of head " << i;
    }
    const double stem = note.stemX(22);
    // The stem stands at the right end of the tilted heads: 9.4 for the centre, half the width of
    // 5.4 turned by 25 degrees, and 1 more, about 12.85 in all.
    EXPECT_NEAR(stem, 9.4 + 2.7 * std::cos(25.0 * M_PI / 180.0) + 1.0, 1e-9);
    const int sx = int(stem * k);
    EXPECT_TRUE(inked(img, sx, int(2.5 * k)));
    EXPECT_TRUE(inked(img, sx, int(12.0 * k)));
    EXPECT_FALSE(inked(img, sx, int(1.5 * k)));  // the stem stops at y = 2
    EXPECT_FALSE(inked(img, int((stem + 1.5) * k), int(8 * k)));

    // Hollow heads leave their centre open.
    QvNoteGlyphPainter hollow = note;
    hollow.filled = false;
    const QImage open = render(QSize(88, 96), [&](QPainter& p) {
        p.scale(k, k);
        hollow.paint(p, box);
    });
    EXPECT_FALSE(inked(open, int((note.headCentre(box, 2).x() - 0.8) * k), int(note.headCentre(box, 2).y() * k)));

    EXPECT_FALSE(note.shouldRepaint(note));
    EXPECT_TRUE(hollow.shouldRepaint(note));
    QvNoteGlyphPainter lower = note;
    lower.bottomOffset = 6;
    EXPECT_TRUE(lower.shouldRepaint(note));
}

TEST(ManualNotesGlyphPainter, HeadsStemsAndBeamWhereTheyBelong)
{
    const ManualNotesGlyphPainter look{Qt::black, 2.0};
    // The glyph measures 12.6 x 11.7 at a scale of 1, so 25.2 x 23.4 at 2; the image is rounded up
    // to whole pixels.
    const QImage img = render(QSize(26, 24), [&](QPainter& p) { look.paint(p, QSizeF(25.2, 23.4)); });
    // Takes points in the unscaled glyph, so the probes below do not depend on the scale of 2.
    auto at = [&](double x, double y) { return inked(img, int(x * 2.0), int(y * 2.0)); };
    EXPECT_TRUE(at(2.6, 9.5));    // first head
    EXPECT_TRUE(at(10.0, 7.1));   // second head
    EXPECT_TRUE(at(4.5, 5.0));    // first stem
    EXPECT_TRUE(at(11.9, 4.0));   // second stem
    EXPECT_TRUE(at(8.0, 1.4));    // beam
    EXPECT_FALSE(at(1.0, 2.0));   // left of the beam
    EXPECT_FALSE(at(8.0, 6.0));   // between the notes
    EXPECT_FALSE(look.shouldRepaint(look));
    EXPECT_TRUE((ManualNotesGlyphPainter{Qt::red, 2.0}).shouldRepaint(look));

    ManualNotesGlyph widget(Qt::black, 1.25);
    // 12.6 * 1.25 = 15.75 and 11.7 * 1.25 = 14.625 come out as the whole pixels 16 and 15.
    EXPECT_EQ(widget.sizeHint(), QSize(16, 15));
}

TEST_F(Glyphs, TimeSigToolGlyphDrawsTwoOverFourAndTheBar)
{
    const TimeSigToolGlyph::Look look{20.0, std::nullopt};
    const QImage img = render(QSize(24, 24), [&](QPainter& p) { look.paint(p, QPointF(0, 0), QFont(), Qt::blue); });
    // The ambient colour is used when none is given.
    EXPECT_EQ(QColor(img.pixel(12, 12)).blue() > 150, true);
    EXPECT_FALSE(inkBox(img, QRect(0, 0, 8, 8)).isEmpty());    // "2"
    EXPECT_FALSE(inkBox(img, QRect(16, 16, 8, 8)).isEmpty());  // "4"
    // The bar leans right, turned clockwise from upright about the centre.
    EXPECT_TRUE(inked(img, int(12 + 6 * std::sin(M_PI / 5)), int(12 - 6 * std::cos(M_PI / 5))));
    EXPECT_TRUE(inked(img, int(12 - 6 * std::sin(M_PI / 5)), int(12 + 6 * std::cos(M_PI / 5))));
    // The bar points towards these two corners but has to stop before it reaches them.
    EXPECT_TRUE(inkBox(img, QRect(0, 20, 4, 4)).isEmpty());
    EXPECT_TRUE(inkBox(img, QRect(21, 0, 3, 3)).isEmpty());
}

}  // namespace smufl_glyphs_test
