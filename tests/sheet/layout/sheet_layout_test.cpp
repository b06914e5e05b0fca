#include "sheet/layout/sheet_layout.h"

#include "base/fake_text_metrics.h"
#include "sheet/engrave/row_measures.h"
#include "support/song_form_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace sheet_layout_test {

namespace {

using song_form_test::ending;
using song_form_test::formSong;
using song_form_test::pairOf;

// The document a new sheet starts with: twelve bars, four to a line, a final double barline.
std::shared_ptr<const Song> initialDocument()
{
    Song song = formSong(". . . . . . . . . . . .");
    song.bars.set(song.bars.size() - 1, song.bars.back()->copyShared({.endBarline = Barline::finalDouble}));
    return std::make_shared<const Song>(song);
}

std::shared_ptr<const Song> shared(Song song)
{
    return std::make_shared<const Song>(std::move(song));
}

SheetLayout layoutOf(std::shared_ptr<const Song> song, const AppSettings& settings = AppSettings::defaults(),
                     bool print = false)
{
    static const FakeTextMetrics metrics;
    return SheetLayout(std::move(song), settings, print, metrics);
}

std::vector<double> lineTops(const SheetLayout& layout)
{
    std::vector<double> tops;
    for (int l = 0; l < layout.lineCount(); ++l)
        tops.push_back(layout.line(l).top);
    return tops;
}

TEST(SheetLayoutLines, TheInitialDocumentOnScreenAndInPrint)
{
    const SheetLayout screen = layoutOf(initialDocument());
    EXPECT_EQ(lineTops(screen), (std::vector<double>{32.0, 168.0, 304.0}));
    EXPECT_EQ(screen.heightPx(), 1848.0);  // 80 + 13 × 136: at least 13 line slots on screen
    EXPECT_EQ(screen.barRowTop(0), 49.0);
    EXPECT_EQ(screen.barRowTop(2), 321.0);
    // Slots past the last line count as empty lines of 136.
    EXPECT_EQ(screen.lineTopY(3), 440.0);
    EXPECT_EQ(screen.lineTopY(12), 1664.0);
    EXPECT_EQ(screen.lineSystemHeight(7), 136.0);

    // In print the bar row begins at the line's top: there is no bar-number strip to skip. Every
    // line shows notation, so with expanded rows it has 35 below: 82 + 35 = 117.
    const SheetLayout print = layoutOf(initialDocument(), AppSettings::defaults(), true);
    EXPECT_EQ(lineTops(print), (std::vector<double>{32.0, 149.0, 266.0}));
    EXPECT_EQ(print.barRowTop(1), 149.0);
    EXPECT_EQ(print.heightPx(), 80.0 + 3 * 117.0);
}

TEST(SheetLayoutLines, MarkerRowAndVoltaStripMoveTheBarRowAndEveryLaterLine)
{
    // A section label on line 1; a volta group whose first two endings lie on line 2 and whose
    // third ending (never consulted) lies on line 0.
    const SheetLayout layout =
        layoutOf(shared(formSong(". . . . L=A . . . . . . .", {pairOf({ending(9, 9), ending(10, 10), ending(1, 1)})})));
    EXPECT_EQ(layout.lineAboveRowHeight(0), 0.0);
    EXPECT_EQ(layout.lineAboveRowHeight(1), 20.0);
    EXPECT_EQ(layout.lineAboveRowHeight(2), 16.0);
    EXPECT_EQ(lineTops(layout), (std::vector<double>{32.0, 168.0, 324.0}));
    EXPECT_EQ(layout.barRowTop(1), 205.0);
    EXPECT_EQ(layout.barRowTop(2), 357.0);
    // The rows above are not part of the system height, but of the sheet's height.
    EXPECT_EQ(layout.lineSystemHeight(1), 136.0);
    EXPECT_EQ(layout.heightPx(), 80.0 + 13 * 136.0 + 36.0);
}

TEST(SheetLayoutLines, APrintedVoltaStripEndsAboveTheChordNamesBelowIt)
{
    // A script face whose capitals rise 4 px above their line box.
    struct RisingInk : FakeTextMetrics {
        QRectF ink(const QString& text, const TextStyle& style) const override
        {
            return QRectF(0.0, -4.0, width(text, style), style.lineBoxHeight() + 4.0);
        }
    };
    const RisingInk rising;
    const FakeTextMetrics boxes;
    // Eight bars with a chord each, four to a line; a volta group over the second line.
    Song song = formSong(". . . . . . . .", {pairOf({ending(4, 5), ending(6, 7)})});
    for (std::size_t i = 0; i < song.bars.size(); ++i) {
        Bar b = *song.bars[i];
        b.chordBars.push_back(ChordBar{.startBeat = 0.0, .lengthBeats = 4.0, .chord = QStringLiteral("Gm7")});
        song.bars.set(i, std::make_shared<const Bar>(std::move(b)));
    }
    AppSettings modeB = AppSettings::defaults();
    modeB.globalModus = SongModus::modeB;
    // A printed chord name, 33.8 px, stands on the bottom of the 14 px name zone at the top of the chord
    // row, which begins 5 px into a bar (22 in mode B): its line box begins 14.8 px above the bar row
    // (2.2 below it in mode B). The strip reaches down until its hooks end 2 px above the ink.
    struct Case {
        const char* name;
        const AppSettings& settings;
        bool print;
        const TextMetrics& metrics;
        double strip;
    };
    const Case cases[] = {
        {"screen", AppSettings::defaults(), false, rising, 16.0},
        {"print, mode A", AppSettings::defaults(), true, boxes, 16.0 + 14.8 + 2.0},
        {"print, mode B, ink in the line box", modeB, true, boxes, 16.0},
        {"print, mode B, capitals rising 4 px", modeB, true, rising, 16.0 + 4.0 - 2.2 + 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SheetLayout layout(shared(song), c.settings, c.print, c.metrics);
        EXPECT_EQ(layout.line(0).voltaHeight, 0.0);
        EXPECT_NEAR(layout.line(1).voltaHeight, c.strip, 1e-9);
        EXPECT_NEAR(layout.barRowTop(1) - layout.line(1).top, c.strip + (c.print ? 0.0 : 17.0), 1e-9);
    }
}

TEST(SheetLayoutLines, LyricsZone)
{
    // Two verses at 13 px: 13 × 1.3 + 8 + 13 × 1.3 = 41.8, and no filler below the bar row. A new
    // song shows mode A's notes: the zone begins 14.5 below the bar row (see
    // TheRowsUnderTheBarRowBeginBelowWhatStandsOnModeAsLine); with the notes hidden right under it.
    Song song = formSong(". . . . . . . .");
    song.bars.set(1, song.bars[1]->copyShared({.lyrics = QStringLiteral("a"), .moreVerses = std::vector{QStringLiteral("b")}}));
    const SheetLayout two = layoutOf(shared(song));
    EXPECT_NEAR(two.line(0).lyricsHeight, 41.8, 1e-9);
    EXPECT_NEAR(two.lineSystemHeight(0), 17.0 + 82.0 + 14.5 + 41.8 + 20.0, 1e-9);
    EXPECT_NEAR(two.lineTopY(1), 32.0 + 175.3, 1e-9);
    AppSettings noNotes = AppSettings::defaults();
    noNotes.showNotationInModeA = false;
    const SheetLayout chords = layoutOf(shared(song), noNotes);
    EXPECT_NEAR(chords.lineSystemHeight(0), 17.0 + 82.0 + 41.8 + 20.0, 1e-9);
    EXPECT_NEAR(chords.lineTopY(1), 32.0 + 160.8, 1e-9);

    AppSettings hidden = AppSettings::defaults();
    hidden.showLyricsRaw = false;
    EXPECT_EQ(layoutOf(shared(song), hidden).lineSystemHeight(0), 136.0);

    // The size is held to what the settings allow: 10 to 28, 13 for a value that is no number.
    AppSettings big = AppSettings::defaults();
    big.lyricsFontSize = 60.0;
    EXPECT_NEAR(layoutOf(shared(song), big).line(0).lyricsHeight, 28 * 1.3 + 8 + 28 * 1.3, 1e-9);
    big.lyricsFontSize = std::nan("");
    EXPECT_NEAR(layoutOf(shared(song), big).line(0).lyricsHeight, 41.8, 1e-9);
    AppSettings small = AppSettings::defaults();
    small.lyricsFontSize = 4.0;
    EXPECT_NEAR(layoutOf(shared(song), small).line(0).lyricsHeight, 10 * 1.3 + 8 + 10 * 1.3, 1e-9);
    small.lyricsFontSize = -std::numeric_limits<double>::infinity();
    EXPECT_NEAR(layoutOf(shared(song), small).line(0).lyricsHeight, 10 * 1.3 + 8 + 10 * 1.3, 1e-9);

    // Lyrics of a bar inside a multi-bar rest never widen the line.
    Song rest = formSong("M3 . . .");
    rest.bars.set(1, rest.bars[1]->copyShared({.lyrics = QStringLiteral("lost")}));
    EXPECT_EQ(layoutOf(shared(rest)).line(0).lyricsHeight, 0.0);
}

TEST(SheetLayoutLines, ModeBBarRow)
{
    Song song = formSong(". . . . . . . . . . . .");
    song.bars.set(5, song.bars[5]->copyShared({.modus = BarModus::modeB}));
    const SheetLayout screen = layoutOf(shared(song));
    EXPECT_EQ(screen.lineBarHeight(0), 82.0);
    EXPECT_EQ(screen.lineBarHeight(1), 140.0);
    EXPECT_EQ(screen.lineSystemHeight(1), 17.0 + 140.0 + 17.0 + 20.0);
    EXPECT_EQ(layoutOf(shared(song), AppSettings::defaults(), true).lineBarHeight(1), 160.0);

    // With the global mode B every inheriting bar counts, and so does the header's height.
    AppSettings modeB = AppSettings::defaults();
    modeB.globalModus = SongModus::modeB;
    const SheetLayout global = layoutOf(shared(formSong(". . . .")), modeB);
    EXPECT_EQ(global.lineBarHeight(0), 140.0);
    ASSERT_TRUE(global.headBar());
    EXPECT_EQ(global.headBar()->box, QRectF(0.0, 32.0 + 17.0 + 14.0, 88.0, 140.0));

    // A song without a line layout has no optional rows and no mode-B lines.
    Song flat = formSong("L=A . . .");
    flat.barsPerLine = 0;
    flat.bars.set(1, flat.bars[1]->copyShared({.modus = BarModus::modeB}));
    const SheetLayout none = layoutOf(shared(flat));
    EXPECT_EQ(none.lineAboveRowHeight(0), 0.0);
    EXPECT_EQ(none.lineBarHeight(0), 82.0);
}

TEST(SheetLayoutLines, PrintBottomPad)
{
    // Every bar shows slashes: chart lines, 12 below with compact rows, 30 with expanded ones.
    AppSettings slashes = AppSettings::defaults();
    slashes.slashesActive = true;
    slashes.printRowDensity = PrintRowDensity::compact;
    const auto song = shared(formSong(". . . ."));
    EXPECT_TRUE(layoutOf(song, slashes, true).line(0).chartMode);
    EXPECT_EQ(layoutOf(song, slashes, true).line(0).bottomPad, 12.0);
    slashes.printRowDensity = PrintRowDensity::expanded;
    EXPECT_EQ(layoutOf(song, slashes, true).line(0).bottomPad, 30.0);
    // Compact rows: a mode-A line with notes 30, a line with a mode-B bar 4.
    AppSettings compact = AppSettings::defaults();
    compact.printRowDensity = PrintRowDensity::compact;
    EXPECT_EQ(layoutOf(song, compact, true).line(0).bottomPad, 30.0);
    Song modeB = formSong(". . . .");
    modeB.bars.set(2, modeB.bars[2]->copyShared({.modus = BarModus::modeB}));
    EXPECT_EQ(layoutOf(shared(modeB), compact, true).line(0).bottomPad, 4.0);
    EXPECT_EQ(layoutOf(shared(modeB), compact, true).lineSystemHeight(0), 160.0 + 4.0);
}

// A printed line stands 4 below the ink of the line above, where what it draws above its rows needs
// the room: a chord name, 33.8 px, rises 14.8 above a mode-A bar row (see above), and the barlines
// of a single note line reach 18.5 × 1.5 = 27.75 below the line, which stands 43 / 2 + 20 = 41.5
// into the 43 px below the chord row (82 − 5 − 34): 80.5 + 27.75 − 82 = 26.25 below the bar row.
// So line 1 begins at 32 + 82 + 26.25 + 4 + 14.8 = 159.05 with either density, where its pad alone
// would put it at 144 (compact, 30) or 149 (expanded, 35). Where nothing rises, the lines keep the
// pads: chordless mode-B lines 160 + 4 apart.
TEST(SheetLayoutLines, APrintedLineKeepsItsInkClearOfTheLineAbove)
{
    AppSettings compact = AppSettings::defaults();
    compact.printRowDensity = PrintRowDensity::compact;
    AppSettings modeB = compact;
    modeB.globalModus = SongModus::modeB;
    const auto chords = shared(formSong("c=C c=C c=C c=C c=C c=C c=C c=C"));
    const auto bare = shared(formSong(". . . . . . . ."));
    struct Case {
        const char* name;
        std::shared_ptr<const Song> song;
        AppSettings settings;
        bool print;
        double secondTop;
        double gap;
    };
    const Case cases[] = {
        {"print, compact", chords, compact, true, 159.05, 15.05},
        {"print, expanded", chords, AppSettings::defaults(), true, 159.05, 10.05},
        {"screen", chords, compact, false, 168.0, 0.0},
        {"print, compact, mode B without chords", bare, modeB, true, 196.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SheetLayout layout = layoutOf(c.song, c.settings, c.print);
        ASSERT_EQ(layout.lineCount(), 2);
        EXPECT_NEAR(layout.line(1).top, c.secondTop, 1e-9);
        EXPECT_NEAR(layout.line(1).gapAbove, c.gap, 1e-9);
        EXPECT_EQ(layout.line(0).gapAbove, 0.0);
        EXPECT_NEAR(layout.heightPx(), c.print ? layout.line(1).bottom() + 48.0 : 80.0 + 13 * 136.0, 1e-9);
    }
}

// A text that follows a bar makes room above its line for as far as it rises, up to half a page: a
// file may place it any distance above its bar, and the sheet does not grow by that.
TEST(SheetLayoutLines, APrintedLineIsLoweredAtMostHalfAPageForATextAboveIt)
{
    AppSettings compact = AppSettings::defaults();
    compact.printRowDensity = PrintRowDensity::compact;
    compact.globalModus = SongModus::modeB;
    Song song = formSong(". . . . . . . .");
    FreeTextAnnotation text;
    text.id = QStringLiteral("t");
    text.text = QStringLiteral("rit.");
    text.linkedBarIdx = 5;
    // Mode-B lines 160 + 4 apart: line 1 at 196. A medium text prints 25.2 px high in a 30.24 px line,
    // its first line's centre 22.12 below its box's top, its text 7 below that top: carried over
    // without reference lines, its centre stands 28 above the bar row moved by its offset.
    struct Case {
        double offset;
        double secondTop;
    };
    // Offset 0: the text's line box begins 28 + 15.12 = 43.12 above line 1's top; 4 below the bar
    // row of line 0 (ending at 192) it begins at 196 + 43.12 = 239.12.
    const Case cases[] = {{0.0, 239.12}, {-100.0, 339.12}, {-1.0e12, 196.0 + 900.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        text.linkedOffset = Offset{0.0, c.offset};
        song.freeTexts = {text};
        const SheetLayout layout = layoutOf(shared(song), compact, true);
        EXPECT_NEAR(layout.line(1).top, c.secondTop, 1e-6);
    }
}

TEST(SheetLayoutBars, DisplayNumbersSkipHiddenBars)
{
    const SheetLayout layout = layoutOf(shared(formSong(". . H H . .")));
    std::vector<int> numbers;
    for (int b = 0; b < layout.barCount(); ++b)
        numbers.push_back(layout.bar(b)->displayNumber);
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 2, 2, 3, 4}));
}

TEST(SheetLayoutBars, AMultiBarRestIsOneSlot)
{
    // Two slots a line: the plain bar and the four-bar rest that follows it share line 0.
    Song song = formSong(". M4 . . . .");
    song.barsPerLine = 2;
    const SheetLayout layout = layoutOf(shared(song));
    const LineGeometry& line = layout.line(0);
    ASSERT_EQ(line.barCount, 5);
    std::vector<int> spans;
    for (int b = 0; b < 5; ++b)
        spans.push_back(layout.bar(b)->slotSpan);
    EXPECT_EQ(spans, (std::vector<int>{1, 4, 0, 0, 0}));
    EXPECT_EQ(line.slotCount, 2);
    EXPECT_EQ(line.barWidths, (std::vector<double>{588.0, 588.0, 0.0, 0.0, 0.0}));
    EXPECT_EQ(line.barLefts, (std::vector<double>{0.0, 588.0, 1176.0, 1176.0, 1176.0, 1176.0}));
    EXPECT_EQ(layout.bar(3)->rect.width(), 0.0);
}

TEST(SheetLayoutBars, BoxesOfABarOnScreen)
{
    const SheetLayout layout = layoutOf(initialDocument());
    const BarGeometry& first = *layout.bar(0);
    EXPECT_EQ(first.rect, QRectF(88.0, 49.0, 294.0, 82.0));
    // Grey 1 px edges all round; inside a line the right edge is the next bar's barline.
    EXPECT_EQ(first.inner, QRectF(89.0, 50.0, 292.0, 80.0));
    EXPECT_EQ(first.chordRow, QRectF(89.0, 55.0, 292.0, 37.0));
    // Below the chord row: 2 px, the 7 px dots row, then the staff with 4 px at each side.
    EXPECT_EQ(first.staff, QRectF(93.0, 101.0, 284.0, 29.0));
    EXPECT_EQ(layout.bar(1)->leftBorder, 0.0);
    EXPECT_EQ(layout.bar(3)->rightBorder, 1.5);   // line end
    EXPECT_EQ(layout.bar(11)->rightBorder, 0.0);  // final double: the barline painter draws it
    EXPECT_EQ(layout.bar(5)->rect, QRectF(88.0 + 294.0, 185.0, 294.0, 82.0));
}

TEST(SheetLayoutBars, BoxesOfABarInPrint)
{
    const SheetLayout staff = layoutOf(initialDocument(), AppSettings::defaults(), true);
    // Line 0 opens with the 145 px print header; the bars share what is left of 1228.
    const BarGeometry& first = *staff.bar(0);
    EXPECT_EQ(staff.line(0).headerWidth, 145.0);
    EXPECT_EQ(first.rect, QRectF(36.0 + 145.0, 32.0, 270.75, 82.0));
    EXPECT_EQ(first.inner, first.rect);  // no frame in print
    EXPECT_FALSE(first.chartBar);
    EXPECT_TRUE(first.followsPrintHeader);
    ASSERT_TRUE(staff.line(0).printHeaderLayout);
    EXPECT_EQ(staff.line(0).printHeaderLayout->box, QRectF(36.0, 32.0, 145.0, 82.0));
    // Later lines repeat no header unless the settings ask for it.
    EXPECT_EQ(staff.bar(4)->rect, QRectF(36.0, 149.0, 307.0, 82.0));
    AppSettings repeated = AppSettings::defaults();
    repeated.showRepeatedHeaders = true;
    EXPECT_EQ(layoutOf(initialDocument(), repeated, true).bar(4)->rect.left(), 181.0);

    AppSettings slashes = AppSettings::defaults();
    slashes.slashesActive = true;
    const SheetLayout chart = layoutOf(initialDocument(), slashes, true);
    EXPECT_TRUE(chart.bar(0)->chartBar);
    EXPECT_EQ(chart.bar(0)->leftBorder, 1.5);
    EXPECT_EQ(chart.bar(1)->leftBorder, 0.0);
    EXPECT_EQ(chart.bar(1)->rightBorder, 1.0);
    EXPECT_EQ(chart.bar(3)->rightBorder, 1.5);
    EXPECT_EQ(chart.bar(11)->rightBorder, 0.0);
}

TEST(SheetLayoutBars, APrintLineOpensWithTheRepeatSignOfItsFirstBar)
{
    // Four bars a line with repeated headers: the header of each line shows the start repeat when
    // the line's first bar has one (bar 4), or the bar before ends in one (bar 7 before line 2).
    AppSettings repeated = AppSettings::defaults();
    repeated.showRepeatedHeaders = true;
    const SheetLayout layout = layoutOf(shared(formSong(". . . . |: . . rs . . . .")), repeated, true);
    ASSERT_EQ(layout.lineCount(), 3);
    std::vector<bool> signs;
    for (int l = 0; l < 3; ++l) {
        ASSERT_TRUE(layout.line(l).printHeaderLayout);
        signs.push_back(layout.line(l).printHeaderLayout->leadingRepeat);
    }
    EXPECT_EQ(signs, (std::vector<bool>{false, true, true}));
}

TEST(SheetLayoutBars, SectionLabelsAndTheBarlinesAroundThem)
{
    // A plain barline before a section label becomes a double one.
    const SheetLayout before = layoutOf(shared(formSong(". L=A . .")));
    EXPECT_EQ(before.bar(0)->endBarline, Barline::doubleBarline);
    EXPECT_EQ(before.bar(0)->rightBorder, 1.5);
    EXPECT_TRUE(before.bar(0)->hasSpecialBarline());
    EXPECT_FALSE(before.bar(1)->labelAtLineStart);

    // A label at the line's start draws the painter's double line instead of the left edge.
    const SheetLayout start = layoutOf(shared(formSong("L=A . . .")));
    EXPECT_TRUE(start.bar(0)->labelAtLineStart);
    EXPECT_EQ(start.bar(0)->leftBorder, 0.0);
    // … unless the line opens with a repeat.
    const SheetLayout repeat = layoutOf(shared(formSong("|:+L=A . . .")));
    EXPECT_EQ(repeat.line(0).leadingBarline, Barline::repeatStart);
    EXPECT_FALSE(repeat.bar(0)->labelAtLineStart);
    EXPECT_EQ(repeat.bar(0)->leftBorder, 1.0);
    // Later lines open with the barline of the bar before them.
    const SheetLayout later = layoutOf(shared(formSong(". . . :| . . . .")));
    EXPECT_EQ(later.line(1).leadingBarline, Barline::repeatEnd);
    EXPECT_FALSE(later.line(0).leadingBarline);
}

TEST(SheetLayoutBars, MetreFromADamagedFileIsMadeSafe)
{
    // 0/4 would be a bar of no length, 3/0 a division by zero, 999/1 a bar no painter can fill.
    Song song = formSong("ts0/4 ts3/0 ts999/1 ts6/8 ts6/8 ts3/8");
    const SheetLayout layout = layoutOf(shared(song));
    std::vector<double> lengths;
    std::vector<double> units;
    for (int b = 0; b < layout.barCount(); ++b) {
        lengths.push_back(layout.bar(b)->lengthBeats);
        units.push_back(layout.bar(b)->beatUnit);
    }
    EXPECT_EQ(lengths, (std::vector<double>{4.0, 3.0, 128.0, 3.0, 3.0, 1.5}));
    EXPECT_EQ(units, (std::vector<double>{1.0, 1.0, 4.0, 1.5, 1.5, 0.5}));
    // The second 6/8 in a row shows no time signature.
    EXPECT_TRUE(layout.bar(3)->timeSig);
    EXPECT_FALSE(layout.bar(4)->timeSig);
    // Bar 0 shows one only when it differs from the song's.
    EXPECT_FALSE(layoutOf(shared(formSong("ts4/4 . . ."))).bar(0)->timeSig);
}

// A new song shows mode A's notes: the jump row lies 14.5 px below the bar row (see
// TheRowsUnderTheBarRowBeginBelowWhatStandsOnModeAsLine), from y 131 + 14.5.
TEST(SheetLayoutBars, JumpTextHangsFromTheTopRightOfItsBox)
{
    const SheetLayout layout = layoutOf(shared(formSong(". . DC .")));
    const LineGeometry& line = layout.line(0);
    ASSERT_EQ(line.jumpTexts.size(), 1u);
    const JumpTextLayout& jump = line.jumpTexts.front();
    EXPECT_EQ(jump.text, QStringLiteral("D.C."));
    EXPECT_EQ(jump.box, QRectF(88.0 + 2 * 294.0, 145.5, 294.0, 21.0));
    // "D.C." at 14 px measures 4 × 7 = 28 in the fake; 2 px padding and 4 px room to its right.
    EXPECT_EQ(jump.textAt, QPointF(676.0 + 294.0 - 6.0 - 28.0, 146.5));
    // The jump row counts towards the 17 px the line-break buttons need.
    EXPECT_EQ(layout.lineSystemHeight(0), 17.0 + 82.0 + 14.5 + 21.0 + 20.0);
}

// Under a line of mode-A bars that show their notes, the single line lies on the bar row's floor
// and what stands on it reaches below the row. The rows under the bar row, the jump texts and the
// lyrics, begin below that reach, and the line holds it; a line with neither keeps its height. On
// screen (the line 80.5 down the 82 px row: frame 1, chord row 5 + 37, grid dots 2 + 7, and 14 below
// the staff's middle) the heads and the whole rest hang less than a staff space from it, but the ties
// bulge deeper: those over a barline stand 5 below the line and reach 3 + 16 / 2 further, 96.5, 14.5
// below the row (a bar's own, 4.5 below it, half a pixel less). In print (0 + 5 + 34, and 20 below
// the middle: 80.5 too) the staff's barlines reach 18.5 × 1.5 = 27.75 below it, as a rest drawn about
// it does, and the ties 1.5 × 16 = 24: 108.25, 26.25 below the row. A chart of chords and a mode-B
// staff of middle notes stand inside the row. On screen the line-break buttons stand under the row
// as well, and the line keeps its height for them.
TEST(SheetLayoutBars, TheRowsUnderTheBarRowBeginBelowWhatStandsOnModeAsLine)
{
    const struct {
        const char* name;
        SongModus mode;
        bool notes;
        bool print;
        double drop;
    } cases[] = {
        {"mode A with notes on screen", SongModus::modeA, true, false, 14.5},
        {"mode A with notes in print", SongModus::modeA, true, true, 26.25},
        {"mode A without notes on screen", SongModus::modeA, false, false, 0.0},
        {"a printed chart", SongModus::modeA, false, true, 0.0},
        {"mode B on screen", SongModus::modeB, true, false, 0.0},
        {"mode B in print", SongModus::modeB, true, true, 0.0},
    };
    for (const auto& c : cases) {
        AppSettings settings = AppSettings::defaults();
        settings.globalModus = c.mode;
        settings.showNotationInModeA = c.notes;
        settings.showNotationInModeB = c.notes;
        const SheetLayout neither = layoutOf(shared(formSong(". . . .")), settings, c.print);
        for (const bool jump : {true, false}) {
            for (const bool words : {true, false}) {
                SCOPED_TRACE(std::string(c.name) + (jump ? ", a jump" : ", no jump") + (words ? ", lyrics" : ", no lyrics"));
                Song song = formSong(jump ? ". . DC ." : ". . . .");
                if (words)
                    song.bars.set(0, song.bars[0]->copyShared({.lyrics = QStringLiteral("la")}));
                const SheetLayout layout = layoutOf(shared(song), settings, c.print);
                const LineGeometry& line = layout.line(0);
                const double rowBottom = line.barRowTop + line.barHeight;
                // On screen the line-break buttons stand under the bar row too.
                const double drop = jump || words || !c.print ? c.drop : 0.0;
                EXPECT_DOUBLE_EQ(line.notationDrop, drop);
                ASSERT_EQ(line.jumpTexts.size(), jump ? 1u : 0u);
                if (jump) {
                    EXPECT_DOUBLE_EQ(line.jumpTexts[0].box.top() - rowBottom, drop);
                    EXPECT_DOUBLE_EQ(line.jumpTexts[0].textAt.y() - rowBottom, drop + 1.0);
                }
                EXPECT_DOUBLE_EQ(line.lyricsTop() - rowBottom, drop + (jump ? 21.0 : 0.0));
                // The line is as much taller as the rows under its bar row and the drop above them
                // (on screen the buttons' 17 px are within them).
                if (jump || words)
                    EXPECT_DOUBLE_EQ(layout.lineSystemHeight(0) - neither.lineSystemHeight(0),
                                     drop + (jump ? 21.0 : 0.0) + line.lyricsHeight - (c.print ? 0.0 : 17.0));
                else
                    EXPECT_DOUBLE_EQ(layout.lineSystemHeight(0), neither.lineSystemHeight(0));
            }
        }
    }
}

// The last bar's jump text would sit under the line-break buttons (x 1220 to 1260, y 133 to 148 on
// screen): it gives way to their left, 10 px clear of them, twice as far as they stand apart and 2 px
// for its slant. In print there are no buttons.
TEST(SheetLayoutBars, ALastBarsJumpTextGivesWayToTheLineBreakButtonsOnScreenOnly)
{
    Song song = formSong(". . . DC");
    const SheetLayout screen = layoutOf(shared(song));
    const JumpTextLayout& jump = screen.line(0).jumpTexts.at(0);
    EXPECT_EQ(jump.box, QRectF(88.0 + 3 * 294.0, 145.5, 294.0, 21.0));
    // Its own place, 1264 - 6 - 28 = 1230, less 50 to end 10 px before the buttons with its 2 px padding.
    EXPECT_EQ(jump.textAt, QPointF(1180.0, 146.5));
    EXPECT_EQ(jump.glyphBox, QRectF(1178.0, 145.5, 32.0, 21.0));

    const SheetLayout print = layoutOf(shared(song), AppSettings::defaults(), true);
    const JumpTextLayout& printed = print.line(0).jumpTexts.at(0);
    EXPECT_EQ(printed.textAt.x(), printed.box.right() - 6.0 - 28.0);

    // Moved well below the buttons by the user, it keeps the place it was moved to.
    song.bars.set(3, song.bars[3]->copyShared({.jumpInstructionOffset = Offset{0.0, 30.0}}));
    const SheetLayout movedLayout = layoutOf(shared(song));
    EXPECT_EQ(movedLayout.line(0).jumpTexts.at(0).textAt, QPointF(1230.0, 176.5));
}

TEST(SheetLayoutBars, BeatAnchorsSpanTheBarsStaff)
{
    Song song = formSong(". . . .");
    song.bars.set(1, song.bars[1]->copyShared(
        {.notes = std::vector<Note>{{.startBeat = 0.0, .lengthBeats = 2.0, .pitchMidi = 72},
                                    {.startBeat = 2.0, .lengthBeats = 2.0, .pitchMidi = 74}}}));
    const SheetLayout layout = layoutOf(shared(song));
    const std::vector<BeatAnchor> anchors = layout.beatAnchors(1);
    ASSERT_EQ(anchors.size(), 3u);
    EXPECT_EQ(anchors[0].beat, 0.0);
    EXPECT_EQ(anchors[1].beat, 2.0);
    EXPECT_EQ(anchors[2].beat, 4.0);
    const QRectF inner = layout.bar(1)->inner;
    EXPECT_GT(anchors[0].x, inner.left());
    EXPECT_LT(anchors[0].x, anchors[1].x);
    EXPECT_LT(anchors[1].x, anchors[2].x);
    EXPECT_LT(anchors[2].x, inner.right());

    // A bar without a staff has none, nor has a bar outside the song.
    AppSettings slashes = AppSettings::defaults();
    slashes.slashesActive = true;
    EXPECT_TRUE(layoutOf(shared(song), slashes).beatAnchors(1).empty());
    EXPECT_TRUE(layout.beatAnchors(7).empty());
}

// Where a bar's share of its line cannot hold its notes clear of each other, the bar gets the width
// they need, from the bars beside it that have room to spare; where it can, the shares stand.
// On screen, 1176 px of bars: eight bars a line are 147 px each in proportion to their beats; a bar
// of sixteen sixteenths, C sharp and C in turn (each with its sign: sharp, natural, sharp, …), gets
// its share's most, 1.45 × 147 = 213.15 px, the seven whole notes 137.55 px each. The run asks, in
// the Sebastian style at scale 1 (a head's ink 6 px either side of its centre, 7 px into its glyph;
// a stem's right edge 13.1 px in; each note's ledger line, a line below the staff, 7 px either side
// of the head's centre at least, so 14 px in; a sign's right edge 2 px left of the head, a sharp
// 5.8 px wide, a natural 4.3; 2 px of air): before its first note, moved 12 px clear of the barline
// for its sign, nothing; from each note to the next 14 + 6.8 + 2 = 22.8 px before a sharp, 14 + 5.3
// + 2 = 21.3 before a natural (33.3 from the moved first to the first natural); after the last 14 +
// 2 − 4 (the row's right inset) = 12 px. So 33.3 + 7 × 22.8 + 7 × 21.3 + 12 = 354 px between the
// row's insets of 4 px, and 4 px of staff pad each side and its 1 px right border around: 371 px.
// The seven others give up the 157.85 px it lacks alike, above 0.72 × 147 = 105.84 px: 137.55 −
// 22.55 = 115 px each.
TEST(SheetLayoutBars, ABarGetsTheWidthItsNotesNeedFromTheBarsBesideIt)
{
    std::vector<Note> run;
    for (int k = 0; k < 16; ++k)
        run.push_back({.startBeat = 0.25 * k, .lengthBeats = 0.25, .pitchMidi = k % 2 == 0 ? 61 : 60});
    Song song = formSong(". . . . . . . .");
    song.barsPerLine = 8;
    for (int b = 0; b < 8; ++b)
        song.bars.set(size_t(b), song.bars[size_t(b)]->copyShared(
                                     {.notes = b == 1 ? run : std::vector<Note>{{.lengthBeats = 4.0, .pitchMidi = 72}}}));
    AppSettings settings = AppSettings::defaults();
    settings.globalModus = SongModus::modeB;
    settings.noteStyle = NoteStyle::sebastian;

    const SheetLayout narrow = layoutOf(shared(song), settings);
    const std::vector<double>& widths = narrow.line(0).barWidths;
    ASSERT_EQ(widths.size(), 8u);
    EXPECT_NEAR(widths[1], 371.0, 0.001);
    for (const int b : {0, 2, 3, 4, 5, 6, 7})
        EXPECT_NEAR(widths[size_t(b)], 115.0, 0.001) << "bar " << b + 1;
    EXPECT_NEAR(narrow.bar(1)->rect.width(), 371.0, 0.001);

    // Two bars a line: 1176 px share as 752.64 and 423.36 (0.72 × 588), and the run has its room.
    song.barsPerLine = 2;
    const SheetLayout wide = layoutOf(shared(song), settings);
    EXPECT_NEAR(wide.line(0).barWidths[0], 423.36, 0.001);
    EXPECT_NEAR(wide.line(0).barWidths[1], 752.64, 0.001);
}

// What the song keeps of a bar bounds the room its notes ask: for dense bars of every kind, rests
// among them, on screen and in print, in both display modes and every note style, the bound the
// layout reads without writing the notes is no less than what they ask written.
TEST(SheetLayoutBars, WhatTheSongKeepsOfABarBoundsTheRoomItsNotesAsk)
{
    const auto notes = [](std::vector<Note> list) { return Bar::Patch{.notes = std::move(list)}; };
    const auto pitched = [](double start, double length, int pitch) {
        return Note{.startBeat = start, .lengthBeats = length, .pitchMidi = pitch};
    };
    std::vector<Note> run;
    std::vector<Note> seconds;
    std::vector<Note> dotted;
    std::vector<Note> triplets;
    for (int k = 0; k < 16; ++k)
        run.push_back(pitched(0.25 * k, 0.25, k % 2 == 0 ? 61 : 60));
    for (int k = 0; k < 8; ++k)
        for (const int p : {61, 63, 64, 66})
            seconds.push_back(pitched(0.5 * k, 0.5, k % 2 == 0 ? p : p - 1));
    for (int k = 0; k < 4; ++k) {
        dotted.push_back(pitched(k, 0.75, 66 + k % 2));
        dotted.push_back(pitched(k + 0.75, 0.25, 65 - k % 2));
    }
    for (int k = 0; k < 12; ++k)
        triplets.push_back(Note{.startBeat = k / 3.0, .lengthBeats = 1.0 / 3.0, .pitchMidi = k % 2 == 0 ? 68 : 67,
                                .tupletRatio = 3, .tupletIndex = k % 3});
    const auto rest = [](double start, double length) {
        return Note{.startBeat = start, .lengthBeats = length, .isRest = true};
    };
    std::vector<Note> flaggedBeforeRests;
    for (int k = 0; k < 4; ++k) {
        flaggedBeforeRests.push_back(pitched(k, 0.5, k % 2 == 0 ? 61 : 74));
        flaggedBeforeRests.push_back(pitched(k + 0.75, 0.25, 63));
    }
    const struct {
        const char* name;
        Bar::Patch patch;
    } cases[] = {
        {"sixteen sixteenths, each with its sign", notes(run)},
        {"eight chords of seconds with four signs each", notes(seconds)},
        {"dotted eighths and sixteenths", notes(dotted)},
        {"syncopations across the beats",
         notes({pitched(0, 0.5, 61), pitched(0.5, 1, 60), pitched(1.5, 1, 61), pitched(2.5, 1, 63), pitched(3.5, 0.5, 62)})},
        {"a whole note with a sign", notes({pitched(0, 4, 61)})},
        {"a tied run of odd lengths", notes({pitched(0.25, 2.5, 61), pitched(2.75, 1.25, 60)})},
        {"triplets", notes(triplets)},
        {"a rest before the first note", notes({Note{.lengthBeats = 0.25, .isRest = true}, pitched(0.25, 0.25, 61),
                                                pitched(0.5, 0.5, 60), pitched(1, 3, 61)})},
        {"chords alone, their roots", {.chordBars = std::vector<ChordBar>{{.startBeat = 0, .lengthBeats = 1, .chord = "C#7"},
                                                                          {.startBeat = 1, .lengthBeats = 1, .chord = "F#"},
                                                                          {.startBeat = 2, .lengthBeats = 1, .chord = "Bb"},
                                                                          {.startBeat = 3, .lengthBeats = 1, .chord = "Eb"}}}},
        {"a dotted half in 3/4", {.timeSigNumerator = 3, .timeSigDenominator = 4, .notes = std::vector<Note>{pitched(0, 3, 61)}}},
        {"a syncopated half in 2/2", {.timeSigNumerator = 2, .timeSigDenominator = 2,
                                      .notes = std::vector<Note>{pitched(0, 1, 61), pitched(1, 2, 63), pitched(3, 1, 61)}}},
        {"a sixteenth rest after each flagged eighth", notes(flaggedBeforeRests)},
        {"rests kept of every length, one closing the bar",
         notes({rest(0, 0.75), pitched(0.75, 0.25, 61), rest(1, 1.5), pitched(2.5, 0.5, 63), rest(3, 0.5),
                pitched(3.5, 0.25, 61)})},
        {"gaps before, between and after two notes", notes({pitched(1.25, 0.25, 61), pitched(2.75, 0.5, 63)})},
        {"a rest through a 6/4 bar", {.timeSigNumerator = 6, .timeSigDenominator = 4,
                                      .notes = std::vector<Note>{pitched(0, 0.25, 61), pitched(5.75, 0.25, 63)}}},
        {"chords between no chord and slashes",
         {.chordBars = std::vector<ChordBar>{{.startBeat = 0, .lengthBeats = 0.5, .chord = "C#7"},
                                             {.startBeat = 0.5, .lengthBeats = 0.75, .chord = "N.C."},
                                             {.startBeat = 1.5, .lengthBeats = 0.5, .chord = "F#"},
                                             {.startBeat = 2, .lengthBeats = 1, .chord = "/"},
                                             {.startBeat = 3.25, .lengthBeats = 0.25, .chord = "Bb"}}}},
        {"a bar of rest", notes({rest(0, 4)})},
    };
    const std::pair<SongModus, const char*> modes[] = {{SongModus::modeA, ", mode A"}, {SongModus::modeB, ", mode B"}};
    for (const NoteStyle style : {NoteStyle::sebastian, NoteStyle::bravura, NoteStyle::petaluma, NoteStyle::ovals}) {
        for (const bool print : {false, true}) {
            for (const auto& [mode, modeName] : modes) {
                for (const auto& c : cases) {
                    SCOPED_TRACE(std::string(c.name) + (print ? ", in print" : ", on screen") + modeName + ", style " +
                                 std::to_string(int(style)));
                    Song song = formSong(". . .");
                    song.barsPerLine = 8;
                    song.bars.set(1, song.bars[1]->copyShared(c.patch));
                    AppSettings settings = AppSettings::defaults();
                    settings.globalModus = mode;
                    settings.showNotationInModeA = true;
                    settings.noteStyle = style;
                    const SheetLayout layout = layoutOf(shared(song), settings, print);
                    const BarGeometry& g = *layout.bar(1);
                    const std::optional<double> bound =
                        notesRoomBound(sheetFactsOf(*layout.song().bars[1]), g, effectiveChordNotesMode(layout, 1),
                                       style, print ? 1.5 : 1.0);
                    ASSERT_TRUE(bound) << "the song keeps enough of this bar to bound its notes' room";
                    const NotesRow row = notesRowOf(layout, g);
                    const NoteRowContext context = noteRowContext(layout);
                    const RowInsets insets = noteRowInsets(row, context);
                    EXPECT_GE(*bound, noteRowLeastWidth(row, context) - insets.left - insets.right);
                }
            }
        }
    }
}

TEST(SheetLayoutBars, TheScreenHeaderStandsBesideTheFirstBarRow)
{
    const SheetLayout screen = layoutOf(initialDocument());
    ASSERT_TRUE(screen.headBar());
    EXPECT_EQ(screen.headBar()->box, QRectF(0.0, 49.0, 88.0, 82.0));
    EXPECT_FALSE(layoutOf(initialDocument(), AppSettings::defaults(), true).headBar());
}

}  // namespace

}  // namespace sheet_layout_test
