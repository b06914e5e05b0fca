#include "sheet/engrave/note_room.h"

#include "sheet/engrave/accidental_columns.h"
#include "sheet/engrave/beams.h"
#include "sheet/engrave/note_glyph.h"
#include "sheet/engrave/rhythm_spelling.h"
#include "sheet/engrave/row_measures.h"
#include "sheet/engrave/sheet_common.h"
#include "sheet/engrave/staff_metrics.h"
#include "sheet/engrave/staff_positions.h"

#include "model/staff_pitch.h"

#include <algorithm>
#include <span>
#include <vector>

namespace {

// Air between the ink of one note and what stands left of the next, at scale 1.
constexpr double kAirBeforeNote = 2.0;

// How far a glyph's ink reaches either side of where it stands: a note's from the left edge of its
// box at its beat, a rest's from the middle of its span, where it is drawn.
struct NoteInk {
    double beat = 0.0;
    double left = 0.0;
    double right = 0.0;
    // A flag stands high on its stem, beside no head, but a rest after it reaches as high: before a
    // rest a note takes its flag too.
    double flagRight = 0.0;
    bool rest = false;
    double end = 0.0;  // where a rest's span ends
};

// The glyph measured as the painter draws it. Its stem's side is decided later, with the beams: a
// head moved aside is taken to stand on both sides, a stem on the right.
NoteInk inkOf(double beat, double value, const AccidentalGlyph& accidental, std::span<const int> chordOffsets,
              std::span<const AccidentalGlyph> chordAccidentals, bool headsAside, double shift, NoteStyle style,
              double s)
{
    const double centre = kHeadCentreOffset + shift;
    const double e = headEdgeHalfW(style, s);
    const double head = headInkHalfWidth(style, s, value);
    const double aside = headsAside ? kHeadAsideShift * printHeadScale(style, s) : 0.0;
    NoteInk r;
    r.beat = beat;
    r.right = centre + head + aside;
    if (isShorterThanWholeNote(value))
        r.right = std::max(r.right, centre + e - 0.5 + 0.6 * s);
    if (isDottedNoteValue(value))
        r.right = std::max(r.right, centre + dotCentreFromHead(style, s) + dotInkHalfWidth(style, s));
    r.left = centre - head - aside;
    r.flagRight = r.right;
    const auto count = (accidental ? 1 : 0) + std::count_if(chordAccidentals.begin(), chordAccidentals.end(),
                                                             [](const AccidentalGlyph& g) { return g.has_value(); });
    if (count == 0)
        return r;
    // One sign stands in one column; only more are set apart.
    const double apart = count == 1 ? aside
                                    : accidentalsExtraReach(chordSignsOf(accidental, chordOffsets, chordAccidentals),
                                                            headsAside, style, s);
    r.left = std::min(r.left, centre - e - 2.0 * s - apart - accidentalInkWidth(style) * s);
    return r;
}

// A flag's ink beside its stem, on whichever side the stem stands, from the box's left edge.
double flagReach(bool stemDown, double shift, NoteStyle style, double s)
{
    const double e = headEdgeHalfW(style, s);
    const double stem = kHeadCentreOffset + shift + (stemDown ? 0.5 - e : e - 0.5);
    return stem + flagInkWidth(style) * s;
}

NoteInk restInk(const Note& rest, NoteStyle style, double s)
{
    const double half = restInkHalfWidth(rest.lengthBeats, style) * s;
    NoteInk r;
    r.beat = rest.startBeat;
    r.end = rest.startBeat + rest.lengthBeats;
    r.left = -half;
    r.right = half;
    r.flagRight = half;
    r.rest = true;
    return r;
}

// The ink of the row's notes by the beat they stand at, as a column: notes that start together
// stand in one, and the widest of them counts on each side; each rest stands in a column of its own.
std::vector<NoteInk> inkColumns(const NotesRow& row, NoteStyle style, double s, const RowMeasures& m,
                                const SpelledRow& spelled, const RowStaff& staff)
{
    const std::vector<ResolvedNote>& notes = spelled.notes;
    const StaffPositions& positions = staff.positions;
    // A flag is drawn where no beam joins the note: the metre's groups, as the beams take them.
    std::vector<bool> beamed(notes.size(), false);
    for (const BeamGroup& group : balkenGruppen(notes, m.beatUnit, m.barBeats))
        for (const int i : group)
            beamed[size_t(i)] = true;
    std::vector<NoteInk> glyphs;
    glyphs.reserve(notes.size() + 1);
    if (spelled.continuationValue) {
        const ContinuationOnStaff& cont = staff.continuation;
        glyphs.push_back(inkOf(0.0, *spelled.continuationValue, cont.accidental, cont.chordOffsets,
                               cont.chordAccidentals, false, 0.0, style, s));
    }
    for (size_t i = 0; i < notes.size(); ++i) {
        const NoteOnStaff& written = positions.notes[i];
        if (written.merged)
            continue;
        const Note& n = notes[i].note;
        if (n.isRest) {
            glyphs.push_back(restInk(n, style, s));
            continue;
        }
        NoteInk ink = inkOf(n.startBeat, n.lengthBeats, written.accidental, written.chordOffsets,
                            written.chordAccidentals, headsMovedAside(written.headDisplaced, &written.chordDisplaced),
                            staff.xShift[i], style, s);
        // A stem not joined by a beam points down from the middle line up, on a staff only.
        if (n.lengthBeats < 0.9999 && !beamed[i]) {
            const bool stemDown = row.modeB && stemDownForStep(positions.renderedSteps[i]);
            ink.flagRight = std::max(ink.right, flagReach(stemDown, staff.xShift[i], style, s));
        }
        glyphs.push_back(ink);
    }
    std::stable_sort(glyphs.begin(), glyphs.end(), [](const NoteInk& a, const NoteInk& b) { return a.beat < b.beat; });
    std::vector<NoteInk> columns;
    for (const NoteInk& g : glyphs) {
        if (!columns.empty() && g.beat - columns.back().beat < kEps) {
            // A rest never starts with a note; where one seems to, the note's room is kept.
            if (g.rest)
                continue;
            if (columns.back().rest) {
                columns.back() = g;
                continue;
            }
            columns.back().left = std::min(columns.back().left, g.left);
            columns.back().right = std::max(columns.back().right, g.right);
            columns.back().flagRight = std::max(columns.back().flagRight, g.flagRight);
        } else {
            columns.push_back(g);
        }
    }
    return columns;
}

// The room asked, in pixels: before the first column (its ink clear of the row's left edge, where a
// bar's barline stands), between each column and the next (the next one's ink clear of the one
// before), and after the last (its ink clear of the row's right edge). A stretch whose room is not
// more than nothing asks none.
struct AskedRoom {
    double front = 0.0;
    std::vector<double> between;  // one fewer than columns
    double tail = 0.0;
};

// A rest stands in the middle of its span, which is the stretch to the next column where the rest
// ends there: half of that stretch lies before the rest and half after it. So the room after a
// rest is asked twice over, and the room before it less the half of the rest's own stretch that
// is surely there.
AskedRoom askedRoom(const std::vector<NoteInk>& columns, const RowMeasures& m)
{
    AskedRoom asked;
    if (columns.empty())
        return asked;
    const double air = kAirBeforeNote * m.scale;
    const size_t n = columns.size();
    // The room from each column to the next one, the last one's to the bar's end.
    std::vector<double> after(n, 0.0);
    // How far right of its column's beat a rest surely stands: half its own stretch's room.
    const auto standsIn = [&](size_t k) {
        const NoteInk& c = columns[k];
        if (!c.rest)
            return 0.0;
        const double next = k + 1 < n ? columns[k + 1].beat : m.barBeats;
        return std::abs(c.end - next) < kEps ? after[k] / 2.0 : 0.0;
    };
    for (size_t k = n; k-- > 0;) {
        const NoteInk& c = columns[k];
        double need = 0.0;
        if (k + 1 < n) {
            const NoteInk& next = columns[k + 1];
            need = (next.rest ? c.flagRight : c.right) + air - next.left - standsIn(k + 1);
        } else {
            need = c.right + air - m.insets.right;
        }
        after[k] = std::max(0.0, c.rest ? 2.0 * need : need);
        // A rest at the bar's start keeps clear of the row's left edge within its own stretch.
        if (k == 0 && c.rest && c.beat < kEps)
            after[k] = std::max(after[k], 2.0 * (air - c.left - m.insets.left));
    }
    if (!columns.front().rest || columns.front().beat >= kEps)
        asked.front = std::max(0.0, air - columns.front().left - m.insets.left - standsIn(0));
    asked.between.assign(after.begin(), after.end() - 1);
    asked.tail = after.back();
    return asked;
}

}  // namespace

BeatSpacing spaceNotes(const NotesRow& row, const NoteRowContext& ctx, const RowMeasures& m, const SpelledRow& spelled,
                       const RowStaff& staff)
{
    if (!(m.pxPerBeat > 0.0))
        return m.spacing;
    const std::vector<NoteInk> columns = inkColumns(row, ctx.noteStyle, m.scale, m, spelled, staff);
    if (columns.empty())
        return m.spacing;
    const AskedRoom asked = askedRoom(columns, m);
    std::vector<BeatSpacing::LeastGap> gaps;
    bool tooClose = false;
    const auto ask = [&](double from, double to, double px) {
        if (!(px > 0.0) || !(to - from > kEps))
            return;
        tooClose = tooClose || m.spacing.x(to, m.pxPerBeat) - m.spacing.x(from, m.pxPerBeat) < px;
        gaps.push_back({from, to, px / m.pxPerBeat});
    };
    ask(0.0, columns.front().beat, asked.front);
    for (size_t k = 1; k < columns.size(); ++k)
        ask(columns[k - 1].beat, columns[k].beat, asked.between[k - 1]);
    ask(columns.back().beat, m.barBeats, asked.tail);
    // Where every note has its room the bar's spacing stands; else every gap counts, those the
    // widening would squeeze too.
    return tooClose ? m.spacing.withLeastGaps(gaps, m.barBeats) : m.spacing;
}

double roomWidth(const NotesRow& row, const NoteRowContext& ctx, const RowMeasures& m, const SpelledRow& spelled,
                 const RowStaff& staff)
{
    const std::vector<NoteInk> columns = inkColumns(row, ctx.noteStyle, m.scale, m, spelled, staff);
    const AskedRoom asked = askedRoom(columns, m);
    double px = asked.front + asked.tail;
    for (const double between : asked.between)
        px += between;
    return px;
}

double roomWidthBound(const NoteRoomFacts& facts, NoteStyle style, double s)
{
    if (facts.columns <= 0 && facts.rests <= 0)
        return 0.0;
    // The widest glyph of each kind that may stand there: a stem or flag, a dot, a whole note's
    // head; a chord's heads moved aside, and a sign at each of its notes, each in a column of its own.
    const int chord = facts.signs ? std::max(facts.chord, 1) : 1;
    const bool aside = chord >= 2;
    std::vector<int> offsets;
    for (int k = 1; k < chord; ++k)
        offsets.push_back(k);
    const AccidentalGlyph sign = facts.signs ? kSharpGlyph : AccidentalGlyph{};
    const std::vector<AccidentalGlyph> signs(offsets.size(), sign);
    const auto reach = [&](double value, double shift) {
        return inkOf(0.0, value, sign, offsets, signs, aside, shift, style, s);
    };
    const std::vector<double> values = [&] {
        std::vector<double> v{1.0};
        if (facts.dotted)
            v.push_back(0.75);
        if (facts.whole)
            v.push_back(4.0);
        return v;
    }();
    // The first note moves right of a wide barline where it shows a sign, as far as its signs reach.
    const double shift =
        facts.signs ? 18.0 + accidentalsExtraReach(chordSignsOf(sign, offsets, signs), aside, style, s) : 0.0;
    double right = 0.0;
    double left = 0.0;
    double firstRight = 0.0;
    for (const double value : values) {
        right = std::max(right, reach(value, 0.0).right);
        left = std::min(left, reach(value, 0.0).left);
        firstRight = std::max(firstRight, reach(value, shift).right);
    }
    const double air = kAirBeforeNote * s;
    // Each rest stands in the middle of its own stretch, half of which may go unused on one side,
    // and the note before it may show its flag.
    double restHalf = 0.0;
    for (const double value : {4.0, 3.0, 2.0, 1.5, 1.0, 0.75, 0.5, 0.375, 0.25})
        restHalf = std::max(restHalf, restInkHalfWidth(value, style) * s);
    const double flag = std::max(0.0, (flagInkWidth(style) - 0.6) * s);
    const double fromRest = restHalf + std::max(-left, restHalf) + air;
    const double perRest = std::max(flag + restHalf + left + fromRest, 2.0 * fromRest);
    const double rests = double(std::max(facts.rests, 0)) * perRest;
    if (facts.columns <= 0)
        return rests;
    // The chord held from the bar before stands first and may be of any value.
    const double anyRight =
        std::max({right, reach(0.75, 0.0).right, reach(4.0, 0.0).right, firstRight});
    const double front = std::max(0.0, air - left);
    if (facts.columns == 1)
        return front + anyRight + air + rests;
    // The first column, every one after it but the last, and the last before the barline.
    return front + (anyRight - left + air) + double(facts.columns - 2) * (right - left + air) + right + air + rests;
}
