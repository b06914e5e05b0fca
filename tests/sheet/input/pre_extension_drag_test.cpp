#include "sheet/state/page_sheet_fixture.h"

#include "base/fake_text_metrics.h"
#include "sheet/input/page_input_port.h"
#include "sheet/input/pre_extension_drag.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace pre_extension_drag_test {

namespace {

using namespace sheet_test;

// Eight bars in two lines of four. Bar 2's chord starts a beat early (its tail lies over the end of
// bar 1); bar 4 opens the second line with a tail that crosses the line end. Bar 1's chord leaves
// the last beat free for the tail.
class PreExtensionDragTest : public PageSheetFixture {
protected:
    PreExtensionDragTest()
    {
        Song song = *songWithChords(8);
        song.bars.set(1, barOf({chordAt(0.0, 3.0, QStringLiteral("C1"))}));
        for (int b : {2, 4}) {
            ChordBar c = song.bars[size_t(b)]->chordBars[0];
            c.preExtension = 0.25;
            song.bars.set(size_t(b), barOf({c}));
        }
        startWith(std::make_shared<const Song>(std::move(song)));
        lay();
        port.emplace(*page);
        drag.emplace(*port);
    }

    // The canvas lays the page out after every change.
    void lay()
    {
        PageElement::Update u;
        u.song = page->songPtr();
        u.settings = AppSettings::defaults();
        sheet.update(u);
    }
    double preExtension(int b) const { return page->song().bars[size_t(b)]->chordBars[0].preExtension; }
    size_t undoDepth() const { return page->history().undoStack().size(); }
    // The handle of bar 2's tail, found by its point in the middle.
    PreExtensionDrag::Handle handle() const
    {
        const BarGeometry& before = *sheet.layout().bar(1);
        for (double x = before.chordRow.center().x(); x < before.chordRow.right(); x += 1.0)
            if (auto h = PreExtensionDrag::handleAt(sheet, QPointF(x, before.chordRow.center().y())))
                return *h;
        ADD_FAILURE() << "no tail handle over bar 1";
        return {};
    }
    // A press on the handle at global x 500, moved by dx, let go.
    void dragBy(double dx)
    {
        const PreExtensionDrag::Handle h = handle();
        ASSERT_TRUE(drag->press(sheet, h.handleRect().center(), 500.0));
        drag->move(500.0 + dx);
        drag->release();
        lay();
    }

    FakeTextMetrics metrics;
    PageElement sheet{metrics};
    std::optional<PageInputPort> port;
    std::optional<PreExtensionDrag> drag;
};

TEST_F(PreExtensionDragTest, TheHandleIsTheLeftEightPixelsOfTheTailOverTheBarBefore)
{
    const PreExtensionDrag::Handle h = handle();
    EXPECT_EQ(h.bar, 2);
    EXPECT_DOUBLE_EQ(h.preExtension, 0.25);
    // The tail is one beat long and ends where bar 1's chord row ends.
    EXPECT_NEAR(h.tail.width(), h.pxPerBeat, 1e-9);
    EXPECT_NEAR(h.tail.right(), sheet.layout().bar(1)->chordRow.right() - 4.0, 1e-9);
    EXPECT_EQ(h.handleRect().width(), 8.0);

    const double y = h.tail.center().y();
    EXPECT_TRUE(PreExtensionDrag::handleAt(sheet, QPointF(h.tail.left() + 7.0, y)).has_value());
    EXPECT_FALSE(PreExtensionDrag::handleAt(sheet, QPointF(h.tail.left() + 9.0, y)).has_value());
    EXPECT_FALSE(PreExtensionDrag::handleAt(sheet, QPointF(h.tail.left() + 4.0, h.tail.top() - 2.0)).has_value());
    // Bar 4 opens its line: its tail crosses the line end and has no handle there.
    const BarGeometry& lineEnd = *sheet.layout().bar(3);
    for (double x = lineEnd.chordRow.left(); x < lineEnd.chordRow.right(); x += 1.0)
        ASSERT_FALSE(PreExtensionDrag::handleAt(sheet, QPointF(x, lineEnd.chordRow.center().y())).has_value()) << x;
}

TEST_F(PreExtensionDragTest, TheDragPreviewsTheSnappedTailAndWritesItOnceWhenLetGo)
{
    const PreExtensionDrag::Handle h = handle();
    const SongPtr before = page->songPtr();
    ASSERT_TRUE(drag->press(sheet, h.handleRect().center(), 500.0));
    // 1.5 beats to the left of a one-beat tail: 2.5 beats, a tie that goes to 3.
    EXPECT_TRUE(drag->move(500.0 - 1.5 * h.pxPerBeat));
    EXPECT_EQ(drag->previewFraction(), 0.75);
    ASSERT_TRUE(drag->previewTail().has_value());
    EXPECT_NEAR(drag->previewTail()->left(), h.tail.right() - 3.0 * h.pxPerBeat, 1e-9);
    // Nothing is written while the button is held.
    EXPECT_EQ(page->songPtr(), before);
    EXPECT_FALSE(tab.songInfoBus.dirty());
    drag->release();
    EXPECT_FALSE(drag->dragging());
    EXPECT_DOUBLE_EQ(preExtension(2), 0.75);
    EXPECT_EQ(undoDepth(), 1u) << "the gesture's one step";
    EXPECT_TRUE(tab.songInfoBus.dirty());
    page->undo();
    EXPECT_EQ(page->songPtr(), before);
}

TEST_F(PreExtensionDragTest, TheSnapReachesBothEndsOfTheTail)
{
    struct Case {
        double beats;  // pointer movement to the left, in beats of the tail
        double fraction;
    };
    // From one beat: right past 0.875 beats leaves less than 0.125 (no tail); 0.2 beats snap to half
    // a beat; far to the left stops at 4 beats.
    const Case cases[] = {{-0.9, 0.0}, {-0.8, 0.125}, {2.0, 0.75}, {10.0, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.beats);
        dragBy(-c.beats * handle().pxPerBeat);
        EXPECT_DOUBLE_EQ(preExtension(2), c.fraction);
        page->undo();
        lay();
        EXPECT_DOUBLE_EQ(preExtension(2), 0.25);
    }
}

TEST_F(PreExtensionDragTest, ACancelledOrUnchangedDragWritesNothing)
{
    const SongPtr before = page->songPtr();
    const PreExtensionDrag::Handle h = handle();
    ASSERT_TRUE(drag->press(sheet, h.handleRect().center(), 500.0));
    drag->move(500.0 - 2.0 * h.pxPerBeat);
    drag->cancel();
    drag->release();
    EXPECT_FALSE(drag->previewFraction().has_value());

    // A move that snaps back to the tail's own length.
    dragBy(-0.1 * h.pxPerBeat);
    EXPECT_EQ(page->songPtr(), before);
    EXPECT_FALSE(page->history().canUndo());
    // A press off the handle starts nothing.
    EXPECT_FALSE(drag->press(sheet, h.tail.center() + QPointF(8.0, 0.0), 500.0));
    EXPECT_FALSE(drag->dragging());
}

}  // namespace

}  // namespace pre_extension_drag_test
