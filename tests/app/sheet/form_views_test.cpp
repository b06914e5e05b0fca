/*
 * Drives the song form on one sheet page with simulated mouse and key input, then checks the song,
 * the selection and the undo history. A test usually puts its starting song in place through
 * open(), which leaves no history, then shows a popup or dialog or works on the page itself.
 * Popups need a flush of the fake clock before their contents are looked up, and steppers and
 * dialogs are searched for by C++ type. Songs are compared by pointer: getting the earlier pointer
 * back after a single undo shows that the whole action was one step.
 */
#include "app/sheet/form_dialogs_view.h"
#include "app/sheet/form_popups_view.h"
#include "sheet_page_rig.h"

#include "base/fake_scheduler.h"
#include "model/song_lines.h"
#include "base/status_overlay_controller.h"
#include "settings/app_settings_controller.h"
#include "shell/dokument_tab.h"
#include "shell/fake_document_ports.h"
#include "support/bundled_fonts.h"
#include "widgets/popup_overlay.h"
#include "widgets/small_controls.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace form_views_test {

using namespace std::chrono_literals;

namespace {

// One tab's sheet page with English texts, and the popups and dialogs the song form opens on it.
class FormViewsTest : public ::testing::Test, protected SheetPageRig {
protected:
    // Runs once before the first test of the suite, so that text is measured with the bundled
    // fonts.
    static void SetUpTestSuite() { loadBundledFonts(); }

    // The language is fixed because the tests compare menu rows, dialog lines and tooltips with
    // literal English texts.
    FormViewsTest() : SheetPageRig({.language = AppLanguage::en}) {}

    // Refers into the current song. Call it again after an edit or undo instead of keeping the
    // reference, since these put another song in place.
    const Bar& bar(int i) { return *state().song().bars[size_t(i)]; }
    // The pointer moves over the sheet with no button held.
    void hover(QPointF sheet)
    {
        sendMouse(QEvent::MouseMove, widgetAt(sheet), Qt::NoButton, Qt::NoButton);
    }

    // A new document (no history) made from the current song.
    void open(const std::function<void(Song&)>& edit)
    {
        // The edit works on a copy, and the state sees nothing until replaceSong takes the
        // finished song. Advancing the clock then runs what falls due within 100 ms, so a test
        // starts from a settled page.
        Song s = state().song();
        edit(s);
        state().replaceSong(s, std::nullopt);
        clock.advance(100ms);
    }
    // Bars are shared and not changed in place: copyShared makes a new bar that differs in its end
    // barline, and that bar takes the old one's slot.
    void setEnd(Song& s, int b, Barline kind) { s.bars.set(size_t(b), s.bars[size_t(b)]->copyShared({.endBarline = kind})); }

    // A failed ASSERT leaves just this helper, and the calling test goes on. The flush after
    // Escape completes what closing has scheduled, so that popup() finds nothing afterwards.
    void closePopup()
    {
        QvPopupOverlay* o = popup();
        ASSERT_NE(o, nullptr);
        QTest::keyClick(o, Qt::Key_Escape);
        clock.flush();
    }
    // Gives the first stepper inside the open popup, or null if there is no popup or it holds
    // none. Tests flush the clock after showing a popup and check for null before using the
    // result.
    FormStepper* stepper() const
    {
        // The stepper carries no meta-object of its own: found by its C++ type.
        QvPopupOverlay* o = popup();
        for (QWidget* w : o ? o->findChildren<QWidget*>() : QList<QWidget*>{})
            if (auto* s = dynamic_cast<FormStepper*>(w))
                return s;
        return nullptr;
    }
    // Sends a full press and release for each step. The same arrow receives them all, so it has to
    // survive the value changes it causes.
    void click(StepArrow* arrow, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            QTest::mouseClick(arrow, Qt::LeftButton);
    }
    // Searches the descendants of the top-level windows, so a D that is itself a window is not
    // found. The visibility check skips a dismissed dialog that still exists, which matters when a
    // test opens the same kind twice.
    template <typename D>
    D* dialog() const
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            for (QWidget* c : w->findChildren<QWidget*>())
                if (auto* d = dynamic_cast<D*>(c); d && d->isVisible())
                    return d;
        return nullptr;
    }
};

TEST_F(FormViewsTest, OpeningASongClosesEverySecondEndingWithADoubleBarlineWithoutAnUndoStep)
{
    open([&](Song& s) {
        setEnd(s, 5, Barline::repeatEnd);
        setEnd(s, 9, Barline::finalDouble);
        // Bar 7 ends the second ending of the first pair and has a normal barline, so it gets the
        // double one. Bar 9 ends that of the second pair but already has a final barline, which
        // must stay.
        s.voltaPairs = {VoltaPair(4, 5, 6, 7), VoltaPair(8, 8, 9, 9)};
    });
    EXPECT_EQ(bar(7).endBarline, Barline::doubleBarline);
    EXPECT_EQ(bar(9).endBarline, Barline::finalDouble);
    EXPECT_FALSE(state().history().canUndo());
    EXPECT_FALSE(tab->songInfoBus.dirty());
}

TEST_F(FormViewsTest, TenClicksOnTheRepeatStepperAreOneUndoStepAndTheCountStopsAt99)
{
    open([&](Song& s) { setEnd(s, 3, Barline::repeatEnd); });
    // Taken after open(), so it is the song that a single undo has to bring back, by pointer and
    // not just by equal content.
    const SongPtr before = state().songPtr();
    showRepeatCountStepperPopup(state(), page.get(), clock, 3, QPointF(300, 300));
    clock.flush();
    ASSERT_NE(stepper(), nullptr);
    EXPECT_EQ(stepper()->text(), QStringLiteral("2\u00D7"));
    // The count starts at 2, so ten clicks give 12. Setting 150 is then cut to 99, and one more
    // click up stays there.
    click(stepper()->upArrow(), 10);
    EXPECT_EQ(bar(3).repeatCount, 12);
    stepper()->set(150);
    EXPECT_EQ(bar(3).repeatCount, 99);
    click(stepper()->upArrow());
    EXPECT_EQ(stepper()->text(), QStringLiteral("99\u00D7"));
    // The popup is closed before undo, and the ten clicks, the set and the click at the limit all
    // come back as one step.
    closePopup();
    EXPECT_EQ(popup(), nullptr);
    state().undo();
    EXPECT_EQ(state().songPtr(), before);
    EXPECT_FALSE(state().history().canUndo());
}

TEST_F(FormViewsTest, AStoredRepeatCountBelowTwoShowsTwoAndOnlyGoesUp)
{
    open([&](Song& s) {
        setEnd(s, 3, Barline::repeatEnd);
        // A stored 0 lies below the smallest count the stepper shows, which is 2.
        s.bars.set(3, s.bars[3]->copyShared({.repeatCount = 0}));
    });
    showRepeatCountStepperPopup(state(), page.get(), clock, 3, QPointF(300, 300));
    clock.flush();
    ASSERT_NE(stepper(), nullptr);
    EXPECT_EQ(stepper()->text(), QStringLiteral("2\u00D7"));
    click(stepper()->downArrow());
    // Down from the shown 2 writes nothing: the stored 0 stays and no undo step appears. Up counts
    // from the shown value, not the stored one, and so gives 3.
    EXPECT_EQ(bar(3).repeatCount, 0);
    EXPECT_FALSE(state().history().canUndo());
    click(stepper()->upArrow());
    EXPECT_EQ(bar(3).repeatCount, 3);
    closePopup();
}

TEST_F(FormViewsTest, ThePassStepperSetsPassesAndRepeatCountInOneUndoStepWithin1To8)
{
    open([&](Song& s) {
        setEnd(s, 5, Barline::repeatEnd);
        // The first ending covers bars 4 to 5 and the second bars 6 to 7, so the repeat sign on
        // bar 5 closes the first.
        s.voltaPairs = {VoltaPair(4, 5, 6, 7)};
    });
    const SongPtr before = state().songPtr();
    showVoltaPassStepperPopup(state(), page.get(), clock, state().song().voltaPairs[0], QPointF(300, 300));
    clock.flush();
    ASSERT_NE(stepper(), nullptr);
    EXPECT_EQ(stepper()->text(), QStringLiteral("1."));
    click(stepper()->upArrow(), 2);
    EXPECT_EQ(stepper()->text(), QStringLiteral("1.\u20133."));
    // Valid for the checks up to the next click. Later checks read the pair from the state again,
    // because an edit brings in a new song.
    const VoltaPair& pair = state().song().voltaPairs.at(0);
    EXPECT_EQ(pair.endings[0].passes, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(pair.endings[1].passes, (std::vector<int>{4}));
    // The repeat count follows the passes: three through the first ending and one through the
    // second make 4.
    EXPECT_EQ(bar(5).repeatCount, 4);
    // Nine more from 3 would be 12, but the first ending stops at 8 passes. Nine down from 8 would
    // fall below 1 and stops at "1.".
    click(stepper()->upArrow(), 9);
    EXPECT_EQ(state().song().voltaPairs.at(0).endings[0].passes.size(), 8u);
    click(stepper()->downArrow(), 9);
    EXPECT_EQ(stepper()->text(), QStringLiteral("1."));
    closePopup();
    state().undo();
    EXPECT_EQ(state().songPtr(), before);
}

// A value that grows wider than the one the popup opened with is shown whole: the popup widens with
// it instead of cutting "1.–2." down to "1.-".
TEST_F(FormViewsTest, AStepperPopupWidensWithItsValue)
{
    // Both values start one step before their text grows: 9 becomes the two-digit 10, and "1."
    // becomes a range.
    open([&](Song& s) {
        setEnd(s, 3, Barline::repeatEnd);
        s.bars.set(3, s.bars[3]->copyShared({.repeatCount = 9}));
        setEnd(s, 5, Barline::repeatEnd);
        s.voltaPairs = {VoltaPair(4, 5, 6, 7)};
    });
    struct Case {
        const char* name;
        std::function<void()> show;
        int ups;
        QString shown;
    };
    // The popups are opened by lambdas, so each is shown in its own turn of the loop, after the
    // one before it has been closed.
    const std::vector<Case> cases{
        {"passes 1 to 2", [&] { showVoltaPassStepperPopup(state(), page.get(), clock, state().song().voltaPairs[0], QPointF(300, 300)); },
         1, QStringLiteral("1.\u20132.")},
        {"repeat count 9 to 10", [&] { showRepeatCountStepperPopup(state(), page.get(), clock, 3, QPointF(300, 300)); }, 1,
         QStringLiteral("10\u00D7")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.show();
        clock.flush();
        ASSERT_NE(stepper(), nullptr);
        click(stepper()->upArrow(), c.ups);
        // Qt posts layout requests as events, so the new sizes apply once these have been
        // processed.
        QApplication::processEvents();
        FormStepper* s = stepper();
        EXPECT_EQ(s->text(), c.shown);
        auto* label = s->findChild<QLabel*>();
        ASSERT_NE(label, nullptr);
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(c.shown));
        // The stepper's rectangle is carried over to popup coordinates, because a label that is
        // wide enough could still be cut off at the popup's edge.
        const QRect inPopup(s->mapTo(popup(), QPoint(0, 0)), s->size());
        EXPECT_TRUE(popup()->rect().contains(inPopup)) << "stepper outside its popup";
        closePopup();
    }
}

TEST_F(FormViewsTest, TheBarlineMenuOffersTheRepeatCountOnlyForRepeatEndsAndDeletesOneStep)
{
    open([&](Song& s) {
        setEnd(s, 2, Barline::doubleBarline);
        setEnd(s, 5, Barline::repeatBoth);
    });
    showBarlineMenuPopup(state(), page.get(), clock, 2, Barline::doubleBarline, QPointF(300, 300));
    clock.flush();
    EXPECT_EQ(rowLabels(), (std::vector<QString>{QStringLiteral("Delete double barline")}));
    closePopup();

    showBarlineMenuPopup(state(), page.get(), clock, 5, Barline::repeatBoth, QPointF(300, 300));
    clock.flush();
    // Opening the menu selects the barline it belongs to.
    EXPECT_EQ(state().selection().selectedBarline, 5);
    EXPECT_EQ(rowLabels(), (std::vector<QString>{QStringLiteral("Delete repeat bracket `:\u2016:`"),
                                                 QStringLiteral("Repeats: 2")}));
    chooseRow(0);
    EXPECT_EQ(bar(5).endBarline, Barline::normal);
    // The menu leaves the barline selected; undo brings the sign back in one step.
    EXPECT_EQ(state().selection().selectedBarline, 5);
    state().undo();
    EXPECT_EQ(bar(5).endBarline, Barline::repeatBoth);
    EXPECT_FALSE(state().history().canUndo());
}

TEST_F(FormViewsTest, TheVoltaMenuSelectsTheGroupAndItsDeleteRestoresTheBarlines)
{
    open([&](Song& s) {
        setEnd(s, 5, Barline::repeatBoth);
        s.voltaPairs = {VoltaPair(4, 5, 6, 7)};
    });
    showVoltaMenuPopup(state(), page.get(), clock, state().song().voltaPairs[0], QPointF(300, 300));
    clock.flush();
    EXPECT_TRUE(state().selection().selectedVolta.has_value());
    EXPECT_EQ(rowLabels(), (std::vector<QString>{QStringLiteral("1st ending: 1."), QStringLiteral("Delete bracket")}));
    chooseRow(1);
    EXPECT_TRUE(state().song().voltaPairs.empty());
    // Deleting the bracket takes the closing half off bar 5's double-sided repeat and keeps the
    // opening half. Bar 7 loses the double barline it was given when the song was opened.
    EXPECT_EQ(bar(5).endBarline, Barline::repeatStart);
    EXPECT_EQ(bar(7).endBarline, Barline::normal);
}

TEST_F(FormViewsTest, TheSectionMenuMarksTheCurrentSizeAndLargeIsOneUndoStep)
{
    state().placeSectionLabel(2, QStringLiteral("Chorus"));
    // Taken after the label is placed, so undoing the size change has to lead back to the labelled
    // song and not to the one without a label.
    const SongPtr before = state().songPtr();
    showSectionMenuPopup(state(), page.get(), clock, 2, QPointF(300, 300));
    clock.flush();
    EXPECT_EQ(state().selection().selectedSection, 2);
    EXPECT_EQ(rowLabels(), (std::vector<QString>{QStringLiteral("Small"), QStringLiteral("Medium  \u2713"),
                                                 QStringLiteral("Large"), QStringLiteral("Edit"),
                                                 QStringLiteral("Delete section label")}));
    chooseRow(2);
    EXPECT_EQ(bar(2).sectionLabelSize, SectionLabelSize::large);
    state().undo();
    EXPECT_EQ(state().songPtr(), before);
}

TEST_F(FormViewsTest, ShorteningBarsAsksBeforeCuttingAndCancelLeavesTheUndoStackAlone)
{
    // Bars 0 … 7 each hold a chord on beats 3 to 4, which a 3/4 bar no longer holds.
    open([&](Song& s) {
        for (int i = 0; i < 8; ++i)
            s.bars.set(size_t(i), s.bars[size_t(i)]->copyShared(
                {.chordBars = std::vector<ChordBar>{ChordBar{.startBeat = 3.0, .lengthBeats = 1.0, .chord = "G"}}}));
        // A time signature of its own at bar 8 ends the reach of the change made at bar 0, so that
        // exactly bars 0 to 7 are shortened.
        s.bars.set(8, s.bars[8]->copyShared({.timeSigNumerator = 4, .timeSigDenominator = 4}));
    });
    state().songForm().openTimeSigDialog(0);
    // The dialog is open as soon as the call returns, so it is looked up without a flush.
    TimeSigDialog* sig = dialog<TimeSigDialog>();
    ASSERT_NE(sig, nullptr);
    QTest::mouseClick(sig->numerator()->downArrow(), Qt::LeftButton);
    EXPECT_EQ(sig->numerator()->text(), QStringLiteral("3"));
    QTest::mouseClick(sig->applyButton(), Qt::LeftButton);
    TimeSigCutDialog* cut = dialog<TimeSigCutDialog>();
    ASSERT_NE(cut, nullptr);
    const QStringList lines = cut->lines();
    ASSERT_EQ(lines.size(), 8);
    // Entry 0 comes before the bar entries. Bars are numbered from 1 here, so this is bar(0). Six
    // of the eight bars are named, and the last entry sums up the other two.
    EXPECT_EQ(lines[1], QStringLiteral("Bar 1: 1 chord"));
    EXPECT_EQ(lines[6], QStringLiteral("Bar 6: 1 chord"));
    EXPECT_EQ(lines[7], QStringLiteral("\u2026 and 2 more bars"));
    QTest::mouseClick(cut->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(state().history().canUndo());
    EXPECT_EQ(bar(0).chordBars.size(), 1u);

    // Cancelling dropped the new signature as well, so the second round starts again from 4 and
    // one click down gives 3.
    state().songForm().openTimeSigDialog(0);
    sig = dialog<TimeSigDialog>();
    ASSERT_NE(sig, nullptr);
    QTest::mouseClick(sig->numerator()->downArrow(), Qt::LeftButton);
    QTest::mouseClick(sig->applyButton(), Qt::LeftButton);
    cut = dialog<TimeSigCutDialog>();
    ASSERT_NE(cut, nullptr);
    QTest::mouseClick(cut->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(bar(0).timeSigNum, 3);
    EXPECT_TRUE(bar(7).chordBars.empty());
    EXPECT_EQ(bar(8).chordBars.size(), 0u);
    // The signature and the removed chords belong to one step, so a single undo brings the chords
    // back and empties the history.
    state().undo();
    EXPECT_EQ(bar(0).chordBars.size(), 1u);
    EXPECT_FALSE(state().history().canUndo());
}

TEST_F(FormViewsTest, TheMinusButtonOfTheFirstLinePushesItsLastBarDownAndUndoRestoresAutomaticBreaks)
{
    const std::vector<FormCanvas::LineBreakButtons> buttons = page->form().lineBreakButtons(page->page().rect());
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_FALSE(buttons[2].canPullUp);
    QTest::mouseClick(page.get(), Qt::LeftButton, {}, widgetAt(buttons[0].pushDown.center()));
    EXPECT_TRUE(state().song().manualLineBreaks);
    // Bar 3 moves to the second line, which then passes bar 7 on, and the third line passes on bar
    // 11, which opens a fourth line.
    EXPECT_EQ(*lineStarts(state().song()), (std::vector<int>{0, 3, 7, 11}));
    EXPECT_EQ(page->layout().lineCount(), 4);
    // The "+" of the same line pulls it back.
    QTest::mouseClick(page.get(), Qt::LeftButton, {}, widgetAt(page->form().lineBreakButtons(page->page().rect())[0].pullUp.center()));
    EXPECT_EQ(*lineStarts(state().song()), (std::vector<int>{0, 4, 8}));
    // Each button click is its own step. The line starts already match the automatic ones here,
    // but the breaks are still manual until the first click is undone too.
    state().undo();
    state().undo();
    EXPECT_FALSE(state().song().manualLineBreaks);
    EXPECT_EQ(page->layout().lineCount(), 3);
}

TEST_F(FormViewsTest, AVoltaIsPlacedByDraggingOverTheBarsAndTheCursorFollowsThePointer)
{
    tab->voltaModeController.activate();
    hover(centreOf(1));
    ASSERT_TRUE(page->form().cursorRect().has_value());
    EXPECT_TRUE(page->form().cursorRect()->contains(centreOf(1)));
    QTest::mousePress(page.get(), Qt::LeftButton, {}, widgetAt(centreOf(1)));
    QTest::mouseMove(page.get(), widgetAt(centreOf(2)));
    QTest::mouseRelease(page.get(), Qt::LeftButton, {}, widgetAt(centreOf(2)));
    // Releasing over bar 2 fixes the first ending as bars 1 to 2 and sets its repeat sign at once,
    // while the tool waits for the second ending.
    EXPECT_EQ(tab->voltaModeController.state(), VoltaModeState::settingVolta2);
    EXPECT_EQ(bar(2).endBarline, Barline::repeatEnd);
    // Press and release in the same bar make an ending of one bar, here bar 3 to bar 3.
    QTest::mousePress(page.get(), Qt::LeftButton, {}, widgetAt(centreOf(3)));
    QTest::mouseRelease(page.get(), Qt::LeftButton, {}, widgetAt(centreOf(3)));
    EXPECT_EQ(tab->voltaModeController.state(), VoltaModeState::idle);
    ASSERT_EQ(state().song().voltaPairs.size(), 1u);
    const VoltaPair& pair = state().song().voltaPairs[0];
    EXPECT_EQ((std::pair{pair.endings[0].firstBar, pair.endings[0].lastBar}), (std::pair{1, 2}));
    EXPECT_EQ((std::pair{pair.endings[1].firstBar, pair.endings[1].lastBar}), (std::pair{3, 3}));
    EXPECT_EQ(bar(3).endBarline, Barline::doubleBarline);
    EXPECT_FALSE(page->form().cursorRect().has_value());
}

TEST_F(FormViewsTest, DraggingTheEndOfAFirstEndingInItsStripMovesTheRepeatEndInOneUndoStep)
{
    open([&](Song& s) {
        setEnd(s, 5, Barline::repeatEnd);
        // Bar 6 lies free between the endings, which gives the first one room to grow by a bar.
        s.voltaPairs = {VoltaPair(4, 5, 7, 7)};
    });
    const SongPtr before = state().songPtr();
    // This line starts at bar 4, so barLefts[2] is the left edge of bar 6, where bar 5 ends. The
    // point 25 px before it lies inside the grip, which spans 18.8 to 38.8 px.
    const LineGeometry& line = page->layout().line(1);
    ASSERT_TRUE(line.hasVolta);
    // The grip of the first ending: the right end of its bracket over bar 5, which stops short of the
    // repeat sign's flag (18.8 px from the barline), and the 20 px before it.
    const QPointF grip(line.barAreaLeft() + line.barLefts[2] - 25.0, line.top + line.markerHeight + 8.0);
    QTest::mousePress(page.get(), Qt::LeftButton, {}, widgetAt(grip));
    // Just x moves to bar 6. The height stays that of the grip, so the drag remains in the strip.
    QTest::mouseMove(page.get(), widgetAt(QPointF(centreOf(6).x(), grip.y())));
    QTest::mouseRelease(page.get(), Qt::LeftButton, {}, widgetAt(QPointF(centreOf(6).x(), grip.y())));
    ASSERT_EQ(state().song().voltaPairs.size(), 1u);
    EXPECT_EQ(state().song().voltaPairs[0].endings[0].lastBar, 6);
    EXPECT_EQ(bar(5).endBarline, Barline::normal);
    EXPECT_EQ(bar(6).endBarline, Barline::repeatEnd);
    state().undo();
    EXPECT_EQ(state().songPtr(), before);
}

TEST_F(FormViewsTest, DeleteRemovesTheSelectedBarlineAndDeselectsIt)
{
    open([&](Song& s) { setEnd(s, 5, Barline::repeatEnd); });
    state().setSelectedBarline(5);
    QTest::keyClick(page.get(), Qt::Key_Delete);
    EXPECT_EQ(bar(5).endBarline, Barline::normal);
    // Unlike the delete row of the barline menu, which keeps the selection, the key also clears
    // it.
    EXPECT_FALSE(state().selection().selectedBarline.has_value());
    EXPECT_TRUE(state().history().canUndo());
}

// Both buttons name what they do after a 500 ms hover, enabled or not; only an enabled one shows the
// click cursor. The marker tool hides the system pointer behind its own glyph.
TEST_F(FormViewsTest, LineBreakButtonsExplainThemselvesAfterHalfASecond)
{
    const std::vector<FormCanvas::LineBreakButtons> buttons = page->form().lineBreakButtons(page->page().rect());
    ASSERT_EQ(buttons.size(), 3u);
    hover(buttons[0].pushDown.center());
    EXPECT_EQ(page->cursor().shape(), Qt::PointingHandCursor);
    // The fake clock stops 1 ms short of the wait, so the next step shows that the tooltip comes
    // at exactly 500 ms.
    clock.advance(499ms);
    EXPECT_FALSE(page->hoverTooltip());
    clock.advance(1ms);
    EXPECT_EQ(page->hoverTooltip(), QStringLiteral("Move the last bar to the next line"));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Move the last bar to the next line"));

    // The last line has no next line to pull from: its "+" is disabled but still explains itself.
    hover(buttons[2].pullUp.center());
    // Moving to another button takes the shown text away at once and starts a new full wait.
    EXPECT_FALSE(page->hoverTooltip());
    EXPECT_EQ(page->cursor().shape(), Qt::ArrowCursor);
    clock.advance(500ms);
    EXPECT_EQ(page->hoverTooltip(), QStringLiteral("Pull up a bar from the next line"));

    // Leaving the buttons before the wait is over shows nothing.
    hover(buttons[0].pullUp.center());
    // Leaving cancels the running wait, so even a whole second later no text appears.
    hover(centreOf(5));
    clock.advance(1s);
    EXPECT_FALSE(page->hoverTooltip());

    tab->markerPlaceController.activate(MarkerKind::segno);
    hover(centreOf(6));
    EXPECT_EQ(page->cursor().shape(), Qt::BlankCursor);
}

TEST_F(FormViewsTest, AMarkerToolPressPlacesItsMarkOnTheBarUnderThePointer)
{
    tab->markerPlaceController.activate(MarkerKind::segno);
    hover(centreOf(6));
    ASSERT_TRUE(page->form().cursorRect().has_value());
    QTest::mouseClick(page.get(), Qt::LeftButton, {}, widgetAt(centreOf(6)));
    EXPECT_TRUE(bar(6).segnoMarker);
    // The tool places one mark for each activation and then returns to idle.
    EXPECT_EQ(tab->markerPlaceController.state(), MarkerPlaceState::idle);
}

}  // namespace

}  // namespace form_views_test
