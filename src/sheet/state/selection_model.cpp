/*
 * Compares selection snapshots and wakes the dependents whose chord or bar differs between the old
 * and the new one. Each question a dependent asks files its id under the chord and under the
 * chord's bar; an update takes the differences, stores the new snapshot, looks up the ids in both
 * indexes and runs their callbacks. The two indexes mirror the aspects kept with each dependent,
 * so registering and removing must keep the three in step.
 */
#include "sheet/state/selection_model.h"

#include <algorithm>
#include <iterator>

namespace {

// The result depends on the order of the calls, so the values of a hash must be fed in a fixed
// sequence.
std::size_t mix(std::size_t seed, std::size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

}  // namespace

bool SelectionState::isChordSelected(int bar, int chord) const
{
    return selectedBars_.contains(bar) || selectedChords_.contains(ChordRef{bar, chord});
}

// Chords selected only through their bar are not looked at here; changedBarAspects covers them,
// which is why update needs both. If chord 0 of bar 3 was selected and then bar 3 is selected
// instead, the chord counts as selected in both snapshots and is not reported, while bar 3 is.
std::set<ChordRef> SelectionState::changedChordAspects(const SelectionState& other) const
{
    std::set<ChordRef> all = selectedChords_;
    all.insert(other.selectedChords_.begin(), other.selectedChords_.end());
    std::set<ChordRef> changed;
    for (const ChordRef& c : all) {
        if (isChordSelected(c.bar, c.chord) != other.isChordSelected(c.bar, c.chord))
            changed.insert(c);
    }
    return changed;
}

std::set<int> SelectionState::changedBarAspects(const SelectionState& other) const
{
    std::set<int> changed;
    std::set_symmetric_difference(selectedBars_.begin(), selectedBars_.end(), other.selectedBars_.begin(),
                                  other.selectedBars_.end(), std::inserter(changed, changed.end()));
    return changed;
}

std::size_t SelectionState::hash() const
{
    // The sets are kept sorted, so the hash does not depend on the order things were selected in.
    std::size_t h = 0;
    // The bar fills the upper 32 bits and the chord the lower ones; the unsigned cast keeps a
    // negative chord from spreading its sign into the bar's half.
    for (const ChordRef& c : selectedChords_)
        h = mix(h, std::hash<long long>{}((static_cast<long long>(c.bar) << 32) ^ static_cast<unsigned>(c.chord)));
    h = mix(h, selectedChords_.size());
    for (int b : selectedBars_)
        h = mix(h, std::hash<int>{}(b));
    h = mix(h, selectedBars_.size());
    if (primaryChord_)
        h = mix(h, std::hash<long long>{}((static_cast<long long>(primaryChord_->bar) << 32)
                                         ^ static_cast<unsigned>(primaryChord_->chord)));
    else
        h = mix(h, 0x51ed);
    return mix(h, balkenLeuchten_ ? 1 : 2);
}

SelectionModel::DependentId SelectionModel::addDependent(std::function<void()> onChange)
{
    const DependentId id = nextId_++;
    dependents_.emplace(id, Dependent{std::move(onChange), {}});
    return id;
}

// Two chords of one bar share a single bar entry. The first of them may already have erased it, so
// the lookup for the second has to cope with finding nothing.
void SelectionModel::removeDependent(DependentId id)
{
    auto it = dependents_.find(id);
    if (it == dependents_.end())
        return;
    for (const ChordRef& a : it->second.aspects) {
        if (auto c = byChord_.find(a); c != byChord_.end()) {
            c->second.erase(id);
            if (c->second.empty())
                byChord_.erase(c);
        }
        if (auto b = byBar_.find(a.bar); b != byBar_.end()) {
            b->second.erase(id);
            if (b->second.empty())
                byBar_.erase(b);
        }
    }
    dependents_.erase(it);
}

void SelectionModel::registerAspect(DependentId id, ChordRef aspect)
{
    auto it = dependents_.find(id);
    if (it == dependents_.end())
        return;
    // A view may ask about the same chord at every redraw; the repeat ends here, as both indexes
    // already hold it.
    if (!it->second.aspects.insert(aspect).second)
        return;
    byChord_[aspect].insert(id);
    byBar_[aspect.bar].insert(id);
}

bool SelectionModel::isSelected(DependentId id, int bar, int chord)
{
    registerAspect(id, ChordRef{bar, chord});
    return state_.isChordSelected(bar, chord);
}

bool SelectionModel::balkenLeuchtenOf(DependentId id, int bar, int chord)
{
    registerAspect(id, ChordRef{bar, chord});
    return state_.balkenLeuchten();
}

bool SelectionModel::isSelected(SelectionModel* model, DependentId id, int bar, int chord)
{
    return model != nullptr && model->isSelected(id, bar, chord);
}

bool SelectionModel::balkenLeuchtenOf(SelectionModel* model, DependentId id, int bar, int chord)
{
    return model != nullptr && model->balkenLeuchtenOf(id, bar, chord);
}

void SelectionModel::update(SelectionState next)
{
    if (next == state_)
        return;
    // Both differences have to be taken before the next line replaces the old snapshot and moves
    // the new one away.
    const std::set<ChordRef> chords = next.changedChordAspects(state_);
    const std::set<int> bars = next.changedBarAspects(state_);
    state_ = std::move(next);

    // Ids are collected before any callback runs, since a callback may register or remove views
    // and so change the indexes. The set also merges a view found through both its chord and its
    // bar.
    std::set<DependentId> woken;
    for (const ChordRef& c : chords) {
        if (auto it = byChord_.find(c); it != byChord_.end())
            woken.insert(it->second.begin(), it->second.end());
    }
    for (int b : bars) {
        if (auto it = byBar_.find(b); it != byBar_.end())
            woken.insert(it->second.begin(), it->second.end());
    }
    for (DependentId id : woken) {
        // A view woken earlier may have removed this one.
        auto it = dependents_.find(id);
        if (it != dependents_.end() && it->second.onChange)
            it->second.onChange();
    }
}

bool CtBoxScope::hasBoxFor(const CtBoxScope* scope, int bar, const ChordBar& chord)
{
    return scope != nullptr && scope->hasBox_ && scope->hasBox_(bar, chord);
}
