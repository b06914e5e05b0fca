#include "sheet/layout/bar_widths.h"
#include "sheet/engrave/sheet_common.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

double barDemand(const Bar& bar, double barLength)
{
    return double(distinctOnsets(bar, barLength - kEps)) + 2.0;
}

double barDemand(const BarSheetFacts& facts, const Bar& bar, double barLength)
{
    // Only notes that start before the bar's end count: the facts know where the latest starts, and
    // answer unless it lies at or past the end.
    if (!(facts.latestOnsetNoteStart < barLength - kEps))
        return barDemand(bar, barLength);
    return double(facts.onsets) + 2.0;
}

namespace {

// The width of each slot head, into `out` (one per head).
void slotWidthsInto(const BarWidthLine& line, std::span<const int> heads, double width, std::span<double> out)
{
    const size_t n = heads.size();
    if (n == 0 || line.slotsInLine <= 0 || !std::isfinite(width) || !(width > 0.0)) {
        std::fill(out.begin(), out.end(), 0.0);
        return;
    }
    const double x = width * std::clamp(double(n) / double(line.slotsInLine), 0.0, 1.0);
    const std::span<const BarWidthBar> bars = line.bars;

    // Every line of the sheet comes through here: the figures worked with stay on the stack.
    QVarLengthArray<double, 64> scratch(qsizetype(3 * n));
    double* const base = scratch.data();
    double* const lo = base + n;
    double* const hi = lo + n;
    double* const g = out.data();
    double sum = 0.0;
    for (size_t k = 0; k < n; ++k)
        sum += bars[size_t(heads[k])].lengthBeats;
    for (size_t k = 0; k < n; ++k)
        base[k] = sum > 0.0 ? bars[size_t(heads[k])].lengthBeats * x / sum : x / double(n);
    if (!line.showsNotes && !line.hasStaff) {
        std::copy(base, base + n, g);
        return;
    }

    const int barCount = int(bars.size());
    // The demands are worked out where the widths go: those are not read before.
    double* const demand = g;
    double total = 0.0;
    for (size_t k = 0; k < n; ++k) {
        const int j = heads[k];
        double d = bars[size_t(j)].demand;
        const int last = std::min(j + std::max(bars[size_t(j)].slotSpan, 1) - 1, barCount - 1);
        if (isRepeatEndSide(bars[size_t(last)].endBarline))
            d += 1.5;
        const std::optional<Barline> inFront = j == 0 ? line.leadingBarline : std::optional(bars[size_t(j - 1)].endBarline);
        if (isRepeatStartSide(inFront) || (j == 0 && line.leadingRepeat))
            d += 1.5;
        demand[k] = d;
        total += d;
    }
    if (!(total > 0.0)) {
        std::copy(base, base + n, g);
        return;
    }

    for (size_t k = 0; k < n; ++k) {
        lo[k] = 0.72 * base[k];
        hi[k] = 1.45 * base[k];
        g[k] = base[k] + (demand[k] * x / total - base[k]) * 0.45;
    }
    QVarLengthArray<size_t, 64> free;
    for (int pass = 0; pass < 6; ++pass) {
        double clamped = 0.0;
        free.clear();
        for (size_t k = 0; k < n; ++k) {
            g[k] = std::clamp(g[k], lo[k], hi[k]);
            clamped += g[k];
            if (lo[k] + 0.01 < g[k] && g[k] < hi[k] - 0.01)
                free.push_back(k);
        }
        const double diff = x - clamped;
        if (std::abs(diff) < 0.5 || free.empty())
            break;
        const double share = diff / double(free.size());
        for (size_t k : free)
            g[k] += share;
    }
    double used = 0.0;
    for (size_t k = 0; k < n; ++k)
        used += g[k];
    const double rest = x - used;
    if (rest != 0.0) {
        size_t widest = 0;
        for (size_t k = 1; k < n; ++k)
            if (g[k] > g[widest])
                widest = k;
        g[widest] += rest;
    }
}

}  // namespace

std::vector<double> computeBarWidths(const BarWidthLine& line, double width)
{
    QVarLengthArray<int, 64> heads;
    for (size_t i = 0; i < line.bars.size(); ++i)
        if (line.bars[i].slotSpan != 0)
            heads.push_back(int(i));
    QVarLengthArray<double, 64> slotWidths(heads.size());
    slotWidthsInto(line, heads, width, slotWidths);
    std::vector<double> result(line.bars.size(), 0.0);
    for (qsizetype k = 0; k < heads.size(); ++k)
        result[size_t(heads[k])] = slotWidths[k];
    return result;
}

std::vector<double> leastShares(const BarWidthLine& line, double width)
{
    std::vector<double> floors(line.bars.size(), 0.0);
    if ((!line.showsNotes && !line.hasStaff) || line.slotsInLine <= 0 || !std::isfinite(width) || !(width > 0.0))
        return floors;
    double sum = 0.0;
    int heads = 0;
    for (const BarWidthBar& bar : line.bars) {
        if (bar.slotSpan != 0) {
            sum += bar.lengthBeats;
            ++heads;
        }
    }
    // As the shares are worked out: the bars of a short line spread over as much of it as they fill.
    const double x = width * std::clamp(double(heads) / double(line.slotsInLine), 0.0, 1.0);
    for (size_t i = 0; i < line.bars.size(); ++i)
        if (line.bars[i].slotSpan != 0)
            floors[i] = 0.72 * (sum > 0.0 ? line.bars[i].lengthBeats * x / sum : x / double(heads));
    return floors;
}

std::vector<double> barLeftsFrom(const std::vector<double>& widths)
{
    std::vector<double> lefts;
    lefts.reserve(widths.size() + 1);
    double x = 0.0;
    lefts.push_back(x);
    for (double w : widths) {
        x += w;
        lefts.push_back(x);
    }
    return lefts;
}

std::vector<double> widthsHoldingLeast(const std::vector<double>& widths, const std::vector<double>& least,
                                       const std::vector<double>& floor, const std::vector<double>& tight,
                                       const std::vector<bool>& several)
{
    const size_t n = std::min({widths.size(), least.size(), floor.size()});
    const auto lower = [&](size_t k) { return std::max(least[k], floor[k]); };
    double lacking = 0.0;
    double aboveLower = 0.0;
    double aboveLeast = 0.0;
    double total = 0.0;
    double wanted = 0.0;
    for (size_t k = 0; k < n; ++k) {
        total += widths[k];
        wanted += lower(k);
        if (widths[k] < least[k]) {
            lacking += least[k] - widths[k];
            continue;
        }
        aboveLower += std::max(0.0, widths[k] - lower(k));
        aboveLeast += widths[k] - least[k];
    }
    if (!(lacking > 0.0))
        return widths;
    std::vector<double> held = widths;
    if (aboveLower >= lacking || aboveLeast >= lacking) {
        const bool withinShares = aboveLower >= lacking;
        const double given = lacking / (withinShares ? aboveLower : aboveLeast);
        for (size_t k = 0; k < n; ++k) {
            const double keep = withinShares ? lower(k) : least[k];
            held[k] = widths[k] < least[k] ? least[k] : widths[k] - std::max(0.0, widths[k] - keep) * given;
        }
    } else if (wanted > 0.0 && tight.size() < n) {
        for (size_t k = 0; k < n; ++k)
            held[k] = lower(k) * total / wanted;
    } else if (wanted > 0.0) {
        // Each bar gives up first the air between its notes, then what its least share keeps above
        // its notes just meeting: no bar's ink meets while the line holds them all so.
        const auto meeting = [&](size_t k) { return std::min(tight[k], least[k]); };
        const auto shared = [&](size_t k) { return std::max(meeting(k), floor[k]); };
        double sumShared = 0.0;
        double sumMeeting = 0.0;
        for (size_t k = 0; k < n; ++k) {
            sumShared += shared(k);
            sumMeeting += meeting(k);
        }
        const auto between = [&](double total_, double from, double to, auto low, auto high) {
            const double f = to > from ? (total_ - from) / (to - from) : 0.0;
            for (size_t k = 0; k < n; ++k)
                held[k] = low(k) + f * (high(k) - low(k));
        };
        if (sumShared < total)
            between(total, sumShared, wanted, shared, lower);
        else if (sumMeeting < total)
            between(total, sumMeeting, sumShared, meeting, shared);
        else if (sumMeeting > 0.0) {
            // Where notes start at several places, a bar keeps as much of its least share as holds
            // them just meeting: sharing the shortfall out in proportion would put one chord's signs on
            // the heads beside them for the sake of bars whose notes meet anyway. The other bars take
            // the shortfall in proportion, as long as a bar is not brought below what it keeps so.
            const auto guard = [&](size_t k) {
                return k < several.size() && several[k] ? std::min({meeting(k), floor[k], widths[k]}) : 0.0;
            };
            std::vector<bool> kept(n, false);
            double part = total / sumMeeting;
            for (bool more = true; more;) {
                more = false;
                double keeping = 0.0;
                double sharing = 0.0;
                for (size_t k = 0; k < n; ++k)
                    (kept[k] ? keeping : sharing) += kept[k] ? guard(k) : meeting(k);
                if (!(sharing > 0.0) || !(keeping < total)) {
                    // Nothing left to take the shortfall: every bar shares it after all.
                    kept.assign(n, false);
                    part = total / sumMeeting;
                    break;
                }
                part = (total - keeping) / sharing;
                for (size_t k = 0; k < n; ++k)
                    if (!kept[k] && guard(k) > meeting(k) * part) {
                        kept[k] = true;
                        more = true;
                    }
            }
            for (size_t k = 0; k < n; ++k)
                held[k] = kept[k] ? guard(k) : meeting(k) * part;
        }
    }
    return held;
}
