#include "model/shared_pages.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <random>
#include <vector>

namespace shared_pages_test {

namespace {

constexpr size_t kPage = SharedPages<int>::kPageLength;

std::vector<int> contents(const SharedPages<int>& list)
{
    std::vector<int> values;
    const auto reader = list.reader();
    for (size_t i = 0; i < list.size(); ++i) {
        values.push_back(list[i]);
        EXPECT_EQ(reader[i], list[i]);
    }
    return values;
}

// Lists copied from lists and written, grown and cut, as the program's lists per bar, per block and
// per chunk are made from the ones before an edit: each list holds what a vector treated alike holds,
// and no write reaches a copy.
TEST(SharedPages, CopiesWrittenGrownAndCutHoldTheirOwnValues)
{
    std::mt19937 random(120);
    const auto below = [&random](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    SharedPages<int> first;
    std::vector<int> firstModel;
    for (int v = 0; v < int(3 * kPage + 5); ++v) {
        first.push_back(v);
        firstModel.push_back(v);
    }
    std::vector<SharedPages<int>> lists{first};
    std::vector<std::vector<int>> expected{firstModel};
    for (int step = 0; step < 400; ++step) {
        const size_t from = below(lists.size());
        if (step % 4 == 0) {
            lists.push_back(lists[from]);
            expected.push_back(expected[from]);
            continue;
        }
        SharedPages<int>& list = lists[from];
        std::vector<int>& model = expected[from];
        switch (step % 8) {
        case 1:
        case 2:
        case 5:
            if (!model.empty()) {
                const size_t i = below(model.size());
                list.set(i, step);
                model[i] = step;
            }
            break;
        case 3:
            list.push_back(step);
            model.push_back(step);
            break;
        case 6: {
            // Cut, then grown again: the places past the cut come back as T{}.
            const size_t cut = below(model.size() + 1);
            const size_t grown = cut + below(2 * kPage);
            list.resize(cut);
            list.resize(grown);
            model.resize(cut);
            model.resize(grown);
            break;
        }
        default: {
            SharedPages<int> moved = std::move(list);
            EXPECT_EQ(list.size(), 0u);
            list = std::move(moved);
            break;
        }
        }
        for (size_t k = 0; k < lists.size(); ++k)
            ASSERT_EQ(contents(lists[k]), expected[k]) << "step " << step << ", list " << k;
    }
}

// A copy shares every page until it is written; a write copies the page it lands on and no other, and
// a list that no copy shares is written in place.
TEST(SharedPages, AWriteCopiesOnlyThePageItLandsOn)
{
    SharedPages<std::shared_ptr<int>> list;
    for (size_t i = 0; i < 4 * kPage; ++i)
        list.push_back(std::make_shared<int>(int(i)));
    SharedPages<std::shared_ptr<int>> copy = list;
    EXPECT_TRUE(copy.sharesAll(list));
    EXPECT_EQ(copy.identity(), list.identity());

    copy.set(kPage + 3, std::make_shared<int>(-1));
    EXPECT_FALSE(copy.sharesAll(list));
    for (size_t page = 0; page < 4; ++page)
        EXPECT_EQ(copy.sharesPageOf(list, page * kPage), page != 1) << page;
    EXPECT_EQ(*list[kPage + 3], int(kPage + 3));
    // The values of the copied page are the same objects: only the page's pointers were copied.
    EXPECT_EQ(copy[kPage + 4], list[kPage + 4]);

    const void* before = copy.identity();
    copy.set(kPage + 5, nullptr);
    EXPECT_EQ(copy.identity(), before);
    EXPECT_EQ(list[kPage + 5].use_count(), 1);
}

}  // namespace

}  // namespace shared_pages_test
