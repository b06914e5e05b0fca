/*
 * Drives free texts on the sheet with synthetic mouse and key events, then checks the song, the
 * undo stack and what the page draws. A text starts from the text tool or from a song put in
 * through replaceSong, and is then typed, dragged, deleted or hovered. Time moves only when a test
 * flushes or advances the clock, so menus and tooltips need that step before they are checked. The
 * last two tests open the lyrics dialog instead and read its answer from a callback.
 */
#include "app/dialogs/lyrics_dialog_view.h"
#include "app/sheet/free_text_editor_view.h"
#include "app/sheet/free_text_layer_view.h"
#include "sheet_page_rig.h"

#include "../dialogs/dialog_rig.h"
#include "shell/song_tools_bus.h"
#include "shell/text_tool_controller.h"
#include "support/bundled_fonts.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextEdit>
#include <QTest>
#include <gtest/gtest.h>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace free_text_views_test {

using namespace std::chrono_literals;

namespace {

// Holds the page, clock and tab of the rig for one test. The language is fixed to English because
// menu rows and tooltips are compared word for word, and the window is activated because the text
// field has to take keyboard focus.
class FreeTextViewsTest : public ::testing::Test, protected SheetPageRig {
protected:
    static void SetUpTestSuite() { loadBundledFonts(); }

    FreeTextViewsTest() : SheetPageRig({.language = AppLanguage::en, .activate = true}) {}

    // Null until a text is first edited, so tests ask for it anew after the click that opens the
    // editor.
    QPlainTextEdit* field() { return page->freeTextEditor().field(); }
    size_t undoDepth() { return state().history().undoStack().size(); }
    void click(QPoint at)
    {
        sendMouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        sendMouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        // Runs what the click queued on the clock, so that the editor's state can be checked right
        // after click returns.
        clock.flush();
    }
    // A point 20 px above bar 1's row, where a placed text links to bar 1.
    QPointF overBar1() const
    {
        const QRectF r = page->layout().bar(1)->rect;
        return QPointF(r.left() + 30.0, r.top() - 20.0);
    }
};

TEST_F(FreeTextViewsTest, TheToolPlacesATextThatIsTypedWithALineBreakAndCommittedByEnter)
{
    // The tool is switched on through the bus, so the path from the request to the controller is
    // tested too.
    tab->songToolsBus.request(SongToolAction::text);
    ASSERT_TRUE(tab->textToolController.active());
    sendMouse(QEvent::MouseMove, widgetAt(overBar1()), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(page->cursor().shape(), Qt::BlankCursor) << "the tool's glyph stands in for the pointer";
    EXPECT_EQ(field(), nullptr) << "the text field is made when a text is first edited";
    click(widgetAt(overBar1()));
    ASSERT_NE(field(), nullptr);
    ASSERT_TRUE(field()->isVisible());
    EXPECT_TRUE(field()->hasFocus());
    QTest::keyClicks(field(), QStringLiteral("rit."));
    // Shift+Return breaks the line and the plain Return below commits. The two blanks typed after
    // "molto" are missing from the expected text, as trailing blanks are dropped on commit.
    QTest::keyClick(field(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(field(), QStringLiteral("molto  "));
    QTest::keyClick(field(), Qt::Key_Return);
    ASSERT_EQ(state().song().freeTexts.size(), 1u);
    const FreeTextAnnotation& text = state().song().freeTexts[0];
    EXPECT_EQ(text.text, QStringLiteral("rit.\nmolto"));
    EXPECT_EQ(text.linkedBarIdx, 1);
    EXPECT_FALSE(field()->isVisible());
    EXPECT_FALSE(tab->textToolController.active());
    // Placing and typing together make one step, so a single undo takes back the whole text.
    EXPECT_EQ(undoDepth(), 1u);
    // The drawn box stands where the tool put its anchor: 14 px before the text, which is drawn.
    ASSERT_EQ(page->page().freeTexts().size(), 1u);
    const auto& box = page->page().freeTexts()[0];
    EXPECT_NEAR(box.anchor.x(), overBar1().x(), 1e-6);
    EXPECT_NEAR(box.anchor.y(), overBar1().y(), 1e-6);
}

TEST_F(FreeTextViewsTest, EscapeInTheFieldTakesAPlacedTextAwayAndLeavesTheToolOn)
{
    tab->songToolsBus.request(SongToolAction::text);
    click(widgetAt(overBar1()));
    ASSERT_TRUE(field()->isVisible());
    QTest::keyClicks(field(), QStringLiteral("gone"));
    QTest::keyClick(field(), Qt::Key_Escape);
    EXPECT_TRUE(state().song().freeTexts.empty());
    // Escape ends only the edit: the tool stays on for another try, whereas a commit by Enter
    // turns it off.
    EXPECT_TRUE(tab->textToolController.active());
    EXPECT_FALSE(field()->isVisible());
}

TEST_F(FreeTextViewsTest, AClickOnTheSheetBesideAnOpenEditorCommitsIt)
{
    tab->songToolsBus.request(SongToolAction::text);
    click(widgetAt(overBar1()));
    ASSERT_TRUE(field()->isVisible());
    QTest::keyClicks(field(), QStringLiteral("dolce"));
    // Far below the lines, on the paper.
    click(widgetAt(QPointF(650.0, 1500.0)));
    ASSERT_EQ(state().song().freeTexts.size(), 1u);
    EXPECT_EQ(state().song().freeTexts[0].text, QStringLiteral("dolce"));
    EXPECT_FALSE(field()->isVisible());
    EXPECT_EQ(state().song().freeTexts.size(), 1u) << "the click placed no second text";
}

TEST_F(FreeTextViewsTest, ABoxIsDraggedAsOneStepAndItsMenuOffersTheSizesAndDelete)
{
    Song s = state().song();
    s.freeTexts.push_back(FreeTextAnnotation{.id = QStringLiteral("t"), .position = Offset{600, 700}, .text = "Coda"});
    // Puts the text in without an undo step. The counts of 1 after the drag and 2 after the delete
    // rest on that.
    state().replaceSong(s, std::nullopt);
    clock.advance(100ms);
    // 20 px right of the text's position, so the press lands on the box.
    const QPointF inside(620.0, 700.0);
    sendMouse(QEvent::MouseButtonPress, widgetAt(inside), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(state().selection().selectedFreeTextId, QStringLiteral("t"));
    // Two moves show that the offset is measured from the press and not summed: the box ends at
    // 600 + 40 and 700 + 25, while adding both moves would give 650 across.
    sendMouse(QEvent::MouseMove, widgetAt(inside + QPointF(10, 0)), Qt::NoButton, Qt::LeftButton);
    sendMouse(QEvent::MouseMove, widgetAt(inside + QPointF(40, 25)), Qt::NoButton, Qt::LeftButton);
    sendMouse(QEvent::MouseButtonRelease, widgetAt(inside + QPointF(40, 25)), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(state().song().freeTexts[0].position, (Offset{640, 725}));
    EXPECT_EQ(undoDepth(), 1u);

    // The press must hit the box where it now lies: 10 px right of its new position at 640, 725.
    sendMouse(QEvent::MouseButtonPress, widgetAt(QPointF(650.0, 725.0)), Qt::RightButton, Qt::RightButton);
    clock.flush();
    ASSERT_NE(popup(), nullptr);
    // The tick stands at the size in force; this text was made without naming one, so that is
    // Medium.
    EXPECT_EQ(rowLabels(), (std::vector<QString>{QStringLiteral("Small"), QStringLiteral("Medium  \u2713"),
                                                 QStringLiteral("Large"), QStringLiteral("Delete")}));
    // Rows count from 0: three sizes, the divider as 3, then Delete as 4, although rowLabels lists
    // only four labels.
    chooseRow(4);  // the divider counts as a row
    EXPECT_TRUE(state().song().freeTexts.empty());
    EXPECT_EQ(undoDepth(), 2u);
}

TEST_F(FreeTextViewsTest, ADoubleClickOnABoxOpensItsEditorWithItsText)
{
    Song s = state().song();
    s.freeTexts.push_back(FreeTextAnnotation{.id = QStringLiteral("t"), .position = Offset{600, 700}, .text = "Coda"});
    state().replaceSong(s, std::nullopt);
    clock.advance(100ms);
    const QPoint at = widgetAt(QPointF(620.0, 700.0));
    // A double click reaches a widget as press, release, double click, release, so a full click
    // has to come first.
    click(at);
    sendMouse(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    sendMouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    clock.flush();
    ASSERT_TRUE(field()->isVisible());
    EXPECT_EQ(field()->toPlainText(), QStringLiteral("Coda"));
    // Without the selection the typed words would be added to "Coda" instead of replacing it.
    field()->selectAll();
    QTest::keyClicks(field(), QStringLiteral("To Coda"));
    // The keypad's Enter commits just as Return does in the tests above.
    QTest::keyClick(field(), Qt::Key_Enter);
    EXPECT_EQ(state().song().freeTexts[0].text, QStringLiteral("To Coda"));
    EXPECT_EQ(undoDepth(), 1u) << "a change of an existing text is one step";
}

// A box under the pointer shows the click cursor; a chord text block's two badges explain it after
// 300 ms.
TEST_F(FreeTextViewsTest, ABoxShowsTheClickCursorAndAChordBlocksBadgesTheirTooltips)
{
    Song s = state().song();
    s.freeTexts.push_back(FreeTextAnnotation{.id = QStringLiteral("t"), .position = Offset{600, 700}, .text = "Coda"});
    s.freeTexts.push_back(FreeTextAnnotation{
        .id = QStringLiteral("c"), .position = Offset{600, 900}, .text = "G7", .isChordTextblock = true});
    state().replaceSong(s, std::nullopt);
    clock.advance(100ms);
    const auto hover = [this](QPointF sheet) {
        sendMouse(QEvent::MouseMove, widgetAt(sheet), Qt::NoButton, Qt::NoButton);
        // The flush must use up none of the 300 ms, since the waits below are counted from this
        // move.
        clock.flush();
    };
    hover(QPointF(620.0, 700.0));
    EXPECT_EQ(page->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(page->hoverTooltip()) << "a plain box has no tooltip";

    ASSERT_EQ(page->page().freeTexts().size(), 2u);
    // A copy, so the badge centres in the table stay valid while the page redraws under the moving
    // pointer.
    const auto badges = page->page().freeTexts()[1].badges;
    ASSERT_EQ(badges.size(), 2u);
    const struct {
        QPointF at;
        QString tooltip;
    } rows[] = {
        {badges[0].box.center(), QStringLiteral("Chord as text box")},
        {badges[1].box.center(),
         QStringLiteral("Stands in for a chord that is hidden in the sheet.\nAnchored to the bar: freely movable, the "
                        "reference stays. Content is freely editable.\nRight-click: font size and \"Show as chord "
                        "again\".")},
    };
    // The second round starts with the first badge's tooltip showing. Moving on must hide it and
    // begin a new wait of 300 ms, which the check at 299 ms proves.
    for (const auto& row : rows) {
        hover(row.at);
        EXPECT_EQ(page->cursor().shape(), Qt::PointingHandCursor);
        clock.advance(299ms);
        EXPECT_FALSE(page->hoverTooltip());
        clock.advance(1ms);
        EXPECT_EQ(page->hoverTooltip(), row.tooltip);
    }
    hover(QPointF(620.0, 700.0));
    EXPECT_FALSE(page->hoverTooltip());
}

TEST(LyricsDialogView, ApplyHandsBackTheVersesWithWhatWasTyped)
{
    DialogRig rig;
    LyricsEditorInput in;
    in.verses[0] = {QStringLiteral("a:b"), QStringLiteral(""), QStringLiteral("c"), QStringLiteral("")};
    for (int v = 1; v < kLyricsVerses; ++v)
        in.verses[size_t(v)] = std::vector<QString>(4);
    // Two lines of two slots each, which is why every verse holds 4 entries.
    in.slotsPerLine = {2, 2};
    in.barsPerLine = 2;
    // The outer optional tells whether the callback ran, the inner one whether the dialog was
    // applied or cancelled. Assigning an empty r still fills the outer one.
    std::optional<std::optional<LyricsEditorResult>> result;
    showLyricsEditorDialog(&rig.window, rig.settings, in).then([&](const std::optional<LyricsEditorResult>& r) {
        result = r;
    });
    auto* verse1 = rig.window.findChild<QTextEdit*>(QStringLiteral("lyrics-verse-0"));
    auto* verse2 = rig.window.findChild<QTextEdit*>(QStringLiteral("lyrics-verse-1"));
    ASSERT_NE(verse1, nullptr);
    ASSERT_NE(verse2, nullptr);
    // Slots of a line are joined by " : " and lines by a line break. The colon inside "a:b" gets a
    // backslash so that it isn't read as a separator; an empty slot leaves nothing after its
    // separator.
    EXPECT_EQ(verse1->toPlainText(), QStringLiteral("a\\:b : \nc : "));
    // The lines stand 1.4 times the 12 px text apart, also one started by typing Enter.
    QTest::keyClick(verse1, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(verse1, Qt::Key_Return);
    QTest::keyClicks(verse1, QStringLiteral("d"));
    QAbstractTextDocumentLayout* layout = verse1->document()->documentLayout();
    const QTextBlock first = verse1->document()->firstBlock();
    // The two lines of the verse plus the one just typed.
    ASSERT_EQ(verse1->document()->blockCount(), 3);
    EXPECT_NEAR(layout->blockBoundingRect(first.next()).top() - layout->blockBoundingRect(first).top(), 16.8, 0.05);
    EXPECT_NEAR(layout->blockBoundingRect(first.next().next()).top() - layout->blockBoundingRect(first.next()).top(),
                16.8, 0.05);
    // Takes the typed third line out again, so that verse 1 can be compared with its input after
    // Apply.
    verse1->setPlainText(QStringLiteral("a\\:b : \nc : "));
    // The second line starts with a separator, so its first slot is empty: the four slots become
    // x, y, nothing, z.
    verse2->setPlainText(QStringLiteral("x : y\n : z"));
    DialogRig::button(rig.dialogs().back()->card(), QStringLiteral("Apply"))->click();
    ASSERT_TRUE(result.has_value() && result->has_value());
    const LyricsEditorResult& r = **result;
    ASSERT_EQ(r.size(), 4u);
    // The round trip removes the backslash: "a\:b" comes back as "a:b".
    EXPECT_EQ(r[0], in.verses[0]);
    EXPECT_EQ(r[1], (std::vector<QString>{QStringLiteral("x"), QStringLiteral("y"), QString(), QStringLiteral("z")}));
}

TEST(LyricsDialogView, CancelHandsBackNothing)
{
    DialogRig rig;
    LyricsEditorInput in;
    in.verses[0] = std::vector<QString>(2);
    in.slotsPerLine = {2};
    std::optional<std::optional<LyricsEditorResult>> result;
    showLyricsEditorDialog(&rig.window, rig.settings, in).then([&](const std::optional<LyricsEditorResult>& r) {
        result = r;
    });
    DialogRig::button(rig.dialogs().back()->card(), QStringLiteral("Cancel"))->click();
    // Cancel still answers the caller, with an empty result, so code waiting on the dialog is not
    // left hanging.
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->has_value());
}

}  // namespace

}  // namespace free_text_views_test
