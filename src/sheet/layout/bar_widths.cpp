#include "sheet/layout/bar_widths.h"
#include "sheet/engrave/sheet_common.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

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
    std::unordered_set<long long> onsets;
    const auto add = [&](double start) {
        // A damaged file may carry a start that is no number; it takes no room.
        if (std::isfinite(start) && std::abs(start) < 1e12)
            onsets.insert(std::llround(start * 1000.0));
    };
    if (!bar.notes.empty()) {
        for (const Note& n : bar.notes)
            if (n.startBeat < barLength - kEps)
                add(n.startBeat);
    } else {
        for (const ChordBar& c : bar.chordBars)
            add(c.startBeat);
    }
    return double(onsets.size()) + 2.0;
}

std::vector<double> computeSlotWidths(const BarWidthLine& line, const std::vector<int>& heads, double width)
{
    const size_t n = heads.size();
    if (n == 0 || line.slotsInLine <= 0 || !std::isfinite(width) || !(width > 0.0))
        return std::vector<double>(n, 0.0);
    const double x = width * std::clamp(double(n) / double(line.slotsInLine), 0.0, 1.0);

    std::vector<double> len(n);
    double sum = 0.0;
    for (size_t k = 0; k < n; ++k) {
        len[k] = lengthAt(line, heads[k]);
        sum += len[k];
    }
    std::vector<double> base(n);
    for (size_t k = 0; k < n; ++k)
        base[k] = sum > 0.0 ? len[k] * x / sum : x / double(n);
    if (!line.showsNotes && !line.hasStaff)
        return base;

    const int barCount = int(line.bars.size());
    std::vector<double> demand(n);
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
        return base;

    std::vector<double> lo(n), hi(n), g(n);
    for (size_t k = 0; k < n; ++k) {
        lo[k] = 0.72 * base[k];
        hi[k] = 1.45 * base[k];
        g[k] = base[k] + (demand[k] * x / total - base[k]) * 0.45;
    }
    for (int pass = 0; pass < 6; ++pass) {
        double clamped = 0.0;
        std::vector<size_t> free;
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
