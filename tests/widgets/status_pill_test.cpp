#include "base/fake_scheduler.h"
#include "base/status_overlay_controller.h"
#include "widgets/popup_rows.h"
#include "widgets/status_pill.h"

#include <QApplication>
#include <QImage>
#include <QPoint>
#include <QList>
#include <QPaintEvent>
#include <QRegion>
#include <QTest>
#include <gtest/gtest.h>

#include "support/qstring_printer.h"

#include <cmath>
#include <utility>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace status_pill_test {

using namespace std::chrono_literals;

namespace {
struct PillFixture : ::testing::Test {
    FakeScheduler clock;
    StatusOverlayController controller{clock};
    QWidget window;
    QvStatusOverlay overlay{controller, clock, &window};
};
} // namespace

TEST_F(PillFixture, SlidesInThenCountsDownAndFadesOut)
{
    EXPECT_FALSE(overlay.content().has_value());
    controller.show(QStringLiteral("Saved"), false, 3s);
    ASSERT_TRUE(overlay.content().has_value());
    EXPECT_LT(overlay.presence(), 1.0);
    clock.advance(180ms);
    EXPECT_DOUBLE_EQ(overlay.presence(), 1.0);
    clock.advance(1320ms); // half of the 3 s
    EXPECT_NEAR(overlay.countdownFraction(), 0.5, 0.01);
    clock.advance(1500ms); // the controller clears the message: the pill leaves over 900 ms
    EXPECT_TRUE(overlay.leaving());
    EXPECT_TRUE(overlay.content().has_value());
    clock.advance(899ms);
    EXPECT_TRUE(overlay.content().has_value());
    clock.advance(20ms);
    EXPECT_FALSE(overlay.content().has_value());
}

TEST_F(PillFixture, ANewMessageReplacesInPlaceAndRestartsTheBar)
{
    controller.show(QStringLiteral("first"));
    clock.advance(2s);
    EXPECT_LT(overlay.countdownFraction(), 0.9);
    controller.show(QStringLiteral("first"), true, 4s); // same text: the serial still restarts the bar
    EXPECT_DOUBLE_EQ(overlay.presence(), 1.0);          // no cross-fade
    EXPECT_DOUBLE_EQ(overlay.countdownFraction(), 1.0);
    EXPECT_TRUE(overlay.content()->danger);
    clock.advance(2s);
    EXPECT_NEAR(overlay.countdownFraction(), 0.5, 0.01);
}

TEST_F(PillFixture, LongMessagesWrapAndClicksPassThrough)
{
    controller.show(QString(700, QLatin1Char('w')).replace(QLatin1String("wwwwwww"), QLatin1String("wwwwww ")));
    const QSizeF size = overlay.pillSize();
    EXPECT_LE(size.width(), 10 + 9 + 8 + QvStatusOverlay::maxTextWidth + 10 + 1);
    EXPECT_GT(size.height(), 60.0); // several lines
    EXPECT_TRUE(overlay.testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(PillFixture, HideWhileShownLeavesAndShowWhileLeavingComesBack)
{
    controller.show(QStringLiteral("x"));
    clock.advance(200ms);
    controller.hide();
    EXPECT_TRUE(overlay.leaving());
    clock.advance(300ms);
    controller.show(QStringLiteral("y"));
    EXPECT_FALSE(overlay.leaving());
    EXPECT_EQ(overlay.content()->message, QStringLiteral("y"));
}

namespace {
// The regions the pill is asked to paint, in its own coordinates.
struct PaintRegions : QObject {
    QList<QRegion> seen;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            seen.push_back(static_cast<QPaintEvent*>(e)->region());
        return false;
    }
};

} // namespace

TEST_F(PillFixture, StandingStillTheCountdownRepaintsOnlyWhatTheBarUncovers)
{
    window.resize(600, 160);
    window.setAutoFillBackground(true);
    window.show();
    controller.show(QStringLiteral("No tie can start here"), false, 2s);
    clock.advance(200ms); // slid in
    QApplication::processEvents();
    PaintRegions regions;
    QImage before = window.grab().toImage();
    for (int frame = 0; frame < 60; ++frame) {
        SCOPED_TRACE(frame);
        // Only the frame's own paint counts: grabbing the window paints the pill too.
        overlay.installEventFilter(&regions);
        clock.advance(16ms);
        QApplication::processEvents();
        overlay.removeEventFilter(&regions);
        QRegion asked;
        for (const QRegion& r : std::as_const(regions.seen))
            asked += r.translated(overlay.pos());
        regions.seen.clear();
        // Every pixel the frame changed lies where it asked to be painted: nothing of the bar stays
        // behind, and no edge is left half drawn.
        const QImage after = window.grab().toImage();
        int outside = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if (after.pixel(x, y) != before.pixel(x, y) && !asked.contains(QPoint(x, y)))
                    ++outside;
        EXPECT_EQ(outside, 0);
        // The bar's own strip, a few pixels, not the pill and the sheet under it.
        EXPECT_LE(asked.boundingRect().height(), 4);
        EXPECT_LE(asked.boundingRect().width(), 8);
        before = after;
    }
}

TEST(QvToast, WrapsInsideItsWidth)
{
    QvToast toast(QStringLiteral("Click the bar where the second ending should start, then the bar where it ends."));
    EXPECT_LE(toast.sizeHint().width(), 280);
    QvToast shortToast(QStringLiteral("Hi"));
    EXPECT_GT(toast.sizeHint().height(), shortToast.sizeHint().height());
}

TEST_F(PillFixture, SlideAndFadeFollowTheStandardCurves)
{
    // In: ease-out (0, 0, 0.58, 1) over 180 ms; out: ease-in-out (0.42, 0, 0.58, 1) over 900 ms.
    controller.show(QStringLiteral("in"));
    clock.advance(90ms);
    EXPECT_NEAR(overlay.presence(), 0.685, 0.01);
    clock.advance(200ms);
    controller.hide();
    clock.advance(225ms);
    EXPECT_NEAR(overlay.presence(), 1.0 - 0.129, 0.01);
    clock.advance(225ms);
    EXPECT_NEAR(overlay.presence(), 0.5, 0.01);
}

TEST(StatusTexts, LineHeightIsAMultipleOfTheFontSize)
{
    // One line of text: the pill is 1.35 x 12 pt plus 2 x 5 padding high, the toast 1.3 x 11 pt
    // plus 2 x 4 (rounded up to whole pixels).
    FakeScheduler clock;
    StatusOverlayController controller{clock};
    QvStatusOverlay overlay{controller, clock};
    controller.show(QStringLiteral("Saved"));
    QFont pillFont = overlay.font();
    pillFont.setPointSizeF(12.0);
    QvToast toast(QStringLiteral("Hi"));
    QFont toastFont = toast.font();
    toastFont.setPointSizeF(11.0);

    struct Row {
        const char* what;
        double actual;
        double expected;
    };
    const Row rows[] = {
        {"pill", overlay.pillSize().height(), 1.35 * qvFontPixelSize(pillFont) + 10.0},
        {"toast", double(toast.sizeHint().height()), std::ceil(1.3 * qvFontPixelSize(toastFont) + 8.0)},
    };
    for (const Row& row : rows)
        EXPECT_NEAR(row.actual, row.expected, 0.01) << row.what;
}

}  // namespace status_pill_test
