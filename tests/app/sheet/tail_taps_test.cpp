#include "app/sheet/pre_extension_drag_view.h"
#include "sheet_page_rig.h"
#include "sheet/paint/tail_painter.h"

#include "base/fake_scheduler.h"
#include "base/status_overlay_controller.h"
#include "settings/app_settings_controller.h"
#include "shell/dokument_tab.h"
#include "shell/fake_document_ports.h"
#include "support/bundled_fonts.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace tail_taps_test {

using namespace std::chrono_literals;

namespace {

// A sheet page of lines of four bars: bar 1 leaves its last beat free for bar 2's chord, which
// starts a beat early; bar 4 opens the second line with a chord that starts a beat early too.
class TailTapsTest : public ::testing::Test, protected SheetPageRig {
protected:
    static void SetUpTestSuite() { loadBundledFonts(); }

    TailTapsTest() : SheetPageRig({.activate = true})
    {
        Song s = state().song();
        const auto chordIn = [&s](int bar, ChordBar c) {
            s.bars.set(size_t(bar), s.bars[size_t(bar)]->copyShared({.chordBars = std::vector<ChordBar>{c}}));
        };
        chordIn(1, ChordBar{.startBeat = 0.0, .lengthBeats = 3.0, .chord = "Dm"});
        chordIn(2, ChordBar{.startBeat = 0.0, .lengthBeats = 4.0, .chord = "C", .preExtension = 0.25});
        chordIn(4, ChordBar{.startBeat = 0.0, .lengthBeats = 4.0, .chord = "G", .preExtension = 0.25});
        state().replaceSong(s, std::nullopt);
        clock.advance(100ms);
    }

    std::vector<tail_painter::TailPiece> tails() const
    {
        return tail_painter::piecesOf(*page->page().line(0), false);
    }
    void click(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        sendMouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, modifiers);
        sendMouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, modifiers);
        clock.flush();
    }
    bool selected(int bar) const { return page->state().selection().selectedChords.contains(ChordRef{bar, 0}); }
};

TEST_F(TailTapsTest, ATapOnATailSelectsItsChordAndShiftOnTheLineEndsStripeExtendsTheSelection)
{
    const std::vector<tail_painter::TailPiece> pieces = tails();
    ASSERT_EQ(pieces.size(), 2u);
    const tail_painter::TailPiece& tail = pieces[0];
    const tail_painter::TailPiece& stripe = pieces[1];
    ASSERT_EQ(tail.bar, 2);
    ASSERT_TRUE(stripe.crossLine);

    // The middle of the beam, right of the handle: a pointing hand, and a tap selects.
    const QPoint onBeam = widgetAt(tail.beam.center() + QPointF(4.0, 0.0));
    sendMouse(QEvent::MouseMove, onBeam, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(page->cursor().shape(), Qt::PointingHandCursor);
    click(onBeam);
    EXPECT_TRUE(selected(2));
    EXPECT_EQ(state().selection().selectedChords.size(), 1u);
    EXPECT_EQ(state().selection().primaryChord, (ChordRef{2, 0}));

    // From bar 1's chord, Shift on the stripe at the end of bar 3 reaches bar 4's chord.
    state().handleSelectionRequest(1, 0, SelectionMode::single);
    click(widgetAt(stripe.beam.center()), Qt::ShiftModifier);
    EXPECT_TRUE(selected(1));
    EXPECT_TRUE(selected(2));
    EXPECT_TRUE(selected(4));
    EXPECT_EQ(state().selection().primaryChord, (ChordRef{1, 0}));

    // Without Shift the stripe selects only the next line's first chord.
    click(widgetAt(stripe.beam.center()));
    EXPECT_EQ(state().selection().selectedChords.size(), 1u);
    EXPECT_TRUE(selected(4));
}

TEST_F(TailTapsTest, TheHandleOnTheTailsLeftEndKeepsThePointer)
{
    state().handleSelectionRequest(1, 0, SelectionMode::single);
    const std::vector<tail_painter::TailPiece> pieces = tails();
    ASSERT_FALSE(pieces.empty());
    const QPoint grip = widgetAt(pieces[0].beam.topLeft() + QPointF(3.0, pieces[0].beam.height() / 2.0));
    sendMouse(QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(page->tailDrag().drag().dragging());
    sendMouse(QEvent::MouseButtonRelease, grip, Qt::LeftButton, Qt::NoButton);
    clock.flush();
    EXPECT_TRUE(selected(1));
    EXPECT_FALSE(selected(2));
}

}  // namespace

}  // namespace tail_taps_test
