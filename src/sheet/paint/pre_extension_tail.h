#pragma once

#include "model/bar.h"

#include <optional>

// The tail of a chord that sounds before its bar: its width, whether a bar draws one, and the drag
// of its left handle, which lengthens the tail to the left in standard note values.
namespace pre_extension_tail {

// 4 × p beats at P pixels per beat; 0 or less draws nothing.
double width(double preExtension, double pxPerBeat);

// The chord a bar draws an incoming tail for: its first chord when it starts at beat 0 (within
// 1e-4) with a pre-extension, and the bar is not the first of its line.
std::optional<ChordBar> incomingChord(const Bar& bar, bool firstInLine);

// The tail's beam box and its name box, relative to the bar's left edge (x) and top (y); t is the
// chord row's top offset, z the name-zone height, h the beam height, nameHeight the name zone's.
struct Boxes {
    double beamLeft = 0.0;
    double beamTop = 0.0;
    double nameTop = 0.0;
    double w = 0.0;
};
Boxes boxes(double w, double t, double z);

// The handle's drag: pointer down at startX over a tail of startBeats (4 × p); every move gives the
// new fraction, or none when it equals the current one within 1e-4.
class Drag {
public:
    void down(double globalX, double preExtension)
    {
        dragging_ = true;
        startX_ = globalX;
        startBeats_ = 4.0 * preExtension;
    }
    std::optional<double> move(double globalX, double pxPerBeat, double currentPreExtension) const;
    void up() { dragging_ = false; }
    bool dragging() const { return dragging_; }

private:
    bool dragging_ = false;
    double startX_ = 0.0;
    double startBeats_ = 0.0;
};

// Beats of tail to the fraction the handle gives: below 0.125 beats nothing, else the nearest of
// 4, 3, 2, 1.5, 1 and 0.5 beats (a tie to the larger), divided by 4.
double snappedFraction(double beats);

}  // namespace pre_extension_tail
