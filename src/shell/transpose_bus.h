#pragma once

#include "shell/tab_request_bus.h"

#include <QString>

#include <optional>
#include <variant>

// Transpose the song to this many semitones, optionally saving a copy with the suffix.
struct TransposeToRequest {
    std::optional<QString> saveAsSuffix;
    int semitones = 0;
};

// Move the song by this many semitones.
struct TransposeByRequest {
    int delta = 0;
};

// Move the notes one octave (+12 or -12), the whole song or only the selection.
struct OctaveShiftRequest {
    bool selectionOnly = false;
    int semitones = 0;
};

using TransposeRequest = std::variant<OctaveShiftRequest, TransposeByRequest, TransposeToRequest>;

// A tab's transposition: the current value the sheet publishes and the requests of the
// Transposition menu. The three kinds of request wait side by side.
class TransposeBus : public TabRequestBus {
public:
    int transpose() const { return transpose_; }
    const std::optional<TransposeToRequest>& pendingTranspose() const { return pendingTranspose_; }
    std::optional<int> pendingTransposeBy() const { return pendingTransposeBy_; }
    const std::optional<OctaveShiftRequest>& pendingOctaveShift() const { return pendingOctaveShift_; }

    // By the sheet; notifies only on change.
    void setCurrent(int semitones);

    void requestTranspose(int semitones);
    void requestTransposeSaveAs(int semitones, const QString& suffix);
    void requestTransposeBy(int delta);
    void requestOctaveShift(int semitones, bool selectionOnly);

    // Clear one kind without notifying.
    void consume() { pendingTranspose_.reset(); }
    void consumeBy() { pendingTransposeBy_.reset(); }
    void consumeOctaveShift() { pendingOctaveShift_.reset(); }

    // The one request a notification carries out, consumed: an octave shift first, else a relative
    // step, else an absolute transposition. Any other pending kind waits for the next notification.
    std::optional<TransposeRequest> takeNext();

private:
    int transpose_ = 0;
    std::optional<TransposeToRequest> pendingTranspose_;
    std::optional<int> pendingTransposeBy_;
    std::optional<OctaveShiftRequest> pendingOctaveShift_;
};
