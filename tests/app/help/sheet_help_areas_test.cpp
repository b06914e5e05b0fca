#include <gtest/gtest.h>

#include "../sheet/sheet_page_rig.h"

#include "shell/help/help_mode.h"
#include "shell/help/tutorial.h"
#include "shell/print_mode_controller.h"
#include "sheet/layout/sheet_layout.h"

#include "support/qstring_printer.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

namespace sheet_help_areas_test {

using namespace Qt::StringLiterals;

// The page is a window of its own here: window and page coordinates are the same.
TEST(SheetHelpAreas, TheHeaderAndTheZonesOfEveryBarAreWhereThePagePaintsThem)
{
    HelpController help;
    SheetPageRig rig(SheetPageRigOptions{.help = &help});
    const SheetLayout& layout = rig.page->layout();
    ASSERT_GE(layout.barCount(), 2);

    const std::vector<HelpArea*> chords = help.areasFor(u"sheet.balken"_s);
    const std::vector<HelpArea*> notes = help.areasFor(u"sheet.notensystem"_s);
    const std::vector<HelpArea*> head = help.areasFor(u"sheet.headbar"_s);
    ASSERT_EQ(chords.size(), 1u);
    ASSERT_EQ(notes.size(), 1u);
    ASSERT_EQ(head.size(), 1u);

    const std::vector<QRectF> chordRects = chords[0]->visibleRects();
    ASSERT_EQ(int(chordRects.size()), layout.barCount());
    EXPECT_EQ(chordRects[1], rig.page->toWidget(layout.bar(1)->chordRow));
    EXPECT_EQ(notes[0]->visibleRects()[0], rig.page->toWidget(layout.bar(0)->staff));
    ASSERT_TRUE(layout.headBar());
    EXPECT_EQ(head[0]->visibleRects(), std::vector<QRectF>{rig.page->toWidget(layout.headBar()->box)});

    // Zoomed, the places follow the zoom.
    rig.place(1.5);
    EXPECT_EQ(chords[0]->visibleRects()[1], rig.page->toWidget(rig.page->layout().bar(1)->chordRow));
    // A hidden page has no places; a page that goes takes them back.
    rig.page->hide();
    EXPECT_TRUE(chords[0]->visibleRects().empty());
    rig.page.reset();
    EXPECT_TRUE(help.areasFor(u"sheet.balken"_s).empty());
    EXPECT_TRUE(help.areasFor(u"sheet.headbar"_s).empty());
}

// The "+" and "−" at the end of every line are an area of their own, where the page paints them;
// the print look has none.
TEST(SheetHelpAreas, TheLineButtonsAreWhereThePagePaintsThemAndGoneInPrint)
{
    HelpController help;
    SheetPageRig rig(SheetPageRigOptions{.help = &help});
    const SheetLayout& layout = rig.page->layout();
    ASSERT_GE(layout.lineCount(), 2);
    const std::vector<HelpArea*> buttons = help.areasFor(u"sheet.linebreaks"_s);
    ASSERT_EQ(buttons.size(), 1u);
    const std::vector<QRectF> rects = buttons[0]->visibleRects();
    ASSERT_EQ(int(rects.size()), layout.lineCount());
    EXPECT_EQ(rects[1], rig.page->toWidget(layout.line(1).lineBreakButtons()));

    rig.tab->printModeController.setVariant(PrintModeVariant::formal);
    rig.clock.flush();
    EXPECT_TRUE(buttons[0]->visibleRects().empty());
}

// What the tour's bar step points at on a real page: the first bar's two zones inside the visible
// sheet, here the first 600 × 500 pixels of the page.
TEST(SheetHelpAreas, TheBarStepFindsTheFirstBarsZonesInsideTheVisibleSheet)
{
    struct Visible : HelpArea {
        std::vector<QRectF> visibleRects() const override { return {QRectF(0, 0, 600, 500)}; }
    } sheet;
    HelpController help;
    help.registerArea(u"sheet"_s, &sheet);
    SheetPageRig rig(SheetPageRigOptions{.help = &help});
    const SheetLayout& layout = rig.page->layout();
    const QRectF expected =
        rig.page->toWidget(layout.bar(0)->chordRow).united(rig.page->toWidget(layout.bar(0)->staff));
    EXPECT_EQ(stepRect(&help, tutorialSteps()[8]), expected);
}

TEST(SheetCompassHelp, AQuestionMarkInCompassModeOpensTheCompassSlides)
{
    SheetPageRig rig(SheetPageRigOptions{.modus = SongModus::modeB});
    FakeDialogs dialogs;
    rig.documents.dialogs = &dialogs;
    const auto question = [&] {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Question, Qt::ShiftModifier, u"?"_s);
        QApplication::sendEvent(rig.page.get(), &e);
        return e.isAccepted();
    };
    // Outside compass mode "?" is the window's help key: the page leaves it.
    EXPECT_FALSE(question());
    EXPECT_TRUE(dialogs.opened.isEmpty());
    rig.tab->noteEditModeController.activate();
    rig.clock.flush();
    EXPECT_TRUE(question());
    EXPECT_EQ(dialogs.opened, QStringList{u"kompassHelp"_s});
}

} // namespace sheet_help_areas_test
