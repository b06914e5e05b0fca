#include "sheet/paint/ink_extent.h"

#include "base/assets.h"
#include "support/bundled_fonts.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>


// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace ink_extent_test {

namespace {

TEST(InkExtent, CountsWhatShowsOnPaperWhereThePainterPutsIt)
{
    // Paper-white and invisible paint leave no ink.
    EXPECT_TRUE(InkExtent::of([](QPainter& p) {
                    p.fillRect(QRectF(0, 0, 50, 50), Qt::white);
                    p.fillRect(QRectF(0, 0, 50, 50), Qt::transparent);
                    p.setOpacity(0.0);
                    p.fillRect(QRectF(0, 0, 50, 50), Qt::black);
                }).isNull());
    // Moved and scaled by the painter's transform, cut by its clip.
    EXPECT_EQ(InkExtent::of([](QPainter& p) {
                  p.translate(100, 200);
                  p.scale(2, 2);
                  p.fillRect(QRectF(1, 2, 10, 5), QColor(0x33, 0x33, 0x33));
              }),
              QRectF(102, 204, 20, 10));
    EXPECT_EQ(InkExtent::of([](QPainter& p) {
                  p.setClipRect(QRectF(0, 0, 30, 30));
                  p.fillRect(QRectF(20, 20, 40, 40), Qt::black);
              }),
              QRectF(20, 20, 10, 10));
    // A stroke reaches half its width beyond the line on every side.
    EXPECT_EQ(InkExtent::of([](QPainter& p) {
                  p.setPen(QPen(Qt::black, 4.0));
                  p.drawLine(QPointF(10, 10), QPointF(50, 10));
              }),
              QRectF(8, 8, 44, 4));
}

// Text counts by its glyphs' outlines, not by its line box: a lowercase word's ink begins well below
// the line's top and ends on the baseline.
TEST(InkExtent, TextCountsByItsGlyphs)
{
    SKIP_WITHOUT_BUNDLED_FONTS();
    loadBundledFonts();
    QFont font(QStringLiteral("IBM Plex Sans"));
    font.setPixelSize(40);
    const QFontMetricsF fm(font);
    const QRectF ink = InkExtent::of([&](QPainter& p) {
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QPointF(10, 100), QStringLiteral("came"));
    });
    ASSERT_FALSE(ink.isNull());
    EXPECT_GT(ink.top(), 100 - fm.ascent() + 5);
    EXPECT_NEAR(ink.bottom(), 100, 1.5);
    EXPECT_NEAR(ink.left(), 10, 5);
    EXPECT_NEAR(ink.right(), 10 + fm.horizontalAdvance(QStringLiteral("came")), 5);
}

}  // namespace

}  // namespace ink_extent_test
