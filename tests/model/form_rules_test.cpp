/*
 * Checks which flaws a song's form is reported to have and which of its bars carry a form sign.
 * Songs are written as short strings that formSong turns into bars, with the voltas passed
 * alongside. One table drives formFlaws and isFormWhole together, a second drives carriesFormSign
 * bar by bar, and a last test mixes faults of several rules to pin their order. Bars count from 0
 * throughout, in the strings, the voltas and the expected flaws.
 */
#include "model/form_rules.h"

#include "support/song_form_builder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// GoogleTest finds PrintTo through the argument's namespace, so it stands outside the test
// namespace. Without it a failed comparison would not show fault and bar in this readable form.
void PrintTo(const FormFlaw& flaw, std::ostream* os)
{
    *os << debugText(flaw.fault).toStdString() << "@" << flaw.bar;
}

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace form_rules_test {

using namespace song_form_test;

namespace {

using F = FormFault;

// One row of the table: a song, and the full list of flaws it must yield. An empty list also
// states that the form is whole.
struct FormCase {
    // Becomes the end of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    // One token per bar, parted by spaces; "+" joins several marks on one bar. "rs" is a bar too:
    // its sign opens the repeat at the bar after it, so ". rs . ." has four bars and its unclosed
    // start is reported at bar 2.
    const char* bars;
    std::vector<VoltaPair> voltas;
    std::vector<FormFlaw> flaws;  // rule by rule, each in bar order
};

class FormRules : public ::testing::TestWithParam<FormCase> {};

// Compares whole lists, so a missing, surplus or misplaced flaw fails the case, not just a wrong
// one.
TEST_P(FormRules, NameEveryFlawOfTheForm)
{
    const FormCase& c = GetParam();
    const Song song = formSong(c.bars, c.voltas);
    EXPECT_EQ(formFlaws(song), c.flaws);
    // Ties the yes-or-no answer to the list: the two must agree for each row, flawed or not.
    EXPECT_EQ(isFormWhole(song), c.flaws.empty());
}

// A repeat of bars 1 and 2 with a first ending on bar 2 and a second on bar 3.
std::vector<VoltaPair> endingsOn2And3() { return {pairOf({ending(2, 2, {1}), ending(3, 3, {2})})}; }

// The expected bar depends on the rule. A rest that is too long or covers content is named by its
// head: ". M4 . ." needs bars 1 to 4 but the song ends at 3, giving bar 1. A label or sign inside
// a rest is named by its own bar, as in "M3 . L=B ." at 2. Volta faults name the first ending's
// first bar, even when the second ending is the wrong one. An unclosed start opened by the last
// bar is named one past the end: ". . . rs" gives 4.
const FormCase kCases[] = {
    {"ANewSong", ". . . |]", {}, {}},
    {"NoClosingBarlineAtAll", ". . . .", {}, {}},
    {"ThinFinalOnTheLastBar", ". . . |", {}, {}},
    {"FinalBarlineLeftInTheMiddle", ". |] . .", {}, {{F::closingBarlineBeforeTheEnd, 1}}},
    {"ThinFinalLeftInTheMiddle", ". . | .", {}, {{F::closingBarlineBeforeTheEnd, 2}}},
    {"DoubleBarlinesCloseSections", ". || . ||", {}, {}},

    {"RepeatFromTheFirstBar", "|: . :| .", {}, {}},
    {"RepeatStartSignOnTheBarBefore", ". rs . :| .", {}, {}},
    {"OneBarRepeat", ". |:+:| .", {}, {}},
    {"RepeatBothClosesAndOpens", "|: :|: . :|", {}, {}},
    {"EndWithoutStartRepeatsFromTheBeginning", ". :| . :|", {}, {}},
    {"LoneLeadingRepeat", "|: . . .", {}, {{F::repeatStartUnclosed, 0}}},
    {"LoneStartInTheMiddle", ". rs . .", {}, {{F::repeatStartUnclosed, 2}}},
    {"StartMeetsTheNextStart", "|: . rs . :|", {}, {{F::repeatStartUnclosed, 0}}},
    {"RepeatBothAtTheEndOpensNothing", "|: . . :|:", {}, {{F::repeatStartUnclosed, 4}}},
    {"StartSignAfterTheLastBar", ". . . rs", {}, {{F::repeatStartUnclosed, 4}}},

    {"VoltaOnItsRepeatEnd", "|: . :| . .", endingsOn2And3(), {}},
    {"VoltaRepeatEndIsTwoSided", "|: . :|: . :|", endingsOn2And3(), {}},
    {"VoltaWithoutItsRepeatEnd", ". . . . .", endingsOn2And3(), {{F::voltaWithoutRepeatEnd, 2}}},
    {"VoltaWithTheRepeatEndABarEarly", ". :| . . .", endingsOn2And3(), {{F::voltaWithoutRepeatEnd, 2}}},
    {"VoltaRepeatEndOnTheSecondSegment",
     ". . . :| . .",
     {pairOf({VoltaEnding{1, 2, 3, 3, {1}}, ending(4, 4, {2})})},
     {}},
    {"VoltaRepeatEndOnlyOnTheFirstSegment",
     ". . :| . . .",
     {pairOf({VoltaEnding{1, 2, 3, 3, {1}}, ending(4, 4, {2})})},
     {{F::voltaWithoutRepeatEnd, 1}}},
    {"VoltaPastTheSongsEnd", ". . :| .", {pairOf({ending(2, 2, {1}), ending(3, 4, {2})})}, {{F::voltaOutsideTheSong, 2}}},
    {"VoltaEndingBackwards", ". . :| . .", {pairOf({ending(2, 2, {1}), ending(4, 3, {2})})}, {{F::voltaOutsideTheSong, 2}}},
    {"VoltaEndingsOutOfOrder", ". . :| . .", {pairOf({ending(2, 3, {1}), ending(3, 4, {2})})}, {{F::voltaOutsideTheSong, 2}}},

    {"MultiRestOverBlankBars", "M4 . . . .", {}, {}},
    {"MultiRestEndingTheSong", ". M3 . .", {}, {}},
    {"MultiRestPastTheEnd", ". M4 . .", {}, {{F::multiRestPastItsBars, 1}}},
    {"MultiRestIntoTheNextRest", "M4 . M2 . .", {}, {{F::multiRestPastItsBars, 0}}},
    {"MultiRestCutToOneBar", "M3 M2 .", {}, {{F::multiRestPastItsBars, 0}}},
    {"MultiRestOverAChord", "M3 . c=Am .", {}, {{F::multiRestOverContent, 0}}},
    {"MultiRestOverANoteOnItsHead", "M2+n . .", {}, {{F::multiRestOverContent, 0}}},
    {"MultiRestOverAHiddenBar", "M3 . H .", {}, {{F::multiRestOverContent, 0}}},
    {"ChordRightAfterTheRest", "M2 . c=C", {}, {}},

    {"HiddenBlankBar", ". H .", {}, {}},
    {"HiddenBarWithAChord", ". H+c=C .", {}, {{F::hiddenBarWithContent, 1}}},
    {"HiddenBarWithANote", "H+n . .", {}, {{F::hiddenBarWithContent, 0}}},
    // A hidden bar carries no sign playback follows: the sheet would not show it.
    {"HiddenBarWithARepeatEnd", ". :|+H . |]", {}, {{F::hiddenBarWithSign, 1}}},
    {"HiddenBarARepeatOpens", ". rs H :| |]", {}, {{F::hiddenBarWithSign, 2}}},
    {"HiddenSecondEnding", "|: . :| H+|| .", {pairOf({ending(2, 2, {1}), ending(3, 3, {2})})}, {{F::hiddenBarWithSign, 3}}},
    {"HiddenBarInsideAnEnding", "|: . H :| . |]", {pairOf({ending(1, 3, {1}), ending(4, 4, {2})})}, {}},
    {"HiddenLastBarWithTheClosingBarline", ". . H+|]", {}, {{F::hiddenBarWithSign, 2}}},
    {"HiddenLastBarWithoutABarline", ". . H", {}, {}},
    {"HiddenBarWithASegno", ". H+S .", {}, {{F::hiddenBarWithSign, 1}}},
    {"HiddenBarWithAJump", ". H+DC .", {}, {{F::hiddenBarWithSign, 1}}},
    // Nor a time signature that rules the bars after it, a section label or a double barline.
    {"HiddenDoubleBarlineInsideTheSong", ". H+|| .", {}, {{F::hiddenBarWithSign, 1}}},
    {"HiddenTimeSignature", ". H+ts3/4 . .", {}, {{F::hiddenBarWithSign, 1}}},
    {"HiddenSectionLabel", ". . H+L=Chorus .", {}, {{F::hiddenBarWithSign, 2}}},

    {"LabelOnTheRestsHead", "M3+L=B . . .", {}, {}},
    {"LabelInsideTheRest", "M3 . L=B .", {}, {{F::labelInsideRest, 2}}},
    {"LabelOnTheRestsLastBar", "M3 . L=B", {}, {{F::labelInsideRest, 2}}},
    {"LabelRightAfterTheRest", "M2 . L=C", {}, {}},
    // The rest takes one slot: the layout passes over a break inside it.
    {"BreakInsideTheRest", "M3 brk . .", {}, {}},
    // The rest's slot draws the start of its first bar and the end of its last, nothing between.
    {"RepeatEndOnTheRestsFirstBar", "M3+:| . . |]", {}, {{F::signInsideRest, 0}}},
    {"RepeatEndOnTheRestsLastBar", "M3 . :| |]", {}, {}},
    {"SegnoOnTheRestsHead", "M3+S . . |]", {}, {}},
    {"SegnoInsideTheRest", "M3 S . |]", {}, {{F::signInsideRest, 1}}},
    {"VoltaOverTheRest", "|: M2 :| . |]", {pairOf({ending(2, 2, {1}), ending(3, 3, {2})})}, {{F::signInsideRest, 2}}},
};

// The lambda names each case after its row, as in Cases/FormRules.NameEveryFlawOfTheForm/ANewSong,
// so a failure or a filter points to the row instead of an index.
INSTANTIATE_TEST_SUITE_P(Cases, FormRules, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FormCase>& info) { return std::string(info.param.name); });

// The signs a bar carries, bar by bar: "s" where it carries one, "." where not.
TEST(FormRulesSigns, WhichBarsCarryASignOfTheForm)
{
    const struct {
        const char* name;
        const char* bars;
        std::vector<VoltaPair> voltas;
        // One character per bar of the song. For an ending over bars 1 to 4, bars 1 and 4 get "s"
        // and 2 and 3 stay "."; an ending's second segment marks its two ends likewise.
        const char* carries;
    } rows[] = {
        {"RepeatStartAtTheHeadOfTheSong", "|: . . .", {}, "s..."},
        {"RepeatStartCarriedByTheBarBefore", ". rs . :|", {}, "..ss"},
        {"RepeatBothEndsOneRepeatAndOpensTheNext", ". :|: . .", {}, ".ss."},
        {"DoubleBarlineInsideTheSong", ". || . .", {}, ".s.."},
        {"TimeSignatureAndSectionLabel", ". ts3/4 L=Chorus .", {}, ".ss."},
        {"EmptyLabelIsNoSign", ". L= . .", {}, "...."},
        {"ClosingBarlineOnTheLastBar", ". . . |]", {}, "...s"},
        {"ThinClosingBarline", ". . . |", {}, "...s"},
        {"PlainLastBar", ". . . .", {}, "...."},
        {"MarksAndJumps", "S C F DS TC .", {}, "sssss."},
        {"EndingEndsButNotTheBarsBetween",
         ". . . . :| .",
         {pairOf({ending(1, 4, {1}), VoltaEnding{5, 5, std::nullopt, std::nullopt, {2}}})},
         ".s..ss"},
        {"SecondSegmentEnds", ". . . . . .", {pairOf({VoltaEnding{1, 1, 3, 4, {1}}})}, ".s.ss."},
    };
    // A plain loop, so the row's name is added to each expectation to tell which row failed.
    for (const auto& r : rows) {
        const Song song = formSong(r.bars, r.voltas);
        std::string carries;
        for (int b = 0; b < int(song.bars.size()); ++b)
            carries += carriesFormSign(song, b) ? 's' : '.';
        // Comparing the joined string checks the number of bars as well as each answer, and a
        // failure shows the whole pattern at once.
        EXPECT_EQ(carries, r.carries) << r.name;
        // An index just before the first bar or just past the last must answer false, so callers
        // may ask about a neighbour without checking the range.
        EXPECT_FALSE(carriesFormSign(song, -1)) << r.name;
        EXPECT_FALSE(carriesFormSign(song, int(song.bars.size()))) << r.name;
    }
}

// The table's rows expect at most one flaw each, so the order between rules is pinned here alone.
TEST(FormRulesOrder, ListsTheFlawsRuleByRule)
{
    // Flaws of several rules at once come rule by rule, each in bar order.
    const Song song = formSong("H+c=C |] |: M3 . c=G .", endingsOn2And3());
    // Bar 0's hidden chord comes after bar 3's rest, which shows that the list is not sorted by
    // bar overall. The rest covers bars 3 to 5 and meets the chord on 5; the second ending closes
    // on bar 3, inside the rest, so bar 3 appears twice under different rules. The extra
    // parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(formFlaws(song), (std::vector<FormFlaw>{{F::closingBarlineBeforeTheEnd, 1},
                                                      {F::repeatStartUnclosed, 2},
                                                      {F::voltaWithoutRepeatEnd, 2},
                                                      {F::multiRestOverContent, 3},
                                                      {F::hiddenBarWithContent, 0},
                                                      {F::signInsideRest, 3}}));
}

}  // namespace

}  // namespace form_rules_test
