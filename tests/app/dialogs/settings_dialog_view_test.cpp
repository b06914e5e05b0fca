/*
 * Drives the settings dialog with key presses, mouse events and control signals, and checks the
 * outcome in the settings store, in the widgets and in the pending result that completes when the
 * dialog closes. Rig adds fake devices and the status pill to DialogRig and opens the dialog on a
 * chosen tab. Controls are found by object name, such as "appearance.titleSize/plus", and are
 * looked up again after a change, because a change can rebuild the rows. Delayed work runs when a
 * test moves the rig's clock. The last test goes through QvAppDialogs instead, to check that one
 * settings dialog is open at a time.
 */
#include "app/dialogs/settings_dialog_view.h"

#include "app/dialogs/app_dialogs.h"
#include "app/dialogs/chord_types_dialog_view.h"
#include "app/dialogs/dialog_rig.h"
#include "app/dialogs/settings_controls_view.h"
#include "app/dialogs/settings_row_view.h"
#include "app/help/help_views.h"
#include "base/status_overlay_controller.h"
#include "i18n/qv_strings.h"
#include "shell/fake_ports.h"
#include "shell/print_mode_controller.h"
#include "support/qstring_printer.h"
#include "theme/qv_colors.h"
#include "theme/qv_scheme.h"
#include "widgets/check_box.h"
#include "widgets/dropdown_button.h"
#include "widgets/focus_ring.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace settings_dialog_view_test {

struct Rig : DialogRig {
    Rig(QSize size = QSize(1000, 800)) : DialogRig(AppLanguage::en, size) {}
    ~Rig()
    {
        // The scheme is process-wide: the next test starts from the light one again.
        settings.setSchemeName(QvSchemeName::hell);
    }

    // Opens the dialog and returns the settings widget inside the newest overlay. Each call
    // replaces closed, so after a second opening it tells about the new dialog, no longer about
    // the first.
    QvSettingsDialog* open(int tab = 0, PrintModeController* print = nullptr)
    {
        closed = showSettingsDialog(&window, {settings, clock, &status, &output, nullptr}, {nullptr, print, &midi, tab});
        QvOverlayDialog* overlay = dialogs().back();
        // Only direct children of the overlay count; the result is null if the widget is not among
        // them.
        return overlay->findChild<QvSettingsDialog*>(QString(), Qt::FindDirectChildrenOnly);
    }
    static QString focusName()
    {
        // With no focus at all the name reads as a placeholder, so a failed comparison says so
        // instead of crashing.
        QWidget* f = QApplication::focusWidget();
        return f ? f->objectName() : QStringLiteral("<nothing>");
    }
    // Searches the present content on each call and gives null when the name is missing or the
    // widget is of another type. Do not keep the result across a change of setting, since the row
    // may have been built again.
    template <typename W = QWidget>
    W* control(QvSettingsDialog* d, const QString& name)
    {
        return d->content()->findChild<W*>(name);
    }
    // Tab until the keyboard is on the control of that name; fails after a full round.
    bool tabTo(const QString& name)
    {
        // The name is checked before the key is sent, so a control that already has the focus
        // costs no Tab. The limit of 80 keeps a missing control from looping forever.
        for (int i = 0; i < 80; ++i) {
            if (focusName() == name)
                return true;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        return false;
    }

    // Takes the base's clock, which exists by now because a base is constructed before the
    // members.
    StatusOverlayController status{clock};
    FakeAudioOutputDevice output;
    FakeMidiInput midi;
    Pending<Done> closed;
};

// Sums up the tab bar in one list, so a single comparison covers texts, order and selection. The
// selected tab gets a star and a missing one reads "?": with tab 3 open in English the last entry
// is "Audio*".
QStringList tabLabels(QvSettingsDialog* d)
{
    QStringList out;
    for (int i = 0; i < 4; ++i) {
        auto* tab = d->content()->findChild<QvSettingsTabButton*>(QStringLiteral("tab/") + QString::number(i));
        out << (tab ? tab->text() + (tab->selected() ? QStringLiteral("*") : QString()) : QStringLiteral("?"));
    }
    return out;
}

TEST(SettingsDialog, OpensOnTheAskedTabWhereTheDefaultPlaceIsAndReadsTheMidiDevicesOnce)
{
    Rig rig;
    rig.midi.system = {{QStringLiteral("in-1"), QStringLiteral("Keys 49")}};
    QvSettingsDialog* d = rig.open(3);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(tabLabels(d), (QStringList{"General", "Print", "Appearance", "Audio*"}));
    // Centred across the window: (1000 − 540) / 2 = 230. The top of 150 is the same in the 700
    // high window of the narrow test.
    EXPECT_EQ(d->overlay()->cardRect().topLeft(), QPoint(230, 150));
    EXPECT_EQ(d->overlay()->cardRect().width(), 540);
    // After the tab's first frame the device list is read, once.
    EXPECT_EQ(rig.midi.refreshCalls, 0);
    // The read waits on the clock, so the count stays 0 until the clock is flushed.
    rig.clock.flush();
    EXPECT_EQ(rig.midi.refreshCalls, 1);
    ASSERT_NE(rig.control<QvDropdownBase>(d, QStringLiteral("audio.midiDevice")), nullptr);
    // One entry more than the single device given to the fake.
    EXPECT_EQ(rig.control<QvDropdownBase>(d, QStringLiteral("audio.midiDevice"))->count(), 2);
    // Two more seconds without another read show that the list is not polled while the tab stays
    // open.
    rig.clock.advance(std::chrono::seconds(2));
    EXPECT_EQ(rig.midi.refreshCalls, 1);
    // Leaving the tab before its first frame reads nothing.
    d->selectTab(0);
    // No flush between this and the next switch, so the read that tab 3 would start must not
    // happen once the tab has been left.
    d->selectTab(3);
    d->selectTab(1);
    rig.clock.flush();
    EXPECT_EQ(rig.midi.refreshCalls, 1);
}

TEST(SettingsDialog, ThePanelIsDraggedByItsGripKeptReachableAndStoredForTheNextOpening)
{
    Rig rig;
    QvSettingsDialog* d = rig.open();
    auto* grip = d->content()->findChild<QvDragHandle*>(QStringLiteral("settingsGrip"));
    ASSERT_NE(grip, nullptr);
    const QPoint start = grip->rect().center();
    QTest::mousePress(grip, Qt::LeftButton, {}, start);
    EXPECT_TRUE(d->frame().dragging());
    // The event says that the left button is held and carries the global position. The offset of
    // (−40, 25) moves the panel from (230, 150) to (190, 175).
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(-40, 25)), grip->mapToGlobal(QPointF(start + QPoint(-40, 25))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grip, &move);
    EXPECT_EQ(d->overlay()->cardRect().topLeft(), QPoint(190, 175));
    // Switching tabs keeps the place.
    d->selectTab(2);
    EXPECT_EQ(d->overlay()->cardRect().topLeft(), QPoint(190, 175));
    // The tab switch happens in the middle of the drag. The grip is looked up again for its
    // position, but the move and the release still go to the one that was pressed, so that widget
    // has to survive the switch.
    auto* gripNow = d->content()->findChild<QvDragHandle*>(QStringLiteral("settingsGrip"));
    QMouseEvent far(QEvent::MouseMove, QPointF(start), gripNow->mapToGlobal(QPointF(start)) + QPointF(-5000, -5000),
                    Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grip, &far);
    // The far move is limited: at −480 the right 60 pixels of the 540 wide panel stay in the
    // window (540 − 480 = 60), and the top stops at 0.
    EXPECT_EQ(d->overlay()->cardRect().topLeft(), QPoint(-480, 0));
    // Nothing is stored while the drag goes on; the release below writes the place.
    EXPECT_EQ(rig.settings.settings().settingsDialogPosX, std::nullopt);
    QTest::mouseRelease(grip, Qt::LeftButton, {}, start);
    EXPECT_FALSE(d->frame().dragging());
    EXPECT_EQ(rig.settings.settings().settingsDialogPosX, std::optional<double>(-480));
    EXPECT_EQ(rig.settings.settings().settingsDialogPosY, std::optional<double>(0));

    d->close();
    EXPECT_TRUE(rig.closed.isComplete());
    DialogRig::settle();
    QvSettingsDialog* again = rig.open();
    // The second opening takes the stored place instead of the centred (230, 150).
    EXPECT_EQ(again->overlay()->cardRect().topLeft(), QPoint(-480, 0));
}

TEST(SettingsDialog, InANarrowWindowTheDefaultPlaceStandsPartlyOutside)
{
    Rig rig(QSize(400, 700));
    QvSettingsDialog* d = rig.open();
    // Still centred, which gives a negative left edge: (400 − 540) / 2 = −70. The panel keeps its
    // width of 540 and is not pushed back inside.
    EXPECT_EQ(d->overlay()->cardRect().topLeft(), QPoint(-70, 150));
    EXPECT_EQ(d->overlay()->cardRect().width(), 540);
    // 700 − 150 − 12 = 538 at most, to stay inside the window.
    EXPECT_LE(d->overlay()->cardRect().bottom(), 700 - 12);
}

TEST(SettingsDialog, EnterRightAfterOpeningClosesAKeyReleaseAloneDoesNothing)
{
    for (const bool keypad : {false, true}) {
        Rig rig;
        QvSettingsDialog* d = rig.open();
        // The focus starts on the overlay itself, not on a control, so the Enter below cannot
        // press some button by accident.
        ASSERT_EQ(QApplication::focusWidget(), d->overlay());
        // A release can arrive alone when the key went down before the dialog had the focus, so it
        // must not count as Enter.
        QTest::keyRelease(QApplication::focusWidget(), keypad ? Qt::Key_Enter : Qt::Key_Return);
        EXPECT_FALSE(rig.closed.isComplete());
        // The keypad's Enter has its own key code and modifier, so it is tried separately from
        // Return.
        QTest::keyClick(QApplication::focusWidget(), keypad ? Qt::Key_Enter : Qt::Key_Return,
                        keypad ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_TRUE(rig.closed.isComplete()) << (keypad ? "keypad" : "return");
        EXPECT_TRUE(rig.dialogs().empty());
    }
}

TEST(SettingsDialog, EnterInATextFieldIsTheFieldsNotTheDialogs)
{
    Rig rig;
    QvSettingsDialog* d = rig.open();
    // No tab has a text field today; one placed on the card stands for any to come.
    auto* field = new QLineEdit(d->content());
    field->show();
    field->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClick(field, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_FALSE(rig.closed.isComplete());
    // The same key with the focus back on the overlay closes the dialog, which shows that the
    // field was what held it back.
    d->overlay()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(d->overlay(), Qt::Key_Return);
    EXPECT_TRUE(rig.closed.isComplete());
}

TEST(SettingsDialog, TheKeyboardWalksTabsAndRowsAndEveryControlAnswersSpaceOrEnter)
{
    Rig rig;
    QvSettingsDialog* d = rig.open();
    // Tab leaves the dialog's own focus for the first tab, and walks the tab bar.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(Rig::focusName(), QStringLiteral("tab/0"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(Rig::focusName(), QStringLiteral("tab/2"));
    EXPECT_TRUE(d->focusRing()->shown());
    EXPECT_EQ(d->focusRing()->target(), QApplication::focusWidget());
    // Enter on a tab selects it; the keyboard stays on it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(d->frame().tabIndex(), 2);
    EXPECT_FALSE(rig.closed.isComplete());
    EXPECT_EQ(Rig::focusName(), QStringLiteral("tab/2"));
    EXPECT_EQ(tabLabels(d), (QStringList{"General", "Print", "Appearance*", "Audio"}));

    // Into the rows: the title size's "−" and "+" come first.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // From tab/2 the three Tabs pass tab/3 and the "−" to arrive here.
    EXPECT_EQ(Rig::focusName(), QStringLiteral("appearance.titleSize/plus"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Space and Return each add one point to the default of 34. The second key goes to whatever
    // has the focus after the first, so the focus must already be back on a "+".
    EXPECT_EQ(rig.settings.settings().titleFontSize, 36.0);
    // The row was built again and the keyboard is on the new "+".
    EXPECT_EQ(Rig::focusName(), QStringLiteral("appearance.titleSize/plus"));
    EXPECT_EQ(rig.control<QvSizeStepper>(d, QStringLiteral("appearance.titleSize"))->text(), QStringLiteral("36 pt"));

    // A checkbox: Space and Enter both toggle it.
    ASSERT_TRUE(rig.tabTo(QStringLiteral("appearance.repeatedHeaders")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(rig.settings.settings().showRepeatedHeaders);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_FALSE(rig.settings.settings().showRepeatedHeaders);
    EXPECT_EQ(Rig::focusName(), QStringLiteral("appearance.repeatedHeaders"));
    // The control the keyboard is on is scrolled into view.
    QWidget* box = QApplication::focusWidget();
    auto* scroll = d->content()->findChild<QScrollArea*>();
    // The box is mapped into the viewport's coordinates, so a control scrolled out above has a
    // negative y, and one below lies past the viewport's height.
    const QRect inViewport(box->mapTo(scroll->viewport(), QPoint(0, 0)), box->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(inViewport)) << inViewport.y();

    // A dropdown: the arrow keys choose the next item.
    ASSERT_TRUE(rig.tabTo(QStringLiteral("appearance.scheme")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(rig.settings.settings().schemeName, QvSchemeName::hellRuhig);
    // The change of scheme restyles the open dialog, and the keyboard must still be on the
    // dropdown afterwards.
    EXPECT_EQ(Rig::focusName(), QStringLiteral("appearance.scheme"));

    // The round ends at "Close" and starts again at the first tab.
    ASSERT_TRUE(rig.tabTo(QStringLiteral("button/close")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(Rig::focusName(), QStringLiteral("tab/0"));
    // Qt reports Shift+Tab as its own key, Key_Backtab.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Rig::focusName(), QStringLiteral("button/close"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(rig.closed.isComplete());
}

TEST(SettingsDialog, AClickHidesTheFocusRingAKeyShowsItAgain)
{
    Rig rig;
    QvSettingsDialog* d = rig.open();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(d->focusRing()->shown());
    // The plain QWidget default is enough here, since a click needs no particular type.
    QTest::mouseClick(rig.control(d, QStringLiteral("tab/1")), Qt::LeftButton);
    EXPECT_EQ(d->frame().tabIndex(), 1);
    // The click still selects the tab; only the ring goes.
    EXPECT_FALSE(d->focusRing()->shown());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(d->focusRing()->shown());
}

TEST(SettingsDialog, EscapeAndAClickBesideThePanelClose)
{
    Rig rig;
    rig.open();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(rig.closed.isComplete());
    DialogRig::settle();
    rig.open();
    // The point is in the overlay's coordinates, left of the panel, which starts at x = 230.
    QTest::mouseClick(rig.dialogs().back(), Qt::LeftButton, {}, QPoint(5, 700));
    EXPECT_TRUE(rig.closed.isComplete());
}

TEST(SettingsDialog, TheFactoryResetAsksFirstAndTheConfirmationClosesOnlyByItsButtons)
{
    Rig rig;
    QvSettingsDialog* d = rig.open(2);
    // Any value other than the default 34 would do; it shows below whether Cancel left the
    // settings alone.
    rig.settings.setTitleFontSize(50);
    DialogRig::button(d->content(), QStringLiteral("Reset to factory defaults"))->click();
    ASSERT_EQ(rig.dialogs().size(), 2u);
    QvOverlayDialog* confirm = rig.dialogs().back();
    EXPECT_TRUE(DialogRig::texts(confirm).contains(QStringLiteral("Reset all settings to factory defaults?")));
    // Escape and a click beside the card both close the settings dialog, but must leave this
    // confirmation open, so the count stays at 2.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::mouseClick(confirm, Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_EQ(rig.dialogs().size(), 2u);
    // Searched inside the confirmation, so a button of the dialog beneath cannot be taken for it.
    DialogRig::button(confirm, QStringLiteral("Cancel"))->click();
    EXPECT_EQ(rig.dialogs().size(), 1u);
    EXPECT_EQ(rig.settings.settings().titleFontSize, 50.0);

    DialogRig::button(d->content(), QStringLiteral("Reset to factory defaults"))->click();
    DialogRig::button(rig.dialogs().back(), QStringLiteral("Reset"))->click();
    // Compares the whole settings value, so a field that the reset forgets fails here too.
    EXPECT_EQ(rig.settings.settings(), AppSettings::defaults());
    // Still open, now in the default language, on the same tab.
    ASSERT_EQ(rig.dialogs().size(), 1u);
    EXPECT_FALSE(rig.closed.isComplete());
    // The default language is German. The pointer from before the reset still serves, because the
    // dialog is translated in place and not opened again.
    EXPECT_EQ(tabLabels(d), (QStringList{"Allgemein", "Druck", "Darstellung*", "Audio"}));
    EXPECT_EQ(rig.control<QvSizeStepper>(d, QStringLiteral("appearance.titleSize"))->text(), QStringLiteral("34 pt"));
}

TEST(SettingsDialog, LanguageAndSchemeChangeTheOpenDialogAtOnce)
{
    Rig rig;
    QvSettingsDialog* d = rig.open();
    EXPECT_EQ(rig.control<QLabel>(d, QStringLiteral("settingsTitle"))->text(), QStringLiteral("Settings"));
    QTest::mouseClick(rig.control(d, QStringLiteral("general.language/it")), Qt::LeftButton);
    EXPECT_EQ(rig.settings.settings().language, AppLanguage::it);
    EXPECT_EQ(rig.control<QLabel>(d, QStringLiteral("settingsTitle"))->text(), QStringLiteral("Impostazioni"));
    EXPECT_EQ(tabLabels(d), (QStringList{"Generale*", "Stampa", "Aspetto", "Audio"}));
    // Fetched after the language change, so it is the flag as it stands in the translated dialog.
    auto* flag = rig.control<QvFlagButton>(d, QStringLiteral("general.language/it"));
    ASSERT_NE(flag, nullptr);
    EXPECT_TRUE(flag->selected());
    EXPECT_FALSE(rig.control<QvFlagButton>(d, QStringLiteral("general.language/en"))->selected());

    d->selectTab(2);
    // Taken before the switch, since QvColors answers for the scheme active at the moment of the
    // call.
    const QColor lightText = QvColors::text();
    auto* scheme = rig.control<QvDropdownButton<int>>(d, QStringLiteral("appearance.scheme"));
    ASSERT_NE(scheme, nullptr);
    // Dark is the first item.
    emit scheme->activated(0);
    EXPECT_EQ(rig.settings.settings().schemeName, QvSchemeName::dunkel);
    EXPECT_FALSE(QvColors::istHell());
    const QColor darkText = QvColors::text();
    EXPECT_NE(darkText, lightText);
    // The title label and the card are checked separately: each must have taken the new text
    // colour into its own palette.
    EXPECT_EQ(rig.control<QLabel>(d, QStringLiteral("settingsTitle"))->palette().color(QPalette::WindowText), darkText);
    EXPECT_EQ(d->overlay()->card()->palette().color(QPalette::WindowText), darkText);
}

TEST(SettingsDialog, AChangedShortcutSchemeIsNamedInTheStatusPillAfterClosing)
{
    Rig rig;
    QvSettingsDialog* d = rig.open();
    auto* scheme = rig.control<QvDropdownButton<int>>(d, QStringLiteral("general.noteInputScheme"));
    // Emitting the signal picks the item at that index without opening the list; index 2 is
    // Dorico.
    emit scheme->activated(2);
    EXPECT_EQ(rig.settings.settings().noteInputScheme, NoteInputScheme::dorico);
    // While the dialog is open the change is saved but not announced; the message comes with the
    // closing.
    EXPECT_EQ(rig.status.message(), std::nullopt);
    d->close();
    EXPECT_EQ(rig.status.message(), std::optional<QString>(QStringLiteral("Shortcuts are now set to: Dorico")));
    EXPECT_EQ(rig.status.duration(), std::chrono::milliseconds(7000));

    // Changed and changed back: nothing.
    rig.status.hide();
    DialogRig::settle();
    d = rig.open();
    scheme = rig.control<QvDropdownButton<int>>(d, QStringLiteral("general.noteInputScheme"));
    // Dorico is already stored from the first half, so going to 0 and back to 2 ends where this
    // opening began. What counts is the difference between opening and closing, not whether the
    // dropdown was touched.
    emit scheme->activated(0);
    // Looked up again because the first change may have replaced the dropdown.
    scheme = rig.control<QvDropdownButton<int>>(d, QStringLiteral("general.noteInputScheme"));
    emit scheme->activated(2);
    d->close();
    EXPECT_EQ(rig.status.message(), std::nullopt);
}

TEST(SettingsDialog, TheChordTypesListStacksOverTheDialogAndReturnsToIt)
{
    Rig rig;
    QvSettingsDialog* d = rig.open();
    QTest::mouseClick(rig.control(d, QStringLiteral("general.chordSyntax")), Qt::LeftButton);
    ASSERT_EQ(rig.dialogs().size(), 2u);
    QvOverlayDialog* list = rig.dialogs().back();
    // The list's card is at most 560 by 640, even in this larger window.
    EXPECT_LE(list->cardRect().width(), 560);
    EXPECT_LE(list->cardRect().height(), 640);
    const QStringList texts = DialogRig::texts(list);
    EXPECT_EQ(texts.value(0), QStringLiteral("Supported chord types"));
    EXPECT_TRUE(texts.contains(QStringLiteral("Cmaj7  CM7  CΔ  CΔ7  Cj7  Cmajor7")));
    // The forms keep to their column, however long.
    for (QLabel* forms : list->findChildren<QLabel*>(QStringLiteral("chordTypesForms")))
        EXPECT_EQ(forms->width(), 160) << forms->text().toStdString();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // Equal to a list holding just the settings overlay: Escape closed the upper dialog, and the
    // one beneath is the same as before.
    EXPECT_EQ(rig.dialogs(), std::vector<QvOverlayDialog*>{d->overlay()});
    EXPECT_EQ(d->frame().tabIndex(), 0);
    EXPECT_FALSE(rig.closed.isComplete());
}

TEST(SettingsDialog, TheChordTypesListScrollsUnderItsTitleAndButtonInASmallWindow)
{
    Rig rig(QSize(700, 420));
    // Opened straight on the window, with no settings dialog beneath it.
    showChordTypesDialog(&rig.window, QvStrings(AppLanguage::en));
    QvOverlayDialog* list = rig.dialogs().back();
    // The card leaves at least 48 pixels of the window's height free, so it is at most 372 high
    // here.
    EXPECT_LE(list->cardRect().height(), 420 - 48);
    auto* scroll = list->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // A maximum above 0 means the content is taller than the viewport, so there is something to
    // scroll.
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(list->cardRect().contains(DialogRig::button(list, QStringLiteral("Close"))->geometry()));
}

TEST(SettingsDialog, RowsPutDropdownsOnTheTitleLineAndSteppersAtTheTop)
{
    Rig rig;
    QvSettingsDialog* d = rig.open(2);
    QvSettingsRow* voicing = d->row(QStringLiteral("appearance.chordVoicing"));
    QvSettingsRow* title = d->row(QStringLiteral("appearance.titleSize"));
    ASSERT_NE(voicing, nullptr);
    ASSERT_NE(title, nullptr);
    // Mapped into the row's coordinates, so that it can be compared with the control's geometry
    // even if the title sits in a nested widget.
    const int labelTop = voicing->title()->mapTo(voicing, QPoint(0, 0)).y();
    const QRect dropdown = voicing->control()->geometry();
    // Centred on the first label line, so above the label's top when it is taller than that line.
    EXPECT_NEAR(dropdown.center().y(), labelTop + voicing->titleLineHeight() / 2.0, 1.0);
    EXPECT_LT(dropdown.top(), labelTop);
    EXPECT_EQ(title->control()->geometry().top(), title->title()->mapTo(title, QPoint(0, 0)).y());
    // Both flush right in the row.
    EXPECT_EQ(dropdown.right(), voicing->width() - 1 - QvSettingsRow::kPadX);
    EXPECT_EQ(title->control()->geometry().right(), title->width() - 1 - QvSettingsRow::kPadX);
}

TEST(SettingsDialog, ThePrintTabChangesTheTabsPrintModeAndTheMarginsOneByOne)
{
    Rig rig;
    PrintModeController print;
    QvSettingsDialog* d = rig.open(1, &print);
    auto* variant = rig.control<QvDropdownButton<int>>(d, QStringLiteral("print.variant"));
    ASSERT_NE(variant, nullptr);
    EXPECT_EQ(variant->shownText(), QStringLiteral("Handwritten"));
    // The choice goes to the print controller handed to the dialog, not to the settings store.
    emit variant->activated(0);
    EXPECT_EQ(print.variant(), PrintModeVariant::formal);
    // Changed from outside the dialog this time; the open dropdown must follow.
    print.setVariant(PrintModeVariant::handwritten);
    EXPECT_EQ(rig.control<QvDropdownButton<int>>(d, QStringLiteral("print.variant"))->shownText(),
              QStringLiteral("Handwritten"));
    QTest::mouseClick(rig.control(d, QStringLiteral("print.margins/left/plus")), Qt::LeftButton);
    QTest::mouseClick(rig.control(d, QStringLiteral("print.margins/left/plus")), Qt::LeftButton);
    QTest::mouseClick(rig.control(d, QStringLiteral("print.margins/top/minus")), Qt::LeftButton);
    // Two clicks on "+" make 2 mm on the left alone. The right margin stays at 0, and the "−" does
    // not take the top below 0.
    EXPECT_EQ(rig.settings.settings().printMarginLeftMm, 2.0);
    EXPECT_EQ(rig.settings.settings().printMarginRightMm, 0.0);
    EXPECT_EQ(rig.settings.settings().printMarginTopMm, 0.0);
    EXPECT_EQ(rig.control<QvSizeStepper>(d, QStringLiteral("print.margins/left"))->text(), QStringLiteral("2 mm"));
}

TEST(SettingsDialog, AnOutputDeviceChangeWhileOpenShowsThatDevicesLatency)
{
    Rig rig;
    // Latency is stored per device id, here for a device that is not yet the current output.
    rig.settings.setAudioLatencyMs(QStringLiteral("bt:01"), 180);
    QvSettingsDialog* d = rig.open(3);
    // The stored 180 belongs to another device, so it does not show yet.
    EXPECT_EQ(rig.control<QvSizeStepper>(d, QStringLiteral("audio.latency"))->text(), QStringLiteral("0 ms"));
    // The id "bt:01" is what leads to the stored 180 ms; the name is for display.
    rig.output.current.set(AudioOutputInfo{QStringLiteral("Studio Buds"), true, QStringLiteral("bt:01")});
    EXPECT_EQ(rig.control<QvSizeStepper>(d, QStringLiteral("audio.latency"))->text(), QStringLiteral("180 ms"));
    // The texts are joined because the wanted words may be part of a longer line, and
    // QStringList::contains matches whole entries only.
    EXPECT_TRUE(DialogRig::texts(d->content()).join(u'|').contains(QStringLiteral("applies to: Studio Buds")));
}

TEST(SettingsDialog, TheWindowOpensOneSettingsDialogAtATime)
{
    Rig rig;
    HelpViews help(rig.settings, rig.clock);
    QvAppDialogs dialogs(help, rig.settings, rig.clock, rig.browser);
    dialogs.setWindow(&rig.window);
    dialogs.showSettingsDialog(nullptr, nullptr, &rig.midi, SettingsDialogPage::audio);
    ASSERT_EQ(rig.dialogs().size(), 1u);
    auto* d = rig.dialogs().back()->findChild<QvSettingsDialog*>();
    // The page names stand for tab indexes: audio is 3 here, and print is 1 below.
    EXPECT_EQ(d->frame().tabIndex(), 3);
    // Asking again while a dialog is open adds no second one.
    dialogs.showSettingsDialog(nullptr, nullptr, &rig.midi, SettingsDialogPage::general);
    EXPECT_EQ(rig.dialogs().size(), 1u);
    d->close();
    // After closing, the next request opens a dialog at once, on the page it asks for, so the
    // closed one must no longer count as open.
    dialogs.showSettingsDialog(nullptr, nullptr, &rig.midi, SettingsDialogPage::print);
    ASSERT_EQ(rig.dialogs().size(), 1u);
    EXPECT_EQ(rig.dialogs().back()->findChild<QvSettingsDialog*>()->frame().tabIndex(), 1);
}

} // namespace settings_dialog_view_test
