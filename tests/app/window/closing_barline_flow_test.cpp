#include "main_window_rig.h"

#include "app/menu/menu_bar.h"
#include "app/menu/menu_trigger.h"
#include "app/sheet/sheet_page.h"
#include "model/bar.h"
#include "sheet/paint/bar_element.h"
#include "support/bundled_fonts.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

// A new song's last four bars selected in the real window and deleted, or combined into a multi-bar
// rest: the song still ends with its final barline, in the song and as the sheet draws it on screen
// and on paper. The song is checked after every step.
namespace closing_barline_flow_test {

namespace {

enum class Way { barMenuDelete, cutKeys, multiRestKey };

class ClosingBarlineFlow : public ::testing::TestWithParam<Way>, protected MainWindowRig {
protected:
    static void SetUpTestSuite() { loadBundledFonts(); }

    SheetPage& page() { return *static_cast<SheetPage*>(activePage()); }
    const Song& song() { return page().state().song(); }
    QPoint inWindow(QWidget* w, QPoint at) { return w->mapTo(&window, at); }
    void clickWindow(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(window.windowHandle(), button, {}, at);
        settle();
    }
    // Low in the bar's box, below its chord row: where a right click opens the bar's own menu.
    QPoint lowInBar(int bar)
    {
        const QRectF box = page().toWidget(page().page().barElement(bar)->geometry().rect);
        return inWindow(&page(), QPointF(box.center().x(), box.bottom() - 6.0).toPoint());
    }
};

}  // namespace

TEST_P(ClosingBarlineFlow, TheSongKeepsItsFinalBarline)
{
    const int bars = int(song().bars.size());
    ASSERT_GE(bars, 8);
    const int last = bars - 1;
    ASSERT_EQ(song().bars[size_t(last)]->endBarline, Barline::finalDouble) << "a new song ends with it";

    // The last four bars: a right click on the first of them, Escape, and the marking carried on.
    clickWindow(lowInBar(last - 3), Qt::RightButton);
    key(Qt::Key_Escape);
    for (int i = 0; i < 3; ++i)
        key(Qt::Key_Greater, Qt::AltModifier, QStringLiteral(">"));
    ASSERT_EQ(page().state().selection().selectedBars, (std::set<int>{last - 3, last - 2, last - 1, last}));
    ASSERT_EQ(int(song().bars.size()), bars);

    switch (GetParam()) {
    case Way::barMenuDelete: {
        QWidget* trigger = view->menuBar()->trigger(MenuBarMenu::bar);
        clickWindow(inWindow(trigger, trigger->rect().center()));
        chooseRow(QStringLiteral("Delete bar"));
        break;
    }
    case Way::cutKeys: key(Qt::Key_X, Qt::ControlModifier); break;
    case Way::multiRestKey: key(Qt::Key_P, Qt::NoModifier, QStringLiteral("p")); break;
    }

    if (GetParam() == Way::multiRestKey) {
        ASSERT_EQ(int(song().bars.size()), bars);
        EXPECT_EQ(song().bars[size_t(last - 3)]->multiRestCount, std::optional<int>(4));
        EXPECT_EQ(song().bars[size_t(last)]->endBarline, Barline::finalDouble);
        EXPECT_EQ(drawnEnd(last - 3), "finalDouble finalDouble") << "the rest's slot ends the song";

        // A line added at the end takes the final barline along: the rest's slot ends plain again.
        QWidget* trigger = view->menuBar()->trigger(MenuBarMenu::bar);
        clickWindow(inWindow(trigger, trigger->rect().center()));
        chooseRow(QStringLiteral("Insert line at end"));
        ASSERT_GT(int(song().bars.size()), bars);
        EXPECT_EQ(song().bars[size_t(last)]->endBarline, Barline::normal);
        EXPECT_EQ(song().bars.back()->endBarline, Barline::finalDouble);
        EXPECT_EQ(drawnEnd(last - 3), "plain normal");
        key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(drawnEnd(last - 3), "finalDouble finalDouble");
    } else {
        ASSERT_EQ(int(song().bars.size()), bars - 4);
        EXPECT_EQ(song().bars[size_t(last - 4)]->endBarline, Barline::finalDouble) << "the new last bar";
        EXPECT_EQ(drawnEnd(last - 4), "finalDouble finalDouble");
    }

    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(int(song().bars.size()), bars);
    EXPECT_EQ(song().bars[size_t(last - 4)]->endBarline, Barline::normal);
    EXPECT_EQ(song().bars[size_t(last)]->endBarline, Barline::finalDouble);
    EXPECT_FALSE(song().bars[size_t(last - 3)]->multiRestCount.has_value());
}

INSTANTIATE_TEST_SUITE_P(Ways, ClosingBarlineFlow, ::testing::Values(Way::barMenuDelete, Way::cutKeys, Way::multiRestKey),
                         [](const ::testing::TestParamInfo<Way>& info) {
                             switch (info.param) {
                             case Way::barMenuDelete: return std::string("BarMenuDelete");
                             case Way::cutKeys: return std::string("CutKeys");
                             case Way::multiRestKey: return std::string("MultiRestKey");
                             }
                             return std::string("?");
                         });

}  // namespace closing_barline_flow_test
