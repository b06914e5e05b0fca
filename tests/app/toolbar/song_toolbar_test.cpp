/*
 * Drives a real song tool bar next to a real sheet page, with a fake clock in place of timers. The
 * rig builds the page, points the bar at the page's tab and collects what the bar reports. A test
 * arms a tool by a tap, a flyout row or a request on the tab's bus, then clicks a bar on the sheet
 * and reads the song back. Bar and page meet only through the tab, whose controllers hold the
 * armed tool, so these are read to see when placing starts and ends. The clock is flushed after an
 * input before its effect is checked.
 */
#include "app/sheet/sheet_page_rig.h"

#include "app/toolbar/song_toolbar.h"
#include "shell/fake_ports.h"
#include "shell/help/help_mode.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "support/qstring_printer.h"

#include <functional>
#include <memory>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace song_toolbar_test {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// A sheet page with the song tool bar of its tab beside it, each in a window of its own.
struct SongBarRig : SheetPageRig {
    // The language is fixed because chooseInBarPopup finds rows by their visible English labels,
    // such as "Final barline".
    SongBarRig() : SheetPageRig(SheetPageRigOptions{.language = AppLanguage::en, .modus = SongModus::modeB})
    {
        QvSongToolbar::Config config;
        // The config takes addresses of rig members and a callback that captures this, so the rig
        // has to stay at the address it was built at while the bar lives.
        config.help = &help;
        config.shared.settings = &settings;
        config.shared.dialogs = &dialogs;
        config.shared.showMessage = [this](const QString& text, std::chrono::milliseconds) { messages << text; };
        config.naturalHeight = &natural;
        bar = std::make_unique<QvSongToolbar>(context, std::move(config));
        bar->setTab(SongToolbarTab::of(*tab));
        bar->resize(72, 900);
        bar->show();
        clock.flush();
    }

    // Goes through a real mouse click, so a greyed button gets the chance to refuse it. A failed
    // ASSERT leaves only this helper; the calling test carries on.
    void tap(StTool tool)
    {
        StBtn* b = bar->button(tool);
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        clock.flush();
    }
    // A closed popup can still be a child of the bar for a while, so the ones already marked as
    // removed are passed over. Null means that none is open.
    QvPopupOverlay* barPopup() const
    {
        for (auto* o : bar->findChildren<QvPopupOverlay*>())
            if (!o->removed())
                return o;
        return nullptr;
    }
    // Clicks the row as a user would: the point goes from the overlay to the bar and then to the
    // bar's native window, which finds the widget under it. That works because the bar is a window
    // of its own, so bar and window coordinates agree.
    void chooseInBarPopup(const QString& label)
    {
        QvPopupOverlay* o = barPopup();
        ASSERT_NE(o, nullptr) << label.toStdString();
        const auto& rows = o->config().entries;
        for (int i = 0; i < int(rows.size()); ++i) {
            if (rows[std::size_t(i)].label == label) {
                QTest::mouseClick(bar->windowHandle(), Qt::LeftButton, {},
                                  o->mapTo(bar.get(), o->rowRect(i).center().toPoint()));
                clock.flush();
                // Leaves at once, since rows refers into the popup's config and the click is
                // expected to close that popup.
                return;
            }
        }
        // Records the failure without stopping the test, so a renamed row shows up here first and
        // then again as a missing placement.
        ADD_FAILURE() << "no row " << label.toStdString();
    }
    // The pointer is moved over the bar before the press, so the page sees a hover first, as it
    // would with a real mouse.
    void clickBar(int index)
    {
        const QPoint at = widgetAt(centreOf(index));
        QTest::mouseMove(page.get(), at);
        QTest::mouseClick(page.get(), Qt::LeftButton, {}, at);
        clock.flush();
    }
    // Ask again after an edit instead of keeping the reference: it belongs to the song as it was
    // at the call.
    const Bar& songBar(int index) { return *state().song().bars[std::size_t(index)]; }
    std::size_t undoSteps() { return state().history().undoStack().size(); }

    HelpController help;
    FakeDialogs dialogs;
    // The bar writes its height here through the pointer in its config.
    Value<double> natural{0.0};
    QStringList messages;
    // Declared last so that it is destroyed first, while the help controller, dialogs and height
    // value it was given still exist.
    std::unique_ptr<QvSongToolbar> bar;
};

// One row of the table below: arm leaves a tool ready, a click on the bar of that index places it,
// and placed reads the result from the song. The predicate has to be false before the click.
struct PlaceCase {
    const char* name;
    std::function<void(SongBarRig&)> arm;
    int bar;
    std::function<bool(const Bar&)> placed;
};

} // namespace

TEST(SongToolbarView, EachToolsResultLandsOnTheClickedBarAsOneUndoStep)
{
    // The arm functions return void, which the ASSERT macros inside some of them need.
    const std::vector<PlaceCase> cases = {
        {"segno", [](SongBarRig& r) { r.tap(StTool::segno); }, 2, [](const Bar& b) { return b.segnoMarker; }},
        {"coda", [](SongBarRig& r) { r.tap(StTool::coda); }, 5, [](const Bar& b) { return b.codaMarker; }},
        {"end repeat after a start repeat",
         [](SongBarRig& r) {
             // Pretends that a start repeat was placed last, so the tap arms the end repeat
             // straight away. Without it a fresh tab would arm the start.
             r.tab->markerPlaceController.setLastRepeatKind(MarkerKind::wdhStart);
             r.tap(StTool::wdh);
         },
         3, [](const Bar& b) { return b.endBarline == Barline::repeatEnd; }},
        {"D.S. al Coda from the jumps flyout",
         [](SongBarRig& r) {
             r.tap(StTool::daCapo);
             r.chooseInBarPopup(u"D.S. al Coda"_s);
         },
         4, [](const Bar& b) { return b.jumpInstruction == JumpInstruction::dsAlCoda; }},
        {"To Coda from the jumps flyout",
         [](SongBarRig& r) {
             r.tap(StTool::daCapo);
             r.chooseInBarPopup(u"To Coda"_s);
         },
         1, [](const Bar& b) { return b.jumpInstruction == JumpInstruction::toCoda; }},
        {"final barline from the barline flyout",
         [](SongBarRig& r) {
             r.tap(StTool::strich);
             r.chooseInBarPopup(u"Final barline"_s);
         },
         6, [](const Bar& b) { return b.endBarline == Barline::finalDouble; }},
        {"double barline from the barline flyout",
         [](SongBarRig& r) {
             r.tap(StTool::strich);
             r.chooseInBarPopup(u"Double barline"_s);
         },
         2, [](const Bar& b) { return b.endBarline == Barline::doubleBarline; }},
        {"N.C. from the notes flyout",
         [](SongBarRig& r) {
             r.tap(StTool::noten);
             r.chooseInBarPopup(u"N.C. (no chord)"_s);
         },
         3,
         [](const Bar& b) { return b.chordBars.size() == 1 && b.chordBars[0].chord == u"N.C."_s; }},
        {"section label from the word rows",
         [](SongBarRig& r) {
             r.tap(StTool::section);
             r.chooseInBarPopup(u"Chorus"_s);
         },
         4, [](const Bar& b) { return b.sectionLabel == u"Chorus"_s; }},
        {"section label from the letter row",
         [](SongBarRig& r) {
             r.tap(StTool::section);
             // The letters are no rows of the popup's entries, so chooseInBarPopup cannot reach
             // them; the letter's widget is found by its object name instead.
             QvPopupOverlay* o = r.barPopup();
             ASSERT_NE(o, nullptr);
             QWidget* letterB = o->findChild<QWidget*>(u"B"_s);
             ASSERT_NE(letterB, nullptr);
             QTest::mouseClick(letterB, Qt::LeftButton, {}, letterB->rect().center());
             r.clock.flush();
         },
         1, [](const Bar& b) { return b.sectionLabel == u"B"_s; }},
        {"custom section label, trimmed",
         [](SongBarRig& r) {
             r.tap(StTool::section);
             QvPopupOverlay* o = r.barPopup();
             ASSERT_NE(o, nullptr);
             QLineEdit* field = o->findChild<QLineEdit*>();
             ASSERT_NE(field, nullptr);
             field->setFocus();
             // Blanks on both sides are typed on purpose: "  Bridge 2 " has to arrive in the song
             // as "Bridge 2", with the inner blank kept.
             QTest::keyClicks(field, u"  Bridge 2 "_s);
             QTest::keyClick(field, Qt::Key_Return);
             r.clock.flush();
         },
         5, [](const Bar& b) { return b.sectionLabel == u"Bridge 2"_s; }},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig per case, so that neither the undo stack nor the last repeat kind carries over
        // from the case before.
        SongBarRig rig;
        c.arm(rig);
        EXPECT_EQ(rig.barPopup(), nullptr) << "the flyout or popup closed with the choice";
        // Counted after arming, so that only the click on the sheet can account for the extra
        // step.
        const std::size_t before = rig.undoSteps();
        // Guards against a case that would pass without the click, because the song already had
        // the mark at that bar.
        ASSERT_FALSE(c.placed(rig.songBar(c.bar)));
        rig.clickBar(c.bar);
        EXPECT_TRUE(c.placed(rig.songBar(c.bar)));
        EXPECT_EQ(rig.undoSteps(), before + 1);
        // One placement ends placing; the tool's look follows.
        EXPECT_EQ(rig.tab->markerPlaceController.state(), MarkerPlaceState::idle);
        // Both controllers are checked in each case, so the table need not say which of them a
        // tool uses.
        EXPECT_EQ(rig.tab->sectionModeController.state(), SectionModeState::idle);
        for (StBtn* b : rig.bar->buttons())
            EXPECT_FALSE(b->item().active) << b->item().helpId.toStdString();
    }
}

TEST(SongToolbarView, AStartRepeatThenTheRepeatToolOffersTheEnd)
{
    SongBarRig rig;
    rig.tap(StTool::wdh);
    EXPECT_EQ(rig.tab->markerPlaceController.kind(), MarkerKind::wdhStart);
    EXPECT_TRUE(rig.bar->button(StTool::wdh)->item().active);
    // Placing the start also makes the tab remember its kind, which is what turns the next tap of
    // the same tool into an end repeat.
    rig.clickBar(2);
    // A start repeat at bar 2 lives in the end barline of bar 1.
    EXPECT_EQ(rig.songBar(1).endBarline, Barline::repeatStart);
    rig.tap(StTool::wdh);
    EXPECT_EQ(rig.tab->markerPlaceController.kind(), MarkerKind::wdhEnd);
}

TEST(SongToolbarView, ButtonLooksTooltipAndGreying)
{
    SongBarRig rig;
    StBtn* coda = rig.bar->button(StTool::coda);
    ASSERT_NE(coda, nullptr);
    // Hovered, then armed: highlighted either way; greyed never.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), coda->mapToGlobal(QPointF(5, 20)));
    QApplication::sendEvent(coda, &enter);
    EXPECT_TRUE(coda->highlighted());
    // 299 ms and then 1 ms pin the delay to exactly 300 ms: a shorter one fails the first check, a
    // longer one the second.
    rig.clock.advance(299ms);
    EXPECT_EQ(coda->tip(), nullptr);
    rig.clock.advance(1ms);
    ASSERT_NE(coda->tip(), nullptr);
    EXPECT_EQ(coda->tip()->text(), u"Coda: jump target to the final section."_s);
    // To the right of the column, 6 px from the button, 10 px above the pointer.
    const QPoint right = coda->mapTo(coda->window(), QPoint(coda->width(), 0));
    EXPECT_EQ(coda->tip()->pos().x(), right.x() + 6);
    // The enter event has 5 as its local y but 20 in its global position, and the tip follows the
    // global one: with the button's top at y = 100 in the window, the tip starts at 100 + 20 - 10
    // = 110.
    EXPECT_EQ(coda->tip()->pos().y(), coda->window()->mapFromGlobal(coda->mapToGlobal(QPoint(5, 20))).y() - 10);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(coda, &leave);
    EXPECT_EQ(coda->tip(), nullptr);
    EXPECT_FALSE(coda->highlighted());

    // Leaving within the delay shows nothing.
    QApplication::sendEvent(coda, &enter);
    rig.clock.advance(200ms);
    QApplication::sendEvent(coda, &leave);
    // A full second is far past the 300 ms, so a tip still pending from the first enter would have
    // shown by now.
    rig.clock.advance(1s);
    EXPECT_EQ(coda->tip(), nullptr);

    // The compass greyed in chord-notes mode even with note-edit mode on: no frame, no taps.
    rig.tab->noteEditModeController.activate();
    // Note-edit mode is already on here, which alone would light the compass; the greyed state has
    // to win over it.
    rig.tab->chordNotesMode.set(true);
    StBtn* compass = rig.bar->button(StTool::kompass);
    EXPECT_TRUE(compass->item().disabled);
    EXPECT_FALSE(compass->highlighted());
    rig.tap(StTool::kompass);
    EXPECT_FALSE(rig.tab->songToolsBus.action().has_value());
    // The notes letter ends every tool, and the greyed notes tool opens no flyout.
    rig.tab->songToolsBus.request(SongToolAction::noten);
    // The request takes the bus instead of the button, so the greyed button's refusal of clicks
    // does not cover this route; the missing flyout has to be checked separately.
    rig.clock.flush();
    EXPECT_FALSE(rig.tab->noteEditModeController.active());
    EXPECT_EQ(rig.barPopup(), nullptr);
}

TEST(SongToolbarView, AFlyoutOpensBesideItsButtonAndItsLetterOrTapClosesIt)
{
    SongBarRig rig;
    // The popup answers its letter while it has the keyboard, which it takes in the active window.
    QApplication::setActiveWindow(rig.bar.get());
    // A marker is armed first, so that the idle state checked below shows that opening the flyout
    // ended the placing.
    rig.tab->markerPlaceController.activate(MarkerKind::segno);
    rig.tab->songToolsBus.request(SongToolAction::daCapo);
    rig.clock.flush();
    StBtn* jumps = rig.bar->button(StTool::daCapo);
    QvPopupOverlay* o = rig.barPopup();
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(jumps->flyoutOpen());
    EXPECT_TRUE(jumps->highlighted());
    EXPECT_EQ(rig.tab->markerPlaceController.state(), MarkerPlaceState::idle);
    // The letter key closes it without a value; so does the letter again through the bus.
    ASSERT_EQ(QApplication::focusWidget(), o);
    // Sent to the overlay itself, which the check above has shown to hold the focus. The idle
    // state afterwards tells a plain close from a choice, which would have armed a jump.
    QTest::keyClick(o, Qt::Key_D);
    rig.clock.flush();
    EXPECT_EQ(rig.barPopup(), nullptr);
    EXPECT_FALSE(jumps->flyoutOpen());
    EXPECT_EQ(rig.tab->markerPlaceController.state(), MarkerPlaceState::idle);

    rig.tab->songToolsBus.request(SongToolAction::daCapo);
    rig.clock.flush();
    ASSERT_NE(rig.barPopup(), nullptr);
    // The same request as the one that opened the flyout, so on the bus it works as a switch:
    // open, then closed.
    rig.tab->songToolsBus.request(SongToolAction::daCapo);
    rig.clock.flush();
    EXPECT_EQ(rig.barPopup(), nullptr);
    EXPECT_EQ(rig.tab->markerPlaceController.state(), MarkerPlaceState::idle);
}

TEST(SongToolbarView, ReportsItsNaturalHeightAndRegistersEveryToolForHelp)
{
    SongBarRig rig;
    // Thirteen is the number of tools in the list below; gaps or taller buttons make the column
    // higher than their bare minimum.
    EXPECT_GT(rig.natural.get(), 13 * StBtn::kMinHeight);
    EXPECT_EQ(rig.natural.get(), rig.bar->columnHeight() + 4.0);
    const char* ids[] = {"st.lyrics", "st.noten",  "st.kompass", "st.wdh",    "st.section", "st.volta",  "st.dacapo",
                         "st.segno",  "st.coda",   "st.strich",  "st.timesig", "st.scissors", "st.text"};
    for (const char* id : ids) {
        const std::vector<HelpArea*> areas = rig.help.areasFor(QString::fromLatin1(id));
        // Exactly one area per id: none would leave the tool without help, two would mean that it
        // was registered twice.
        ASSERT_EQ(areas.size(), 1u) << id;
        EXPECT_FALSE(areas[0]->visibleRects().empty()) << id;
        EXPECT_TRUE(rig.help.icons().count(QString::fromLatin1(id))) << id;
    }
}

// The next note's value and triplet entry, changed at every note-entry key, show in the notes
// flyout's rows; the buttons stay where they are.
TEST(SongToolbarView, NoteEntryChoicesShowInTheNotesFlyoutAndMoveNoButton)
{
    SongBarRig rig;
    std::vector<QRect> places;
    for (const StBtn* b : rig.bar->buttons())
        places.push_back(b->geometry());
    // Answers false for an unchecked row and for a missing one alike. That is why "1/4" and
    // "tuplet" are each seen checked once and unchecked once: the rows must exist.
    const auto checked = [&rig](const QString& value) {
        const std::optional<StFlyout>& flyout = rig.bar->button(StTool::noten)->item().flyout;
        if (!flyout)
            return false;
        for (const std::vector<StFlyoutRow>* side : {&flyout->left, &flyout->right})
            for (const StFlyoutRow& row : *side)
                if (row.value == value)
                    return row.checked;
        return false;
    };
    // Sets a known start instead of relying on defaults. The value counts in quarter notes, so 1.0
    // is the row "1/4" and 0.5 below is "1/8".
    rig.settings.setActiveNote(1.0);
    rig.settings.setActiveTupletRatio(1);
    rig.clock.flush();
    ASSERT_TRUE(checked(u"1/4"_s));
    ASSERT_FALSE(checked(u"tuplet"_s));

    rig.settings.setActiveNote(0.5);
    rig.settings.setActiveTupletRatio(3);
    rig.clock.flush();
    EXPECT_TRUE(checked(u"1/8"_s));
    EXPECT_FALSE(checked(u"1/4"_s));
    EXPECT_TRUE(checked(u"tuplet"_s));
    for (std::size_t i = 0; i < places.size(); ++i)
        EXPECT_EQ(rig.bar->buttons()[i]->geometry(), places[i]) << "button " << i;
}

} // namespace song_toolbar_test
