#include "sheet/layout/lyric_cells.h"

#include "base/fake_text_metrics.h"

#include <gtest/gtest.h>

#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace lyric_cells_test {

namespace {

using lyric_cells::Cell;
using lyric_cells::Slot;

// 24 letters at 13 px, 0.5 × 13 each: 156 wide; two letters 13.
const QString kLong = QStringLiteral("abcdefghijklmnopqrstuvwx");
const QString kShort = QStringLiteral("ab");

}  // namespace

// Four bars 100 wide on a line ending at 400; a text starts 4 into its bar and ends 4 before the
// next text's bar, or 4 before the line's end; a wider text is set narrower to that room.
TEST(LyricCells, ATextKeepsItsGapToTheNextTextOfItsVerse)
{
    const FakeTextMetrics metrics;
    const TextStyle style{QString(), 13.0, 400, true, 1.3};
    struct Case {
        const char* name;
        std::vector<Slot> bars;
        std::vector<Cell> cells;
    };
    const Case cases[] = {
        {"a long text before a short one",
         {Slot{0, 0.0, {kLong}}, Slot{1, 100.0, {kShort}}},
         {Cell{0, 0, kLong, 4.0, 92.0, 92.0 / 156.0}, Cell{1, 0, kShort, 104.0, 13.0, 1.0}}},
        {"running on over a bar that sings nothing",
         {Slot{0, 0.0, {kLong}}, Slot{1, 100.0, {QString()}}, Slot{2, 200.0, {kShort}}},
         {Cell{0, 0, kLong, 4.0, 156.0, 1.0}, Cell{2, 0, kShort, 204.0, 13.0, 1.0}}},
        {"the line's last bar", {Slot{3, 300.0, {kLong}}}, {Cell{3, 0, kLong, 304.0, 92.0, 92.0 / 156.0}}},
        {"each verse on its own",
         {Slot{0, 0.0, {kShort, kLong}}, Slot{1, 100.0, {kShort, QString()}}, Slot{2, 200.0, {QString(), kShort}}},
         {Cell{0, 0, kShort, 4.0, 13.0, 1.0}, Cell{1, 0, kShort, 104.0, 13.0, 1.0},
          Cell{0, 1, kLong, 4.0, 156.0, 1.0}, Cell{2, 1, kShort, 204.0, 13.0, 1.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Cell> cells = lyric_cells::set(c.bars, 400.0, style, metrics);
        ASSERT_EQ(cells.size(), c.cells.size());
        for (size_t i = 0; i < cells.size(); ++i) {
            SCOPED_TRACE(cells[i].text.toStdString());
            EXPECT_EQ(cells[i].local, c.cells[i].local);
            EXPECT_EQ(cells[i].verse, c.cells[i].verse);
            EXPECT_EQ(cells[i].text, c.cells[i].text);
            EXPECT_DOUBLE_EQ(cells[i].x, c.cells[i].x);
            EXPECT_DOUBLE_EQ(cells[i].width, c.cells[i].width);
            EXPECT_DOUBLE_EQ(cells[i].squeeze, c.cells[i].squeeze);
        }
    }
}

// The rule both the lyrics and the printed chord names are set by: a text starts 4 into its place,
// may run on to 4 before the next text's place or the row's end (here 400), and is set narrower to
// that room, never narrower than its least.
TEST(LyricCells, ARowTextIsSetNarrowerDownToItsLeast)
{
    using lyric_cells::RowFit;
    using lyric_cells::RowText;
    struct Case {
        const char* name;
        std::vector<RowText> texts;
        double least;
        std::vector<RowFit> fits;
    };
    const Case cases[] = {
        {"both fit", {{0.0, 50.0}, {100.0, 13.0}}, 0.5, {{4.0, 50.0, 1.0}, {104.0, 13.0, 1.0}}},
        {"exactly its room", {{0.0, 92.0}, {100.0, 13.0}}, 0.5, {{4.0, 92.0, 1.0}, {104.0, 13.0, 1.0}}},
        {"narrower, above its least", {{0.0, 156.0}, {100.0, 13.0}}, 0.5,
         {{4.0, 92.0, 92.0 / 156.0}, {104.0, 13.0, 1.0}}},
        {"held at its least", {{0.0, 156.0}, {50.0, 13.0}}, 0.5, {{4.0, 78.0, 0.5}, {54.0, 13.0, 1.0}}},
        {"no least", {{0.0, 156.0}, {50.0, 13.0}}, 0.0, {{4.0, 42.0, 42.0 / 156.0}, {54.0, 13.0, 1.0}}},
        {"no room at all", {{0.0, 20.0}, {6.0, 13.0}}, 0.0, {{4.0, 0.0, 0.0}, {10.0, 13.0, 1.0}}},
        {"the row's end", {{300.0, 156.0}}, 0.5, {{304.0, 92.0, 92.0 / 156.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<RowFit> fits = lyric_cells::fitRow(c.texts, 400.0, c.least);
        ASSERT_EQ(fits.size(), c.fits.size());
        for (size_t i = 0; i < fits.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_DOUBLE_EQ(fits[i].x, c.fits[i].x);
            EXPECT_DOUBLE_EQ(fits[i].width, c.fits[i].width);
            EXPECT_DOUBLE_EQ(fits[i].squeeze, c.fits[i].squeeze);
        }
    }
}

// Printed chord names are such a row with a least: at it a name may run on into the room the next one
// keeps before its text, but where it would come within 3 of the next text's ink it is set smaller as a
// whole, down to a least size; a name set narrower begins its ink nearer its place.
TEST(LyricCells, BelowItsLeastARowTextIsSetSmaller)
{
    using lyric_cells::RowFit;
    using lyric_cells::RowText;
    struct Case {
        const char* name;
        std::vector<RowText> texts;
        RowFit first;
    };
    const Case cases[] = {
        {"at its least, into the next's room", {{0.0, 96.0}, {50.0, 13.0, 5.0}}, {4.0, 48.0, 0.5, 1.0}},
        {"smaller, 3 before the next's ink", {{0.0, 156.0}, {50.0, 13.0}}, {4.0, 47.0, 0.5, 47.0 / 78.0}},
        {"the next's ink beginning left of its place", {{0.0, 156.0}, {50.0, 13.0, -2.0}}, {4.0, 45.0, 0.5, 45.0 / 78.0}},
        // The next has 32 of its 60: its ink begins 4 × 32 / 60 into it.
        {"the next set narrower", {{0.0, 156.0}, {50.0, 60.0, 4.0}, {90.0, 13.0}},
         {4.0, 47.0 + 32.0 / 15.0, 0.5, (47.0 + 32.0 / 15.0) / 78.0}},
        {"no smaller than its least size", {{0.0, 156.0}, {10.0, 13.0}}, {4.0, 19.5, 0.5, 0.25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<RowFit> fits = lyric_cells::fitRow(c.texts, 400.0, 0.5, 0.25);
        ASSERT_EQ(fits.size(), c.texts.size());
        EXPECT_DOUBLE_EQ(fits[0].x, c.first.x);
        EXPECT_DOUBLE_EQ(fits[0].width, c.first.width);
        EXPECT_DOUBLE_EQ(fits[0].squeeze, c.first.squeeze);
        EXPECT_DOUBLE_EQ(fits[0].scale, c.first.scale);
    }
}

}  // namespace lyric_cells_test
