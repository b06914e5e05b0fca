#include "sheet/state/document_history.h"

#include "support/chord_songs.h"
#include "support/qstring_printer.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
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

}  // namespace

}  // namespace document_history_test
