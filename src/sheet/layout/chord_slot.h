#pragma once

#include <functional>
#include <optional>

// The empty stretches of a chord row and the scissors over its chords. A tap on an empty stretch
// adds an empty chord over all of it; a drag adds one over the grid range it covers. In cut mode a
// chord block shows a cut line snapped to the chord grid and a tap splits the chord there.

struct BeatRange {
    double start = 0.0;
    double length = 0.0;

    friend bool operator==(const BeatRange&, const BeatRange&) = default;
};

// One empty stretch of the row, its width in px, and the drag over it.
class EmptyBarSlotGesture {
public:
    static constexpr double kMinDrag = 4.0;

    EmptyBarSlotGesture(double startBeat, double lengthBeats, double gridStep,
                        std::function<void(double start, double length)> onAddChord)
        : startBeat_(startBeat), lengthBeats_(lengthBeats), gridStep_(gridStep), onAddChord_(std::move(onAddChord))
    {
    }

    void setSlotWidth(double width) { slotWidth_ = width; }
    double slotWidth() const { return slotWidth_; }
    double startBeat() const { return startBeat_; }
    double lengthBeats() const { return lengthBeats_; }

    void onTap() { addOverWholeSlot(); }
    void onPanStart(double x);
    void onPanUpdate(double x);
    void onPanEnd();
    void onPanCancel();
    bool dragging() const { return panStartX_ && panCurrentX_; }
    std::optional<BeatRange> snappedDragRange() const;
    void addOverWholeSlot();

private:
    double startBeat_;
    double lengthBeats_;
    double gridStep_;
    std::function<void(double, double)> onAddChord_;
    std::optional<double> panStartX_;
    std::optional<double> panCurrentX_;
    double slotWidth_ = 0.0;
};

// The scissors over one chord block of `width` px: the grid beat strictly inside the chord under
// x, and back.
std::optional<double> snappedCutBeat(std::optional<double> x, double width, double startBeat, double lengthBeats,
                                     double gridStep);
std::optional<double> cutXForBeat(std::optional<double> beat, double width, double startBeat, double lengthBeats);
