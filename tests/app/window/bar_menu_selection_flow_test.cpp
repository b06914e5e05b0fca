#include "main_window_rig.h"

#include "app/menu/menu_bar.h"
#include "app/menu/menu_trigger.h"
#include "app/sheet/sheet_page.h"
#include "base/status_overlay_controller.h"
#include "model/bar.h"
#include "sheet/paint/bar_element.h"
#include "sheet/state/document_history.h"
#include "sheet/state/selection_model.h"
#include "sheet/state/sheet_selection.h"
#include "support/bundled_fonts.h"
#include "support/qstring_printer.h"
#include "widgets/message_bar.h"
#include "widgets/popup_overlay.h"
#include "widgets/popup_rows.h"

#include <QApplication>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>

// A bar right-clicked on the sheet stays selected when its menu is left without a choice: the Bar
// menu of the menu bar then offers its bar commands, and they act on the bar the sheet shows
// selected. The bar popup's rows keep a hidden bar blank. The song and the sheet's selection are
// checked after every step, in the real window.
namespace bar_menu_selection_flow_test {

namespace {

enum class Leave { escape, clickOnTheBarMenu };

class BarMenuRig : protected MainWindowRig {
protected:
    SheetPage& page() { return *static_cast<SheetPage*>(activePage()); }
    const Song& song() { return page().state().song(); }

    // The first bars named by their chords: C D E F G A, and with eight Bb C7 after them.
    void nameBars(int count = 6)
    {
        const QStringList names{QStringLiteral("C"), QStringLiteral("D"),  QStringLiteral("E"),
                                QStringLiteral("F"), QStringLiteral("G"),  QStringLiteral("A"),
                                QStringLiteral("Bb"), QStringLiteral("C7")};
        for (int b = 0; b < count; ++b) {
            const BarPtr old = song().bars[size_t(b)];
            page().state().updateBar(
                b, old->copyShared({.chordBars = std::vector<ChordBar>{ChordBar{
                                        .startBeat = 0.0, .lengthBeats = 4.0, .chord = names[b]}}}));
        }
        settle();
    }
    QString firstChords(int count = 6)
    {
        QStringList out;
        for (int b = 0; b < count; ++b)
            out << (song().bars[size_t(b)]->chordBars.empty() ? QStringLiteral("-")
                                                                : song().bars[size_t(b)]->chordBars[0].chord);
        return out.join(u' ');
    }
    // The bars the sheet draws as selected, among the first ones.
    QString drawnSelected(int count = 6)
    {
        QStringList out;
        for (int b = 0; b < count; ++b)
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

    // The chords the sheet outlines as selected chords, as bar:chord among the first bars.
    QString drawnChordOutlines(int count)
    {
        QStringList out;
        for (int b = 0; b < count; ++b)
            for (int c : page().page().barElement(b)->key().selectedChordIdx)
                out << QStringLiteral("%1:%2").arg(b).arg(c);
        return out.join(u' ');
    }
    // The page's selection of bars and chords, as the bar commands take it.
    QString selected()
    {
        const SheetSelection& sel = page().state().selection();
        QStringList out;
        for (int b : sel.selectedBars)
            out << QStringLiteral("bar %1").arg(b);
        for (const ChordRef& c : sel.selectedChords.items())
            out << QStringLiteral("chord %1:%2").arg(c.bar).arg(c.chord);
        return out.join(QStringLiteral(", "));
    }
    // Whether the bar is hidden, whether it repeats the bar before (%), and its chords.
    QString barState(int bar)
    {
        const Bar& b = *song().bars[size_t(bar)];
        QStringList out{b.hidden ? QStringLiteral("hidden") : QStringLiteral("shown")};
        if (b.repeatPrevBar)
            out << QStringLiteral("%");
        for (const ChordBar& c : b.chordBars)
            out << c.chord;
        return out.join(u' ');
    }
    // A row of the open popup chosen, and what the status pill or the message bar then says. The
    // frames after the click run for a moment only: a refusal stands for two seconds.
    QString chooseRowAndHear(const QString& label)
    {
        QvMessageBar* bar = view->messageBar();
        status.hide();
        bar->hideMessage();
        if (QString missing = clickRowBriefly(label); !missing.isEmpty())
            return missing;
        const QString said = status.message().value_or(bar->isVisible() ? bar->text() : QString());
        settle();
        return said;
    }
    size_t undoSteps() { return page().state().history().undoStack().size(); }
    void rightClickBar(int bar) { clickWindow(lowInBar(bar), Qt::RightButton); }
    void undo() { shortcut(Qt::Key_Z, Qt::ControlModifier); }
};

class BarMenuSelectionFlow : public ::testing::TestWithParam<Leave>, protected BarMenuRig {
protected:
    static void SetUpTestSuite() { loadBundledFonts(); }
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

// A bar is deleted by its own popup's Delete, or by Escape and the menu bar's Bar › Delete bar.
enum class Way { barPopup, menuBar };

struct DeleteSequence {
    const char* name;
    Way firstWay;
    int first;
    QString afterFirst;
    int second;
    Way secondWay;
    QString afterSecond;
};
void PrintTo(const DeleteSequence& s, std::ostream* os) { *os << s.name; }

class BarDeleteAfterUndoFlow : public ::testing::TestWithParam<DeleteSequence>, protected BarMenuRig {
protected:
    static void SetUpTestSuite() { loadBundledFonts(); }

    void deleteBy(Way way)
    {
        ASSERT_NE(popup(), nullptr) << "the bar's own menu";
        if (way == Way::menuBar) {
            key(Qt::Key_Escape);
            ASSERT_EQ(popup(), nullptr);
            clickWindow(barMenuTitle());
        }
        chooseRow(QStringLiteral("Delete bar"));
    }
};

// The chord an undo selects is outlined and taken by the bar commands until a right click on another
// bar takes its place: each delete then takes the one bar the sheet shows selected.
TEST_P(BarDeleteAfterUndoFlow, EachDeleteTakesTheOneBarShownSelected)
{
    const DeleteSequence& c = GetParam();
    nameBars(8);
    const QString whole = QStringLiteral("C D E F G A Bb C7");
    ASSERT_EQ(firstChords(8), whole);
    const size_t bars = song().bars.size();

    rightClickBar(c.first);
    EXPECT_EQ(selected(), QStringLiteral("bar %1").arg(c.first));
    EXPECT_EQ(drawnSelected(8), QString::number(c.first));
    EXPECT_EQ(firstChords(8), whole);
    deleteBy(c.firstWay);
    EXPECT_EQ(firstChords(8), c.afterFirst);
    EXPECT_EQ(song().bars.size(), bars - 1);

    undo();
    EXPECT_EQ(firstChords(8), whole);
    EXPECT_EQ(song().bars.size(), bars);
    EXPECT_EQ(selected(), QStringLiteral("chord %1:0").arg(c.first)) << "the chord the undo brought back";
    EXPECT_EQ(drawnChordOutlines(8), QStringLiteral("%1:0").arg(c.first)) << "outlined as it is selected";
    EXPECT_EQ(drawnSelected(8), QString());

    rightClickBar(c.second);
    EXPECT_EQ(selected(), QStringLiteral("bar %1").arg(c.second)) << "the right click replaces the chord";
    EXPECT_EQ(drawnSelected(8), QString::number(c.second));
    EXPECT_EQ(drawnChordOutlines(8), QString());
    EXPECT_EQ(firstChords(8), whole);
    deleteBy(c.secondWay);
    EXPECT_EQ(firstChords(8), c.afterSecond);
    EXPECT_EQ(song().bars.size(), bars - 1) << "one bar fewer, the one shown selected";

    undo();
    EXPECT_EQ(firstChords(8), whole);
    EXPECT_EQ(song().bars.size(), bars);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, BarDeleteAfterUndoFlow,
    ::testing::Values(
        DeleteSequence{"MenuBarThenMenuBar", Way::menuBar, 5, QStringLiteral("C D E F G Bb C7 -"), 2, Way::menuBar,
                       QStringLiteral("C D F G A Bb C7 -")},
        DeleteSequence{"BarPopupThenMenuBar", Way::barPopup, 2, QStringLiteral("C D F G A Bb C7 -"), 4,
                       Way::menuBar, QStringLiteral("C D E F A Bb C7 -")},
        DeleteSequence{"BarPopupThenBarPopup", Way::barPopup, 2, QStringLiteral("C D F G A Bb C7 -"), 4,
                       Way::barPopup, QStringLiteral("C D E F A Bb C7 -")}),
    [](const ::testing::TestParamInfo<DeleteSequence>& info) { return std::string(info.param.name); });

// Two rows of the bar's popup in turn on the empty bar after C7: a bar that repeats the bar before
// cannot be hidden; the refusal says why and takes no undo step.
struct HiddenBarSequence {
    const char* name;
    QString first;
    QString afterFirst;
    QString second;
    QString said;
};
void PrintTo(const HiddenBarSequence& s, std::ostream* os) { *os << s.name; }

class HiddenBarRepeatFlow : public ::testing::TestWithParam<HiddenBarSequence>, protected BarMenuRig {
protected:
    static void SetUpTestSuite() { loadBundledFonts(); }
};

TEST_P(HiddenBarRepeatFlow, AHiddenBarStaysBlank)
{
    const HiddenBarSequence& c = GetParam();
    nameBars(8);
    ASSERT_EQ(barState(8), QStringLiteral("shown"));

    rightClickBar(8);
    EXPECT_EQ(chooseRowAndHear(c.first), QString());
    EXPECT_EQ(barState(8), c.afterFirst);
    EXPECT_EQ(barState(7), QStringLiteral("shown C7"));
    const size_t steps = undoSteps();

    rightClickBar(8);
    EXPECT_EQ(chooseRowAndHear(c.second), c.said);
    EXPECT_EQ(barState(8), c.afterFirst) << "refused";
    EXPECT_EQ(undoSteps(), steps);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, HiddenBarRepeatFlow,
    ::testing::Values(HiddenBarSequence{"HidingARepeatBar", QStringLiteral("Repeat previous bar (%)"),
                                        QStringLiteral("shown %"), QStringLiteral("Hide bar"),
                                        QStringLiteral("Only empty bars can be hidden (bars with content stay "
                                                       "visible).")}),
    [](const ::testing::TestParamInfo<HiddenBarSequence>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Leaving, BarMenuSelectionFlow, ::testing::Values(Leave::escape, Leave::clickOnTheBarMenu),
                         [](const ::testing::TestParamInfo<Leave>& info) {
                             return info.param == Leave::escape ? std::string("Escape")
                                                                : std::string("ClickOnTheBarMenu");
                         });

}  // namespace bar_menu_selection_flow_test
