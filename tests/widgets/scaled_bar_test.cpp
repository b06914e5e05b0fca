/*
 * Checks how a bar shows its content magnified: the constraints are divided by the scale on the
 * way in, the resulting size and baseline are multiplied on the way out, and pointer positions are
 * divided again. The first tests do this arithmetic on RenderQvScaledBar without a widget. The
 * tooltip tests follow the same factor through scaledTooltipTheme, and the last ones through the
 * style sheet of a real QvScaledBar. A probe content with a fixed size stands at the end of the
 * widget's path, so that each number can be worked out by hand.
 */
#include "widgets/scaled_bar.h"

#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include "support/qstring_printer.h"

#include <cmath>
#include <optional>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace scaled_bar_test {

TEST(RenderQvScaledBar, LaysTheChildOutSmallerAndShowsItMagnified)
{
    RenderQvScaledBar box(1.5);
    QvBoxConstraints k;
    k.maxWidth = 300;
    const QvBoxConstraints child = box.childConstraints(k);
    // 300 / 1.5 = 200: the child gets less room because what it draws is enlarged afterwards. Its
    // 180 x 24 then comes back as 270 x 36.
    EXPECT_DOUBLE_EQ(child.maxWidth, 200.0);
    EXPECT_TRUE(std::isinf(child.maxHeight)); // unbounded stays unbounded
    EXPECT_EQ(box.sizeFor(k, QSizeF(180, 24)), QSizeF(270, 36));
    // Without a child there is nothing to magnify, and the bar takes no space. In the same way a
    // missing baseline stays missing instead of turning into 0.
    EXPECT_EQ(box.sizeFor(k, std::nullopt), QSizeF(0, 0));
    EXPECT_EQ(box.baseline(10.0), 15.0);
    EXPECT_FALSE(box.baseline(std::nullopt).has_value());
}

TEST(RenderQvScaledBar, PointerMapsThroughTheInverseScale)
{
    RenderQvScaledBar box(2.0);
    // Dividing by the scale brings a click back to the child's own coordinates: (20, 10) at 2.0 is
    // (10, 5).
    EXPECT_EQ(box.toChild(QPointF(20, 10)), QPointF(10, 5));
    RenderQvScaledBar plain(1.0);
    EXPECT_FALSE(plain.needsTransform());
    EXPECT_EQ(plain.toChild(QPointF(20, 10)), QPointF(20, 10));
}

TEST(RenderQvScaledBar, OnlyADifferentScaleAsksForLayout)
{
    RenderQvScaledBar box(1.2);
    // The result tells the caller whether the scale really changed; setting 1.25 a second time
    // must not ask for another layout.
    EXPECT_TRUE(box.setScale(1.25));
    EXPECT_FALSE(box.setScale(1.25));
    // Broken factors behave as 1.
    for (double bad : {std::nan(""), 0.0, -2.0, double(INFINITY)}) {
        RenderQvScaledBar b(bad);
        EXPECT_EQ(b.scale(), 1.0);
    }
}

TEST(ScaledTooltipTheme, ScalesWhatIsSetAndFillsTheDefaults)
{
    QvTooltipOverrides bare;
    EXPECT_EQ(scaledTooltipTheme(bare, 1.0), bare);
    const QvTooltipOverrides scaled = scaledTooltipTheme(bare, 2.0);
    EXPECT_FALSE(scaled.fontSize.has_value()); // no text style: none
    EXPECT_FALSE(scaled.padding.has_value());
    // The offset has a default of 24 that is filled in before scaling, 24 * 2 = 48, whereas an
    // unset font size or padding stays unset.
    EXPECT_DOUBLE_EQ(*scaled.verticalOffset, 48.0);

    QvTooltipOverrides full;
    full.fontSize = 10;
    // QMarginsF takes left, top, right, bottom: 9 at the sides and 4 above and below become 13.5
    // and 6 at 1.5.
    full.padding = QMarginsF(9, 4, 9, 4);
    QvBoxDecoration deco;
    deco.borderWidths = QMarginsF(1, 1, 1, 1);
    deco.radius = 4;
    full.decoration = deco;
    const QvTooltipOverrides s = scaledTooltipTheme(full, 1.5);
    EXPECT_DOUBLE_EQ(*s.fontSize, 15.0);
    EXPECT_EQ(*s.padding, QMarginsF(13.5, 6, 13.5, 6));
    EXPECT_DOUBLE_EQ(s.decoration->borderWidths->left(), 1.5);
    EXPECT_DOUBLE_EQ(*s.decoration->radius, 6.0);

    deco.radiusIsDirectional = true;
    // A directional radius is passed through unscaled, so it is still 4 at a scale of 2.
    EXPECT_DOUBLE_EQ(*qvScaleBoxDecoration(deco, 2.0).radius, 4.0);
}

namespace {
// Content of 100 x 20 that paints itself red in its own coordinates, without knowing the scale.
// lastPress starts at (-1, -1), so a click that never arrives cannot pass for one at the origin.
struct Probe : QvScaledContent {
    QPointF lastPress{-1, -1};
    QvBoxConstraints lastConstraints;
    QSizeF layout(const QvBoxConstraints& c) override
    {
        lastConstraints = c;
        return {100, 20};
    }
    void paint(QPainter& p) override { p.fillRect(QRectF(0, 0, 100, 20), Qt::red); }
    bool press(const QPointF& at, Qt::MouseButton) override
    {
        lastPress = at;
        return true;
    }
};
} // namespace

TEST(QvScaledBar, WidgetPaintsHitsAndHandsItsScaleDown)
{
    // Declared before the host because the bar keeps a pointer to it: locals go in reverse order,
    // so the host deletes the bar while the probe still exists.
    Probe probe;
    QWidget host;
    auto* bar = new QvScaledBar(2.0, &probe, &host);
    auto* inner = new QWidget(bar);
    // A widget inside the bar finds the bar's scale through its parents; the host lies outside and
    // gets the neutral 1.0.
    EXPECT_EQ(QvBarScale::of(inner), 2.0);
    EXPECT_EQ(QvBarScale::of(&host), 1.0);
    EXPECT_EQ(bar->sizeHint(), QSize(200, 40));

    bar->resize(bar->sizeHint());
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(probe.lastPress, QPointF(10, 5));

    const QImage img = bar->grab().toImage();
    // (190, 35) at scale 2 is about (95, 17) in the content, close to its far corner. Drawn at its
    // own size, the red would end at (100, 20) and miss this pixel.
    EXPECT_EQ(QColor(img.pixel(190, 35)), QColor(Qt::red)); // the content drawn twice as large

    // Counted relative to this value, as the number of layouts done so far is of no interest here.
    const int before = bar->layoutCount();
    bar->setScale(2.0);
    EXPECT_EQ(bar->layoutCount(), before);
    bar->setScale(2.5);
    EXPECT_GT(bar->layoutCount(), before);
}

TEST(ScaledTooltipTheme, FontSizeRows)
{
    // A text style without its own size scales the default 14; no text style stays none.
    struct Row {
        bool hasTextStyle;
        std::optional<double> fontSize;
        double scale;
        std::optional<double> expected;
    };
    const Row rows[] = {
        {true, std::nullopt, 1.5, 21.0},
        {true, 10.0, 1.5, 15.0},
        {false, 10.0, 2.0, 20.0},
        {false, std::nullopt, 2.0, std::nullopt},
        {true, std::nullopt, 1.0, std::nullopt}, // 1.0 returns the theme unchanged
    };
    for (const Row& row : rows) {
        QvTooltipOverrides theme;
        theme.hasTextStyle = row.hasTextStyle;
        theme.fontSize = row.fontSize;
        // Compares the optionals themselves, so an unset size differs from every number. In the
        // message an unset size appears as -1.
        EXPECT_EQ(scaledTooltipTheme(theme, row.scale).fontSize, row.expected)
            << row.hasTextStyle << " " << row.fontSize.value_or(-1) << " x" << row.scale;
    }
}

TEST(QvScaledBar, MagnifiesTheTooltipsOfItsSubtree)
{
    // The theme's tooltip: 10 pt, padding 9 x 4, 1 px border, radius 4.
    QWidget host;
    // The bar has no content here, since the tooltips depend on the scale alone. The host owns
    // both bars.
    auto* plain = new QvScaledBar(1.0, nullptr, &host);
    EXPECT_TRUE(plain->styleSheet().isEmpty()); // at 1.0 the theme's tooltips apply as they are
    EXPECT_EQ(plain->tooltipTheme(), qvThemeTooltipOverrides());

    auto* bar = new QvScaledBar(1.5, nullptr, &host);
    const QvTooltipOverrides tip = bar->tooltipTheme();
    EXPECT_DOUBLE_EQ(*tip.fontSize, 15.0);
    EXPECT_EQ(*tip.padding, QMarginsF(13.5, 6, 13.5, 6));
    EXPECT_DOUBLE_EQ(*tip.verticalOffset, 36.0);
    EXPECT_DOUBLE_EQ(tip.decoration->borderWidths->top(), 1.5);
    EXPECT_DOUBLE_EQ(*tip.decoration->radius, 6.0);
    EXPECT_TRUE(bar->styleSheet().contains(QStringLiteral("font-size: 15pt;")));
    // A style sheet lists padding as top, right, bottom, left, while QMarginsF begins with the
    // left; hence 6 comes first here and 13.5 above.
    EXPECT_TRUE(bar->styleSheet().contains(QStringLiteral("padding: 6px 13.5px 6px 13.5px;")));

    // Going back to 1.0 must remove the rules, or the tooltips would stay enlarged.
    bar->setScale(1.0);
    EXPECT_TRUE(bar->styleSheet().isEmpty());
}

}  // namespace scaled_bar_test
