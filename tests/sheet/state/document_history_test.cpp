#include "sheet/state/document_history.h"

#include "support/qstring_printer.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace document_history_test {

namespace {

ChordBar chord(double start, double length, const QString& text)
{
    return ChordBar{.startBeat = start, .lengthBeats = length, .chord = text};
}

BarPtr barWith(std::vector<ChordBar> chords)
{
    Bar b;
    b.chordBars = std::move(chords);
    return std::make_shared<const Bar>(std::move(b));
}

TEST(DocumentHistory, FirstDifferenceWalksBarsThenChords)
{
    Song current;
    current.bars = {barWith({chord(0, 4, "C")}), barWith({chord(0, 2, "F"), chord(2, 2, "G")})};

    Song changed = current;
    changed.bars.set(1, barWith({chord(0, 2, "F"), chord(2, 2, "G7")}));
    EXPECT_EQ(firstDifferenceInDocOrder(changed, current), (ChordRef{1, 1}));

    Song restoredChord = current;
    restoredChord.bars.set(0, barWith({chord(0, 2, "C"), chord(2, 2, "Am")}));
    EXPECT_EQ(firstDifferenceInDocOrder(restoredChord, current), (ChordRef{0, 0})) << "C now lasts 2 beats";

    Song fewerChords = current;
    fewerChords.bars.set(1, barWith({chord(0, 2, "F")}));
    EXPECT_EQ(firstDifferenceInDocOrder(fewerChords, current), std::nullopt)
        << "chords only the current song has do not count";

    Song lyrics = current;
    lyrics.bars.set(0, std::make_shared<const Bar>(current.bars[0]->copyWith({.lyrics = QStringLiteral("la")})));
    EXPECT_EQ(firstDifferenceInDocOrder(lyrics, current), std::nullopt);
}

}  // namespace

}  // namespace document_history_test
