#include "sheet/engrave/tuplet_brackets.h"

#include "engraving_fixtures.h"

#include <gtest/gtest.h>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace tuplet_brackets_test {

namespace {

using fx::note;
using fx::rest;
using fx::resolved;
using fx::triplet;
using List = std::vector<ResolvedNote>;

constexpr double kThird = 1.0 / 3.0;

// A triplet of written eighths from `start`.
List eighthTriplet(double start, std::array<int, 3> pitches)
{
    List out;
    for (int j = 0; j < 3; ++j)
        out.push_back(resolved(triplet(note(start + j * kThird, 0.5, pitches[size_t(j)]), j)));
    return out;
}

List operator+(List a, const List& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Fixture {
    List notes;
    std::vector<std::optional<int>> steps;
    BeatSpacing spacing;

    TupletBracketInput input(bool modeB = true)
    {
        TupletBracketInput in;
        in.notes = &notes;
        in.steps = &steps;
        in.modeB = modeB;
        in.left = 10;
        in.pxPerBeat = 30;
        in.lineY = 50;
        in.spacing = &spacing;
        return in;
    }
};

TEST(TupletBrackets, OneGroupPerTripletWithSlotPositions)
{
    Fixture f{eighthTriplet(0, {64, 65, 67}), {-4, -3, -2}, {}};
    auto groups = tupletGroups(f.input());
    ASSERT_EQ(groups.size(), 1u);
    const TupletGroup& g = groups[0];
    EXPECT_EQ(g.members[0], (TupletMember{17, 68, 22.5}));
    EXPECT_EQ(g.members[1], (TupletMember{27, 63.5, 32.5}));
    EXPECT_EQ(g.members[2], (TupletMember{37, 59, 42.5}));
    EXPECT_TRUE(g.allBeamed);
    EXPECT_FALSE(g.stemDown);
    EXPECT_FALSE(g.provisional);

    // The note farthest from the middle line is above it: the bracket comes down.
    f.steps = {2, -1, 0};
    EXPECT_TRUE(tupletGroups(f.input())[0].stemDown);
    // Outside mode B every member sits on the line.
    groups = tupletGroups(f.input(false));
    EXPECT_EQ(groups[0].members[1].y, 50);
    EXPECT_FALSE(groups[0].stemDown);
}

TEST(TupletBrackets, MissingSlotsAndRepeatedTriplets)
{
    // Slot 1 is missing: it takes slot 0's height (equal distance: the lower slot).
    List notes = eighthTriplet(0, {64, 65, 72});
    notes.erase(notes.begin() + 1);
    Fixture f{notes, {-4, 1}, {}};
    auto groups = tupletGroups(f.input());
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].members[1], (TupletMember{27, 68, 32.5}));
    EXPECT_FALSE(groups[0].stemDown);  // -4 is farther out than 1

    // Two triplets give two brackets; a second note on a used slot adds none.
    notes = eighthTriplet(0, {64, 64, 64}) + eighthTriplet(2, {64, 64, 64});
    notes.push_back(resolved(triplet(note(2 + kThird, 0.5, 60), 1)));
    f = Fixture{notes, std::vector<std::optional<int>>(7, -4), {}};
    f.steps[6] = -6;
    groups = tupletGroups(f.input());
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[1].members[1].y, 50 + 6 * 4.5);  // the later note wins the slot

    // Triplet quarters are not all beamed.
    notes = {resolved(triplet(note(0, 1, 64), 0)), resolved(triplet(note(2 * kThird, 1, 64), 1)),
             resolved(triplet(note(4 * kThird, 1, 64), 2))};
    f = Fixture{notes, {-4, -4, -4}, {}};
    EXPECT_FALSE(tupletGroups(f.input())[0].allBeamed);
}

TEST(TupletBrackets, PrintScaleRaisesMembersWithTheirHeads)
{
    Fixture f{eighthTriplet(0, {64, 65, 67}), {-4, -3, -2}, {}};
    TupletBracketInput in = f.input();
    in.scale = 1.5;
    const auto groups = tupletGroups(in);
    EXPECT_EQ(groups[0].members[0].y, 50 + 4 * 6.75);
    EXPECT_EQ(groups[0].members[0].xRight, 17 + 1.25 * 6 - 0.5);
}

TEST(TupletBrackets, TheTripletBeingEnteredGetsAProvisionalBracketOnly)
{
    // Slots 0 and 1 entered; the completed rest on slot 2 belongs to the same triplet.
    List notes = {resolved(triplet(note(0, 0.5, 64), 0)), resolved(triplet(note(kThird, 0.5, 72), 1)),
                  resolved(triplet(rest(2 * kThird, 0.5), 2)), resolved(rest(1, 1)), resolved(rest(2, 2))};
    Fixture f{notes, {-4, 1, std::nullopt, std::nullopt, std::nullopt}, {}};
    TupletBracketInput in = f.input();
    in.buildup = TupletBuildupState{0, 0.0, 0.5, {true, true, false}};
    auto groups = tupletGroups(in);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_TRUE(groups[0].provisional);
    EXPECT_FALSE(groups[0].stemDown);
    EXPECT_EQ(groups[0].members[0], (TupletMember{17, 68, 22.5}));
    EXPECT_EQ(groups[0].members[2], (TupletMember{37, 50 - 1 * 4.5, 42.5}));  // slot 1's note

    // Another bar's triplet entry, or none in progress: a regular bracket.
    in.buildup->barIdx = 3;
    groups = tupletGroups(in);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_FALSE(groups[0].provisional);
    in.buildup = TupletBuildupState{0, 0.0, 0.5, {true, true, true}};
    EXPECT_FALSE(tupletGroups(in)[0].provisional);
}

}  // namespace

}  // namespace tuplet_brackets_test
