#pragma once

#include "model/marker_kind.h"
#include "model/song.h"
#include "sheet/state/selection_model.h"

#include <QString>

#include <optional>
#include <set>
#include <vector>

namespace bar_form {
class BarShift;
}

// A set of chords that remembers the order they were added in: toggling off the primary chord hands
// the primary role to the chord added most recently.
class OrderedChordSet {
public:
    bool contains(ChordRef c) const { return members_.contains(c); }
    bool empty() const { return order_.empty(); }
    size_t size() const { return order_.size(); }
    // In the order they were added.
    const std::vector<ChordRef>& items() const { return order_; }
    std::set<ChordRef> toSet() const { return members_; }
    std::optional<ChordRef> lastAdded() const
    {
        return order_.empty() ? std::nullopt : std::optional<ChordRef>(order_.back());
    }

    bool insert(ChordRef c);
    bool erase(ChordRef c);
    void clear();
    // Keeps the chords for which keep answers true.
    template <typename Keep>
    void retain(Keep keep)
    {
        std::vector<ChordRef> kept;
        for (const ChordRef& c : order_) {
            if (keep(c))
                kept.push_back(c);
            else
                members_.erase(c);
        }
        order_ = std::move(kept);
    }

    friend bool operator==(const OrderedChordSet& a, const OrderedChordSet& b) { return a.members_ == b.members_; }

private:
    std::vector<ChordRef> order_;
    std::set<ChordRef> members_;
};

// A marker on a bar: a segno, coda, fine, jump, repeat sign, barline or time signature.
struct MarkerRef {
    int barIdx = 0;
    MarkerKind kind = MarkerKind::segno;

    friend bool operator==(const MarkerRef&, const MarkerRef&) = default;
};

// A note of a bar: the bar and the note's place in the bar's note list.
struct NoteRef {
    int bar = 0;
    int noteIdx = 0;

    friend bool operator==(const NoteRef&, const NoteRef&) = default;
};

// Where what stands on a bar goes when bars come or go: with its bar, or nowhere when its bar went.
void shiftBar(std::optional<int>& bar, const bar_form::BarShift& shift);
// A marker at a negative index (the leading repeat) stays only while bar 0 does.
void shiftMarker(std::optional<MarkerRef>& marker, const bar_form::BarShift& shift);
void shiftNote(std::optional<NoteRef>& note, const bar_form::BarShift& shift);

// Everything the user has selected on the sheet: chords, bars and one primary chord, the repeat
// barlines a rubberband took, and at most one single object of another kind.
struct SheetSelection {
    OrderedChordSet selectedChords;
    std::optional<ChordRef> primaryChord;
    std::set<int> selectedBars;
    bool balkenLeuchten = false;
    // The bar last edited or stepped to; deselecting leaves it.
    std::optional<int> currentBar;
    std::set<int> selectedRepeatBarlines;

    std::optional<VoltaPair> selectedVolta;
    std::optional<int> selectedBarline;
    std::optional<int> selectedSection;
    std::optional<MarkerRef> selectedMarker;
    std::optional<QString> selectedFreeTextId;
    std::optional<NoteRef> selectedNote;
    // The marker just placed or moved: the first thing Delete removes.
    std::optional<MarkerRef> lastPlacedMarker;

    // The snapshot the views read.
    SelectionState snapshot() const;

    bool hasChordsOrBars() const { return !selectedChords.empty() || !selectedBars.empty(); }
    // Exactly this chord is selected, it is the primary chord, and no bar is selected.
    bool isOnly(ChordRef c) const;

    // Only this chord, as the primary one; no bars.
    void selectSingle(ChordRef c);
    // Adds or removes the chord; bars are dropped.
    void toggle(ChordRef c);
    // Every chord of every bar from the primary chord's bar to the given bar; the primary chord stays.
    // Requires a primary chord.
    void extendTo(const Song& song, int bar);
    // Empties the chords and the bars and forgets the primary chord.
    void clearChordsAndBars();
    // After bar `bar` was left with `count` chords: drops the selected chords past it and moves a
    // primary chord past it onto the bar's last chord (none when the bar has none).
    void dropChordsPast(int bar, int count);

    // The bar that playback and bar operations start from: the selected note's bar, else the primary
    // (or first selected) chord's bar, else the current bar while no bars are selected, else the first
    // selected bar. Bars outside the song are passed over.
    std::optional<int> aktuellerTaktIndex(const Song& song) const;
    // The bars a bar command of the menus takes: selected bars first, then the bars of the selected
    // chords; each once, in that order.
    std::vector<int> barsForMutation() const;
};

// The loop range a bar selection stands for: from the start of its first bar to the end of its last,
// gaps and all; none without bars.
std::optional<std::pair<double, double>> loopRangeOf(const Song& song, const std::set<int>& bars);

// Two volta groups are the same group when every ending covers the same bars on the same passes.
bool sameVolta(const VoltaPair& a, const VoltaPair& b);
