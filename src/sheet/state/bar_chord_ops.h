#pragma once

#include "model/bar.h"

#include <functional>
#include <optional>
#include <set>

// Orders chords by their start; chords starting together keep their order.
void sortByStart(std::vector<ChordBar>& chords);

// What a bar's chord row does to its chords: add, retext, move and resize, and the two pieces of
// editing state it needs (the bar as it was when a resize drag began, and the inline editors that
// are open). The operations never snap or enforce a minimum: the chord row hands in values already
// fitted to its grid. Each builds a copy of the bar with a new chord list and hands it on; the page
// commits it.
class BarChordOps {
public:
    struct Callbacks {
        std::function<void(BarPtr)> onUpdateBar;
        // The right edge was dragged past the bar's end: the page lengthens the chord across barlines.
        std::function<void(int chord, double newLength)> onChordResizeCrossBar;
        std::function<void(bool resizing)> onChordResizing;
        std::function<void(int chord, bool editing)> onChordEditingChanged;
    };

    // Positions compare with this tolerance, in beats.
    static constexpr double kEpsilon = 1e-4;

    explicit BarChordOps(Callbacks callbacks) : cb_(std::move(callbacks)) {}

    // The bar as the view shows it now, and its length in beats.
    void setBar(BarPtr bar, double barLength)
    {
        bar_ = std::move(bar);
        barLength_ = barLength;
    }
    // While unmounted, state updates are skipped; resize begin and finish still reach the page.
    void setMounted(bool mounted) { mounted_ = mounted; }

    void addChord(double start, double length);
    void updateChord(int chord, const QString& text);
    void moveChord(int chord, double newStart);
    void resizeChord(int chord, double newLength);
    void resizeChordLeft(int chord, double newStart, double newLength);
    void onResizeBegin();
    void onResizeFinish();
    // `context` names the chord block's editor.
    void onChordEditingChanged(int chord, bool editing, int context);

    const std::optional<BarPtr>& resizeSnapshot() const { return resizeSnapshot_; }
    bool resizing() const { return resizing_; }
    const std::set<int>& openChordEditors() const { return openChordEditors_; }
    bool chordRowHoverSuppressed() const { return hoverSuppressed_; }
    // The view's own state changed and it should be drawn again; counts the updates.
    int stateUpdates() const { return stateUpdates_; }

private:
    const BarPtr& base() const { return resizeSnapshot_ ? *resizeSnapshot_ : bar_; }
    void hand(const Bar& from, std::vector<ChordBar> chords);

    Callbacks cb_;
    BarPtr bar_;
    double barLength_ = 4.0;
    bool mounted_ = true;
    std::optional<BarPtr> resizeSnapshot_;
    bool resizing_ = false;
    std::set<int> openChordEditors_;
    bool hoverSuppressed_ = false;
    int stateUpdates_ = 0;
};
