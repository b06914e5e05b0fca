#include "sheet/input/sheet_pointer.h"

#include "sheet/state/page_sheet_fixture.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace sheet_pointer_test {

using namespace sheet_test;

namespace {

// Screen geometry of threeScreenLines: bar rows at 49, 185 and 321, 82 high; bars 294 wide from
// x = 88. Bar 1 is in the middle of the first row at (88 + 294 + 147, 90).
const QPointF kBar1(529.0, 90.0);
const QPointF kBar2(823.0, 90.0);
const QPointF kBar6(823.0, 226.0);
// Paper between the first and the second bar row, under no bar.
const QPointF kBetweenRows(400.0, 150.0);

class SheetPointerTest : public PageSheetFixture {
protected:
    SheetPointer& pointer()
    {
        if (!pointer_)
            pointer_ = std::make_unique<SheetPointer>(*page);
        return *pointer_;
    }
    // Sheet and widget pixels are the same here (zoom 1).
    void press(QPointF at, SheetPointer::Button b = SheetPointer::Button::primary) { pointer().press(b, at, at, at); }
    void moveTo(QPointF at) { pointer().move(at, at, at); }

    std::unique_ptr<SheetPointer> pointer_;
};

TEST_F(SheetPointerTest, AClickWithoutMovementIsATapThatClearsTheSelection)
{
    startWith(songWithChords(12));
    page->setSingleSelection(1, 0);
    focusLog.clear();
    press(kBar1);
    // A wobble within the slop is still a tap.
    moveTo(kBar1 + QPointF(SheetPointer::kSlop, 0.0));
    EXPECT_FALSE(pointer().dragging());
    pointer().release();
    EXPECT_TRUE(page->selection().selectedChords.empty());
    EXPECT_TRUE(page->selection().selectedBars.empty());
    EXPECT_EQ(focusLog, QStringList{QStringLiteral("request")});
    EXPECT_TRUE(menus.opened.isEmpty());
}

TEST_F(SheetPointerTest, ADragThatBeginsOnABarSelectsTheBarsItCrosses)
{
    startWith(songWithChords(12));
    press(kBar1);
    moveTo(kBar1 + QPointF(SheetPointer::kSlop + 1.0, 0.0));
    EXPECT_TRUE(pointer().dragging());
    EXPECT_EQ(page->selection().selectedBars, (std::set<int>{1}));
    moveTo(kBar6);
    EXPECT_EQ(page->selection().selectedBars, (std::set<int>{1, 2, 3, 4, 5, 6}));
    pointer().release();
    scheduler.flush();
    EXPECT_EQ(page->selection().selectedBars, (std::set<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(menus.opened, QStringList{QStringLiteral("bar 1")});
}

TEST_F(SheetPointerTest, ARubberbandFromEmptyPaperAndItsCancel)
{
    startWith(songWithChords(12));
    press(kBetweenRows);
    moveTo(kBar2);
    ASSERT_TRUE(page->rubberbandRect());
    EXPECT_EQ(*page->rubberbandRect(), QRectF(kBetweenRows, kBar2).normalized());
    // The rectangle reaches below the first chord rows: it takes bars 1 and 2.
    EXPECT_EQ(page->selection().selectedBars, (std::set<int>{1, 2}));
    pointer().cancel();
    EXPECT_FALSE(page->rubberbandRect());
    EXPECT_TRUE(page->selection().selectedBars.empty());
    // The release after a cancel is no tap.
    pointer().release();
    EXPECT_TRUE(menus.opened.isEmpty());
}

TEST_F(SheetPointerTest, ATapATapDownHandlerTookOnlyResetsTheFlag)
{
    Song song = *songWithChords(12);
    song.bars.set(1, song.bars[1]->copyShared({.endBarline = Barline::repeatEnd}));
    startWith(std::make_shared<const Song>(song));
    page->toggleSelection(5, 0);
    // On the right edge of bar 1 with its repeat-end barline.
    press(QPointF(88.0 + 2 * 294.0 - 4.0, 90.0));
    pointer().release();
    EXPECT_EQ(page->selection().selectedBarline, 1);
    EXPECT_FALSE(page->pointer().tapConsumed);
    // Selecting the barline let the chord go; the tap that followed cleared nothing more.
    EXPECT_TRUE(page->selection().selectedChords.empty());
    press(kBar2);
    pointer().release();
    EXPECT_FALSE(page->selection().selectedBarline);
}

TEST_F(SheetPointerTest, TheBarClickLayerTakesPressesWhileControlAndShiftAreHeld)
{
    startWith(songWithChords(12));
    keyboard.press(Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(page->pointer().barClickModifiersHeld.get());
    press(kBar1);
    press(kBar6);
    EXPECT_EQ(page->selection().selectedBars, (std::set<int>{1, 2, 3, 4, 5, 6}));
    // The layer's presses start no drag and make no tap.
    moveTo(kBetweenRows);
    pointer().release();
    EXPECT_FALSE(page->rubberbandRect());
    EXPECT_EQ(page->selection().selectedBars, (std::set<int>{1, 2, 3, 4, 5, 6}));
    // A secondary click selects like a click and then opens the bar menu on the new selection.
    keyboard.press(Qt::ControlModifier | Qt::ShiftModifier);
    press(kBar2, SheetPointer::Button::secondary);
    EXPECT_EQ(menus.opened, QStringList{QStringLiteral("bar 2")});

    // In cut mode the layer is not there: the press is an ordinary tap down.
    tab.cutModeController.setActive(true);
    press(kBar1);
    pointer().release();
    EXPECT_TRUE(page->selection().selectedBars.empty());
}

// The platform's answer is set against each stroke here: the layer follows the strokes alone, since
// asking the display server would put a round trip between every modifier key and its frame.
TEST_F(SheetPointerTest, TheStrokesAloneArmTheBarClickLayerAModifierKeyDecidingItsOwnFlag)
{
    startWith(songWithChords(12));
    const auto strike = [this](int key, Qt::KeyboardModifiers modifiers, KeyPhase phase = KeyPhase::down) {
        KeyStroke stroke;
        stroke.key = key;
        stroke.modifiers = modifiers;
        stroke.phase = phase;
        const auto handlers = keyboard.handlers;
        for (const auto& [id, handler] : handlers)
            handler(stroke);
    };
    const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::ShiftModifier;
    struct Step {
        int key;
        Qt::KeyboardModifiers modifiers;
        KeyPhase phase;
        bool platformSaysBoth;
        bool armed;
    };
    const Step steps[] = {
        // A letter struck with both held arms the layer, whatever the platform says.
        {Qt::Key_A, both, KeyPhase::down, false, true},
        {Qt::Key_A, Qt::NoModifier, KeyPhase::down, true, false},
        // With Alt as well the layer stays off.
        {Qt::Key_A, both | Qt::AltModifier, KeyPhase::down, true, false},
        // Shift's own press reports only Control, from before it: Shift going down is the other.
        {Qt::Key_Shift, Qt::ControlModifier, KeyPhase::down, false, true},
        // Shift let go while Control is held leaves the layer as it was; Control's own release still
        // reports Control, and after it nothing is held.
        {Qt::Key_Shift, both, KeyPhase::up, false, true},
        {Qt::Key_Control, Qt::ControlModifier, KeyPhase::up, true, false},
        // Control pressed while Shift is held.
        {Qt::Key_Control, Qt::ShiftModifier, KeyPhase::down, false, true},
    };
    for (const Step& step : steps) {
        keyboard.control = keyboard.shift = step.platformSaysBoth;
        strike(step.key, step.modifiers, step.phase);
        EXPECT_EQ(page->pointer().barClickModifiersHeld.get(), step.armed)
            << "key " << step.key << " modifiers " << step.modifiers.toInt() << " up " << (step.phase == KeyPhase::up);
    }
}

TEST_F(SheetPointerTest, ARightClickBelowTheLastLineOpensTheEndMenu)
{
    startWith(songWithChords(12));
    press(QPointF(400.0, 900.0), SheetPointer::Button::secondary);
    EXPECT_EQ(menus.opened, QStringList{QStringLiteral("end")});
    // A secondary press is no tap: nothing to release.
    EXPECT_FALSE(pointer().pressed());
}

}  // namespace

}  // namespace sheet_pointer_test
