#include "sheet/engrave/note_room.h"

#include "sheet/engrave/accidental_columns.h"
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

// How far a note glyph's ink reaches either side, from the left edge of its box at its beat.
struct NoteInk {
    double beat = 0.0;
    double left = 0.0;
    double right = 0.0;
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

// The ink of the row's notes by the beat they stand at, as a column: notes that start together
// stand in one, and the widest of them counts on each side.
std::vector<NoteInk> inkColumns(NoteStyle style, double s, const SpelledRow& spelled, const RowStaff& staff)
{
    const std::vector<ResolvedNote>& notes = spelled.notes;
    const StaffPositions& positions = staff.positions;
    std::vector<NoteInk> glyphs;
    glyphs.reserve(notes.size() + 1);
    if (spelled.continuationValue) {
        const ContinuationOnStaff& cont = staff.continuation;
        glyphs.push_back(inkOf(0.0, *spelled.continuationValue, cont.accidental, cont.chordOffsets,
                               cont.chordAccidentals, false, 0.0, style, s));
    }
    for (size_t i = 0; i < notes.size(); ++i) {
        const NoteOnStaff& written = positions.notes[i];
        if (written.merged || notes[i].note.isRest)
            continue;
        glyphs.push_back(inkOf(notes[i].note.startBeat, notes[i].note.lengthBeats, written.accidental,
                               written.chordOffsets, written.chordAccidentals,
                               headsMovedAside(written.headDisplaced, &written.chordDisplaced), staff.xShift[i],
                               style, s));
    }
    std::stable_sort(glyphs.begin(), glyphs.end(), [](const NoteInk& a, const NoteInk& b) { return a.beat < b.beat; });
    std::vector<NoteInk> columns;
    for (const NoteInk& g : glyphs) {
        if (!columns.empty() && g.beat - columns.back().beat < kEps) {
            columns.back().left = std::min(columns.back().left, g.left);
            columns.back().right = std::max(columns.back().right, g.right);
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

AskedRoom askedRoom(const std::vector<NoteInk>& columns, const RowMeasures& m)
{
    AskedRoom asked;
    if (columns.empty())
        return asked;
    const double air = kAirBeforeNote * m.scale;
    asked.front = std::max(0.0, air - columns.front().left - m.insets.left);
    for (size_t k = 1; k < columns.size(); ++k)
        asked.between.push_back(columns[k - 1].right - columns[k].left + air);
    asked.tail = std::max(0.0, columns.back().right + air - m.insets.right);
    return asked;
}

}  // namespace

BeatSpacing spaceNotes(const NotesRow& row, const NoteRowContext& ctx, const RowMeasures& m, const SpelledRow& spelled,
                       const RowStaff& staff)
{
    if (!row.modeB || !(m.pxPerBeat > 0.0))
        return m.spacing;
    const std::vector<NoteInk> columns = inkColumns(ctx.noteStyle, m.scale, spelled, staff);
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
    if (!row.modeB)
        return 0.0;
    const std::vector<NoteInk> columns = inkColumns(ctx.noteStyle, m.scale, spelled, staff);
    const AskedRoom asked = askedRoom(columns, m);
    double px = asked.front + asked.tail;
    for (const double between : asked.between)
        px += between;
    return px;
}

double roomWidthBound(const NoteRoomFacts& facts, NoteStyle style, double s)
{
    if (facts.columns <= 0)
        return 0.0;
    // The widest glyph of each kind that may stand there: a stem or flag, a dot, a whole note's
    // head; a chord's heads moved aside, and a sign at each of its notes, each in a column of its own.
    const int chord = std::max(facts.chord, 1);
    const bool aside = chord >= 2;
    std::vector<int> offsets;
    for (int k = 1; k < chord; ++k)
        offsets.push_back(k);
    const AccidentalGlyph sign = kSharpGlyph;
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
        18.0 + accidentalsExtraReach(chordSignsOf(sign, offsets, signs), aside, style, s);
    double right = 0.0;
    double left = 0.0;
    double firstRight = 0.0;
    for (const double value : values) {
        right = std::max(right, reach(value, 0.0).right);
        left = std::min(left, reach(value, 0.0).left);
        firstRight = std::max(firstRight, reach(value, shift).right);
    }
    // The chord held from the bar before stands first and may be of any value.
    const double anyRight =
        std::max({right, reach(0.75, 0.0).right, reach(4.0, 0.0).right, firstRight});
    const double air = kAirBeforeNote * s;
    const double front = std::max(0.0, air - left);
    if (facts.columns == 1)
        return front + anyRight + air;
    // The first column, every one after it but the last, and the last before the barline.
    return front + (anyRight - left + air) + double(facts.columns - 2) * (right - left + air) + right + air;
}
