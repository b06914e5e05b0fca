#include "main_window_rig.h"

#include "app/sheet/sheet_page.h"
#include "model/form_rules.h"
#include "sheet/input/pre_extension_drag.h"
#include "sheet/layout/sheet_layout.h"
#include "sheet/paint/bar_element.h"
#include "sheet/paint/chord_row_view.h"
#include "sheet/paint/line_element.h"
#include "sheet/paint/page_element.h"
#include "sheet/paint/tail_painter.h"
#include "sheet/state/selection_model.h"
#include "support/bundled_fonts.h"
#include "support/qstring_printer.h"

#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// A band that rests for four bars and comes in early, in the rest's last bar: the bars made one
// multi-bar rest with P, the chord after them typed and made to sound early with Ctrl+A, its tail
// clicked and its handle dragged, through the real window. The song is read after every step. Once
// the chord sounds early the rest's last bar is no bar of silence: the rest gives it up and reads 3,
// and the tail stands at the end of that bar, before the chord.
namespace early_chord_after_rest_flow_test {

namespace {

struct Row {
    const char* name;
    int restFirst;  // four bars' rest from here; the chord stands in the bar after it
    bool endsLine;  // the rest of four bars ends its line, the chord opens the next
};

void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

class EarlyChordAfterRestFlow : public ::testing::TestWithParam<Row>, protected MainWindowRig {
protected:
    static void SetUpTestSuite() { loadBundledFonts(); }

    int head() const { return GetParam().restFirst; }
    int chordBar() const { return GetParam().restFirst + 4; }
    const Song& song() { return sheet().state().song(); }
    void expectSong(const char* step, std::optional<int> rest, double early)
    {
        SCOPED_TRACE(step);
        ASSERT_EQ(song().bars.size(), 12u);
        EXPECT_EQ(song().bars[size_t(head())]->multiRestCount, rest);
        const std::vector<ChordBar>& chords = song().bars[size_t(chordBar())]->chordBars;
        ASSERT_EQ(chords.size(), 1u);
        EXPECT_EQ(chords[0].chord, QStringLiteral("F"));
        EXPECT_DOUBLE_EQ(chords[0].startBeat, 0.0);
        EXPECT_DOUBLE_EQ(chords[0].preExtension, early);
        EXPECT_TRUE(formFlaws(song()).empty());
    }
    // The bar the rest gave up, where the chord sounds early.
    int givenUp() const { return chordBar() - 1; }
    // The drawn tail that lies over the bar the rest gave up.
    std::optional<tail_painter::TailPiece> tailBeforeTheChord()
    {
        const LineElement& line = *sheet().page().line(sheet().page().layout().bar(givenUp())->line);
        for (const tail_painter::TailPiece& t : tail_painter::piecesOf(line, false))
            if (t.drawn && t.barBefore == givenUp())
                return t;
        return std::nullopt;
    }
    // The rest of three bars and the bar it gave up, a slot of its own with the chord's tail at its
    // end, selected or not.
    void expectTailInTheBarGivenUp(const char* step, bool selected)
    {
        SCOPED_TRACE(step);
        const SheetLayout& layout = sheet().page().layout();
        EXPECT_EQ(layout.bar(head())->slotSpan, 3);
        EXPECT_EQ(layout.bar(givenUp())->slotSpan, 1);
        const std::optional<tail_painter::TailPiece> t = tailBeforeTheChord();
        ASSERT_TRUE(t.has_value()) << "a tail at the end of the bar the rest gave up";
        EXPECT_EQ(t->bar, chordBar());
        const bool crossLine = layout.bar(givenUp())->line != layout.bar(chordBar())->line;
        EXPECT_EQ(t->crossLine, crossLine);
        EXPECT_EQ(t->name, QStringLiteral("^F"));
        EXPECT_DOUBLE_EQ(t->beam.right(), sheet().page().barElement(givenUp())->geometry().inner.right());
        EXPECT_EQ(t->selected, selected && !crossLine) << "the stripe at a line's end is never lit";
    }
};

}  // namespace

TEST_P(EarlyChordAfterRestFlow, TheRestGivesUpTheBarItsChordSoundsEarlyInWhereTheTailIsClickedAndDragged)
{
    click(sheet().page().barElement(chordBar())->chordRow()->rect.center());
    key(Qt::Key_F, Qt::NoModifier, QStringLiteral("F"));
    key(Qt::Key_Return);
    settle();
    expectSong("the chord typed", std::nullopt, 0.0);

    clickWindow(lowInBar(head()), Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
    clickWindow(lowInBar(head() + 3), Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
    key(Qt::Key_P, Qt::NoModifier, QStringLiteral("p"));
    settle();
    expectSong("the rest made", 4, 0.0);
    const SheetLayout& layout = sheet().page().layout();
    ASSERT_EQ(layout.bar(head())->slotSpan, 4);
    ASSERT_EQ(layout.bar(chordBar())->line != layout.bar(head())->line, GetParam().endsLine);

    // Ctrl+A twice: an eighth of the bar, half a beat, in the rest's last bar.
    const ChordRowSegmentView* chord = sheet().page().barElement(chordBar())->chordRow()->chordView(0);
    ASSERT_NE(chord, nullptr);
    click(chord->rect.center());
    shortcut(Qt::Key_A, Qt::ControlModifier);
    shortcut(Qt::Key_A, Qt::ControlModifier);
    settle();
    expectSong("the chord sounding early", 3, 0.125);
    key(Qt::Key_Escape);
    settle();
    ASSERT_TRUE(sheet().state().selection().selectedChords.empty());
    expectTailInTheBarGivenUp("the chord sounding early", false);

    // A click on the tail selects the chord after the rest, not the bar before it.
    const std::optional<tail_painter::TailPiece> tail = tailBeforeTheChord();
    ASSERT_TRUE(tail.has_value());
    click(tail->beam.center());
    EXPECT_TRUE(sheet().state().selection().isOnly(ChordRef{chordBar(), 0}));
    expectSong("the tail clicked", 3, 0.125);
    expectTailInTheBarGivenUp("the tail clicked", true);
    if (tail->crossLine)
        return;  // the stripe at a line's end has no handle

    // Its handle, at the tail's left end, dragged one beat further left: a beat and a half early.
    const std::optional<PreExtensionDrag::Handle> handle =
        PreExtensionDrag::handleAt(sheet().page(), QPointF(tail->beam.left() + 2.0, tail->beam.center().y()));
    ASSERT_TRUE(handle.has_value());
    EXPECT_EQ(handle->bar, chordBar());
    const QPoint grip = windowPoint(handle->handleRect().center());
    const QPoint to = grip - QPoint(int(std::lround(handle->pxPerBeat)), 0);
    QTest::mouseMove(window.windowHandle(), grip);
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, grip);
    QTest::mouseMove(window.windowHandle(), to);
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, to);
    settle();
    expectSong("the handle dragged", 3, 0.375);
    expectTailInTheBarGivenUp("the handle dragged", true);
    const std::optional<tail_painter::TailPiece> longer = tailBeforeTheChord();
    ASSERT_TRUE(longer.has_value());
    EXPECT_NEAR(longer->beam.width(), tail->beam.width() + handle->pxPerBeat, 1.0);
}

// A new song holds four slots a line: a rest of bars 0 to 3 leaves bar 4 in its line, one of bars 3 to
// 6 ends the first line, and bar 7 opens the second; given up, bar 6 opens the second line before it.
std::string rowName(const ::testing::TestParamInfo<Row>& info)
{
    return info.param.endsLine ? "RestEndingItsLine" : "RestInsideItsLine";
}

INSTANTIATE_TEST_SUITE_P(Rows, EarlyChordAfterRestFlow,
                         ::testing::Values(Row{"a rest inside its line", 0, false},
                                           Row{"a rest ending its line", 3, true}),
                         rowName);

}  // namespace early_chord_after_rest_flow_test
