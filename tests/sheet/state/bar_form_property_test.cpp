#include "edit_sequence.h"

#include <QString>
#include <gtest/gtest.h>

#include <random>
#include <string>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace bar_form_property_test {

namespace {

using namespace sheet_test;

class SeededChoices : public EditChoices {
public:
    explicit SeededChoices(unsigned seed) : rng_(seed) {}
    int pick(int lo, int hi) override
    {
        return hi <= lo ? lo : std::uniform_int_distribution<int>(lo, hi)(rng_);
    }

private:
    std::mt19937 rng_;
};

constexpr unsigned kSongs = 100;
constexpr int kStepsPerSong = 30;

}  // namespace

// Generated songs with repeats, endings, segno and coda, multi-bar rests, hidden bars, signature
// changes and lyrics, each edited by a random sequence of the sheet's own bar and chord commands, bars
// next to the signs, labels and rests hidden and shown among them, and drawn as chord rows, on a line
// or on a staff. After every step the form is whole, undo gives back exactly the song before the step
// and redo the song after it, the song saved and opened again is the same song, the sheet draws on
// screen and on paper the form playback reads and what the bars carry where they carry it, and the
// arrangement check reports every flaw of the form.
TEST(BarFormProperty, EveryStepKeepsTheFormWholeUndoesExactlyAndReopensTheSame)
{
    EditsReached reached;
    int steps = 0;
    for (unsigned seed = 1; seed <= kSongs; ++seed) {
        SeededChoices choices(seed);
        EditSequence sequence(choices);
        std::string broken = sequence.start();
        ASSERT_EQ(broken, "") << "the song generated from seed " << seed;
        for (int i = 0; i < kStepsPerSong && broken.empty(); ++i, ++steps)
            broken = sequence.step();
        ASSERT_EQ(broken, "") << "seed " << seed << ", after "
                              << sequence.steps().join(QStringLiteral(" / ")).toStdString();
        reached.restsCombined += sequence.reached().restsCombined;
        reached.groupsPlaced += sequence.reached().groupsPlaced;
        reached.repeatsPlaced += sequence.reached().repeatsPlaced;
        reached.cutsAgreed += sequence.reached().cutsAgreed;
        reached.barsDeleted += sequence.reached().barsDeleted;
        reached.chordsPasted += sequence.reached().chordsPasted;
        reached.marksOnRests += sequence.reached().marksOnRests;
        reached.voltasOnRests += sequence.reached().voltasOnRests;
    }
    EXPECT_EQ(steps, int(kSongs) * kStepsPerSong);
    // The sample reaches the edits that need a lucky draw.
    EXPECT_GT(reached.restsCombined, 0);
    EXPECT_GT(reached.groupsPlaced, 0);
    EXPECT_GT(reached.repeatsPlaced, 0);
    EXPECT_GT(reached.cutsAgreed, 0);
    EXPECT_GT(reached.barsDeleted, 0);
    EXPECT_GT(reached.chordsPasted, 0);
    EXPECT_GT(reached.marksOnRests, 0);
    EXPECT_GT(reached.voltasOnRests, 0);
}

}  // namespace bar_form_property_test
