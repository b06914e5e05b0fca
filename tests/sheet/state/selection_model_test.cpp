/*
 * Tests a value snapshot of the selected chords, bars, primary chord and glow flag, and the model
 * that holds the current one. In the model tests a view registers a callback and then asks about
 * its chord, which ties its id to that position. A later update() runs the callbacks of the views
 * whose chord or bar differs between the old and the new snapshot. The fixture counts those runs
 * per view. The last test covers the static lookups that accept a null scope.
 */
#include "sheet/state/selection_model.h"

#include <gtest/gtest.h>

#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace selection_model_test {

namespace {

std::set<ChordRef> chords(std::initializer_list<ChordRef> list)
{
    std::set<ChordRef> s;
    for (const ChordRef& c : list)
        s.insert(c);
    return s;
}

TEST(SelectionState, EqualWhateverTheOrderThingsWereSelectedIn)
{
    std::set<ChordRef> forward;
    for (int i = 0; i < 5; ++i)
        forward.insert(ChordRef{i, i % 2});
    std::set<ChordRef> backward;
    // std::set sorts itself, so both loops end with (0, 0), (1, 1), (2, 0), (3, 1), (4, 0); the
    // bars below are also written in two orders.
    for (int i = 4; i >= 0; --i)
        backward.insert(ChordRef{i, i % 2});
    const SelectionState a(forward, {7, 2}, ChordRef{1, 1}, false);
    const SelectionState b(backward, {2, 7}, ChordRef{1, 1}, false);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());

    // Each line changes one field against a. Chord (2, 0) is in forward too, so the primary can
    // move without the set changing.
    EXPECT_NE(a, SelectionState(forward, {2, 7}, ChordRef{1, 1}, true)) << "glow differs";
    EXPECT_NE(a, SelectionState(forward, {2, 7}, ChordRef{2, 0}, false)) << "primary differs";
    EXPECT_NE(a, SelectionState(forward, {2, 7}, std::nullopt, false)) << "no primary";
    EXPECT_NE(a, SelectionState(forward, {2}, ChordRef{1, 1}, false)) << "bars differ";
}

TEST(SelectionState, ASelectedBarSelectsEveryChordSlotOfIt)
{
    const SelectionState s(chords({{2, 0}}), {3}, std::nullopt, false);
    EXPECT_TRUE(s.isChordSelected(3, 0));
    EXPECT_TRUE(s.isChordSelected(3, 9)) << "also an index with no chord";
    EXPECT_TRUE(s.isChordSelected(2, 0));
    EXPECT_FALSE(s.isChordSelected(2, 1));
    EXPECT_FALSE(s.isChordSelected(4, 0));
}

TEST(SelectionState, ChangedAspectsFromAChordToItsBar)
{
    const SelectionState before(chords({{2, 0}}), {}, ChordRef{2, 0}, false);
    const SelectionState after({}, {2}, std::nullopt, false);
    // Aspects compare the effective selection: chord (2, 0) was picked itself before and is
    // covered by bar 2 after, so it did not change, while bar 2 did.
    EXPECT_TRUE(after.changedChordAspects(before).empty()) << "(2, 0) is selected in both";
    EXPECT_EQ(after.changedBarAspects(before), std::set<int>({2}));

    const SelectionState other(chords({{2, 0}, {5, 1}}), {4}, std::nullopt, false);
    EXPECT_EQ(other.changedChordAspects(before), chords({{5, 1}}));
    EXPECT_EQ(other.changedBarAspects(before), std::set<int>({4}));
}

class SelectionModelTest : public ::testing::Test {
protected:
    // A chord view that asks about its chord and counts how often it was woken.
    SelectionModel::DependentId view(int bar, int chord)
    {
        // The callback keeps an index, not a reference, since a later push_back may move the
        // vector's storage.
        const size_t slot = woken.size();
        woken.push_back(0);
        const SelectionModel::DependentId id = model.addDependent([this, slot] { ++woken[slot]; });
        // The answer is dropped; asking is what tells the model which chord this id depends on.
        model.isSelected(id, bar, chord);
        return id;
    }

    SelectionModel model;
    std::vector<int> woken;
};

TEST_F(SelectionModelTest, WakesOnlyTheViewsWhoseChordOrBarChanged)
{
    view(2, 0);
    view(2, 1);
    view(5, 0);

    model.update(SelectionState(chords({{2, 0}}), {}, ChordRef{2, 0}, false));
    EXPECT_EQ(woken, (std::vector<int>{1, 0, 0}));

    // Chord (2, 0) stays selected here, so its second wake comes from bar 2 turning selected.
    model.update(SelectionState({}, {2}, std::nullopt, false));
    EXPECT_EQ(woken, (std::vector<int>{2, 1, 0})) << "every chord view of bar 2, none of bar 5";

    model.update(SelectionState({}, {2}, std::nullopt, false));
    EXPECT_EQ(woken, (std::vector<int>{2, 1, 0})) << "an equal snapshot wakes nobody";

    model.update(SelectionState({}, {2}, ChordRef{5, 0}, true));
    EXPECT_EQ(woken, (std::vector<int>{2, 1, 0})) << "primary chord and glow alone wake nobody";
    // The snapshot lists no single chords now: chord 1 answers yes through bar 2.
    EXPECT_TRUE(model.isSelected(1, 2, 1));
    EXPECT_TRUE(model.balkenLeuchtenOf(1, 2, 1));
}

TEST_F(SelectionModelTest, ARemovedViewIsNotWoken)
{
    const auto id = view(2, 0);
    model.removeDependent(id);
    model.update(SelectionState(chords({{2, 0}}), {}, std::nullopt, false));
    EXPECT_EQ(woken, std::vector<int>{0});
}

TEST(SelectionScopes, WithoutAScopeEveryAnswerIsNo)
{
    EXPECT_FALSE(SelectionModel::isSelected(nullptr, 1, 0, 0));
    EXPECT_FALSE(SelectionModel::balkenLeuchtenOf(nullptr, 1, 0, 0));
    EXPECT_FALSE(CtBoxScope::hasBoxFor(nullptr, 0, ChordBar{}));

    int asked = 0;
    const CtBoxScope scope([&](int bar, const ChordBar&) {
        ++asked;
        return bar == 3;
    });
    EXPECT_TRUE(CtBoxScope::hasBoxFor(&scope, 3, ChordBar{}));
    EXPECT_FALSE(CtBoxScope::hasBoxFor(&scope, 2, ChordBar{}));
    EXPECT_EQ(asked, 2) << "answered afresh at every call";
}

}  // namespace

}  // namespace selection_model_test
