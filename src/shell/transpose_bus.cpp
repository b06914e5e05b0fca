/*
 * Keeps one slot per kind of transposition request. Each request ends open edits, fills its slot,
 * replacing what still waited there, and then notifies; takeNext empties the slot it returns.
 */
#include "shell/transpose_bus.h"

void TransposeBus::setCurrent(int semitones)
{
    if (semitones == transpose_)
        return;
    transpose_ = semitones;
    notify();
}

void TransposeBus::requestTranspose(int semitones)
{
    endOpenEdits();
    // Shares its slot with the save-as request, so the later of the two wins.
    pendingTranspose_ = TransposeToRequest{std::nullopt, semitones};
    notify();
}

void TransposeBus::requestTransposeSaveAs(int semitones, const QString& suffix)
{
    endOpenEdits();
    pendingTranspose_ = TransposeToRequest{suffix, semitones};
    notify();
}

void TransposeBus::requestTransposeBy(int delta)
{
    endOpenEdits();
    pendingTransposeBy_ = delta;
    notify();
}

void TransposeBus::requestOctaveShift(int semitones, bool selectionOnly)
{
    endOpenEdits();
    pendingOctaveShift_ = OctaveShiftRequest{selectionOnly, semitones};
    notify();
}

std::optional<TransposeRequest> TransposeBus::takeNext()
{
    if (pendingOctaveShift_) {
        // Copied before the slot is cleared. With a shift of 12 and a step of -2 waiting, this
        // call returns the shift, the next one the step.
        const OctaveShiftRequest r = *pendingOctaveShift_;
        consumeOctaveShift();
        return r;
    }
    if (pendingTransposeBy_) {
        const TransposeByRequest r{*pendingTransposeBy_};
        consumeBy();
        return r;
    }
    if (pendingTranspose_) {
        const TransposeToRequest r = *pendingTranspose_;
        consume();
        return r;
    }
    return std::nullopt;
}
