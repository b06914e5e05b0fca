#include "widgets/tooltip_bounds.h"

#include <QApplication>
#include <QTest>
#include <QToolTip>
#include <QWidget>
#include <gtest/gtest.h>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace tooltip_bounds_test {

// A window of 400 × 300 at (100, 50): a tooltip is moved back inside it by what reaches past an edge.
TEST(TooltipBounds, ATooltipIsMovedBackInsideTheWindowByWhatReachesPast)
{
    const QRect window(100, 50, 400, 300);  // right edge 499, bottom edge 349
    struct Case {
        const char* what;
        QRect tip;
        QPoint expected;
    };
    const Case cases[] = {
        {"well inside", {200, 100, 120, 30}, {200, 100}},
        {"touching the right edge", {380, 100, 120, 30}, {380, 100}},
        {"one past the right edge", {381, 100, 120, 30}, {380, 100}},
        {"far past the right edge", {480, 100, 120, 30}, {380, 100}},
        {"past the bottom edge", {200, 340, 120, 30}, {200, 320}},
        {"past the right and bottom corner", {490, 345, 120, 30}, {380, 320}},
        {"past the left edge", {60, 100, 120, 30}, {100, 100}},
        {"past the top edge", {200, 20, 120, 30}, {200, 50}},
        {"wider than the window", {300, 100, 520, 30}, {100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect placed = QvTooltipBounds::placeInside(c.tip, window);
        EXPECT_EQ(placed.topLeft(), c.expected);
        EXPECT_EQ(placed.size(), c.tip.size());
    }
}

// The toolkit's own tooltip, shown at the window's right edge, lies inside the window, not only
// inside the screen.
TEST(TooltipBounds, TheToolkitsTooltipShownAtTheWindowsEdgeStaysInsideIt)
{
    QWidget window;
    window.setGeometry(20, 20, 360, 240);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QvTooltipBounds bounds(&window);
    const QString text = QStringLiteral("Move the last bar of this line down to the next line");
    QToolTip::showText(window.mapToGlobal(QPoint(350, 200)), text, &window);
    QWidget* tip = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QStringLiteral("qtooltip_label") && w->isVisible())
            tip = w;
    }
    ASSERT_NE(tip, nullptr);
    const QRect area(window.mapToGlobal(QPoint(0, 0)), window.size());
    EXPECT_LT(tip->width(), area.width()) << "the fixture's text fits in the window";
    EXPECT_TRUE(area.contains(tip->frameGeometry())) << "tooltip at " << tip->geometry().x() << "," << tip->geometry().y()
                                                << " size " << tip->width() << "×" << tip->height() << " in " << area.x() << "," << area.y() << " " << area.width() << "×" << area.height();
    QToolTip::hideText();
}

}  // namespace tooltip_bounds_test
