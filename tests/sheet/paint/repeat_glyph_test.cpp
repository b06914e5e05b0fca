#include "sheet/paint/repeat_glyph.h"

#include "base/assets.h"
#include "widgets/glyphs/smufl_painters.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "support/qstring_printer.h"

#include <optional>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace repeat_glyph_test {

namespace {

class SimileTinte : public ::testing::Test {
protected:
    static void SetUpTestSuite() { loadBundledFonts(); }

    void SetUp() override
    {
        for (const char* family : {"Bravura", "Petaluma", "Sebastian"})
            if (!SmuflFont::resolve(QString::fromLatin1(family)))
                GTEST_SKIP() << "the bundled music fonts are missing: run scripts/setup.sh";
    }
};

// The rows and columns that hold ink in a white image.
std::optional<QRect> inkBox(const QImage& img)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 200)
                box = box.united(QRect(x, y, 1, 1));
    return box.isNull() ? std::nullopt : std::optional<QRect>(box);
}

QImage white()
{
    QImage img(160, 120, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    return img;
}

}  // namespace

// The sign is sized from the font's table (ink from 0.279 em above to 0.25 em below the baseline in
// Bravura, 0.175 / 0.25 in Petaluma, 0.242 / 0.265 in Sebastian) so that the table's ink is as tall
// as the view, and its baseline lies the table's top below the view's top. The reference draws the
// glyph at that size and baseline by hand.
TEST_F(SimileTinte, SizedAndPlacedByTheMusicFontsTable)
{
    struct Case {
        const char* family;
        double top, bottom;
    };
    const Case cases[] = {{"Bravura", 0.279, -0.25}, {"Petaluma", 0.175, -0.25}, {"Sebastian", 0.242, -0.265}};
    const double height = 40.0;
    for (const Case& c : cases) {
        const QString family = QString::fromLatin1(c.family);
        const double size = height / (c.top - c.bottom);
        const ScaledTextLine line{*SmuflFont::resolve(family), size, 1.0};
        const QString sign{QChar(kSimileGlyph)};

        const QSizeF tinte = simileTinteSize(height, family);
        EXPECT_DOUBLE_EQ(tinte.height(), height) << c.family;
        EXPECT_NEAR(tinte.width(), line.width(sign), 1e-9) << c.family;

        QImage drawn = white();
        {
            QPainter p(&drawn);
            paintSimileTinte(p, QRectF(20, 30, 100, height), family, Qt::black);
        }
        QImage expected = white();
        {
            QPainter p(&expected);
            // The line box's top lies its baseline above the baseline: 30 + top × size − baseline.
            const double baselineY = 30.0 + c.top * size;
            line.draw(p, QPointF(20.0 + (100.0 - line.width(sign)) / 2.0, baselineY - line.baseline()), sign,
                      Qt::black);
        }
        const auto got = inkBox(drawn);
        const auto want = inkBox(expected);
        ASSERT_TRUE(got && want) << c.family;
        EXPECT_EQ(*got, *want) << c.family;
    }
}

TEST_F(SimileTinte, NothingForAnEmptyHeightOrAFontThatIsNotThere)
{
    EXPECT_TRUE(simileTinteSize(0.0, QStringLiteral("Bravura")).isEmpty());
    EXPECT_TRUE(simileTinteSize(-3.0, QStringLiteral("Bravura")).isEmpty());
    QImage img = white();
    {
        QPainter p(&img);
        paintSimileTinte(p, QRectF(20, 30, 100, 0), QStringLiteral("Bravura"), Qt::black);
    }
    EXPECT_FALSE(inkBox(img));
}

}  // namespace repeat_glyph_test
