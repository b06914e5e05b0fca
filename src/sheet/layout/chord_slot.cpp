/*
 * Turns a drag over an empty slot into a beat range on the chord grid, and a pointer position into
 * a beat to cut at. A gesture runs from onPanStart through onPanUpdate to onPanEnd, which reports
 * a chord, or to onPanCancel, which reports nothing.
 */
#include "sheet/layout/chord_slot.h"
#include "sheet/engrave/sheet_common.h"

#include <algorithm>
#include <cmath>

namespace {
}

void EmptyBarSlotGesture::onPanStart(double x)
{
    panStartX_ = x;
    panCurrentX_ = x;
}

void EmptyBarSlotGesture::onPanUpdate(double x)
{
    if (!dragging())
        return;
    panCurrentX_ = std::clamp(x, 0.0, std::max(0.0, slotWidth_));
}

void EmptyBarSlotGesture::onPanEnd()
{
    const bool ran = dragging();
    // Read before the reset, which clears the positions it needs; the callback comes last, when
    // the gesture is already back at rest.
    const std::optional<BeatRange> range = snappedDragRange();
    panStartX_.reset();
    panCurrentX_.reset();
    if (!ran)
        return;
    if (!range) {
        addOverWholeSlot();
        return;
    }
    if (onAddChord_)
        onAddChord_(range->start, range->length);
}

void EmptyBarSlotGesture::onPanCancel()
{
    panStartX_.reset();
    panCurrentX_.reset();
}

std::optional<BeatRange> EmptyBarSlotGesture::snappedDragRange() const
{
    if (!dragging() || slotWidth_ <= 0.0 || lengthBeats_ <= 0.0 || gridStep_ <= 0.0)
        return std::nullopt;
    const double lo = std::min(*panStartX_, *panCurrentX_);
    const double hi = std::max(*panStartX_, *panCurrentX_);
    if (hi - lo < kMinDrag)
        return std::nullopt;
    const double p = slotWidth_ / lengthBeats_;
    // The grid counts from beat 0, not from the slot's start. In a slot of 200 px from 0 to 4 with
    // step 1, a drag from 60 to 140 px covers 1.2 to 2.8 and snaps to 1 to 3.
    const double i = std::round((lo / p + startBeat_) / gridStep_);
    const double j = std::round((hi / p + startBeat_) / gridStep_);
    const double slotEnd = startBeat_ + lengthBeats_;
    const double s = std::max(i * gridStep_, startBeat_);
    double e = std::min(j * gridStep_, slotEnd);
    // Ends that snap together are widened to one step, as far as the slot reaches; if nothing is
    // left, onPanEnd fills the whole slot.
    if (e - s < gridStep_)
        e = std::min(s + gridStep_, slotEnd);
    if (s < e)
        return BeatRange{s, e - s};
    return std::nullopt;
}

void EmptyBarSlotGesture::addOverWholeSlot()
{
    if (onAddChord_)
        onAddChord_(startBeat_, lengthBeats_);
}

std::optional<double> snappedCutBeat(std::optional<double> x, double width, double startBeat, double lengthBeats,
                                     double gridStep)
{
    if (!x || width <= 0.0 || lengthBeats <= 0.0 || gridStep <= 0.0)
        return std::nullopt;
    const double beat = std::round((*x / width * lengthBeats + startBeat) / gridStep) * gridStep;
    // A cut on either edge would leave a part without length, so it gives none.
    if (startBeat + kEps < beat && beat < startBeat + lengthBeats - kEps)
        return beat;
    return std::nullopt;
}

std::optional<double> cutXForBeat(std::optional<double> beat, double width, double startBeat, double lengthBeats)
{
    if (!beat || width <= 0.0 || lengthBeats <= 0.0)
        return std::nullopt;
    return (*beat - startBeat) / lengthBeats * width;
}
