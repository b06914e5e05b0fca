/*
 * Drives small controls through simulated mouse input and compares what they report to their
 * callbacks, and checks the sizes, paddings and badge positions that they calculate. The controls
 * keep no say over the values: the stepper and the grip tell their owner what was asked for, and
 * the test's lambdas play that owner. The tests build the widgets directly and never show them.
 * The pill is painted into an image and judged by its pixels.
 */
#include "widgets/small_controls.h"

#include "theme/qv_colors.h"

#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include "support/qstring_printer.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace small_controls_test {

TEST(QvSizeStepper, ShowsHalvesRoundedAwayFromZeroAndDoesNotClamp)
{
    struct Case {
        double value;
        const char* text;
    };
    // Halves move away from zero on both sides: 12.5 becomes 13 and -0.5 becomes -1, where
    // rounding to even would give 12 and 0. 12.49 lies below the half and goes down.
    for (const Case c : {Case{12.5, "13 pt"}, Case{-0.5, "-1 pt"}, Case{13.0, "13 pt"}, Case{12.49, "12 pt"}})
        EXPECT_EQ(QvSizeStepper::valueText(c.value, QStringLiteral("pt")), QString::fromLatin1(c.text)) << c.value;

    double asked = 0;
    QvSizeStepper stepper(10.0, [&](double v) { asked = v; }, QStringLiteral("pt"), 1.0, 40.0);
    QTest::mouseClick(stepper.minusButton(), Qt::LeftButton);
    EXPECT_EQ(asked, 9.0); // the owner limits the value, not the stepper
    QTest::mouseClick(stepper.plusButton(), Qt::LeftButton);
    // 11 and not 10: the stepper still counts from the 10.0 it was built with, because the
    // callback did not hand it a new value after the first click.
    EXPECT_EQ(asked, 11.0);
}

TEST(QvSizeGrip, AnswersOnlyDragsAlongItsDirection)
{
    // Collects what the grip reports. A new one is made for each direction and declared before the
    // grip, so the references in the callbacks stay valid.
    struct Log {
        int starts = 0, ends = 0;
        double moved = 0;
    };
    for (bool horizontal : {true, false}) {
        Log log;
        QvSizeGrip grip(QStringLiteral("size"),
                        {[&] { ++log.starts; }, [&](double d) { log.moved += d; }, [&] { ++log.ends; }, {}},
                        horizontal);
        // Large enough that the presses and moves below, up to (30, 10) and (10, 30), stay inside
        // the widget.
        grip.resize(50, 50);
        // Across the grip: ignored.
        const QPoint across = horizontal ? QPoint(0, 20) : QPoint(20, 0);
        QTest::mousePress(&grip, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseMove(&grip, QPoint(10, 10) + across);
        QTest::mouseRelease(&grip, Qt::LeftButton, {}, QPoint(10, 10) + across);
        EXPECT_EQ(log.starts, 0) << horizontal;

        // Along it: start, updates, end.
        const QPoint along = horizontal ? QPoint(12, 0) : QPoint(0, 12);
        QTest::mousePress(&grip, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseMove(&grip, QPoint(10, 10) + along);
        EXPECT_TRUE(grip.dragging());
        EXPECT_EQ(grip.pill().outlineColor, QvColors::accent()); // highlighted while dragging
        QTest::mouseRelease(&grip, Qt::LeftButton, {}, QPoint(10, 10) + along);
        EXPECT_EQ(log.starts, 1);
        EXPECT_EQ(log.ends, 1);
        // The whole way from the press counts, including the part that was needed to recognise the
        // drag. The release happens at the same point and adds nothing.
        EXPECT_DOUBLE_EQ(log.moved, 12.0);
        EXPECT_FALSE(grip.dragging());
        EXPECT_EQ(grip.pill().outlineColor, QvColors::textSecondary());

        // A cancelled drag still ends.
        QTest::mousePress(&grip, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseMove(&grip, QPoint(10, 10) + along);
        grip.cancelDrag();
        EXPECT_FALSE(grip.dragging());
        // One end came from the release above and the second from the cancel, so an owner that
        // opened something on start can rely on the end to close it.
        EXPECT_EQ(log.ends, 2);
    }
}

TEST(QvScrollAffordance, WidthAndBadgeFollowTheHiddenCount)
{
    struct Case {
        std::optional<int> count;
        int width;
        bool badge;
    };
    // No count and a count of 0 look the same: 22 wide without a badge. A badge with one digit
    // needs 24, one with two digits 30.
    for (const Case c : {Case{std::nullopt, 22, false}, Case{0, 22, false}, Case{1, 24, true}, Case{9, 24, true},
                         Case{10, 30, true}}) {
        QvScrollAffordance a(true, {}, c.count);
        EXPECT_EQ(a.width(), c.width);
        EXPECT_EQ(a.showsBadge(), c.badge);
    }
    // The badge keeps 2 from the edge on its side: at the left it starts at 2, at the right at 30
    // - 14 - 2 = 14.
    EXPECT_DOUBLE_EQ(QvScrollAffordance::badgeLeft(true, 30, 14), 2.0);
    EXPECT_DOUBLE_EQ(QvScrollAffordance::badgeLeft(false, 30, 14), 14.0);
}

TEST(QvTooltipStyle, ScalesPaddingBorderAndRadius)
{
    // The unscaled padding here is 10 x 6, which gives 15 x 9; it is not the 9 x 4 of the theme's
    // tooltip overrides.
    EXPECT_EQ(QvTooltipStyle::paddingFor(1.5), QMarginsF(15, 9, 15, 9));
    const QvBoxDecoration d = QvTooltipStyle::decorationFor(1.5);
    EXPECT_DOUBLE_EQ(d.borderWidths->left(), 1.5);
    EXPECT_DOUBLE_EQ(*d.radius, 6.0);
}

TEST(QvDialogButton, DisabledWithoutACallback)
{
    // An empty callback is what disables the button; there is no separate switch for it.
    QvDialogButton off(QStringLiteral("OK"), {}, true);
    EXPECT_FALSE(off.isEnabled());
    int pressed = 0;
    QvDialogButton on(QStringLiteral("OK"), [&] { ++pressed; }, false);
    QTest::mouseClick(&on, Qt::LeftButton);
    EXPECT_EQ(pressed, 1);
}

TEST(PillPainter, LyingPillIsDrawnUprightInRotatedSpace)
{
    QImage img(36, 13, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    PillPainter{Qt::red, Qt::blue, true}.paint(p, QSizeF(36, 13));
    p.end();
    // The round ends lie left and right: the middle of the top edge carries the outline.
    EXPECT_GT(qRed(img.pixel(18, 0)), 80);
    // The corner lies outside the round end and has to stay clear.
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
}

}  // namespace small_controls_test
