#include "sheet/state/page_sheet_fixture.h"

#include "sheet/input/page_input_port.h"
#include "support/song_form_builder.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace marker_gestures_test {

namespace {

using namespace sheet_test;
using song_form_test::formSong;

// The gestures of the marker glyphs as the sheet's view hands them on: through the input port,
// on the first of three screen lines measured at 294 px a bar.
class MarkerGesturesTest : public PageSheetFixture {
protected:
    PageSheetState& startForm(const char* tokens)
    {
        geometry.lines[0].bars = LineBarGeometry{294.0, 0.0, {0.0, 294.0, 588.0, 882.0, 1176.0}};
        startWith(std::make_shared<const Song>(formSong(tokens)));
        port = std::make_unique<PageInputPort>(*page);
        return *page;
    }
    const Bar& bar(int i) const { return *page->song().bars[static_cast<size_t>(i)]; }
    size_t undoDepth() const { return page->history().undoStack().size(); }
    std::optional<MarkerRef> selected() const { return page->selection().selectedMarker; }
    std::optional<MarkerRef> hovered() const { return page->placing().hoveredMarker.get(); }

    std::unique_ptr<PageInputPort> port;
};

}  // namespace

TEST_F(MarkerGesturesTest, ATapSelectsTheMarkerAloneAndHoverFollowsThePointer)
{
    startForm(". S+F S . c=Am7 . . .");
    page->handleSelectionRequest(4, 0, SelectionMode::single);
    ASSERT_FALSE(page->selection().selectedChords.empty());
    focusLog.clear();
    port->markerSelect(1, MarkerKind::fine);
    EXPECT_EQ(selected(), (MarkerRef{1, MarkerKind::fine}));
    EXPECT_TRUE(page->selection().selectedChords.empty());
    EXPECT_EQ(focusLog, QStringList{QStringLiteral("request")});

    // Leaving a glyph clears the hover only when it is still that glyph's.
    page->songForm().setHoveredMarker(1, MarkerKind::segno, true);
    page->songForm().setHoveredMarker(2, MarkerKind::segno, true);
    page->songForm().setHoveredMarker(1, MarkerKind::segno, false);
    EXPECT_EQ(hovered(), (MarkerRef{2, MarkerKind::segno}));
    page->songForm().setHoveredMarker(2, MarkerKind::segno, false);
    EXPECT_EQ(hovered(), std::nullopt);
    // The selection stays through the hovering.
    EXPECT_EQ(selected(), (MarkerRef{1, MarkerKind::fine}));
    EXPECT_EQ(undoDepth(), 0u);
}

TEST_F(MarkerGesturesTest, TheMenuDeleteRemovesTheMarkerInOneUndoStep)
{
    struct Case {
        const char* tokens;
        MarkerKind kind;
        std::function<bool(const Bar&)> present;
    };
    const Case cases[] = {
        {". S+C . .", MarkerKind::coda, [](const Bar& b) { return b.codaMarker; }},
        {". S+F . .", MarkerKind::fine, [](const Bar& b) { return b.fineMarker; }},
        {". DSC . .", MarkerKind::dalSegnoCoda, [](const Bar& b) { return b.jumpInstruction.has_value(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tokens);
        startForm(c.tokens);
        menus.opened.clear();
        menus.markerMenus.clear();
        port->markerContextMenu(1, c.kind, QPointF(400, 120));
        // The menu opens on the marker, selected, at the press.
        ASSERT_EQ(menus.markerMenus.size(), 1u);
        EXPECT_EQ(menus.positions.back(), QPointF(400, 120));
        EXPECT_EQ(selected(), (MarkerRef{1, c.kind}));
        focusLog.clear();
        menus.markerMenus.back().complete(true);
        scheduler.flush();
        EXPECT_FALSE(c.present(bar(1)));
        EXPECT_TRUE(bar(1).segnoMarker || c.kind == MarkerKind::dalSegnoCoda);
        EXPECT_EQ(selected(), std::nullopt);
        EXPECT_EQ(undoDepth(), 1u);
        EXPECT_EQ(focusLog.back(), QStringLiteral("request"));
        page->undo();
        EXPECT_TRUE(c.present(bar(1)));
    }
}

TEST_F(MarkerGesturesTest, TheMenuClosedWithoutChoiceChangesNothingAndABarOutsideOpensNone)
{
    startForm(". S . .");
    port->markerContextMenu(1, MarkerKind::segno, QPointF(10, 10));
    ASSERT_EQ(menus.markerMenus.size(), 1u);
    menus.closeAll();
    scheduler.flush();
    EXPECT_TRUE(bar(1).segnoMarker);
    EXPECT_EQ(selected(), (MarkerRef{1, MarkerKind::segno}));
    EXPECT_EQ(undoDepth(), 0u);

    port->markerContextMenu(9, MarkerKind::segno, QPointF(10, 10));
    port->markerContextMenu(-1, MarkerKind::segno, QPointF(10, 10));
    EXPECT_EQ(menus.markerMenus.size(), 1u);
}

TEST_F(MarkerGesturesTest, ADragIsOneUndoStepAndAHeldGlyphNone)
{
    startForm(". S . .");
    port->markerDragStart(1, MarkerKind::segno);
    EXPECT_TRUE(page->placing().markerDragging);
    EXPECT_EQ(selected(), (MarkerRef{1, MarkerKind::segno}));
    port->markerDragUpdate(1, MarkerKind::segno, QPointF(5, 3));
    port->markerDragUpdate(1, MarkerKind::segno, QPointF(7, -1));
    port->markerDragEnd(1, MarkerKind::segno);
    EXPECT_FALSE(page->placing().markerDragging);
    EXPECT_EQ(bar(1).segnoOffset, (Offset{12.0, 2.0}));
    EXPECT_EQ(undoDepth(), 1u);
    page->undo();
    EXPECT_EQ(bar(1).segnoOffset, std::nullopt);
    EXPECT_EQ(undoDepth(), 0u);

    // Held without moving (or moved only against its limit), then let go: no step, no dirty document.
    tab.songInfoBus.setDirty(false);
    port->markerDragStart(1, MarkerKind::segno);
    port->markerDragUpdate(1, MarkerKind::segno, QPointF(0, 0));
    port->markerDragEnd(1, MarkerKind::segno);
    // An end that no start came before (a quick click) is nothing.
    port->markerDragEnd(1, MarkerKind::segno);
    EXPECT_EQ(undoDepth(), 0u);
    EXPECT_FALSE(tab.songInfoBus.dirty());
}

TEST_F(MarkerGesturesTest, ADraggedFineStaysInsideTheLineAndOnTheSheet)
{
    // The fine of the line's last bar stands at 1176 - 44 = 1132, its top 21 - 10 below the line's top 32.
    startForm(". . . F");
    port->markerDragStart(3, MarkerKind::fine);
    port->markerDragUpdate(3, MarkerKind::fine, QPointF(100000.0, -100000.0));
    port->markerDragEnd(3, MarkerKind::fine);
    // Its left stops 20 before the line's end, its top at the sheet's top.
    EXPECT_EQ(bar(3).fineOffset, (Offset{1156.0 - 1132.0, -43.0}));

    // Down and to the line's start: 14 above the bar row's bottom (17 + 82 - 14 - 11), and over the
    // first bar, whose fine it becomes (its own place there is 294 - 44 = 250).
    port->markerDragStart(3, MarkerKind::fine);
    port->markerDragUpdate(3, MarkerKind::fine, QPointF(-100000.0, 100000.0));
    port->markerDragEnd(3, MarkerKind::fine);
    EXPECT_FALSE(bar(3).fineMarker);
    ASSERT_TRUE(bar(0).fineMarker);
    EXPECT_EQ(bar(0).fineOffset, (Offset{-250.0, 74.0}));
    EXPECT_EQ(selected(), (MarkerRef{0, MarkerKind::fine}));
    EXPECT_EQ(undoDepth(), 2u);
}

}  // namespace marker_gestures_test
