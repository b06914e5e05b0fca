/*
 * Checks what a drag, tap or click on the sheet selects, first in the bare rectangle rules and
 * then through a whole page. The numbers rest on one fake layout: three lines of four bars, each
 * bar 294 wide from x = 88, with rows 82 high at y = 49, 185 and 321. A page test drags with start
 * and update, then end or cancel, and reads the page's selection and the recorded menus. The menu
 * of a finished drag opens only when the scheduler is flushed, so those tests flush before they
 * look at the menus.
 */
#include "sheet/state/page_sheet_fixture.h"

#include "sheet/layout/rubberband.h"
#include "support/song_form_builder.h"

#include <optional>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace rubberband_test {

namespace {

using namespace sheet_test;

// The fresh song with other end barlines.
SongPtr withBarlines(std::initializer_list<std::pair<int, Barline>> barlines, Song song = initialDocument())
{
    // Bars are shared and constant, so a bar is replaced by a copy that differs only in its end
    // barline. Bars not listed keep the barline of the given song.
    for (const auto& [bar, barline] : barlines)
        song.bars.set(static_cast<size_t>(bar), song.bars[static_cast<size_t>(bar)]->copyShared({.endBarline = barline}));
    return std::make_shared<const Song>(std::move(song));
}

TEST(RubberbandRules, TooSmallToSelect)
{
    // The limit of 2 is inclusive and holds for width and height separately: a side of 50 does not
    // make up for one of 1.9.
    EXPECT_TRUE(rubberband::bigEnough(QRectF(0, 0, 2, 2)));
    EXPECT_FALSE(rubberband::bigEnough(QRectF(0, 0, 1.9, 50)));
    EXPECT_FALSE(rubberband::bigEnough(QRectF(0, 0, 50, 1.9)));
}

TEST(RubberbandRules, ChordRowsOnlyWhileTheRectangleStaysWithinTwelveBelowThem)
{
    const QRectF r(0, 40, 100, 56);  // bottom 96
    // The limit is inclusive: 84 + 12 is exactly the rectangle's bottom of 96. A bottom of 83.9
    // reaches only 95.9, and one such row is enough to refuse all of them; so is an empty list.
    EXPECT_TRUE(rubberband::marksOnlyBalken(r, {84.0, 90.0}));
    EXPECT_FALSE(rubberband::marksOnlyBalken(r, {84.0, 83.9}));
    EXPECT_FALSE(rubberband::marksOnlyBalken(r, {84.0, std::nullopt})) << "a chord row not laid out";
    EXPECT_FALSE(rubberband::marksOnlyBalken(r, {}));
}

TEST(RubberbandRules, ANarrowRectangleGrabsTheRepeatBarlinesItCrosses)
{
    // Bar 1 ends with a repeat end at x = 676; bar 3 closes line 0 with a repeat start, which is drawn at
    // the start of line 1 (x = 88).
    const SongPtr song = withBarlines({{1, Barline::repeatEnd}, {3, Barline::repeatStart}});
    const FakeSheetGeometry g = threeScreenLines();
    // Two kinds of "nothing" are kept apart here: an empty set is a grab that met no repeat sign,
    // as at x = 970 where bar 2 ends plainly, while nullopt means the rectangle is no grab at all.
    EXPECT_EQ(rubberband::wdhGrabForRect(*song, g, QRectF(670, 60, 10, 60)), std::set<int>{1});
    EXPECT_EQ(rubberband::wdhGrabForRect(*song, g, QRectF(80, 190, 15, 60)), std::set<int>{3});
    EXPECT_EQ(rubberband::wdhGrabForRect(*song, g, QRectF(960, 60, 20, 60)), std::set<int>{})
        << "a grab without repeat barlines takes none";
    // Half of 294 is 147, and a rectangle exactly that wide is already too wide.
    EXPECT_EQ(rubberband::wdhGrabForRect(*song, g, QRectF(600, 60, 147, 60)), std::nullopt) << "half a bar wide";
    // The centre is at y = 140, below the first row's end at 131 and above the second row's start
    // at 185.
    EXPECT_EQ(rubberband::wdhGrabForRect(*song, g, QRectF(670, 120, 10, 40)), std::nullopt)
        << "centre between the rows";
}

TEST(RubberbandRules, BarsTouchingTheRectangleEdgesIncluded)
{
    const Song song = initialDocument();
    const FakeSheetGeometry g = threeScreenLines();
    EXPECT_EQ(rubberband::findBarsInRect(song, g, QRectF(600, 131, 76, 54)), (std::set<int>{1, 2, 5, 6}));
    EXPECT_EQ(rubberband::findBarsInRect(song, g, QRectF(600, 132, 75.9, 52.9)), std::set<int>{});
}

TEST(RubberbandRules, TheBracketZoneIsTheVoltaStripAndSeventeenAboveTheRow)
{
    const Song song = initialDocument();
    FakeSheetGeometry g = threeScreenLines();
    // The zone runs from 65 − 16 − 17 = 32 down to the row's top at 65, both ends included. Bar 12
    // lies past the three lines of four and has no zone.
    g.lines[0] = FakeLine{.rowTop = 65, .aboveRow = 16, .volta = 16};
    EXPECT_FALSE(rubberband::isInBracketYZone(song, g, 1, {0, 31.9}));
    EXPECT_TRUE(rubberband::isInBracketYZone(song, g, 1, {0, 32}));
    EXPECT_TRUE(rubberband::isInBracketYZone(song, g, 1, {0, 65}));
    EXPECT_FALSE(rubberband::isInBracketYZone(song, g, 1, {0, 65.1}));
    EXPECT_FALSE(rubberband::isInBracketYZone(song, g, 12, {0, 40}));
}

class PageSheetRubberband : public PageSheetFixture {
protected:
    // Gives chord row bottoms of 84, 220 and 356 for the three lines. A drag that ends more than
    // 12 below them selects bars instead of chords.
    void SetUp() override
    {
        // Chord rows are 35 high at the top of each bar row.
        for (int bar = 0; bar < 12; ++bar)
            geometry.chordBottoms[bar] = 49 + 136 * (bar / 4) + 35;
    }
    // Leaves the drag open, so a test can look at the selection before it ends or cancels. The
    // window position is shifted by 1000 both ways, which shows whether a menu was placed by
    // window or by sheet coordinates.
    void drag(QPointF from, QPointF to)
    {
        page->onRubberbandStart(from, from + kWindow);
        page->onRubberbandUpdate(to, to + kWindow);
    }
    const SheetSelection& sel() const { return page->selection(); }

    const QPointF kWindow{1000, 1000};
};

TEST_F(PageSheetRubberband, DraggingAcrossThreeStavesSelectsTheBarsAndOpensTheirMenu)
{
    startWith(songWithChords(12, 2));
    // It starts left of the first bar at 88, so it draws a rectangle and not a range. Its bottom
    // 120 is past 84 + 12 = 96, so bars are taken, and 900 stops short of bar 3 at 970.
    drag({50, 100}, {900, 120});
    EXPECT_EQ(sel().selectedBars, (std::set<int>{0, 1, 2}));
    page->onRubberbandEnd();
    EXPECT_FALSE(page->rubberbandRect().has_value());
    EXPECT_TRUE(menus.opened.isEmpty()) << "after the frame";
    scheduler.flush();
    EXPECT_EQ(menus.opened, QStringList{"bar 0"});
    EXPECT_EQ(menus.positions.back(), QPointF(1900, 1120));
    EXPECT_TRUE(tab.hasBarSelection.get());
}

TEST_F(PageSheetRubberband, ACancelledDragGivesBackTheBarsItBeganWith)
{
    startWith(songWithChords(12, 2));
    keyboard.press(Qt::ControlModifier | Qt::ShiftModifier);
    page->onTaktKlick({800, 200});  // bar 6
    // The drag replaces bar 6 and does not add to it, although Control and Shift are still held;
    // only the cancel brings it back.
    drag({50, 100}, {900, 120});
    EXPECT_EQ(sel().selectedBars, (std::set<int>{0, 1, 2}));
    page->onRubberbandCancel();
    EXPECT_EQ(sel().selectedBars, std::set<int>{6});
    EXPECT_TRUE(page->rubberband().idle());
    scheduler.flush();
    EXPECT_TRUE(menus.opened.isEmpty());
}

TEST_F(PageSheetRubberband, StayingInTheChordRowsSelectsTheirChordsWithAGlowWhileDragging)
{
    startWith(songWithChords(12, 2));
    // The bottom 96 is the last value that still counts as the chord rows. The right edge 700
    // reaches into bar 2, which begins at 676, so three bars give two chords each.
    drag({50, 55}, {700, 96});
    EXPECT_TRUE(sel().balkenLeuchten);
    EXPECT_EQ(sel().selectedChords.size(), 6u);
    EXPECT_TRUE(sel().selectedBars.empty());
    page->onRubberbandEnd();
    EXPECT_FALSE(sel().balkenLeuchten);
    EXPECT_FALSE(page->selectionNotifier().get().balkenLeuchten());
    EXPECT_EQ(sel().primaryChord, (ChordRef{0, 0}));
    scheduler.flush();
    EXPECT_EQ(menus.opened, QStringList{"chord 0/0"});
}

TEST_F(PageSheetRubberband, ANarrowGrabTakesRepeatBarlinesAndOpensNoMenu)
{
    startWith(withBarlines({{1, Barline::repeatEnd}}));
    // Something is selected beforehand, so the empty sets below show that the grab clears it.
    page->setSingleSelection(3, 0);
    // From the gap above the row (no bar there) to below it: the centre lies in the row.
    drag({670, 40}, {680, 140});
    page->onRubberbandEnd();
    EXPECT_EQ(sel().selectedRepeatBarlines, std::set<int>{1});
    EXPECT_TRUE(sel().selectedChords.empty());
    EXPECT_TRUE(sel().selectedBars.empty());
    scheduler.flush();
    EXPECT_TRUE(menus.opened.isEmpty());
}

TEST_F(PageSheetRubberband, ADragFromABarSelectsARangeAndKeepsTheLastBarReached)
{
    startWith(songWithChords(12, 2));
    // This point lies inside bar 1, which becomes the fixed end of the range. Going right to bar 3
    // gives 1 to 3, going back to bar 0 gives 0 to 1.
    page->onRubberbandStart({500, 60}, {0, 0});
    EXPECT_EQ(sel().selectedBars, std::set<int>{1});
    page->onRubberbandUpdate({1100, 60}, {0, 0});
    EXPECT_EQ(sel().selectedBars, (std::set<int>{1, 2, 3}));
    page->onRubberbandUpdate({1100, 150}, {0, 0});
    EXPECT_EQ(sel().selectedBars, (std::set<int>{1, 2, 3})) << "between the lines";
    page->onRubberbandUpdate({100, 60}, {0, 0});
    EXPECT_EQ(sel().selectedBars, (std::set<int>{0, 1}));
    page->onRubberbandEnd();
    scheduler.flush();
    EXPECT_EQ(menus.opened, QStringList{"bar 0"});
}

TEST_F(PageSheetRubberband, ARectangleSmallerThanTwoByTwoSelectsNothing)
{
    startWith(songWithChords(12, 2));
    drag({50, 100}, {51.9, 101.9});
    page->onRubberbandEnd();
    EXPECT_TRUE(sel().selectedBars.empty());
    EXPECT_TRUE(sel().selectedChords.empty());
    scheduler.flush();
    EXPECT_TRUE(menus.opened.isEmpty());
}

TEST_F(PageSheetRubberband, NoDragWhileAChordIsResizedOrWithoutALayout)
{
    startWith(songWithChords(12, 2));
    page->setChordResizing(true);
    drag({50, 100}, {900, 120});
    EXPECT_TRUE(page->rubberband().idle());
    // Chord resizing is switched off first, so that only the absent layout can keep the second
    // drag from starting.
    page->setChordResizing(false);
    page->setGeometry(nullptr);
    drag({50, 100}, {900, 120});
    EXPECT_TRUE(page->rubberband().idle());
    EXPECT_TRUE(sel().selectedBars.empty());
}

TEST_F(PageSheetRubberband, TappingBarlinesAndVoltaBrackets)
{
    // Bar 4 opens a repeat at the end of its line's first bar; bar 11 ends with the final barline.
    startWith(withBarlines({{4, Barline::repeatStart}}));
    // 4 left of bar 11's right edge at 1264, in the third row.
    page->handleSheetTapDown({1260, 330});
    EXPECT_EQ(sel().selectedBarline, std::optional<int>(11));
    EXPECT_TRUE(page->pointer().tapConsumed);

    // Bar 4 ends at 382, so this tap is 8 inside bar 5 and still finds the barline of bar 4.
    page->handleSheetTapDown({390, 200});
    EXPECT_EQ(sel().selectedBarline, std::optional<int>(4)) << "the repeat start, from the next bar's left edge";

    page->setSelectedBarline(std::nullopt);
    page->handleSheetTapDown({200, 200});
    EXPECT_FALSE(sel().selectedBarline.has_value());

    Song withVolta = page->song();
    withVolta.voltaPairs = {VoltaPair(0, 0, 1, 1)};
    page->setSong(std::make_shared<const Song>(withVolta));
    // With this line the bracket zone is y 32 to 65, so the tap at 50 meets the bracket over bar
    // 1, where the second volta begins.
    geometry.lines[0] = FakeLine{.rowTop = 65, .aboveRow = 16, .volta = 16};
    page->handleSheetTapDown({500, 50});
    ASSERT_TRUE(sel().selectedVolta.has_value());
    EXPECT_EQ(sel().selectedVolta->volta2FirstBar(), 1);
    EXPECT_FALSE(sel().selectedBarline.has_value());
}

// A drag that begins on an end barline other than the plain one leaves it selected, at a bar's end as
// at the end of a multi-bar rest's slot, which ends with the barline of the rest's last bar.
TEST_F(PageSheetRubberband, ADragFromAnEndBarlineKeepsItSelected)
{
    struct Case {
        const char* name;
        const char* bars;
        std::optional<LineBarGeometry> line0;
        int barline;  // the bar whose end barline the drag begins on
    };
    // Either way the slot of bar 1 spans x 382 to 676 in line 0.
    const std::vector<Case> cases{
        {"a bar", ". :| . . . . . . . . . |]", std::nullopt, 1},
        // Bar 0, the rest of bars 1 to 3, bars 4 and 5.
        {"a rest", ". M3 . :| . . . . . . . |]", LineBarGeometry{294.0, 0.0, {0.0, 294.0, 588.0, 588.0, 588.0, 882.0, 1176.0}},
         3},
    };
    startWith(songWithChords(12, 2));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rest's whole width belongs to its first bar. Bars 2 and 3 repeat the edge 588 and
        // have no width, so 88 + 588 = 676 ends the slot of bar 1 while the barline there is that
        // of bar 3.
        geometry.lines[0].bars = c.line0;
        geometry.boxes[1] = QRectF(382, 49, 294, 82);
        page->setSong(std::make_shared<const Song>(song_form_test::formSong(c.bars)));
        page->setSelectedBarline(c.barline);
        page->onRubberbandStart({670, 100}, QPointF(670, 100) + kWindow);
        EXPECT_EQ(sel().selectedBarline, std::optional<int>(c.barline));
        // Ends the drag before the next case starts its own on the same page.
        page->onRubberbandCancel();
    }
}

TEST_F(PageSheetRubberband, DoubleTappingARepeatEndOpensItsCount)
{
    startWith(withBarlines({{1, Barline::repeatEnd}, {4, Barline::repeatStart}}));
    page->handleSheetDoubleTapDown({670, 60}, {7, 8});
    EXPECT_EQ(sel().selectedBarline, std::optional<int>(1));
    EXPECT_EQ(menus.opened, QStringList{"repeat count 1"});

    // 2 left of bar 4's end at 382, where the repeat start is stored.
    page->handleSheetDoubleTapDown({380, 200}, {7, 8});
    EXPECT_EQ(menus.opened.size(), 1) << "a repeat start has no count";
}

TEST_F(PageSheetRubberband, RightClicks)
{
    startWith(songWithChords(12, 2));
    // y = 500 is below the last row, which ends at 403, so the click meets no bar.
    page->onSheetRightClick({600, 500}, {1, 1});
    page->onSheetRightClick({800, 200}, {2, 2});
    EXPECT_EQ(sel().selectedBars, std::set<int>{6});
    EXPECT_EQ(menus.opened, (QStringList{"end", "bar 6"}));

    tab.noteEditModeController.activate();
    const Pending<Done> done = page->onSheetRightClick({800, 200}, {2, 2});
    EXPECT_TRUE(done.isComplete());
    EXPECT_FALSE(tab.noteEditModeController.active());
    EXPECT_EQ(menus.opened.size(), 2) << "in note-edit mode it only leaves the compass";

    // Built on the page's current song, so only the last barline changes.
    page->setSong(withBarlines({{11, Barline::finalDouble}}, page->song()));
    const Pending<Done> menu = page->onSheetRightClick({1260, 330}, {3, 3});
    EXPECT_EQ(menus.opened.back(), QStringLiteral("barline 11"));
    EXPECT_FALSE(menu.isComplete()) << "waits for the menu";
    menus.closeAll();
    EXPECT_TRUE(menu.isComplete());
}

TEST_F(PageSheetRubberband, ControlShiftClicksSelectFromTheAnchor)
{
    startWith(songWithChords(12, 2));
    keyboard.press(Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(page->pointer().barClickModifiersHeld.get());
    page->onTaktKlick({1100, 60});  // bar 3
    page->onTaktKlick({1100, 200});  // bar 7
    EXPECT_EQ(sel().selectedBars, (std::set<int>{3, 4, 5, 6, 7}));
    // The range is measured again from bar 3, so it shrinks; measured from the last click on bar 7
    // it would be 5 to 7.
    page->onTaktKlick({500, 200});  // bar 5
    EXPECT_EQ(sel().selectedBars, (std::set<int>{3, 4, 5})) << "the anchor stays at 3";

    keyboard.press(Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    page->onTaktKlick({100, 60});
    EXPECT_EQ(sel().selectedBars, (std::set<int>{3, 4, 5})) << "Alt held: the layer does nothing";
}

TEST_F(PageSheetRubberband, TheBarClickLayerFollowsControlAndShift)
{
    start();
    const Value<bool>& held = page->pointer().barClickModifiersHeld;
    keyboard.press(Qt::AltModifier);
    // Each press states the full set of keys now down. The layer needs both keys without Alt to
    // switch on, but once on it stays until both are released.
    keyboard.press(Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_FALSE(held.get()) << "Alt pressed first";
    keyboard.press(Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(held.get());
    keyboard.press(Qt::ControlModifier);
    EXPECT_TRUE(held.get()) << "one of the two released";
    keyboard.press(Qt::NoModifier);
    EXPECT_FALSE(held.get());
}

}  // namespace

}  // namespace rubberband_test
