/*
 * Checks how the bars of a song are divided into lines, and the queries that rest on this
 * division: line and column of a bar, multi-bar rest blocks, bar marking, and the start beat and
 * metre of each line. berechneZeilenanfaenge works out the line starts directly, while lineStarts
 * answers from an index kept with the song object; much of the code compares the two. The index is
 * made on the first question, must notice changes to the song, and can be handed to an edited song
 * by carryLineIndex. Random songs then compare the queries with plain walks written out in the
 * tests.
 */
#include "model/song_lines.h"

#include "support/song_form_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace song_lines_test {

using namespace song_form_test;

namespace {

// One row of the table: a song as tokens, its line settings and the first bar expected in each
// line. In `bars` the token brk puts a break after its bar, and M with a number makes its bar the
// head of a multi-bar rest.
struct LineCase {
    const char* name;
    const char* bars;
    int barsPerLine;
    // Without a value the first line takes barsPerLine like the others. A 0 lets only a break end
    // the first line, after which barsPerLine counts again: ten bars by four with a break after
    // bar 4 start lines at 0, 5 and 9.
    std::optional<int> firstLineBarsPerLine;
    bool manualLineBreaks;
    std::vector<int> starts;
};

class LineStartsTable : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineStartsTable, FollowSlotsAndBreaks)
{
    const LineCase& c = GetParam();
    Song song = formSong(c.bars);
    song.barsPerLine = c.barsPerLine;
    song.firstLineBarsPerLine = c.firstLineBarsPerLine;
    song.manualLineBreaks = c.manualLineBreaks;
    // The direct calculation, the kept index and the line count must agree on each row.
    EXPECT_EQ(berechneZeilenanfaenge(song), c.starts);
    EXPECT_EQ(*lineStarts(song), c.starts);
    EXPECT_EQ(lineCount(song), static_cast<int>(c.starts.size()));
}

// Lines are filled by slots, not bars, and a multi-bar rest takes one slot. In MultiRestIsOneSlot
// bars 0 to 3 are the first slot and bars 4, 5 and 6 the other three, so the next line starts at
// 7. A break counts only at the end of a slot: on a bar inside the block it is ignored, on the
// block's last bar it ends the line. A break on the last bar of the song never opens an empty
// line.
const LineCase kLineCases[] = {
    {"NoBars", "", 4, std::nullopt, false, {}},
    {"TenPlainBarsByFour", ". . . . . . . . . .", 4, std::nullopt, false, {0, 4, 8}},
    {"ExactlyFullLastLineAddsNoEmptyLine", ". . . . . . . .", 4, std::nullopt, false, {0, 4}},
    {"FirstLineOfTwo", ". . . . . . . . . .", 4, 2, false, {0, 2, 6}},
    {"FirstLineZeroMeansOnlyBreaks", ". . . . . . . . . .", 4, 0, false, {0}},
    {"FirstLineZeroWithABreak", ". . . . brk . . . . .", 4, 0, false, {0, 5, 9}},
    {"ManualBreaksWithoutBreakIsOneLine", ". . . . . . . . . .", 4, std::nullopt, true, {0}},
    {"ManualBreaksFollowBreakAfter", ". brk . . . . brk .", 4, std::nullopt, true, {0, 2, 7}},
    {"BreakAfterEndsALineEarly", ". brk . . . . . .", 4, std::nullopt, false, {0, 2, 6}},
    {"BreakOnTheLastBarAddsNoLine", ". . brk", 4, std::nullopt, false, {0}},
    {"MultiRestIsOneSlot", "M4 . . . . . . . .", 4, std::nullopt, false, {0, 7}},
    {"BreakOnAFollowerIsIgnored", "M4 brk . . . . . . .", 4, std::nullopt, false, {0, 7}},
    {"BreakOnTheBlocksLastBarCounts", "M3 . brk . .", 4, std::nullopt, false, {0, 3}},
    {"BlockReachingTheEnd", ". . M5 . .", 2, std::nullopt, false, {0, 2}},
    {"BarsPerLineBelowOneOnlyBreaks", ". brk . . .", 0, std::nullopt, false, {0, 2}},
};

INSTANTIATE_TEST_SUITE_P(Songs, LineStartsTable, ::testing::ValuesIn(kLineCases),
                         [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// The lines start at 0, 4 and 8, and the last holds two bars. Indices outside the song are
// allowed, and the tests pin what they give.
TEST(SongLinesTest, LineQueriesOverTenBarsByFour)
{
    const Song song = formSong(". . . . . . . . . .");
    EXPECT_EQ(barsInLine(song, 2), 2);
    EXPECT_EQ(barsInLine(song, 0), 4);
    EXPECT_EQ(barsInLine(song, 3), 0);
    EXPECT_EQ(barsInLine(song, -1), 0);
    // A line past the end starts at the number of bars, so the result can serve as the end of a
    // loop over bars.
    EXPECT_EQ(firstBarOfLine(song, 5), 10);
    EXPECT_EQ(firstBarOfLine(song, 1), 4);
    EXPECT_EQ(firstBarOfLine(song, -2), 0);
    EXPECT_EQ(lineOfBar(song, 9), 2);
    EXPECT_EQ(lineOfBar(song, 4), 1);
    // Bars outside the song are pulled to the nearest line: bar 40 to the last, bar -3 to the
    // first.
    EXPECT_EQ(lineOfBar(song, 40), 2);
    EXPECT_EQ(lineOfBar(song, -3), 0);
    EXPECT_EQ(colOfBar(song, 9), 1);
    // Before the song there is no line start to subtract, so the bar number comes back as it is.
    // The empty song below does the same for bar 3.
    EXPECT_EQ(colOfBar(song, -3), -3);

    const Song empty;
    EXPECT_EQ(lineCount(empty), 0);
    EXPECT_EQ(lineOfBar(empty, 3), 0);
    EXPECT_EQ(colOfBar(empty, 3), 3);
    EXPECT_EQ(firstBarOfLine(empty, 2), 0);
}

// Bars 0 to 3 are one block, so the first line spans seven bars but has four slots, with heads 0,
// 4, 5 and 6. Slot counts and bar counts must therefore not be exchanged for one another.
TEST(SongLinesTest, SlotsOfALineCountABlockOnce)
{
    const Song song = formSong("M4 . . . . . . . .");
    EXPECT_EQ(slotsInLine(song, 0), 4);
    EXPECT_EQ(slotHeadsInLine(song, 0), (std::vector<int>{0, 4, 5, 6}));
    EXPECT_EQ(slotHeadsInLine(song, 1), (std::vector<int>{7, 8}));
    EXPECT_EQ(slotsInLine(song, 2), 0);
    EXPECT_TRUE(slotHeadsInLine(song, -1).empty());

    // A line that begins right after a block.
    const Song split = formSong(". M3 . brk . .");
    EXPECT_EQ(slotHeadsInLine(split, 0), (std::vector<int>{0, 1}));
    EXPECT_EQ(slotHeadsInLine(split, 1), (std::vector<int>{4, 5}));
}

// Covers both duties of the index: a repeated question about an unchanged song returns the same
// object, and any change that moves a line gives new starts.
TEST(SongLinesTest, CacheAnswersForTheSameSongAndNoticesChanges)
{
    Song song = formSong(". . . . . .");
    const LineStarts first = lineStarts(song);
    // Comparing the pointers shows that the second question was answered from the index and not by
    // a new calculation.
    EXPECT_EQ(lineStarts(song).get(), first.get());
    EXPECT_EQ(*first, (std::vector<int>{0, 4}));

    // A song changed in place, or a new song at the same address, gets its own starts.
    song.barsPerLine = 2;
    EXPECT_EQ(*lineStarts(song), (std::vector<int>{0, 2, 4}));
    // Bars are shared and constant, so an edit puts a new bar into the slot. With two bars per
    // line and a break after bar 0, the starts become 0, 1, 3 and 5.
    song.bars.set(0, std::make_shared<const Bar>(formBar("brk")));
    EXPECT_EQ(*lineStarts(song), (std::vector<int>{0, 1, 3, 5}));
    song = formSong(". . .");
    EXPECT_EQ(*lineStarts(song), (std::vector<int>{0}));

    // Many songs in turn do not disturb each other.
    std::vector<Song> songs;
    for (int k = 1; k <= 20; ++k) {
        songs.push_back(formSong(". . . . . . . . . . . ."));
        songs.back().barsPerLine = k;
    }
    for (int round = 0; round < 2; ++round) {
        for (int k = 1; k <= 20; ++k) {
            // Twelve bars by k give 12 / k lines, rounded up: for k = 5 that is (12 + 4) / 5 = 3.
            // The second round asks again after all the other songs have been asked.
            EXPECT_EQ(lineStarts(songs[static_cast<size_t>(k - 1)])->size(), static_cast<size_t>((12 + k - 1) / k))
                << "barsPerLine " << k;
        }
    }
}

// The length is the written count, cut to the bars left in the song and to the distance to the
// next head. Anything shorter than two bars is no block at all, so a head whose rest is cut to one
// bar counts as a plain bar.
TEST(SongLinesTest, BlockLengthIsCutAtTheEndAndBeforeTheNextHead)
{
    struct Case {
        const char* bars;
        int index;
        std::optional<int> length;
    };
    const Case cases[] = {
        {". . . M5 .", 3, 2},       // two bars before the end
        {"M4 . M3 . . .", 0, 2},    // next head two bars later
        {"M3 M2 .", 0, std::nullopt},  // next head at once: no block
        {"M3 M2 .", 1, 2},
        {"M1 . .", 0, std::nullopt},
        {"M0 . .", 0, std::nullopt},
        {". . M9", 2, std::nullopt},  // cut to one bar
        {". .", -1, std::nullopt},
        {". .", 2, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(multiRestLengthIn(formBars(c.bars), c.index), c.length) << c.bars << " @" << c.index;
    }
}

TEST(SongLinesTest, HeadAndCoverage)
{
    const Song song = formSong(". M3 . . . M2 . M4");
    // The M4 stands on bar 7, the last one. Its rest is cut to one bar, so it has no block and no
    // head, not even itself.
    const std::optional<int> expected[] = {std::nullopt, 1, 1, 1, std::nullopt, 5, 5, std::nullopt};
    for (int b = 0; b < 8; ++b) {
        EXPECT_EQ(multiRestHeadOf(song, b), expected[b]) << b;
        // A head is not covered by its own rest; only the bars after it in the block are.
        EXPECT_EQ(isCoveredByMultiRest(song, b), expected[b] && *expected[b] != b) << b;
    }
    EXPECT_EQ(multiRestHeadOf(song, -1), std::nullopt);
    EXPECT_EQ(multiRestHeadOf(song, 8), std::nullopt);
}

// A bar is hidden only while it shows and plays nothing: lyrics of its own do not keep it, chords,
// notes, the repeat of the bar before, a multi-bar rest (whether the bar heads the rest or lies under
// it) and a sign, a label or a double barline among them, do (the signs that keep a bar:
// form_rules_test).
TEST(SongLinesTest, WhichBarsMayBeHidden)
{
    Song song = formSong(". c=Am n L=B+|| . M3 . . H");
    // Bar 0 gets lyrics and can still be hidden. Bar 4 below gets the same lyrics together with
    // repeatPrevBar, and it is the repeat that keeps it visible.
    song.bars.set(0, song.bars[0]->copyShared({.lyrics = QStringLiteral("la")}));
    song.bars.set(4, song.bars[4]->copyShared({.repeatPrevBar = true, .lyrics = QStringLiteral("la")}));
    // Bars 5 to 7 are the rest's head and the two bars under it. Bar 8 is hidden already and still
    // answers true.
    const bool expected[] = {true, false, false, false, false, false, false, false, true};
    for (int b = 0; b < 9; ++b)
        EXPECT_EQ(mayBeHidden(song, b), expected[b]) << b;
    EXPECT_FALSE(mayBeHidden(song, -1));
    EXPECT_FALSE(mayBeHidden(song, 9));
}

// Says why a range of bars cannot become one multi-bar rest; an empty optional means that it can.
TEST(SongLinesTest, MultiRestBlockReasons)
{
    struct Case {
        const char* name;
        const char* bars;
        int first;
        int count;
        std::optional<MultiRestBlock> reason;
    };
    // Where a sign stands decides. What takes effect at the start of a bar, such as a time
    // signature, a section label or a leading repeat, is allowed on the first bar only. What takes
    // effect at the end, such as a repeat end or a line break, is allowed on the last bar only.
    // The length is tested before the range, so one bar from -5 is tooShort and not outOfRange. An
    // empty chord text or an empty label still counts as present.
    const Case cases[] = {
        {"allowed", ". . . .", 0, 4, std::nullopt},
        {"countOneEvenForANegativeStart", ". .", -5, 1, MultiRestBlock::tooShort},
        {"negativeStart", ". .", -1, 2, MultiRestBlock::outOfRange},
        {"pastTheEnd", ". . .", 2, 2, MultiRestBlock::outOfRange},
        {"emptyChordTextIsContent", ". c= .", 0, 3, MultiRestBlock::notBlank},
        {"note", ". n", 0, 2, MultiRestBlock::notBlank},
        {"hidden", ". H", 0, 2, MultiRestBlock::hidden},
        {"head", ". M2 .", 0, 3, MultiRestBlock::alreadyMultiRest},
        {"follower", "M2 . .", 1, 2, MultiRestBlock::alreadyMultiRest},
        {"timeSigInside", ". ts3/4", 0, 2, MultiRestBlock::timeSigChange},
        {"timeSigOnTheFirstBar", "ts3/4 .", 0, 2, std::nullopt},
        {"sectionLabelOnTheFirstBarAndBreakOnTheLast", "L=A . brk", 0, 3, std::nullopt},
        {"sectionLabelOnTheSecondBar", ". L=A .", 0, 3, MultiRestBlock::sectionLabel},
        {"emptySectionLabelCounts", ". L= .", 0, 3, MultiRestBlock::sectionLabel},
        {"segnoInside", ". S", 0, 2, MultiRestBlock::marker},
        {"leadingRepeatInside", ". |:", 0, 2, MultiRestBlock::barline},
        {"leadingRepeatOnTheFirstBar", "|: .", 0, 2, std::nullopt},
        {"endBarlineBeforeTheLast", ":| .", 0, 2, MultiRestBlock::barline},
        {"endBarlineOnTheLast", ". :|", 0, 2, std::nullopt},
        {"jumpBeforeTheLast", "DC .", 0, 2, MultiRestBlock::jumpInstruction},
        {"fineBeforeTheLast", "F .", 0, 2, MultiRestBlock::marker},
        {"breakBeforeTheLast", "brk .", 0, 2, MultiRestBlock::lineBreak},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(multiRestBlockReason(formSong(c.bars), c.first, c.count), c.reason) << c.name;
    }

    // The second ending covers bar 1 and, as its second segment, bar 5. Bars 2 and 3 lie between
    // the two and are free, while bars 3 to 5 run into the second segment.
    const Song withVolta = formSong(". . . . . .", {pairOf({ending(0, 0), VoltaEnding{1, 1, 5, 5, {2}}})});
    EXPECT_EQ(multiRestBlockReason(withVolta, 2, 2), std::nullopt);
    EXPECT_EQ(multiRestBlockReason(withVolta, 3, 3), MultiRestBlock::volta);  // second segment
    EXPECT_EQ(debugText(MultiRestBlock::jumpInstruction), "MultiRestBlock.jumpInstruction");
}

// A block with content on any of its bars loses the count on its head, and nothing else changes.
// Here the heads on bars 0 and 5 are dissolved because of the chord on bar 2 and the note on bar
// 6.
TEST(SongLinesTest, DissolveDirtyMultiRestsKeepsCleanBlocksAndBarObjects)
{
    const std::vector<BarPtr> bars = formBars("M3 . c=C M2 . M2 n .");
    const std::vector<BarPtr> result = dissolveDirtyMultiRests(bars);
    ASSERT_EQ(result.size(), bars.size());
    EXPECT_EQ(result[0]->multiRestCount, std::nullopt);  // a chord on its third bar
    EXPECT_EQ(result[3].get(), bars[3].get());            // clean block stays
    EXPECT_EQ(result[5]->multiRestCount, std::nullopt);  // a note on its second bar
    // Every bar that needs no change must come back as the same object, not as an equal copy, so
    // that a comparison of pointers sees only the real changes.
    for (const size_t same : {1u, 2u, 3u, 4u, 6u, 7u}) {
        EXPECT_EQ(result[same].get(), bars[same].get()) << same;
    }
    // The head becomes an empty bar; the chord that broke the block stays on bar 2 and is not
    // moved to it.
    EXPECT_EQ(result[0]->chordBars.size(), 0u);

    const std::vector<BarPtr> clean = formBars("M2 . .");
    const std::vector<BarPtr> untouched = dissolveDirtyMultiRests(clean);
    EXPECT_EQ(untouched[0].get(), clean[0].get());
}

// The song has a hidden bar 1, a block on bars 2 to 4, a plain bar 5 and a hidden bar 6. Only bars
// 0, 2 and 5 can be stopped at, so steps go 0, 2, 5 and back the same way.
TEST(SongLinesTest, BarMarkingSkipsHiddenBarsAndFollowers)
{
    const Song song = formSong(". H M3 . . . H");
    // A start of -1, just before the song, finds the first markable bar.
    EXPECT_EQ(nextMarkableBar(song, -1, 1), 0);
    EXPECT_EQ(nextMarkableBar(song, 0, 1), 2);
    EXPECT_EQ(nextMarkableBar(song, 2, 1), 5);
    EXPECT_EQ(nextMarkableBar(song, 5, 1), std::nullopt);
    EXPECT_EQ(nextMarkableBar(song, 5, -1), 2);
    EXPECT_EQ(nextMarkableBar(song, 0, -1), std::nullopt);
    EXPECT_EQ(nextMarkableBar(song, 3, 0), std::nullopt);  // a step of 0 never ends the walk

    // The arguments are the fixed end, whether the marking is extended, the moving end and the
    // step. Without extending, both ends land on the new bar, and at the end of the song they stay
    // on bar 5.
    EXPECT_EQ(stepBarMarking(song, 0, false, 5, 1), (BarMarking{5, 5, {5}}));  // stays at the end
    EXPECT_EQ(stepBarMarking(song, 0, false, 0, 1), (BarMarking{2, 2, {2}}));
    // When extending, the fixed end stays at 5 and the other moves to 2. The marked list fills in
    // all bars between them, including bars 3 and 4 under the rest, in rising order.
    EXPECT_EQ(stepBarMarking(song, 5, true, 5, -1), (BarMarking{5, 2, {2, 3, 4, 5}}));

    const Song plain = formSong(". . . . H . . .");
    // Hidden bar 4 lies inside the range and is marked as well. Hidden bars are skipped only as
    // places to stop.
    EXPECT_EQ(stepBarMarking(plain, 2, true, 5, 1), (BarMarking{2, 6, {2, 3, 4, 5, 6}}));
}

// Each song object keeps its own line index: songs built one after another at the same address
// from one base, differing only in a middle bar, never answer with another song's lines.
TEST(SongLinesTest, EverySongObjectHasItsOwnLines)
{
    const Song base = formSong(". . . . . .");
    // The row for k = 0 is empty because the loop starts at 1. A break after bar 1 gives 0 and 2.
    // After bar 3 it falls where the line of four is full anyway and adds nothing. After bar 4 it
    // gives a line of its own to that bar: 0, 4, 5.
    const std::vector<int> expected[] = {{}, {0, 2}, {0, 3}, {0, 4}, {0, 4, 5}};
    for (int round = 0; round < 2; ++round) {
        for (int k = 1; k <= 4; ++k) {
            // The song ends with each pass of the loop, so the next one may well take the same
            // address. An index looked up by address alone would then return the starts of the
            // song before.
            Song song = base;
            song.bars.set(static_cast<size_t>(k), std::make_shared<const Bar>(formBar("brk")));
            EXPECT_EQ(*lineStarts(song), expected[k]) << "break after bar " << k;
            EXPECT_EQ(lineOfBar(song, 5), static_cast<int>(expected[k].size()) - 1) << k;
        }
    }
    // A copy of a song that was asked about starts afresh.
    Song asked = formSong(". . . . . .");
    EXPECT_EQ(*lineStarts(asked), (std::vector<int>{0, 4}));
    // The copy is made after the original was asked. Its later change must show in its own starts
    // and must leave the original's untouched.
    Song copy = asked;
    copy.bars.set(2, std::make_shared<const Bar>(formBar("brk")));
    EXPECT_EQ(*lineStarts(copy), (std::vector<int>{0, 3}));
    EXPECT_EQ(*lineStarts(asked), (std::vector<int>{0, 4}));
}

// The answers from the line index agree with the plain walks that define them, over many random
// songs with blocks cut at the end and by the next head, hidden bars, breaks and line settings.
// An edit that keeps every line hands the song's line index over to the edited song, the very
// object; an edit that can move a line, a slot or the metre leaves the edited song to make its own.
TEST(SongLinesTest, AnEditThatKeepsTheLinesHandsTheIndexOver)
{
    // `edited` is the token for the new bar 5, and barsPerLine applies to the edited song only;
    // the song before always has four.
    struct Case {
        const char* name;
        const char* edited;  // bar 5 of ". . . . . . . . . ."
        int barsPerLine;
        bool handedOver;
    };
    const Case cases[] = {
        {"a chord", "c=Am7", 4, true},
        {"a note", "n", 4, true},
        {"a section label", "L=Bridge", 4, true},
        {"a line break", "brk", 4, false},
        {"a multi-bar rest", "M3", 4, false},
        {"hidden", "H", 4, false},
        {"a time signature", "ts3/4", 4, false},
        {"a chord, other bars per line", "c=Am7", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Song before = formSong(". . . . . . . . . .");
        // Asking first is what creates the index that can be handed over.
        const LineStarts starts = lineStarts(before);
        Song after = before;
        after.bars.set(5, std::make_shared<const Bar>(formBar(QString::fromLatin1(c.edited))));
        after.barsPerLine = c.barsPerLine;
        // Called once the edits are finished, because it decides by comparing the two songs as
        // they stand.
        carryLineIndex(before, after);
        // This compares pointers, so a separate list with equal numbers does not count as handed
        // over.
        EXPECT_EQ(lineStarts(after) == starts, c.handedOver);
        // Whether the index was taken over or made anew, its starts must be right for the edited
        // song.
        EXPECT_EQ(*lineStarts(after), berechneZeilenanfaenge(after));
    }
    // Nothing to hand over before the song was asked about, or once the edited song has its own.
    const Song unasked = formSong(". . . . .");
    Song copy = unasked;
    carryLineIndex(unasked, copy);
    EXPECT_FALSE(copy.derived.lineIndex);
    const LineStarts own = lineStarts(copy);
    const Song asked = formSong(". . . . .");
    ASSERT_TRUE(lineStarts(asked));
    // The copy has already made its own index, and that one stays even though the other song now
    // has one to offer.
    carryLineIndex(asked, copy);
    EXPECT_EQ(lineStarts(copy), own);
}

// Lines of four bars in 4/4, 3/4 from bar 3 and 6/8 (three beats) from bar 6: line 1 starts after
// 4 + 4 + 4 + 3 = 15 beats in 3/4, line 2 after 15 + 3 × 4 = 27 in 6/8.
TEST(SongLinesTest, EveryLineKnowsItsStartBeatAndMetre)
{
    const Song song = formSong(". . . ts3/4 . . ts6/8 . . . .");
    EXPECT_EQ(lineMetre(song, 0).startBeat, 0.0);
    EXPECT_EQ(lineMetre(song, 0).sig, (TimeSig{4, 4}));
    EXPECT_EQ(lineMetre(song, 1).startBeat, 15.0);
    EXPECT_EQ(lineMetre(song, 1).sig, (TimeSig{3, 4}));
    EXPECT_EQ(lineMetre(song, 2).startBeat, 27.0);
    EXPECT_EQ(lineMetre(song, 2).sig, (TimeSig{6, 8}));
    EXPECT_EQ(lineMetre(song, 3).startBeat, 0.0) << "outside the song";
    // What the bars' timing reads from them.
    EXPECT_EQ(barStartBeat(song, 9), 30.0);
    EXPECT_EQ(barStartBeat(song, 11), 36.0) << "the end of the song";
    EXPECT_EQ(timeSigAt(song, 5), (TimeSig{3, 4}));
    EXPECT_EQ(timeSigAt(song, 10), (TimeSig{6, 8}));
    EXPECT_EQ(timeSigAt(song, 2), (TimeSig{4, 4}));
}

// The kept index must give the same answers as the slow but simple walks below, which look at the
// bars again for each question.
TEST(SongLinesTest, IndexAgreesWithThePlainWalks)
{
    // The plain bar stands three times to make it more frequent. M1 and M0 are heads too short to
    // form a block.
    const char* const tokens[] = {".", ".", ".", "H", "brk", "M2", "M3", "M5", "M1", "M0", "H+brk", "M4+brk", "M3+H"};
    std::mt19937 rng(20261214);
    std::uniform_int_distribution<size_t> pick(0, std::size(tokens) - 1);
    std::uniform_int_distribution<int> length(0, 40);
    // Values below one are drawn on purpose: they leave only the breaks to end a line.
    std::uniform_int_distribution<int> perLine(-1, 5);
    // These count how often blocks, bars under them and hidden bars really occurred, so the test
    // cannot pass on a sample that has hardly any of them.
    int blocksSeen = 0, followersSkipped = 0, hiddenSkipped = 0;

    for (int round = 0; round < 300; ++round) {
        std::string text;
        const int n = length(rng);
        for (int b = 0; b < n; ++b)
            text += std::string(tokens[pick(rng)]) + " ";
        Song song = formSong(text.c_str());
        song.barsPerLine = perLine(rng);
        if (round % 3 == 0)
            song.firstLineBarsPerLine = perLine(rng);
        song.manualLineBreaks = round % 7 == 0;
        SCOPED_TRACE(text + " per line " + std::to_string(song.barsPerLine));

        const auto headOf = [&song, n](int b) -> std::optional<int> {
            if (b < 0 || b >= n)
                return std::nullopt;
            // The nearest block to the left decides, and the walk can stop there, because a block
            // is always cut before the next head and so no earlier one reaches bar b.
            for (int k = b; k >= 0; --k) {
                if (const std::optional<int> len = multiRestLengthIn(song.bars, k))
                    return b < k + *len ? std::optional<int>(k) : std::nullopt;
            }
            return std::nullopt;
        };
        // A bar can be marked when it is not hidden and is either outside any block or the head of
        // one.
        const auto markable = [&](int b) {
            const std::optional<int> head = headOf(b);
            return !song.bars[static_cast<size_t>(b)]->hidden && (!head || *head == b);
        };
        const auto nextMarkable = [&](int start, int step) -> std::optional<int> {
            // The walk may begin outside the song, but its first step must land inside or it ends.
            // A step of 0 has to be excluded, since the loop would stay on the same bar for ever.
            for (long k = long(start) + step; step != 0 && k >= 0 && k < n; k += step) {
                if (markable(int(k)))
                    return int(k);
            }
            return std::nullopt;
        };

        const std::vector<int> starts = berechneZeilenanfaenge(song);
        ASSERT_EQ(*lineStarts(song), starts);
        // Two bars beyond each end are asked too, so the answers for indices outside the song are
        // compared as well.
        for (int b = -2; b <= n + 1; ++b) {
            int line = 0;
            // The line of a bar is the last one that starts at or before it. When none does, for a
            // negative bar or an empty song, it stays 0.
            for (int l = int(starts.size()) - 1; l >= 0; --l) {
                if (starts[size_t(l)] <= b) {
                    line = l;
                    break;
                }
            }
            EXPECT_EQ(lineOfBar(song, b), line) << "bar " << b;
            EXPECT_EQ(colOfBar(song, b), starts.empty() || b < 0 ? b : b - starts[size_t(line)]) << "bar " << b;
            EXPECT_EQ(multiRestHeadOf(song, b), headOf(b)) << "bar " << b;
            EXPECT_EQ(isCoveredByMultiRest(song, b), headOf(b) && *headOf(b) != b) << "bar " << b;
            // With steps of 2 and -3 the walk keeps its stride: a bar that cannot be marked is
            // passed by another whole step, not by moving to its neighbour.
            for (const int step : {1, -1, 2, -3}) {
                EXPECT_EQ(nextMarkableBar(song, b, step), nextMarkable(b, step)) << "bar " << b << " step " << step;
            }
            if (b >= 0 && b < n) {
                blocksSeen += headOf(b) == b ? 1 : 0;
                followersSkipped += headOf(b) && *headOf(b) != b ? 1 : 0;
                hiddenSkipped += song.bars[size_t(b)]->hidden ? 1 : 0;
            }
        }
        // Includes one line before the first and one after the last, for which no slots are
        // expected.
        for (int l = -1; l <= int(starts.size()); ++l) {
            std::vector<int> heads;
            const int first = firstBarOfLine(song, l);
            for (int b = first; l >= 0 && b < std::min(first + barsInLine(song, l), n); ++b) {
                if (!headOf(b) || *headOf(b) == b)
                    heads.push_back(b);
            }
            EXPECT_EQ(slotHeadsInLine(song, l), heads) << "line " << l;
            EXPECT_EQ(slotsInLine(song, l), int(heads.size())) << "line " << l;
        }
    }
    // The sample reaches what the index is about.
    EXPECT_GT(blocksSeen, 100);
    EXPECT_GT(followersSkipped, 100);
    EXPECT_GT(hiddenSkipped, 100);
}

// Whether a range of plain bars touches a volta ending, against the walk over every pair, ending and
// bar, for endings that reach outside the song, lie backwards or have a second segment.
TEST(SongLinesTest, VoltaTestOfAMultiRestRangeAgreesWithTheWalk)
{
    // The fixed seed keeps the generator's sequence the same, so a failing round comes up again on
    // the next run.
    std::mt19937 rng(1214);
    // The song has bars 0 to 11, so -3 to 14 reaches beyond both ends. First and last bars are
    // drawn separately, which is how an ending comes to lie backwards.
    std::uniform_int_distribution<int> bar(-3, 14);
    int blocked = 0, allowed = 0;
    for (int round = 0; round < 200; ++round) {
        Song song = formSong(". . . . . . . . . . . .");
        for (int p = static_cast<int>(rng() % 3); p > 0; --p) {
            std::vector<VoltaEnding> endings;
            for (int e = static_cast<int>(rng() % 3); e > 0; --e) {
                VoltaEnding made = ending(bar(rng), bar(rng));
                if (rng() % 3 == 0) {
                    made.firstBar2 = bar(rng);
                    made.lastBar2 = bar(rng);
                }
                endings.push_back(made);
            }
            song.voltaPairs.push_back(pairOf(std::move(endings)));
        }
        const auto inEnding = [&song](int j) {
            for (const VoltaPair& pair : song.voltaPairs) {
                for (const VoltaEnding& e : pair.endings) {
                    // A backwards range such as 7 to 4 contains no bar and so blocks nothing. The
                    // second segment counts only when both its ends are given.
                    if ((e.firstBar <= j && j <= e.lastBar) ||
                        (e.firstBar2 && e.lastBar2 && *e.firstBar2 <= j && j <= *e.lastBar2))
                        return true;
                }
            }
            return false;
        };
        for (int first = 0; first < 12; ++first) {
            // Two bars at least and an end inside the song rule out the reasons tooShort and
            // outOfRange. As all bars are plain, a volta ending is the only reason left.
            for (int count = 2; first + count <= 12; ++count) {
                bool touches = false;
                for (int j = first; j < first + count; ++j)
                    touches = touches || inEnding(j);
                EXPECT_EQ(multiRestBlockReason(song, first, count),
                          touches ? std::optional(MultiRestBlock::volta) : std::nullopt)
                    << "round " << round << " bars " << first << "+" << count;
                (touches ? blocked : allowed) += 1;
            }
        }
    }
    // Each song has 66 ranges, so 200 rounds test 13200 of them. Both outcomes must occur more
    // than 1000 times, or the comparison would say little.
    EXPECT_GT(blocked, 1000);
    EXPECT_GT(allowed, 1000);
}

}  // namespace

}  // namespace song_lines_test
