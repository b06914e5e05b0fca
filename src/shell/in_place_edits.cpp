#include "shell/in_place_edits.h"

#include <algorithm>
#include <utility>
#include <vector>

struct InPlaceEdits::Open::List {
    std::map<int, std::function<void()>> ends;
    int nextId = 1;
    bool ending = false;
};

InPlaceEdits::Open::Open(Open&& other) noexcept
    : list_(std::move(other.list_)), id_(std::exchange(other.id_, 0))
{
}

InPlaceEdits::Open& InPlaceEdits::Open::operator=(Open&& other) noexcept
{
    if (this != &other) {
        close();
        list_ = std::move(other.list_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

InPlaceEdits::Open::~Open()
{
    close();
}

void InPlaceEdits::Open::close()
{
    if (const std::shared_ptr<List> list = list_.lock())
        list->ends.erase(id_);
    list_.reset();
    id_ = 0;
}

InPlaceEdits::InPlaceEdits() : list_(std::make_shared<Open::List>()) {}

InPlaceEdits::Open InPlaceEdits::open(std::function<void()> end)
{
    const int id = list_->nextId++;
    list_->ends.emplace(id, std::move(end));
    return Open(list_, id);
}

void InPlaceEdits::endAll()
{
    // An editor's commit may reach a request bus of this tab, which asks again: the round that runs
    // ends that editor too.
    if (list_->ending)
        return;
    const std::shared_ptr<Open::List> list = list_;
    list->ending = true;
    std::vector<int> ended;
    while (true) {
        auto next = list->ends.begin();
        while (next != list->ends.end() && std::find(ended.begin(), ended.end(), next->first) != ended.end())
            ++next;
        if (next == list->ends.end())
            break;
        ended.push_back(next->first);
        // A copy: ending closes the editor, which takes its entry out of the list.
        const std::function<void()> end = next->second;
        if (end)
            end();
    }
    list->ending = false;
}

bool InPlaceEdits::anyOpen() const
{
    return !list_->ends.empty();
}
