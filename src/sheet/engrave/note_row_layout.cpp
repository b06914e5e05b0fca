#include "sheet/engrave/note_row_layout.h"
#include "sheet/engrave/sheet_common.h"

#include "sheet/engrave/accidental_columns.h"
#include "sheet/engrave/beams.h"
#include "sheet/engrave/note_glyph.h"
#include "sheet/engrave/note_room.h"
#include "sheet/engrave/row_measures.h"
#include "sheet/engrave/staff_metrics.h"
#include "sheet/engrave/staff_positions.h"
#include "sheet/engrave/staff_steps.h"
#include "sheet/engrave/ties_slurs.h"
#include "sheet/engrave/tuplet_brackets.h"
#include "widgets/glyphs/smufl_painters.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <variant>

namespace {

bool isRepeatStart(std::optional<Barline> b)
{
    return b == Barline::repeatStart || b == Barline::repeatBoth;
}

// The last stage: everything the stages before handed on, and the list it fills.
struct Drawing {
    const NotesRow& row;
    const NoteRowContext& ctx;
    const RowMeasures& m;
    const RowStaff& staff;
    QColor ink;  // notation ink, faded while a chord editor is open
    GlyphStyle glyphStyle;
    NoteRowLayout out;

    Drawing(const NotesRow& r, const NoteRowContext& c, const RowMeasures& measures, const RowStaff& s)
        : row(r), ctx(c), m(measures), staff(s)
    {
    }

    const std::vector<ResolvedNote>& notes() const { return out.resolved; }
    double sx(double beat) const { return m.spacing.x(beat, m.pxPerBeat); }

    template <typename Shape>
    void add(NoteRowLayer layer, Shape&& shape, int noteIndex = -1)
    {
        out.items.emplace_back(layer, noteIndex, std::forward<Shape>(shape));
    }

    // Vertical offset of a glyph: the mode-A shift, plus in mode B the step (or the pitch's step).
    double shiftForStaff(double extraShift, bool isRest, std::optional<int> overrideStep,
                         std::optional<int> pitchMidi) const
    {
        double dy = extraShift;
        if (row.modeB && !isRest) {
            if (overrideStep)
                dy += -*overrideStep * kStaffStepPx * m.scale;
            else
                dy += modeBNoteYFor(pitchMidi);
        }
        return dy;
    }

    double modeBNoteYFor(std::optional<int> pitch) const
    {
        if (!pitch)
            return kStaffStepPx * m.scale;
        return -staffStepOf(*pitch, row.clefStepOffset) * kStaffStepPx * m.scale;
    }
};

void beatAnchors(Drawing& d)
{
    std::vector<double> beats;
    beats.reserve(d.notes().size() + 2);
    beats.push_back(0.0);
    beats.push_back(d.m.barBeats);
    for (const ResolvedNote& r : d.notes()) {
        const double b = r.note.startBeat;
        if (b > kEps && b < d.m.barBeats - kEps)
            beats.push_back(b);
    }
    std::sort(beats.begin(), beats.end());
    const double side = d.ctx.print ? 0.0 : 4.0;
    d.out.beatAnchors.reserve(beats.size());
    double previous = 0.0;
    for (size_t k = 0; k < beats.size(); ++k) {
        const double b = beats[k];
        if (k > 0 && b - previous <= kEps)
            continue;
        previous = b;
        double x = barNoteHeadX(d.ctx.print, d.m.insets, d.m.spacing, d.m.width + 2.0 * side, b, d.m.barBeats);
        if (!d.out.beatAnchors.empty())
            x = std::max(x, d.out.beatAnchors.back().x);
        d.out.beatAnchors.push_back({b, x});
    }
}

// Scales the items from `first` on about a centre (the compass ghost is drawn a little larger).
void enlarge(DisplayList& items, size_t first, QPointF c, double k)
{
    const auto at = [&](QPointF q) { return c + (q - c) * k; };
    for (size_t i = first; i < items.size(); ++i) {
        std::visit(
            [&](auto& shape) {
                using T = std::decay_t<decltype(shape)>;
                if constexpr (std::is_same_v<T, GlyphItem>) {
                    shape.at = at(shape.at);
                    shape.size *= k;
                } else if constexpr (std::is_same_v<T, RectItem>) {
                    shape.rect = QRectF(at(shape.rect.topLeft()), at(shape.rect.bottomRight()));
                } else if constexpr (std::is_same_v<T, OvalItem>) {
                    shape.centre = at(shape.centre);
                    shape.width *= k;
                    shape.height *= k;
                    shape.stroke *= k;
                }
            },
            items[i].shape);
    }
}

// Where the head of this bar's anticipated chord stands over the end of the bar before: its
// anticipation before this bar's notes, and before the room a repeat's end keeps there.
double preExtensionHeadX(const Drawing& d, const SpelledRow& spelled)
{
    // Where the bar before has kept its room.
    if (d.row.preExtensionHeadAt)
        return *d.row.preExtensionHeadAt;
    return -(spelled.preExtensionBeats * d.m.pxPerBeat) - d.m.insets.left - repeatEndRoom(d.row.incomingBarline, d.m.scale);
}

// 1: time signature.
void addTimeSignature(Drawing& d)
{
    if (!d.row.timeSig)
        return;
    const double s = d.m.scale;
    const double size = timeSigDigitSize(s);
    // The signature begins where the row's base inset ends, so that it keeps that inset clear of the
    // barline before it (a slanted slash reaches left of its digits). Its middle, between the two
    // rows, stands a unit above the staff's middle line.
    const QPointF topLeft(d.m.insets.left - timeSigInsetFor(d.row.timeSig, s),
                          d.m.lineY - size * SmuflTimeSignatureLook::kRowHeight - s);
    d.add(NoteRowLayer::timeSignature,
          TimeSigItem{d.row.timeSig->num, d.row.timeSig->den, size, topLeft, QColor::fromRgba(kNotationInk)});
}

// How each head stands in its chord glyph, for its ledger lines: moved across the stem, and where
// the ink of the chord's signs ends; the glyph of the value given where it is drawn in another (the
// chord sounding early over the bar before), else of its own.
std::vector<LedgerHead> ledgerHeads(const Drawing& d, std::optional<double> drawnValue = std::nullopt)
{
    const StaffPositions& positions = d.staff.positions;
    const std::vector<ResolvedNote>& notes = d.notes();
    const NoteStyle style = d.ctx.noteStyle;
    const double s = d.m.scale;
    std::vector<LedgerHead> out(notes.size());
    std::vector<size_t> members(notes.size(), 0);
    for (size_t i = 0; i < notes.size() && i < positions.notes.size(); ++i) {
        const NoteOnStaff& own = positions.notes[i];
        const size_t head = own.headOf >= 0 ? size_t(own.headOf) : i;
        const NoteOnStaff& chord = positions.notes[head];
        const double value = drawnValue.value_or(notes[head].note.lengthBeats);
        const double aside = headAsideShift(style, s, value);
        const int displaced = own.headOf < 0                                   ? chord.headDisplaced
                              : members[head] < chord.chordDisplaced.size() ? chord.chordDisplaced[members[head]]
                                                                            : 0;
        if (own.headOf >= 0)
            ++members[head];
        out[i].dx = displaced * (chord.stemDown ? -aside : aside);
        out[i].reach = ledgerBeyondHead(style, s, value);
        out[i].ink = headInkHalfWidth(style, s, value);
        if (positions.showsSign(int(head))) {
            const int besideHeads = chord.stemDown ? headsMovedAside(chord.headDisplaced, &chord.chordDisplaced) : 0;
            out[i].signs = headInkHalfWidth(style, s, value) + 2.0 * s + besideHeads * aside -
                           accidentalInkOverhang(style) * s;
        }
    }
    return out;
}

// The ledger lines of the chord sounding on into the bar, as a chord of the bar has them: under its
// heads moved aside too.
void appendContinuationLedgerLines(Drawing& d, const SpelledRow& spelled, LedgerLines ledger)
{
    const ContinuationOnStaff& cont = d.staff.continuation;
    if (!cont.step || spelled.continuation.empty())
        return;
    const NoteStyle style = d.ctx.noteStyle;
    const double s = d.m.scale;
    std::vector<ResolvedNote> heads;
    std::vector<std::optional<int>> steps;
    std::vector<double> shifts;
    std::vector<LedgerHead> placed;
    for (const NotePiece& piece : spelled.continuation) {
        const double aside = headAsideShift(style, s, piece.length);
        for (size_t k = 0; k <= cont.chordOffsets.size(); ++k) {
            const int displaced = k == 0                              ? cont.headDisplaced
                                  : k - 1 < cont.chordDisplaced.size() ? cont.chordDisplaced[k - 1]
                                                                       : 0;
            // Pitched only so that the lines count it: its step is given.
            heads.push_back({Note{.startBeat = piece.start, .lengthBeats = piece.length, .pitchMidi = 60}, false});
            steps.push_back(*cont.step + (k == 0 ? 0 : cont.chordOffsets[k - 1]));
            shifts.push_back(continuationShiftOf(d.staff, piece));
            placed.push_back({displaced * (cont.stemDown ? -aside : aside), headInkHalfWidth(style, s, piece.length),
                              std::nullopt});
        }
    }
    ledger.notes = &heads;
    ledger.steps = &steps;
    ledger.xShift = &shifts;
    ledger.heads = &placed;
    ledger.inkReach = nullptr;
    appendLedgerLines(d.out.items, ledger, NoteRowLayer::staff);
}

// 2: the staff, with ledger lines and rhythm slashes in mode B.
void addStaff(Drawing& d, const SpelledRow& spelled)
{
    const NotesRow& row = d.row;
    const RowMeasures& m = d.m;
    const std::vector<ResolvedNote>& notes = d.notes();
    const double s = m.scale;
    const double t = d.ctx.print ? 1.3 : 1.0;
    QColor staffColor = QColor::fromRgba(d.ctx.print ? 0xFF555555 : 0xFF999999);
    if (row.chordEditing)
        staffColor = withOpacity(QColor::fromRgba(0xFF999999), 0.35);
    const double side = d.ctx.print ? 0.0 : 4.0;
    const double length = m.width - 2.0 * side;
    if (!row.modeB) {
        d.add(NoteRowLayer::staff, RectItem{QRectF(side, m.lineY - (t - 1.0) / 2.0, length, t), staffColor});
        return;
    }
    for (int j = -2; j <= 2; ++j)
        d.add(NoteRowLayer::staff, RectItem{QRectF(side, m.lineY + j * 9.0 * s - t / 2.0, length, t), staffColor});
    LedgerLines ledger;
    ledger.notes = &notes;
    ledger.pxPerBeat = m.pxPerBeat;
    ledger.leftInset = m.insets.left;
    ledger.lineY = m.lineY;
    ledger.color = staffColor;
    ledger.thickness = t;
    ledger.scale = s;
    ledger.clefStepOffset = row.clefStepOffset;
    ledger.spacing = &m.spacing;
    ledger.xShift = &d.staff.xShift;
    ledger.steps = &d.staff.ledgerSteps;
    // Ledger lines stand beyond the staff, where a repeat sign's flags reach out as far as they go.
    const RowEdges edges = rowEdges(row, d.ctx.print, m);
    ledger.frontEdge = edges.frontThick ? std::max(edges.front, *edges.frontThick + edges.flagReach) : edges.front;
    ledger.tailEdge = m.width - (edges.tailThick ? std::max(edges.tail, *edges.tailThick + edges.flagReach) : edges.tail);
    std::vector<std::pair<double, double>> reach;
    for (const InkReach& r : noteInkReach(row, d.ctx, m, notes, d.staff))
        reach.emplace_back(r.left, r.right);
    ledger.inkReach = &reach;
    const std::vector<LedgerHead> heads = ledgerHeads(d);
    ledger.heads = &heads;
    // The bar's own notes and the chord sounding on into it keep their lines short of each other's ink.
    std::vector<std::pair<double, double>> continuationInk;
    const std::vector<InkReach> continuationReach = continuationInkReach(row, d.ctx, m, spelled, d.staff);
    for (size_t k = 0; k < spelled.continuation.size() && k < continuationReach.size(); ++k) {
        const NotePiece& piece = spelled.continuation[k];
        const double x = m.insets.left + d.sx(piece.start) + continuationShiftOf(d.staff, piece) + kHeadCentreOffset;
        continuationInk.emplace_back(x - continuationReach[k].left, x + continuationReach[k].right);
    }
    std::vector<std::pair<double, double>> notesInk;
    for (size_t i = 0; i < notes.size() && i < reach.size(); ++i) {
        if (notes[i].note.isRest || d.staff.positions.notes[i].merged)
            continue;
        const double x = m.insets.left + d.sx(notes[i].note.startBeat) + d.staff.xShift[i] + kHeadCentreOffset;
        notesInk.emplace_back(x - reach[i].first, x + reach[i].second);
    }
    ledger.otherInk = &continuationInk;
    appendLedgerLines(d.out.items, ledger, NoteRowLayer::staff);
    ledger.otherInk = &notesInk;
    appendContinuationLedgerLines(d, spelled, ledger);
    ledger.otherInk = nullptr;
    ledger.frontEdge.reset();
    ledger.tailEdge.reset();
    ledger.inkReach = nullptr;
    const bool noteAtStart = std::any_of(notes.begin(), notes.end(),
                                         [](const ResolvedNote& r) { return std::abs(r.note.startBeat) < kEps; });
    const std::vector<LedgerHead> earlyHeads = ledgerHeads(d, spelled.preExtensionValue);
    if (spelled.preExtensionValue && noteAtStart) {
        ledger.heads = &earlyHeads;
        ledger.fixedX = preExtensionHeadX(d, spelled);
        // The bar before keeps room for lines of their least reach beside the head (see
        // takeLedgerLines), no more: the notes before it and the barline after it stand that near.
        const double least = 7.0 * s;
        const double air = 2.0 * s;
        ledger.frontEdge = *ledger.fixedX - least - air;
        ledger.tailEdge = *ledger.fixedX + least + air;
        ledger.include = [&notes](int i) { return std::abs(notes[size_t(i)].note.startBeat) < kEps; };
        appendLedgerLines(d.out.items, ledger, NoteRowLayer::staff);
    }
    if (row.bar->effectiveSlashes(d.ctx.slashesActive)) {
        StaffSlashes slashes;
        slashes.chords = &row.bar->chordBars;
        slashes.pxPerBeat = m.pxPerBeat;
        slashes.leftInset = m.insets.left;
        slashes.lineY = m.lineY;
        slashes.isPrint = d.ctx.print;
        slashes.spacing = &m.spacing;
        slashes.barBeats = m.barBeats;
        if (row.incomingContinuation) {
            slashes.incomingLength = row.incomingContinuation->chord.lengthBeats;
            slashes.incomingEnd = row.incomingContinuation->overlapBeats;
        }
        appendStaffSlashes(d.out.items, slashes, NoteRowLayer::staff);
    }
}

// 3: multi-bar rest with its count.
void addMultiRest(Drawing& d)
{
    if (!d.row.multiRestSpan)
        return;
    const RowMeasures& m = d.m;
    const double s = m.scale;
    const QColor black = QColor::fromRgba(kNotationInk);
    // The sign stands as far in from the signs that end its slot (a repeat end's dots) as from those
    // that open it: the painter keeps the left inset at both ends, so the box ends short by what the
    // right inset holds more.
    double width = m.width - std::max(0.0, m.insets.right - m.insets.left);
    // The chord after the rest sounding early in its last bar takes the end of the slot: the sign
    // ends where that chord's note stands, but keeps the least room it is drawn in.
    const double trailing = std::isfinite(d.row.trailingPreExtensionBeats) ? d.row.trailingPreExtensionBeats : 0.0;
    if (trailing > 0.0) {
        const double tailStart = m.insets.left + (m.barBeats - std::min(trailing, m.barBeats)) * m.pxPerBeat;
        width = std::max(tailStart, std::min(width, multiRestLeastWidth(m.insets.left, s)));
    }
    d.add(NoteRowLayer::multiRest, MultiRestItem{m.lineY, s, m.insets.left, QRectF(0, 0, width, m.height), black});
    const double size = timeSigDigitSize(s);
    const int digits = int(QString::number(std::abs(static_cast<long long>(*d.row.multiRestSpan))).size());
    const double w = digits * 0.5 * size;
    // The digits' ink reaches down to the bottom of their box: the box stands two thirds of a staff
    // space above the top line (18 above the middle), so that the number reads clear of the staff.
    const double bottom = m.lineY - 18.0 * s - 6.0 * s;
    d.add(NoteRowLayer::multiRest,
          DigitsItem{*d.row.multiRestSpan, size, QPointF((width - w) / 2.0, bottom - size), black});
}

// 4: notes of a chord continuing from an earlier bar, a glyph for each piece.
void addContinuation(Drawing& d, const SpelledRow& spelled)
{
    const ContinuationOnStaff& cont = d.staff.continuation;
    for (const NotePiece& piece : spelled.continuation) {
        NoteGlyph glyph;
        glyph.value = piece.length;
        glyph.faded = d.row.chordEditing;
        glyph.accidental = cont.accidental;
        glyph.stemDown = cont.stemDown;
        glyph.chordOffsets = cont.chordOffsets;
        glyph.chordAccidentals = cont.chordAccidentals;
        glyph.headDisplaced = cont.headDisplaced;
        glyph.chordDisplaced = &cont.chordDisplaced;
        glyph.step = d.row.modeB ? cont.step.value_or(0) : 0;
        const double dy = cont.step ? d.shiftForStaff(d.m.modeAShift, false, *cont.step, std::nullopt) : d.m.modeAShift;
        const double x = d.m.insets.left + d.sx(piece.start) + continuationShiftOf(d.staff, piece);
        appendNoteGlyph(d.out.items, glyph, QPointF(x, dy), d.m.height, d.glyphStyle, NoteRowLayer::continuationNotes);
    }
}

// 5: the pre-extended chord of this bar, sounding over the end of the bar before.
void addPreExtension(Drawing& d, const SpelledRow& spelled)
{
    if (!spelled.preExtensionValue)
        return;
    const RowMeasures& m = d.m;
    NoteGlyph glyph;
    glyph.value = *spelled.preExtensionValue;
    glyph.faded = d.row.chordEditing;
    double dy = m.modeAShift;
    if (d.staff.preLender >= 0) {
        const size_t i = size_t(d.staff.preLender);
        const StaffPositions& positions = d.staff.positions;
        glyph.stemDown = positions.notes[i].stemDown;
        glyph.chordOffsets = positions.notes[i].chordOffsets;
        glyph.accidental = positions.notes[i].accidental;
        glyph.chordAccidentals = positions.notes[i].chordAccidentals;
        glyph.headDisplaced = positions.notes[i].headDisplaced;
        glyph.chordDisplaced = &positions.notes[i].chordDisplaced;
        dy = d.shiftForStaff(m.modeAShift, false, positions.steps[i], d.notes()[i].note.pitchMidi);
        glyph.step = positions.steps[i];
    }
    if (!d.row.modeB || !glyph.step)
        glyph.step = 0;
    const double left = preExtensionHeadX(d, spelled) - kHeadCentreOffset;
    appendNoteGlyph(d.out.items, glyph, QPointF(left, dy), m.height, d.glyphStyle, NoteRowLayer::preExtensionNotes);
    // Room for the signs and the heads moved aside left of the glyph's box, and for signs set apart.
    const double apart =
        accidentalsExtraReach(chordSignsOf(glyph.accidental, glyph.chordOffsets, glyph.chordAccidentals),
                              headsMovedAside(glyph.headDisplaced, glyph.chordDisplaced), d.glyphStyle.noteStyle,
                              m.scale, glyph.value);
    d.out.leftReach = std::max(d.out.leftReach, -left + kNoteBoxWidth * m.scale + apart);
}

// 6: the next line's pre-extended chord, sounding at the end of this line.
void addTrailingPreExtension(Drawing& d, const SpelledRow& spelled)
{
    if (!spelled.trailingValue)
        return;
    const RowMeasures& m = d.m;
    NoteGlyph glyph;
    glyph.value = *spelled.trailingValue;
    glyph.faded = d.row.chordEditing;
    glyph.step = 0;
    const double left = (m.barBeats - spelled.trailingBeats) * m.pxPerBeat + m.insets.left - kHeadCentreOffset;
    appendNoteGlyph(d.out.items, glyph, QPointF(left, m.modeAShift), m.height, d.glyphStyle,
                    NoteRowLayer::trailingPreExtension);
}

// 7: one entry per resolved note; notes merged into a chord are drawn by their head.
void addNotes(Drawing& d, const RowBeams& beams)
{
    const RowMeasures& m = d.m;
    const RowStaff& staff = d.staff;
    const StaffPositions& positions = staff.positions;
    const Note* selected = staff.selected;
    const std::optional<QColor> selectedTint =
        staff.selectedIsChordTone ? std::optional<QColor>(QColor::fromRgba(kChordToneGreen)) : std::nullopt;
    const std::vector<ResolvedNote>& notes = d.notes();
    for (size_t i = 0; i < notes.size(); ++i) {
        if (positions.notes[i].merged)
            continue;
        const Note& n = notes[i].note;
        const bool atSelected = selected && std::abs(n.startBeat - selected->startBeat) < kEps;
        NoteGlyph glyph;
        glyph.value = n.lengthBeats;
        glyph.faded = d.row.chordEditing;
        glyph.beamed = beams.beamed[i];
        glyph.selected = atSelected;
        if (n.isRest) {
            glyph.isRest = true;
            // A rest stands in the middle of its span: a triplet rest, written as the value it
            // stands for, in the middle of its slot.
            const double left =
                (d.sx(n.startBeat) + d.sx(n.startBeat + spanBeats(n))) / 2.0 + m.insets.left - kNoteBoxMiddle;
            // On five lines a whole rest hangs from the fourth line, a staff space above the
            // middle, as engraved music has it; every other rest keeps the middle. On screen mode
            // A's single line is the floor of the bar's frame, with nothing of the bar below it: a
            // rest drawn about it would hang out of the bar over what stands under it (a jump, the
            // line's buttons, the words), so a rest shorter than a half stands on it, as the half
            // rest does. The whole rest still hangs from it: that is what tells the two apart.
            double hang = 0.0;
            if (d.row.modeB && restGlyph(n.lengthBeats) == smufl::kWholeRest)
                hang = -2.0 * kStaffStepPx * m.scale;
            else if (!d.row.modeB && !d.ctx.print)
                hang = -shortRestDrop(n.lengthBeats, d.ctx.noteStyle) * m.scale;
            appendNoteGlyph(d.out.items, glyph,
                            QPointF(left, d.shiftForStaff(m.modeAShift, true, std::nullopt, std::nullopt) + hang),
                            m.height, d.glyphStyle, NoteRowLayer::notes, int(i));
            continue;
        }
        glyph.stemDown = positions.notes[i].stemDown;
        glyph.stemLength = beams.stemLengths[i];
        glyph.chordOffsets = positions.notes[i].chordOffsets;
        glyph.accidental = positions.notes[i].accidental;
        glyph.chordAccidentals = positions.notes[i].chordAccidentals;
        glyph.headDisplaced = positions.notes[i].headDisplaced;
        glyph.chordDisplaced = &positions.notes[i].chordDisplaced;
        // A note without pitch stands a step under the middle line.
        glyph.step = d.row.modeB ? positions.steps[i].value_or(-1) : 0;
        if (!staff.diatonic.empty() && staff.diatonic[i])
            glyph.color = QColor::fromRgba(kChordToneGreen);
        else if (atSelected)
            glyph.color = selectedTint;
        const double dy = d.shiftForStaff(m.modeAShift, false, positions.steps[i], n.pitchMidi);
        appendNoteGlyph(d.out.items, glyph, QPointF(m.insets.left + d.sx(n.startBeat) + staff.xShift[i], dy), m.height,
                        d.glyphStyle, NoteRowLayer::notes, int(i));
    }
}

// 8: beams.
void addBeams(Drawing& d, const RowBeams& beams)
{
    const QPointF down(0.0, kStaffStepPx * d.m.scale);
    for (const BeamSegment& seg : beams.segments)
        d.add(NoteRowLayer::beams, QuadItem{{seg.a, seg.b, seg.b + down, seg.a + down}, d.ink});
}

// 9: tuplet brackets.

// The highest point of the stems and beams drawn so far between two x: where a bracket over them may
// begin. None when nothing stands there.
std::optional<double> stemsTopBetween(const Drawing& d, double left, double right)
{
    std::optional<double> top;
    const auto take = [&](double x, double y) {
        if (x >= left && x <= right)
            top = top ? std::min(*top, y) : y;
    };
    for (const DisplayItem& item : d.out.items) {
        if (item.layer == NoteRowLayer::notes) {
            if (const auto* stem = std::get_if<RectItem>(&item.shape))
                take(stem->rect.center().x(), stem->rect.top());
        } else if (item.layer == NoteRowLayer::beams) {
            if (const auto* beam = std::get_if<QuadItem>(&item.shape))
                for (const QPointF& p : beam->points)
                    take(p.x(), p.y());
        }
    }
    return top;
}

void addTupletBrackets(Drawing& d, const std::vector<TupletGroup>& groups)
{
    const double s = d.m.scale;
    const QColor base = d.row.chordEditing ? withOpacity(QColor::fromRgba(kNotationInk), 0.45)
                                           : QColor::fromRgba(kNotationInk);
    for (const TupletGroup& g : groups) {
        QColor stroke = base;
        QColor numeral = base;
        if (g.provisional) {
            stroke.setAlphaF(0.55f);
            numeral.setAlphaF(0.7f);
        }
        double top = g.members[0].y;
        for (const TupletMember& member : g.members)
            top = std::min(top, member.y);
        const double lift = g.stemDown ? 16.0 : (g.allBeamed ? 46.0 : 44.0);
        double y = top - lift * s;
        const double left = g.members[0].x;
        const double right = g.members[2].xRight;
        // On a staff the bracket stands above its top line, the ends of its hooks clear of it, and so
        // clear of every head, stem and beam on the staff below it.
        const double hookFoot = (kTupletHookLength + kTupletStrokeWidth / 2.0) * s;
        const double overStaff = d.m.lineY - 4.0 * kStaffStepPx * s - hookFoot -
                                 kTupletClearOfStaffSpaces * 2.0 * kStaffStepPx * s;
        // Mode A has the chord row right above its single line, where a staff's bracket would stand:
        // the bracket comes down to just above its stems and beam, its "3" clear of them.
        const std::optional<double> stems = stemsTopBetween(d, left - 2.0 * s, right + 2.0 * s);
        if (!d.row.modeB) {
            if (stems)
                y = std::max(y, *stems - (kTupletNumeralSize / 2.0 + 1.5) * s);
            // Under the chord beam, the "3" comes down a little closer to the stems until it clears it.
            if (d.row.chordInkBottom) {
                const double clear = *d.row.chordInkBottom + (kTupletNumeralSize / 2.0 + 1.0) * s;
                if (y < clear)
                    y = stems ? std::max(y, std::min(clear, *stems - (kTupletNumeralSize / 2.0 + 0.5) * s)) : clear;
            }
        } else if (g.stemDown) {
            // Close over the heads, but over every stem between its ends: a note of the triplet
            // beamed to none may point its stem up where the others point down.
            if (stems)
                y = std::min(y, *stems - (kTupletNumeralSize / 2.0 + 1.5) * s);
            y = std::min(y, overStaff);
            // Under the chord names (the chord beam on screen) it comes down until its "3" clears
            // them, as far as its hooks stay clear of the heads at its ends and the "3" of the head
            // under it.
            if (d.row.chordInkBottom) {
                const double clear = *d.row.chordInkBottom + (kTupletNumeralSize / 2.0 + 1.5) * s;
                const double headHalf = kStaffStepPx * s + 0.5;
                const double lowest =
                    std::min({g.members[0].y - headHalf - 5.5 * s, g.members[2].y - headHalf - 5.5 * s,
                              g.members[1].y - headHalf - (kTupletNumeralSize / 2.0 + 1.5) * s, overStaff});
                if (y < clear)
                    y = std::max(y, std::min(clear, lowest));
            }
        } else {
            // Notes under the staff reach up to its middle line with their stems.
            y = std::min(y, overStaff);
            // On a printed staff the chord names hang low above it: a bracket over high notes that
            // would reach them comes down until its "3" clears them, at most to just above its stems
            // and the staff.
            const double clear =
                d.row.chordInkBottom ? *d.row.chordInkBottom + (kTupletNumeralSize / 2.0 + 1.5) * s : y;
            if (y < clear) {
                const double floor = stems ? std::min(overStaff, *stems - (kTupletNumeralSize / 2.0 + 1.5) * s)
                                           : overStaff;
                y = std::max(y, std::min(clear, floor));
            }
        }
        const double mid = (left + right) / 2.0;
        StrokeItem half;
        half.count = 3;
        half.width = kTupletStrokeWidth * s;
        half.cap = StrokeCap::square;
        half.color = stroke;
        const double hook = kTupletHookLength * s;
        half.points = {QPointF(left, y + hook), QPointF(left, y), QPointF(mid - 5.0 * s, y)};
        d.add(NoteRowLayer::tupletBrackets, half);
        half.points = {QPointF(mid + 5.0 * s, y), QPointF(right, y), QPointF(right, y + hook)};
        d.add(NoteRowLayer::tupletBrackets, half);
        d.add(NoteRowLayer::tupletBrackets,
              TextItem{QStringLiteral("3"), kTupletNumeralSize * s, true, true, true, {mid, y}, numeral});
    }
}

// 10: the selected note's marker.
void addSelectedMarker(Drawing& d)
{
    const Note* selected = d.staff.selected;
    if (!selected)
        return;
    const int step = d.staff.selectedMarkerStep;
    const QPointF topLeft(d.m.insets.left + d.sx(selected->startBeat) + 17.0, d.m.lineY - 8.0 - step * 4.5);
    d.add(NoteRowLayer::selectedMarker, MoveArrowsItem{topLeft, 16.0, d.ctx.accent});
}

// 11: the compass cursor: the ghost of the note a click would place, and its arrows.
void addCompassCursor(Drawing& d)
{
    if (!d.row.cursorBeat || !d.staff.ghost)
        return;
    const NotesRow& row = d.row;
    const CompassGhost& ghost = *d.staff.ghost;
    const int step = row.cursorStep.value_or(0);
    const double x = d.sx(*row.cursorBeat) + d.m.insets.left;
    NoteGlyph glyph;
    glyph.value = d.ctx.activeNoteValue;
    glyph.faded = true;
    glyph.accidental = ghost.accidental;
    if (!row.modeB)
        glyph.color = withOpacity(d.ctx.accent, 0.45);
    else if (ghost.chordTone)
        glyph.color = QColor::fromRgba(kChordToneGreen);
    else
        glyph.color = withOpacity(QColor::fromRgba(kNotationInk), 0.4);
    const double dy = d.shiftForStaff(0.0, false, step, std::nullopt);
    const QPointF origin(x + 5.5, dy);
    const size_t first = d.out.items.size();
    appendNoteGlyph(d.out.items, glyph, origin, d.m.height, d.glyphStyle, NoteRowLayer::compassCursor);
    enlarge(d.out.items, first, QPointF(origin.x() + kNoteBoxMiddle, dy + d.m.height / 2.0), 1.08);
    if (d.ctx.activeTupletRatio == 3)
        d.add(NoteRowLayer::compassCursor,
              TextItem{QStringLiteral("3"), 11.0, true, false, false, QPointF(x - 1.0, 2.0), d.ctx.accent});
    const double stepLift = row.modeB ? step * 4.5 : 0.0;
    d.add(NoteRowLayer::compassCursor,
          MoveArrowsItem{QPointF(x + 22.5, d.m.lineY - 8.0 - stepLift), 16.0, d.ctx.accent});
    if (ghost.onExistingNote)
        d.add(NoteRowLayer::compassCursor,
              OvalItem{QPointF(x + 9.5 + 3.0, d.m.lineY - 43.5 - stepLift + 3.0), 6.0, 6.0, 0.0, 0.0, d.ctx.danger});
}

// 12 and 13: ties and slurs inside the bar, bows between automatic chord notes.
void addBows(Drawing& d, const RowBows& bows)
{
    for (const BowShape& shape : bows.inBar)
        d.add(NoteRowLayer::ties, BowItem{shape, d.ink});
    for (const BowShape& shape : bows.chordBows)
        d.add(NoteRowLayer::chordBows, BowItem{shape, d.ink});
}

// 14: the staff click layer's slot.
void addClickLayer(Drawing& d)
{
    const NotesRow& row = d.row;
    NoteRowLayout& out = d.out;
    const std::vector<ResolvedNote>& notes = d.notes();
    out.clickLayerIndex = out.items.size();
    out.hasClickLayer = row.canAddNotes && (row.showNotation || row.modeB);
    out.showGridLines = row.chordResizing || row.noteEditMode;
    out.rightBarlineZone = row.endBarlineSpecial ? 24.0 - strichZoneEinzug(d.ctx.print) : 0.0;
    out.leftBarlineZone = row.incomingRepeat ? 24.0 - strichZoneEinzug(d.ctx.print) : 0.0;
    out.staffAnchors.reserve(notes.size());
    for (size_t i = 0; i < notes.size(); ++i)
        if (!notes[i].note.isRest && notes[i].note.pitchMidi)
            out.staffAnchors.push_back({notes[i].note.startBeat, d.staff.positions.renderedSteps[i]});
}

// 15 and 16: barlines the print look draws itself.
void addPrintBarlines(Drawing& d)
{
    if (!d.ctx.print)
        return;
    const NotesRow& row = d.row;
    const RowMeasures& m = d.m;
    const double s = m.scale;
    const QColor barline = QColor::fromRgba(0xFF333333);
    const double w = 1.5 * s;
    const double top = m.lineY - 18.5 * s;
    const double h = 37.0 * s;
    for (PrintBarlinePart part : printBarlineParts(row.endBarline, row.afterPrintHeader, row.firstInLine,
                                                   row.lastInLine, row.modeB, row.prevBarHidden,
                                                   row.sectionStartAtLineStart)) {
        switch (part) {
        case PrintBarlinePart::rightNormal:
        case PrintBarlinePart::rightLineEnd:
            d.add(NoteRowLayer::barlinePieces, RectItem{QRectF(m.width - w, top, w, h), barline});
            break;
        case PrintBarlinePart::leftLineStart:
        case PrintBarlinePart::leftAfterHidden:
            d.add(NoteRowLayer::barlinePieces, RectItem{QRectF(0.0, top, w, h), barline});
            break;
        case PrintBarlinePart::leftSectionDouble:
            d.add(NoteRowLayer::barlinePieces, RectItem{QRectF(0.0, top, w, h), barline});
            d.add(NoteRowLayer::barlinePieces, RectItem{QRectF(3.5 * s, top, w, h), barline});
            break;
        }
    }
    const bool ownRepeatStart = isRepeatStart(row.incomingBarline) && !row.afterPrintHeader;
    if (row.endBarline != Barline::normal || ownRepeatStart) {
        SpecialBarlineItem special;
        special.endBarline = row.endBarline;
        special.incomingBarline = row.incomingBarline;
        special.color = barline;
        special.top = m.lineY - kStaffSignHalfHeight * s;
        special.bottom = m.lineY + kStaffSignHalfHeight * s;
        special.scale = s;
        special.repeatCount = row.repeatCount;
        special.drawLeadingRepeat = !row.afterPrintHeader;
        special.firstInLine = row.firstInLine;
        special.lastInLine = row.lastInLine;
        special.outerThinLine = true;
        special.sectionStartDouble = false;
        special.row = QRectF(0, 0, m.width, m.height);
        d.add(NoteRowLayer::specialBarlines, special);
    }
}

// The chords the line's ties over a barline join, as they are drawn here.
RowTieEnds tieEndsOf(const Drawing& d, const SpelledRow& spelled)
{
    const RowMeasures& m = d.m;
    const RowStaff& staff = d.staff;
    const StaffPositions& positions = staff.positions;
    const std::vector<ResolvedNote>& notes = d.notes();
    const double stepPx = kStaffStepPx * m.scale;
    const NoteStyle style = d.ctx.noteStyle;
    const auto heightsOf = [&](std::optional<int> step, const std::vector<int>& offsets) {
        std::vector<double> ys;
        if (!d.row.modeB || !step)
            return std::vector<double>{m.lineY};
        ys.push_back(m.lineY - *step * stepPx);
        for (const int o : offsets)
            ys.push_back(m.lineY - (*step + o) * stepPx);
        std::sort(ys.begin(), ys.end(), std::greater<>());
        return ys;
    };
    // Beside each head of a chord on the staff (lowest first, as heightsOf gives them), how far its
    // ink reaches: a head set aside across the stem is in the way of a tie a step from it only; the
    // signs and dots stand where the whole glyph's reach has them (`whole`).
    const auto besideEachHead = [&](ChordAtEdge& edge, const auto& written, std::optional<int> step, double value,
                                    const InkReach& whole) {
        if (!d.row.modeB || !step || written.chordOffsets.empty())
            return;
        const bool signs = written.accidental || std::any_of(written.chordAccidentals.begin(),
                                                             written.chordAccidentals.end(),
                                                             [](const AccidentalGlyph& a) { return a.has_value(); });
        std::vector<int> steps{*step};
        for (const int o : written.chordOffsets)
            steps.push_back(*step + o);
        std::sort(steps.begin(), steps.end());
        for (const int at : steps) {
            const InkReach beside = chordReachBesideTie(
                value, written.accidental, written.chordOffsets, written.chordAccidentals,
                headsMovedAside(written.headDisplaced, &written.chordDisplaced),
                besideHeadSetAside(written, step, at), written.stemDown, style, m.scale);
            edge.inkLeftAt.push_back(signs ? whole.left : beside.left);
            edge.inkRightAt.push_back(isDottedNoteValue(value) ? whole.right : beside.right);
        }
    };
    // The glyph of resolved note h, a chord's head or a note on its own.
    const auto glyphAt = [&](size_t h, double x, double value) {
        const NoteOnStaff& written = positions.notes[h];
        const InkReach reach = chordGlyphReach(value, written.accidental, written.chordOffsets, written.chordAccidentals,
                                               headsMovedAside(written.headDisplaced, &written.chordDisplaced),
                                               d.row.modeB && written.stemDown, style, m.scale);
        ChordAtEdge edge{x, heightsOf(positions.steps[h], written.chordOffsets), reach.left, reach.right,
                         d.row.modeB && written.stemDown, {}, {}};
        besideEachHead(edge, written, positions.steps[h], value, reach);
        return edge;
    };
    const ContinuationOnStaff& cont = staff.continuation;
    const auto continuationAt = [&](size_t k) {
        const NotePiece& piece = spelled.continuation[k];
        const InkReach reach = chordGlyphReach(piece.length, cont.accidental, cont.chordOffsets, cont.chordAccidentals,
                                               headsMovedAside(cont.headDisplaced, &cont.chordDisplaced),
                                               d.row.modeB && cont.stemDown, style, m.scale);
        const double x = m.insets.left + d.sx(piece.start) + continuationShiftOf(staff, piece) + kHeadCentreOffset;
        ChordAtEdge edge{x, heightsOf(cont.step, cont.chordOffsets), reach.left, reach.right,
                         d.row.modeB && cont.stemDown, {}, {}};
        besideEachHead(edge, cont, cont.step, piece.length, reach);
        return edge;
    };
    const auto headX = [&](size_t i) {
        return m.insets.left + d.sx(notes[i].note.startBeat) + staff.xShift[i] + kHeadCentreOffset;
    };

    RowTieEnds ends;
    if (!spelled.continuation.empty()) {
        ends.first = continuationAt(0);
        ends.firstHeldIn = true;
    } else {
        for (size_t i = 0; i < notes.size(); ++i) {
            const Note& n = notes[i].note;
            if (n.isRest || positions.notes[i].merged || std::abs(n.startBeat) >= kEps)
                continue;
            ends.first = glyphAt(i, headX(i), n.lengthBeats);
            break;
        }
    }
    for (size_t i = notes.size(); i-- > 0;) {
        const Note& n = notes[i].note;
        if (n.isRest)
            continue;
        if (notes[i].tieToNext && n.startBeat + n.lengthBeats >= m.barBeats - kEps) {
            const size_t h = positions.notes[i].headOf >= 0 ? size_t(positions.notes[i].headOf) : i;
            ends.last = glyphAt(h, headX(h), notes[h].note.lengthBeats);
        }
        break;
    }
    if (!ends.last && !spelled.continuation.empty() && notes.empty()) {
        const NotePiece& tail = spelled.continuation.back();
        if (tail.start + tail.length >= m.barBeats - kEps)
            ends.last = continuationAt(spelled.continuation.size() - 1);
    }
    if (spelled.preExtensionValue) {
        ChordAtEdge early;
        early.x = preExtensionHeadX(d, spelled);
        early.heads = {m.lineY};
        const InkReach plain =
            chordGlyphReach(*spelled.preExtensionValue, std::nullopt, {}, {}, 0, false, style, m.scale);
        early.inkLeft = plain.left;
        early.inkRight = plain.right;
        if (staff.preLender >= 0) {
            const size_t h = size_t(staff.preLender);
            early = glyphAt(h, early.x, *spelled.preExtensionValue);
        }
        ends.early = early;
    }
    if (d.row.timeSig) {
        const double left = m.insets.left - timeSigInsetFor(d.row.timeSig, m.scale);
        ends.timeSig = std::pair(left, m.insets.left - 6.0 * m.scale);
    }
    return ends;
}

// The last stage: the display list, layer by layer, bottom first.
NoteRowLayout drawNoteRow(const NotesRow& row, const NoteRowContext& ctx, const RowMeasures& m, SpelledRow spelled,
                          const RowStaff& staff, const RowBeams& beams, const RowBows& bows,
                          const std::vector<TupletGroup>& tuplets)
{
    Drawing d(row, ctx, m, staff);
    d.ink = row.chordEditing ? withOpacity(QColor::fromRgba(kNotationInk), 0.35) : QColor::fromRgba(kNotationInk);
    d.glyphStyle = GlyphStyle{ctx.noteStyle, m.scale, ctx.accent};
    d.out.insets = m.insets;
    d.out.spacing = m.spacing;
    d.out.pxPerBeat = m.pxPerBeat;
    d.out.lineY = m.lineY;
    d.out.resolved = std::move(spelled.notes);
    d.out.items.reserve(8 * d.notes().size() + 32);
    beatAnchors(d);
    addTimeSignature(d);
    addStaff(d, spelled);
    addMultiRest(d);
    addContinuation(d, spelled);
    addPreExtension(d, spelled);
    addTrailingPreExtension(d, spelled);
    addNotes(d, beams);
    addBeams(d, beams);
    addTupletBrackets(d, tuplets);
    addSelectedMarker(d);
    addCompassCursor(d);
    addBows(d, bows);
    addClickLayer(d);
    addPrintBarlines(d);
    d.out.tieEnds = tieEndsOf(d, spelled);
    return std::move(d.out);
}

}  // namespace

std::set<PrintBarlinePart> printBarlineParts(Barline endBarline, bool afterPrintHeader, bool firstInLine,
                                             bool lastInLine, bool modeB, bool prevBarHidden,
                                             bool sectionStartAtLineStart)
{
    std::set<PrintBarlinePart> parts;
    // The end barline is a single thin line too, drawn as a normal one; the sheet on screen draws it.
    const bool plainEnd = endBarline == Barline::normal || endBarline == Barline::finalThin;
    if (plainEnd && !lastInLine)
        parts.insert(PrintBarlinePart::rightNormal);
    if (firstInLine && !sectionStartAtLineStart && !(modeB && afterPrintHeader))
        parts.insert(PrintBarlinePart::leftLineStart);
    if (prevBarHidden && !firstInLine)
        parts.insert(PrintBarlinePart::leftAfterHidden);
    if (firstInLine && sectionStartAtLineStart)
        parts.insert(PrintBarlinePart::leftSectionDouble);
    if (lastInLine && (plainEnd || endBarline == Barline::repeatStart))
        parts.insert(PrintBarlinePart::rightLineEnd);
    return parts;
}

namespace {

SpelledRow spelledRow(const NotesRow& row, const RowMeasures& measures)
{
    const bool notation = row.showNotation && !row.multiRestSpan;
    return spellRow(row, measures, notation ? soundingNotes(row) : std::vector<Note>());
}

}  // namespace

PreparedNoteRow::PreparedNoteRow(NotesRow row, const NoteRowContext& ctx, double width, double height)
    : row_(std::move(row)),
      context_(ctx),
      measures_(rowMeasures(row_, context_, width, height)),
      spelled_(spelledRow(row_, measures_)),
      staff_(placeOnStaff(row_, context_, spelled_))
{
    clearOfTheBarStart(row_, context_, measures_, spelled_, staff_);
    measures_.spacing = spaceNotes(row_, context_, measures_, spelled_, staff_);
}

NoteRowLayout PreparedNoteRow::layout(std::optional<double> chordInkBottom)
{
    row_.chordInkBottom = chordInkBottom;
    const RowBeams beams = beamRow(row_, context_, measures_, spelled_.notes, staff_);
    const RowBows bows = bowRow(row_, context_, measures_, spelled_, staff_);
    const std::vector<TupletGroup> tuplets = tupletRow(row_, context_, measures_, spelled_.notes, staff_.positions);
    return drawNoteRow(row_, context_, measures_, std::move(spelled_), staff_, beams, bows, tuplets);
}

RowTieEnds PreparedNoteRow::tieEnds() const
{
    // They read the row's measures, staff and notes, nothing that the later stages draw.
    Drawing d(row_, context_, measures_, staff_);
    d.out.resolved = spelled_.notes;
    return tieEndsOf(d, spelled_);
}

NoteRowLayout layoutNoteRow(const NotesRow& row, const NoteRowContext& ctx, double width, double height)
{
    return PreparedNoteRow(row, ctx, width, height).layout(row.chordInkBottom);
}

BeatSpacing noteRowSpacing(const NotesRow& row, const NoteRowContext& ctx, double width, double height)
{
    return PreparedNoteRow(row, ctx, width, height).spacing();
}

double noteRowLeastWidth(const NotesRow& row, const NoteRowContext& ctx, double height, bool withAir)
{
    const RowMeasures measures = rowMeasures(row, ctx, 0.0, height);
    const SpelledRow spelled = spelledRow(row, measures);
    RowStaff staff = placeOnStaff(row, ctx, spelled);
    clearOfTheBarStart(row, ctx, measures, spelled, staff);
    return measures.insets.left + roomWidth(row, ctx, measures, spelled, staff, withAir) + measures.insets.right;
}

std::vector<ResolvedNote> resolvedNotes(const NotesRow& row)
{
    return spellNotes(soundingNotes(row), engravedBarBeats(row.barBeats), engravedBeatUnit(row.beatUnit),
                      row.syncopationSingleGlyph);
}
