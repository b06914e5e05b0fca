#pragma once

#include "model/chord_bar.h"

#include <compare>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

// One chord of the sheet: its bar and its place in the bar's chord list.
struct ChordRef {
    int bar = 0;
    int chord = 0;

    friend auto operator<=>(const ChordRef&, const ChordRef&) = default;
};

// What is selected on the sheet at one moment. The page builds a new snapshot after every change
// of its selection; a snapshot never changes afterwards. Two snapshots are equal when they hold the
// same chords and bars (whatever order they were added in), the same primary chord and the same
// glow flag.
class SelectionState {
public:
    SelectionState() = default;
    SelectionState(std::set<ChordRef> chords, std::set<int> bars, std::optional<ChordRef> primary, bool glow)
        : selectedChords_(std::move(chords)), selectedBars_(std::move(bars)), primaryChord_(primary),
          balkenLeuchten_(glow)
    {
    }

    const std::set<ChordRef>& selectedChords() const { return selectedChords_; }
    const std::set<int>& selectedBars() const { return selectedBars_; }
    const std::optional<ChordRef>& primaryChord() const { return primaryChord_; }
    // The chord rows glow: a rubberband took only chord rows.
    bool balkenLeuchten() const { return balkenLeuchten_; }

    // A selected bar counts every chord slot of that bar as selected, also one that holds no chord.
    bool isChordSelected(int bar, int chord) const;
    // Chords, from both snapshots' chord sets, that one of the two counts as selected and the other not.
    std::set<ChordRef> changedChordAspects(const SelectionState& other) const;
    // Bars that are in exactly one of the two bar sets.
    std::set<int> changedBarAspects(const SelectionState& other) const;

    std::size_t hash() const;

    friend bool operator==(const SelectionState&, const SelectionState&) = default;

private:
    std::set<ChordRef> selectedChords_;
    std::set<int> selectedBars_;
    std::optional<ChordRef> primaryChord_;
    bool balkenLeuchten_ = false;
};

// Carries the page's selection snapshot to the chord views. A view asks about its own chord and is
// thereby registered for that (bar, chord) aspect; a new snapshot wakes only the views whose chord or
// bar changed its membership, so clicking one chord of a long song redraws two chord blocks, not
// the sheet.
class SelectionModel {
public:
    using DependentId = int;

    explicit SelectionModel(SelectionState initial = {}) : state_(std::move(initial)) {}

    const SelectionState& state() const { return state_; }

    // A view that reads the selection; onChange runs when one of its aspects changed.
    DependentId addDependent(std::function<void()> onChange);
    void removeDependent(DependentId id);

    // Registers (bar, chord) for the view and answers from the current snapshot.
    bool isSelected(DependentId id, int bar, int chord);
    bool balkenLeuchtenOf(DependentId id, int bar, int chord);
    // The same for a view with no model above it: false.
    static bool isSelected(SelectionModel* model, DependentId id, int bar, int chord);
    static bool balkenLeuchtenOf(SelectionModel* model, DependentId id, int bar, int chord);

    // Takes the next snapshot. Equal snapshots wake nobody; otherwise every view with an aspect among
    // the changed chords, or on a changed bar, is woken once, in the order the views were added.
    void update(SelectionState next);

private:
    struct Dependent {
        std::function<void()> onChange;
        std::set<ChordRef> aspects;
    };
    void registerAspect(DependentId id, ChordRef aspect);

    SelectionState state_;
    DependentId nextId_ = 1;
    std::map<DependentId, Dependent> dependents_;
    std::map<ChordRef, std::set<DependentId>> byChord_;
    std::map<int, std::set<DependentId>> byBar_;
};

// Answers a chord view whether its chord has a chord text block. It never wakes anyone: the page's
// answer reads the page's current song at every call, so an old scope still answers right.
class CtBoxScope {
public:
    using HasBox = std::function<bool(int bar, const ChordBar& chord)>;

    explicit CtBoxScope(HasBox hasBox) : hasBox_(std::move(hasBox)) {}

    // False without a scope.
    static bool hasBoxFor(const CtBoxScope* scope, int bar, const ChordBar& chord);

private:
    HasBox hasBox_;
};

template <>
struct std::hash<SelectionState> {
    std::size_t operator()(const SelectionState& s) const noexcept { return s.hash(); }
};
