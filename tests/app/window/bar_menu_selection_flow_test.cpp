#include "main_window_rig.h"

#include "app/menu/menu_bar.h"
#include "app/menu/menu_trigger.h"
#include "app/sheet/sheet_page.h"
#include "sheet/paint/bar_element.h"
#include "support/bundled_fonts.h"
#include "support/qstring_printer.h"
#include "widgets/popup_overlay.h"
#include "widgets/popup_rows.h"

#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

// A bar right-clicked on the sheet stays selected when its menu is left without a choice: the Bar
// menu of the menu bar then offers its bar commands, and they act on the bar the sheet shows
// selected. The song and the sheet's selection are checked after every step, in the real window.
namespace bar_menu_selection_flow_test {

namespace {

enum class Leave { escape, clickOnTheBarMenu };

class BarMenuSelectionFlow : public ::testing::TestWithParam<Leave>, protected MainWindowRig {
protected:
    static void SetUpTestSuite() { loadBundledFonts(); }

    SheetPage& page() { return *static_cast<SheetPage*>(activePage()); }
    const Song& song() { return page().state().song(); }

    // The first bars named by their chords: C D E F G A.
    void nameBars()
    {
        const QStringList names{QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E"),
                                QStringLiteral("F"), QStringLiteral("G"), QStringLiteral("A")};
        for (int b = 0; b < names.size(); ++b) {
            const BarPtr old = song().bars[size_t(b)];
            page().state().updateBar(
                b, old->copyShared({.chordBars = std::vector<ChordBar>{ChordBar{
                                        .startBeat = 0.0, .lengthBeats = 4.0, .chord = names[b]}}}));
        }
        settle();
    }
    QString firstChords()
    {
        QStringList out;
        for (int b = 0; b < 6; ++b)
            out << (song().bars[size_t(b)]->chordBars.empty() ? QStringLiteral("-")
                                                                : song().bars[size_t(b)]->chordBars[0].chord);
        return out.join(u' ');
    }
    // The bars the sheet draws as selected, among the first six.
    QString drawnSelected()
    {
        QStringList out;
        for (int b = 0; b < 6; ++b)
            if (page().page().barElement(b)->key().felder.selected)
                out << QString::number(b);
        return out.join(u' ');
    }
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
    QPoint barMenuTitle()
    {
        QWidget* trigger = view->menuBar()->trigger(MenuBarMenu::bar);
        return inWindow(trigger, trigger->rect().center());
    }
    // The open popup as its header and rows read, a greyed row in brackets.
    QString popupText()
    {
        QvPopupOverlay* o = popup();
        if (!o)
            return QStringLiteral("no popup");
        QStringList out;
        if (auto* hint = dynamic_cast<MenuHintHeader*>(o->headerWidget()))
            out << QStringLiteral("[%1]").arg(hint->text());
        for (const QvMenuRowData& row : o->config().entries)
            if (!row.isDivider)
                out << (row.enabled ? row.label : QStringLiteral("(%1)").arg(row.label));
        return out.join(QStringLiteral(" | "));
    }
};

}  // namespace

TEST_P(BarMenuSelectionFlow, TheBarMenuActsOnTheBarARightClickSelected)
{
    nameBars();
    ASSERT_EQ(firstChords(), QStringLiteral("C D E F G A"));
    const size_t bars = song().bars.size();
    ASSERT_EQ(drawnSelected(), QString());

    clickWindow(lowInBar(2), Qt::RightButton);
    ASSERT_NE(popup(), nullptr) << "the bar's own menu";
    EXPECT_EQ(drawnSelected(), QStringLiteral("2"));
    EXPECT_EQ(firstChords(), QStringLiteral("C D E F G A"));

    if (GetParam() == Leave::escape) {
        key(Qt::Key_Escape);
        ASSERT_EQ(popup(), nullptr);
        EXPECT_EQ(drawnSelected(), QStringLiteral("2")) << "the bar stays selected";
        clickWindow(barMenuTitle());
    } else {
        // The press beside the bar's menu closes it and reaches the menu bar's title under it.
        clickWindow(barMenuTitle());
    }
    EXPECT_EQ(drawnSelected(), QStringLiteral("2"));
    EXPECT_EQ(popupText(), QStringLiteral("Insert bar before | Insert bar after | Delete bar | Hide/show bar | "
                                          "Insert line at end"));
    EXPECT_EQ(firstChords(), QStringLiteral("C D E F G A"));

    chooseRow(QStringLiteral("Delete bar"));
    EXPECT_EQ(firstChords(), QStringLiteral("C D F G A -")) << "the bar shown selected went, and no other";
    EXPECT_EQ(song().bars.size(), bars - 1);
}

INSTANTIATE_TEST_SUITE_P(Leaving, BarMenuSelectionFlow, ::testing::Values(Leave::escape, Leave::clickOnTheBarMenu),
                         [](const ::testing::TestParamInfo<Leave>& info) {
                             return info.param == Leave::escape ? std::string("Escape")
                                                                : std::string("ClickOnTheBarMenu");
                         });

}  // namespace bar_menu_selection_flow_test
