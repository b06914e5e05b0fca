#include "sheet/state/page_sheet_fixture.h"

#include "base/fake_text_metrics.h"
#include "sheet/input/section_label_edit.h"
#include "sheet/layout/sheet_layout.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace section_label_edit_test {

namespace {

using namespace sheet_test;

// Eight bars in two lines of four; bar 0 carries "Verse", bar 5 "Chorus".
class SectionLabelEditTest : public PageSheetFixture {
protected:
    SectionLabelEditTest()
    {
        Song song = *songWithChords(8);
        song.bars.set(0, song.bars[0]->copyShared({.sectionLabel = QStringLiteral("Verse")}));
        song.bars.set(5, song.bars[5]->copyShared({.sectionLabel = QStringLiteral("Chorus")}));
        startWith(std::make_shared<const Song>(std::move(song)));
        edit.emplace(*page, metrics);
    }

    const Bar& bar(int i) const { return *page->song().bars[size_t(i)]; }
    size_t undoDepth() const { return page->history().undoStack().size(); }
    SheetLayout layout() const { return SheetLayout(page->songPtr(), AppSettings::defaults(), false, metrics); }

    // Every character is 0.5 × the font size wide: "Verse" at 12 px measures 30.
    FakeTextMetrics metrics{0.5};
    std::optional<SectionLabelEdit> edit;
};

TEST_F(SectionLabelEditTest, ADoubleTapOnALabelStartsItsEditAndNoOtherWhileOneRuns)
{
    EXPECT_FALSE(edit->doubleTap(std::nullopt));
    EXPECT_FALSE(edit->bar().has_value());

    EXPECT_TRUE(edit->doubleTap(5));
    EXPECT_EQ(edit->bar(), 5);
    EXPECT_EQ(edit->storedText(), QStringLiteral("Chorus"));

    // While a label is edited the labels take no gesture.
    EXPECT_FALSE(edit->doubleTap(0));
    EXPECT_EQ(page->placing().editingSection, 5);
}

TEST_F(SectionLabelEditTest, SubmittingWritesATrimmedChangedTextInOneUndoStepAndEndsTheEdit)
{
    struct Case {
        const char* typed;
        const char* label;  // afterwards
        size_t steps;       // undo steps added
    };
    const Case cases[] = {
        {"  Bridge ", "Bridge", 1},
        {"Chorus", "Chorus", 0},  // unchanged: nothing to undo
        {"   ", "Chorus", 0},     // blank: the edit ends like a cancel and keeps the label
        {"", "Chorus", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const SongPtr before = page->songPtr();
        const size_t depth = undoDepth();
        ASSERT_TRUE(edit->doubleTap(5));
        focusLog.clear();
        edit->submit(QString::fromUtf8(c.typed));
        EXPECT_EQ(bar(5).sectionLabel, QString::fromUtf8(c.label));
        EXPECT_EQ(undoDepth(), depth + c.steps);
        EXPECT_FALSE(page->placing().editingSection.has_value());
        // The sheet takes the keys back.
        EXPECT_EQ(focusLog, QStringList{QStringLiteral("request")});
        if (c.steps > 0) {
            page->undo();
            EXPECT_EQ(page->songPtr(), before);
        }
    }
}

TEST_F(SectionLabelEditTest, CancelLeavesTheLabelAndTheHistoryAlone)
{
    const SongPtr before = page->songPtr();
    ASSERT_TRUE(edit->doubleTap(0));
    edit->cancel();
    EXPECT_FALSE(edit->bar().has_value());
    EXPECT_EQ(page->songPtr(), before);
    EXPECT_FALSE(page->history().canUndo());
    // Without an edit, submit and cancel do nothing.
    edit->submit(QStringLiteral("Outro"));
    EXPECT_EQ(page->songPtr(), before);
}

TEST_F(SectionLabelEditTest, TheFieldStandsWhereTheLabelTextStandsAndFollowsTheTypedWidth)
{
    const SheetLayout l = layout();
    EXPECT_FALSE(edit->boxes(l, QStringLiteral("Verse")).has_value());
    ASSERT_TRUE(edit->doubleTap(0));
    const LineGeometry& line = l.line(0);
    // Bar 0 opens its line: the label's box 14 px right of the bar, 1 px below the line's top; the
    // text 1 px border and 5 px padding in from the left, 1 px border and 1 px padding down.
    const double left = line.barAreaLeft() + line.barLefts[0] + 14.0;
    const double top = line.top + 1.0;

    struct Case {
        const char* text;
        double fieldWidth;  // the text's width + 6, at least 18
    };
    const Case cases[] = {{"Verse", 36.0}, {"Pre-Chorus", 66.0}, {"A", 18.0}, {"", 18.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto b = edit->boxes(l, QString::fromUtf8(c.text));
        ASSERT_TRUE(b.has_value());
        EXPECT_EQ(b->field, QRectF(left + 6.0, top + 2.0, c.fieldWidth, 13.2));
        EXPECT_EQ(b->frame, QRectF(left, top, c.fieldWidth + 12.0, 17.2));
        // The label as drawn: "Verse" 30 wide, with padding and border.
        EXPECT_EQ(b->label, QRectF(left, top, 42.0, 17.2));
        EXPECT_DOUBLE_EQ(b->fontSize, 12.0);
    }
}

}  // namespace

}  // namespace section_label_edit_test
