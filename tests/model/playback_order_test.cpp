/*
 * Checks how a song's written form, with its repeats, volta endings, da capo, dal segno and coda
 * signs, is unrolled into the bar indices that sound one after another. Songs come from short
 * token strings through formSong, and expandPlaybackOrderDetailed returns the order, the jumps
 * taken and whether the expansion was cut off. A table pins exact results for small forms, while
 * the tests after it cover the step limit, random forms and the lookups voltaInfoAt,
 * isRepeatStartAt and jumpAt. Each test builds its own songs, so no state passes from one to the
 * next.
 */
#include "model/playback_order.h"

#include "support/song_form_builder.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace playback_order_test {

using namespace song_form_test;

namespace {

using Jumps = std::vector<std::pair<int, PlaybackJump>>;
constexpr auto W = PlaybackJump::wiederholung;
constexpr auto DC = PlaybackJump::daCapo;
constexpr auto DS = PlaybackJump::dalSegno;
constexpr auto TC = PlaybackJump::zurCoda;

// One row of the table. In `bars` a space separates the bars and a plus sign puts several marks on
// the same bar, so ". S+|: :| DS" is four bars with two marks on bar 1.
struct OrderCase {
    const char* name;
    const char* bars;
    std::vector<VoltaPair> voltas;
    std::vector<int> order;
    // The number in each pair is how many bars had sounded when the jump was taken, which is also
    // the index in `order` of the bar jumped to. For ". :| . ." the order is 0 1 0 1 2 3 and the
    // jump is {2, W}, because order[2] is the bar 0 reached by going back.
    Jumps jumps;
};

class PlaybackOrderTable : public ::testing::TestWithParam<OrderCase> {};

TEST_P(PlaybackOrderTable, ExpandsTheWrittenForm)
{
    const OrderCase& c = GetParam();
    const DetailedPlaybackOrder result = expandPlaybackOrderDetailed(formSong(c.bars, c.voltas));
    EXPECT_FALSE(result.abgebrochen);
    EXPECT_EQ(result.order, c.order);
    EXPECT_EQ(result.jumps, c.jumps);
    // The short form must give the same order as the detailed one. It gets a freshly built song,
    // so nothing worked out for the first call can help it.
    EXPECT_EQ(expandPlaybackOrder(formSong(c.bars, c.voltas)), c.order);
}

// Repeat counts below two still play twice, and a count of three plays three times.
// DalSegnoAlCodaWithToCoda shows when signs take effect: the first run 0 1 2 3 passes To Coda on
// bar 2 without leaving, DSC on bar 3 goes back to the segno on bar 1, and only then does bar 2
// lead on to the coda on bar 4, which gives 1 2 4 5. After a da capo or dal segno, repeats are
// played through once and the last ending is taken.
const OrderCase kOrderCases[] = {
    {"PlainBars", ". . .", {}, {0, 1, 2}, {}},
    {"RepeatWithoutStartGoesBackToBarZero", ". :| . .", {}, {0, 1, 0, 1, 2, 3}, {{2, W}}},
    {"RepeatCountThree", ". :|3 . .", {}, {0, 1, 0, 1, 0, 1, 2, 3}, {{2, W}, {4, W}}},
    {"RepeatCountOnePlaysTwice", ". :|1 . .", {}, {0, 1, 0, 1, 2, 3}, {{2, W}}},
    {"RepeatCountZeroPlaysTwice", ". :|0 . .", {}, {0, 1, 0, 1, 2, 3}, {{2, W}}},
    {"LeadingRepeatIsTheTarget", ". |: :| .", {}, {0, 1, 2, 1, 2, 3}, {{3, W}}},
    {"RepeatStartBarlineOfTheBarBefore", "rs . :| .", {}, {0, 1, 2, 1, 2, 3}, {{3, W}}},
    // The start sign of a repeat-both barline opens the next bar's section.
    {"RepeatBothChainsTwoRepeats", "|: :|: . :| .", {}, {0, 1, 0, 1, 2, 3, 2, 3, 4}, {{2, W}, {6, W}}},
    {"TwoPassVolta",
     "|: . :| . .",
     {pairOf({ending(2, 2, {1}), ending(3, 3, {2})})},
     {0, 1, 2, 0, 1, 3, 4},
     {{3, W}}},
    {"VoltaEndingsWithoutPassesSoundEveryPass",
     "|: . :| . .",
     {pairOf({ending(2, 2), ending(3, 3)})},
     {0, 1, 2, 0, 1, 2, 3, 4},
     {{3, W}}},
    {"ThreePassVolta",
     "|: :|3 . .",
     {pairOf({ending(1, 1, {1, 2}), ending(2, 2, {3})})},
     {0, 1, 0, 1, 0, 2, 3},
     {{2, W}, {4, W}}},
    {"VoltaWithSecondSegment",
     "|: . :| . . .",
     {pairOf({VoltaEnding{2, 2, 4, 4, {1}}, ending(3, 3, {2})})},
     {0, 1, 2, 0, 1, 3, 5},
     {{3, W}}},
    {"DaCapoAlFine", ". F . DCF", {}, {0, 1, 2, 3, 0, 1}, {{4, DC}}},
    {"PlainDaCapoPlaysToTheEnd", ". F . DC", {}, {0, 1, 2, 3, 0, 1, 2, 3}, {{4, DC}}},
    {"DalSegnoAlCodaWithToCoda", ". S TC DSC C .", {}, {0, 1, 2, 3, 1, 2, 4, 5}, {{4, DS}, {6, TC}}},
    {"DalSegnoWithoutSegnoIsPassedOver", ". . DS .", {}, {0, 1, 2, 3}, {}},
    {"ToCodaBeforeAnyAlCodaIsPassedOver", ". TC . C", {}, {0, 1, 2, 3}, {}},
    {"FineBeforeTheJumpDoesNotStopTheFirstRun", "F . DCF", {}, {0, 1, 2, 0}, {{3, DC}}},
    {"DaCapoAfterARepeatPassesItThrough", "|: :| DC", {}, {0, 1, 0, 1, 2, 0, 1, 2}, {{2, W}, {5, DC}}},
    {"AfterTheJumpOnlyTheLastEndingSounds",
     "|: :| . DC",
     {pairOf({ending(1, 1, {1}), ending(2, 2, {2})})},
     {0, 1, 0, 2, 3, 0, 2, 3},
     {{2, W}, {5, DC}}},
    {"RepeatsWorkAgainInTheCodaFromTheCodaBar",
     // After To Coda the repeat end on bar 5 has no start of its own and goes back only to the coda.
     ". TC DCC . C :|",
     {},
     {0, 1, 2, 0, 1, 4, 5, 4, 5},
     {{3, DC}, {5, TC}, {7, W}}},
    {"EachJumpBarJumpsOnce", ". DC DC", {}, {0, 1, 0, 1, 2, 0, 1, 2}, {{2, DC}, {5, DC}}},
    {"NestedRepeatInsideDalSegno",
     ". S+|: :| DS",
     {},
     {0, 1, 2, 1, 2, 3, 1, 2, 3},
     {{3, W}, {6, DS}}},
    {"VoltaWithoutRepeatNeverReachesItsSecondEnding",
     ". . .",
     {pairOf({ending(1, 1, {1}), ending(2, 2, {2})})},
     {0, 1},
     {}},
    // Each middle ending closes with its own repeat: the passes go on 1, 2, 3 through the endings.
    {"ThreeEndingsEachClosingWithARepeat",
     "|: . :| :| . .",
     {pairOf({ending(2, 2, {1}), ending(3, 3, {2}), ending(4, 4, {3})})},
     {0, 1, 2, 0, 1, 3, 0, 1, 4, 5},
     {{3, W}, {6, W}}},
    {"TwoPassFirstEndingThenTwoMoreEndings",
     "|: :|3 :| . .",
     {pairOf({ending(1, 1, {1, 2}), ending(2, 2, {3}), ending(3, 3, {4})})},
     {0, 1, 0, 1, 0, 2, 0, 3, 4},
     {{2, W}, {4, W}, {6, W}}},
    {"VoltaRangesOutsideTheSongAreHarmless",
     ". :| .",
     {pairOf({ending(-5, -1, {1}), ending(3, 900, {2})})},
     {0, 1, 0, 1, 2},
     {{2, W}}},
};

// The row's name becomes part of the test's name, so gtest needs it to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Forms, PlaybackOrderTable, ::testing::ValuesIn(kOrderCases),
                         [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

TEST(PlaybackOrderTest, SongWithoutBarsIsEmpty)
{
    const DetailedPlaybackOrder result = expandPlaybackOrderDetailed(Song{});
    EXPECT_FALSE(result.abgebrochen);
    EXPECT_TRUE(result.jumps.empty());
    EXPECT_TRUE(result.order.empty());
}

// One bar that repeats 200 times would need 200 steps, but a song of n bars gets 64 × n + 128,
// here 192. The result is what was expanded up to then, marked by `abgebrochen`.
TEST(PlaybackOrderTest, StepLimitCutsOffAHugeRepeatCount)
{
    const DetailedPlaybackOrder result = expandPlaybackOrderDetailed(formSong(":|200"));
    EXPECT_TRUE(result.abgebrochen);
    ASSERT_EQ(result.order.size(), 192u);
    EXPECT_EQ(std::count(result.order.begin(), result.order.end(), 0), 192);
    ASSERT_EQ(result.jumps.size(), 192u);
    for (int k = 0; k < 192; ++k) {
        // Every pass sounds bar 0 once and jumps back, so jump k stands after k + 1 bars.
        EXPECT_EQ(result.jumps[static_cast<size_t>(k)], std::make_pair(k + 1, W));
    }
    // The last jump was taken but no bar followed it.
    EXPECT_EQ(result.jumps.back().first, static_cast<int>(result.order.size()));
    EXPECT_EQ(expandPlaybackOrder(formSong(":|200")).size(), 192u);
}

TEST(PlaybackOrderTest, EndsOnPathologicalSongs)
{
    // Repeat counts far beyond the step limit, overlapping endings that never sound and jumps on
    // every bar: the expansion must stop within 64 × n + 128 steps whatever it meets.
    Song song = formSong(":|2147483647 DC+:|2147483647 DS+S :|2147483647+TC DCC+C DSC+:|2147483647");
    // Three kinds of odd pairs: overlapping endings of which one begins before the song and names
    // a pass 7, a pair with no endings, and an ending whose last bar lies before its first.
    song.voltaPairs = {pairOf({ending(0, 5), ending(-3, 2, {7})}), pairOf({}), pairOf({ending(4, 1, {1})})};
    const DetailedPlaybackOrder result = expandPlaybackOrderDetailed(song);
    EXPECT_TRUE(result.abgebrochen);
    // Six bars give a limit of 64 × 6 + 128 = 512 steps.
    EXPECT_LE(result.order.size(), 64u * 6 + 128);
}

// Exact orders are not known for random forms, so only the rules that hold for any form are
// checked: the step limit, bar indices inside the song, and jump positions that rise.
TEST(PlaybackOrderTest, RandomFormsStayInsideTheSongAndTheStepLimit)
{
    const char* const marks[] = {".", "|:", ":|", ":|3", ":|:", "rs", "S", "C", "F", "DC", "DCF", "DCC",
                                 "DS", "DSF", "DSC", "TC", "S+DSC", "C+:|", "|:+TC"};
    // The fixed seed gives the same forms on every run of a build, so a failure can be repeated;
    // the tokens in the message show the form.
    std::mt19937 random(20240611);
    for (int round = 0; round < 400; ++round) {
        const int n = 1 + static_cast<int>(random() % 14);
        std::string tokens;
        for (int b = 0; b < n; ++b) {
            tokens += marks[random() % std::size(marks)];
            tokens += ' ';
        }
        Song song = formSong(tokens.c_str());
        const int pairs = static_cast<int>(random() % 3);
        for (int p = 0; p < pairs; ++p) {
            std::vector<VoltaEnding> endings;
            // From none to three endings, so pairs without endings occur too.
            const int count = static_cast<int>(random() % 4);
            for (int e = 0; e < count; ++e) {
                // The first bar runs from -1 to n and the last lies up to two bars after it. With
                // n = 5 an ending may start at -1 or reach to bar 7, so ranges outside the song
                // are part of the sample.
                const int first = static_cast<int>(random() % (n + 2)) - 1;
                endings.push_back(ending(first, first + static_cast<int>(random() % 3),
                                         {1 + static_cast<int>(random() % 3)}));
            }
            song.voltaPairs.push_back(pairOf(std::move(endings)));
        }
        const DetailedPlaybackOrder result = expandPlaybackOrderDetailed(song);
        ASSERT_LE(result.order.size(), static_cast<size_t>(64 * n + 128)) << tokens;
        for (const int bar : result.order) {
            ASSERT_TRUE(bar >= 0 && bar < n) << tokens;
        }
        // Starting from 0 demands that at least one bar sounds before the first jump, and the
        // strict comparison that no two jumps share a position.
        int previous = 0;
        for (const auto& [position, jump] : result.jumps) {
            ASSERT_GT(position, previous) << tokens;
            // A position equal to the length is allowed: the limit can cut in after a jump and
            // before the bar it leads to.
            ASSERT_LE(position, static_cast<int>(result.order.size())) << tokens;
            previous = position;
        }
    }
}

// A file may give an ending its passes in any order.
TEST(PlaybackOrderTest, PassesOfAnEndingInAnyOrder)
{
    // Bar 1 sounds on passes 1 and 3, and bar 2, whose ending names no passes, on all three. That
    // gives 0 1 2, then 0 2, then 0 1 2, and bar 3 after the repeat, with jumps after 3 and 5
    // bars.
    const DetailedPlaybackOrder result =
        expandPlaybackOrderDetailed(formSong("|: . :|3 .", {pairOf({ending(1, 1, {3, 1}), ending(2, 2)})}));
    EXPECT_EQ(result.order, (std::vector<int>{0, 1, 2, 0, 2, 0, 1, 2, 3}));
    EXPECT_EQ(result.jumps, (Jumps{{3, W}, {5, W}}));
}

// The order is 0 1 2 3 1 2 4 5 with jumps at 4 and 6. A position between them or below zero gives
// an empty optional.
TEST(PlaybackOrderTest, JumpAtFindsRecordedPositionsOnly)
{
    const DetailedPlaybackOrder result = expandPlaybackOrderDetailed(formSong(". S TC DSC C ."));
    EXPECT_EQ(result.jumpAt(4), PlaybackJump::dalSegno);
    EXPECT_EQ(result.jumpAt(6), PlaybackJump::zurCoda);
    EXPECT_EQ(result.jumpAt(5), std::nullopt);
    EXPECT_EQ(result.jumpAt(-1), std::nullopt);
}

// Bars 2 and 4 lie in endings of both pairs, and the first pair answers: passes 1 and 2, not 5.
// Bar 4 is reached through the second segment of its ending, and isLast tells whether the ending
// is the last of its own pair.
TEST(PlaybackOrderTest, VoltaInfoTakesTheFirstPairAndEnding)
{
    const Song song = formSong(". . . . .", {pairOf({ending(1, 2, {1}), VoltaEnding{3, 3, 4, 4, {2}}}),
                                             pairOf({ending(2, 4, {5})})});
    EXPECT_EQ(voltaInfoAt(song, 0), std::nullopt);
    const std::optional<VoltaInfo> second = voltaInfoAt(song, 2);
    // An assertion that ends the test, because the next lines read the optional's value.
    ASSERT_TRUE(second);
    EXPECT_EQ(second->ending.passes, std::vector<int>{1});
    EXPECT_FALSE(second->isLast);
    const std::optional<VoltaInfo> segment = voltaInfoAt(song, 4);
    ASSERT_TRUE(segment);
    EXPECT_EQ(segment->ending.passes, std::vector<int>{2});
    EXPECT_TRUE(segment->isLast);
}

// The sign |: opens its own bar, while rs and :|: stand at the end of a bar and open the next one.
// So rs on bar 1 makes bar 2 a start, and :|: on bar 3 would open bar 4, which the song does not
// have.
TEST(PlaybackOrderTest, RepeatStartsComeFromEitherSign)
{
    const Song song = formSong("|: rs . :|:");
    EXPECT_TRUE(isRepeatStartAt(song, 0));
    EXPECT_FALSE(isRepeatStartAt(song, 1));
    EXPECT_TRUE(isRepeatStartAt(song, 2));
    EXPECT_FALSE(isRepeatStartAt(song, 3));
    EXPECT_FALSE(isRepeatStartAt(song, 4));  // after the last bar
    EXPECT_FALSE(isRepeatStartAt(song, -1));
}

TEST(PlaybackOrderTest, TextFormNamesTheType)
{
    EXPECT_EQ(debugText(PlaybackJump::zurCoda), "PlaybackJump.zurCoda");
    EXPECT_EQ(valueName(PlaybackJump::wiederholung), "wiederholung");
}

}  // namespace

}  // namespace playback_order_test
