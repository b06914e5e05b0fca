/*
 * Cuts lengths into pieces that glyphs can show and builds the spelled row from them. spellRow has
 * spellNotes turn the sounding notes into pieces, then adds the values for chords that reach over
 * a barline. Plain notes go through appendNoteValuePieces and plain rests through
 * appendRestPieces; both work from left to right, choose each piece by its place in the metre and
 * stop at kMaxSpelledPieces. Tuplet members are not cut but get their written value back.
 * restPieceAt cuts gaps by the same rest rules, so its answer follows the spelling of rests.
 */
#include "sheet/engrave/rhythm_spelling.h"
#include "sheet/engrave/sheet_common.h"

#include "sheet/engrave/row_measures.h"
#include "sheet/engrave/staff_metrics.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kLabelEps = 0.001;

// Both lists must run from largest to smallest, since firstFitting takes the first value that
// fits.
constexpr std::array<double, 5> kSubBeatPieces = {1.0, 0.75, 0.5, 0.375, 0.25};
constexpr std::array<double, 4> kSubQuarterPieces = {0.75, 0.5, 0.375, 0.25};
// Matched by index to kStandardNoteValues, so the two must change together; p marks a dotted
// value.
constexpr std::array<const char*, 9> kLabels = {"1/1", "p1/2", "1/2", "p1/4", "1/4", "p1/8", "1/8", "p1/16", "1/16"};

bool isWholeNumber(double v) { return std::abs(v - std::round(v)) < kEps; }

bool onGrid(double pos, double beatUnit) { return pos - std::floor(pos / beatUnit) * beatUnit < kEps; }


// Returns 0.25 even when lim is smaller, so the cutting loops still move forward, though the last
// piece may then reach past the end.
template <size_t N>
double firstFitting(const std::array<double, N>& values, double lim)
{
    for (double v : values)
        if (v <= lim + kEps)
            return v;
    return 0.25;
}

bool isEven(double pos) { return std::fmod(std::floor(pos), 2.0) == 0.0; }

// Inputs that no arithmetic below can turn into a sensible piece.
bool unusable(double start, double length, double barBeats, double beatUnit)
{
    return !std::isfinite(start) || !std::isfinite(length) || !std::isfinite(barBeats) ||
           !std::isfinite(beatUnit) || !(beatUnit > 0.0);
}

bool isSingleGlyphAllowed(bool setting, double start, double length, double barBeats, double beatUnit)
{
    // A note that fills its bar is one glyph only where one glyph can show its length: one of 5/4,
    // 7/8 or 9/8 drawn as a whole or a half would read shorter than it sounds, so it is written in
    // the pieces the metre gives any long note.
    if (same(length, barBeats) && same(start, 0.0) && (isStandardValue(length) || same(length, kDottedWhole)))
        return true;
    // Up to one beat long, the length must be standard and the syncopation rule decides whether it
    // may cross a beat.
    if (length <= beatUnit + kEps)
        return isStandardValue(length) && syncopationSingleAllowed(setting, beatUnit, barBeats, length, start);
    const bool onBeat = onGrid(start, beatUnit);
    if (same(length, 1.5)) {
        // In 4/4 the middle is 2: a dotted quarter may start at 0, at 0.5 or from 2 on, but not at
        // 1, where it would run to 2.5. In 3/4 half the bar is 1.5, no whole number, so starting
        // on a beat is enough.
        const double half = barBeats / 2.0;
        if (!isWholeNumber(half) || isShorterThanWholeNote(barBeats))
            return onBeat;
        // A dotted quarter may not hide the middle of the bar.
        return start + 1.5 <= half + kEps || start >= half - kEps;
    }
    if (same(length, 2.0)) {
        if (!same(barBeats, 4.0))
            return onBeat;
        return same(start, 0.0) || same(start, 2.0);
    }
    if (same(length, 3.0))
        return same(start, 0.0);
    return false;
}

}  // namespace

bool syncopationSingleAllowed(bool syncopationSingleGlyph, double beatUnit, double barBeats, double length,
                              double start)
{
    const double first = std::floor(start / beatUnit + kEps);
    // kEps is taken off the end so that a note stopping exactly on a beat does not count as
    // crossing it: from 1 to 2, first and last are both 1.
    const double last = std::floor((start + length - kEps) / beatUnit);
    if (first == last)
        return true;
    if (!syncopationSingleGlyph || last != first + 1)
        return false;
    // Only metres counted in quarters keep a syncopation as one glyph.
    if (std::abs(beatUnit - 1.0) > kEps)
        return false;
    const double half = barBeats / 2.0;
    if (!isWholeNumber(half) || isShorterThanWholeNote(barBeats))
        return true;
    // The beat crossed may not be the middle of the bar. In 4/4 a quarter from 0.5 crosses beat 1
    // and stays one glyph; from 1.5 it crosses beat 2 and is split.
    return !same((first + 1) * beatUnit, half);
}

std::vector<NotePiece> decomposeNoteValue(bool syncopationSingleGlyph, double start, double length,
                                          double barBeats, double beatUnit)
{
    std::vector<NotePiece> pieces;
    appendNoteValuePieces(pieces, syncopationSingleGlyph, start, length, barBeats, beatUnit);
    return pieces;
}

void appendNoteValuePieces(std::vector<NotePiece>& pieces, bool syncopationSingleGlyph, double start, double length,
                           double barBeats, double beatUnit)
{
    // Written as a negated comparison so that a NaN length is turned away as well.
    if (!(length > kEps) || unusable(start, length, barBeats, beatUnit))
        return;
    if (isSingleGlyphAllowed(syncopationSingleGlyph, start, length, barBeats, beatUnit)) {
        pieces.push_back({length, start});
        return;
    }
    // Pieces are added behind what the vector already holds, so the limit counts from here.
    const size_t first = pieces.size();
    const bool quarterBeat = std::abs(beatUnit - 1.0) < kEps;
    const bool fourBeats = same(barBeats, 4.0);
    double pos = start;
    const double end = start + length;
    while (pos < end - kEps && int(pieces.size() - first) < kMaxSpelledPieces) {
        const double rem = end - pos;
        // lim is the longest the next piece may be. The steps below narrow it by bar half and by
        // beat before a value is chosen.
        double lim = rem;
        // Comparing with 1.9999 lets a position that rounding left just under 2 count as the
        // second half; otherwise a tiny remainder would get a piece of its own.
        if (!(same(pos, 0.0) && rem >= barBeats - kEps) && fourBeats && pos < 1.9999)
            lim = std::min(rem, 2.0 - pos);  // no piece leaves the first half of a four-beat bar
        const bool onBeat = onGrid(pos, beatUnit);
        // Off the beat, a dotted quarter is kept if it stays within one half of the bar. In 4/4,
        // 3.5 beats from 0.5 become 1.5 and 2, while 2.5 beats from 1.5 become 0.5 and 2.
        const bool dottedSync = !onBeat && fourBeats && rem >= 1.4999 &&
                                (pos + 1.5 <= 2.0 + kEps || pos >= 2.0 - kEps);
        if (!onBeat) {
            const double toNext = (std::floor(pos / beatUnit) + 1.0) * beatUnit - pos;
            if (lim > toNext + kEps)
                lim = toNext;
            // Takes back the cut at the next beat made just above. The test for dottedSync has
            // already made sure that 1.5 beats remain.
            if (dottedSync && lim < 1.5)
                lim = 1.5;
        }
        double value = 0.25;
        if (!quarterBeat) {
            // With other beat units, long notes are filled beat by beat: in a six-beat bar with a
            // unit of 1.5, 3 beats from 1.5 become two pieces of 1.5.
            if (onBeat && lim > beatUnit + kEps)
                lim = beatUnit;
            value = onBeat && lim >= beatUnit - kEps ? beatUnit : firstFitting(kSubBeatPieces, lim);
        } else {
            // Halves and dotted values start on even beats, apart from the off-beat dotted
            // quarter. In 5/4, 2.5 beats from beat 1 become 1 and 1.5. The thresholds lie slightly
            // under their values to absorb rounding.
            const bool even = isEven(pos);
            if (isWholeNoteOrLonger(lim))
                value = 4.0;
            else if (lim >= 2.9999 && even && onBeat)
                value = 3.0;
            else if (lim >= 1.9999)
                value = even ? 2.0 : 1.0;
            else if (lim >= 1.4999 && ((even && onBeat) || dottedSync))
                value = 1.5;
            else if (lim >= 0.9999)
                value = 1.0;
            else
                value = firstFitting(kSubQuarterPieces, lim);
        }
        pieces.push_back({value, pos});
        pos += value;
    }
}

std::vector<NotePiece> decomposeRest(double start, double length, double barBeats, double beatUnit)
{
    std::vector<NotePiece> pieces;
    appendRestPieces(pieces, start, length, barBeats, beatUnit);
    return pieces;
}

// Rests have no single-glyph shortcut and keep no syncopation: off the beat, a piece aims no
// further than the next beat. In 4/4 a rest from 0.5 to 2 becomes 0.5 and 1, where a note of the
// same span stays one dotted quarter. A zero or negative length adds nothing, because the loop
// does not start.
void appendRestPieces(std::vector<NotePiece>& pieces, double start, double length, double barBeats, double beatUnit)
{
    if (unusable(start, length, barBeats, beatUnit))
        return;
    const size_t first = pieces.size();
    const bool quarterBeat = std::abs(beatUnit - 1.0) <= kEps;
    double pos = start;
    const double end = start + length;
    while (pos < end - kEps && int(pieces.size() - first) < kMaxSpelledPieces) {
        const double rem = end - pos;
        const bool wholeBar = same(pos, 0.0) && rem >= barBeats - kEps;
        double value = 0.25;
        if (!quarterBeat) {
            if (wholeBar) {
                value = barBeats;  // one rest for the whole bar, whatever its length
            } else {
                const bool onBeat = onGrid(pos, beatUnit);
                const double toNext = onBeat ? beatUnit : (std::floor(pos / beatUnit) + 1.0) * beatUnit - pos;
                const double lim = std::min(rem, toNext);
                value = onBeat && lim >= beatUnit - kEps ? beatUnit : firstFitting(kSubBeatPieces, lim);
            }
        } else if (pos - std::floor(pos) < kEps) {
            double r = rem;
            if (!wholeBar && same(barBeats, 4.0) && pos < 1.9999)
                r = std::min(r, 2.0 - pos);
            // There is no dotted half among these rests: a full 3/4 bar becomes a half at 0 and a
            // quarter at 2.
            const bool even = isEven(pos);
            if (isWholeNoteOrLonger(r))
                value = 4.0;
            else if (r >= 1.9999)
                value = even ? 2.0 : 1.0;
            else if (r >= 1.4999 && even)
                value = 1.5;
            else if (r >= 0.9999)
                value = 1.0;
            else
                value = firstFitting(kSubQuarterPieces, r);
        } else {
            const double lim = std::min(rem, std::floor(pos) + 1.0 - pos);
            value = firstFitting(kSubQuarterPieces, lim);
        }
        pieces.push_back({value, pos});
        pos += value;
    }
}

std::optional<NotePiece> restPieceAt(const std::vector<Note>& notes, double barBeats, double beat, double beatUnit)
{
    std::vector<const Note*> ordered;
    ordered.reserve(notes.size());
    for (const Note& n : notes)
        ordered.push_back(&n);
    // The gap search below needs rising starts. Sorting pointers leaves the caller's order alone,
    // and the stable sort keeps notes with equal starts in their given order.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Note* a, const Note* b) { return a->startBeat < b->startBeat; });
    // The end is excluded, so a beat on a boundary belongs to the later piece: beat 1 is held by a
    // piece starting at 1, not by one ending there.
    const auto holds = [beat](double start, double length) {
        return start - kEps <= beat && beat < start + length - kEps;
    };

    // Rests present in the list come first and are returned whole. Tuplet rests are passed over
    // here, but they still count as filled time in the gap search.
    for (const Note* n : ordered)
        if (n->isRest && !n->tupletRatio && holds(n->startBeat, n->lengthBeats))
            return NotePiece{n->lengthBeats, n->startBeat};

    double cursor = 0.0;
    std::optional<NotePiece> gap;
    const auto consider = [&](double from, double to) {
        if (!gap && holds(from, to - from))
            gap = NotePiece{to - from, from};
    };
    for (const Note* n : ordered) {
        if (n->startBeat - cursor > kGap)
            consider(cursor, n->startBeat);
        // The maximum keeps a short note from pulling the cursor back under a longer one that
        // sounds with it.
        cursor = std::max(cursor, n->startBeat + n->lengthBeats);
    }
    if (barBeats - cursor > kGap)
        consider(cursor, barBeats);
    if (!gap)
        return std::nullopt;
    // The answer is the piece under the beat, not the whole gap. In 4/4 a gap from 1 to 4 is cut
    // into a quarter at 1 and a half at 2, so beat 2.5 yields the half.
    for (const NotePiece& piece : decomposeRest(gap->start, gap->length, barBeats, beatUnit))
        if (holds(piece.start, piece.length))
            return piece;
    return std::nullopt;
}

std::vector<double> splitToStandardValues(double start, double length, double barEnd)
{
    std::vector<double> out;
    // An infinite barEnd is let through and simply sets no limit.
    if (!std::isfinite(start) || !std::isfinite(length) || std::isnan(barEnd))
        return out;
    while (length > kEps && int(out.size()) < kMaxSpelledPieces) {
        // Used when no standard value fits both the remaining length and the bar, so the sum of
        // the result can exceed length.
        double chosen = 0.5;
        for (double v : kStandardNoteValues) {
            if (v > length + kEps || start + v > barEnd + kEps)
                continue;
            // A whole note is taken only from the start of the bar; elsewhere the search goes on
            // to shorter values.
            if (isWholeNoteOrLonger(v) && !same(start, 0.0))
                continue;
            chosen = v;
            break;
        }
        out.push_back(chosen);
        length -= chosen;
        start += chosen;
    }
    return out;
}

bool isDottedRest(double length)
{
    return same(length, 3.0) || same(length, 1.5) || same(length, 0.75) || same(length, 0.375);
}

QString noteValueLabel(double length)
{
    for (size_t i = 0; i < kStandardNoteValues.size(); ++i)
        if (std::abs(length - kStandardNoteValues[i]) < kLabelEps)
            return QString::fromLatin1(kLabels[i]);
    // Other lengths are named as a sum, largest value first: 2.5 gives 1/2+1/8.
    QStringList parts;
    if (std::isfinite(length)) {
        double rem = length;
        for (size_t i = 0; i < kStandardNoteValues.size() && rem >= kLabelEps; ++i) {
            while (rem >= kStandardNoteValues[i] - kLabelEps && parts.size() < kMaxSpelledPieces) {
                parts.append(QString::fromLatin1(kLabels[i]));
                rem -= kStandardNoteValues[i];
            }
        }
    }
    // Reached by lengths too short for any label and by those that are not finite; they are shown
    // as a plain number.
    if (parts.isEmpty())
        return QString::number(length, 'f', 2);
    return parts.join(u'+');
}

double effectiveSubdivisionsPerBeat(const std::vector<double>& lengths, double activeNoteValue,
                                    double subdivisionsPerBeat)
{
    // The shortest length in play sets the grid: a 0.25 among the lengths asks for 4 subdivisions
    // per beat. The result does not drop below subdivisionsPerBeat, and lengths of zero are
    // skipped before they can divide.
    double result = subdivisionsPerBeat;
    if (activeNoteValue > kEps)
        result = std::max(result, 1.0 / activeNoteValue);
    for (double l : lengths)
        if (l > kEps)
            result = std::max(result, 1.0 / l);
    return result;
}

double lastDrawnSegmentStart(const Note& note, bool syncopationSingleGlyph, double barBeats, double beatUnit)
{
    // Drawn notes end at the barline, so the pieces are those of the part inside the bar.
    const double length = std::min(note.lengthBeats, barBeats - note.startBeat);
    // In 4/4, 3 beats from beat 1 are drawn as 1 and 2, so the last segment starts at 2. A note
    // with nothing inside the bar yields its own start.
    const auto pieces = decomposeNoteValue(syncopationSingleGlyph, note.startBeat, length, barBeats, beatUnit);
    return pieces.empty() ? note.startBeat : pieces.back().start;
}

std::vector<ResolvedNote> spellNotes(const std::vector<Note>& sounding, double barBeats, double beatUnit,
                                     bool syncopationSingleGlyph)
{
    std::vector<ResolvedNote> out;
    out.reserve(sounding.size() * 2);
    // One buffer serves all notes, so it must be cleared before each use: the append functions do
    // not empty it.
    std::vector<NotePiece> pieces;
    pieces.reserve(16);
    for (const Note& n : sounding) {
        const double t = n.startBeat;
        const double u = n.lengthBeats;
        const bool overflow = t + u > barBeats + kEps;
        const double w = overflow ? barBeats - t : u;
        const int ratio = tupletRatioOf(n);
        if (n.isRest && ratio == 0) {
            pieces.clear();
            appendRestPieces(pieces, t, w, barBeats, beatUnit);
            for (const NotePiece& p : pieces)
                out.push_back({restNote(p.start, p.length), false});
        } else if (n.isRest) {
            // Turns the sounding length back into the written one, 1/3 × 3 / 2 = 0.5 for a triplet
            // eighth, the reverse of spanBeats. The uncut length u is used, so a tuplet member
            // keeps its full value at the barline.
            Note r = restNote(t, u * ratio / 2.0);
            r.tupletRatio = n.tupletRatio;
            r.tupletIndex = n.tupletIndex;
            out.push_back({r, false});
        } else if (ratio == 0) {
            pieces.clear();
            appendNoteValuePieces(pieces, syncopationSingleGlyph, t, w, barBeats, beatUnit);
            for (size_t i = 0; i < pieces.size(); ++i) {
                const bool last = i + 1 == pieces.size();
                Note piece;
                piece.startBeat = pieces[i].start;
                piece.lengthBeats = pieces[i].length;
                piece.pitchMidi = n.pitchMidi;
                piece.forcedAcc = n.forcedAcc;
                // A slur leaves from the last piece only; the pieces before it are joined by ties.
                piece.bowToNext = last && n.bowToNext == BowToNext::slur ? BowToNext::slur : BowToNext::none;
                // The last piece is tied on if the note runs past the barline or carries a tie of
                // its own.
                out.push_back({piece, !last || overflow || n.bowToNext == BowToNext::tie});
            }
        } else {
            Note member;
            member.startBeat = t;
            member.lengthBeats = u * ratio / 2.0;
            member.pitchMidi = n.pitchMidi;
            member.forcedAcc = n.forcedAcc;
            member.tupletRatio = n.tupletRatio;
            member.tupletIndex = n.tupletIndex;
            member.bowToNext = n.bowToNext == BowToNext::slur ? BowToNext::slur : BowToNext::none;
            out.push_back({member, overflow || n.bowToNext == BowToNext::tie});
        }
    }
    return out;
}

SpelledRow spellRow(const NotesRow& row, const RowMeasures& m, const std::vector<Note>& sounding)
{
    SpelledRow spelled;
    spelled.notes = spellNotes(sounding, m.barBeats, m.beatUnit, row.syncopationSingleGlyph);
    const Bar& bar = *row.bar;

    if (row.incomingContinuation && !row.incomingContinuation->chord.chord.isEmpty()) {
        const IncomingContinuation& cont = *row.incomingContinuation;
        const double overlap = std::isfinite(cont.overlapBeats) ? cont.overlapBeats : 0.0;
        // A note of the bar's own that starts before the overlap ends takes the place of the
        // continuation; rests do not.
        const bool ownNoteFirst = std::any_of(bar.notes.begin(), bar.notes.end(), [&](const Note& n) {
            return !n.isRest && n.startBeat < overlap - kEps;
        });
        const double trailing = std::isfinite(row.trailingPreExtensionBeats) ? row.trailingPreExtensionBeats : 0.0;
        // The continuation stops where the trailing beats begin: an overlap of 4 in a four-beat
        // bar with 1 trailing beat is spelled as 3.
        const double v = std::min(overlap, m.barBeats - trailing);
        if (!ownNoteFirst && row.showNotation && v > kEps)
            appendNoteValuePieces(spelled.continuation, row.syncopationSingleGlyph, 0.0, v, m.barBeats, m.beatUnit);
    }

    // Considered only when the bar has no stored notes, the same condition under which
    // soundingNotes draws its chords.
    const ChordBar* preChord = row.incomingPreExtensionChord && !row.incomingPreExtensionChord->chord.isEmpty() &&
                                       bar.notes.empty()
                                   ? &*row.incomingPreExtensionChord
                                   : nullptr;
    // Times 4 gives quarter beats: 0.125 becomes 0.5. The beats are kept even when notation is
    // hidden, while the glyph value below is set only when it is shown.
    spelled.preExtensionBeats = preChord && std::isfinite(preChord->preExtension) ? preChord->preExtension * 4.0 : 0.0;
    const double preBeats = spelled.preExtensionBeats;
    // The glyph is rounded down and the beats stay exact: 1.25 beats show a quarter, 1.0.
    const double preValue = preBeats > kEps ? floorToStandardNoteValue(preBeats) : 0.0;
    if (preChord && row.showNotation && preValue > 0.0)
        spelled.preExtensionValue = preValue;

    if (row.anticipation && row.showNotation && !row.anticipation->chord.chord.isEmpty()) {
        const double a = row.anticipation->chord.preExtension * 4.0;
        const double value = std::isfinite(a) && a > kEps ? floorToStandardNoteValue(a) : 0.0;
        // An anticipation longer than this bar is not spelled at all.
        if (value > 0.0 && a <= m.barBeats) {
            spelled.anticipationValue = value;
            spelled.anticipationBeats = a;
        }
    }

    if (row.lastInLine && row.trailingPreExtensionChord && row.trailingPreExtensionBeats > 0.0) {
        const double a = row.trailingPreExtensionChord->preExtension * 4.0;
        const double value = std::isfinite(a) ? floorToStandardNoteValue(a) : 0.0;
        // a needs its own test, since floorToStandardNoteValue returns 0.0625 even for zero or a
        // negative length.
        if (value > 0.0 && a > 0.0) {
            spelled.trailingValue = value;
            spelled.trailingBeats = a;
        }
    }
    return spelled;
}
