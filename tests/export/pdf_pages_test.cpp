#include "export/pdf_pages.h"

#include "base/fake_text_metrics.h"
#include "sheet/layout/sheet_layout.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

namespace pdf_pages {
// Failures show the rows of each slice.
void PrintTo(const Slice& slice, std::ostream* os)
{
    *os << "{" << slice.start << ", " << slice.height << "}";
}
}  // namespace pdf_pages

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace pdf_pages_test {

using pdf_pages::Slice;

TEST(PdfPages, SliceHeightFillsThePictureArea)
{
    // Without margins set the page keeps its printable edge of 10 mm on every side:
    // Wp = 538.5827, Hp = 785.1969; round(2600 × 741.1969 ÷ 538.5827) = 3578 rows, 1789 sheet units.
    EXPECT_EQ(pdf_pages::sliceHeight(2600, {}), 3578);
    // 10 mm set on every side come on top of the edge, 20 mm in all: Wp = 481.8898, Hp = 728.5040;
    // round(2600 × 684.5040 ÷ 481.8898) = 3693.
    EXPECT_EQ(pdf_pages::sliceHeight(2600, {10.0, 10.0, 10.0, 10.0}), 3693);
    // 5 mm on top and bottom only: Hp = 756.8504; round(2600 × 712.8504 ÷ 538.5827) = 3441.
    EXPECT_EQ(pdf_pages::sliceHeight(2600, {5.0, 5.0, 0.0, 0.0}), 3441);
}

// The settings' margins are added to the edge a printer cannot print, as their hint says: every
// millimetre set moves the page's content in, from the first one on.
TEST(PdfPages, PageMarginsAreThePrintableEdgeWithTheSettingsAdded)
{
    struct Case {
        pdf_pages::Margins set;
        std::vector<double> page;  // top, bottom, left, right
    };
    const Case cases[] = {
        {{}, {10.0, 10.0, 10.0, 10.0}},
        {{5.0, 5.0, 5.0, 5.0}, {15.0, 15.0, 15.0, 15.0}},
        {{20.0, 20.0, 30.0, 10.0}, {30.0, 30.0, 40.0, 20.0}},
        {{0.5, 0.0, 40.0, 2.5}, {10.5, 10.0, 50.0, 12.5}},
    };
    for (const Case& c : cases) {
        const pdf_pages::Margins m = pdf_pages::pageMargins(c.set);
        EXPECT_EQ(std::vector<double>({m.topMm, m.bottomMm, m.leftMm, m.rightMm}), c.page)
            << "set " << c.set.topMm << ", " << c.set.bottomMm << ", " << c.set.leftMm << ", " << c.set.rightMm;
    }
}

TEST(PdfPages, PixelRatioAimsAt2600PixelsAcross)
{
    EXPECT_DOUBLE_EQ(pdf_pages::pixelRatio(1300.0), 2.0);
    EXPECT_DOUBLE_EQ(pdf_pages::pixelRatio(2000.0), 1.5);
    EXPECT_DOUBLE_EQ(pdf_pages::pixelRatio(500.0), 4.0);
    EXPECT_DOUBLE_EQ(pdf_pages::pixelRatio(0.0), 2.0);
}

TEST(PdfPages, SlicesWithoutBoundariesAreEvenAndAtMostAHundred)
{
    EXPECT_EQ(pdf_pages::slices({}, 250, 100), (std::vector<Slice>{{0, 100}, {100, 100}, {200, 50}}));
    // An empty sheet is one page.
    EXPECT_EQ(pdf_pages::slices({500}, 0, 100), (std::vector<Slice>{{0, 0}}));
    EXPECT_EQ(pdf_pages::slices({}, 100000, 100).size(), 100u);
}

TEST(PdfPages, PagesEndAtLineBoundaries)
{
    // Lines of 40 rows from 10: a page of 100 rows holds the title part and two lines.
    const std::vector<int> bounds{10, 50, 90, 130, 170, 210};
    EXPECT_EQ(pdf_pages::slices(bounds, 258, 100), (std::vector<Slice>{{0, 90}, {90, 80}, {170, 88}}));
}

TEST(PdfPages, ALineEndingExactlyAtThePageHeightStaysOnThatPage)
{
    // Lines of 50 rows on pages of 100: the second line ends on the page's last row.
    EXPECT_EQ(pdf_pages::slices({0, 50, 100, 150, 200}, 200, 100), (std::vector<Slice>{{0, 100}, {100, 100}}));
    // One row longer, the second line starts the next page, which the third then fills exactly.
    EXPECT_EQ(pdf_pages::slices({0, 50, 101, 150, 200}, 200, 100),
              (std::vector<Slice>{{0, 50}, {50, 100}, {150, 50}}));
    // Without lines: two full pages, no empty third.
    EXPECT_EQ(pdf_pages::slices({}, 200, 100), (std::vector<Slice>{{0, 100}, {100, 100}}));
}

// The 48 rows of room under the sheet never make a page of their own: they fill the last page as far
// as it reaches.
TEST(PdfPages, TheRoomBelowTheLastLineStartsNoPage)
{
    struct Case {
        const char* name;
        std::vector<int> bounds;
        int height;
        std::vector<Slice> pages;
    };
    const Case cases[] = {
        {"the last line ends on the page's last row", {0, 50, 100}, 148, {{0, 100}}},
        {"more room than a page", {0, 50, 100}, 250, {{0, 100}}},
        {"room that fits", {0, 50}, 98, {{0, 98}}},
        {"room on the second page, cut at its end", {0, 50, 100, 150}, 260, {{0, 100}, {100, 100}}},
        {"a line ending one row past the page", {0, 50, 101}, 149, {{0, 50}, {50, 99}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pdf_pages::slices(c.bounds, c.height, 100), c.pages) << c.name;
}

TEST(PdfPages, LineTallerThanAPageIsCutAtFullPageHeights)
{
    // A 250-row line between two short ones: the rest after the last full cut fits one page.
    const std::vector<int> bounds{0, 30, 280, 300};
    EXPECT_EQ(pdf_pages::slices(bounds, 320, 100),
              (std::vector<Slice>{{0, 30}, {30, 100}, {130, 100}, {230, 90}}));
    // Boundaries are held to the content and sorted.
    EXPECT_EQ(pdf_pages::slices({400, 0, 60}, 120, 100), (std::vector<Slice>{{0, 60}, {60, 60}}));
}

TEST(PdfPages, RowBoundariesOfASheet)
{
    const FakeTextMetrics metrics;
    const SheetLayout empty(std::make_shared<const Song>(), AppSettings::defaults(), true, metrics);
    // No lines: one boundary below the title block, and the 48 below it.
    const std::vector<double> none = pdf_pages::rowBoundaries(empty, {}, 70.0);
    EXPECT_EQ(none, std::vector<double>{102.0});
    EXPECT_EQ(pdf_pages::contentHeight(none), 150.0);

    Song song;
    song.bars = std::vector<BarPtr>(8, std::make_shared<const Bar>());
    const SheetLayout two(std::make_shared<const Song>(song), AppSettings::defaults(), true, metrics);
    ASSERT_EQ(two.lineCount(), 2);
    const double t0 = two.lineTopY(0);
    const double t1 = two.lineTopY(1);
    const double end = two.lineTopY(2);
    using Ink = PageElement::InkSpan;
    // A page ends between two lines where neither line's ink reaches: at the line's top when that is
    // clear, else in the gap between their inks, 4 units clear of each where the gap allows.
    struct Case {
        const char* name;
        std::vector<Ink> inks;
        std::vector<double> rows;
    };
    const Case cases[] = {
        {"ink inside the boxes", {{t0 + 5, t1 - 20}, {t1 + 5, end - 20}}, {t0, t1, end}},
        {"chord names and a label rising above their line", {{t0 + 5, t1 - 30}, {t1 - 20, end - 20}},
         {t0, t1 - 24, end}},
        {"lyrics reaching into the next line, a narrow gap", {{t0 + 5, t1 + 10}, {t1 + 15, end - 20}},
         {t0, t1 + 12.5, end}},
        {"inks overlapping: the line's top within the overlap", {{t0 + 5, t1 + 10}, {t1 - 5, end - 20}},
         {t0, t1, end}},
        {"a text below the last line, and the first line's ink above its top", {{t0 - 12, t1 - 20}, {t1 + 5, end + 60}},
         {t0 - 16, t1, end + 64}},
        {"no inks: the lines' tops", {}, {t0, t1, end}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> rows = pdf_pages::rowBoundaries(two, c.inks, 0.0);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(pdf_pages::contentHeight(rows), c.rows.back() + 48.0);
    }
}

}  // namespace pdf_pages_test
