/*
 * Pure arithmetic for a tail drawn left of its bar; only Drag carries state, so down() must come
 * before move(), which measures from the start that down() stored.
 */
#include "sheet/paint/pre_extension_tail.h"

#include "sheet/engrave/rhythm_spelling.h"

#include <algorithm>
#include <cmath>

namespace pre_extension_tail {

double width(double preExtension, double pxPerBeat)
{
    return 4.0 * preExtension * pxPerBeat;
}

std::optional<ChordBar> incomingChord(const Bar& bar, bool firstInLine)
{
    if (firstInLine || bar.chordBars.empty())
        return std::nullopt;
    const ChordBar& c = bar.chordBars.front();
    if (std::abs(c.startBeat) > 1e-4 || !(c.preExtension > 0.0))
        return std::nullopt;
    return c;
}

Boxes boxes(double w, double t, double z)
{
    return Boxes{.beamLeft = -w, .beamTop = t + 1.0 + z, .nameTop = t + 1.0, .w = w};
}

double snappedFraction(double beats)
{
    if (beats < 0.125)
        return 0.0;
    return snapToStandardNoteValue(beats, 4.0, 0.5) / 4.0;
}

std::optional<double> Drag::move(double globalX, double pxPerBeat, double currentPreExtension) const
{
    // The negated test also turns away a NaN scale.
    if (!dragging_ || !(pxPerBeat > 0.0))
        return std::nullopt;
    // Counted from the press, not from the last move, so snapping never accumulates: from 1 beat,
    // 40 px to the left at 40 px per beat gives 2 beats, fraction 0.5.
    const double beats = std::clamp(startBeats_ - (globalX - startX_) / pxPerBeat, 0.0, 4.0);
    const double fraction = snappedFraction(beats);
    if (std::abs(fraction - currentPreExtension) <= 1e-4)
        return std::nullopt;
    return fraction;
}

}  // namespace pre_extension_tail
