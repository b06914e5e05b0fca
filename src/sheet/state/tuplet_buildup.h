#pragma once

#include "base/observable.h"
#include "sheet/engrave/notes_row.h"

#include <optional>

// The triplet being entered slot by slot (keys, MIDI keys or the mouse), shared by all bars of a sheet: idle, or
// one bar's triplet with its start, the value it divides and the slots filled so far. Active
// while one or two of the three slots are filled.
class TupletBuildupController : public Observable {
    Q_OBJECT
public:
    const std::optional<TupletBuildupState>& state() const { return state_; }
    std::optional<int> barIdx() const { return state_ ? std::optional<int>(state_->barIdx) : std::nullopt; }
    bool isActive() const { return state_ && state_->isActive(); }
    bool resumed() const { return resumed_; }
    // The lowest slot not filled, or none.
    std::optional<int> nextSlot() const;
    double slotBeat(int slot) const { return state_ ? state_->slotBeat(slot) : 0.0; }

    // Slot 0 filled, not resumed.
    void start(int bar, double baseValue, double startBeat);
    // Resumes an existing partly filled triplet; with no slot filled, a reset.
    void resume(int bar, double baseValue, double startBeat, std::array<bool, 3> filled);
    // Only while slots are filled, for slots 0 … 2.
    void addAt(int slot);
    void reset();

private:
    std::optional<TupletBuildupState> state_;
    bool resumed_ = false;
};
