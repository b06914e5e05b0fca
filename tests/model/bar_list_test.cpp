#include "model/bar_list.h"
#include "model/chord_bar.h"
#include "model/note.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace bar_list_test {

namespace {

constexpr size_t kRun = BarList::kRunLength;

std::vector<BarPtr> freshBars(size_t count)
{
    std::vector<BarPtr> bars;
    for (size_t i = 0; i < count; ++i)
        bars.push_back(std::make_shared<const Bar>());
    return bars;
}

std::vector<BarPtr> contents(const BarList& list)
{
    return {list.begin(), list.end()};
}

// Every edit of a copied list, made on the list and on a vector alike: the list then holds what the
// vector holds, read by index and by iterator, and the copy taken before the edit still holds what
// it held, also where the edit was in a run the two shared.
TEST(BarList, EditsOfACopyLeaveTheListItWasCopiedFromAsItWas)
{
    const BarPtr extra = std::make_shared<const Bar>();
    struct Case {
        std::string name;
        size_t size;
        std::function<void(BarList&)> onList;
        std::function<void(std::vector<BarPtr>&)> onVector;
    };
    const auto setAt = [&](size_t i) {
        return Case{"set " + std::to_string(i), 3 * kRun + 5, [&, i](BarList& l) { l.set(i, extra); },
                    [&, i](std::vector<BarPtr>& v) { v[i] = extra; }};
    };
    const std::vector<Case> cases = {
        setAt(0),
        setAt(kRun - 1),
        setAt(kRun),
        setAt(3 * kRun + 4),
        {"push_back into a full run", 2 * kRun, [&](BarList& l) { l.push_back(extra); },
         [&](std::vector<BarPtr>& v) { v.push_back(extra); }},
        {"push_back into a part run", 2 * kRun + 3, [&](BarList& l) { l.push_back(extra); },
         [&](std::vector<BarPtr>& v) { v.push_back(extra); }},
        {"insert in the first run", 2 * kRun + 3, [&](BarList& l) { l.insert(l.begin() + 5, extra); },
         [&](std::vector<BarPtr>& v) { v.insert(v.begin() + 5, extra); }},
        {"insert three at a run's start", 2 * kRun + 3, [&](BarList& l) { l.insert(l.begin() + kRun, 3, extra); },
         [&](std::vector<BarPtr>& v) { v.insert(v.begin() + kRun, 3, extra); }},
        {"insert at the end", kRun, [&](BarList& l) { l.insert(l.end(), extra); },
         [&](std::vector<BarPtr>& v) { v.insert(v.end(), extra); }},
        {"erase across a run's end", 3 * kRun, [&](BarList& l) { l.erase(l.begin() + kRun - 2, l.begin() + kRun + 2); },
         [&](std::vector<BarPtr>& v) { v.erase(v.begin() + kRun - 2, v.begin() + kRun + 2); }},
        {"erase the last", 2 * kRun + 1, [&](BarList& l) { l.erase(l.end() - 1); },
         [&](std::vector<BarPtr>& v) { v.erase(v.end() - 1); }},
        {"erase all", kRun + 1, [&](BarList& l) { l.erase(l.begin(), l.end()); },
         [&](std::vector<BarPtr>& v) { v.clear(); }},
        {"clear", kRun + 1, [&](BarList& l) { l.clear(); }, [&](std::vector<BarPtr>& v) { v.clear(); }},
    };
    for (const Case& c : cases) {
        const std::vector<BarPtr> start = freshBars(c.size);
        const BarList before(start);
        BarList list = before;
        std::vector<BarPtr> expected = start;
        c.onList(list);
        c.onVector(expected);
        ASSERT_EQ(list.size(), expected.size()) << c.name;
        EXPECT_EQ(contents(list), expected) << c.name;
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(list[i], expected[i]) << c.name << ", bar " << i;
        EXPECT_EQ(contents(before), start) << c.name << ": the list copied from";

        // Further edits of the edited list keep both lists apart.
        list.push_back(extra);
        EXPECT_EQ(contents(before), start) << c.name;
    }
}

TEST(BarList, AssignKeepsTheBarsAndReadsAsTheVector)
{
    const std::vector<BarPtr> start = freshBars(3 * kRun + 7);
    for (const size_t changed : {size_t{0}, kRun + 1, 3 * kRun + 6}) {
        BarList list(start);
        const BarList before = list;
        std::vector<BarPtr> edited = start;
        edited[changed] = std::make_shared<const Bar>();
        list.assign(edited);
        EXPECT_EQ(contents(list), edited) << changed;
        EXPECT_EQ(contents(before), start) << changed;
        EXPECT_EQ(list.nextDifference(before, 0), changed);
        EXPECT_EQ(list.lastDifferenceBefore(before, list.size()), changed);
        EXPECT_FALSE(list == before);
    }
    // A shorter and a longer list.
    BarList list(start);
    list.assign(std::vector<BarPtr>(start.begin(), start.begin() + kRun));
    EXPECT_EQ(contents(list), std::vector<BarPtr>(start.begin(), start.begin() + kRun));
    list.assign(start);
    EXPECT_EQ(contents(list), start);
}

// The differences found by passing over shared runs are those a bar-by-bar walk finds.
TEST(BarList, DifferencesAreFoundAcrossSharedAndCopiedRuns)
{
    // Runs are kept in pages of runs: a long list's differences lie in pages it shares and pages it
    // copied, at the edges of both.
    constexpr size_t kPage = kRun * 64;
    struct Case {
        size_t length;
        std::vector<size_t> changedAt;
        size_t setBackAt;
    };
    const std::vector<Case> cases{
        {4 * kRun + 10, {3, kRun - 1, kRun, 3 * kRun + 2, 4 * kRun + 9}, 2 * kRun},
        {3 * kPage + 70, {kPage - 1, kPage, kPage + kRun, 3 * kPage + 69}, 2 * kPage + 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const BarList base(freshBars(c.length));
        BarList edited = base;
        for (const size_t i : c.changedAt)
            edited.set(i, std::make_shared<const Bar>());
        // Set back to the very bar it held: no difference, though its run is a copy now.
        edited.set(c.setBackAt, base[c.setBackAt]);

        std::vector<size_t> forward;
        for (size_t i = edited.nextDifference(base, 0); i < edited.size(); i = edited.nextDifference(base, i + 1))
            forward.push_back(i);
        EXPECT_EQ(forward, c.changedAt);
        std::vector<size_t> backward;
        for (std::optional<size_t> i = edited.lastDifferenceBefore(base, edited.size()); i;
             i = edited.lastDifferenceBefore(base, *i))
            backward.insert(backward.begin(), *i);
        EXPECT_EQ(backward, c.changedAt);
        EXPECT_EQ(contents(edited).size(), c.length);

        EXPECT_TRUE(base == BarList(base));
        EXPECT_EQ(base.nextDifference(base, 0), base.size());
        EXPECT_FALSE(base.lastDifferenceBefore(base, base.size()));
        // Lists of different lengths differ where the shorter one ends.
        BarList longer = base;
        longer.push_back(std::make_shared<const Bar>());
        EXPECT_EQ(longer.nextDifference(base, 0), base.size());
        EXPECT_FALSE(longer == base);
        BarList shorter = base;
        shorter.erase(shorter.end() - 1);
        EXPECT_EQ(shorter.nextDifference(base, 0), shorter.size());
        EXPECT_FALSE(shorter.lastDifferenceBefore(base, shorter.size()));
    }
}

// Long lists copied from one another and edited here and there, over pages of runs: between any two,
// the differences found passing over shared pages and runs are those a bar-by-bar walk finds.
TEST(BarList, DifferencesBetweenLongListsAreThoseAWalkFinds)
{
    std::mt19937 random(1170);
    const auto below = [&random](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    constexpr size_t kPage = kRun * 64;
    std::vector<BarList> lists{BarList(freshBars(2 * kPage + 3 * kRun + 7))};
    for (int step = 0; step < 120; ++step) {
        BarList list = lists[below(lists.size())];
        // A few bars set, now near the edge of a run or a page, now anywhere.
        for (size_t n = below(4); n-- > 0;) {
            const size_t edge = below(2) == 0 ? kRun : kPage;
            const size_t at = std::min(list.size() - 1, below(list.size() / edge + 1) * edge + below(3) - 1);
            list.set(at, std::make_shared<const Bar>());
        }
        lists.push_back(std::move(list));
        const BarList& a = lists.back();
        const BarList& b = lists[below(lists.size())];
        std::vector<size_t> walked;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i])
                walked.push_back(i);
        std::vector<size_t> forward;
        for (size_t i = a.nextDifference(b, 0); i < a.size(); i = a.nextDifference(b, i + 1))
            forward.push_back(i);
        ASSERT_EQ(forward, walked) << "step " << step;
        std::vector<size_t> backward;
        for (std::optional<size_t> i = a.lastDifferenceBefore(b, a.size()); i; i = a.lastDifferenceBefore(b, *i))
            backward.insert(backward.begin(), *i);
        ASSERT_EQ(backward, walked) << "step " << step;
    }
}

// A history of lists, each copied from one before it and edited, as edits and undo make songs: the
// copies share the list of runs until one of them changes. After every step each list holds what a
// vector edited alike holds, and the differences between any two lists passing over what they share
// are those a bar-by-bar walk finds.
TEST(BarList, ListsCopiedFromListsAndEditedHoldTheirOwnBars)
{
    std::mt19937 random(117);
    const auto below = [&random](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    std::vector<BarList> lists{BarList(freshBars(3 * kRun + 5))};
    std::vector<std::vector<BarPtr>> expected{contents(lists.front())};
    const auto walkedDifferences = [](const std::vector<BarPtr>& a, const std::vector<BarPtr>& b) {
        std::vector<size_t> at;
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            if (a[i] != b[i])
                at.push_back(i);
        return at;
    };
    for (int step = 0; step < 300; ++step) {
        // A copy of some list, or an edit of some list in place, alone or while copies share it.
        const size_t from = below(lists.size());
        if (step % 3 == 0) {
            lists.push_back(lists[from]);
            expected.push_back(expected[from]);
            continue;
        }
        BarList& list = lists[from];
        std::vector<BarPtr>& model = expected[from];
        const BarPtr bar = std::make_shared<const Bar>();
        switch (step % 6) {
        case 1:
        case 2:
            if (!model.empty()) {
                const size_t i = below(model.size());
                list.set(i, bar);
                model[i] = bar;
            }
            break;
        case 4:
            list.push_back(bar);
            model.push_back(bar);
            break;
        default:
            if (!model.empty()) {
                const size_t i = below(model.size());
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
            }
            break;
        }
        for (size_t k = 0; k < lists.size(); ++k)
            ASSERT_EQ(contents(lists[k]), expected[k]) << "step " << step << ", list " << k;
        const size_t other = below(lists.size());
        std::vector<size_t> found;
        for (size_t i = list.nextDifference(lists[other], 0); i < std::min(model.size(), expected[other].size());
             i = list.nextDifference(lists[other], i + 1))
            found.push_back(i);
        EXPECT_EQ(found, walkedDifferences(model, expected[other])) << "step " << step;
        if (model.size() == expected[other].size()) {
            const std::vector<size_t> walked = walkedDifferences(model, expected[other]);
            const std::optional<size_t> last = list.lastDifferenceBefore(lists[other], model.size());
            EXPECT_EQ(last, walked.empty() ? std::nullopt : std::optional<size_t>(walked.back())) << "step " << step;
            EXPECT_EQ(list == lists[other], walked.empty()) << "step " << step;
        }
    }
}

// A run cut short holds no bar past the list's end: a bar the list let go of is released.
TEST(BarList, BarsErasedFromTheListAreReleased)
{
    std::vector<BarPtr> bars = freshBars(kRun + 3);
    const std::weak_ptr<const Bar> last = bars.back();
    BarList list(std::move(bars));
    list.erase(list.begin() + kRun + 1, list.end());
    EXPECT_TRUE(last.expired());
    EXPECT_EQ(list.size(), kRun + 1);
    EXPECT_THROW(list.at(kRun + 1), std::out_of_range);
}

}  // namespace

namespace {

// Bars whose sheet facts tell them apart: bar i states (i % 12 + 1)/4.
std::vector<BarPtr> barsWithOwnFacts(size_t count)
{
    std::vector<BarPtr> bars;
    for (size_t i = 0; i < count; ++i) {
        Bar bar;
        bar.timeSigNum = int(i % 12) + 1;
        bar.timeSigDen = 4;
        bars.push_back(std::make_shared<const Bar>(std::move(bar)));
    }
    return bars;
}

void expectFactsOfTheBars(const BarList& list, const std::string& name)
{
    for (size_t i = 0; i < list.size(); ++i)
        ASSERT_EQ(list.sheetFacts(i), sheetFactsOf(*list[i])) << name << ", bar " << i;
}

}  // namespace

// Facts kept side by side answer for the bars the list holds after any edit, made on a list that
// shares its runs with another or on one that holds them alone, and the other list still answers
// for its own bars.
TEST(BarListSheetFacts, KeptFactsAnswerForTheBarsHeldAfterEveryEdit)
{
    Bar hiddenBar;
    hiddenBar.hidden = true;
    hiddenBar.timeSigNum = 13;
    hiddenBar.timeSigDen = 8;
    const BarPtr extra = std::make_shared<const Bar>(std::move(hiddenBar));
    struct Case {
        std::string name;
        size_t size;
        std::function<void(BarList&)> edit;
    };
    const std::vector<Case> cases = {
        {"set in the first run", 3 * kRun + 5, [&](BarList& l) { l.set(3, extra); }},
        {"set in the last, part run", 3 * kRun + 5, [&](BarList& l) { l.set(3 * kRun + 4, extra); }},
        {"push_back into a part run", 2 * kRun + 3, [&](BarList& l) { l.push_back(extra); }},
        {"push_back into a new run", 2 * kRun, [&](BarList& l) { l.push_back(extra); }},
        {"insert in the first run", 2 * kRun + 3, [&](BarList& l) { l.insert(l.begin() + 5, extra); }},
        {"erase across a run's end", 3 * kRun, [&](BarList& l) { l.erase(l.begin() + kRun - 2, l.begin() + kRun + 2); }},
        {"assign with one bar changed", 3 * kRun, [&](BarList& l) {
             std::vector<BarPtr> bars = l.toVector();
             bars[kRun + 1] = extra;
             l.assign(bars);
         }},
    };
    for (const Case& c : cases) {
        for (const bool shared : {true, false}) {
            const std::string name = c.name + (shared ? ", runs shared with a copy" : ", runs held alone");
            BarList list(barsWithOwnFacts(c.size));
            list.keepSheetFacts();
            std::optional<BarList> copy;
            if (shared)
                copy = list;
            c.edit(list);
            expectFactsOfTheBars(list, name);
            list.keepSheetFacts();
            expectFactsOfTheBars(list, name + ", kept again");
            if (copy) {
                ASSERT_EQ(copy->size(), c.size) << name;
                expectFactsOfTheBars(*copy, name + ": the copy");
            }
        }
    }
}

namespace {

// The traits a walk over every bar finds.
bool walkFinds(const std::vector<BarPtr>& bars, BarTrait trait)
{
    return std::any_of(bars.begin(), bars.end(),
                       [trait](const BarPtr& b) { return (barTraits(*b) & static_cast<unsigned>(trait)) != 0; });
}

constexpr BarTrait kTraits[] = {BarTrait::breaksLine, BarTrait::triadChordNotes, BarTrait::chords,
                                BarTrait::chordsWithoutNotes};

// The bars a song's edits put in: each has one trait or none.
std::vector<BarPtr> barsOfEachTrait()
{
    const ChordBar chord{0.0, 4.0, QStringLiteral("C")};
    Note note;
    note.lengthBeats = 1.0;
    return {
        std::make_shared<const Bar>(),
        Bar{}.copyShared({.breakAfter = true}),
        Bar{}.copyShared({.autoChordNotesMode = AutoChordNotesMode::triad}),
        Bar{}.copyShared({.autoChordNotesMode = AutoChordNotesMode::root}),
        Bar{}.copyShared({.chordBars = std::vector<ChordBar>{chord}}),
        Bar{}.copyShared({.chordBars = std::vector<ChordBar>{chord}, .notes = std::vector<Note>{note}}),
        Bar{}.copyShared({.notes = std::vector<Note>{note}}),
    };
}

}  // namespace

TEST(BarListTraits, EachBarHasTheTraitsOfWhatItHolds)
{
    const std::vector<BarPtr> bars = barsOfEachTrait();
    const unsigned breaks = static_cast<unsigned>(BarTrait::breaksLine);
    const unsigned triad = static_cast<unsigned>(BarTrait::triadChordNotes);
    const unsigned chords = static_cast<unsigned>(BarTrait::chords);
    const unsigned bare = static_cast<unsigned>(BarTrait::chordsWithoutNotes);
    const std::vector<unsigned> expected{0u, breaks, triad, 0u, chords | bare, chords, 0u};
    ASSERT_EQ(bars.size(), expected.size());
    for (size_t i = 0; i < bars.size(); ++i)
        EXPECT_EQ(barTraits(*bars[i]), expected[i]) << "bar " << i;
}

// After every edit of a long random run of edits, made on a list that shares its runs with the
// copies taken before or on one that holds them alone, the list answers each trait as a walk over
// its bars does, and every copy taken before still answers for its own bars.
TEST(BarListTraits, KeptTraitsAnswerAsAWalkOverTheBarsAfterEveryEdit)
{
    const std::vector<BarPtr> kinds = barsOfEachTrait();
    std::mt19937 random(117);
    const auto pick = [&](size_t below) { return std::uniform_int_distribution<size_t>(0, below - 1)(random); };
    for (const bool keepCopies : {true, false}) {
        BarList list(std::vector<BarPtr>(5 * kRun + 9, kinds[0]));
        std::vector<BarPtr> expected = list.toVector();
        std::vector<std::pair<BarList, std::vector<BarPtr>>> copies;
        for (int step = 0; step < 600; ++step) {
            if (keepCopies && step % 7 == 0)
                copies.emplace_back(list, expected);
            const BarPtr bar = kinds[pick(kinds.size())];
            switch (pick(7)) {
            case 0:
            case 1:
                if (!expected.empty()) {
                    const size_t at = pick(expected.size());
                    list.set(at, bar);
                    expected[at] = bar;
                }
                break;
            case 2: {
                const size_t at = pick(expected.size() + 1);
                list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), 1 + pick(3), bar);
                expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at),
                                list.size() - expected.size(), bar);
                break;
            }
            case 3:
                if (expected.size() > 1) {
                    const size_t first = pick(expected.size() - 1);
                    const size_t last = first + 1 + pick(std::min<size_t>(kRun, expected.size() - first - 1));
                    list.erase(list.begin() + static_cast<std::ptrdiff_t>(first),
                               list.begin() + static_cast<std::ptrdiff_t>(last));
                    expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(first),
                                   expected.begin() + static_cast<std::ptrdiff_t>(last));
                }
                break;
            case 4:
                list.push_back(bar);
                expected.push_back(bar);
                break;
            case 5:
                if (pick(20) == 0) {
                    list.clear();
                    expected.clear();
                }
                break;
            default: {
                // An edit of the whole list that changed a few bars, as a clean-up makes one.
                for (int k = 0; k < 3 && !expected.empty(); ++k)
                    expected[pick(expected.size())] = kinds[pick(kinds.size())];
                list.assign(expected);
                break;
            }
            }
            // Every trait is asked after some edits only, so that runs changed twice between two
            // questions are answered for too.
            if (step % 3 != 0)
                continue;
            for (const BarTrait trait : kTraits)
                ASSERT_EQ(list.anyBarHas(trait), walkFinds(expected, trait))
                    << "step " << step << ", trait " << static_cast<unsigned>(trait);
            for (const auto& [copy, itsBars] : copies)
                for (const BarTrait trait : kTraits)
                    ASSERT_EQ(copy.anyBarHas(trait), walkFinds(itsBars, trait)) << "a copy, step " << step;
        }
    }
}

// A question asked again reads no bar, nor after edits that only give bars traits; after an edit
// that takes a trait away, it reads the runs the list's edits copied alone, on a list of any length,
// and the list it was copied from keeps its answer unread.
TEST(BarListTraits, AQuestionAfterAnEditReadsOnlyTheRunsTheEditsCopied)
{
    const std::vector<BarPtr> kinds = barsOfEachTrait();
    const size_t count = 1563 * kRun + 17;
    const BarList before(std::vector<BarPtr>(count, kinds[0]));
    size_t read = BarList::barsReadForTraits();
    EXPECT_FALSE(before.anyBarHas(BarTrait::breaksLine));
    EXPECT_EQ(BarList::barsReadForTraits() - read, count) << "the first question reads every bar once";
    read = BarList::barsReadForTraits();
    EXPECT_FALSE(before.anyBarHas(BarTrait::chords));
    EXPECT_EQ(BarList::barsReadForTraits() - read, 0u);

    BarList after = before;
    after.set(70000, kinds[1]);
    after.set(count - 1, kinds[4]);
    read = BarList::barsReadForTraits();
    EXPECT_TRUE(after.anyBarHas(BarTrait::breaksLine));
    EXPECT_TRUE(after.anyBarHas(BarTrait::chordsWithoutNotes));
    EXPECT_FALSE(after.anyBarHas(BarTrait::triadChordNotes));
    EXPECT_EQ(BarList::barsReadForTraits() - read, 0u) << "bars given traits carry the answer";

    after.set(70000, kinds[0]);
    read = BarList::barsReadForTraits();
    EXPECT_FALSE(after.anyBarHas(BarTrait::breaksLine));
    EXPECT_TRUE(after.anyBarHas(BarTrait::chordsWithoutNotes));
    EXPECT_EQ(BarList::barsReadForTraits() - read, kRun + 17) << "the run of bar 70,001 and the last, part run";
    read = BarList::barsReadForTraits();
    EXPECT_FALSE(before.anyBarHas(BarTrait::breaksLine));
    EXPECT_FALSE(before.anyBarHas(BarTrait::chordsWithoutNotes));
    EXPECT_EQ(BarList::barsReadForTraits() - read, 0u);
}

// Facts kept by one thread while others keep and read them are the bars' facts.
TEST(BarListSheetFacts, ThreadsKeepingAndReadingAtOnceReadTheBarsFacts)
{
    const BarList list(barsWithOwnFacts(20 * kRun + 7));
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            list.keepSheetFacts();
            for (size_t i = 0; i < list.size(); ++i)
                if (!(list.sheetFacts(i) == sheetFactsOf(*list[i])))
                    ++wrong;
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace bar_list_test
