#include "export/pdf_pages.h"

#include "base/fake_text_metrics.h"
#include "sheet/layout/sheet_layout.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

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
    // round(2600 × (841.8898 − 44) ÷ 595.2756) = 3485 rows, about 1742 sheet units.
    EXPECT_EQ(pdf_pages::sliceHeight(2600, {}), 3485);
    // 10 mm on every side: Wp = 538.5827, Hp = 785.1969; round(2600 × 741.1969 / 538.5827) = 3578.
    EXPECT_EQ(pdf_pages::sliceHeight(2600, {10.0, 10.0, 10.0, 10.0}), 3578);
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
    EXPECT_EQ(pdf_pages::rowBoundaries(empty, 70.0), std::vector<double>{102.0});
    EXPECT_EQ(pdf_pages::contentHeight(empty, 70.0), 150.0);

    Song song;
    song.bars = std::vector<BarPtr>(8, std::make_shared<const Bar>());
    const SheetLayout two(std::make_shared<const Song>(song), AppSettings::defaults(), true, metrics);
    const auto rows = pdf_pages::rowBoundaries(two, 0.0);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], two.lineTopY(0));
    EXPECT_EQ(rows[1], two.line(1).top);
    EXPECT_EQ(rows[2], two.line(1).bottom());
}

}  // namespace pdf_pages_test
