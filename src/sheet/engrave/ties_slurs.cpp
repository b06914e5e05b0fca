#include "sheet/engrave/ties_slurs.h"

#include "model/beat_tolerance.h"
#include "model/chord_tones.h"
#include "sheet/engrave/sheet_common.h"
#include "model/staff_pitch.h"
#include "sheet/engrave/row_measures.h"
#include "sheet/engrave/staff_metrics.h"
#include "sheet/engrave/staff_positions.h"
#include "sheet/engrave/staff_steps.h"

#include <algorithm>
#include <cmath>

namespace {

const BeatSpacing& spacingOf(const BowInput& in)
{
    static const BeatSpacing linear;
    return in.spacing ? *in.spacing : linear;
}

double headX(const BowInput& in, size_t i)
{
    const double shift = in.xShift ? (*in.xShift)[i] : 0.0;
    return spacingOf(in).effBeat((*in.notes)[i].note.startBeat) * in.pxPerBeat + in.left + kHeadCentreOffset + shift;
}

double headY(const BowInput& in, size_t i)
{
    if (!in.modeB)
        return in.lineY;
    const Note& n = (*in.notes)[i].note;
    if (!n.pitchMidi)
        return in.lineY + kStaffStepPx * in.scale;
    return in.lineY - (*in.renderedSteps)[i] * kStaffStepPx * in.scale;
}

bool stemDownAt(const BowInput& in, size_t i)
{
    if (!in.modeB)
        return false;
    return in.stemsDown ? (*in.stemsDown)[i] : (*in.renderedSteps)[i] >= 0;
}

// How far from its heads a tie begins: on the side away from the stems, so that it runs clear of
// the stems and the dots beside the heads (above them where the stems point down, below them else,
// as on mode A's single line).
double tieShift(bool stemDown, double scale)
{
    return (stemDown ? -kStaffStepPx : kStaffStepPx) * scale;
}

bool drawsBows(const ChordBar& chord)
{
    return !chord.chord.isEmpty() && !chord.isNoChord() && !chord.isSlash();
}

}  // namespace

std::vector<Tie> computeIntraBarTies(const BowInput& in)
{
    std::vector<Tie> ties;
    const auto& notes = *in.notes;
    for (size_t i = 0; i + 1 < notes.size(); ++i) {
        if (!notes[i].tieToNext || notes[i].note.isRest || notes[i + 1].note.isRest)
            continue;
        const bool down = stemDownAt(in, i);
        const double shift = tieShift(down, in.scale);
        const double y1 = headY(in, i) + shift;
        const double y2 = headY(in, i + 1) + shift;
        double target = headX(in, i + 1);
        // A tie under the heads meets the stem of the second note where a beam turns it down, at the
        // left edge of its head: it ends clear of that stem.
        if (!down && stemDownAt(in, i + 1) && isShorterThanWholeNote(notes[i + 1].note.lengthBeats))
            target = std::min(target, tieEndBeforeStem(target, in.noteStyle, in.scale) + 2.0 * in.scale);
        ties.push_back({headX(in, i), down, target, down ? std::min(y1, y2) : std::max(y1, y2)});
    }
    return ties;
}

std::vector<Slur> computeIntraBarSlurs(const BowInput& in)
{
    std::vector<Slur> slurs;
    const auto& notes = *in.notes;
    for (size_t i = 0; i + 1 < notes.size(); ++i) {
        if (notes[i].note.bowToNext != BowToNext::slur || notes[i].note.isRest || notes[i + 1].note.isRest)
            continue;
        const bool down = stemDownAt(in, i);
        const double offset = (down ? -kStaffStepPx : kStaffStepPx) * in.scale;
        slurs.push_back({headX(in, i), headY(in, i) + offset, headX(in, i + 1), headY(in, i + 1) + offset, down});
    }
    return slurs;
}

AutoChordBows computeAutoChordBows(const NotesRow& row, double left, double lineY, double pxPerBeat,
                                   const BeatSpacing* spacing)
{
    AutoChordBows bows;
    const BeatSpacing& beats = spacing ? *spacing : row.spacing;
    const auto& chords = row.bar->chordBars;
    const double s = row.scale;
    const double lift = -8.5 * s;
    const auto x = [&](const ChordBar& c) { return beats.effBeat(c.startBeat) * pxPerBeat + left + kHeadCentreOffset; };
    const auto stepOf = [&](int pitch) { return staffStepOf(pitch, row.clefStepOffset); };
    const auto yOf = [&](int pitch) { return row.modeB ? lineY - stepOf(pitch) * kStaffStepPx * s : lineY; };
    const auto spread = [&](int pitch) { return chordBowSpreadAdj(stepOf(pitch), s); };
    const auto stack = [&](size_t j) {
        const ChordVoicing voicing = j < row.chordVoicings.size() ? row.chordVoicings[j] : std::nullopt;
        return autoChordStackPitches(chords[j].chord, row.clefStepOffset, row.autoChordNotesMode, voicing);
    };
    const auto lowest = [](const std::vector<std::optional<int>>& pitches) {
        std::optional<int> low;
        for (const auto& p : pitches)
            if (p && (!low || *p < *low))
                low = p;
        return low;
    };

    for (size_t i = 0; i + 1 < chords.size(); ++i) {
        const ChordBar& a = chords[i];
        const ChordBar& b = chords[i + 1];
        if (a.bowToNext == BowToNext::none || !drawsBows(a) || !drawsBows(b))
            continue;
        const auto first = stack(i);
        const auto second = stack(i + 1);
        if (a.bowToNext == BowToNext::tie) {
            for (size_t j = 0; j < std::min(first.size(), second.size()); ++j) {
                if (!first[j] || !second[j])
                    continue;
                const double y = std::max(yOf(*first[j]), yOf(*second[j])) + lift + spread(*first[j]);
                bows.ties.push_back({x(a), false, x(b), y});
            }
        } else {
            const auto p = lowest(first);
            const auto q = lowest(second);
            if (p && q)
                bows.slurs.push_back({x(a), yOf(*p) + lift + spread(*p), x(b), yOf(*q) + lift + spread(*q), false});
        }
    }
    return bows;
}

double chordBowSpreadAdj(int n, double scale)
{
    return n * 4.5 * scale * 0.26;
}

std::optional<BowShape> tieShape(const Tie& tie, double scale)
{
    const double x0 = tie.sourceX + 2.0 * scale;
    const double x1 = tie.targetX - 2.0 * scale;
    if (x1 - x0 <= 0.0)
        return std::nullopt;
    const double f = tie.stemDown ? -1.0 : 1.0;
    const double y0 = tie.y + 3.0 * scale * f;
    const double mid = (x0 + x1) / 2.0;
    return BowShape{{x0, y0}, {x1, y0}, {mid, y0 + f * 16.0 * scale}, {mid, y0 + f * 12.8 * scale}};
}

double modeAInBarBowReach(double scale)
{
    // A tie between two heads on the line, far enough apart for its full curve: a slur between
    // them has the same shape. Its outer curve is deepest halfway, half-way to its control point.
    const std::optional<BowShape> tie = tieShape(Tie{0.0, false, 100.0 * scale, tieShift(false, scale)}, scale);
    return tie ? (tie->from.y() + tie->outer.y()) / 2.0 : 0.0;
}

std::optional<BowShape> slurShape(const Slur& slur, double scale)
{
    const bool aLeft = slur.aX <= slur.bX;
    const double lx = aLeft ? slur.aX : slur.bX;
    const double ly = aLeft ? slur.aY : slur.bY;
    const double rx = aLeft ? slur.bX : slur.aX;
    const double ry = aLeft ? slur.bY : slur.aY;
    const double x0 = lx + 2.0 * scale;
    const double x1 = rx - 2.0 * scale;
    if (x1 - x0 <= 0.0)
        return std::nullopt;
    const double f = slur.stemDown ? -1.0 : 1.0;
    const double g = 3.0 * scale * f;
    const double mid = (x0 + x1) / 2.0;
    const double midY = (ly + g + ry + g) / 2.0;
    return BowShape{{x0, ly + g}, {x1, ry + g}, {mid, midY + f * 16.0 * scale}, {mid, midY + f * 12.8 * scale}};
}

namespace {

void appendBowShapes(std::vector<BowShape>& out, const std::vector<Tie>& ties, const std::vector<Slur>& slurs,
                     double scale)
{
    for (const Tie& t : ties)
        if (const auto shape = tieShape(t, scale))
            out.push_back(*shape);
    for (const Slur& s : slurs)
        if (const auto shape = slurShape(s, scale))
            out.push_back(*shape);
}

}  // namespace

RowBows bowRow(const NotesRow& row, const NoteRowContext& context, const RowMeasures& m,
               const std::vector<ResolvedNote>& notes, const RowStaff& staff)
{
    RowBows bows;
    BowInput in;
    in.notes = &notes;
    in.renderedSteps = &staff.positions.renderedSteps;
    std::vector<bool> stemsDown(notes.size(), false);
    for (size_t i = 0; i < notes.size() && i < staff.positions.notes.size(); ++i)
        stemsDown[i] = staff.positions.notes[i].stemDown;
    in.stemsDown = &stemsDown;
    in.xShift = &staff.xShift;
    in.noteStyle = context.noteStyle;
    in.modeB = row.modeB;
    in.scale = m.scale;
    in.left = m.insets.left;
    in.lineY = m.lineY;
    in.pxPerBeat = m.pxPerBeat;
    in.spacing = &m.spacing;
    appendBowShapes(bows.inBar, computeIntraBarTies(in), computeIntraBarSlurs(in), m.scale);
    if (row.showNotation && row.bar->notes.empty()) {
        const AutoChordBows chordBows = computeAutoChordBows(row, m.insets.left, m.lineY, m.pxPerBeat, &m.spacing);
        appendBowShapes(bows.chordBows, chordBows.ties, chordBows.slurs, m.scale);
    }
    return bows;
}
