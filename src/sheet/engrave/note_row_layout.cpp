#include "sheet/engrave/note_row_layout.h"
#include "sheet/engrave/sheet_common.h"

#include "model/chord_tones.h"
#include "model/pitch_class.h"
#include "model/staff_pitch.h"
#include "sheet/engrave/beams.h"
#include "sheet/engrave/note_glyph.h"
#include "sheet/engrave/staff_metrics.h"
#include "sheet/engrave/staff_positions.h"
#include "sheet/engrave/staff_steps.h"
#include "sheet/engrave/ties_slurs.h"
#include "sheet/engrave/tuplet_brackets.h"

#include <algorithm>
#include <cmath>

namespace {


bool isRepeatStart(std::optional<Barline> b)
{
    return b == Barline::repeatStart || b == Barline::repeatBoth;
}

bool containsPitchClass(const std::optional<std::vector<int>>& tones, int midi)
{
    return tones && std::find(tones->begin(), tones->end(), mod12(midi)) != tones->end();
}

// Everything one layout pass shares.
struct Pass {
    const NotesRow& row;
    const NoteRowContext& ctx;
    double width = 0.0;
    double height = 0.0;
    double scale = 1.0;
    double barBeats = 4.0;
    double beatUnit = 1.0;
    RowInsets insets;
    double pxPerBeat = 0.0;
    double lineY = 0.0;
    double modeAShift = 0.0;
    QColor ink;      // notation ink, faded while a chord editor is open
    GlyphStyle glyphStyle;
    NoteRowLayout out;

    Pass(const NotesRow& r, const NoteRowContext& c) : row(r), ctx(c) {}

    double sx(double beat) const { return row.spacing.x(beat, pxPerBeat); }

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
                dy += -*overrideStep * kStaffStepPx * scale;
            else
                dy += modeBNoteYFor(pitchMidi);
        }
        return dy;
    }

    double modeBNoteYFor(std::optional<int> pitch) const
    {
        if (!pitch)
            return kStaffStepPx * scale;
        return -staffStepOf(*pitch, row.clefStepOffset) * kStaffStepPx * scale;
    }
};

void beatAnchors(Pass& p)
{
    std::vector<double> beats;
    beats.reserve(p.out.resolved.size() + 2);
    beats.push_back(0.0);
    beats.push_back(p.barBeats);
    for (const ResolvedNote& r : p.out.resolved) {
        const double b = r.note.startBeat;
        if (b > kEps && b < p.barBeats - kEps)
            beats.push_back(b);
    }
    std::sort(beats.begin(), beats.end());
    const double side = p.ctx.print ? 0.0 : 4.0;
    p.out.beatAnchors.reserve(beats.size());
    double previous = 0.0;
    for (size_t k = 0; k < beats.size(); ++k) {
        const double b = beats[k];
        if (k > 0 && b - previous <= kEps)
            continue;
        previous = b;
        double x = barNoteHeadX(p.ctx.print, p.insets, p.row.spacing, p.width + 2.0 * side, b, p.barBeats);
        if (!p.out.beatAnchors.empty())
            x = std::max(x, p.out.beatAnchors.back().x);
        p.out.beatAnchors.push_back({b, x});
    }
}

// Ghost of the note a click would place at the compass cursor: its accidental and colour.
struct Ghost {
    AccidentalGlyph accidental;
    QColor color;
    bool onExistingNote = false;
};

Ghost compassGhost(const Pass& p, const BarChords& chords, const Spelling& spelling)
{
    Ghost ghost;
    if (!p.row.modeB) {
        ghost.color = withOpacity(p.ctx.accent, 0.45);
        return ghost;
    }
    const double beat = *p.row.cursorBeat;
    const int step = p.row.cursorStep.value_or(0);
    const BarChords::Chord* chord = chords.covering(beat);
    static const std::optional<std::vector<int>> none;
    const std::optional<std::vector<int>>& tones = chord && !chord->noChord ? chord->tones : none;
    const bool preferFlat = chord && !chord->noChord ? chord->preferFlat : true;
    const bool keyBased = p.ctx.accidentalDisplayMode == AccidentalDisplayMode::keyBased;
    const int keyFlats = keyBased ? p.ctx.keyFlats : 0;
    const int keySharps = keyBased ? p.ctx.keySharps : 0;
    int midi = 0;
    if (const auto acc = p.row.cursorAccidental) {
        const int a = std::clamp(*acc, -1, 1);
        midi = midiAtStaffStep(step, p.row.clefStepOffset) + a;
        ghost.accidental = a == 0 ? kNaturalGlyph : (a < 0 ? kFlatGlyph : kSharpGlyph);
    } else {
        const StaffStepPitch pitch =
            pitchForStaffStepInChord(step, tones, p.row.clefStepOffset, keyFlats, keySharps, preferFlat);
        midi = pitch.midi;
        ghost.accidental = keyBased
                               ? keyAwarePosition(midi, tones, preferFlat, keyFlats, p.row.clefStepOffset).accidental
                               : pitch.accidental;
    }
    ghost.color = containsPitchClass(tones, midi) ? QColor::fromRgba(kChordToneGreen)
                                                  : withOpacity(QColor::fromRgba(kNotationInk), 0.4);
    ghost.onExistingNote = cursorOnExistingNote(p.row.bar->notes, beat, step, chords, spelling);
    return ghost;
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

void addTupletBrackets(Pass& p, const std::vector<TupletGroup>& groups)
{
    const double s = p.scale;
    const QColor base = p.row.chordEditing ? withOpacity(QColor::fromRgba(kNotationInk), 0.45)
                                           : QColor::fromRgba(kNotationInk);
    for (const TupletGroup& g : groups) {
        QColor stroke = base;
        QColor numeral = base;
        if (g.provisional) {
            stroke.setAlphaF(0.55f);
            numeral.setAlphaF(0.7f);
        }
        double top = g.members[0].y;
        for (const TupletMember& m : g.members)
            top = std::min(top, m.y);
        const double lift = g.stemDown ? 16.0 : (g.allBeamed ? 46.0 : 44.0);
        const double y = top - lift * s;
        const double left = g.members[0].x;
        const double right = g.members[2].xRight;
        const double mid = (left + right) / 2.0;
        StrokeItem half;
        half.count = 3;
        half.width = 1.3 * s;
        half.cap = StrokeCap::square;
        half.color = stroke;
        half.points = {QPointF(left, y + 4.0 * s), QPointF(left, y), QPointF(mid - 5.0 * s, y)};
        p.add(NoteRowLayer::tupletBrackets, half);
        half.points = {QPointF(mid + 5.0 * s, y), QPointF(right, y), QPointF(right, y + 4.0 * s)};
        p.add(NoteRowLayer::tupletBrackets, half);
        p.add(NoteRowLayer::tupletBrackets, TextItem{QStringLiteral("3"), 11.0 * s, true, true, true, {mid, y}, numeral});
    }
}

void addBows(Pass& p, NoteRowLayer layer, const std::vector<Tie>& ties, const std::vector<Slur>& slurs)
{
    const QColor ink = p.ink;
    for (const Tie& t : ties)
        if (const auto shape = tieShape(t, p.scale))
            p.add(layer, BowItem{*shape, ink});
    for (const Slur& sl : slurs)
        if (const auto shape = slurShape(sl, p.scale))
            p.add(layer, BowItem{*shape, ink});
}

}  // namespace

double notesRowLineY(bool isPrint, bool modeB, double height)
{
    return height / 2.0 + (modeB ? 0.0 : (isPrint ? 20.0 : 14.0));
}

bool drawsLeadingRepeat(const NotesRow& row)
{
    return (row.bar->leadingRepeat || isRepeatStart(row.incomingBarline)) && !row.afterPrintHeader;
}

RowInsets noteRowInsets(const NotesRow& row, const NoteRowContext& context)
{
    const double s = row.scale;
    const double base = context.print ? 6.0 : 4.0;
    RowInsets insets;
    insets.left = ((row.sectionStartAtLineStart ? 8.0 : 0.0) + (drawsLeadingRepeat(row) ? 16.0 : 0.0)) * s +
                  timeSigInsetFor(row.timeSig, s) + base;
    const bool repeatEnd = row.endBarline == Barline::repeatEnd || row.endBarline == Barline::repeatBoth;
    insets.right = base + (repeatEnd ? 18.0 * s : 0.0);
    return insets;
}

std::set<PrintBarlinePart> printBarlineParts(Barline endBarline, bool afterPrintHeader, bool firstInLine,
                                             bool lastInLine, bool modeB, bool prevBarHidden,
                                             bool sectionStartAtLineStart)
{
    std::set<PrintBarlinePart> parts;
    if (endBarline == Barline::normal && !lastInLine)
        parts.insert(PrintBarlinePart::rightNormal);
    if (firstInLine && !sectionStartAtLineStart && !(modeB && afterPrintHeader))
        parts.insert(PrintBarlinePart::leftLineStart);
    if (prevBarHidden && !firstInLine)
        parts.insert(PrintBarlinePart::leftAfterHidden);
    if (firstInLine && sectionStartAtLineStart)
        parts.insert(PrintBarlinePart::leftSectionDouble);
    if (lastInLine && (endBarline == Barline::normal || endBarline == Barline::repeatStart))
        parts.insert(PrintBarlinePart::rightLineEnd);
    return parts;
}

NoteRowLayout layoutNoteRow(const NotesRow& row, const NoteRowContext& ctx, double width, double height)
{
    Pass p(row, ctx);
    p.width = std::isfinite(width) ? width : 0.0;
    p.height = std::isfinite(height) ? height : 0.0;
    p.scale = row.scale;
    const double s = p.scale;
    p.barBeats = engravedBarBeats(row.barBeats);
    p.beatUnit = engravedBeatUnit(row.beatUnit);
    p.insets = noteRowInsets(row, ctx);
    const double usable = p.width - p.insets.left - p.insets.right;
    p.pxPerBeat = usable > 0.0 ? usable / p.barBeats : 0.0;
    p.lineY = notesRowLineY(ctx.print, row.modeB, p.height);
    p.modeAShift = row.modeB ? 0.0 : (ctx.print ? 20.0 : 14.0);
    p.ink = row.chordEditing ? withOpacity(QColor::fromRgba(kNotationInk), 0.35) : QColor::fromRgba(kNotationInk);
    p.glyphStyle = GlyphStyle{ctx.noteStyle, s, ctx.accent};
    NoteRowLayout& out = p.out;
    out.insets = p.insets;
    out.pxPerBeat = p.pxPerBeat;
    out.lineY = p.lineY;

    const Bar& bar = *row.bar;
    if (row.showNotation && !row.multiRestSpan)
        out.resolved = resolvedNotes(row);
    const auto& notes = out.resolved;
    const size_t n = notes.size();
    out.items.reserve(8 * n + 32);
    beatAnchors(p);

    const Note* selected = row.selectedNoteIndex && *row.selectedNoteIndex >= 0 &&
                                   size_t(*row.selectedNoteIndex) < bar.notes.size()
                               ? &bar.notes[size_t(*row.selectedNoteIndex)]
                               : nullptr;

    const BarChords chords(bar.chordBars);
    const Spelling spelling{ctx.accidentalDisplayMode, row.clefStepOffset, ctx.keySharps, ctx.keyFlats};
    std::optional<QColor> selectedTint;
    if (selected && row.modeB && !selected->isRest && selected->pitchMidi) {
        const BarChords::Chord* c = chords.covering(selected->startBeat);
        if (c && !c->noChord && containsPitchClass(c->tones, *selected->pitchMidi))
            selectedTint = QColor::fromRgba(kChordToneGreen);
    }
    const bool peek = ctx.diatonicPeek && row.modeB && !bar.notes.empty();
    std::optional<std::set<int>> keySet;
    if (peek && ctx.accidentalDisplayMode == AccidentalDisplayMode::keyBased)
        keySet = keyPitchClasses(ctx.keySharps, ctx.keyFlats);

    StaffPositions positions = computeStaffPositions(notes, chords, row.modeB, spelling);
    const std::vector<BeamGroup> groups = balkenGruppen(notes, p.beatUnit, p.barBeats);
    assignStemDirections(positions, groups, n, row.modeB);
    std::vector<bool> beamed(n, false);
    for (const BeamGroup& g : groups)
        for (int i : g)
            beamed[size_t(i)] = true;

    const bool ownLeadingRepeat = drawsLeadingRepeat(row);
    std::vector<double> xShift(n, 0.0);
    for (size_t i = 0; i < n; ++i)
        xShift[i] = accBarStartShift(positions, notes, int(i), ownLeadingRepeat, row.incomingBarline);
    // Ledger lines of chord notes stand at the step their head is drawn at.
    std::vector<std::optional<int>> ledgerSteps = positions.steps;
    for (size_t i = 0; i < n; ++i)
        if (positions.notes[i].headOf >= 0)
            ledgerSteps[i] = positions.drawnStep(int(i));

    const double t = ctx.print ? 1.3 : 1.0;
    QColor staffColor = QColor::fromRgba(ctx.print ? 0xFF555555 : 0xFF999999);
    if (row.chordEditing)
        staffColor = withOpacity(QColor::fromRgba(0xFF999999), 0.35);

    BeamLayoutInput beamIn;
    beamIn.notes = &notes;
    beamIn.steps = &positions.steps;
    beamIn.xShift = &xShift;
    beamIn.noteStyle = ctx.noteStyle;
    beamIn.modeB = row.modeB;
    beamIn.scale = s;
    beamIn.clefStepOffset = row.clefStepOffset;
    beamIn.left = p.insets.left;
    beamIn.pxPerBeat = p.pxPerBeat;
    beamIn.lineY = p.lineY;
    beamIn.spacing = &row.spacing;
    const std::vector<BeamLayout> beamLayouts = computeBeamLayouts(beamIn, groups);
    std::vector<std::optional<double>> stemLengths(n);
    for (const BeamLayout& l : beamLayouts)
        for (size_t j = 0; j < l.members.size(); ++j)
            stemLengths[size_t(l.members[j])] = l.stemLengths[j];

    // Automatic notes at the bar's edges.
    const ChordBar* preChord = row.incomingPreExtensionChord && !row.incomingPreExtensionChord->chord.isEmpty() &&
                                       bar.notes.empty()
                                   ? &*row.incomingPreExtensionChord
                                   : nullptr;
    const double preBeats = preChord && std::isfinite(preChord->preExtension) ? preChord->preExtension * 4.0 : 0.0;
    const double preValue = preBeats > kEps ? floorToStandardNoteValue(preBeats) : 0.0;
    const bool drawPre = preChord && row.showNotation && preValue > 0.0;
    int preLender = -1;
    if (row.modeB) {
        for (size_t i = 0; i < n; ++i) {
            const Note& m = notes[i].note;
            if (!positions.notes[i].merged && !m.isRest && m.pitchMidi && std::abs(m.startBeat) < kEps) {
                preLender = int(i);
                break;
            }
        }
    }

    // 1: time signature.
    if (row.timeSig) {
        const double size = timeSigDigitSize(s);
        p.add(NoteRowLayer::timeSignature,
              TimeSigItem{row.timeSig->num, row.timeSig->den, size,
                          QPointF(p.insets.left - timeSigInsetFor(row.timeSig, s) - 3.0 * s,
                                  p.lineY - size * 1.32 - s),
                          QColor::fromRgba(kNotationInk)});
    }

    // 2: the staff.
    const double side = ctx.print ? 0.0 : 4.0;
    if (row.modeB) {
        for (int j = -2; j <= 2; ++j)
            p.add(NoteRowLayer::staff,
                  RectItem{QRectF(side, p.lineY + j * 9.0 * s - t / 2.0, p.width - 2.0 * side, t), staffColor});
        LedgerLines ledger;
        ledger.notes = &notes;
        ledger.pxPerBeat = p.pxPerBeat;
        ledger.leftInset = p.insets.left;
        ledger.lineY = p.lineY;
        ledger.color = staffColor;
        ledger.thickness = t;
        ledger.scale = s;
        ledger.clefStepOffset = row.clefStepOffset;
        ledger.spacing = &row.spacing;
        ledger.xShift = &xShift;
        ledger.steps = &ledgerSteps;
        appendLedgerLines(out.items, ledger, NoteRowLayer::staff);
        const bool noteAtStart = std::any_of(notes.begin(), notes.end(),
                                             [](const ResolvedNote& r) { return std::abs(r.note.startBeat) < kEps; });
        if (drawPre && noteAtStart) {
            ledger.fixedX = -(preBeats * p.pxPerBeat) - p.insets.left;
            ledger.include = [&notes](int i) { return std::abs(notes[size_t(i)].note.startBeat) < kEps; };
            appendLedgerLines(out.items, ledger, NoteRowLayer::staff);
        }
        if (bar.effectiveSlashes(ctx.slashesActive)) {
            StaffSlashes slashes;
            slashes.chords = &bar.chordBars;
            slashes.pxPerBeat = p.pxPerBeat;
            slashes.leftInset = p.insets.left;
            slashes.lineY = p.lineY;
            slashes.isPrint = ctx.print;
            slashes.spacing = &row.spacing;
            slashes.barBeats = p.barBeats;
            appendStaffSlashes(out.items, slashes, NoteRowLayer::staff);
        }
    } else {
        p.add(NoteRowLayer::staff, RectItem{QRectF(side, p.lineY - (t - 1.0) / 2.0, p.width - 2.0 * side, t), staffColor});
    }

    // 3: multi-bar rest with its count.
    if (row.multiRestSpan) {
        const QColor black = QColor::fromRgba(kNotationInk);
        p.add(NoteRowLayer::multiRest,
              MultiRestItem{p.lineY, s, p.insets.left, QRectF(0, 0, p.width, p.height), black});
        const double size = timeSigDigitSize(s);
        const int digits = int(QString::number(std::abs(static_cast<long long>(*row.multiRestSpan))).size());
        const double w = digits * 0.5 * size;
        p.add(NoteRowLayer::multiRest,
              DigitsItem{*row.multiRestSpan, size, QPointF((p.width - w) / 2.0, p.lineY - 18.0 * s - size), black});
    }

    // 4: notes of a chord continuing from an earlier bar.
    if (row.incomingContinuation && !row.incomingContinuation->chord.chord.isEmpty()) {
        const IncomingContinuation& cont = *row.incomingContinuation;
        const double overlap = std::isfinite(cont.overlapBeats) ? cont.overlapBeats : 0.0;
        const bool ownNoteFirst = std::any_of(bar.notes.begin(), bar.notes.end(), [&](const Note& m) {
            return !m.isRest && m.startBeat < overlap - kEps;
        });
        const double trailing = std::isfinite(row.trailingPreExtensionBeats) ? row.trailingPreExtensionBeats : 0.0;
        const double v = std::min(overlap, p.barBeats - trailing);
        const double w = v > kEps ? floorToStandardNoteValue(v) : 0.0;
        if (!ownNoteFirst && row.showNotation && w > 0.0) {
            NoteGlyph glyph;
            glyph.value = w;
            glyph.faded = row.chordEditing;
            std::vector<int> offsets;
            std::vector<AccidentalGlyph> accidentals;
            double dy = p.modeAShift;
            if (row.modeB) {
                std::vector<int> pitches;
                for (const auto& pitch : autoChordStackPitches(cont.chord.chord, row.clefStepOffset,
                                                               row.autoChordNotesMode, cont.voicing))
                    if (pitch)
                        pitches.push_back(std::clamp(*pitch, 0, 127));
                if (!pitches.empty()) {
                    const auto lowest = std::min_element(pitches.begin(), pitches.end());
                    const StaffPosition main = posOfCont(*lowest, cont.chord.chord, spelling);
                    glyph.accidental = main.accidental;
                    glyph.stemDown = stemDownForStep(main.step);
                    for (auto it = pitches.begin(); it != pitches.end(); ++it) {
                        if (it == lowest)
                            continue;
                        const StaffPosition other = posOfCont(*it, cont.chord.chord, spelling);
                        offsets.push_back(other.step - main.step);
                        accidentals.push_back(other.accidental);
                    }
                    dy = p.shiftForStaff(p.modeAShift, false, main.step, *lowest);
                }
            }
            glyph.chordOffsets = offsets;
            glyph.chordAccidentals = accidentals;
            appendNoteGlyph(out.items, glyph, QPointF(p.insets.left, dy), p.height, p.glyphStyle,
                            NoteRowLayer::continuationNotes);
        }
    }

    // 5: the pre-extended chord of this bar, sounding over the end of the bar before.
    if (drawPre) {
        NoteGlyph glyph;
        glyph.value = preValue;
        glyph.faded = row.chordEditing;
        double dy = p.modeAShift;
        if (preLender >= 0) {
            const size_t i = size_t(preLender);
            glyph.stemDown = positions.notes[i].stemDown;
            glyph.chordOffsets = positions.notes[i].chordOffsets;
            glyph.accidental = positions.notes[i].accidental;
            glyph.chordAccidentals = positions.notes[i].chordAccidentals;
            glyph.headDisplaced = positions.notes[i].headDisplaced;
            glyph.chordDisplaced = &positions.notes[i].chordDisplaced;
            dy = p.shiftForStaff(p.modeAShift, false, positions.steps[i], notes[i].note.pitchMidi);
        }
        appendNoteGlyph(out.items, glyph, QPointF(-(preBeats * p.pxPerBeat) - 7.0 - p.insets.left, dy), p.height,
                        p.glyphStyle, NoteRowLayer::preExtensionNotes);
    }

    // 6: the next line's pre-extended chord, sounding at the end of this line.
    if (row.lastInLine && row.trailingPreExtensionChord && row.trailingPreExtensionBeats > 0.0) {
        const double a = row.trailingPreExtensionChord->preExtension * 4.0;
        const double value = std::isfinite(a) ? floorToStandardNoteValue(a) : 0.0;
        if (value > 0.0 && a > 0.0) {
            NoteGlyph glyph;
            glyph.value = value;
            glyph.faded = row.chordEditing;
            appendNoteGlyph(out.items, glyph,
                            QPointF((p.barBeats - a) * p.pxPerBeat + p.insets.left - 7.0, p.modeAShift), p.height,
                            p.glyphStyle, NoteRowLayer::trailingPreExtension);
        }
    }

    // 7: one entry per resolved note; notes merged into a chord are drawn by their head.
    for (size_t i = 0; i < n; ++i) {
        if (positions.notes[i].merged)
            continue;
        const Note& m = notes[i].note;
        const bool atSelected = selected && std::abs(m.startBeat - selected->startBeat) < kEps;
        NoteGlyph glyph;
        glyph.value = m.lengthBeats;
        glyph.faded = row.chordEditing;
        glyph.beamed = beamed[i];
        glyph.selected = atSelected;
        if (m.isRest) {
            glyph.isRest = true;
            const double left = (p.sx(m.startBeat) + p.sx(m.startBeat + m.lengthBeats)) / 2.0 + p.insets.left - 12.0;
            appendNoteGlyph(out.items, glyph, QPointF(left, p.shiftForStaff(p.modeAShift, true, std::nullopt, std::nullopt)),
                            p.height, p.glyphStyle, NoteRowLayer::notes, int(i));
            continue;
        }
        glyph.stemDown = positions.notes[i].stemDown;
        glyph.stemLength = stemLengths[i];
        glyph.chordOffsets = positions.notes[i].chordOffsets;
        glyph.accidental = positions.notes[i].accidental;
        glyph.chordAccidentals = positions.notes[i].chordAccidentals;
        glyph.headDisplaced = positions.notes[i].headDisplaced;
        glyph.chordDisplaced = &positions.notes[i].chordDisplaced;
        if (peek && isDiatonicNote(m, keySet, chords) == true)
            glyph.color = QColor::fromRgba(kChordToneGreen);
        else if (atSelected)
            glyph.color = selectedTint;
        const double dy = p.shiftForStaff(p.modeAShift, false, positions.steps[i], m.pitchMidi);
        appendNoteGlyph(out.items, glyph, QPointF(p.insets.left + p.sx(m.startBeat) + xShift[i], dy), p.height,
                        p.glyphStyle, NoteRowLayer::notes, int(i));
    }

    // 8: beams.
    for (const BeamSegment& seg : buildBeamSegments(beamLayouts, notes, s)) {
        const QPointF down(0.0, kStaffStepPx * s);
        p.add(NoteRowLayer::beams, QuadItem{{seg.a, seg.b, seg.b + down, seg.a + down}, p.ink});
    }

    // 9: tuplet brackets.
    TupletBracketInput tupletIn;
    tupletIn.notes = &notes;
    tupletIn.steps = &positions.steps;
    tupletIn.modeB = row.modeB;
    tupletIn.scale = s;
    tupletIn.noteStyle = ctx.noteStyle;
    tupletIn.clefStepOffset = row.clefStepOffset;
    tupletIn.left = p.insets.left;
    tupletIn.pxPerBeat = p.pxPerBeat;
    tupletIn.lineY = p.lineY;
    tupletIn.spacing = &row.spacing;
    tupletIn.barIndex = row.barIndex;
    tupletIn.buildup = ctx.tupletBuildup;
    addTupletBrackets(p, tupletGroups(tupletIn));

    // 10: the selected note's marker.
    if (selected) {
        const int step = row.modeB ? selectedNoteMarkerStep(*selected, chords, spelling) : 0;
        p.add(NoteRowLayer::selectedMarker,
              MoveArrowsItem{QPointF(p.insets.left + p.sx(selected->startBeat) + 17.0, p.lineY - 8.0 - step * 4.5), 16.0,
                             ctx.accent});
    }

    // 11: the compass cursor.
    if (row.cursorBeat) {
        const Ghost ghost = compassGhost(p, chords, spelling);
        const int step = row.cursorStep.value_or(0);
        const double x = p.sx(*row.cursorBeat) + p.insets.left;
        NoteGlyph glyph;
        glyph.value = ctx.activeNoteValue;
        glyph.faded = true;
        glyph.accidental = ghost.accidental;
        glyph.color = ghost.color;
        const double dy = p.shiftForStaff(0.0, false, step, std::nullopt);
        const QPointF origin(x + 5.5, dy);
        const size_t first = out.items.size();
        appendNoteGlyph(out.items, glyph, origin, p.height, p.glyphStyle, NoteRowLayer::compassCursor);
        enlarge(out.items, first, QPointF(origin.x() + 12.0, dy + p.height / 2.0), 1.08);
        if (ctx.activeTupletRatio == 3)
            p.add(NoteRowLayer::compassCursor,
                  TextItem{QStringLiteral("3"), 11.0, true, false, false, QPointF(x - 1.0, 2.0), ctx.accent});
        const double stepLift = row.modeB ? step * 4.5 : 0.0;
        p.add(NoteRowLayer::compassCursor, MoveArrowsItem{QPointF(x + 22.5, p.lineY - 8.0 - stepLift), 16.0, ctx.accent});
        if (ghost.onExistingNote)
            p.add(NoteRowLayer::compassCursor,
                  OvalItem{QPointF(x + 9.5 + 3.0, p.lineY - 43.5 - stepLift + 3.0), 6.0, 6.0, 0.0, 0.0, ctx.danger});
    }

    // 12: ties and slurs inside the bar.
    BowInput bowIn;
    bowIn.notes = &notes;
    bowIn.renderedSteps = &positions.renderedSteps;
    bowIn.xShift = &xShift;
    bowIn.modeB = row.modeB;
    bowIn.scale = s;
    bowIn.left = p.insets.left;
    bowIn.lineY = p.lineY;
    bowIn.pxPerBeat = p.pxPerBeat;
    bowIn.spacing = &row.spacing;
    addBows(p, NoteRowLayer::ties, computeIntraBarTies(bowIn), computeIntraBarSlurs(bowIn));

    // 13: bows between automatic chord notes, which stand on the staff only in a bar without
    // notes of its own: over a melody they would join heads that are not there.
    if (row.showNotation && bar.notes.empty()) {
        const AutoChordBows bows = computeAutoChordBows(row, p.insets.left, p.lineY, p.pxPerBeat);
        addBows(p, NoteRowLayer::chordBows, bows.ties, bows.slurs);
    }

    // 14: the staff click layer's slot.
    out.clickLayerIndex = out.items.size();
    out.hasClickLayer = row.canAddNotes && (row.showNotation || row.modeB);
    out.showGridLines = row.chordResizing || row.noteEditMode;
    out.rightBarlineZone = row.endBarlineSpecial ? 24.0 - strichZoneEinzug(ctx.print) : 0.0;
    out.leftBarlineZone = row.incomingRepeat ? 24.0 - strichZoneEinzug(ctx.print) : 0.0;
    out.staffAnchors.reserve(n);
    for (size_t i = 0; i < n; ++i)
        if (!notes[i].note.isRest && notes[i].note.pitchMidi)
            out.staffAnchors.push_back({notes[i].note.startBeat, positions.renderedSteps[i]});

    // 15 and 16: barlines the print look draws itself.
    if (ctx.print) {
        const QColor barline = QColor::fromRgba(0xFF333333);
        const double w = 1.5 * s;
        const double top = p.lineY - 18.5 * s;
        const double h = 37.0 * s;
        for (PrintBarlinePart part : printBarlineParts(row.endBarline, row.afterPrintHeader, row.firstInLine,
                                                       row.lastInLine, row.modeB, row.prevBarHidden,
                                                       row.sectionStartAtLineStart)) {
            switch (part) {
            case PrintBarlinePart::rightNormal:
            case PrintBarlinePart::rightLineEnd:
                p.add(NoteRowLayer::barlinePieces, RectItem{QRectF(p.width - w, top, w, h), barline});
                break;
            case PrintBarlinePart::leftLineStart:
            case PrintBarlinePart::leftAfterHidden:
                p.add(NoteRowLayer::barlinePieces, RectItem{QRectF(0.0, top, w, h), barline});
                break;
            case PrintBarlinePart::leftSectionDouble:
                p.add(NoteRowLayer::barlinePieces, RectItem{QRectF(0.0, top, w, h), barline});
                p.add(NoteRowLayer::barlinePieces, RectItem{QRectF(3.5 * s, top, w, h), barline});
                break;
            }
        }
        const bool ownRepeatStart = isRepeatStart(row.incomingBarline) && !row.afterPrintHeader;
        if (row.endBarline != Barline::normal || ownRepeatStart) {
            SpecialBarlineItem special;
            special.endBarline = row.endBarline;
            special.incomingBarline = row.incomingBarline;
            special.color = barline;
            special.top = p.lineY - 18.5 * s;
            special.bottom = p.lineY + 18.5 * s;
            special.scale = s;
            special.repeatCount = row.repeatCount;
            special.drawLeadingRepeat = !row.afterPrintHeader;
            special.firstInLine = row.firstInLine;
            special.lastInLine = row.lastInLine;
            special.outerThinLine = true;
            special.sectionStartDouble = false;
            special.row = QRectF(0, 0, p.width, p.height);
            p.add(NoteRowLayer::specialBarlines, special);
        }
    }
    return std::move(p.out);
}
