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
#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace {

// Air between the ink of one note and what stands left of the next, at scale 1, and the hair that
// is left of it where a row is too narrow for the air.
constexpr double kAirBeforeNote = 2.0;
constexpr double kLeastAir = 1.0;
// The end of a tie between a time signature and the head it leads to, at scale 1.
constexpr double kTieEndRoom = 8.0;
// The least length a chord's tie is drawn with, at scale 1.
constexpr double kLeastChordTie = 4.0;

// How far a flag's ink reaches along its stem from the stem's end, at scale 1, and how far the
// signs left of a head reach above and below its centre.
constexpr double kFlagLength = 22.0;
constexpr double kSignAbove = 11.0;
constexpr double kSignBelow = 8.5;

constexpr double kNowhere = std::numeric_limits<double>::infinity();

// How far a glyph's ink reaches either side of where it stands: a note's from the left edge of its
// box at its beat, a rest's from the middle of its span, where it is drawn.
struct NoteInk {
    double beat = 0.0;
    double left = 0.0;
    double right = 0.0;
    // A flag stands high on its stem, beside no head, but a rest after it reaches as high: before a
    // rest a note takes its flag too, and before a note whose heads, signs or ledger lines stand
    // where the flag hangs.
    double flagRight = 0.0;
    bool rest = false;
    double end = 0.0;  // where a rest's span ends
    // In the row's y: where its heads, signs and ledger lines stand (a rest: everywhere), and where
    // its flag hangs (none: empty).
    double top = -kNowhere;
    double bottom = kNowhere;
    double flagTop = kNowhere;
    double flagBottom = -kNowhere;
    // How far right of a repeat sign's thick line at the bar's start the box's left edge must stand
    // for its ink to keep clear of the sign's flags, and how far left of one at the bar's end (none:
    // -infinity).
    double afterFlags = -kNowhere;
    double beforeFlags = -kNowhere;
    // How far right its ink reaches as high as a repeat's count stands (none: -infinity).
    double beforeCount = -kNowhere;
    // A chord's ties run from right of its ink, beyond where a flag would stand on a value shorter
    // than a quarter, beamed or not (`tieFrom`), to left of the next chord's.
    bool chordTiedOn = false;
    double tieFrom = 0.0;
};

// Where a glyph's stem points, once that is decided, and whether its heads set aside across the stem
// count: a tie beside none of them runs past the chord's column alone, but past the dots and signs
// they push aside.
struct StemSide {
    bool down = false;
    bool headsAside = true;
};

// The glyph measured as the painter draws it. Its stem's side is decided later, with the beams: a
// head moved aside is taken to stand on both sides, a stem on the right. Where it is decided
// (`side`), a head moved aside stands on the stem's side only: left of a stem pointing down, right of
// one pointing up, and the signs and dots with it.
NoteInk inkOf(double beat, double value, const AccidentalGlyph& accidental, std::span<const int> chordOffsets,
              std::span<const AccidentalGlyph> chordAccidentals, int headsAside, double shift, NoteStyle style,
              double s, std::optional<StemSide> side = std::nullopt)
{
    const double centre = kHeadCentreOffset + shift;
    const double e = headEdgeHalfW(style, s);
    const double head = headInkHalfWidth(style, s, value);
    const double aside = headsAside * headAsideShift(style, s, value);
    const double asideRight = side && side->down ? 0.0 : aside;
    const double asideLeft = side && !side->down ? 0.0 : aside;
    const bool heads = !side || side->headsAside;
    NoteInk r;
    r.beat = beat;
    r.right = centre + head + (heads ? asideRight : 0.0);
    if (isShorterThanWholeNote(value))
        r.right = std::max(r.right, centre + e - 0.5 + 0.6 * s);
    // The dots stand right of the heads moved across the stem.
    if (isDottedNoteValue(value))
        r.right =
            std::max(r.right, centre + dotCentreFromHead(style, s, value) + asideRight + dotInkHalfWidth(style, s));
    r.left = centre - head - (heads ? asideLeft : 0.0);
    r.flagRight = r.right;
    const auto count = (accidental ? 1 : 0) + std::count_if(chordAccidentals.begin(), chordAccidentals.end(),
                                                             [](const AccidentalGlyph& g) { return g.has_value(); });
    if (count == 0)
        return r;
    const std::vector<ChordSign> signs = chordSignsOf(accidental, chordOffsets, chordAccidentals);
    r.left = std::min(r.left, centre - head - 2.0 * s - asideLeft - accidentalsReach(signs, style) * s);
    return r;
}

// A note's ledger lines reach beside its head, as far as they reach at least. A line that carries a
// head of the chord moved `aside` head widths across the stem reaches past that head as the painter
// draws it, whatever stands beside it: on either side, the stem's side not yet decided.
void takeLedgerLines(NoteInk& ink, double shift, double s, int aside = 0, double value = 1.0,
                     NoteStyle style = NoteStyle::sebastian)
{
    const double centre = kHeadCentreOffset + shift;
    double reach = ledgerLeastReach(headInkHalfWidth(style, s, value), s);
    if (aside > 0)
        reach = std::max(reach, aside * headAsideShift(style, s, value) + ledgerBeyondHead(style, s, value));
    ink.left = std::min(ink.left, centre - reach);
    ink.right = std::max(ink.right, centre + reach);
    ink.flagRight = std::max(ink.flagRight, ink.right);
}

// How many head widths across the stem the chord's heads that ledger lines carry stand.
int ledgeredAside(std::optional<int> step, const NoteOnStaff& written)
{
    if (!step)
        return 0;
    int most = std::abs(*step) >= 6 ? written.headDisplaced : 0;
    for (size_t k = 0; k < written.chordOffsets.size() && k < written.chordDisplaced.size(); ++k)
        if (std::abs(*step + written.chordOffsets[k]) >= 6)
            most = std::max(most, written.chordDisplaced[k]);
    return most;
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
    r.end = rest.startBeat + spanBeats(rest);
    r.left = -half;
    r.right = half;
    r.flagRight = half;
    r.rest = true;
    return r;
}

// Where a note's heads stand on the row, and what that tells of its ink's height: its heads (and the
// signs beside them), the ledger lines between them and the staff, its stem and the flag at the end
// of it. A note's stem is as long as the painter draws it where no beam sets it; a beam may set it
// either way, and longer.
struct NoteHeights {
    double high = 0.0;  // y of its highest head
    double low = 0.0;   // y of its lowest head
    bool signs = false;
    bool stem = false;
    bool beamed = false;
    bool stemDown = false;
    bool flag = false;
    bool chord = false;
    bool ledgers = false;
    bool tiedFromBefore = false;  // a tie of the bar ends at its head
    bool triplet = false;         // a bracket stands over it
    // The stem's length where the beams stage sets it for a note standing alone (a triplet's under
    // mode A's chord row); none: as the painter draws it.
    std::optional<double> stemLength;
};

void takeHeights(NoteInk& ink, const NoteHeights& h, double shift, const RowMeasures& m, const RowEdges& edges,
                 bool modeB, NoteStyle style)
{
    const double s = m.scale;
    const double stepPx = kStaffStepPx * s;
    const double headHalf = stepPx + 0.5;
    const double centre = kHeadCentreOffset + shift;
    const double e = headEdgeHalfW(style, s);
    const double staffTop = m.lineY - 4.0 * stepPx;
    const double staffBottom = m.lineY + 4.0 * stepPx;
    // What reaches beyond the roots of a repeat sign's flags keeps as far from its thick line as the
    // flags stand at that height.
    const auto edge = [&](double top, double bottom, double left, double right) {
        if (top < edges.countBottom)
            ink.beforeCount = std::max(ink.beforeCount, right);
        if (top >= edges.flagsTop && bottom <= edges.flagsBottom)
            return;
        const double clear = edges.flagClearance(top, bottom);
        ink.afterFlags = std::max(ink.afterFlags, clear - left);
        ink.beforeFlags = std::max(ink.beforeFlags, right + clear);
    };
    ink.top = h.high - (h.signs ? std::max(headHalf, kSignAbove * s) : headHalf);
    ink.bottom = h.low + (h.signs ? std::max(headHalf, kSignBelow * s) : headHalf);
    edge(ink.top, ink.bottom, ink.left, ink.right);
    // A stem pointing down stands at the head's left edge, where the flag of the note before may
    // reach: for that it counts as the note's height too.
    if (h.stem && h.stemDown)
        ink.bottom = std::max(ink.bottom, h.low + 31.5 * printStemScale(s) + (h.beamed ? 13.5 + 6.75 * s : 0.0));
    if (modeB) {
        // Ledger lines run from the staff to the head.
        ink.top = std::min(ink.top, staffBottom);
        ink.bottom = std::max(ink.bottom, staffTop);
        if (h.ledgers)
            edge(std::min(h.high, staffBottom), std::max(h.low, staffTop), centre - kLedgerLeastReach * s,
                 centre + kLedgerLeastReach * s);
    }
    // A triplet's bracket stands as high as 46 × s over its highest head, its "3" half its size
    // higher, and ends over the right edge of its last head.
    if (h.triplet)
        edge(h.high - (46.0 + 5.5) * s, h.high, centre, centre + printHeadScale(style, s) * 6.0);
    // A tie ends beside the head, on the side away from the stem, and bulges as far again.
    if (h.tiedFromBefore) {
        const double reach = 15.5 * s + 1.0;
        if (h.stemDown)
            edge(h.high - reach, h.high, centre - 2.0 * s, centre);
        else
            edge(h.low, h.low + reach, centre - 2.0 * s, centre);
    }
    if (!h.stem)
        return;
    const double t = printStemScale(s);
    // A beam may lengthen a stem by its steepest rise, and a second beam by its own room.
    double length = h.stemLength && !h.beamed ? *h.stemLength : 31.5 * t + (h.beamed ? 13.5 + 6.75 * s : 0.0);
    // The painter holds an upward stem of a single head without a flag within 15 px above its box,
    // which is the row's height, standing on the head (a row of no known height holds none).
    if (!h.beamed && !h.flag && !h.stemDown && !h.chord && m.height > 0.0)
        length = std::min(length, m.height / 2.0 + 15.0);
    // … and a stem of notes beyond the staff reaches its middle line.
    if (modeB && !h.beamed)
        length = std::max(length, h.stemDown ? m.lineY - h.low : h.high - m.lineY);
    const double up = centre + e - 0.5;
    const double down = centre - e + 0.5;
    const double half = 0.6 * s;
    if (!h.stemDown || h.beamed)
        edge(h.high - length, h.low, up - half, up + half);
    if (h.stemDown || h.beamed)
        edge(h.high, h.low + length, down - half, down + half);
    if (!h.flag)
        return;
    const double tip = h.stemDown ? h.low + length : h.high - length;
    ink.flagTop = h.stemDown ? tip - kFlagLength * s : tip;
    ink.flagBottom = h.stemDown ? tip : tip + kFlagLength * s;
    const double stem = h.stemDown ? down : up;
    edge(ink.flagTop, ink.flagBottom, stem, stem + flagInkWidth(style) * s);
}

bool flagMeets(const NoteInk& c, const NoteInk& next, double air)
{
    return c.flagTop < next.bottom + air && next.top < c.flagBottom + air;
}

// The ink of the row's notes by the beat they stand at, as a column: notes that start together
// stand in one, and the widest of them counts on each side; each rest stands in a column of its own.
std::vector<NoteInk> inkColumns(const NotesRow& row, NoteStyle style, double s, const RowMeasures& m,
                                const RowEdges& edges, const SpelledRow& spelled, const RowStaff& staff)
{
    const std::vector<ResolvedNote>& notes = spelled.notes;
    const StaffPositions& positions = staff.positions;
    const double stepPx = kStaffStepPx * s;
    // A flag is drawn where no beam joins the note: the metre's groups, as the beams take them.
    std::vector<bool> beamed(notes.size(), false);
    for (const BeamGroup& group : balkenGruppen(notes, m.beatUnit, m.barBeats))
        for (const int i : group)
            beamed[size_t(i)] = true;
    // Under mode A's chord row a triplet's stems are shorter, and a flag hangs lower with them.
    const std::optional<double> tripletCap = modeATripletStemCap(row, m);
    std::vector<NoteInk> glyphs;
    glyphs.reserve(notes.size() + 1);
    const auto heightsOf = [&](std::optional<int> step, std::span<const int> offsets, bool signs) {
        NoteHeights h;
        const double y = !row.modeB ? m.lineY : step ? m.lineY - *step * stepPx : m.lineY + stepPx;
        int highest = 0;
        int lowest = 0;
        for (const int o : offsets) {
            highest = std::max(highest, o);
            lowest = std::min(lowest, o);
        }
        h.high = y - (row.modeB ? highest * stepPx : 0.0);
        h.low = y - (row.modeB ? lowest * stepPx : 0.0);
        h.signs = signs;
        h.chord = !offsets.empty();
        return h;
    };
    const auto ledgered = [&](std::optional<int> step, std::span<const int> offsets) {
        if (!row.modeB || !step)
            return false;
        for (const int o : offsets)
            if (std::abs(*step + o) >= 6)
                return true;
        return std::abs(*step) >= 6;
    };
    const ContinuationOnStaff& cont = staff.continuation;
    const int contAside = headsMovedAside(cont.headDisplaced, &cont.chordDisplaced);
    for (size_t k = 0; k < spelled.continuation.size(); ++k) {
        const NotePiece& piece = spelled.continuation[k];
        const double shift = continuationShiftOf(staff, piece);
        NoteInk ink = inkOf(piece.start, piece.length, cont.accidental, cont.chordOffsets, cont.chordAccidentals,
                            contAside, shift, style, s);
        if (ledgered(cont.step, cont.chordOffsets))
            takeLedgerLines(ink, shift, s);
        NoteHeights h = heightsOf(cont.step, cont.chordOffsets, true);
        h.ledgers = ledgered(cont.step, cont.chordOffsets);
        h.stem = isShorterThanWholeNote(piece.length);
        h.stemDown = cont.stemDown;
        h.tiedFromBefore = k > 0;
        if (piece.length < 0.9999) {
            h.flag = true;
            ink.flagRight = std::max(ink.right, flagReach(h.stemDown, shift, style, s));
        }
        takeHeights(ink, h, shift, m, edges, row.modeB, style);
        ink.chordTiedOn = row.modeB && cont.step && !cont.chordOffsets.empty() && k + 1 < spelled.continuation.size();
        ink.tieFrom = ink.flagRight;
        glyphs.push_back(ink);
    }
    // Whether a note's glyph is a chord's (its head's or a member's).
    const auto inChord = [&](size_t i) {
        return row.modeB && i < notes.size() && (positions.notes[i].headOf >= 0 || !positions.notes[i].chordOffsets.empty());
    };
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
        const std::optional<int> step =
            !n.pitchMidi ? std::nullopt : std::optional<int>(positions.steps[i].value_or(positions.renderedSteps[i]));
        if (ledgered(step, written.chordOffsets))
            takeLedgerLines(ink, staff.xShift[i], s, ledgeredAside(step, written), n.lengthBeats, style);
        NoteHeights h = heightsOf(step, written.chordOffsets, positions.showsSign(int(i)));
        h.ledgers = ledgered(step, written.chordOffsets);
        h.stem = isShorterThanWholeNote(n.lengthBeats);
        h.beamed = beamed[i];
        // A stem not joined by a beam points down from the middle line up, on a staff only.
        h.stemDown = row.modeB && stemDownForStep(positions.renderedSteps[i]);
        h.tiedFromBefore = i > 0 && notes[i - 1].tieToNext && !notes[i - 1].note.isRest;
        h.triplet = tripletSlotOf(n).has_value();
        if (n.lengthBeats < 0.9999 && !beamed[i]) {
            h.flag = true;
            ink.flagRight = std::max(ink.right, flagReach(h.stemDown, staff.xShift[i], style, s));
            if (tripletCap && h.triplet && n.lengthBeats > 0.2499)
                h.stemLength = loneTripletStem(*tripletCap, n.lengthBeats, s);
        }
        takeHeights(ink, h, staff.xShift[i], m, edges, row.modeB, style);
        ink.chordTiedOn = notes[i].tieToNext && i + 1 < notes.size() && !notes[i + 1].note.isRest &&
                          (inChord(i) || inChord(i + 1));
        ink.tieFrom = n.lengthBeats < 0.9999 ? std::max({ink.right, flagReach(false, staff.xShift[i], style, s),
                                                         flagReach(true, staff.xShift[i], style, s)})
                                             : ink.right;
        glyphs.push_back(ink);
    }
    // The next bar's chord sounding early has its note drawn over this bar's end, at its beat here.
    if (staff.anticipation && spelled.anticipationValue) {
        const NoteOnStaff& early = *staff.anticipation;
        const double value = *spelled.anticipationValue;
        const std::optional<int> step = staff.anticipationStep;
        NoteInk ink = inkOf(m.barBeats - spelled.anticipationBeats, value, early.accidental, early.chordOffsets,
                            early.chordAccidentals, headsMovedAside(early.headDisplaced, &early.chordDisplaced), 0.0,
                            style, s);
        if (ledgered(step, early.chordOffsets))
            takeLedgerLines(ink, 0.0, s);
        NoteHeights h = heightsOf(step, early.chordOffsets, bool(early.accidental) ||
                                                                std::any_of(early.chordAccidentals.begin(),
                                                                            early.chordAccidentals.end(),
                                                                            [](const AccidentalGlyph& g) { return g.has_value(); }));
        h.ledgers = ledgered(step, early.chordOffsets);
        h.stem = isShorterThanWholeNote(value);
        h.stemDown = early.stemDown;
        if (value < 0.9999) {
            h.flag = true;
            ink.flagRight = std::max(ink.right, flagReach(h.stemDown, 0.0, style, s));
        }
        takeHeights(ink, h, 0.0, m, edges, row.modeB, style);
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
            NoteInk& c = columns.back();
            c.left = std::min(c.left, g.left);
            c.right = std::max(c.right, g.right);
            c.flagRight = std::max(c.flagRight, g.flagRight);
            c.top = std::min(c.top, g.top);
            c.bottom = std::max(c.bottom, g.bottom);
            c.flagTop = std::min(c.flagTop, g.flagTop);
            c.flagBottom = std::max(c.flagBottom, g.flagBottom);
            c.afterFlags = std::max(c.afterFlags, g.afterFlags);
            c.beforeFlags = std::max(c.beforeFlags, g.beforeFlags);
            c.beforeCount = std::max(c.beforeCount, g.beforeCount);
            c.chordTiedOn = c.chordTiedOn || g.chordTiedOn;
            c.tieFrom = std::max(c.tieFrom, g.tieFrom);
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

// How far the first column must stand right of the row's left edge, from where its beat stands (the
// left inset), for its ink to keep the air from the signs at the bar's start; and how far the last
// column's ink reaches past the place where the bar's end stands (the right inset) with the air to
// the signs at its end. Within the row's edges at least.
double frontNeed(const NoteInk& c, const RowEdges& edges, double insetLeft, double air)
{
    double need = air + std::max(0.0, edges.front) - c.left - insetLeft;
    if (edges.frontThick && c.afterFlags > -kNowhere)
        need = std::max(need, air + *edges.frontThick + c.afterFlags - insetLeft);
    return need;
}
double tailNeed(const NoteInk& c, const RowEdges& edges, double insetRight, double air)
{
    // A barline runs across the whole staff: the last note's flag keeps clear of it too.
    double need = c.flagRight + air - (insetRight - std::max(0.0, edges.tail));
    if (edges.tailThick && c.beforeFlags > -kNowhere)
        need = std::max(need, c.beforeFlags + air - (insetRight - *edges.tailThick));
    if (edges.countLeft && c.beforeCount > -kNowhere)
        need = std::max(need, c.beforeCount + air - (insetRight - *edges.countLeft));
    return need;
}

// A rest stands in the middle of its span, which is the stretch to the next column where the rest
// ends there: half of that stretch lies before the rest and half after it. So the room after a
// rest is asked twice over, and the room before it less the half of the rest's own stretch that
// is surely there. Without `ties`, the room between two chords tied together is that of their ink.
AskedRoom askedRoom(const std::vector<NoteInk>& columns, const RowMeasures& m, const RowEdges& edges, double air,
                    bool ties = true)
{
    AskedRoom asked;
    if (columns.empty())
        return asked;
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
            const double reach = next.rest || flagMeets(c, next, kAirBeforeNote * m.scale) ? c.flagRight : c.right;
            need = reach + air - next.left - standsIn(k + 1);
            // A chord's ties to the next one keep their least length between the two glyphs' ink,
            // however narrow the bar: a tie shorter than that is not drawn at all. Only a line too
            // narrow for its notes' ink takes that length back, before the ink meets.
            if (ties && c.chordTiedOn && !next.rest)
                need = std::max(need, c.tieFrom + (kLeastChordTie + 2.0) * m.scale - next.left);
        } else {
            need = tailNeed(c, edges, m.insets.right, air);
        }
        after[k] = std::max(0.0, c.rest ? 2.0 * need : need);
        // A rest at the bar's start keeps clear of the row's left edge within its own stretch.
        if (k == 0 && c.rest && c.beat < kEps)
            after[k] = std::max(after[k], 2.0 * frontNeed(c, edges, m.insets.left, air));
    }
    if (!columns.front().rest || columns.front().beat >= kEps)
        asked.front = std::max(0.0, frontNeed(columns.front(), edges, m.insets.left, air) - standsIn(0));
    asked.between.assign(after.begin(), after.end() - 1);
    asked.tail = after.back();
    return asked;
}

double total(const AskedRoom& asked)
{
    double px = asked.front + asked.tail;
    for (const double between : asked.between)
        px += between;
    return px;
}

// The room asked with the air between the notes, or, where the row is narrower than that, with as
// much of the air as it holds: the air gives way first, then the length of the ties between chords,
// and only then does any ink meet.
AskedRoom roomFor(const std::vector<NoteInk>& columns, const RowMeasures& m, const RowEdges& edges, double width)
{
    const AskedRoom airy = askedRoom(columns, m, edges, kAirBeforeNote * m.scale);
    const double wanted = total(airy);
    if (wanted <= width)
        return airy;
    // A hair short of the whole width, so that the stretches nobody asks room of keep a trace of
    // theirs and the room asked is all given (see BeatSpacing::withLeastGaps).
    const double room = width * (1.0 - 1e-4);
    // Between a wider room and a narrower one (f from 1 to 0).
    const auto between = [](const AskedRoom& wide, const AskedRoom& narrow, double f) {
        const auto take = [f](double a, double t) { return t + f * (a - t); };
        AskedRoom out = narrow;
        out.front = take(wide.front, narrow.front);
        out.tail = take(wide.tail, narrow.tail);
        for (size_t k = 0; k < out.between.size(); ++k)
            out.between[k] = take(wide.between[k], narrow.between[k]);
        return out;
    };
    const AskedRoom tied = askedRoom(columns, m, edges, kLeastAir * m.scale);
    const double tiedTotal = total(tied);
    if (tiedTotal < room && wanted > tiedTotal)
        return between(airy, tied, (room - tiedTotal) / (wanted - tiedTotal));
    const AskedRoom tight = askedRoom(columns, m, edges, kLeastAir * m.scale, false);
    const double least = total(tight);
    if (least < room && tiedTotal > least)
        return between(tied, tight, (room - least) / (tiedTotal - least));
    // Too narrow even for the ink with a hair between: every stretch of that gives up alike.
    AskedRoom zero = tight;
    zero.front = zero.tail = 0.0;
    std::fill(zero.between.begin(), zero.between.end(), 0.0);
    return between(tight, zero, least > 0.0 ? std::min(1.0, room / least) : 1.0);
}

}  // namespace

InkReach chordGlyphReach(double value, const AccidentalGlyph& accidental, const std::vector<int>& chordOffsets,
                         const std::vector<AccidentalGlyph>& chordAccidentals, int headsAside, bool stemDown,
                         NoteStyle style, double s)
{
    const NoteInk ink = inkOf(0.0, value, accidental, chordOffsets, chordAccidentals, headsAside, 0.0, style, s);
    double right = ink.right;
    if (value < 0.9999)
        right = std::max(right, flagReach(stemDown, 0.0, style, s));
    return {kHeadCentreOffset - ink.left, right - kHeadCentreOffset};
}

InkReach chordReachBesideTie(double value, const AccidentalGlyph& accidental, const std::vector<int>& chordOffsets,
                             const std::vector<AccidentalGlyph>& chordAccidentals, int headsAside,
                             bool besideHeadsAside, bool stemDown, NoteStyle style, double s)
{
    const NoteInk ink = inkOf(0.0, value, accidental, chordOffsets, chordAccidentals, headsAside, 0.0, style, s,
                              StemSide{stemDown, besideHeadsAside});
    double right = ink.right;
    if (value < 0.9999)
        right = std::max(right, flagReach(stemDown, 0.0, style, s));
    return {kHeadCentreOffset - ink.left, right - kHeadCentreOffset};
}

std::vector<InkReach> noteInkReach(const NotesRow& row, const NoteRowContext& ctx, const RowMeasures& m,
                                   const std::vector<ResolvedNote>& notes, const RowStaff& staff)
{
    const StaffPositions& positions = staff.positions;
    std::vector<InkReach> out(notes.size());
    for (size_t i = 0; i < notes.size(); ++i) {
        const NoteOnStaff& written = positions.notes[i];
        const Note& n = notes[i].note;
        if (written.merged || n.isRest)
            continue;
        NoteInk ink = inkOf(n.startBeat, n.lengthBeats, written.accidental, written.chordOffsets,
                            written.chordAccidentals, headsMovedAside(written.headDisplaced, &written.chordDisplaced),
                            0.0, ctx.noteStyle, m.scale);
        // The ledger lines past the heads moved aside belong to the chord's ink: what stands beside it
        // keeps clear of them.
        const std::optional<int> step =
            !row.modeB || !n.pitchMidi ? std::nullopt
                                       : std::optional<int>(positions.steps[i].value_or(positions.renderedSteps[i]));
        if (const int aside = ledgeredAside(step, written); aside > 0)
            takeLedgerLines(ink, 0.0, m.scale, aside, n.lengthBeats, ctx.noteStyle);
        double right = ink.right;
        if (n.lengthBeats < 0.9999)
            right = std::max(right, flagReach(row.modeB && written.stemDown, 0.0, ctx.noteStyle, m.scale));
        out[i] = {kHeadCentreOffset - ink.left, right - kHeadCentreOffset};
    }
    return out;
}

std::vector<InkReach> continuationInkReach(const NotesRow& row, const NoteRowContext& ctx, const RowMeasures& m,
                                           const SpelledRow& spelled, const RowStaff& staff)
{
    const ContinuationOnStaff& cont = staff.continuation;
    std::vector<InkReach> out;
    out.reserve(spelled.continuation.size());
    for (const NotePiece& piece : spelled.continuation)
        out.push_back(chordGlyphReach(piece.length, cont.accidental, cont.chordOffsets, cont.chordAccidentals,
                                      headsMovedAside(cont.headDisplaced, &cont.chordDisplaced),
                                      row.modeB && cont.stemDown, ctx.noteStyle, m.scale));
    return out;
}

void clearOfTheBarStart(const NotesRow& row, const NoteRowContext& ctx, const RowMeasures& m,
                        const SpelledRow& spelled, RowStaff& staff)
{
    const RowEdges edges = rowEdges(row, ctx.print, m);
    const std::vector<NoteInk> columns = inkColumns(row, ctx.noteStyle, m.scale, m, edges, spelled, staff);
    if (columns.empty() || columns.front().rest || columns.front().beat >= kEps)
        return;
    // A chord tied into the bar over the time signature at its start (sounding on from the bar
    // before, or early over its end) keeps room after the signature for its ties' ends.
    const bool tiedOver = row.timeSig && ((!spelled.continuation.empty() && spelled.continuation.front().start < kEps) ||
                                          spelled.preExtensionValue);
    const double air = (kAirBeforeNote + (tiedOver ? kTieEndRoom : 0.0)) * m.scale;
    const double lacking = frontNeed(columns.front(), edges, m.insets.left, air);
    if (!(lacking > 0.0))
        return;
    for (size_t i = 0; i < spelled.notes.size() && i < staff.xShift.size(); ++i) {
        const Note& n = spelled.notes[i].note;
        if (!n.isRest && std::abs(n.startBeat) < kEps)
            staff.xShift[i] += lacking;
    }
    // A chord sounding on from the bar before stands first as well.
    if (!spelled.continuation.empty() && std::abs(spelled.continuation.front().start) < kEps)
        staff.continuationShift += lacking;
}

double continuationShiftOf(const RowStaff& staff, const NotePiece& piece)
{
    return std::abs(piece.start) < kEps ? staff.continuationShift : 0.0;
}

BeatSpacing spaceNotes(const NotesRow& row, const NoteRowContext& ctx, const RowMeasures& m, const SpelledRow& spelled,
                       const RowStaff& staff)
{
    if (!(m.pxPerBeat > 0.0))
        return m.spacing;
    const RowEdges edges = rowEdges(row, ctx.print, m);
    const std::vector<NoteInk> columns = inkColumns(row, ctx.noteStyle, m.scale, m, edges, spelled, staff);
    if (columns.empty())
        return m.spacing;
    const AskedRoom asked = roomFor(columns, m, edges, m.pxPerBeat * m.barBeats);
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
    const BeatSpacing result = tooClose ? m.spacing.withLeastGaps(gaps, m.barBeats) : m.spacing;
    return result;
}

double roomWidth(const NotesRow& row, const NoteRowContext& ctx, const RowMeasures& m, const SpelledRow& spelled,
                 const RowStaff& staff, bool withAir)
{
    const RowEdges edges = rowEdges(row, ctx.print, m);
    const std::vector<NoteInk> columns = inkColumns(row, ctx.noteStyle, m.scale, m, edges, spelled, staff);
    return total(askedRoom(columns, m, edges, (withAir ? kAirBeforeNote : kLeastAir) * m.scale, withAir));
}

double roomWidthBound(const NoteRoomFacts& facts, NoteStyle style, double s)
{
    if (facts.columns <= 0 && facts.rests <= 0)
        return 0.0;
    // The widest glyph of each kind that may stand there: a stem or flag, a dot, a whole note's
    // head; a chord's heads moved aside (a head further out where three notes lie within a second),
    // and a sign at each of its notes, each in a column of its own.
    const int chord = facts.signs ? std::max(facts.chord, 1) : 1;
    const int aside = std::min(chord - 1, 2);
    std::vector<int> offsets;
    for (int k = 1; k < chord; ++k)
        offsets.push_back(k);
    const AccidentalGlyph sign = facts.signs ? kSharpGlyph : AccidentalGlyph{};
    const std::vector<AccidentalGlyph> signs(offsets.size(), sign);
    // A short note's flag may meet the next note's head, and on a staff a note may have ledger lines.
    const auto reach = [&](double value, double shift) {
        NoteInk ink = inkOf(0.0, value, sign, offsets, signs, aside, shift, style, s);
        if (value < 0.9999)
            ink.right = std::max(ink.right, flagReach(false, shift, style, s));
        if (facts.signs)
            takeLedgerLines(ink, shift, s, aside, value, style);
        return ink;
    };
    const std::vector<double> values = [&] {
        std::vector<double> v{1.0, 0.5};
        if (facts.dotted)
            v.push_back(0.75);
        if (facts.whole)
            v.push_back(4.0);
        return v;
    }();
    // The first note moves right of a wide barline where it shows a sign, as far as its signs reach.
    const double shift =
        facts.signs ? 18.0 + accidentalsExtraReach(chordSignsOf(sign, offsets, signs), aside, style, s, 4.0) : 0.0;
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
    // A final barline's lines reach further into the bar than its inset.
    const double last = right + air + 2.5 * s;
    if (facts.columns == 1)
        return front + anyRight + air + 2.5 * s + rests;
    // The first column, every one after it but the last, and the last before the barline.
    return front + (anyRight - left + air) + double(facts.columns - 2) * (right - left + air) + last + rests;
}
