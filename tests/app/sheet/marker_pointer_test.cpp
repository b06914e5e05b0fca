#include "app/sheet/marker_pointer.h"

#include "sheet/paint/marker_glyphs.h"
#include "sheet_page_rig.h"
#include "support/bundled_fonts.h"
#include "widgets/popup_overlay.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace marker_pointer_test {

using namespace std::chrono_literals;

namespace {

// A sheet page whose bar 1 carries a segno and bar 2 a D.C., driven with the mouse.
class MarkerPointerTest : public ::testing::Test, protected SheetPageRig {
protected:
    static void SetUpTestSuite() { loadBundledFonts(); }

    MarkerPointerTest() : SheetPageRig({.language = AppLanguage::en})
    {
        Song s = state().song();
        s.bars.set(1, s.bars[1]->copyShared({.segnoMarker = true}));
        s.bars.set(2, s.bars[2]->copyShared({.jumpInstruction = JumpInstruction::dc}));
        state().replaceSong(s, std::nullopt);
        clock.advance(100ms);
    }

    const Bar& bar(int i) { return *state().song().bars[size_t(i)]; }
    QPoint glyphCentre(int b, MarkerKind kind)
    {
        const auto glyph = marker_glyphs::find(page->layout(), metrics, b, kind);
        EXPECT_TRUE(glyph.has_value());
        return glyph ? widgetAt(glyph->box.center()) : QPoint();
    }
    void hover(QPoint at)
    {
        sendMouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    }

    QFontTextMetrics metrics;
};

}  // namespace

TEST_F(MarkerPointerTest, AClickSelectsTheGlyphAndHoverTiesItToItsBar)
{
    const QPoint segno = glyphCentre(1, MarkerKind::segno);
    hover(segno);
    EXPECT_EQ(state().placing().hoveredMarker.get(), (MarkerRef{1, MarkerKind::segno}));
    EXPECT_EQ(page->cursor().shape(), Qt::OpenHandCursor);
    QTest::mouseClick(page.get(), Qt::LeftButton, {}, segno);
    EXPECT_EQ(state().selection().selectedMarker, (MarkerRef{1, MarkerKind::segno}));
    EXPECT_TRUE(state().selection().selectedBars.empty());
    EXPECT_FALSE(state().history().canUndo());
    // The jump text takes a click as well, but shows no line to its bar.
    const QPoint jump = glyphCentre(2, MarkerKind::daCapo);
    hover(jump);
    EXPECT_EQ(state().placing().hoveredMarker.get(), std::nullopt);
    QTest::mouseClick(page.get(), Qt::LeftButton, {}, jump);
    EXPECT_EQ(state().selection().selectedMarker, (MarkerRef{2, MarkerKind::daCapo}));
    // Off the glyphs the pointer is the sheet's again: a click on paper clears the selection.
    hover(widgetAt(QPointF(600.0, 1200.0)));
    EXPECT_NE(page->cursor().shape(), Qt::OpenHandCursor);
    QTest::mouseClick(page.get(), Qt::LeftButton, {}, widgetAt(QPointF(600.0, 1200.0)));
    EXPECT_EQ(state().selection().selectedMarker, std::nullopt);
}

TEST_F(MarkerPointerTest, TheMenuDeletesTheMarkerAndUndoBringsItBack)
{
    QTest::mouseClick(page.get(), Qt::RightButton, {}, glyphCentre(1, MarkerKind::segno));
    clock.flush();
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(state().selection().selectedMarker, (MarkerRef{1, MarkerKind::segno}));
    EXPECT_EQ(rowLabels().front(), QStringLiteral("Delete Segno"));
    chooseRow(0);
    EXPECT_FALSE(bar(1).segnoMarker);
    EXPECT_EQ(state().selection().selectedMarker, std::nullopt);
    QTest::keyClick(page.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(bar(1).segnoMarker);

    QTest::mouseClick(page.get(), Qt::RightButton, {}, glyphCentre(2, MarkerKind::daCapo));
    clock.flush();
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(rowLabels().front(), QStringLiteral("Delete D.C."));
    chooseRow(0);
    EXPECT_FALSE(bar(2).jumpInstruction.has_value());
}

// At half size a pointer moving 20 screen pixels moves the glyph 40 on the sheet; only a press held
// 100 ms drags, and the drag is one undo step.
TEST_F(MarkerPointerTest, ALongPressDragsTheGlyphInSheetUnits)
{
    place(0.5);
    const QPoint at = glyphCentre(1, MarkerKind::segno);
    QTest::mousePress(page.get(), Qt::LeftButton, {}, at);
    clock.advance(100ms);
    EXPECT_TRUE(state().placing().markerDragging);
    EXPECT_EQ(page->cursor().shape(), Qt::ClosedHandCursor);
    QTest::mouseMove(page.get(), at + QPoint(12, 0));
    QTest::mouseMove(page.get(), at + QPoint(20, 5));
    QTest::mouseRelease(page.get(), Qt::LeftButton, {}, at + QPoint(20, 5));
    EXPECT_FALSE(state().placing().markerDragging);
    EXPECT_TRUE(bar(1).segnoMarker);
    EXPECT_EQ(bar(1).segnoOffset, (Offset{40.0, 10.0}));
    EXPECT_EQ(state().history().undoStack().size(), 1u);
    EXPECT_TRUE(state().selection().selectedBars.empty());

    // A quick press that moves is neither a tap nor a drag, and no rubberband either.
    const QPoint moved = glyphCentre(1, MarkerKind::segno);
    QTest::mousePress(page.get(), Qt::LeftButton, {}, moved);
    QTest::mouseMove(page.get(), moved + QPoint(60, 0));
    QTest::mouseRelease(page.get(), Qt::LeftButton, {}, moved + QPoint(60, 0));
    clock.advance(200ms);
    EXPECT_EQ(bar(1).segnoOffset, (Offset{40.0, 10.0}));
    EXPECT_TRUE(state().selection().selectedBars.empty());
    EXPECT_EQ(state().history().undoStack().size(), 1u);
}

}  // namespace marker_pointer_test
