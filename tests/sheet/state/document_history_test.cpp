#include "sheet/state/document_history.h"

#include "model/bar_list.h"
#include "support/chord_songs.h"
#include "support/qstring_printer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace document_history_test {

namespace {

using sheet_test::barOf;
using sheet_test::chordAt;

TEST(DocumentHistory, FirstDifferenceWalksBarsThenChords)
{
    Song current;
    current.bars = {barOf({chordAt(0, 4, "C")}), barOf({chordAt(0, 2, "F"), chordAt(2, 2, "G")})};

    Song changed = current;
    changed.bars.set(1, barOf({chordAt(0, 2, "F"), chordAt(2, 2, "G7")}));
    EXPECT_EQ(firstDifferenceInDocOrder(changed, current), (ChordRef{1, 1}));

    Song restoredChord = current;
    restoredChord.bars.set(0, barOf({chordAt(0, 2, "C"), chordAt(2, 2, "Am")}));
    EXPECT_EQ(firstDifferenceInDocOrder(restoredChord, current), (ChordRef{0, 0})) << "C now lasts 2 beats";

    Song fewerChords = current;
    fewerChords.bars.set(1, barOf({chordAt(0, 2, "F")}));
    EXPECT_EQ(firstDifferenceInDocOrder(fewerChords, current), std::nullopt)
        << "chords only the current song has do not count";

    Song lyrics = current;
    lyrics.bars.set(0, std::make_shared<const Bar>(current.bars[0]->copyWith({.lyrics = QStringLiteral("la")})));
    EXPECT_EQ(firstDifferenceInDocOrder(lyrics, current), std::nullopt);
}

// On long songs whose bars lie in runs the two songs share, the first difference is the first in
// the document's order: in a run after shared ones, the earlier of two in different runs, in bars
// past the current song's end, and none where the differing bars hold the same chords.
TEST(DocumentHistory, FirstDifferenceOnLongSongsIsTheFirstInTheDocumentsOrder)
{
    Song current;
    current.bars = BarList(std::vector<BarPtr>(1000, barOf({chordAt(0, 4, "C")})));
    const BarPtr g7 = barOf({chordAt(0, 4, "G7")});
    const auto with = [&](std::vector<std::pair<size_t, BarPtr>> bars, size_t size) {
        Song song = current;
        while (song.bars.size() < size)
            song.bars.push_back(barOf({chordAt(0, 2, "D"), chordAt(2, 2, "A")}));
        while (song.bars.size() > size)
            song.bars.erase(song.bars.end() - 1);
        for (const auto& [at, bar] : bars)
            song.bars.set(at, bar);
        return song;
    };
    struct Case {
        const char* name;
        Song target;
        std::optional<ChordRef> expected;
    };
    const std::vector<Case> cases{
        {"one bar in the tenth run", with({{640, g7}}, 1000), ChordRef{640, 0}},
        {"two bars in different runs", with({{999, g7}, {65, g7}}, 1000), ChordRef{65, 0}},
        {"a copy of the same chords", with({{300, barOf({chordAt(0, 4, "C")})}}, 1000), std::nullopt},
        {"bars after the current song's end", with({}, 1003), ChordRef{1000, 0}},
        {"a changed bar before them", with({{998, g7}}, 1003), ChordRef{998, 0}},
        {"fewer bars", with({}, 900), std::nullopt},
        {"fewer bars, one changed", with({{899, g7}}, 900), ChordRef{899, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(firstDifferenceInDocOrder(c.target, current), c.expected) << c.name;
}

}  // namespace

}  // namespace document_history_test
