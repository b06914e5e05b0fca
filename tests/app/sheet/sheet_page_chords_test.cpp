#include "sheet_page_rig.h"

#include "base/fake_scheduler.h"
#include "base/status_overlay_controller.h"
#include "settings/app_settings_controller.h"
#include "shell/dokument_tab.h"
#include "shell/fake_document_ports.h"
#include "shell/fake_ports.h"
#include "shell/note_edit_mode_controller.h"
#include "sheet/paint/bar_element.h"
#include "app/sheet/chord_row_input.h"
#include "support/bundled_fonts.h"
#include "widgets/overlay_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace sheet_page_chords_test {

using namespace std::chrono_literals;

namespace {

// The chord rows and staves of a tab's sheet page, driven with the mouse and keys as a user does:
// what they do must reach the page's song, its undo and the engine's preview.
class SheetPageChordsTest : public ::testing::Test, protected SheetPageRig {
protected:
    static void SetUpTestSuite() { loadBundledFonts(); }

    SheetPageChordsTest() : SheetPageRig({.modus = SongModus::modeB, .withEngine = true}) {}

    const BarElement& bar(int index) const { return *page->page().barElement(index); }
    QLineEdit* editor() { return page->chordInput().editor(); }
    void type(const QString& text)
    {
        QTest::keyClicks(editor(), text);
    }
    const Song& song() const { return page->state().song(); }
    // Keys as a fast typist sends them: each to the widget that has the keyboard when it arrives,
    // with no frame in between ("\t" is Tab, "\n" Enter).
    void typeInOneGo(const QString& keys)
    {
        for (const QChar ch : keys) {
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : page.get();
            if (ch == u'\t')
                QTest::keyClick(target, Qt::Key_Tab);
            else if (ch == u'\n')
                QTest::keyClick(target, Qt::Key_Return);
            else if (ch.isUpper()) {
                // A capital comes with Shift held, pressed on its own first, as a keyboard sends it.
                QTest::keyPress(target, Qt::Key_Shift);
                target = QApplication::focusWidget() ? QApplication::focusWidget() : page.get();
                QTest::keyClick(target, ch.toLatin1(), Qt::ShiftModifier);
                QTest::keyRelease(QApplication::focusWidget() ? QApplication::focusWidget() : page.get(), Qt::Key_Shift);
            } else
                QTest::keyClick(target, ch.toLatin1());
        }
    }
    void activate()
    {
        QApplication::setActiveWindow(page.get());
        page->setFocus(Qt::OtherFocusReason);
    }
};

TEST_F(SheetPageChordsTest, AChordTypedIntoAnEmptyBarIsStoredNormalisedAndTabCopiesItOn)
{
    ASSERT_TRUE(bar(1).chordRow());
    QTest::mouseClick(page.get(), Qt::LeftButton, {}, widgetAt(bar(1).chordRow()->rect.center()));
    clock.flush();
    ASSERT_TRUE(editor()->isVisible());
    type(QStringLiteral("fmaj7"));
    QTest::keyClick(editor(), Qt::Key_Return);
    ASSERT_EQ(song().bars[1]->chordBars.size(), 1u);
    EXPECT_EQ(song().bars[1]->chordBars[0].chord, QStringLiteral("Fmaj7"));
    EXPECT_EQ(page->state().selection().primaryChord, (ChordRef{1, 0}));
    EXPECT_FALSE(editor()->isVisible());

    // Tab on the selected chord copies it into the next bar and selects the copy.
    clock.flush();
    QTest::keyClick(page.get(), Qt::Key_Tab);
    ASSERT_EQ(song().bars[2]->chordBars.size(), 1u);
    EXPECT_EQ(song().bars[2]->chordBars[0].chord, QStringLiteral("Fmaj7"));
    EXPECT_EQ(page->state().selection().primaryChord, (ChordRef{2, 0}));
}

// What a chord row shows, bar by bar, as "text start+length".
QStringList rowsOf(const Song& song, int bars)
{
    QStringList out;
    for (int b = 0; b < bars; ++b)
        for (const ChordBar& c : song.bars[size_t(b)]->chordBars)
            out << QStringLiteral("%1:%2 %3+%4").arg(b).arg(c.chord).arg(c.startBeat).arg(c.lengthBeats);
    return out;
}

TEST_F(SheetPageChordsTest, AProgressionIsTypedWithTabAndEnterAloneAndTheArrowsWalkIt)
{
    QTest::mouseClick(page.get(), Qt::LeftButton, {}, widgetAt(bar(0).chordRow()->rect.center()));
    clock.flush();
    ASSERT_TRUE(editor()->isVisible());
    // In the editor Tab stores the chord and copies it on; Enter opens the copy's editor.
    for (const char* chord : {"C", "am", "F", "G7"}) {
        type(QString::fromLatin1(chord));
        QTest::keyClick(editor(), Qt::Key_Tab);
        clock.flush();
        QTest::keyClick(page.get(), Qt::Key_Return);
        clock.flush();
        ASSERT_TRUE(editor()->isVisible()) << chord;
    }
    QTest::keyClick(editor(), Qt::Key_Escape);
    clock.flush();
    EXPECT_EQ(rowsOf(song(), 5), (QStringList{"0:C 0+4", "1:Am 0+4", "2:F 0+4", "3:G7 0+4", "4:G7 0+4"}));

    // Left and Right step through the chords; Up and Down go between the lines.
    state().setSingleSelection(3, 0);
    clock.flush();
    QTest::keyClick(page.get(), Qt::Key_Left);
    EXPECT_EQ(state().selection().primaryChord, (ChordRef{2, 0}));
    QTest::keyClick(page.get(), Qt::Key_Right);
    QTest::keyClick(page.get(), Qt::Key_Right);
    EXPECT_EQ(state().selection().primaryChord, (ChordRef{4, 0}));
    QTest::keyClick(page.get(), Qt::Key_Up);
    EXPECT_EQ(state().selection().primaryChord, (ChordRef{0, 0})) << "the chord above, at the same beats of its line";
    QTest::keyClick(page.get(), Qt::Key_Down);
    EXPECT_EQ(state().selection().primaryChord, (ChordRef{4, 0}));
}

TEST_F(SheetPageChordsTest, TabInAnEmptySlotMovesTheSlotAndItsEditorOn)
{
    QTest::mouseClick(page.get(), Qt::LeftButton, {}, widgetAt(bar(1).chordRow()->rect.center()));
    clock.flush();
    ASSERT_EQ(page->chordInput().editingChord(), (ChordRef{1, 0}));
    QTest::keyClick(editor(), Qt::Key_Tab);
    clock.flush();
    EXPECT_TRUE(song().bars[1]->chordBars.empty());
    ASSERT_EQ(song().bars[2]->chordBars.size(), 1u);
    EXPECT_EQ(page->chordInput().editingChord(), (ChordRef{2, 0})) << "typing goes on in the new place";
    EXPECT_TRUE(editor()->isVisible());
    type(QStringLiteral("Dm"));
    QTest::keyClick(editor(), Qt::Key_Return);
    EXPECT_EQ(rowsOf(song(), 3), QStringList{"2:Dm 0+4"});
}

TEST_F(SheetPageChordsTest, ChordsTypedWithTabAndEnterInOneGoLandWhereTabWent)
{
    activate();
    struct Case {
        const char* keys;
        const char* bar1;  // the chord bar 1 holds before, if any
        QStringList rows;
        std::optional<ChordRef> editing;  // the editor still open at the end
    };
    const Case cases[] = {
        // The chord typed right after Tab replaces Tab's copy.
        {"C\tF\tG7\n", nullptr, {"0:C 0+4", "1:F 0+4", "2:G7 0+4"}, std::nullopt},
        {"C\tF\tG7\t", nullptr, {"0:C 0+4", "1:F 0+4", "2:G7 0+4", "3:G7 0+4"}, std::nullopt},
        // Enter after Tab opens the copy's editor as before.
        {"C\t\nF\n", nullptr, {"0:C 0+4", "1:F 0+4"}, std::nullopt},
        // Tab twice keeps the copy as it is and copies it on.
        {"am\t\tDm\n", nullptr, {"0:Am 0+4", "1:Am 0+4", "2:Dm 0+4"}, std::nullopt},
        // Tab out of the empty slot moves it on, and typing goes on in its new place.
        {"\tBb\n", nullptr, {"1:Bb 0+4"}, std::nullopt},
        // Tab reaches the chord of the next bar, and the typed chord replaces it.
        {"C\tE7\tA\n", "Gm", {"0:C 0+4", "1:E7 0+4", "2:A 0+4"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Song fresh = song();
        for (size_t i = 0; i < fresh.bars.size(); ++i) {
            Bar empty = *fresh.bars[i];
            empty.chordBars.clear();
            fresh.bars.set(i, std::make_shared<const Bar>(std::move(empty)));
        }
        if (c.bar1) {
            Bar filled = *fresh.bars[1];
            filled.chordBars = {ChordBar{.startBeat = 0.0, .lengthBeats = 4.0, .chord = QString::fromLatin1(c.bar1)}};
            fresh.bars.set(1, std::make_shared<const Bar>(std::move(filled)));
        }
        state().replaceSong(fresh, std::nullopt);
        clock.flush();
        QTest::mouseClick(page.get(), Qt::LeftButton, {}, widgetAt(bar(0).chordRow()->rect.center()));
        // No frame passes before the first key either.
        typeInOneGo(QString::fromLatin1(c.keys));
        EXPECT_EQ(rowsOf(song(), 5), c.rows);
        EXPECT_EQ(page->chordInput().editingChord(), c.editing);
        clock.flush();
        EXPECT_EQ(page->chordInput().editingChord(), c.editing) << "nothing after the frame takes the editor away";
        if (c.editing)
            QTest::keyClick(editor(), Qt::Key_Escape);
        clock.flush();
    }
    // A chord selected otherwise leaves the letters to the sheet's own keys.
    state().setSingleSelection(0, 0);
    clock.flush();
    typeInOneGo(QStringLiteral("F"));
    EXPECT_FALSE(page->chordInput().editingChord());
    EXPECT_EQ(rowsOf(song(), 1), QStringList{"0:C 0+4"});
}

TEST_F(SheetPageChordsTest, AfterADialogsVeilIsClickedAwayTheNextClickOnASlotTakesTheTypedChord)
{
    activate();
    auto* dialog = new QvOverlayDialog(page.get(), true, {440, 24, {}});
    dialog->column()->addWidget(new QLabel(QStringLiteral("News"), dialog->card()));
    dialog->open();
    ASSERT_TRUE(QvOverlayDialog::anyOpen(page.get()));
    // The first click, beside the card, only closes the dialog: nothing under the veil gets it.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_FALSE(QvOverlayDialog::anyOpen(page.get()));
    EXPECT_FALSE(page->chordInput().editingChord());
    QTest::mouseClick(page.get(), Qt::LeftButton, {}, widgetAt(bar(0).chordRow()->rect.center()));
    typeInOneGo(QStringLiteral("cmaj7\n"));
    EXPECT_EQ(rowsOf(song(), 2), QStringList{"0:Cmaj7 0+4"});
    EXPECT_FALSE(page->chordInput().editingChord());
    clock.flush();
}

TEST_F(SheetPageChordsTest, TheClipboardKeysCopyAndPasteSelectedChords)
{
    Song s = song();
    const auto bar = [](std::initializer_list<const char*> names) {
        Bar b;
        double at = 0.0;
        for (const char* n : names) {
            b.chordBars.push_back(ChordBar{.startBeat = at, .lengthBeats = 2.0, .chord = QString::fromLatin1(n)});
            at += 2.0;
        }
        return std::make_shared<const Bar>(std::move(b));
    };
    s.bars.set(0, bar({"Dm7", "G7"}));
    s.bars.set(1, bar({"Cmaj7", "A7"}));
    s.bars.set(2, bar({"E", "E"}));
    s.bars.set(3, bar({"E", "E"}));
    state().replaceSong(s, std::nullopt);
    clock.flush();
    state().setSingleSelection(0, 0);
    for (const ChordRef r : {ChordRef{0, 1}, ChordRef{1, 0}, ChordRef{1, 1}})
        state().toggleSelection(r.bar, r.chord);
    clock.flush();
    QTest::keyClick(page.get(), Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(ablage.akkorde().size(), 4u);

    state().setSingleSelection(2, 0);
    for (const ChordRef r : {ChordRef{2, 1}, ChordRef{3, 0}, ChordRef{3, 1}})
        state().toggleSelection(r.bar, r.chord);
    clock.flush();
    QTest::keyClick(page.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(rowsOf(song(), 4), (QStringList{"0:Dm7 0+2", "0:G7 2+2", "1:Cmaj7 0+2", "1:A7 2+2", "2:Dm7 0+2",
                                              "2:G7 2+2", "3:Cmaj7 0+2", "3:A7 2+2"}));
    EXPECT_EQ(state().history().undoStack().size(), 1u);
}

TEST_F(SheetPageChordsTest, AChordTextBlockIsDrawnSelectedByAClickAndDeletingItGivesTheChordBack)
{
    Song s = song();
    Bar b;
    b.chordBars = {ChordBar{.startBeat = 0.0, .lengthBeats = 4.0, .chord = QStringLiteral("Am7")}};
    s.bars.set(1, std::make_shared<const Bar>(std::move(b)));
    state().replaceSong(s, std::nullopt);
    clock.flush();
    state().chordNotes().hideAndMakeTextblocks({{1, 0}});
    clock.flush();
    ASSERT_EQ(page->page().freeTexts().size(), 1u);
    const QRectF box = page->page().freeTexts()[0].box;
    QTest::mouseClick(page.get(), Qt::LeftButton, {}, widgetAt(box.center()));
    ASSERT_TRUE(state().selection().selectedFreeTextId);
    EXPECT_TRUE(page->page().freeTexts()[0].selected) << "drawn in its selected look";
    QTest::keyClick(page.get(), Qt::Key_Delete);
    EXPECT_TRUE(song().freeTexts.empty());
    EXPECT_FALSE(song().bars[1]->chordBars[0].hideInPrintMode);
    EXPECT_TRUE(page->page().freeTexts().empty());
}

TEST_F(SheetPageChordsTest, InNoteEditModeAStaffClickPlacesAHeardNoteThatUndoTakesBack)
{
    tab->noteEditModeController.activate();
    clock.flush();
    const BarElement& b = bar(0);
    ASSERT_TRUE(b.noteRow());
    const QRectF staff = b.geometry().staff;
    const QPoint at = widgetAt(QPointF(staff.left() + staff.width() * 0.3, staff.top() + b.noteRow()->lineY));
    QTest::mouseMove(page.get(), at);
    QTest::mouseClick(page.get(), Qt::LeftButton, {}, at);
    clock.advance(std::chrono::milliseconds(QApplication::doubleClickInterval()));
    ASSERT_EQ(song().bars[0]->notes.size(), 1u);
    EXPECT_EQ(song().bars[0]->notes[0].pitchMidi, 71) << "the middle line";
    EXPECT_EQ(engine.previewedKeys, std::vector<int>{71});
    EXPECT_TRUE(bar(0).noteRow()->staffAnchors.size() == 1u) << "the bar shows it";

    page->state().undo();
    EXPECT_TRUE(song().bars[0]->notes.empty());
}

}  // namespace

}  // namespace sheet_page_chords_test
