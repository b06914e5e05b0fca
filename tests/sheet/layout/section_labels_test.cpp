#include "sheet/layout/section_labels.h"

#include "base/fake_text_metrics.h"
#include "sheet/layout/sheet_layout.h"
#include "sheet/paint/section_label_looks.h"

#include <gtest/gtest.h>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace section_labels_test {

namespace {

BarPtr labelled(const QString& text, std::optional<Offset> offset = std::nullopt, bool segno = false,
                SectionLabelSize size = SectionLabelSize::medium)
{
    Bar bar;
    bar.sectionLabel = text;
    bar.sectionLabelOffset = offset;
    bar.segnoMarker = segno;
    bar.sectionLabelSize = size;
    return std::make_shared<const Bar>(bar);
}

}  // namespace

TEST(SectionLabels, SizesScaleByOneAndAHalfInPrint)
{
    EXPECT_EQ(section_labels::fontSize(SectionLabelSize::small, false), 10.0);
    EXPECT_EQ(section_labels::fontSize(SectionLabelSize::medium, false), 12.0);
    EXPECT_EQ(section_labels::fontSize(SectionLabelSize::large, false), 16.0);
    EXPECT_EQ(section_labels::fontSize(SectionLabelSize::small, true), 15.0);
    EXPECT_EQ(section_labels::fontSize(SectionLabelSize::medium, true), 18.0);
    EXPECT_EQ(section_labels::fontSize(SectionLabelSize::large, true), 24.0);
}

TEST(SectionLabels, DefaultPlacesAndStoredOffsetsOnScreen)
{
    // A marker row and a volta strip above the line: 36; the bar row's top is 36 + 17 = 53.
    const section_labels::Input in{
        .bars = {labelled("A"), labelled(""), labelled("B", std::nullopt, true), labelled("C", Offset{30.0, -5.0}),
                 std::make_shared<const Bar>()},
        .firstBarIndex = 8,
        .barLefts = {0.0, 100.0, 200.0, 300.0, 400.0, 500.0},
        .aboveRowHeight = 36.0,
    };
    const auto placed = section_labels::place(in);
    ASSERT_EQ(placed.size(), 3u);  // the empty label shows nothing
    EXPECT_EQ(placed[0].bar, 8);
    EXPECT_EQ(placed[0].topLeft, QPointF(14.0, 1.0));  // 1 px below the line's top
    EXPECT_EQ(placed[1].bar, 10);
    EXPECT_EQ(placed[1].topLeft, QPointF(200.0 + 4.0 + 26.0, 1.0));
    // A stored offset replaces both coordinates.
    EXPECT_EQ(placed[2].topLeft, QPointF(330.0, 48.0));
}

TEST(SectionLabels, LookByState)
{
    using section_labels::BoxLook;
    struct Case {
        bool selected, editing, dragging, hovered;
        BoxLook look;
    };
    const Case cases[] = {
        {false, false, false, false, BoxLook::plain},       {false, false, false, true, BoxLook::hovered},
        {true, false, false, false, BoxLook::highlighted},  {false, true, false, false, BoxLook::highlighted},
        {false, false, true, false, BoxLook::highlighted},  {true, false, false, true, BoxLook::highlighted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selected << c.editing << c.dragging << c.hovered);
        EXPECT_EQ(section_labels::lookOf(c.selected, c.editing, c.dragging, c.hovered), c.look);
    }
}

TEST(SectionLabels, PrintPlaceFollowsTheReferenceLines)
{
    const BarRefLines edit{.chordY = 4.0, .hasChords = true, .height = 140.0};
    const BarRefLines print{.chordY = 14.0, .hasChords = true, .height = 160.0};
    const section_labels::Input in{.bars = {labelled("A", Offset{4.0, -10.0})},
                                   .refLines = std::make_pair(edit, print),
                                   .barLefts = {0.0, 100.0},
                                   .aboveRowHeight = 16.0,
                                   .print = true};
    const auto placed = section_labels::place(in);
    ASSERT_EQ(placed.size(), 1u);
    // Edit centre: −10 + (12 × 1.1 + 4) / 2 = −1.4, above the chord line 4: 14 − 5.4 = 8.6 in print;
    // top = 8.6 + 16 − (12 × 1.5 × 1.1 + 5) / 2 = 24.6 − 12.4 = 12.2.
    EXPECT_NEAR(placed[0].topLeft.y(), 12.2, 1e-9);
    EXPECT_EQ(placed[0].topLeft.x(), 4.0);
    // Without a stored offset the default screen y, 1 − (16 + 17), is what is carried over.
    const section_labels::Input plain{.bars = {labelled("A")},
                                      .refLines = std::make_pair(edit, print),
                                      .barLefts = {0.0, 100.0},
                                      .aboveRowHeight = 16.0,
                                      .print = true};
    // Its screen box ends at −32 + 17.2 = −14.8, 18.8 above the chord line; the print box, 24.8 tall,
    // ends as far above the print chord line: 14 − 18.8 = −4.8; top = −4.8 − 24.8 + 16 = −13.6.
    EXPECT_NEAR(section_labels::place(plain)[0].topLeft.y(), -13.6, 1e-9);
}

TEST(SectionLabels, APrintedLabelClearOfTheChordsOnScreenStaysClearOfThemOnPaper)
{
    // A line without markers or voltas whose chord text starts 3 px into the bar on screen and 10 px
    // in print; a default label ends (size × 1.1 + 4) − 16 into the bar on screen, above its chords.
    const BarRefLines edit{.chordY = 3.0, .hasChords = true, .staffTop = 60.0, .staffBottom = 96.0, .height = 140.0};
    const BarRefLines print{.chordY = 10.0, .hasChords = true, .staffTop = 70.0, .staffBottom = 124.0, .height = 170.0};
    for (const SectionLabelSize size : {SectionLabelSize::small, SectionLabelSize::medium}) {
        SCOPED_TRACE(int(size));
        const section_labels::Input in{.bars = {labelled("Intro", std::nullopt, false, size)},
                                       .refLines = std::make_pair(edit, print),
                                       .barLefts = {0.0, 100.0},
                                       .aboveRowHeight = 0.0,
                                       .print = true};
        const auto placed = section_labels::place(in);
        ASSERT_EQ(placed.size(), 1u);
        const double fs = size == SectionLabelSize::small ? 10.0 : 12.0;
        const double gapOnScreen = 3.0 - (fs * 1.1 + 4.0 - 16.0);  // 4 small, 1.8 medium
        EXPECT_NEAR(placed[0].topLeft.y() + fs * 1.5 * 1.1 + 5.0, 10.0 - gapOnScreen, 1e-9);
    }
}

TEST(SectionLabels, APrintedLabelEndsClearAboveTheChordInkAndTheVoltaBrackets)
{
    // The line of the test above: a default medium label cleared the chords on screen by 1.8 px and
    // so ends at 10 − 1.8 = 8.2 in print, from the bar row's top; its print box is 24.8 tall.
    const BarRefLines edit{.chordY = 3.0, .hasChords = true, .staffTop = 60.0, .staffBottom = 96.0, .height = 140.0};
    const BarRefLines print{.chordY = 10.0, .hasChords = true, .staffTop = 70.0, .staffBottom = 124.0, .height = 170.0};
    struct Case {
        const char* name;
        std::optional<Offset> offset;
        double aboveRow;
        std::optional<double> chordInkTop;    // from the bar row's top
        std::optional<double> voltaReachTop;  // from the line's top
        double bottom;                        // of the box, from the line's top
    };
    const Case cases[] = {
        {"no chord ink or volta known", std::nullopt, 0.0, std::nullopt, std::nullopt, 8.2},
        {"script capitals rise 1.7 above the bar row", std::nullopt, 0.0, -1.7, std::nullopt, -4.7},
        {"chord ink well below the label", std::nullopt, 0.0, 20.0, std::nullopt, 8.2},
        // Above a marker row and a volta strip the label ends at 8.2 in the line as well (its screen
        // place moves down with the rows, and so does the chord line it keeps its distance from).
        {"a volta strip reaching up to 10", std::nullopt, 36.0, 30.0, 10.0, 7.0},
        {"chords rise higher than the strip", std::nullopt, 36.0, -30.0, 10.0, 3.0},
        // Moved onto the chords on screen (it ends at −10 + 17.2 = 7.2, below the chord line 3): its
        // centre −1.4 is carried over, 10 − 4.4 = 5.6, and the box ends at 5.6 + 12.4 = 18 wherever the
        // chords begin.
        {"placed over the chords on screen", Offset{4.0, -10.0}, 0.0, -1.7, std::nullopt, 18.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const section_labels::Input in{.bars = {labelled("Intro", c.offset)},
                                       .refLines = std::make_pair(edit, print),
                                       .barLefts = {0.0, 100.0},
                                       .aboveRowHeight = c.aboveRow,
                                       .print = true,
                                       .chordInkTop = c.chordInkTop,
                                       .voltaReachTop = c.voltaReachTop};
        const auto placed = section_labels::place(in);
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_NEAR(placed[0].topLeft.y() + 12.0 * 1.5 * 1.1 + 5.0, c.bottom, 1e-9);
    }
}

// Printed 1.5 times larger, a coda reaches past the 26 px its bar's label keeps from it on screen:
// in print the label stands clear to the right of every mark of its bar that its box would meet.
TEST(SectionLabels, APrintedLabelStandsClearOfTheMarksBesideIt)
{
    // "Coda" at 18 px measures 4 × 9 = 36, its box 36 + 10 + 3 = 49 wide and 18 × 1.1 + 5 = 24.8
    // tall; without reference lines it stands at the default place: x 14 + 26 = 40, y −21 + 17 = −4.
    const FakeTextMetrics metrics;
    const QRectF segno(6.0, -10.0, 21.0, 30.0);  // ends at 27
    const QRectF coda(6.0, -10.0, 36.0, 40.0);   // ends at 42
    using Mark = section_labels::Input::MarkInk;
    struct Case {
        const char* name;
        std::vector<Mark> marks;
        bool print;
        double left;
    };
    const Case cases[] = {
        {"a coda reaching into the label", {Mark{0, coda}}, true, 42.0 + 3.0},
        {"a segno ending before the label", {Mark{0, segno}}, true, 40.0},
        {"a coda above the label's height", {Mark{0, coda.translated(0.0, -35.0)}}, true, 40.0},
        {"a coda just reaching its top", {Mark{0, coda.translated(0.0, -33.0)}}, true, 45.0},
        {"a segno, and a coda where the label would end", {Mark{0, segno}, Mark{0, coda.translated(60.0, 0.0)}}, true,
         102.0 + 3.0},
        {"a coda of the next bar", {Mark{1, coda}}, true, 40.0},
        {"on screen", {Mark{0, coda}}, false, 40.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const section_labels::Input in{.bars = {labelled("Coda", std::nullopt, true), std::make_shared<const Bar>()},
                                       .barLefts = {0.0, 200.0, 400.0},
                                       .aboveRowHeight = 0.0,
                                       .print = c.print,
                                       .marks = c.marks,
                                       .metrics = &metrics};
        const auto placed = section_labels::place(in);
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_DOUBLE_EQ(placed[0].topLeft.x(), c.left);
    }
}

// On screen a label at its default place stands 26 further right where its bar carries a segno or
// coda, and further still where their ink reaches that far: it keeps 3 clear of it. Glyphs measured
// with every character as wide as the font size (32 on screen) or half of it; the glyph stands 2
// into its box, which begins 4 into the bar (a coda beside a segno 40 further). A fine stands at the
// bar's end, 44 left of its right edge, and moves no label.
TEST(SectionLabels, ALabelAtItsDefaultPlaceStandsClearOfItsBarsMarksOnScreen)
{
    const auto withMarks = [](bool segno, bool coda, std::optional<Offset> codaOffset = std::nullopt,
                              std::optional<Offset> label = std::nullopt, bool fine = false) {
        Bar bar;
        bar.sectionLabel = QStringLiteral("Coda");
        bar.sectionLabelOffset = label;
        bar.segnoMarker = segno;
        bar.codaMarker = coda;
        bar.codaOffset = codaOffset;
        bar.fineMarker = fine;
        return std::make_shared<const Bar>(bar);
    };
    struct Case {
        const char* name;
        double advance;
        int local;
        BarPtr bar;
        double left;  // from the bar's left edge
    };
    const Case cases[] = {
        {"a coda inside the line: 4 + 2 + 32 + 3", 1.0, 1, withMarks(false, true), 41.0},
        {"a segno as wide", 1.0, 1, withMarks(true, false), 41.0},
        {"a segno and a coda: 44 + 2 + 32 + 3", 1.0, 1, withMarks(true, true), 81.0},
        {"a coda at the line's start: 41 against 14 + 26", 1.0, 0, withMarks(false, true), 41.0},
        {"a coda moved 20 right", 1.0, 1, withMarks(false, true, Offset{20.0, 0.0}), 61.0},
        {"a coda moved left keeps the 26", 1.0, 1, withMarks(false, true, Offset{-20.0, 0.0}), 30.0},
        {"a narrow coda: 4 + 2 + 16 + 3 within 4 + 26", 0.5, 1, withMarks(false, true), 30.0},
        {"no marks", 1.0, 1, withMarks(false, false), 4.0},
        {"a segno and a fine: the segno's 41", 1.0, 1, withMarks(true, false, std::nullopt, std::nullopt, true), 41.0},
        {"a fine alone", 1.0, 1, withMarks(false, false, std::nullopt, std::nullopt, true), 4.0},
        {"a stored offset", 1.0, 1, withMarks(true, true, std::nullopt, Offset{20.0, -5.0}), 20.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FakeTextMetrics metrics(c.advance);
        section_labels::Input in{.bars = {std::make_shared<const Bar>(), std::make_shared<const Bar>()},
                                 .barLefts = {0.0, 200.0, 400.0},
                                 .aboveRowHeight = 20.0,
                                 .metrics = &metrics};
        in.bars[size_t(c.local)] = c.bar;
        const auto placed = section_labels::place(in);
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_DOUBLE_EQ(placed[0].topLeft.x(), 200.0 * c.local + c.left);
        EXPECT_DOUBLE_EQ(placed[0].topLeft.y(), c.bar->sectionLabelOffset ? -5.0 + 37.0 : 1.0);
    }
}

TEST(SectionLabels, EditWidthAndAnchor)
{
    const FakeTextMetrics metrics;  // 0.5 × size per character
    EXPECT_DOUBLE_EQ(section_labels::measureEditWidth(metrics, "Verse", SectionLabelSize::medium, false),
                     5 * 6.0 + 6.0);
    EXPECT_DOUBLE_EQ(section_labels::measureEditWidth(metrics, "", SectionLabelSize::small, false), 18.0);

    LineGeometry line;
    line.markerHeight = 20.0;
    line.barLefts = {0.0, 100.0, 200.0};
    // A label at its default place on screen: 4 right of its bar's left edge, at 1 - 37 from the bar row's top.
    const auto a = section_labels::anchorLine(line, 1, QPointF(104.0, 1.0 - 37.0 + 37.0), false);
    EXPECT_EQ(a.to, QPointF(100.0, 37.0));
    EXPECT_EQ(a.from, QPointF(104.0, 1.0 - 37.0 + 37.0 + 16.0));
    // An index beyond the lefts takes the last edge.
    line.barLefts = {0.0, 100.0};
    const auto beyond = section_labels::anchorLine(line, 5, QPointF(100.0, -21.0 + 20.0), true);
    EXPECT_EQ(beyond.to, QPointF(100.0, 20.0));
}

}  // namespace section_labels_test
