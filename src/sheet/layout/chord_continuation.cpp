/*
 * Walks a line's bars once from left to right, carrying the last bar that has chords and where its
 * last chord ends, counted from the current bar's start. Each bar first reads what was carried in
 * and only then puts its own last chord in its place, so a chord is never a continuation in its
 * own bar.
 */
#include "sheet/layout/chord_continuation.h"

#include "sheet/engrave/sheet_common.h"

#include <algorithm>
#include <cmath>

std::vector<std::optional<ChordContinuation>> continuationsInLine(const Song& song, int firstBar,
                                                                  std::span<const double> lengths, int source,
                                                                  double overhang)
{
    std::vector<std::optional<ChordContinuation>> out(lengths.size());
    // The last bar with chords before the bar, and where its last chord ends from the bar's start.
    double end = overhang;
    for (size_t i = 0; i < lengths.size(); ++i) {
        const int b = firstBar + int(i);
        const Bar& bar = *song.bars[size_t(b)];
        const double length = lengths[i];
        if (source >= 0) {
            // The gap runs to the earliest own start, wherever that chord stands in the list; a
            // bar without chords leaves its whole length open.
            double gap = length;
            if (!bar.chordBars.empty()) {
                gap = bar.chordBars.front().startBeat;
                for (const ChordBar& c : bar.chordBars)
                    gap = std::min(gap, c.startBeat);
            }
            const auto& chords = song.bars[size_t(source)]->chordBars;
            // Needs `source` to be a bar with at least one chord, as k would otherwise be −1.
            const int k = int(chords.size()) - 1;
            // A value that is no number from a damaged file reaches no further bar.
            if (std::isfinite(gap) && gap > kEps && std::isfinite(end) && end > kEps) {
                ChordContinuation c;
                c.chord = chords[size_t(k)];
                c.fitsGap = end <= gap + kEps;
                c.beats = std::min(gap, end);
                c.sourceBar = source;
                c.sourceChord = k;
                out[i] = std::move(c);
            }
        }
        if (!bar.chordBars.empty()) {
            const ChordBar& last = bar.chordBars.back();
            source = b;
            end = last.startBeat + last.lengthBeats;
        }
        // Done for bars without chords too, so one chord can cross several. In bars of 4 beats, a
        // chord from 2 lasting 9 ends at 11; the next two bars see 7 and 3 left and get 4 and 3
        // beats.
        end -= length;
    }
    return out;
}
