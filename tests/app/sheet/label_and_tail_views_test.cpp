#include "app/sheet/form_popups_view.h"
#include "app/sheet/pre_extension_drag_view.h"
#include "app/sheet/section_label_editor_view.h"
#include "sheet_page_rig.h"

#include "base/fake_scheduler.h"
#include "base/status_overlay_controller.h"
#include "settings/app_settings_controller.h"
#include "shell/dokument_tab.h"
#include "shell/fake_document_ports.h"
#include "support/bundled_fonts.h"
#include "widgets/popup_overlay.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace label_and_tail_views_test {

using namespace std::chrono_literals;

namespace {

// A sheet page whose song has "Verse" over bar 0 and bar 2's chord starting a beat early, its tail
// over the free last beat of bar 1.
class LabelAndTailViewsTest : public ::testing::Test, protected SheetPageRig {
protected:
    static void SetUpTestSuite() { loadBundledFonts(); }

    LabelAndTailViewsTest() : SheetPageRig({.activate = true})
    {
        Song s = state().song();
        s.bars.set(0, s.bars[0]->copyShared({.sectionLabel = QStringLiteral("Verse")}));
        s.bars.set(1, s.bars[1]->copyShared({.chordBars = std::vector<ChordBar>{
                                               ChordBar{.startBeat = 0.0, .lengthBeats = 3.0, .chord = "Dm"}}}));
        s.bars.set(2, s.bars[2]->copyShared({.chordBars = std::vector<ChordBar>{ChordBar{
                                               .startBeat = 0.0, .lengthBeats = 4.0, .chord = "C", .preExtension = 0.25}}}));
        state().replaceSong(s, std::nullopt);
        clock.advance(100ms);
    }

    QLineEdit* field() { return page->labelEditor().field(); }
    size_t undoDepth() const { return page->state().history().undoStack().size(); }
    // A point inside the label of bar 0: 14 px right of the bar, 1 px below the line's top.
    QPoint onLabel() const
    {
        const LineGeometry& line = page->layout().line(0);
        return widgetAt(QPointF(line.barAreaLeft() + line.barLefts[0] + 20.0, line.top + 8.0));
    }
    void press(QPoint at) { sendMouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); }
    void moveTo(QPoint at, bool held) { sendMouse(QEvent::MouseMove, at, Qt::NoButton, held ? Qt::LeftButton : Qt::NoButton); }
    void release(QPoint at) { sendMouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }
    void openEditor()
    {
        press(onLabel());
        release(onLabel());
        // The tap selected the label; the sheet took the focus after the frame, before the second press.
        clock.flush();
        sendMouse(QEvent::MouseButtonDblClick, onLabel(), Qt::LeftButton, Qt::LeftButton);
        release(onLabel());
        clock.flush();
    }
};

TEST_F(LabelAndTailViewsTest, ADoubleClickOpensTheLabelsFieldAndEnterWritesOneUndoStep)
{
    const SongPtr before = state().songPtr();
    openEditor();
    EXPECT_EQ(state().placing().editingSection, 0);
    ASSERT_TRUE(field()->isVisible());
    EXPECT_EQ(field()->text(), QStringLiteral("Verse"));
    EXPECT_EQ(field()->selectedText(), QStringLiteral("Verse"));
    // The field lies over the label, in its own type at zoom 1.
    EXPECT_TRUE(field()->geometry().adjusted(-8, -4, 8, 4).contains(onLabel()));
    EXPECT_EQ(field()->font().pixelSize(), 12);
    EXPECT_TRUE(field()->font().italic());

    const int narrow = field()->width();
    QTest::keyClicks(field(), QStringLiteral("Pre-Chorus"));
    EXPECT_GT(field()->width(), narrow);
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_EQ(state().song().bars[0]->sectionLabel, QStringLiteral("Pre-Chorus"));
    EXPECT_FALSE(state().placing().editingSection.has_value());
    EXPECT_FALSE(field()->isVisible());
    EXPECT_EQ(undoDepth(), 1u);
    state().undo();
    EXPECT_EQ(state().songPtr(), before);
}

TEST_F(LabelAndTailViewsTest, EscapeAndClickingTheSheetCloseTheFieldWithoutAChange)
{
    const SongPtr before = state().songPtr();
    openEditor();
    ASSERT_TRUE(field()->isVisible());
    QTest::keyClicks(field(), QStringLiteral("Bridge"));
    QTest::keyClick(field(), Qt::Key_Escape);
    EXPECT_FALSE(field()->isVisible());
    EXPECT_FALSE(state().placing().editingSection.has_value());

    openEditor();
    ASSERT_TRUE(field()->isVisible());
    QTest::keyClicks(field(), QStringLiteral("Bridge"));
    // A press elsewhere on the sheet, below bar 5's chord row where it starts no chord, takes the
    // focus from the field.
    const QRectF five = page->layout().bar(5)->rect;
    const QPoint elsewhere = widgetAt(QPointF(five.center().x(), five.bottom() - 4.0));
    press(elsewhere);
    release(elsewhere);
    EXPECT_FALSE(field()->isVisible());
    EXPECT_EQ(state().songPtr(), before);
    EXPECT_EQ(undoDepth(), 0u);
}

TEST_F(LabelAndTailViewsTest, TheMenusEditOpensTheFieldAndTheSheetsFocusRequestsLeaveItTheKeys)
{
    showSectionMenuPopup(state(), page.get(), clock, 0, QPointF(300, 300));
    clock.flush();
    QvPopupOverlay* menu = nullptr;
    for (auto* o : page->findChildren<QvPopupOverlay*>())
        if (!o->removed())
            menu = o;
    ASSERT_NE(menu, nullptr);
    // Rows: small, medium, large, the divider, edit, delete.
    QTest::mouseClick(page->windowHandle(), Qt::LeftButton, {}, menu->mapTo(page.get(), menu->rowRect(4).center().toPoint()));
    // The menu hands the focus back to the sheet two frames later; the field keeps it.
    clock.flush();
    EXPECT_EQ(state().placing().editingSection, 0);
    ASSERT_TRUE(field()->isVisible());
    EXPECT_TRUE(field()->hasFocus());
    QTest::keyClicks(field(), QStringLiteral("Intro"));
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_EQ(state().song().bars[0]->sectionLabel, QStringLiteral("Intro"));
    EXPECT_FALSE(field()->isVisible());
}

TEST_F(LabelAndTailViewsTest, DraggingATailHandleLengthensTheTailInOneUndoStepWhenLetGo)
{
    const SongPtr before = state().songPtr();
    std::optional<PreExtensionDrag::Handle> found;
    const QRectF row = page->layout().bar(1)->chordRow;
    for (double x = row.center().x(); x < row.right() && !found; x += 1.0)
        found = PreExtensionDrag::handleAt(page->page(), QPointF(x, row.center().y()));
    ASSERT_TRUE(found.has_value());
    const QPoint grip = widgetAt(found->handleRect().center());

    moveTo(grip, false);
    EXPECT_EQ(page->cursor().shape(), Qt::SizeHorCursor);
    press(grip);
    // One beat further left: a tail of 2 beats, half a 4-beat unit.
    const QPoint to = grip - QPoint(int(std::lround(found->pxPerBeat)), 0);
    moveTo(to, true);
    EXPECT_EQ(page->tailDrag().drag().previewFraction(), 0.5);
    EXPECT_EQ(state().songPtr(), before);
    release(to);
    EXPECT_DOUBLE_EQ(state().song().bars[2]->chordBars[0].preExtension, 0.5);
    EXPECT_EQ(undoDepth(), 1u);
    state().undo();
    EXPECT_EQ(state().songPtr(), before);

    // Escape while the button is held drops the drag.
    press(grip);
    moveTo(to, true);
    QTest::keyClick(page.get(), Qt::Key_Escape);
    release(to);
    EXPECT_EQ(state().songPtr(), before);
}

// The handle's accent tint runs over 120 ms to alpha 0.25 under the pointer and 0.55 while held, and
// back to none when the pointer leaves; each change starts from the alpha shown at that moment.
TEST_F(LabelAndTailViewsTest, TheTailHandlesTintFadesBetweenHoveredHeldAndNone)
{
    std::optional<PreExtensionDrag::Handle> found;
    const QRectF row = page->layout().bar(1)->chordRow;
    for (double x = row.center().x(); x < row.right() && !found; x += 1.0)
        found = PreExtensionDrag::handleAt(page->page(), QPointF(x, row.center().y()));
    ASSERT_TRUE(found.has_value());
    const QPoint grip = widgetAt(found->handleRect().center());
    const auto alpha = [&] { return page->tailDrag().handleFill().alphaF(); };
    constexpr double kRounding = 1e-4;  // the colour keeps 16 bits a channel

    moveTo(grip, false);
    EXPECT_NEAR(alpha(), 0.0, kRounding);
    clock.advance(60ms);
    EXPECT_NEAR(alpha(), 0.125, kRounding);
    clock.advance(60ms);
    EXPECT_NEAR(alpha(), 0.25, kRounding);
    EXPECT_EQ(page->tailDrag().handleFill().rgb(), QColor(0x2F, 0x6F, 0xD0).rgb());

    // Held: halfway from 0.25 to 0.55 is 0.4; let go there, halfway back to 0.25 is 0.325.
    press(grip);
    clock.advance(60ms);
    EXPECT_NEAR(alpha(), 0.4, kRounding);
    release(grip);
    EXPECT_NEAR(alpha(), 0.4, kRounding);
    clock.advance(60ms);
    EXPECT_NEAR(alpha(), 0.325, kRounding);

    // Off the handle the tint fades out from there.
    moveTo(grip + QPoint(0, 200), false);
    clock.advance(60ms);
    EXPECT_NEAR(alpha(), 0.1625, kRounding);
    clock.advance(60ms);
    EXPECT_NEAR(alpha(), 0.0, kRounding);
}

TEST_F(LabelAndTailViewsTest, HoverAndAHeldDragOfALabelShowInTheCursorAndMoveTheLabelInOneUndoStep)
{
    moveTo(onLabel(), false);
    EXPECT_EQ(state().placing().hoveredSection, 0);
    EXPECT_EQ(page->cursor().shape(), Qt::PointingHandCursor);

    press(onLabel());
    EXPECT_EQ(state().selection().selectedSection, 0);
    // The page hands its focus back after the selection, and the label stays held through it.
    clock.advance(100ms);
    EXPECT_TRUE(page->form().draggingSection());
    // 30 right and 10 down from the default place: 14 in from the bar, 1 below the line's top.
    const QPoint to = onLabel() + QPoint(30, 10);
    moveTo(to, true);
    EXPECT_EQ(page->cursor().shape(), Qt::ClosedHandCursor);
    const double barRowTop = page->layout().line(0).aboveRow() + 17.0;
    EXPECT_EQ(state().song().bars[0]->sectionLabelOffset, (Offset{44.0, 1.0 - barRowTop + 10.0}));
    release(to);
    EXPECT_EQ(undoDepth(), 1u);
    // The label moved with the pointer, which is still over it.
    EXPECT_EQ(page->cursor().shape(), Qt::PointingHandCursor);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(page.get(), &leave);
    EXPECT_FALSE(state().placing().hoveredSection.has_value());
}

}  // namespace

}  // namespace label_and_tail_views_test
