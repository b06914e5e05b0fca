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

#include <QApplication>
#include <QLineEdit>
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
