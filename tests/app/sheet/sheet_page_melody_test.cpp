#include "sheet_page_rig.h"

#include "shell/note_edit_mode_controller.h"
#include "sheet/paint/compass_marks.h"
#include "support/bundled_fonts.h"
#include "theme/qv_colors.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace sheet_page_melody_test {

namespace {

// A melody typed into a tab's sheet page with the keys a user presses, and what the compass does
// with the pointer.
class SheetPageMelodyTest : public ::testing::Test, protected SheetPageRig {
protected:
    static void SetUpTestSuite() { loadBundledFonts(); }

    SheetPageMelodyTest() : SheetPageRig({.modus = SongModus::modeB, .withEngine = true}) {}

    void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(page.get(), Qt::Key(k), modifiers);
        clock.flush();
    }
    const Song& song() const { return page->state().song(); }
    bool noteEdit() const { return tab->noteEditModeController.active(); }
    QPoint staffOf(int bar) const { return widgetAt(page->page().barElement(bar)->geometry().staff.center()); }
};

TEST_F(SheetPageMelodyTest, KeysWriteAMelodyFromAnEmptySong)
{
    key(Qt::Key_K);
    ASSERT_TRUE(noteEdit());
    key(Qt::Key_Return);  // the cursor appears at the start of the first bar
    key(Qt::Key_Up);
    key(Qt::Key_8);
    key(Qt::Key_Return);
    key(Qt::Key_Period);
    QTest::keyClick(page.get(), '#');  // a sharp for the next note, at the cursor
    key(Qt::Key_Return);
    ASSERT_EQ(song().bars[0]->notes.size(), 2u);
    const Note& first = song().bars[0]->notes[0];
    const Note& second = song().bars[0]->notes[1];
    EXPECT_EQ(first.lengthBeats, 0.75);
    EXPECT_EQ(first.pitchMidi, 72);
    EXPECT_EQ(second.startBeat, 0.75);
    EXPECT_EQ(second.lengthBeats, 0.5);
    EXPECT_EQ(second.pitchMidi, 73);
    EXPECT_EQ(second.forcedAcc, 1);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(song().bars[0]->notes.size(), 1u);
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(song().bars[0]->notes.size(), 2u);
}

TEST_F(SheetPageMelodyTest, WhileTheKeysDriveTheCompassAStaffTakesAClickAndARightClickEndsIt)
{
    key(Qt::Key_K);
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    ASSERT_EQ(song().bars[0]->notes.size(), 1u);
    sendMouse(QEvent::MouseMove, staffOf(2), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(page->cursor().shape(), Qt::ArrowCursor) << "no preview stands in for the pointer";
    QTest::mouseClick(page.get(), Qt::LeftButton, {}, staffOf(2));
    clock.advance(std::chrono::seconds(1));  // a click acts once no second one can follow
    EXPECT_EQ(song().bars[2]->notes.size(), 1u) << "the staff took the click";
    EXPECT_EQ(song().bars[0]->notes.size(), 1u);
    EXPECT_TRUE(noteEdit());
    QTest::mouseClick(page.get(), Qt::RightButton, {}, staffOf(2));
    clock.flush();
    EXPECT_FALSE(noteEdit());
    EXPECT_FALSE(page->state().noteEntry().compassCursor);
    EXPECT_EQ(song().bars[2]->notes.size(), 1u);
}

TEST_F(SheetPageMelodyTest, BeforeTheFirstNoteTheGlyphFollowsThePointerInPlaceOfIt)
{
    key(Qt::Key_K);
    ASSERT_TRUE(page->state().melody().zeigtKompassGlyph());
    // Between the first two lines, on no staff.
    const QRectF first = page->layout().bar(0)->rect;
    const QPointF at(first.center().x(), page->layout().bar(4)->rect.top() - 20.0);
    sendMouse(QEvent::MouseMove, widgetAt(at), Qt::NoButton, Qt::NoButton);
    clock.flush();
    ASSERT_TRUE(page->state().noteEntry().compassGlyphPos);
    EXPECT_TRUE(page->state().noteEntry().staffHoverBars.empty());
    EXPECT_EQ(page->cursor().shape(), Qt::BlankCursor);
    const QImage shown = page->grab().toImage();
    const QPoint centre = widgetAt(*page->state().noteEntry().compassGlyphPos);
    const QColor c = shown.pixelColor(centre);
    const QColor accent = QvColors::accent();
    EXPECT_LE(std::abs(c.red() - accent.red()) + std::abs(c.green() - accent.green()) +
                  std::abs(c.blue() - accent.blue()),
              30)
        << "the glyph's middle in the accent colour";
}

}  // namespace

}  // namespace sheet_page_melody_test
