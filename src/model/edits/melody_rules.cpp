/*
 * Works out what melody and chord edits do to a bar's contents, and where the cursor may stand and
 * move. The functions keep no state: each takes notes, chords, bars or a song and returns a new
 * value, so the caller stores the result. Beats are doubles compared with a small tolerance, and a
 * leftover piece must reach a minimum length to survive.
 */
#include "model/edits/melody_rules.h"

#include "model/bar_timing.h"
#include "model/beat_tolerance.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace {

// A piece of an overlapped note, or of a chord cut at a barline, survives at this length.
constexpr double kMinPiece = 0.2499;
// Stops are quantised to this.
constexpr double kStopsPerBeat = 96.0;
// However small the grid or long the bar, the cursor's stops stay a list one can walk.
constexpr int kMaxGridStops = 4096;

double noteEnd(const Note& n) { return n.startBeat + n.lengthBeats; }

// The beat of slot 0 of the note's triplet.
double tupletGroupStart(const Note& n) { return n.startBeat - n.tupletIndex.value_or(0) * n.lengthBeats; }

// Rounding to a common raster makes beats that differ only by floating-point error exactly equal,
// which the duplicate removal in cursorStopsOf relies on.
double quantisedStop(double beat) { return std::round(beat * kStopsPerBeat) / kStopsPerBeat; }

}  // namespace

// Places x and makes room for it. A plain note reaching beyond x on both sides is split: x at 1 to
// 2 over a note at 0 to 4 leaves 0 to 1 and 2 to 4. The result is sorted by start, and
// placedIndex, which may be null, receives x's position in it.
std::vector<Note> notesWithOverlapCut(const std::vector<Note>& notes, const Note& x, int* placedIndex)
{
    const double s = x.startBeat;
    const double e = noteEnd(x);
    const auto overlaps = [s, e](const Note& n) { return noteEnd(n) > s + kEps && n.startBeat < e - kEps; };

    // A triplet that the new note touches goes as a whole, unless the new note is one of its slots.
    std::vector<double> condemned;
    // The groups are gathered before any note is copied, because an early slot may lie outside x
    // and would otherwise be kept while its later slots go.
    for (const Note& n : notes) {
        if (!n.tupletRatio || !overlaps(n))
            continue;
        const bool ownGroup = x.tupletRatio == n.tupletRatio && same(tupletGroupStart(x), tupletGroupStart(n));
        if (!ownGroup)
            condemned.push_back(tupletGroupStart(n));
    }
    const auto inCondemnedGroup = [&condemned](const Note& n) {
        return std::any_of(condemned.begin(), condemned.end(),
                           [&n](double g) { return same(tupletGroupStart(n), g); });
    };

    std::vector<Note> out;
    out.reserve(notes.size() + 2);
    for (const Note& n : notes) {
        if (n.tupletRatio && inCondemnedGroup(n))
            continue;
        // A plain note with the same start is replaced whole, even when it is longer than x: a
        // 4-beat note under a new 1-beat note leaves no remainder at 1 to 4.
        if (!n.tupletRatio && same(n.startBeat, s))
            continue;
        if (!overlaps(n)) {
            out.push_back(n);
            continue;
        }
        if (n.startBeat >= s - kEps && noteEnd(n) <= e + kEps)
            continue;
        if (n.tupletRatio)
            continue;  // a slot of the new note's own triplet, overwritten
        if (n.startBeat < s - kEps && s - n.startBeat >= kMinPiece)
            out.push_back(n.copyWith({.lengthBeats = s - n.startBeat}));
        if (noteEnd(n) > e + kEps && noteEnd(n) - e >= kMinPiece)
            out.push_back(n.copyWith({.startBeat = e, .lengthBeats = noteEnd(n) - e}));
    }
    out.push_back(x);
    const size_t placed = out.size() - 1;
    std::vector<size_t> order(out.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Sorting indices instead of notes lets x be found again afterwards, whatever equal notes
    // surround it.
    std::stable_sort(order.begin(), order.end(),
                     [&out](size_t a, size_t b) { return out[a].startBeat < out[b].startBeat; });
    std::vector<Note> sorted;
    sorted.reserve(out.size());
    for (size_t k = 0; k < order.size(); ++k) {
        sorted.push_back(out[order[k]]);
        if (order[k] == placed && placedIndex)
            *placedIndex = static_cast<int>(k);
    }
    return sorted;
}

// Frees the first tailBeats beats of a bar. With a tail of 1, a chord at 0 to 4 becomes 1 to 4,
// one at 0 to 1 goes, and one starting at 1 stays as it is.
std::vector<ChordBar> chordBarsAfterCrossBarCut(const std::vector<ChordBar>& chords, double tailBeats)
{
    std::vector<ChordBar> out;
    out.reserve(chords.size());
    for (const ChordBar& c : chords) {
        if (c.startBeat >= tailBeats - kEps) {
            out.push_back(c);
            continue;
        }
        const double end = c.startBeat + c.lengthBeats;
        if (end <= tailBeats + kEps)
            continue;
        if (end - tailBeats < kMinPiece)
            continue;
        out.push_back(c.copyWith({.startBeat = tailBeats, .lengthBeats = end - tailBeats}));
    }
    return out;
}

// The span is counted in beats from the start of the song, and a note is judged by its start
// alone: one that begins before the span and sounds into it stays. With 4-beat bars and a span of
// 4 to 6, the second bar loses its notes at 0 and 1.5 but keeps the one at 2.
std::vector<BarPtr> barsWithManualNotesClearedInSpan(const Song& song, std::vector<BarPtr> bars, double from,
                                                     double to)
{
    constexpr double kSpanTolerance = 1e-6;
    if (to <= from + kSpanTolerance)
        return bars;
    // Bar lengths are read from a song holding the bars passed in, which may differ from the
    // song's own.
    Song timing = song;
    timing.bars = bars;
    double barStart = 0.0;
    for (int i = 0; i < barCount(timing); ++i) {
        const double length = barLengthInBeatsAt(timing, i);
        const double barEnd = barStart + length;
        const std::vector<Note>& notes = bars[static_cast<size_t>(i)]->notes;
        if (barEnd > from && barStart < to && !notes.empty()) {
            std::vector<Note> kept;
            kept.reserve(notes.size());
            for (const Note& n : notes) {
                const double at = barStart + n.startBeat;
                if (!(at >= from - kSpanTolerance && at < to - kSpanTolerance))
                    kept.push_back(n);
            }
            // A bar that loses nothing keeps its pointer and so stays shared.
            if (kept.size() != notes.size())
                bars[static_cast<size_t>(i)] = bars[static_cast<size_t>(i)]->copyShared({.notes = std::move(kept)});
        }
        if (barStart >= to)
            break;
        barStart = barEnd;
    }
    return bars;
}

// Walks outwards from the note while the neighbours carry the expected slot numbers, so adjacent
// triplets stay apart: in slots 0 1 2 0 1 2, index 4 gives 3, 4, 5. An incomplete group yields
// just its unbroken run, in ascending order.
std::vector<int> collectTupletGroupIndices(const std::vector<Note>& notes, int index)
{
    if (index < 0 || index >= static_cast<int>(notes.size()))
        return {};
    const Note& note = notes[static_cast<size_t>(index)];
    if (!note.tupletRatio)
        return {index};
    const int ratio = *note.tupletRatio;
    const int slot = note.tupletIndex.value_or(0);
    const auto member = [&notes, ratio](int i, int expected) {
        const Note& n = notes[static_cast<size_t>(i)];
        return n.tupletRatio == ratio && n.tupletIndex.value_or(0) == expected;
    };
    std::vector<int> group{index};
    for (int i = index - 1, expected = slot - 1; i >= 0 && expected >= 0 && member(i, expected); --i, --expected)
        group.insert(group.begin(), i);
    for (int i = index + 1, expected = slot + 1;
         expected < ratio && i < static_cast<int>(notes.size()) && member(i, expected); ++i, ++expected)
        group.push_back(i);
    return group;
}

// Merges grid steps and note starts, with 0 always present. Grid 0.5 in a 2-beat bar with a note
// at 4/3 gives 0, 0.5, 1, 4/3, 1.5.
std::vector<double> cursorStopsOf(const std::vector<Note>& notes, double grid, double barBeats)
{
    std::vector<double> stops{0.0};
    if (std::isfinite(grid) && grid > 0.0 && std::isfinite(barBeats)) {
        for (int i = 1; i < kMaxGridStops; ++i) {
            // Multiplying instead of adding up keeps rounding errors from growing along the bar.
            const double at = i * grid;
            if (!(at < barBeats - kEps))
                break;
            stops.push_back(quantisedStop(at));
        }
    }
    for (const Note& n : notes)
        if (n.startBeat >= -kEps && n.startBeat < barBeats - kEps)
            stops.push_back(quantisedStop(n.startBeat));
    std::sort(stops.begin(), stops.end());
    stops.erase(std::unique(stops.begin(), stops.end()), stops.end());
    return stops;
}

// A bar's own setting wins; the global one counts only when the bar inherits.
bool barIsEffectiveModeB(const Song& song, int bar, SongModus globalModus)
{
    if (!inSong(song, bar))
        return false;
    const BarModus modus = barAtIndex(song, bar).modus;
    return modus == BarModus::modeB || (modus == BarModus::inheritFromGlobal && globalModus == SongModus::modeB);
}

// Reaching the bar's end goes to beat 0 of the next bar that is not hidden, dropping any excess:
// 3.5 plus 1 in a 4-beat bar lands on 0, not 0.5. Without such a bar the cursor stops just before
// the end. A negative step stops at 0 and does not enter the bar before.
std::pair<int, double> stepCursorAdvance(const Song& song, int bar, double step, double beat)
{
    const double length = barLengthInBeatsAt(song, bar);
    const double target = beat + step;
    if (target >= length - kEps)
        for (int b = bar + 1; b < barCount(song); ++b)
            if (!barAtIndex(song, b).hidden)
                return {b, 0.0};
    // A bar shorter than the tolerance leaves only its start.
    return {bar, std::clamp(target, 0.0, std::max(0.0, length - kEps))};
}

double dotToggledLength(double length)
{
    static constexpr std::array<double, 5> kPlainValues{4.0, 2.0, 1.0, 0.5, 0.25};
    // Dotted values must be recognised first, or 1.5 would grow to 2.25 instead of returning to 1.
    const bool dotted = std::any_of(kPlainValues.begin(), kPlainValues.end(),
                                    [length](double u) { return std::abs(length - 1.5 * u) < 1e-6; });
    if (dotted)
        return length / 1.5;
    if (length >= 0.499999)
        return length * 1.5;
    return length;
}

QString naturalLetter(int pitchClass)
{
    // The second modulo brings negative input into 0 to 11: -1 becomes 11, a B.
    switch (((pitchClass % 12) + 12) % 12) {
    case 0: return QStringLiteral("C");
    case 2: return QStringLiteral("D");
    case 4: return QStringLiteral("E");
    case 5: return QStringLiteral("F");
    case 7: return QStringLiteral("G");
    case 9: return QStringLiteral("A");
    case 11: return QStringLiteral("B");
    default: return QStringLiteral("?");
    }
}

// Cycles from none to 1, -1, 0 and back to 1; it does not return to none.
int nextForcedAccidental(std::optional<int> current)
{
    if (!current)
        return 1;
    switch (*current) {
    case 1: return -1;
    case -1: return 0;
    default: return 1;
    }
}
