/*
 * Holds the small rules that the stages of a note row share: guards that turn unusable bar lengths
 * and beat units into drawable ones, the room a time signature takes, and the reading of tuplet
 * members. The length formulas take their ratio from tupletRatioOf, where 0 stands for no tuplet.
 */
#include "sheet/engrave/notes_row.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdlib>

double timeSigDigitSize(double scale)
{
    return 14.045454545454545 * scale;
}

double timeSigInsetFor(std::optional<TimeSigDisplay> timeSig, double scale)
{
    if (!timeSig)
        return 0.0;
    // Widened before abs, because the absolute value of the smallest int does not fit an int.
    const auto digits = [](int v) { return int(QString::number(std::abs(static_cast<long long>(v))).size()); };
    // The digits, and room after them before the first note: its head and signs reach left of the
    // note's place.
    return std::max(digits(timeSig->num), digits(timeSig->den)) * 0.5 * timeSigDigitSize(scale) + 6.0 * scale;
}

double engravedBarBeats(double barBeats)
{
    if (!std::isfinite(barBeats) || !(barBeats > 0.0))
        return 4.0;
    return std::min(barBeats, kMaxEngravedBarBeats);
}

double engravedBeatUnit(double beatUnit)
{
    return std::isfinite(beatUnit) && beatUnit > 0.0 ? beatUnit : 1.0;
}

Note restNote(double start, double length)
{
    Note n;
    n.startBeat = start;
    n.lengthBeats = length;
    n.isRest = true;
    return n;
}

int tupletRatioOf(const Note& note)
{
    return note.tupletRatio && *note.tupletRatio >= 2 ? *note.tupletRatio : 0;
}

std::optional<int> tripletSlotOf(const Note& note)
{
    if (tupletRatioOf(note) != 3 || !note.tupletIndex || *note.tupletIndex < 0 || *note.tupletIndex > 2)
        return std::nullopt;
    return note.tupletIndex;
}

double comparisonValue(const Note& note)
{
    const int r = tupletRatioOf(note);
    // A triplet member written as 0.5 compares as 0.75.
    return r >= 2 ? note.lengthBeats * r / (r - 1) : note.lengthBeats;
}

double spanBeats(const Note& note)
{
    const int r = tupletRatioOf(note);
    // A triplet member written as 0.5 takes 1/3 beat.
    return r >= 2 ? note.lengthBeats * 2.0 / r : note.lengthBeats;
}
