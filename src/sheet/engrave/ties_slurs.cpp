#include "sheet/engrave/ties_slurs.h"

#include "model/beat_tolerance.h"
#include "model/chord_tones.h"
#include "sheet/engrave/sheet_common.h"
#include "model/staff_pitch.h"
#include "sheet/engrave/accidental_columns.h"
#include "sheet/engrave/note_room.h"
#include "sheet/engrave/rhythm_spelling.h"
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

namespace {

// The note whose glyph draws a note of a chord, or −1 for a note on its own.
int chordGlyphOf(const BowInput& in, size_t i)
{
    if (!in.positions || !in.modeB || i >= in.positions->notes.size())
        return -1;
    const NoteOnStaff& note = in.positions->notes[i];
    if (note.headOf >= 0)
        return note.headOf;
    return note.chordOffsets.empty() ? -1 : int(i);
}

// A tie of a chord's note runs beside its heads, from right of the chord's ink at its height (its
// stem, the heads set aside beside it, the dots) to left of the next chord's (its signs too), at the
// note's own height; the upper half of the chord's ties bulge up, the lower half down, the middle one
// away from the stem.
Tie chordTie(const BowInput& in, size_t i, int chord, int next)
{
    const auto& notes = *in.notes;
    const StaffPositions& positions = *in.positions;
    const double s = in.scale;
    const int glyph = chord >= 0 ? chord : int(i);
    const int nextGlyph = next >= 0 ? next : int(i + 1);
    const auto reach = [&](int k) { return in.glyphReach && size_t(k) < in.glyphReach->size() ? (*in.glyphReach)[size_t(k)] : InkReach{}; };
    const std::optional<int> mine = positions.drawnStep(int(i));
    const auto clearance = [&](int k, std::optional<int> step, bool ahead) {
        const NoteOnStaff& written = positions.notes[size_t(k)];
        if (written.chordOffsets.empty())
            return ahead ? reach(k).right : reach(k).left;
        const InkReach beside = chordReachBesideTie(
            notes[size_t(k)].note.lengthBeats, written.accidental, written.chordOffsets, written.chordAccidentals,
            headsMovedAside(written.headDisplaced, &written.chordDisplaced),
            besideHeadSetAside(written, positions.steps[size_t(k)], step), stemDownAt(in, size_t(k)), in.noteStyle, s);
        return ahead ? beside.right : beside.left;
    };
    const double from = headX(in, i) + clearance(glyph, mine, true) + s - 2.0 * s;
    const double to = headX(in, i + 1) - clearance(nextGlyph, positions.drawnStep(int(i + 1)), false) - s + 2.0 * s;
    int above = 0;
    int below = 0;
    for (size_t k = 0; k < notes.size(); ++k) {
        if (chordGlyphOf(in, k) != glyph || !mine)
            continue;
        const std::optional<int> other = positions.drawnStep(int(k));
        if (other && *other > *mine)
            ++above;
        else if (other && *other < *mine)
            ++below;
    }
    // Never one tie bulging up under one bulging down: the two would meet between their heads.
    const bool up = above == below ? stemDownAt(in, size_t(glyph)) : above < below;
    return Tie{from, up, to, headY(in, i)};
}

// The ties between the pieces of a chord sounding on into the bar, written as those of a chord of
// the bar: beside each head, from right of one piece's ink to left of the next's, the upper half
// bulging up and the lower half down; a lone note's, and the one on mode A's line, on the side away
// from its stem.
std::vector<Tie> continuationTies(const NotesRow& row, const NoteRowContext& context, const RowMeasures& m,
                                  const SpelledRow& spelled, const RowStaff& staff)
{
    std::vector<Tie> ties;
    const std::vector<NotePiece>& pieces = spelled.continuation;
    if (pieces.size() < 2)
        return ties;
    const ContinuationOnStaff& cont = staff.continuation;
    const double s = m.scale;
    const double stepPx = kStaffStepPx * s;
    const auto headX = [&](const NotePiece& p) {
        return m.spacing.effBeat(p.start) * m.pxPerBeat + m.insets.left + kHeadCentreOffset + continuationShiftOf(staff, p);
    };
    const bool onStaff = row.modeB && cont.step;
    std::vector<int> offsets{0};
    offsets.insert(offsets.end(), cont.chordOffsets.begin(), cont.chordOffsets.end());
    for (size_t k = 0; k + 1 < pieces.size(); ++k) {
        const double from = headX(pieces[k]);
        const double to = headX(pieces[k + 1]);
        if (!onStaff || cont.chordOffsets.empty()) {
            const bool down = onStaff && cont.stemDown;
            const double y = (onStaff ? m.lineY - *cont.step * stepPx : m.lineY) + tieShift(down, s);
            ties.push_back({from, down, to, y});
            continue;
        }
        const auto clearance = [&](size_t piece, int step, bool ahead) {
            const InkReach beside = chordReachBesideTie(
                pieces[piece].length, cont.accidental, cont.chordOffsets, cont.chordAccidentals,
                headsMovedAside(cont.headDisplaced, &cont.chordDisplaced), besideHeadSetAside(cont, cont.step, step),
                cont.stemDown, context.noteStyle, s);
            return ahead ? beside.right : beside.left;
        };
        for (const int o : offsets) {
            const auto above = std::count_if(offsets.begin(), offsets.end(), [o](int x) { return x > o; });
            const auto below = std::count_if(offsets.begin(), offsets.end(), [o](int x) { return x < o; });
            const bool up = above == below ? cont.stemDown : above < below;
            const double y = m.lineY - (*cont.step + o) * stepPx;
            ties.push_back({from + clearance(k, *cont.step + o, true) - s, up,
                            to - clearance(k + 1, *cont.step + o, false) + s, y});
        }
    }
    return ties;
}

}  // namespace

std::vector<Tie> computeIntraBarTies(const BowInput& in)
{
    std::vector<Tie> ties;
    const auto& notes = *in.notes;
    for (size_t i = 0; i + 1 < notes.size(); ++i) {
        if (!notes[i].tieToNext || notes[i].note.isRest || notes[i + 1].note.isRest ||
            (in.hidden && ((*in.hidden)[i] || (*in.hidden)[i + 1])))
            continue;
        const int chord = chordGlyphOf(in, i);
        const int next = chordGlyphOf(in, i + 1);
        if (chord >= 0 || next >= 0) {
            ties.push_back(chordTie(in, i, chord, next));
            continue;
        }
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
    // A short tie is flatter, so that ties of a chord's neighbouring notes keep apart at their ends.
    const double depth = std::min(16.0 * scale, 0.75 * (x1 - x0));
    return BowShape{{x0, y0}, {x1, y0}, {mid, y0 + f * depth}, {mid, y0 + f * depth * 0.8}};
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

RowBows bowRow(const NotesRow& row, const NoteRowContext& context, const RowMeasures& m, const SpelledRow& spelled,
               const RowStaff& staff)
{
    const std::vector<ResolvedNote>& notes = spelled.notes;
    RowBows bows;
    BowInput in;
    in.notes = &notes;
    in.renderedSteps = &staff.positions.renderedSteps;
    std::vector<bool> stemsDown(notes.size(), false);
    for (size_t i = 0; i < notes.size() && i < staff.positions.notes.size(); ++i)
        stemsDown[i] = staff.positions.notes[i].stemDown;
    in.stemsDown = &stemsDown;
    std::vector<bool> hidden(notes.size(), false);
    if (!row.modeB)
        for (size_t i = 0; i < notes.size() && i < staff.positions.notes.size(); ++i)
            hidden[i] = staff.positions.notes[i].merged;
    in.hidden = &hidden;
    const std::vector<InkReach> reach = row.modeB ? noteInkReach(row, context, m, notes, staff) : std::vector<InkReach>{};
    in.positions = &staff.positions;
    in.glyphReach = &reach;
    in.xShift = &staff.xShift;
    in.noteStyle = context.noteStyle;
    in.modeB = row.modeB;
    in.scale = m.scale;
    in.left = m.insets.left;
    in.lineY = m.lineY;
    in.pxPerBeat = m.pxPerBeat;
    in.spacing = &m.spacing;
    appendBowShapes(bows.inBar, computeIntraBarTies(in), computeIntraBarSlurs(in), m.scale);
    appendBowShapes(bows.inBar, continuationTies(row, context, m, spelled, staff), {}, m.scale);
    if (row.showNotation && row.bar->notes.empty()) {
        const AutoChordBows chordBows = computeAutoChordBows(row, m.insets.left, m.lineY, m.pxPerBeat, &m.spacing);
        appendBowShapes(bows.chordBows, chordBows.ties, chordBows.slurs, m.scale);
    }
    return bows;
}
