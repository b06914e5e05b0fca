#include "sheet/layout/bar_widths.h"
#include "sheet/engrave/sheet_common.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {


bool isRepeatEndSide(Barline b)
{
    return b == Barline::repeatEnd || b == Barline::repeatBoth;
}

double lengthAt(const BarWidthLine& line, int i)
{
    return i >= 0 && size_t(i) < line.barLengths.size() ? line.barLengths[size_t(i)] : 4.0;
}

int spanAt(const BarWidthLine& line, int i)
{
    return i >= 0 && size_t(i) < line.slotSpans.size() ? line.slotSpans[size_t(i)] : 1;
}

}  // namespace

double barDemand(const Bar& bar, double barLength)
{
    // A bar holds a handful of onsets: they are gathered on the stack, and only a bar with more than
    // fit there takes memory from the heap. The whole sheet's layout asks this of every bar.
    constexpr size_t kOnStack = 64;
    std::array<long long, kOnStack> onStack;
    std::vector<long long> onHeap;
    size_t count = 0;
    const auto add = [&](double start) {
        // A damaged file may carry a start that is no number; it takes no room.
        if (!std::isfinite(start) || !(std::abs(start) < 1e12))
            return;
        const long long onset = std::llround(start * 1000.0);
        if (count < kOnStack && onHeap.empty()) {
            onStack[count++] = onset;
            return;
        }
        if (onHeap.empty())
            onHeap.assign(onStack.begin(), onStack.begin() + std::ptrdiff_t(count));
        onHeap.push_back(onset);
        ++count;
    };
    if (!bar.notes.empty()) {
        for (const Note& n : bar.notes)
            if (n.startBeat < barLength - kEps)
                add(n.startBeat);
    } else {
        for (const ChordBar& c : bar.chordBars)
            add(c.startBeat);
    }
    long long* const first = onHeap.empty() ? onStack.data() : onHeap.data();
    std::sort(first, first + count);
    const auto distinct = std::unique(first, first + count) - first;
    return double(distinct) + 2.0;
}

std::vector<double> computeSlotWidths(const BarWidthLine& line, const std::vector<int>& heads, double width)
{
    const size_t n = heads.size();
    if (n == 0 || line.slotsInLine <= 0 || !std::isfinite(width) || !(width > 0.0))
        return std::vector<double>(n, 0.0);
    const double x = width * std::clamp(double(n) / double(line.slotsInLine), 0.0, 1.0);

    // The per-slot figures worked with share one block: every line of the sheet comes through here.
    std::vector<double> scratch(4 * n);
    double* const len = scratch.data();
    double* const base = len + n;
    double* const lo = base + n;
    double* const hi = lo + n;
    double sum = 0.0;
    for (size_t k = 0; k < n; ++k) {
        len[k] = lengthAt(line, heads[k]);
        sum += len[k];
    }
    for (size_t k = 0; k < n; ++k)
        base[k] = sum > 0.0 ? len[k] * x / sum : x / double(n);
    if (!line.showsNotes && !line.hasStaff)
        return std::vector<double>(base, base + n);

    const int barCount = int(line.bars.size());
    // The demands take the lengths' place: those are not read again.
    double* const demand = len;
    double total = 0.0;
    for (size_t k = 0; k < n; ++k) {
        const int j = heads[k];
        double d = j >= 0 && j < barCount ? barDemand(*line.bars[size_t(j)], lengthAt(line, j)) : 2.0;
        const int last = std::min(j + std::max(spanAt(line, j), 1) - 1, barCount - 1);
        if (last >= 0 && isRepeatEndSide(line.bars[size_t(last)]->endBarline))
            d += 1.5;
        const std::optional<Barline> inFront =
            j == 0 ? line.leadingBarline
                   : (j - 1 >= 0 && j - 1 < barCount ? std::optional(line.bars[size_t(j - 1)]->endBarline)
                                                     : std::nullopt);
        if (isRepeatStartSide(inFront) || (j == 0 && barCount > 0 && line.bars[0]->leadingRepeat))
            d += 1.5;
        demand[k] = d;
        total += d;
    }
    if (!(total > 0.0))
        return std::vector<double>(base, base + n);

    std::vector<double> g(n);
    for (size_t k = 0; k < n; ++k) {
        lo[k] = 0.72 * base[k];
        hi[k] = 1.45 * base[k];
        g[k] = base[k] + (demand[k] * x / total - base[k]) * 0.45;
    }
    std::vector<size_t> free;
    free.reserve(n);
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
    for (double v : g)
        used += v;
    const double rest = x - used;
    if (rest != 0.0) {
        size_t widest = 0;
        for (size_t k = 1; k < n; ++k)
            if (g[k] > g[widest])
                widest = k;
        g[widest] += rest;
    }
    return g;
}

std::vector<double> computeBarWidths(const BarWidthLine& line, double width)
{
    std::vector<int> heads;
    for (int i = 0; i < int(line.bars.size()); ++i)
        if (spanAt(line, i) != 0)
            heads.push_back(i);
    const std::vector<double> w = computeSlotWidths(line, heads, width);
    std::vector<double> result(line.bars.size(), 0.0);
    for (size_t k = 0; k < heads.size() && k < w.size(); ++k)
        result[size_t(heads[k])] = w[k];
    return result;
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
