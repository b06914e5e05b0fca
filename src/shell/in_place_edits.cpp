#include "shell/in_place_edits.h"

#include <utility>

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
    // Ids only grow: the editors past the last one ended are those not yet reached, the ones that
    // opened on the way included.
    int last = 0;
    for (auto next = list->ends.upper_bound(last); next != list->ends.end(); next = list->ends.upper_bound(last)) {
        last = next->first;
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
