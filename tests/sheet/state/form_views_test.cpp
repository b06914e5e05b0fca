#include "drawn_form.h"

#include "base/text_metrics.h"
#include "model/bar.h"
#include "model/song.h"
#include "settings/app_settings.h"
#include "sheet/paint/page_element.h"
#include "support/song_form_builder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace form_views_test {

namespace {

using namespace sheet_test;
using song_form_test::ending;
using song_form_test::formSong;
using song_form_test::pairOf;

// How the sheet shows the bars: as chord rows (on paper without a staff), on a single line with their
// notes, or on a staff.
enum class Look { chordRows, line, staff };

struct Case {
    const char* name;
    const char* bars;
    std::vector<VoltaPair> voltas;
    Look look;
    std::string disagreement;  // empty where the sheet draws the form as playback reads it
    // An edit of the song drawn first, which keeps the bars it does not change, as the sheet's edits
    // do; the sheet then draws the edited song from what it drew.
    std::function<void(Song&)> edit{};
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class FormViews : public ::testing::TestWithParam<Case> {};

}  // namespace

// What the random edit sequences found where the sheet drew the form otherwise than playback reads it,
// each at its smallest, and what the check sees.
TEST_P(FormViews, DrawTheFormPlaybackReads)
{
    const Case& c = GetParam();
    AppSettings settings;
    settings.showNotationInModeA = c.look != Look::chordRows;
    settings.globalModus = c.look == Look::staff ? SongModus::modeB : SongModus::modeA;
    const QFontTextMetrics metrics;
    PageElement screen(metrics);
    PageElement paper(metrics);
    Song song = formSong(c.bars, c.voltas);
    if (c.edit) {
        ASSERT_EQ(formViewsDisagree(screen, paper, std::make_shared<const Song>(song), settings, metrics), "") << "before";
        c.edit(song);
    }
    EXPECT_EQ(formViewsDisagree(screen, paper, std::make_shared<const Song>(song), settings, metrics), c.disagreement);
}

const Case kCases[] = {
    // The printed chord row drew a double barline as one thin line inside the bar.
    {"ADoubleBarlineEndingTheSongOnChordRows", ". . . ||", {}, Look::chordRows, ""},
    {"ADoubleBarlineEndingTheSongOnALine", ". . . ||", {}, Look::line, ""},
    {"ADoubleBarlineEndingTheSongOnAStaff", ". . . ||", {}, Look::staff, ""},
    {"ARestEndingTheSongOnChordRows", ". . M4 . . |]", {}, Look::chordRows, ""},
    {"ARestEndingTheSongOnALine", ". . M4 . . |]", {}, Look::line, ""},
    {"ARestEndingTheSongOnAStaff", ". . M4 . . |]", {}, Look::staff, ""},
    // The song's last bar cut after a rest that ends its line: the rest's slot, drawn before, ends the
    // song.
    {"ARestComingToEndTheSongOnAStaff", ". . M4 . . brk |]", {}, Look::staff, "",
     [](Song& s) {
         s.bars.erase(s.bars.begin() + 6);
         s.bars.set(5, s.bars[5]->copyShared({.endBarline = Barline::finalDouble}));
     }},
    {"ARestComingToEndTheSongOnChordRows", ". . M4 . . brk |]", {}, Look::chordRows, "",
     [](Song& s) {
         s.bars.erase(s.bars.begin() + 6);
         s.bars.set(5, s.bars[5]->copyShared({.endBarline = Barline::finalDouble}));
     }},
    // A file may hide what playback follows: the check names it.
    {"AHiddenRepeatEnd", "|: :|+H . |]", {}, Look::line,
     "a repeat end that playback follows is not drawn at bar 1 on screen"},
    {"AHiddenLastBarOfAnEnding", "|: . :|+H || |]", {pairOf({ending(1, 2, {1}), ending(3, 3, {2})})}, Look::line,
     "a repeat end that playback follows is not drawn at bar 2 on screen"},
    // A hidden bar drew none of what it carries: the metre it rules the bars after it in, its section
    // label (which stood over empty space) and its double barline.
    {"AHiddenTimeSignature", ". H+ts3/4 . |]", {}, Look::staff,
     "the time signature that rules the bars from here is not drawn at bar 1 on screen"},
    {"AHiddenSectionLabel", ". H+L=Chorus . |]", {}, Look::chordRows,
     "a section label stands on a bar not drawn at bar 1 on screen"},
    {"AHiddenDoubleBarline", ". H+|| . |]", {}, Look::line,
     "a double barline is not drawn with its two strokes at bar 1 on screen"},
    // A printed line that opens with a hidden bar numbered that bar, which prints nothing.
    {"APrintedLineOpeningWithAHiddenBar", ". brk H . |]", {}, Look::chordRows, ""},
    {"APrintedLineOfHiddenBarsOnly", ". brk H+brk H . |]", {}, Look::staff, ""},
    {"ADoubleBarlineOnAStaff", ". || M2 . ||+brk . |]", {}, Look::staff, ""},
};

INSTANTIATE_TEST_SUITE_P(Faults, FormViews, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace form_views_test
