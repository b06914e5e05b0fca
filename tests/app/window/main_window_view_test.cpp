#include "main_window_rig.h"

#include "app/dialogs/start_questions_view.h"
#include "app/help/help_browser_view.h"
#include "app/menu/menu_bar.h"
#include "app/toolbar/song_toolbar.h"
#include "app/toolbar/tb_controls.h"
#include "app/toolbar/top_toolbar.h"
#include "app/window/dokument_tab_leiste.h"
#include "app/window/status_bar.h"
#include "model/app_version.h"
#include "widgets/popup_overlay.h"

#include <QCloseEvent>
#include <QScrollArea>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "support/qstring_printer.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace main_window_view_test {

using namespace std::chrono_literals;

TEST(QvMainWindowView, OpensWithOneTabTheSheetFocusedAndTheVersionInTheStatusBar)
{
    MainWindowRig rig;
    ASSERT_EQ(rig.state->tabs().size(), 1u);
    EXPECT_EQ(rig.view->tabBar()->knopfCount(), 1);
    EXPECT_EQ(rig.view->tabBar()->knopf(0)->label(), QStringLiteral("Untitled"));
    EXPECT_EQ(rig.view->statusBar()->item().text, app_version::productAndVersion());
    EXPECT_EQ(rig.view->statusBar()->height(), 20);
    EXPECT_EQ(rig.view->statusBar()->geometry().bottom(), 899);
    EXPECT_EQ(rig.view->menuBar()->height(), 24);
    EXPECT_EQ(rig.view->topToolbar()->height(), 54);
    EXPECT_EQ(rig.view->songToolbar()->width(), 72);
    EXPECT_EQ(QApplication::focusWidget(), rig.activePage());
    // The first zoom fits the sheet to the width.
    EXPECT_TRUE(rig.state->aktiv().zoomController.fitMode());
}

TEST(QvMainWindowView, ShortcutsFromTheKeyboardOpenCycleAndCloseTabs)
{
    MainWindowRig rig;
    rig.key(Qt::Key_N, Qt::ControlModifier);
    rig.key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(rig.state->tabs().size(), 3u);
    EXPECT_EQ(rig.state->aktiverTab(), 2);
    EXPECT_EQ(rig.view->tabBar()->knopfCount(), 3);
    // Only the active tab's workspace is shown, and it has the engine.
    EXPECT_TRUE(rig.view->activeWorkspace()->isVisible());
    EXPECT_FALSE(rig.view->workspaceOf(rig.state->tabs()[0].get())->isVisible());
    EXPECT_EQ(rig.view->workspaceOf(rig.state->tabs()[0].get())->inputs().audioEngine, nullptr);
    EXPECT_EQ(rig.view->activeWorkspace()->inputs().audioEngine, rig.engine);

    rig.key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(rig.state->aktiverTab(), 0);
    rig.key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(rig.state->aktiverTab(), 2);
    // With another modifier too, nothing.
    rig.key(Qt::Key_Tab, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(rig.state->aktiverTab(), 2);

    const DokumentTab* second = rig.state->tabs()[1].get();
    rig.key(Qt::Key_Tab, Qt::ControlModifier);
    rig.key(Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(&rig.state->aktiv(), second);
    rig.key(Qt::Key_W, Qt::ControlModifier);
    ASSERT_EQ(rig.state->tabs().size(), 2u);
    EXPECT_EQ(rig.state->aktiverTab(), 1);
    EXPECT_EQ(rig.view->workspaceOf(second), nullptr);
    EXPECT_EQ(rig.view->tabBar()->knopfCount(), 2);
}

TEST(QvMainWindowView, SpaceTypesInATextFieldAndPlaysOnTheSheet)
{
    MainWindowRig rig;
    rig.key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_TRUE(rig.engine->playing);
    rig.key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_FALSE(rig.engine->playing);

    auto* field = new QLineEdit(rig.view->sheetArea());
    field->show();
    field->setFocus();
    rig.key(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    rig.key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_EQ(field->text(), QStringLiteral("a "));
    EXPECT_FALSE(rig.engine->playing);
    // M types as well and leaves chord-notes mode alone.
    rig.key(Qt::Key_M, Qt::NoModifier, QStringLiteral("m"));
    EXPECT_EQ(field->text(), QStringLiteral("a m"));
    EXPECT_FALSE(rig.state->aktiv().chordNotesMode.get());
}

TEST(QvMainWindowView, HeldMTogglesChordNotesModeOnceAndEscapeEndsIt)
{
    MainWindowRig rig;
    QWindow* w = rig.window.windowHandle();
    QTest::simulateEvent(w, true, Qt::Key_M, Qt::NoModifier, QStringLiteral("m"), false);
    for (int i = 0; i < 3; ++i) {
        QTest::simulateEvent(w, false, Qt::Key_M, Qt::NoModifier, QStringLiteral("m"), true);
        QTest::simulateEvent(w, true, Qt::Key_M, Qt::NoModifier, QStringLiteral("m"), true);
    }
    QTest::simulateEvent(w, false, Qt::Key_M, Qt::NoModifier, QStringLiteral("m"), false);
    EXPECT_TRUE(rig.state->aktiv().chordNotesMode.get());
    rig.key(Qt::Key_M, Qt::ShiftModifier, QStringLiteral("M"));
    EXPECT_TRUE(rig.state->aktiv().chordNotesMode.get());
    rig.key(Qt::Key_Escape);
    EXPECT_FALSE(rig.state->aktiv().chordNotesMode.get());
}

// Ctrl+N asks for the new song's title over the new tab: the title field keeps the keyboard, not
// the new tab's sheet shown in the same turn.
TEST(QvMainWindowView, ANewSongsTitleQuestionKeepsTheKeyboardFromItsNewSheet)
{
    MainWindowRig rig;
    QTest::sendKeyEvent(QTest::Click, rig.window.windowHandle(), Qt::Key_N, QString(), Qt::ControlModifier);
    ASSERT_EQ(rig.state->tabs().size(), 2u);
    showNewSongTitleDialog(rig.view, QvStrings(AppLanguage::en));
    rig.settle();
    QApplication::processEvents();
    rig.settle();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("qvNewSongTitleField"));
}

// The help is modal: with the keyboard in its text pane, M and Escape are the help's, not the sheet's.
TEST(QvMainWindowView, WithTheHelpOpenMLeavesTheSheetAloneAndEscapeClosesTheHelp)
{
    MainWindowRig rig;
    HelpOutlineStore outlines([](const QString&) -> std::optional<QString> {
        return QStringLiteral("Kapitel\n\t- Text.\n");
    });
    HelpBrowserPosition position;
    const Pending<Done> closed = showHelpBrowser(rig.view, rig.clock, AppLanguage::en, std::nullopt, outlines, position);
    rig.settle();
    auto* help = rig.view->findChild<HelpBrowserOverlay*>();
    ASSERT_NE(help, nullptr);
    help->page()->setFocus(Qt::MouseFocusReason);
    ChordNotesMode& mode = rig.state->aktiv().chordNotesMode;
    rig.key(Qt::Key_M, Qt::NoModifier, QStringLiteral("m"));
    EXPECT_FALSE(mode.get());
    EXPECT_TRUE(help->isVisible());
    mode.set(true);
    rig.key(Qt::Key_Escape);
    EXPECT_TRUE(closed.isComplete());
    EXPECT_TRUE(mode.get()) << "the sheet behind the help keeps its mode";
}

// Record armed from the keyboard while the window (not the sheet) has the keys, then Play clicked in
// the tool bar: the sheet has the keys again, so Escape disarms without a click on the sheet first.
TEST(QvMainWindowView, AToolbarClickHandsTheKeysToTheSheet)
{
    MainWindowRig rig;
    rig.view->setFocus(Qt::OtherFocusReason);
    const MidiInputMode before = rig.midi->mode();
    rig.key(Qt::Key_R, Qt::ControlModifier);
    ASSERT_EQ(rig.midi->mode(), MidiInputMode::record);
    ASSERT_NE(QApplication::focusWidget(), rig.activePage());

    auto* play = dynamic_cast<PlayButton*>(rig.view->topToolbar()->control(QStringLiteral("play")));
    ASSERT_NE(play, nullptr);
    QTest::mouseClick(play, Qt::LeftButton, Qt::NoModifier, play->rect().center());
    rig.settle();
    EXPECT_TRUE(rig.engine->playing);
    EXPECT_EQ(QApplication::focusWidget(), rig.activePage());
    rig.key(Qt::Key_Escape);
    EXPECT_EQ(rig.midi->mode(), before);
}

TEST(QvMainWindowView, ControlShiftHeldShowsTheDiatonicPeek)
{
    MainWindowRig rig;
    QWindow* w = rig.window.windowHandle();
    QTest::simulateEvent(w, true, Qt::Key_Control, Qt::NoModifier, {}, false);
    QTest::simulateEvent(w, true, Qt::Key_Shift, Qt::ControlModifier, {}, false);
    EXPECT_TRUE(rig.state->diatonicPeek().get());
    QTest::simulateEvent(w, true, Qt::Key_Alt, Qt::ControlModifier | Qt::ShiftModifier, {}, false);
    EXPECT_FALSE(rig.state->diatonicPeek().get());
    QTest::simulateEvent(w, false, Qt::Key_Alt, Qt::ControlModifier | Qt::ShiftModifier, {}, false);
    QTest::simulateEvent(w, false, Qt::Key_Shift, Qt::ControlModifier, {}, false);
    EXPECT_FALSE(rig.state->diatonicPeek().get());
    QTest::simulateEvent(w, false, Qt::Key_Control, Qt::NoModifier, {}, false);
}

TEST(QvMainWindowView, ADirtyTabAsksBeforeTheWindowClosesAndCancelKeepsItOpen)
{
    MainWindowRig rig;
    rig.key(Qt::Key_N, Qt::ControlModifier);
    const DokumentTab* first = rig.state->tabs()[0].get();
    rig.state->tabs()[0]->songInfoBus.setDirty(true);
    ASSERT_EQ(rig.state->aktiverTab(), 1);

    QCloseEvent close;
    EXPECT_FALSE(rig.view->mayClose(&close));
    EXPECT_FALSE(close.isAccepted());
    rig.settle();
    // The dirty tab came to the front and asks.
    EXPECT_EQ(&rig.state->aktiv(), first);
    ASSERT_EQ(rig.questions.opened, QStringList{QStringLiteral("quit")});
    EXPECT_TRUE(rig.questions.messages.front().contains(QStringLiteral("Untitled")));
    rig.questions.quit.complete(QuitChoice::cancel);
    rig.settle();
    EXPECT_TRUE(rig.window.isVisible());
    EXPECT_EQ(rig.state->tabs().size(), 2u);

    // Again, and discard: the window closes.
    QCloseEvent again;
    EXPECT_FALSE(rig.view->mayClose(&again));
    rig.settle();
    ASSERT_EQ(rig.questions.opened.size(), 2);
    rig.questions.quit.complete(QuitChoice::discard);
    rig.settle();
    EXPECT_FALSE(rig.window.isVisible());
    QCloseEvent last;
    EXPECT_TRUE(rig.view->mayClose(&last));
}

TEST(QvMainWindowView, TopBlockScalesWithItsSettingAndItsGripShowsOnlyWithRoomToGrow)
{
    MainWindowRig rig;
    // Wide enough for the top block at 1.5 times its size.
    rig.window.resize(2400, 900);
    rig.view->setGeometry(rig.window.rect());
    rig.settle();
    EXPECT_TRUE(rig.view->topGripStrip()->isVisible()) << "room to grow";
    rig.settings.setTopBarScale(1.5);
    rig.settle();
    EXPECT_EQ(rig.view->menuBar()->height(), 36);
    EXPECT_EQ(rig.view->topToolbar()->height(), 81);
    EXPECT_EQ(rig.view->topGripStrip()->x(), 72);
    // In a narrower window the width the tool bar reports caps the scale: the bar stays inside.
    rig.window.resize(1400, 900);
    rig.view->setGeometry(rig.window.rect());
    rig.settle();
    const double scale = rig.view->topToolbar()->scale();
    EXPECT_GT(scale, 1.0);
    EXPECT_LT(scale, 1.5);
    EXPECT_LE(rig.state->ttBreite().get() * scale, 1400.0 + 1e-6);
    EXPECT_LT(rig.view->topToolbar()->height(), 81);
    rig.state->toolbarsZuruecksetzen();
    rig.settle();
    EXPECT_EQ(rig.view->menuBar()->height(), 24);
    EXPECT_EQ(rig.view->topToolbar()->height(), 54);

    // The song tool bar reports its column's height; a column taller than its room has no grip.
    EXPECT_EQ(rig.state->stHoehe().get(), rig.view->songToolbar()->columnHeight() + 4.0);
    rig.state->stHoehe().set(5000);
    rig.settle();
    EXPECT_FALSE(rig.view->songGripStrip()->isVisible());
    rig.state->stHoehe().set(300);
    rig.settle();
    EXPECT_TRUE(rig.view->songGripStrip()->isVisible());
}

}  // namespace main_window_view_test

namespace main_window_view_test {

// A tap on a song tool leaves the keyboard with the sheet: Escape then leaves the tool, for the
// tools the tool bar arms itself and for those it hands to the sheet alike.
TEST(QvMainWindowView, EscapeLeavesEveryToolTappedOnTheSongToolbar)
{
    MainWindowRig rig;
    DokumentTab& tab = rig.state->aktiv();
    const auto armedNone = [&tab] {
        return tab.markerPlaceController.state() == MarkerPlaceState::idle
               && tab.voltaModeController.state() == VoltaModeState::idle
               && tab.sectionModeController.state() == SectionModeState::idle && !tab.cutModeController.active()
               && !tab.textToolController.active() && !tab.noteEditModeController.active();
    };
    for (const StTool tool : {StTool::wdh, StTool::volta, StTool::segno, StTool::coda, StTool::timeSig,
                              StTool::scissors, StTool::text}) {
        StBtn* b = rig.view->songToolbar()->button(tool);
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        rig.settle();
        EXPECT_FALSE(armedNone()) << int(tool);
        EXPECT_EQ(QApplication::focusWidget(), rig.activePage()) << int(tool);
        rig.key(Qt::Key_Escape);
        EXPECT_TRUE(armedNone()) << int(tool);
    }
    // The flyouts and the section label popup close with Escape, arming nothing, and the keyboard
    // goes back to the sheet.
    const auto openPopup = [&rig]() -> QvPopupOverlay* {
        for (QvPopupOverlay* o : rig.window.findChildren<QvPopupOverlay*>())
            if (!o->removed() && o->isVisible())
                return o;
        return nullptr;
    };
    for (const StTool tool : {StTool::section, StTool::noten, StTool::daCapo, StTool::strich}) {
        StBtn* b = rig.view->songToolbar()->button(tool);
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        rig.settle();
        ASSERT_NE(openPopup(), nullptr) << int(tool);
        EXPECT_TRUE(b->highlighted()) << int(tool);
        rig.key(Qt::Key_Escape);
        EXPECT_EQ(openPopup(), nullptr) << int(tool);
        EXPECT_TRUE(armedNone()) << int(tool);
        EXPECT_EQ(QApplication::focusWidget(), rig.activePage()) << int(tool);
    }
    // Opened by its letter key on the sheet, the section popup closes with Escape too.
    rig.key(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    ASSERT_NE(openPopup(), nullptr);
    rig.key(Qt::Key_Escape);
    EXPECT_EQ(openPopup(), nullptr);
    EXPECT_TRUE(armedNone());
    // A label chosen arms section placing; Escape on the sheet ends it.
    tab.sectionModeController.activate(QStringLiteral("B"));
    rig.key(Qt::Key_Escape);
    EXPECT_TRUE(armedNone());
}

}  // namespace main_window_view_test
