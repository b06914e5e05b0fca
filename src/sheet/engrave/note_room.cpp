#include "sheet/engrave/note_room.h"

#include "sheet/engrave/accidental_columns.h"
#include "sheet/engrave/note_glyph.h"
#include "sheet/engrave/rhythm_spelling.h"
#include "sheet/engrave/row_measures.h"
#include "sheet/engrave/sheet_common.h"
#include "sheet/engrave/staff_metrics.h"
#include "sheet/engrave/staff_positions.h"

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
    const double centre = 7.0 + shift;
    const double e = headEdgeHalfW(style, s);
    const double head = headInkHalfWidth(style, s, value);
    const double aside = headsAside ? 12.0 * printHeadScale(style, s) : 0.0;
    NoteInk r;
    r.beat = beat;
    r.right = centre + head + aside;
    if (value < 3.9999)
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

}  // namespace

BeatSpacing spaceNotes(const NotesRow& row, const NoteRowContext& ctx, const RowMeasures& m, const SpelledRow& spelled,
                       const RowStaff& staff)
{
    if (!row.modeB || !(m.pxPerBeat > 0.0))
        return m.spacing;
    const std::vector<ResolvedNote>& notes = spelled.notes;
    const StaffPositions& positions = staff.positions;
    const NoteStyle style = ctx.noteStyle;
    const double s = m.scale;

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

    // Notes that start together stand in one column: the widest of them counts on each side.
    std::vector<NoteInk> columns;
    for (const NoteInk& g : glyphs) {
        if (!columns.empty() && g.beat - columns.back().beat < kEps) {
            columns.back().left = std::min(columns.back().left, g.left);
            columns.back().right = std::max(columns.back().right, g.right);
        } else {
            columns.push_back(g);
        }
    }
    std::vector<BeatSpacing::LeastGap> gaps;
    bool tooClose = false;
    double x = columns.empty() ? 0.0 : m.spacing.x(columns.front().beat, m.pxPerBeat);
    for (size_t k = 1; k < columns.size(); ++k) {
        const double px = columns[k - 1].right - columns[k].left + kAirBeforeNote * s;
        const double next = m.spacing.x(columns[k].beat, m.pxPerBeat);
        tooClose = tooClose || next - x < px;
        x = next;
        if (px > 0.0)
            gaps.push_back({columns[k - 1].beat, columns[k].beat, px / m.pxPerBeat});
    }
    // Where every note has its room the bar's spacing stands; else every gap counts, those the
    // widening would squeeze too.
    return tooClose ? m.spacing.withLeastGaps(gaps, m.barBeats) : m.spacing;
}
