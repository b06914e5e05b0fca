#pragma once

#include "model/chord_bar.h"

#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

// The pointer gestures that change a chord's extent in the chord row: moving it by its grip
// strip, dragging its right edge (also past the barline), dragging its left edge or pre-extending
// a chord on beat 0, and the right edge of a chord that continues from an earlier bar. Each is a
// small state machine fed with pointer travel; the results go up through callbacks, never into
// the song. Every resize announces its begin and its finish, so the page pushes one undo step
// for the whole gesture.

// Rounds to the grid, never below one step (even when max is smaller).
double snapLengthToGrid(double length, double max, double step);
// Rounds to the grid and holds the result in 0 … max.
double snapBeatToGrid(double beat, double step, double max);

// The grip frame shown while a resize runs: the block's size, how far the frame reaches past
// the block on each side, and the label.
struct ZugRahmen {
    bool aktiv = false;
    std::optional<QSizeF> groesse;
    double extraLinks = 0.0;
    double extraRechts = 0.0;
    std::optional<double> labelBeats;
    bool labelLinks = false;
    std::optional<QString> nullText;

    // The frame's width: never below 4 px.
    double frameWidth() const;
    // The label's text, or none without a label.
    std::optional<QString> labelText() const;
};

// The chord block as the gestures see it.
struct ChordGestureInputs {
    ChordBar chord;
    double pixelsPerBeat = 0.0;
    double prevEndBeat = 0.0;
    double nextStartBeat = 4.0;
    double resizeLimitBeats = 256.0;
    double gridStep = 0.5;
    int barIndex = 0;
};

struct ChordGestureCallbacks {
    std::function<void(double start)> onMove;
    std::function<void(double length)> onResize;
    // Beats from the chord's start to the beat under a global x anywhere in its line; none
    // before the line is laid out or when the chord's bar is not in that line.
    std::function<std::optional<double>(double globalX)> crossBarLengthForX;
    std::function<void(double start, double length)> onResizeLeft;
    std::function<void(double fraction)> onPreExtensionChange;
    std::function<void()> onResizeBegin;
    std::function<void()> onResizeFinish;
    std::function<void(SelectionMode mode)> onSelectionRequest;
};

class ChordGestures {
public:
    explicit ChordGestures(ChordGestureCallbacks callbacks) : cb_(std::move(callbacks)) {}

    // The block was rebuilt; a running gesture keeps the values it started from.
    void setInputs(ChordGestureInputs inputs) { in_ = std::move(inputs); }
    const ChordGestureInputs& inputs() const { return in_; }

    // Moving by the grip strip.
    void onDragStart(bool editing);
    void onDragUpdate(double dx);
    void onDragEnd();
    void onDragCancel();
    bool dragging() const { return dragging_; }
    double dragDx() const { return dragDx_; }

    // The right edge. `size` is the block's laid-out size (none before layout).
    void onResizeStart(bool editing, std::optional<QSizeF> size);
    void onResizeUpdate(double dx, double globalX);
    void onResizeEnd();
    void onResizeCancel();
    std::optional<double> rechteZielLaenge() const;
    bool resizingRight() const { return right_.running; }

    // The left edge and the pre-extension.
    void onLeftResizeStart(bool editing, std::optional<QSizeF> size);
    void onLeftResizeUpdate(double dx);
    void onLeftResizeEnd();
    void onLeftResizeCancel();
    std::optional<double> clampLeftEdge(double beat, double end) const;
    std::optional<double> snapLeftEdge(double beat, double end) const;
    bool resizingLeft() const { return left_.running; }
    std::optional<bool> preExtensionMode() const { return preExtensionMode_; }

    ZugRahmen mitZugKante() const;

private:
    // One edge's drag: the block's length it started from, how far the pointer has gone and how far
    // the frame reaches past the block on this side. Both edges show the one frame.
    struct EdgeDrag {
        bool running = false;
        double accumDx = 0.0;
        std::optional<double> startLength;
        double frameExtra = 0.0;
    };
    void startEdge(EdgeDrag& edge, std::optional<QSizeF> size);
    // The frame reaches this far past the block on the edge's side, with this label.
    void moveFrame(EdgeDrag& edge, double extra, std::optional<double> label);
    void resetEdge(EdgeDrag& edge);
    // The system took the drag away: the edge's drag ends, nothing is committed, and the page hears of
    // the end only where a drag ran.
    void cancelEdge(EdgeDrag& edge, void (ChordGestures::*reset)());
    void resetRight();
    void resetLeft();

    ChordGestureInputs in_;
    ChordGestureCallbacks cb_;
    bool dragging_ = false;
    double dragDx_ = 0.0;
    EdgeDrag right_;
    std::optional<double> rightPointerX_;
    std::optional<double> rightStartPixelsPerBeat_;
    EdgeDrag left_;
    std::optional<double> leftStartBeat_;
    std::optional<bool> preExtensionMode_;
    std::optional<QSizeF> frameSize_;
    std::optional<double> frameLabelBeats_;
};

// The block of a chord that reaches into this bar from an earlier one.
struct ContinuationInputs {
    ChordBar chord;
    bool endsHere = false;
    int sourceBar = 0;
    int sourceChord = 0;
    double pixelsPerBeat = 0.0;
    double barLengthBeats = 4.0;
    double gridStep = 0.5;
};

struct ContinuationCallbacks {
    std::function<void(int bar, int chord, double length)> onResizeCrossBarAt;
    std::function<std::optional<double>(double globalX)> crossBarLengthForX;
    std::function<void()> onResizeBegin;
    std::function<void()> onResizeFinish;
    std::function<void(int bar, int chord, SelectionMode mode)> onSelectionRequestAt;
};

class ContinuationGestures {
public:
    explicit ContinuationGestures(ContinuationCallbacks callbacks) : cb_(std::move(callbacks)) {}

    void setInputs(ContinuationInputs inputs) { in_ = std::move(inputs); }
    const ContinuationInputs& inputs() const { return in_; }

    void onTap(bool shift);
    // Only a block whose chord ends in this bar can be resized.
    void onResizeStart(std::optional<QSizeF> size);
    void onResizeUpdate(double globalX, double dx);
    // The drag ended: the target length is committed when it differs.
    void onResizeEnd();
    // The system took the drag away (focus loss and the like): nothing is committed.
    void onResizeCancel();
    double zielLaenge() const;
    bool resizing() const { return resizing_; }

    ZugRahmen mitZugKante() const;

private:
    void finish(bool commit);

    ContinuationInputs in_;
    ContinuationCallbacks cb_;
    bool resizing_ = false;
    double accumDx_ = 0.0;
    std::optional<double> startLength_;
    std::optional<double> startPixelsPerBeat_;
    std::optional<double> pointerX_;
    std::optional<QSizeF> frameSize_;
    std::optional<double> targetLength_;
};
