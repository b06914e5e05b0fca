#include "real_dialogs_rig.h"

#include "app/sheet/free_text_editor_view.h"
#include "app/sheet/sheet_page.h"
#include "shell/bar_mutation_bus.h"
#include "sheet/layout/sheet_layout.h"
#include "sheet/paint/page_element.h"
#include "sheet/state/page_sheet.h"
#include "support/qstring_printer.h"

#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

// A free text stays on the page and prints where the screen shows it: typed with the text tool, long
// enough to run past the page, and one that follows its bar further right when bars are inserted
// before it. The window's real sheet, its text tool and its print look; the song and the boxes as
// drawn are read after every step.
namespace free_text_page_flow_test {

namespace {

class FreeTextPageFlow : public RealDialogsWindow {
protected:
    // With the text tool, a click at the sheet point, the text typed and Enter.
    void placeText(QPointF at, const QString& text)
    {
        key(Qt::Key_T, Qt::NoModifier, QStringLiteral("t"));
        click(at);
        QPlainTextEdit* field = page().freeTextEditor().field();
        ASSERT_TRUE(field && field->hasFocus()) << "the text's field has the keyboard";
        QTest::keyClicks(field, text);
        key(Qt::Key_Return);
    }
    const free_text_boxes::PlacedBox* box(const QString& text)
    {
        for (const FreeTextAnnotation& t : song().freeTexts)
            if (t.text == text)
                for (const free_text_boxes::PlacedBox& b : page().page().freeTexts())
                    if (b.id == t.id)
                        return &b;
        return nullptr;
    }
    void showPrint(bool on)
    {
        DokumentTab& tab = state->aktiv();
        if (on)
            tab.printModeController.setVariant(PrintModeVariant::handwritten);
        else if (tab.printModeController.variant() != PrintModeVariant::off)
            tab.printModeController.toggle();
        settle();
    }
};

const QString kLong = QStringLiteral(
    "Play the second chorus softly with brushes, let the bass walk in two, and bring the horns in only on the "
    "last eight bars; at the coda hold the fermata until the singer nods, then end together on the downbeat "
    "with a short, clean cut-off for everyone.");
const QString kSolo = QStringLiteral("Solo: tenor sax, then piano over the changes");
constexpr double kPaperRight = 1264.0;

}  // namespace

TEST_F(FreeTextPageFlow, ATextStaysOnThePageAndPrintsWhereTheScreenShowsIt)
{
    Song s = song();
    s.barsPerLine = 4;
    std::vector<BarPtr> bars;
    for (int i = 0; i < 24; ++i)
        bars.push_back(std::make_shared<const Bar>()->copyShared(
            {.chordBars = std::vector<ChordBar>{ChordBar{.startBeat = 0.0, .lengthBeats = 4.0, .chord = QStringLiteral("C")}}}));
    s.bars.assign(bars);
    state->aktiv().songIoBus.requestAdopt(s);
    settle();
    ASSERT_EQ(song().bars.size(), 24u);

    // 249 characters placed mid-page, between lines 4 and 5: it wraps where the page ends.
    const SheetLayout& screen = page().page().layout();
    const QPointF mid(400.0, screen.lineTopY(4) - 24.0);
    placeText(mid, kLong);
    ASSERT_EQ(song().freeTexts.size(), 1u);
    ASSERT_EQ(song().freeTexts[0].text, kLong);
    const free_text_boxes::PlacedBox* wide = box(kLong);
    ASSERT_NE(wide, nullptr);
    EXPECT_NEAR(wide->box.left(), mid.x(), 0.5) << "where it was placed";
    EXPECT_LE(wide->box.right(), kPaperRight);
    EXPECT_GE(wide->lines.size(), 2);
    // Where the long text stands from the bar it follows (or on the sheet, following none).
    const auto fromItsBar = [this](const free_text_boxes::PlacedBox& b) {
        const std::optional<int> bar = song().freeTexts[0].linkedBarIdx;
        return b.anchor.x() - (bar ? page().page().layout().bar(*bar)->rect.left() : 0.0);
    };
    // In print it stands where the screen shows it.
    const double shown = fromItsBar(*wide);
    showPrint(true);
    ASSERT_NE(box(kLong), nullptr);
    EXPECT_NEAR(fromItsBar(*box(kLong)), shown, 0.5);
    EXPECT_LE(box(kLong)->box.right(), kPaperRight);
    showPrint(false);

    // Over bar 6, near its right end: it follows bar 6.
    const QRectF bar6 = page().page().layout().bar(5)->rect;
    placeText(QPointF(bar6.right() - 100.0, bar6.top() - 20.0), kSolo);
    ASSERT_EQ(song().freeTexts.size(), 2u);
    ASSERT_EQ(song().freeTexts[1].linkedBarIdx, 5) << "the text follows the bar it was placed over";

    // Two bars inserted before it: it follows its bar to the end of the line, and stays on the page.
    page().state().handleSelectionRequest(1, 0, SelectionMode::single);
    for (int i = 0; i < 2; ++i) {
        state->aktiv().barMutationBus.request(BarMutationIntent::insertBarBefore);
        settle();
    }
    ASSERT_EQ(song().bars.size(), 26u);
    ASSERT_EQ(song().freeTexts[1].linkedBarIdx, 7);
    const free_text_boxes::PlacedBox* solo = box(kSolo);
    ASSERT_NE(solo, nullptr);
    EXPECT_LE(solo->box.right(), kPaperRight) << "the text sticks out past the page";
    EXPECT_GT(solo->box.right(), page().page().layout().bar(7)->rect.left()) << "it stands over its bar";
    ASSERT_NE(box(kLong), nullptr);
    EXPECT_LE(box(kLong)->box.right(), kPaperRight);

    // In print both stay on the paper too.
    showPrint(true);
    ASSERT_TRUE(page().page().layout().print());
    for (const QString& text : {kLong, kSolo}) {
        SCOPED_TRACE(text.left(10).toStdString());
        const free_text_boxes::PlacedBox* printed = box(text);
        ASSERT_NE(printed, nullptr);
        EXPECT_GE(printed->box.left(), 0.0);
        EXPECT_LE(printed->box.right(), kPaperRight);
    }
}

}  // namespace free_text_page_flow_test
