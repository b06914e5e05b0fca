#include "model/edits/bar_form_edits.h"

#include "model/bar.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace bar_form_edits_test {

// Deleting bars that end the song moves its closing barline (final, final double or double) to the
// new last bar, unless that bar has a barline of its own; a repeat end is no closing barline, and
// bars deleted before the end leave it where it is.
TEST(DeleteBars, TheSongsLastBarKeepsItsClosingBarline)
{
    struct Case {
        const char* name;
        Barline last;                   // the end barline of bar 8, the song's last
        Barline ownOfBar4;              // the end barline of bar 4
        std::set<int> deleted;          // from 0
        std::vector<Barline> expected;  // the end barlines of the bars left
    };
    const Barline n = Barline::normal;
    const Barline fd = Barline::finalDouble;
    const Case cases[] = {
        {"the last four bars", fd, n, {4, 5, 6, 7}, {n, n, n, fd}},
        {"the last bar alone", Barline::finalThin, n, {7}, {n, n, n, n, n, n, Barline::finalThin}},
        {"a double barline", Barline::doubleBarline, n, {6, 7}, {n, n, n, n, n, Barline::doubleBarline}},
        {"bars here and there with the last", fd, n, {1, 7}, {n, n, n, n, n, fd}},
        {"a new last bar with a repeat end of its own", fd, Barline::repeatEnd, {4, 5, 6, 7},
         {n, n, n, Barline::repeatEnd}},
        {"a repeat end is no closing barline", Barline::repeatEnd, n, {6, 7}, {n, n, n, n, n, n}},
        {"bars before the end", fd, n, {2, 3}, {n, n, n, n, n, fd}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Song song;
        for (int i = 0; i < 8; ++i)
            song.bars.push_back(std::make_shared<const Bar>());
        song.bars.set(7, song.bars[7]->copyShared({.endBarline = c.last}));
        song.bars.set(3, song.bars[3]->copyShared({.endBarline = c.ownOfBar4}));
        const std::optional<Song> next = bar_form::deleteBars(song, c.deleted);
        ASSERT_TRUE(next.has_value());
        std::vector<Barline> barlines;
        for (const BarPtr& bar : next->bars)
            barlines.push_back(bar->endBarline);
        EXPECT_EQ(barlines, c.expected);
    }
}

}  // namespace bar_form_edits_test
