/*
 * Turns pointer travel in pixels into chord starts and lengths in beats, snapped to the grid. A
 * gesture runs as start, updates, then end or cancel, and an update or end without a start is
 * ignored. Updates change only the gesture's own state, which mitZugKante turns into the frame and
 * label to draw. An end reads what it needs from that state, clears it, and only then runs the
 * callbacks. The left and right edges share one frame size and label, so starting or ending either
 * one overwrites what the other shows.
 */
#include "sheet/input/chord_gestures.h"
#include "sheet/engrave/sheet_common.h"

#include "sheet/engrave/rhythm_spelling.h"

#include <algorithm>
#include <cmath>

namespace {

// Travel before a left-edge drag on beat 0 decides between pre-extension and left edge.
constexpr double kDecideTravel = 2.0;

}  // namespace

double snapLengthToGrid(double length, double max, double step)
{
    // Without a grid the length is only held in range; the inner max keeps the clamp's bounds in
    // order when max is negative.
    if (step <= 0.0)
        return std::clamp(length, 0.0, std::max(0.0, max));
    double r = std::round(length / step) * step;
    if (r < step)
        r = step;
    // Rounding up can pass max, so the last whole step below it is taken: length 1.3 with step 0.5
    // rounds to 1.5, and with max 1.25 that falls back to 1.0. With max 0.3 the result is still
    // 0.5, so callers can get more than max.
    if (r > max + kEps) {
        r = std::floor(max / step) * step;
        if (r < step)
            r = step;
    }
    return r;
}

double snapBeatToGrid(double beat, double step, double max)
{
    if (max <= 0.0)
        return 0.0;
    if (step <= 0.0)
        return std::clamp(beat, 0.0, max);
    double d = std::round(beat / step) * step;
    if (d < -kEps)
        d = 0.0;
    // Beat 3.8 with step 0.5 and max 3.875 rounds to 4.0, which is past max, and so becomes 3.5.
    // Clamping alone would give 3.875, off the grid.
    if (d > max + kEps)
        d = std::floor(max / step) * step;
    return std::clamp(d, 0.0, max);
}

double ZugRahmen::frameWidth() const
{
    return groesse ? std::max(4.0, groesse->width() + extraLinks + extraRechts) : 0.0;
}

std::optional<QString> ZugRahmen::labelText() const
{
    if (!labelBeats)
        return std::nullopt;
    // A label of zero beats shows the substitute text where one is set, which mitZugKante does
    // only for a pre-extension.
    if (*labelBeats <= kEps && nullText)
        return nullText;
    return noteValueLabel(*labelBeats);
}

// ---- moving ----

void ChordGestures::onDragStart(bool editing)
{
    if (editing)
        return;
    dragging_ = true;
    dragDx_ = 0.0;
}

void ChordGestures::onDragUpdate(double dx)
{
    if (!dragging_ || in_.pixelsPerBeat <= 0.0)
        return;
    const ChordBar& c = in_.chord;
    // The room on each side, in pixels, up to the neighbouring chords; overlapping neighbours give
    // 0 rather than a negative bound, which would put the clamp's bounds out of order.
    const double back = std::max(0.0, (c.startBeat - in_.prevEndBeat) * in_.pixelsPerBeat);
    const double forward = std::max(0.0, (in_.nextStartBeat - (c.startBeat + c.lengthBeats)) * in_.pixelsPerBeat);
    // The clamped sum is what is stored, so travel past a neighbour is dropped and the block
    // follows at once when the pointer turns back.
    dragDx_ = std::clamp(dragDx_ + dx, -back, forward);
}

void ChordGestures::onDragEnd()
{
    if (!dragging_)
        return;
    const double dx = dragDx_;
    dragging_ = false;
    dragDx_ = 0.0;
    if (in_.pixelsPerBeat <= 0.0 || in_.gridStep <= 0.0)
        return;
    // The travel is rounded to whole steps, not the resulting start: at 40 px per beat and step
    // 0.5, 44 px is 2.2 steps and moves the chord by 1.0 beat. A chord that starts off the grid
    // keeps its offset.
    const double n = std::round(dx / in_.pixelsPerBeat / in_.gridStep);
    if (n * in_.gridStep == 0.0)
        return;
    // The copy keeps the second callback callable even if the first one destroys this object.
    const auto cb = cb_;
    if (cb.onMove)
        cb.onMove(in_.chord.startBeat + n * in_.gridStep);
    if (cb.onSelectionRequest)
        cb.onSelectionRequest(SelectionMode::single);
}

void ChordGestures::onDragCancel()
{
    dragging_ = false;
    dragDx_ = 0.0;
}

// ---- right edge ----

void ChordGestures::onResizeStart(bool editing, std::optional<QSizeF> size)
{
    if (editing)
        return;
    startEdge(right_, size);
    rightPointerX_.reset();
    // The scale is frozen for the whole drag, so a rebuild with another scale does not reinterpret
    // travel already made.
    rightStartPixelsPerBeat_ = in_.pixelsPerBeat;
    if (cb_.onResizeBegin)
        cb_.onResizeBegin();
}

std::optional<double> ChordGestures::rechteZielLaenge() const
{
    const double l0 = right_.startLength.value_or(in_.chord.lengthBeats);
    // The limit counts from the start of the bar, while the length counts from the chord's start.
    const double limit = in_.resizeLimitBeats - in_.chord.startBeat;
    if (limit <= 0.0)
        return std::nullopt;
    std::optional<double> len;
    if (rightPointerX_ && cb_.crossBarLengthForX)
        len = cb_.crossBarLengthForX(*rightPointerX_);
    // Without a beat under the pointer the travel decides: 2 beats plus 30 px at 40 px per beat is
    // 2.75, which snaps to 3.0 with step 0.5.
    if (!len) {
        const double p = rightStartPixelsPerBeat_.value_or(in_.pixelsPerBeat);
        len = p > 0.0 ? l0 + right_.accumDx / p : l0;
    }
    // The lower bound shrinks with a tiny limit, because std::clamp needs its bounds in order.
    const double held = std::clamp(*len, std::min(limit, 0.125), limit);
    return snapLengthToGrid(held, limit, in_.gridStep);
}

void ChordGestures::onResizeUpdate(double dx, double globalX)
{
    if (!right_.running)
        return;
    rightPointerX_ = globalX;
    right_.accumDx += dx;
    const double l0 = right_.startLength.value_or(in_.chord.lengthBeats);
    const double p = rightStartPixelsPerBeat_.value_or(in_.pixelsPerBeat);
    const double m = std::min(0.125, l0);
    // The frame follows the pointer unsnapped, but keeps an eighth of a beat: a 2 beat chord at 40
    // px per beat can shrink by at most 75 px. Only the label shows the snapped length.
    const double extra = p > 0.0 ? std::max(right_.accumDx, -(l0 - m) * p) : std::max(right_.accumDx, 0.0);
    moveFrame(right_, extra, rechteZielLaenge());
}

void ChordGestures::resetRight()
{
    resetEdge(right_);
    rightPointerX_.reset();
    rightStartPixelsPerBeat_.reset();
}

void ChordGestures::onResizeEnd()
{
    if (!right_.running)
        return;
    // Must come before resetRight, which clears the pointer, travel and start values the target is
    // computed from.
    const std::optional<double> target = rechteZielLaenge();
    const double current = in_.chord.lengthBeats;
    resetRight();
    const auto cb = cb_;
    if (target && std::abs(*target - current) > kEps && cb.onResize)
        cb.onResize(*target);
    // Runs also when the length stayed the same, to pair with the onResizeBegin of the start.
    if (cb.onResizeFinish)
        cb.onResizeFinish();
}

void ChordGestures::onResizeCancel()
{
    cancelEdge(right_, &ChordGestures::resetRight);
}

// ---- left edge ----

std::optional<double> ChordGestures::clampLeftEdge(double beat, double end) const
{
    if (end <= 0.0)
        return std::nullopt;
    // At least an eighth of a beat is left before the fixed right end: with end 2.0 the edge stays
    // in 0 to 1.875.
    return std::clamp(beat, 0.0, end - std::min(end, 0.125));
}

std::optional<double> ChordGestures::snapLeftEdge(double beat, double end) const
{
    if (end <= 0.0)
        return std::nullopt;
    return snapBeatToGrid(beat, in_.gridStep, end - std::min(end, 0.125));
}

void ChordGestures::onLeftResizeStart(bool editing, std::optional<QSizeF> size)
{
    if (editing)
        return;
    const double s = in_.chord.startBeat;
    const bool preExtensionPossible = std::abs(s) < kEps && in_.barIndex >= 1;
    startEdge(left_, size);
    leftStartBeat_ = s;
    // Three states: none while the direction is open, true for a pre-extension, false for the left
    // edge. Only a chord on beat 0 with a bar before it starts undecided.
    preExtensionMode_ = preExtensionPossible ? std::nullopt : std::optional<bool>(false);
    if (cb_.onResizeBegin)
        cb_.onResizeBegin();
}

void ChordGestures::onLeftResizeUpdate(double dx)
{
    if (!left_.running || in_.pixelsPerBeat <= 0.0)
        return;
    left_.accumDx += dx;
    if (!preExtensionMode_) {
        if (std::abs(left_.accumDx) < kDecideTravel)
            return;
        // Leftward travel means pre-extension. The choice holds until the reset, even if the
        // pointer turns back.
        preExtensionMode_ = left_.accumDx < 0.0;
    }
    const double s0 = leftStartBeat_.value_or(in_.chord.startBeat);
    const double l0 = left_.startLength.value_or(in_.chord.lengthBeats);
    const double b = s0 + left_.accumDx / in_.pixelsPerBeat;
    double extra = 0.0;
    std::optional<double> label;
    if (*preExtensionMode_) {
        const double raw = std::clamp(-b, 0.0, 4.0);
        // Below half a step the label is 0, since snapLengthToGrid would lift any small value to a
        // full step: with step 0.5, 0.2 beats gives 0 and 0.3 gives 0.5.
        label = raw >= 0.5 * in_.gridStep ? snapLengthToGrid(raw, 4.0, in_.gridStep) : 0.0;
        extra = raw * in_.pixelsPerBeat;
    } else {
        const double end = s0 + l0;
        const std::optional<double> edge = clampLeftEdge(b, end);
        if (!edge)
            return;
        // Positive when the edge moves left, so the frame grows on that side; the right end stays
        // where it was.
        extra = (s0 - *edge) * in_.pixelsPerBeat;
        const std::optional<double> snapped = snapLeftEdge(b, end);
        if (snapped)
            label = end - *snapped;
    }
    moveFrame(left_, extra, label);
}

void ChordGestures::resetLeft()
{
    resetEdge(left_);
    leftStartBeat_.reset();
    preExtensionMode_.reset();
}

void ChordGestures::onLeftResizeEnd()
{
    if (!left_.running)
        return;
    const double s0 = leftStartBeat_.value_or(in_.chord.startBeat);
    const double l0 = left_.startLength.value_or(in_.chord.lengthBeats);
    const std::optional<bool> mode = preExtensionMode_;
    const double b = in_.pixelsPerBeat > 0.0 ? s0 + left_.accumDx / in_.pixelsPerBeat : s0;
    // Copies for use after resetLeft and across the callbacks.
    const ChordBar chord = in_.chord;
    const double step = in_.gridStep;
    const bool measurable = in_.pixelsPerBeat > 0.0;
    std::optional<double> snappedEdge;
    if (measurable && mode && !*mode)
        snappedEdge = snapLeftEdge(b, s0 + l0);
    resetLeft();
    const auto cb = cb_;
    // A drag that ended before its direction was decided commits nothing and only reports its
    // finish.
    if (measurable && mode) {
        if (*mode) {
            const double raw = std::clamp(-b, 0.0, 4.0);
            const double f = raw >= 0.5 * step ? snapLengthToGrid(raw, 4.0, step) : 0.0;
            // The pre-extension is stored as a quarter of its beats, so the 4 beat maximum becomes
            // 1.0 and half a beat 0.125.
            if (std::abs(f * 0.25 - chord.preExtension) > kEps && cb.onPreExtensionChange)
                cb.onPreExtensionChange(f * 0.25);
        } else if (snappedEdge) {
            const double end = s0 + l0;
            const double e = *snappedEdge;
            if ((std::abs(e - chord.startBeat) > kEps || std::abs((end - e) - chord.lengthBeats) > kEps) &&
                cb.onResizeLeft)
                cb.onResizeLeft(e, end - e);
        }
    }
    if (cb.onResizeFinish)
        cb.onResizeFinish();
}

void ChordGestures::onLeftResizeCancel()
{
    cancelEdge(left_, &ChordGestures::resetLeft);
}

void ChordGestures::startEdge(EdgeDrag& edge, std::optional<QSizeF> size)
{
    frameSize_ = size;
    edge.running = true;
    edge.startLength = in_.chord.lengthBeats;
    edge.accumDx = 0.0;
    frameLabelBeats_ = in_.chord.lengthBeats;
}

void ChordGestures::moveFrame(EdgeDrag& edge, double extra, std::optional<double> label)
{
    // A move below a tenth of a pixel that leaves the label as it is does not count.
    if (std::abs(extra - edge.frameExtra) <= 0.1 && label == frameLabelBeats_)
        return;
    edge.frameExtra = extra;
    frameLabelBeats_ = label;
}

void ChordGestures::resetEdge(EdgeDrag& edge)
{
    edge = EdgeDrag{};
    frameSize_.reset();
    frameLabelBeats_.reset();
}

void ChordGestures::cancelEdge(EdgeDrag& edge, void (ChordGestures::*reset)())
{
    // Read before the reset, which clears the flag.
    const bool running = edge.running;
    (this->*reset)();
    if (running && cb_.onResizeFinish)
        cb_.onResizeFinish();
}

ZugRahmen ChordGestures::mitZugKante() const
{
    ZugRahmen z;
    z.aktiv = right_.running || left_.running;
    z.groesse = frameSize_;
    z.extraLinks = left_.frameExtra;
    z.extraRechts = right_.frameExtra;
    z.labelBeats = frameLabelBeats_;
    z.labelLinks = left_.running;
    // An undecided mode does not equal true, so the dash appears only once pre-extension is
    // chosen.
    if (left_.running && preExtensionMode_ == true)
        z.nullText = QStringLiteral("\u2013");
    return z;
}

// ---- continuation block ----

void ContinuationGestures::onTap(bool shift)
{
    // The selection goes to the chord in its source bar, since this block only shows its
    // continuation.
    if (cb_.onSelectionRequestAt)
        cb_.onSelectionRequestAt(in_.sourceBar, in_.sourceChord, shift ? SelectionMode::extend : SelectionMode::single);
}

void ContinuationGestures::onResizeStart(std::optional<QSizeF> size)
{
    if (!in_.endsHere || resizing_)
        return;
    resizing_ = true;
    accumDx_ = 0.0;
    pointerX_.reset();
    startLength_ = in_.chord.lengthBeats;
    targetLength_ = in_.chord.lengthBeats;
    startPixelsPerBeat_ = in_.pixelsPerBeat;
    frameSize_ = size;
    if (cb_.onResizeBegin)
        cb_.onResizeBegin();
}

double ContinuationGestures::zielLaenge() const
{
    const double l0 = startLength_.value_or(in_.chord.lengthBeats);
    std::optional<double> len;
    if (pointerX_ && cb_.crossBarLengthForX)
        len = cb_.crossBarLengthForX(*pointerX_);
    if (!len) {
        const double p = startPixelsPerBeat_.value_or(in_.pixelsPerBeat);
        len = p > 0.0 ? l0 + accumDx_ / p : l0;
    }
    // At most 64 bars, so 256 beats in bars of 4. The bounds below stay in order even when one
    // grid step is larger than that.
    const double max = 64.0 * in_.barLengthBeats;
    const double held = std::clamp(*len, std::min(in_.gridStep, max), std::max(in_.gridStep, max));
    return snapLengthToGrid(held, max, in_.gridStep);
}

// The arguments come in the opposite order to ChordGestures::onResizeUpdate, and both are doubles,
// so a swap compiles.
void ContinuationGestures::onResizeUpdate(double globalX, double dx)
{
    if (!resizing_)
        return;
    pointerX_ = globalX;
    accumDx_ += dx;
    targetLength_ = zielLaenge();
}

void ContinuationGestures::finish(bool commit)
{
    if (!resizing_)
        return;
    // Computed before the fields below are cleared, as it depends on them.
    const double target = zielLaenge();
    const double current = in_.chord.lengthBeats;
    resizing_ = false;
    accumDx_ = 0.0;
    startLength_.reset();
    startPixelsPerBeat_.reset();
    pointerX_.reset();
    frameSize_.reset();
    targetLength_.reset();
    const auto cb = cb_;
    if (commit && std::abs(target - current) > kEps && cb.onResizeCrossBarAt)
        cb.onResizeCrossBarAt(in_.sourceBar, in_.sourceChord, target);
    if (cb.onResizeFinish)
        cb.onResizeFinish();
}

void ContinuationGestures::onResizeEnd()
{
    finish(true);
}

void ContinuationGestures::onResizeCancel()
{
    finish(false);
}

ZugRahmen ContinuationGestures::mitZugKante() const
{
    ZugRahmen z;
    z.aktiv = resizing_;
    z.groesse = frameSize_;
    // Raw travel, not held to a shortest length as in ChordGestures; frameWidth keeps the frame
    // from collapsing.
    z.extraRechts = resizing_ ? accumDx_ : 0.0;
    z.labelBeats = targetLength_;
    return z;
}
