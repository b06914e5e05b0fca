/*
 * Finds triplets by laying fixed windows over the bar for three note values, from large to small,
 * and keeping a window when its three onsets fit even thirds clearly better than the quarter-beat
 * grid. Onsets are cleaned and sorted first, because the gaps are measured between neighbours in
 * the list.
 */
#include "sheet/state/record_tuplets.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

constexpr double kTupletEps = 1e-6;
constexpr double kQuarterGrid = 0.25;

// Distance from a gap to the nearest multiple of a quarter beat: 0.65 gives 0.1, 0.5 gives 0.
double offQuarterGrid(double gap) { return std::abs(gap - std::round(gap / kQuarterGrid) * kQuarterGrid); }

}  // namespace

std::vector<RecordedTuplet> detectRecordedTuplets(std::vector<RecordedBarOnset> onsets, double barLength)
{
    std::vector<RecordedTuplet> found;
    if (!std::isfinite(barLength) || barLength <= 0.0)
        return found;
    onsets.erase(std::remove_if(onsets.begin(), onsets.end(),
                                [](const RecordedBarOnset& o) { return !std::isfinite(o.beat); }),
                 onsets.end());
    std::stable_sort(onsets.begin(), onsets.end(),
                     [](const RecordedBarOnset& a, const RecordedBarOnset& b) { return a.beat < b.beat; });
    for (const double base : {1.0, 0.5, 0.25}) {
        const double span = 2.0 * base;
        const double slot = span / 3.0;
        // For base 1 the span is 2, the slot 0.667 and the shift about 0.167, so the window that
        // starts at beat 2 collects onsets from about 1.833 up to just before 3.833.
        const double shift = slot / 4.0 + kTupletEps;
        // Only a window that holds an onset can hold three: the windows next to each onset's stand for
        // all of them, however long the bar.
        std::set<long long> windows;
        for (const RecordedBarOnset& o : onsets) {
            const double k = std::floor((o.beat + shift) / span);
            if (!std::isfinite(k) || k > 1e12)
                continue;
            for (long long w = static_cast<long long>(k) - 1; w <= static_cast<long long>(k) + 1; ++w)
                if (w >= 0)
                    windows.insert(w);
        }
        for (const long long w : windows) {
            const double start = static_cast<double>(w) * span;
            const double end = start + span;
            // The set runs in ascending order, so once one window passes the bar's end the later
            // ones do too.
            if (end > barLength + kTupletEps)
                break;
            const bool overlaps = std::any_of(found.begin(), found.end(), [&](const RecordedTuplet& t) {
                return start < t.start + 2.0 * t.base - kTupletEps && end > t.start + kTupletEps;
            });
            if (overlaps)
                continue;
            std::vector<RecordedBarOnset> inside;
            for (const RecordedBarOnset& o : onsets)
                if (o.beat >= start - shift && o.beat < end - shift)
                    inside.push_back(o);
            if (inside.size() != 3)
                continue;
            const double gap1 = inside[1].beat - inside[0].beat;
            const double gap2 = inside[2].beat - inside[1].beat;
            const double h = std::max(std::abs(gap1 - slot), std::abs(gap2 - slot));
            const double q = std::max(offQuarterGrid(gap1), offQuarterGrid(gap2));
            // Onsets 0, 0.65 and 1.35 at base 1 have gaps 0.65 and 0.7, so h is 0.033 and q is
            // 0.1: a triplet. Gaps of 0.5 just pass the first test with h at 0.167, but q is 0 and
            // they are turned down.
            if (h <= slot / 4.0 + kTupletEps && q > 2.0 * h)
                found.push_back(RecordedTuplet{.base = base, .onsets = {inside[0], inside[1], inside[2]}, .start = start});
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const RecordedTuplet& a, const RecordedTuplet& b) { return a.start < b.start; });
    return found;
}
