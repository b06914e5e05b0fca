#include "model/arrangement_check.h"

#include "support/song_form_builder.h"

#include <gtest/gtest.h>

#include "support/qstring_printer.h"

#include <ostream>
#include <stdexcept>
#include <string>

// Readable failure output for the report records.
void PrintTo(const ArrangementIssue& issue, std::ostream* os)
{
    *os << debugText(issue.kind).toStdString() << "@" << (issue.bar ? std::to_string(*issue.bar) : "-");
    for (const int b : issue.moreBars) {
        *os << "," << b;
    }
}

void PrintTo(const ArrangementSegment& segment, std::ostream* os)
{
    *os << segment.firstBar << "-" << segment.lastBar << " " << debugText(segment.link).toStdString()
        << (segment.repeated ? " repeated" : "") << " skipped " << segment.skippedBars.size();
}

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace arrangement_check_test {

using namespace song_form_test;

namespace {

using K = ArrangementIssueKind;

struct Finding {
    ArrangementIssueKind kind;
    std::optional<int> bar;
    std::vector<int> moreBars{};
};

struct IssueCase {
    const char* name;
    const char* bars;
    std::vector<VoltaPair> voltas;
    std::vector<Finding> findings;  // in report order
};

class ArrangementIssueTable : public ::testing::TestWithParam<IssueCase> {};

TEST_P(ArrangementIssueTable, ReportsTheFindingsSorted)
{
    const IssueCase& c = GetParam();
    const ArrangementReport report = checkArrangement(formSong(c.bars, c.voltas));
    std::vector<ArrangementIssue> expected;
    for (const Finding& f : c.findings) {
        expected.push_back({f.kind, severityOf(f.kind), f.bar, f.moreBars});
    }
    EXPECT_EQ(report.issues, expected);
}

const IssueCase kIssueCases[] = {
    {"PlainSongHasNone", ". . . .", {}, {}},
    {"DalSegnoAlCodaWithNothingElse",
     ". . DSC",
     {},
     {{K::dsOhneSegno, 2}, {K::alCodaOhneCoda, 2}, {K::alCodaOhneToCoda, 2}}},
    {"EveryDalSegnoBarIsReported", "DS . DSF", {}, {{K::dsOhneSegno, 0}, {K::dsOhneSegno, 2}, {K::alFineOhneFine, 2}}},
    {"AlCodaWithCodaButNoToCoda", ". DCC C", {}, {{K::alCodaOhneToCoda, 1}}},
    {"AlFineWithoutFine", ". DCF", {}, {{K::alFineOhneFine, 1}}},
    {"PlainDaCapoIsNeverReported", ". DC", {}, {}},
    {"SegnoWithoutDalSegno", ". S S", {}, {{K::segnoOhneDs, 1}, {K::zweitesSegno, 2}}},
    {"SecondSegnoOnly", "S S DS", {}, {{K::zweitesSegno, 1}}},
    {"CodaWithoutAlCoda", ". C C", {}, {{K::codaOhneAlCoda, 1}, {K::zweiteCoda, 2}}},
    {"FineWithoutAlFine", "F .", {}, {{K::fineOhneAlFine, 0}}},
    {"ToCodaWithoutAlCoda", "TC TC .", {}, {{K::toCodaOhneAlCoda, 0}}},
    {"CompleteDalSegnoAlCoda", ". S TC DSC C .", {}, {}},
    {"VoltaWithoutRepeat",
     ". . .",
     {pairOf({ending(1, 1, {1}), ending(2, 2, {2})})},
     // Without a repeat the second ending is never reached.
     {{K::taktKlingtNie, 2}, {K::voltaOhneWiederholung, 1}}},
    {"VoltaCheckStopsAtTheEndOfTheSong",
     ". .",
     {pairOf({ending(1, 7, {1})})},
     {{K::voltaOutsideTheSong, 1}, {K::voltaOhneWiederholung, 1}}},
    {"EmptyVoltaPairIsSkipped", ". .", {pairOf({})}, {}},
    {"SingleEndingWithRepeatAndDaCapo",
     ". :| DC",
     {pairOf({ending(1, 1, {2})})},
     {{K::wiederholungGreiftNie, 1}, {K::letzteVoltaMitWiederholung, 1}}},
    {"LastEndingWithARepeat",
     "|: :| . :| .",
     {pairOf({ending(1, 1, {1}), ending(2, 3, {2})})},
     {{K::letzteVoltaMitWiederholung, 3}}},
    {"RepeatEndNeverReachedInTheLastEnding",
     // Bar 4 would need pass 2 after bar 3's repeat is used up: it never sounds nor repeats.
     "|: :| . :| :| .",
     {pairOf({ending(1, 1, {1}), ending(2, 4, {2})})},
     {{K::taktKlingtNie, 4}, {K::wiederholungGreiftNie, 4}, {K::letzteVoltaMitWiederholung, 3}}},
    {"ThreeEndingsEachClosingWithARepeatAllSound",
     "|: . :| :| . .",
     {pairOf({ending(2, 2, {1}), ending(3, 3, {2}), ending(4, 4, {3})})},
     {}},
    {"SecondSegmentOfTheLastEndingCounts",
     "|: :| . . :|",
     {pairOf({ending(1, 1, {1}), VoltaEnding{2, 2, 4, 4, {2}}})},
     {{K::letzteVoltaMitWiederholung, 4}}},
    {"StepLimitComesFirst", ":|300 DS", {}, {{K::ablaufDrehtSich, std::nullopt}, {K::dsOhneSegno, 1}, {K::taktKlingtNie, 1}}},
    {"BarsThatNeverSoundAreOneFinding",
     ". . H . .",
     {pairOf({ending(1, 3, {5})})},
     {{K::taktKlingtNie, 1, {3}}, {K::voltaOhneWiederholung, 1}}},
    // A hidden bar's repeat end is not one that never acts: it is a sign playback follows unseen.
    {"HiddenRepeatEndIsReportedAsHidden",
     ". :|+H .",
     {pairOf({ending(1, 1, {2})})},
     {{K::hiddenBarWithSign, 1}, {K::letzteVoltaMitWiederholung, 1}}},
    {"RepeatAfterDaCapoTakenBeforeIsFine", "|: :| DC", {}, {}},
    // What the form's rules find is reported too, once.
    {"LoneRepeatStart", ". rs . .", {}, {{K::repeatStartUnclosed, 2}}},
    {"StartSignAfterTheLastBarStandsOnTheLastBar", ". . rs", {}, {{K::repeatStartUnclosed, 2}}},
    // An unclosed start at the last bar and the start sign after it stand on the same bar: said once.
    {"UnclosedStartAndAStartAfterTheLastBarAreSaidOnce", ". rs rs", {}, {{K::repeatStartUnclosed, 2}}},
    // A hidden bar's time signature still rules the bars after it.
    {"HiddenTimeSignature", ". H+ts3/4 . .", {}, {{K::hiddenBarWithSign, 1}}},
    {"FinalBarlineBeforeTheEnd", ". |] .", {}, {{K::closingBarlineBeforeTheEnd, 1}}},
    {"FirstEndingWithoutAnyRepeatEndIsSaidOnce",
     ". . . . .",
     {pairOf({ending(2, 2, {1}), ending(3, 3, {2})})},
     {{K::taktKlingtNie, 3}, {K::voltaOhneWiederholung, 2}}},
    {"FirstEndingWithTheRepeatEndInTheSecond",
     "|: . . :| .",
     {pairOf({ending(2, 2, {1}), ending(3, 3, {2})})},
     // On the first pass bar 3 is the second ending's: it never sounds, nor does its repeat act.
     {{K::voltaWithoutRepeatEnd, 2},
      {K::taktKlingtNie, 3},
      {K::wiederholungGreiftNie, 3},
      {K::letzteVoltaMitWiederholung, 3}}},
};

INSTANTIATE_TEST_SUITE_P(Forms, ArrangementIssueTable, ::testing::ValuesIn(kIssueCases),
                         [](const ::testing::TestParamInfo<IssueCase>& info) { return std::string(info.param.name); });

ArrangementSegment segment(int first, int last, ArrangementLink link, bool repeated = false,
                           std::vector<int> skipped = {}, std::vector<QString> sections = {})
{
    return {first, last, std::move(sections), std::move(skipped), link, repeated};
}

TEST(ArrangementCheckTest, PlainSongIsOneSegment)
{
    const ArrangementReport report = checkArrangement(formSong(". . . ."));
    EXPECT_TRUE(report.issues.empty());
    EXPECT_EQ(report.segments, std::vector{segment(0, 3, ArrangementLink::anfang)});
    EXPECT_EQ(report.gespielteTakte(), 4);
}

TEST(ArrangementCheckTest, EmptySongHasNothing)
{
    const ArrangementReport report = checkArrangement(Song{});
    EXPECT_TRUE(report.issues.empty());
    EXPECT_TRUE(report.segments.empty());
    EXPECT_EQ(report.gespielteTakte(), 0);
}

TEST(ArrangementCheckTest, SegmentsOfThePlayedForm)
{
    using L = ArrangementLink;
    struct Case {
        const char* name;
        const char* bars;
        std::vector<VoltaPair> voltas;
        std::vector<int> order;
        std::vector<ArrangementSegment> segments;
    };
    const Case cases[] = {
        {"dalSegnoFromBarZero", "S S DS", {}, {0, 1, 2, 0, 1, 2}, {segment(0, 2, L::anfang), segment(0, 2, L::dalSegno, true)}},
        {"repeatWithoutStart", ". :| . .", {}, {0, 1, 0, 1, 2, 3}, {segment(0, 1, L::anfang), segment(0, 3, L::wiederholung)}},
        {"voltaSkipsTheFirstEnding",
         "|: . :| . .",
         {pairOf({ending(2, 2, {1}), ending(3, 3, {2})})},
         {0, 1, 2, 0, 1, 3, 4},
         {segment(0, 2, L::anfang), segment(0, 1, L::wiederholung), segment(3, 4, L::uebersprungen, false, {2})}},
        {"dalSegnoAlCoda",
         ". S TC DSC C .",
         {},
         {0, 1, 2, 3, 1, 2, 4, 5},
         {segment(0, 3, L::anfang), segment(1, 2, L::dalSegno), segment(4, 5, L::zurCoda, false, {3})}},
        {"daCapoAlFine", ". F . DCF", {}, {0, 1, 2, 3, 0, 1}, {segment(0, 3, L::anfang), segment(0, 1, L::daCapo)}},
        {"jumpOntoTheNextBarStartsNoSegment",
         // The To Coda on bar 3 lands on the coda at bar 4: the run goes on.
         ". DCC . TC C",
         {},
         {0, 1, 0, 1, 2, 3, 4},
         {segment(0, 1, L::anfang), segment(0, 4, L::daCapo)}},
        // Playback leaves hidden bars out: the form goes on after the hidden bar, which it skips.
        {"hiddenBarIsNotPlayed", ". . H .", {}, {0, 1, 3}, {segment(0, 1, L::anfang), segment(3, 3, L::uebersprungen, false, {2})}},
        // The repeat goes back to the hidden bar 0; what sounds after the jump is bar 1.
        {"repeatBackOntoAHiddenBar",
         "|:+H . :| .",
         {},
         {1, 2, 1, 2, 3},
         {segment(1, 2, L::anfang), segment(1, 3, L::wiederholung)}},
    };
    for (const Case& c : cases) {
        const ArrangementReport report = checkArrangement(formSong(c.bars, c.voltas));
        EXPECT_EQ(report.order, c.order) << c.name;
        EXPECT_EQ(report.segments, c.segments) << c.name;
    }
}

TEST(ArrangementCheckTest, SegmentsCarryTrimmedSectionLabels)
{
    Song song = formSong("L=Intro L= . L=Chorus+:| .");
    song.bars.set(0, song.bars[0]->copyShared({.sectionLabel = QStringLiteral(" Intro ")}));
    song.bars.set(4, song.bars[4]->copyShared({.sectionLabel = QStringLiteral("  ")}));
    const ArrangementReport report = checkArrangement(song);
    ASSERT_EQ(report.segments.size(), 2u);
    EXPECT_EQ(report.segments[0].sections, (std::vector<QString>{"Intro", "Chorus"}));
    EXPECT_EQ(report.segments[1].sections, (std::vector<QString>{"Intro", "Chorus"}));
    EXPECT_EQ(report.segments[1].lastBar, 4);
    EXPECT_FALSE(report.segments[1].repeated);
}

// A form cut off at the step limit plays one run over and over: every segment is still there, each
// with its labels, however many there are.
TEST(ArrangementCheckTest, LoopingFormKeepsEverySegment)
{
    using L = ArrangementLink;
    const ArrangementReport report = checkArrangement(formSong("L=Intro+:|2147483647"));
    ASSERT_EQ(report.gespielteTakte(), 192);  // the step limit of one bar
    ASSERT_EQ(report.segments.size(), 192u);
    const std::vector<QString> intro{QStringLiteral("Intro")};
    EXPECT_EQ(report.segments[0], segment(0, 0, L::anfang, false, {}, intro));
    EXPECT_EQ(report.segments[1], segment(0, 0, L::wiederholung, true, {}, intro));
    EXPECT_EQ(report.segments[191], segment(0, 0, L::wiederholung, true, {}, intro));
    EXPECT_EQ(report.segments.back(), report.segments[191]);
    EXPECT_THROW(report.segments.at(192), std::out_of_range);

    std::vector<ArrangementSegment> expected(192, segment(0, 0, L::wiederholung, true, {}, intro));
    expected[0] = segment(0, 0, L::anfang, false, {}, intro);
    EXPECT_EQ(report.segments, expected);
    EXPECT_EQ(report.segments.toVector(), expected);
    size_t walked = 0;
    for (const ArrangementSegment& s : report.segments) {
        EXPECT_EQ(s, expected[walked]) << walked;
        ++walked;
    }
    EXPECT_EQ(walked, 192u);
}

// Runs that alternate keep the bars skipped before each of them.
TEST(ArrangementCheckTest, AlternatingRunsKeepTheirSkippedBars)
{
    using L = ArrangementLink;
    const ArrangementReport report = checkArrangement(formSong("|: . :|5 .", {pairOf({ending(1, 1, {1})})}));
    EXPECT_EQ(report.order, (std::vector<int>{0, 1, 2, 0, 2, 0, 2, 0, 2, 0, 2, 3}));
    EXPECT_EQ(report.segments,
              (std::vector{segment(0, 2, L::anfang),
                           segment(0, 0, L::wiederholung), segment(2, 2, L::uebersprungen, false, {1}),
                           segment(0, 0, L::wiederholung, true), segment(2, 2, L::uebersprungen, true, {1}),
                           segment(0, 0, L::wiederholung, true), segment(2, 2, L::uebersprungen, true, {1}),
                           segment(0, 0, L::wiederholung, true), segment(2, 3, L::uebersprungen, false, {1})}));
}

// The volta findings look at each pair's bars within the song only, however far its endings reach.
TEST(ArrangementCheckTest, VoltaFindingsForEndingsOutsideTheSong)
{
    const auto voltaFindings = [](const Song& song) {
        std::vector<ArrangementIssue> found;
        for (const ArrangementIssue& issue : checkArrangement(song).issues) {
            if (issue.kind == K::voltaOhneWiederholung || issue.kind == K::letzteVoltaMitWiederholung)
                found.push_back(issue);
        }
        return found;
    };
    const auto hint = [](ArrangementIssueKind kind, int bar) {
        return ArrangementIssue{kind, ArrangementSeverity::hinweis, bar, {}};
    };
    // An ending that ends before it begins walks no bar: no repeat end is found.
    EXPECT_EQ(voltaFindings(formSong(":| . .", {pairOf({ending(2, 0)})})),
              (std::vector{hint(K::voltaOhneWiederholung, 2)}));
    // An ending that begins before the song: its bars from bar 0 count, the finding names its own first bar.
    EXPECT_EQ(voltaFindings(formSong(". :| .", {pairOf({ending(-2, 1)})})),
              (std::vector{hint(K::letzteVoltaMitWiederholung, 1)}));
    EXPECT_EQ(voltaFindings(formSong(". . .", {pairOf({ending(-2, 1)})})),
              (std::vector{hint(K::voltaOhneWiederholung, -2)}));
    // Many pairs sharing a last ending that closes with a repeat: one finding each.
    EXPECT_EQ(voltaFindings(formSong(". . . . . . :|", {pairOf({ending(0, 0), ending(5, 6)}),
                                                           pairOf({ending(1, 1), ending(5, 6)}),
                                                           pairOf({ending(3, 3), ending(5, 9)})})),
              (std::vector{hint(K::letzteVoltaMitWiederholung, 6), hint(K::letzteVoltaMitWiederholung, 6),
                           hint(K::letzteVoltaMitWiederholung, 6)}));
}

TEST(ArrangementCheckTest, SeveritiesAndTextForms)
{
    EXPECT_EQ(severityOf(K::ablaufDrehtSich), ArrangementSeverity::fehler);
    EXPECT_EQ(severityOf(K::wiederholungGreiftNie), ArrangementSeverity::fehler);
    EXPECT_EQ(severityOf(K::letzteVoltaMitWiederholung), ArrangementSeverity::hinweis);
    EXPECT_EQ(severityOf(K::repeatStartUnclosed), ArrangementSeverity::hinweis);
    EXPECT_EQ(severityOf(K::hiddenBarWithSign), ArrangementSeverity::fehler);
    EXPECT_EQ(debugText(K::hiddenBarWithSign), "ArrangementIssueKind.hiddenBarWithSign");
    EXPECT_EQ(debugText(K::letzteVoltaMitWiederholung), "ArrangementIssueKind.letzteVoltaMitWiederholung");
    EXPECT_EQ(debugText(ArrangementSeverity::hinweis), "ArrangementSeverity.hinweis");
    EXPECT_EQ(debugText(ArrangementLink::uebersprungen), "ArrangementLink.uebersprungen");
}

}  // namespace

}  // namespace arrangement_check_test
