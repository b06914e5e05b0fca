/*
 * Follows the hint on a bar with its own notes from hover to click, help dialog, removal and undo,
 * and checks how help text is cut around the option key sign. The first test moves the rig's clock
 * by hand, so the tooltip's delay is checked to the millisecond. The second needs no page and runs
 * a table of texts through splitWithOptionGlyph.
 */
#include "sheet_page_rig.h"

#include "app/sheet/manual_notes_help_view.h"
#include "app/sheet/manual_notes_hint_view.h"
#include "sheet/paint/bar_element.h"
#include "widgets/small_controls.h"

#include <QApplication>
#include <QLabel>
#include <QToolTip>
#include <gtest/gtest.h>

#include "support/qstring_printer.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace manual_notes_hint_view_test {

using namespace std::chrono_literals;

namespace {

// The button of an open dialog with that label, wherever the dialog lies.
QvDialogButton* dialogButton(const QString& label)
{
    // Searches every widget of the application, so hidden buttons must be skipped: one may outlive
    // its closed dialog. The first match is cast to QvDialogButton unchecked, so no other kind of
    // visible push button may bear the label.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* b = qobject_cast<QPushButton*>(w); b && b->text() == label && b->isVisible())
            return static_cast<QvDialogButton*>(b);
    // Null is a useful answer here: the test takes it as proof that the help has closed.
    return nullptr;
}

}  // namespace

// Over the hint the pointer is a hand and after 300 ms the tooltip "Own notes in this bar" shows; a
// click opens the help, whose "Remove own notes" takes the bar's notes as one undo step.
TEST(ManualNotesHintView, TooltipAndHelpThatRemovesTheNotes)
{
    SheetPageRig rig({.language = AppLanguage::en});
    PageSheetState& state = rig.state();
    state.updateBar(2, state.song().bars[2]->copyShared(
                           {.notes = std::vector<Note>{Note{.startBeat = 0, .lengthBeats = 1, .pitchMidi = 64},
                                                       Note{.startBeat = 1, .lengthBeats = 1, .pitchMidi = 67}}}));
    // Read after the notes were put in, so that only the removal counts towards the step expected
    // below.
    const size_t undoBefore = state.history().undoStack().size();
    const BarElement* bar = rig.page->page().barElement(2);
    // The hint exists only while the bar has notes, so it is checked before its centre is used.
    ASSERT_TRUE(bar && bar->manualNotesHint());
    const QPoint hint = rig.widgetAt(bar->manualNotesHint()->center());

    rig.sendMouse(QEvent::MouseMove, hint, Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(rig.page->manualNotesHints().over());
    EXPECT_EQ(rig.page->cursor().shape(), Qt::PointingHandCursor);
    rig.clock.advance(299ms);
    EXPECT_FALSE(rig.page->manualNotesHints().pointer().tooltipShown());
    rig.clock.advance(1ms);
    EXPECT_TRUE(rig.page->manualNotesHints().pointer().tooltipShown());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Own notes in this bar"));

    rig.sendMouse(QEvent::MouseButtonPress, hint, Qt::LeftButton, Qt::LeftButton);
    rig.sendMouse(QEvent::MouseButtonRelease, hint, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(state.selection().selectedBars.empty()) << "the click belongs to the hint, not to the bar";
    QvDialogButton* remove = dialogButton(QStringLiteral("Remove own notes"));
    ASSERT_NE(remove, nullptr);
    EXPECT_NE(dialogButton(QStringLiteral("Close")), nullptr);
    remove->click();
    // Lets work queued by the click finish before the song and the dialog are checked.
    rig.clock.flush();
    EXPECT_TRUE(state.song().bars[2]->notes.empty());
    EXPECT_EQ(state.history().undoStack().size(), undoBefore + 1);
    EXPECT_EQ(dialogButton(QStringLiteral("Remove own notes")), nullptr) << "the help has closed";
    // The bar element is fetched again, because the song changed since the pointer above was
    // taken.
    EXPECT_FALSE(rig.page->page().barElement(2)->manualNotesHint()) << "no notes, no hint";
    state.undo();
    EXPECT_EQ(state.song().bars[2]->notes.size(), 2u);
}

TEST(ManualNotesHelpText, TheOptionKeySignIsCutOutAsAGlyph)
{
    struct Case {
        const char* name;
        QString text;
        std::vector<TextSeg> segs;
    };
    const QString opt(QChar(0x2325));
    // The flag is true for a piece that is the sign itself. A sign, "-click" and a sign give three
    // pieces, with no empty text before the first or after the last, and two adjacent signs stay
    // two pieces. U+1D11E takes two QChars, so a cut between them would break the character.
    const Case cases[] = {
        {"no sign: one plain piece", QStringLiteral("Alt-click a note"), {{QStringLiteral("Alt-click a note"), false}}},
        {"empty text: no pieces", QString(), {}},
        {"sign at both ends: no empty pieces",
         opt + QStringLiteral("-click") + opt,
         {{opt, true}, {QStringLiteral("-click"), false}, {opt, true}}},
        {"two signs side by side", QStringLiteral("a") + opt + opt + QStringLiteral("b"),
         {{QStringLiteral("a"), false}, {opt, true}, {opt, true}, {QStringLiteral("b"), false}}},
        {"a surrogate pair stays whole", QStringLiteral("x\U0001D11E") + opt,
         {{QStringLiteral("x\U0001D11E"), false}, {opt, true}}},
    };
    // The case's name is printed on failure, as all rows share one expectation.
    for (const Case& c : cases)
        EXPECT_EQ(splitWithOptionGlyph(c.text), c.segs) << c.name;
}

}  // namespace manual_notes_hint_view_test
