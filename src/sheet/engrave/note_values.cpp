/*
 * Compares a length with the table of standard note values, to within kEps, and picks a value from
 * it: the nearest one that fits a grid, or the largest one not above the length. The searches rely
 * on the table running from largest to smallest.
 */
#include "sheet/engrave/note_values.h"
#include "sheet/engrave/sheet_common.h"

#include <algorithm>
#include <cmath>
#include <vector>

bool isStandardValue(double length)
{
    return std::any_of(kStandardNoteValues.begin(), kStandardNoteValues.end(),
                       [length](double v) { return same(length, v); });
}

double snapToStandardNoteValue(double value, double maxValue, double gridStep)
{
    std::vector<double> candidates;
    for (double v : kStandardNoteValues) {
        if (v > maxValue + kEps)
            continue;
        // A candidate must be a whole number of grid steps: with a step of 0.5, 1.5 gives 3 and
        // stays, 0.75 gives 1.5 and drops out.
        const double multiple = v / gridStep;
        if (std::isfinite(multiple) && std::abs(multiple - std::round(multiple)) < kEps)
            candidates.push_back(v);
    }
    if (candidates.empty())
        return gridStep;
    if (value <= candidates.back() + kEps)
        return candidates.back();
    if (value >= candidates.front() - kEps)
        return candidates.front();
    double best = candidates.front();
    for (double c : candidates)
        if (std::abs(c - value) < std::abs(best - value))
            best = c;  // on equal distance the larger one, met first, stays
    return best;
}

double floorToStandardNoteValue(double value)
{
    if (value < 0.25 - kEps || std::isnan(value))
        return 0.0625;
    for (double v : kStandardNoteValues)
        if (v <= value + kEps)
            return v;
    return 0.0625;
}
