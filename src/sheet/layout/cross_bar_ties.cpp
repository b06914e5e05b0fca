#include "sheet/layout/cross_bar_ties.h"

#include "model/beat_tolerance.h"
#include "model/chord_tones.h"
#include "model/staff_spelling.h"
#include "sheet/engrave/beat_spacing.h"
#include "sheet/engrave/note_glyph.h"
#include "sheet/engrave/rhythm_spelling.h"
#include "sheet/engrave/row_measures.h"
#include "sheet/engrave/staff_metrics.h"
#include "sheet/engrave/ties_slurs.h"
#include "sheet/layout/chord_continuation.h"
#include "sheet/layout/layout_passes.h"
#include "sheet/layout/sheet_layout.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

bool isRepeatOpen(std::optional<Barline> b)
{
    return b == Barline::repeatStart || b == Barline::repeatBoth;
}

bool isRealChord(const ChordBar& c)
{
    const QString t = c.chord.trimmed();
    return !t.isEmpty() && t != QStringLiteral("/") && t != QStringLiteral("N.C.");
}

double chordRowHeight(bool print)
{
    return print ? sheet_geometry::kChordRowPrint : sheet_geometry::kChordRowScreen;
}

// The reading of one line's lists, outside them the defaults.
class LineReader {
public:
    LineReader(const CrossBarTieLine& line, const std::vector<double>& widths, const std::vector<double>& lefts)
        : line_(line), widths_(widths), lefts_(lefts), t_(line.print ? 1.5 : 1.0)
    {
    }

    int n() const { return int(line_.bars.size()); }
    double t() const { return t_; }
    const Bar& bar(int i) const { return *line_.bars[size_t(i)]; }
    double length(int i) const
    {
        return i >= 0 && size_t(i) < line_.lengths.size() && line_.lengths[size_t(i)] > 0.0 ? line_.lengths[size_t(i)]
                                                                                                : 4.0;
    }
    double beatUnit(int i) const
    {
        return i >= 0 && size_t(i) < line_.beatUnits.size() ? line_.beatUnits[size_t(i)] : 1.0;
    }
    double width(int i) const { return i >= 0 && size_t(i) < widths_.size() ? widths_[size_t(i)] : 0.0; }
    double leftOf(int i) const
    {
        if (i >= 0 && size_t(i) < lefts_.size())
            return lefts_[size_t(i)];
        return lefts_.empty() ? 0.0 : lefts_.back();
    }
    double pxPerBeatOf(int i) const
    {
        const double usable = width(i) - 16.0;
        const double len = i >= 0 && size_t(i) < line_.lengths.size() ? line_.lengths[size_t(i)] : 4.0;
        return usable > 0.0 && len > 0.0 ? usable / len : 0.0;
    }
    // The first bar of the slot that ends right before bar i: bar i − 1, or the head of the
    // multi-bar rest that bar i − 1 ends.
    int slotBefore(int i) const
    {
        int k = i - 1;
        while (k > 0 && size_t(k) < line_.slotSpans.size() && line_.slotSpans[size_t(k)] == 0)
            --k;
        return k;
    }
    double lineBeatAt(int i) const
    {
        double beats = 0.0;
        for (int k = 0; k < i && k < n(); ++k)
            beats += length(k);
        return beats;
    }
    std::optional<Barline> barlineInFront(int i) const
    {
        return i == 0 ? line_.leadingBarline : std::optional<Barline>(bar(i - 1).endBarline);
    }

    double headX(int i, double beat) const
    {
        const Bar& b = bar(i);
        const bool repeatFront =
            (b.leadingRepeat || isRepeatOpen(barlineInFront(i))) && !(i == 0 && line_.printHeader);
        const bool labelAtStart = i == 0 && bar(0).sectionLabel && !bar(0).sectionLabel->isEmpty() &&
                                  !isRepeatOpen(line_.leadingBarline);
        const std::optional<TimeSigDisplay> ts =
            size_t(i) < line_.timeSigs.size() ? line_.timeSigs[size_t(i)] : std::nullopt;
        const RowInsets insets = noteRowInsets(line_.print, t_, labelAtStart, repeatFront, ts, b.endBarline);
        const BeatSpacing spacing = line_.spacingOf ? line_.spacingOf(i) : barBeatSpacing(b, length(i));
        return leftOf(i) + barNoteHeadX(line_.print, insets, spacing, width(i), beat, length(i));
    }
    // Where a tie coming from the left ends at the note of bar i, written at the step, whose head stands
    // at x: on a staff, before the head's stem where it points down from the head's left edge, the end
    // of the tie coming down to the head's middle there; else at the head.
    double tieEnd(int i, double x, const Note& note, int step) const
    {
        const bool staff = i >= 0 && size_t(i) < line_.barModeB.size() ? line_.barModeB[size_t(i)] : line_.modeBRow;
        if (!staff || !stemDownForStep(step))
            return x;
        // The note's first drawn piece: a whole note has no stem.
        const std::vector<NotePiece> pieces =
            decomposeNoteValue(line_.syncopationSingleGlyph, note.startBeat,
                               std::min(note.lengthBeats, length(i) - note.startBeat), length(i), beatUnit(i));
        if (pieces.empty() || !isShorterThanWholeNote(pieces.front().length))
            return x;
        // The bow's path ends 1 × scale before its end.
        return std::min(x, tieEndBeforeStem(x, line_.noteStyle, t_) + t_);
    }
    double tailHeadX(int i, const Note& note) const
    {
        return headX(i, lastDrawnSegmentStart(note, line_.syncopationSingleGlyph, length(i), beatUnit(i)));
    }
    // How far right of its head a tie from the note's last drawn piece, written at the step, begins:
    // beyond the dot of a dotted piece where the tie runs at the dot's height (the widest dot of the
    // glyph styles). That is under the heads, and over them from a head in a space, whose dot stands
    // beside it; a head on a line has its dot in the space above, under the tie's curve.
    double pastDot(int i, const Note& note, bool above, int step) const
    {
        const double start = lastDrawnSegmentStart(note, line_.syncopationSingleGlyph, length(i), beatUnit(i));
        const double value = std::min(note.startBeat + note.lengthBeats, length(i)) - start;
        if ((above && step % 2 == 0) || !isDottedNoteValue(value))
            return 0.0;
        return dotCentreFromHead(NoteStyle::bravura, t_, value) + dotInkHalfWidth(NoteStyle::bravura, t_);
    }

    // Where a tie from a head beginning `past` right of it (beyond its dot) to `to` begins: in a line
    // too narrow for that, no further right than leaves it a short tie's length, so that a tie is
    // never lost, and never left of its head.
    double tieStart(double head, double past, double to) const
    {
        return std::max(head, std::min(head + past, to - 8.0 * t_));
    }

    bool modeB(int i) const
    {
        return i >= 0 && size_t(i) < line_.barModeB.size() ? line_.barModeB[size_t(i)] : line_.modeBRow;
    }

    bool showsNotes(int i) const
    {
        return i < 0 || size_t(i) >= line_.barShowsNotes.size() || line_.barShowsNotes[size_t(i)];
    }

    std::optional<TiedNote> tiedIn(int i) const
    {
        return i >= 0 && size_t(i) < line_.tiedIn.size() ? line_.tiedIn[size_t(i)] : std::nullopt;
    }

    int stepOf(const Note& note, const Bar& b) const
    {
        return renderedStepOf(note, BarChords(b.chordBars), line_.spelling);
    }
    // Whether the pitch, as a note at that beat of the bar, is written with a sign.
    bool showsAccidental(int pitch, double start, const Bar& b) const
    {
        const BarChords chords(b.chordBars);
        return line_.spelling
            .spell(pitch, chords.tonesForChordAt(start), chords.preferFlatForChordAt(start),
                   chords.lettersForChordAt(start))
            .accidental.has_value();
    }

    // The automatic notes of a chord of bar i, with the voicing of its chord k (or none).
    std::vector<int> pitches(int i, const ChordBar& chord, std::optional<int> voicingChord) const
    {
        const AutoChordNotesMode mode =
            size_t(i) < line_.chordNotesModes.size() ? line_.chordNotesModes[size_t(i)] : AutoChordNotesMode::none;
        if (mode == AutoChordNotesMode::none)
            return {};
        std::optional<std::vector<int>> voiced;
        if (voicingChord && size_t(i) < line_.voicings.size()) {
            const auto& list = line_.voicings[size_t(i)];
            if (*voicingChord >= 0 && size_t(*voicingChord) < list.size() && !list[size_t(*voicingChord)].empty())
                voiced = list[size_t(*voicingChord)];
        }
        std::vector<int> out;
        for (const auto& p : autoChordStackPitches(chord.chord, line_.spelling.clefStepOffset, mode, voiced))
            if (p)
                out.push_back(*p);
        return out;
    }
    std::optional<int> lastVoicing(int i) const
    {
        if (size_t(i) >= line_.voicings.size() || line_.voicings[size_t(i)].empty())
            return std::nullopt;
        return int(line_.voicings[size_t(i)].size()) - 1;
    }

private:
    const CrossBarTieLine& line_;
    const std::vector<double>& widths_;
    const std::vector<double>& lefts_;
    double t_;
};

std::function<std::optional<RowTieEnds>(int)> tieEndsInLine(const SheetLayout& layout, const LineGeometry& g,
                                                             const BarGeometry* bars)
{
    if (!bars || g.barCount <= 0)
        return {};
    // Each bar engraved once, when a tie first asks for it.
    struct Engraved {
        std::vector<std::optional<ChordContinuation>> reaching;
        std::vector<std::optional<std::optional<RowTieEnds>>> ends;
    };
    auto engraved = std::make_shared<Engraved>();
    std::vector<double> lengths(size_t(g.barCount));
    for (int i = 0; i < g.barCount; ++i)
        lengths[size_t(i)] = bars[i].lengthBeats;
    engraved->reaching = continuationsInLine(layout.song(), g.firstBar, lengths, g.chordSourceBar, g.chordSourceOverhang);
    engraved->ends.resize(size_t(g.barCount));
    const QPointF origin(g.left + g.headerWidth, g.barRowTop);
    return [&layout, bars, count = g.barCount, origin, engraved](int i) -> std::optional<RowTieEnds> {
        if (i < 0 || i >= count)
            return std::nullopt;
        std::optional<std::optional<RowTieEnds>>& kept = engraved->ends[size_t(i)];
        if (kept)
            return *kept;
        const BarGeometry& b = bars[i];
        kept.emplace();
        if (b.hidden || b.slotSpan == 0 || !b.staffShown() || !b.notation)
            return *kept;
        NotesRow row = layout_pass::notesRowInLine(layout, b, engraved->reaching[size_t(i)]);
        row.preExtensionHeadAt =
            layout_pass::preExtensionHeadAt(layout, b, i > 0 ? engraved->reaching[size_t(i - 1)] : std::nullopt);
        RowTieEnds ends = PreparedNoteRow(std::move(row), noteRowContext(layout), b.staff.width(), b.staff.height()).tieEnds();
        // From the row's box to the bar row's.
        const QPointF at = b.staff.topLeft() - origin;
        for (std::optional<ChordAtEdge>* chord : {&ends.first, &ends.last, &ends.early}) {
            if (!*chord)
                continue;
            (*chord)->x += at.x();
            for (double& y : (*chord)->heads)
                y += at.y();
        }
        if (ends.timeSig)
            ends.timeSig = std::pair(ends.timeSig->first + at.x(), ends.timeSig->second + at.x());
        kept = ends;
        return *kept;
    };
}

}  // namespace

CrossBarTieLine crossBarTieLineOf(const SheetLayout& layout, const LineGeometry& g, const BarGeometry* bars,
                                  double barBeforeLength)
{
    const Song& song = layout.song();
    const AppSettings& s = layout.settings();
    CrossBarTieLine line;
    for (int i = 0; i < g.barCount; ++i) {
        const BarGeometry& b = bars[i];
        line.bars.push_back(song.bars[size_t(g.firstBar + i)]);
        line.lengths.push_back(b.lengthBeats);
        line.beatUnits.push_back(b.beatUnit);
        line.timeSigs.push_back(b.timeSig);
        line.chordNotesModes.push_back(chordNotesModeIn(layout, g.firstBar + i, g.index));
        line.tiedIn.push_back(noteTiedIntoBar(layout, g.firstBar + i));
        line.barModeB.push_back(b.modeB);
        line.barShowsNotes.push_back(b.notation);
        line.slotSpans.push_back(b.slotSpan);
    }
    line.showsNotes = g.showsNotes;
    line.hasStaff = g.hasStaff;
    line.print = layout.print();
    line.modeBRow = g.hasModeB;
    line.barHeight = g.barHeight;
    line.leadingBarline = g.leadingBarline;
    line.printHeader = g.printHeader;
    line.startsSong = g.firstBar == 0;
    // The staff's spelling as the bars take it, the key held to seven signs.
    const StaffSpelling staff = staffSpellingOf(layout);
    line.spelling = Spelling{.mode = s.accidentalDisplayMode,
                             .clefStepOffset = staff.clefStepOffset,
                             .keySharps = staff.keySharps,
                             .keyFlats = staff.keyFlats};
    line.syncopationSingleGlyph = s.syncopationSingleGlyph;
    line.noteStyle = s.noteStyle;
    line.spacingOf = [&layout, first = g.firstBar](int i) { return notesRowSpacing(layout, first + i); };
    line.tieEndsOf = tieEndsInLine(layout, g, bars);
    const int next = g.firstBar + g.barCount;
    if (next < int(song.bars.size()) && g.barCount > 0) {
        const Bar& first = *song.bars[size_t(next)];
        if (!first.chordBars.empty() && first.chordBars.front().startBeat <= kEps)
            line.nextLineLeadingPreExtensionBeats = 4.0 * first.chordBars.front().preExtension;
        if (const Note* earliest = earliestNote(first.notes))
            line.nextLineFirstNote = *earliest;
        for (const ChordBar& c : first.chordBars)
            line.nextLineFirstChordStart = std::min(line.nextLineFirstChordStart.value_or(c.startBeat), c.startBeat);
        line.nextLineTiedIn = noteTiedIntoBar(layout, next);
        if (const BarGeometry* after = layout.bar(next))
            line.nextLineShowsNotes = after->notation;
    }
    if (g.firstBar > 0 && g.barCount > 0) {
        const Bar& last = *song.bars[size_t(g.firstBar - 1)];
        if (const Note* m = latestNote(last.notes); m && m->bowToNext == BowToNext::tie && !m->isRest) {
            line.prevLineLastTiedNote = *m;
            line.prevLineLastBarLength = barBeforeLength;
        }
        if (const BarGeometry* before = layout.bar(g.firstBar - 1))
            line.prevLineShowsNotes = before->notation;
    }
    return line;
}

double crossBarStaffReference(const CrossBarTieLine& line)
{
    const double t = line.print ? 1.5 : 1.0;
    const bool b = line.modeBRow;
    const double h = b ? 2.0 : 5.0;
    const double crh = chordRowHeight(line.print);
    const double top = h + 1.0 + crh + 2.0 + 7.0;
    // A staff's bows count from its row as the screen lays it out: the printed row is taller above
    // the staff, and the print's own offset below already puts them at the heads there.
    // A row grown for notes high over its staff stands the staff lower by half its growth.
    const double grown = b ? line.barHeight - (line.print ? sheet_geometry::kBarRowBPrint : sheet_geometry::kBarRowBScreen)
                           : 0.0;
    const double row = b ? sheet_geometry::kBarRowBScreen + std::max(0.0, grown) : line.barHeight;
    return top + (row - 2.0 - h - crh - 2.0 - 7.0) / 2.0 + (b ? 13.0 : 0.0) * t + (line.print ? 8.0 : 0.0);
}

double barStartAccShift(const CrossBarTieLine& line, int i, const std::vector<int>& pitches)
{
    if (i < 0 || size_t(i) >= line.bars.size())
        return 0.0;
    static const std::vector<double> none;
    const LineReader r(line, none, none);
    const Bar& b = r.bar(i);
    const bool any = std::any_of(pitches.begin(), pitches.end(),
                                 [&](int p) { return r.showsAccidental(p, 0.0, b); });
    if (!any)
        return 0.0;
    const Barline front = i == 0 ? Barline::normal : r.bar(i - 1).endBarline;
    if ((b.leadingRepeat || isRepeatOpen(front)) && !line.printHeader)
        return 0.0;
    return front == Barline::repeatEnd || front == Barline::finalDouble ? 18.0 : 12.0;
}

namespace {

// How flat a tie over `length` is drawn: the bar's own ties are flatter when short (tieShape), so that
// a chord's ties keep apart at their ends; a tie the painter draws with its full arc is as deep.
double tieFlatness(double length, double s)
{
    const double depth = std::min(16.0 * s, 0.75 * (length - 2.0 * s));
    return depth > 0.0 ? depth / (16.0 * s) : 1.0;
}

// The tie of one note of a chord over a barline, drawn as the bar's own chord ties are: at the
// note's height, bulging away from it. The painter's crescent is lifted for ties above (where a
// melody's tie counts from the staff's reference height); its height here is the head's, so that
// lift is taken back.
CrossBarTie tieAt(double from, double to, double y, bool up, double s, bool print)
{
    const double flat = tieFlatness(to - from, s);
    const double lift = up ? (print ? -15.0 : 10.0) : 0.0;
    return CrossBarTie{.fromX = from, .toX = to, .y = y + lift, .arcScale = flat, .thicknessScale = flat, .above = up};
}

// The ties of a chord's notes from `a` to the same notes of `b`: each beside its head, the upper half
// of the chord's ties bulging up and the lower half down, the middle one away from the stem, as in a
// bar; a lone note's on the side away from its stem, under or over its head; on mode A's line one
// tie joins the two glyphs. A time signature standing between them (`timeSig`, its left and right)
// is left clear: each tie ends before it and goes on after it, as a tie does over a line's end.
void tiesBetween(const ChordAtEdge& a, const ChordAtEdge& b, const std::optional<std::pair<double, double>>& timeSig,
                 bool modeB, double s, bool print, std::vector<CrossBarTie>& out)
{
    const auto add = [&](double from, double to, double y, bool up) {
        const double air = 1.5 * s;
        if (timeSig && timeSig->first - air < to && timeSig->second + air > from) {
            out.push_back(tieAt(from, timeSig->first - air, y, up, s, print));
            out.push_back(tieAt(timeSig->second + air, to, y, up, s, print));
            return;
        }
        out.push_back(tieAt(from, to, y, up, s, print));
    };
    if (!modeB) {
        add(a.x + a.inkRight, b.x - b.inkLeft, a.heads.empty() ? 0.0 : a.heads.front(), false);
        return;
    }
    if (a.heads.size() <= 1) {
        const bool up = a.stemDown;
        const double head = a.heads.empty() ? 0.0 : a.heads.front();
        add(a.x, b.x, head + (up ? -kStaffStepPx : kStaffStepPx) * s, up);
        return;
    }
    for (const double head : a.heads) {
        // Two heads on one height count neither above nor below each other.
        const auto above = std::count_if(a.heads.begin(), a.heads.end(), [&](double y) { return y < head - 0.5; });
        const auto below = std::count_if(a.heads.begin(), a.heads.end(), [&](double y) { return y > head + 0.5; });
        add(a.x + a.inkBeside(head, true), b.x - b.inkBeside(head, false), head,
            above == below ? a.stemDown : above < below);
    }
}

}  // namespace

std::vector<CrossBarTie> computeCrossBarTies(const CrossBarTieLine& line, const std::vector<double>& widths,
                                             const std::vector<double>& lefts, double headerWidth)
{
    std::vector<CrossBarTie> out;
    if (widths.empty() || lefts.empty() || !line.showsNotes)
        return out;
    const LineReader r(line, widths, lefts);
    const double t = r.t();
    const double f = crossBarStaffReference(line);
    const auto autoY = [&](int s) { return f - 8.5 * t + 14.5 - 4.5 * t * s + 0.26 * 4.5 * t * s; };
    const int n = r.n();
    // The bar each bow hangs from: a bow from a bar of mode A lies on its single line, not on a staff.
    std::vector<int> hangsFrom;
    const auto add = [&](int bar, const CrossBarTie& tie) {
        out.push_back(tie);
        hangsFrom.push_back(bar);
    };

    for (int j = 0; j + 1 < n; ++j) {
        const Bar& bj = r.bar(j);
        const Bar& bn = r.bar(j + 1);
        // A bar that shows no notes (a chord bar among bars of notes) has no heads for a bow.
        if (!r.showsNotes(j))
            continue;
        if (!bj.notes.empty()) {
            const Note& m = *latestNote(bj.notes);
            if (m.bowToNext != BowToNext::tie || m.isRest || bn.notes.empty())
                continue;
            const Note& m2 = *earliestNote(bn.notes);
            // A tie joins two notes that meet at the barline: one an edit has moved away (a new
            // metre, a shortened note) draws none.
            if (m2.isRest || m2.pitchMidi != m.pitchMidi || !notesMeetAtBarline(m, m2, r.length(j)) ||
                !r.showsNotes(j + 1))
                continue;
            // Both ends stand where the note is written: the second as the first.
            const std::optional<TiedNote> tied = r.tiedIn(j + 1);
            const int s1 = tied ? tied->step : r.stepOf(m, bj);
            const int s2 = tied ? tied->step : r.stepOf(m2, bn);
            const double y1 = f - 10.0 * t - 4.5 * t * s1;
            const double y2 = f - 10.0 * t - 4.5 * t * s2;
            const bool above = s1 >= 0;
            const double to = r.tieEnd(j + 1, r.headX(j + 1, m2.startBeat), m2, s2);
            add(j, CrossBarTie{.fromX = r.tieStart(r.tailHeadX(j, m), r.pastDot(j, m, above, s1), to),
                               .toX = to,
                               .y = above ? std::min(y1, y2) : std::max(y1, y2),
                               .above = above});
            continue;
        }
        if (bj.chordBars.empty())
            continue;
        const ChordBar& u = bj.chordBars.back();
        const double a = u.startBeat;
        const double d = u.lengthBeats;
        const double lenJ = r.length(j);
        const double ppbJ = r.pxPerBeatOf(j);
        const ChordBar* next = bn.chordBars.empty() || !r.showsNotes(j + 1) ? nullptr : &bn.chordBars.front();
        if (u.bowToNext == BowToNext::tie && isRealChord(u) && next && next->chord == u.chord) {
            for (int p : r.pitches(j, u, r.lastVoicing(j))) {
                const int s = r.stepOf(Note{.startBeat = a, .lengthBeats = d, .pitchMidi = p}, bj);
                add(j, CrossBarTie{.fromX = r.leftOf(j) + 8.0 + a * ppbJ + kHeadCentreOffset,
                                   .toX = r.leftOf(j + 1) + 8.0 + kHeadCentreOffset,
                                   .y = autoY(s)});
            }
        }
        if (u.bowToNext == BowToNext::slur && isRealChord(u) && next && isRealChord(*next)) {
            const std::vector<int> p1 = r.pitches(j, u, r.lastVoicing(j));
            const std::vector<int> p2 = r.pitches(j + 1, *next, 0);
            if (!p1.empty() && !p2.empty()) {
                const int low1 = *std::min_element(p1.begin(), p1.end());
                const int low2 = *std::min_element(p2.begin(), p2.end());
                const int s = r.stepOf(Note{.startBeat = a, .lengthBeats = d, .pitchMidi = low1}, bj);
                const int s2 = r.stepOf(
                    Note{.startBeat = next->startBeat, .lengthBeats = next->lengthBeats, .pitchMidi = low2}, bn);
                add(j, CrossBarTie{.fromX = r.leftOf(j) + 8.0 + a * ppbJ + kHeadCentreOffset,
                                   .toX = r.leftOf(j + 1) + 8.0 + next->startBeat * r.pxPerBeatOf(j + 1) +
                                          kHeadCentreOffset,
                                   .y = autoY(s),
                                   .toY = autoY(s2)});
            }
        }
        if (a + d > lenJ + kEps && isRealChord(u)) {
            const double rest = lenJ - a;
            if (rest <= kEps)
                continue;
            // The tie leaves the chord's last piece where the bar writes it, and, in each bar the chord
            // fills on its way, the last piece it is written in there: beyond its dot, where it has one
            // (the widest dot of the glyph styles). It ends at the next bar's first head.
            const auto lastPieceStart = [&](int k, double start) {
                const Note held{.startBeat = start, .lengthBeats = r.length(k) - start};
                return lastDrawnSegmentStart(held, line.syncopationSingleGlyph, r.length(k), r.beatUnit(k));
            };
            const auto tieFrom = [&](int k, double start) {
                const double last = lastPieceStart(k, start);
                const double value = r.length(k) - last;
                const double dot = isDottedNoteValue(value) ? dotCentreFromHead(NoteStyle::bravura, t, value) +
                                                                  dotInkHalfWidth(NoteStyle::bravura, t)
                                                            : 0.0;
                return r.headX(k, last) + dot;
            };
            const double v = lenJ - lastPieceStart(j, a);
            const std::vector<int> held = r.pitches(j, u, r.lastVoicing(j));
            const double chordEnd = r.lineBeatAt(j) + a + d;
            for (int k = j; k < n - 1; ++k) {
                const Bar& after = r.bar(k + 1);
                double firstStart = r.length(k + 1);
                for (const ChordBar& c : after.chordBars)
                    firstStart = std::min(firstStart, c.startBeat);
                if (!(chordEnd > r.lineBeatAt(k + 1) + kEps && firstStart > kEps) || !r.showsNotes(k + 1))
                    break;
                // Where the rows tell how they draw the chord, its ties run beside its heads.
                if (line.tieEndsOf) {
                    const std::optional<RowTieEnds> here = line.tieEndsOf(k);
                    const std::optional<RowTieEnds> there = line.tieEndsOf(k + 1);
                    if (here && there && here->last && there->first) {
                        tiesBetween(*here->last, *there->first, there->timeSig, r.modeB(k), t, line.print, out);
                        hangsFrom.resize(out.size(), k);
                        continue;
                    }
                }
                const double from = tieFrom(k, k == j ? a : 0.0);
                const double to = r.headX(k + 1, 0.0);
                if (held.empty()) {
                    add(k, CrossBarTie{.fromX = from, .toX = to, .y = f - 13.0 * t});
                } else {
                    for (int p : held) {
                        const int s = r.stepOf(Note{.startBeat = lenJ - v, .lengthBeats = v, .pitchMidi = p}, bj);
                        add(k, CrossBarTie{.fromX = from, .toX = to, .y = autoY(s)});
                    }
                }
            }
        }
    }

    for (int i = 0; i < n; ++i) {
        if (i == 0 && line.startsSong)
            continue;
        const Bar& b = r.bar(i);
        if (b.chordBars.empty() || !b.notes.empty() || !r.showsNotes(i))
            continue;
        const ChordBar& u = b.chordBars.front();
        if (!(u.preExtension > 0.0) || std::abs(u.startBeat) > kEps || u.chord.isEmpty())
            continue;
        if (line.tieEndsOf) {
            const std::optional<RowTieEnds> ends = line.tieEndsOf(i);
            if (ends && ends->early && ends->first) {
                tiesBetween(*ends->early, *ends->first, ends->timeSig, r.modeB(i), t, line.print, out);
                hangsFrom.resize(out.size(), i);
                continue;
            }
            // A bar opening its line draws no note sounding early (the line before ends with it): its
            // ties come in from the line's start, as a melody's tie over a line's end does, beside
            // the heads they end at.
            if (ends && i == 0 && ends->first) {
                ChordAtEdge lineStart = *ends->first;
                lineStart.x = 0.0;
                lineStart.withoutInk();
                tiesBetween(lineStart, *ends->first, ends->timeSig, r.modeB(i), t, line.print, out);
                hangsFrom.resize(out.size(), i);
                continue;
            }
        }
        const double w = 4.0 * u.preExtension * r.pxPerBeatOf(i > 0 ? r.slotBefore(i) : i);
        const std::vector<int> q = r.pitches(i, u, 0);
        const bool acc = std::any_of(q.begin(), q.end(),
                                     [&](int p) { return r.showsAccidental(p, u.startBeat, b); });
        const double from =
            r.leftOf(i) - w - repeatEndRoom(r.barlineInFront(i), r.t()) - 8.0 + kHeadCentreOffset + (acc ? 9.0 : 0.0);
        const double to = r.leftOf(i) + 8.0 + kHeadCentreOffset + barStartAccShift(line, i, q);
        if (q.empty()) {
            add(i, CrossBarTie{.fromX = from, .toX = to, .y = f});
        } else {
            for (int p : q) {
                const int s = r.stepOf(Note{.startBeat = u.startBeat, .lengthBeats = u.lengthBeats, .pitchMidi = p}, b);
                add(i, CrossBarTie{.fromX = from, .toX = to, .y = autoY(s)});
            }
        }
    }

    const double right = lefts.back();
    // The line's last slot: a multi-bar rest ending the line is drawn by its head.
    const int lastSlot = r.slotBefore(n);
    if (line.nextLineLeadingPreExtensionBeats > 0.0 && n > 0 && r.showsNotes(lastSlot) && line.nextLineShowsNotes) {
        const double w = line.nextLineLeadingPreExtensionBeats * r.pxPerBeatOf(lastSlot);
        add(n - 1, CrossBarTie{.fromX = right - w + kHeadCentreOffset, .toX = right + w, .y = f});
    }
    // A chord held over the line's end: each half of its ties stays inside its line, as a melody's
    // tie over a line's end does, this one ending at the line's end, beside the heads.
    if (line.tieEndsOf && n > 0 && r.bar(n - 1).notes.empty() && r.showsNotes(n - 1) && line.nextLineShowsNotes &&
        (!line.nextLineFirstChordStart || *line.nextLineFirstChordStart > kEps))
        if (const std::optional<RowTieEnds> ends = line.tieEndsOf(n - 1); ends && ends->last) {
            ChordAtEdge lineEnd = *ends->last;
            lineEnd.x = right;
            lineEnd.withoutInk();
            tiesBetween(*ends->last, lineEnd, std::nullopt, r.modeB(n - 1), t, line.print, out);
            hangsFrom.resize(out.size(), n - 1);
        }
    // … and the other beginning at the next line's start.
    if (line.tieEndsOf && n > 0 && !line.startsSong && r.bar(0).notes.empty() && r.showsNotes(0) &&
        line.prevLineShowsNotes)
        if (const std::optional<RowTieEnds> ends = line.tieEndsOf(0); ends && ends->first && ends->firstHeldIn) {
            ChordAtEdge lineStart = *ends->first;
            lineStart.x = 0.0;
            lineStart.withoutInk();
            tiesBetween(lineStart, *ends->first, ends->timeSig, r.modeB(0), t, line.print, out);
            hangsFrom.resize(out.size(), 0);
        }
    if (n > 0 && line.nextLineFirstNote && r.showsNotes(n - 1) && line.nextLineShowsNotes) {
        const Bar& last = r.bar(n - 1);
        const Note* m = latestNote(last.notes);
        const Note& next = *line.nextLineFirstNote;
        if (m && m->bowToNext == BowToNext::tie && !m->isRest && !next.isRest && next.pitchMidi == m->pitchMidi &&
            notesMeetAtBarline(*m, next, r.length(n - 1))) {
            const int s = line.nextLineTiedIn ? line.nextLineTiedIn->step : r.stepOf(*m, last);
            // Each half of a tie across a line break stays inside its line: this one ends at the
            // line's end, the other begins at the next line's start.
            add(n - 1, CrossBarTie{.fromX = r.tieStart(r.tailHeadX(n - 1, *m), r.pastDot(n - 1, *m, s >= 0, s), right),
                                   .toX = right,
                                   .y = f - 4.5 * t - 4.5 * t * s,
                                   .above = s >= 0});
        }
    }
    if (n > 0 && line.prevLineLastTiedNote && r.showsNotes(0) && line.prevLineShowsNotes) {
        const Bar& first = r.bar(0);
        const Note* m2 = earliestNote(first.notes);
        if (m2 && !m2->isRest && m2->pitchMidi == line.prevLineLastTiedNote->pitchMidi &&
            notesMeetAtBarline(*line.prevLineLastTiedNote, *m2, line.prevLineLastBarLength)) {
            const std::optional<TiedNote> tied = r.tiedIn(0);
            const int s = tied ? tied->step : r.stepOf(*m2, first);
            add(0, CrossBarTie{.fromX = 0.0,
                               .toX = r.tieEnd(0, r.headX(0, m2->startBeat), *m2, s),
                               .y = f - 4.5 * t - 4.5 * t * s,
                               .above = s >= 0});
        }
    }

    // On mode A's single line every bow is drawn flat under the heads.
    const double flat = modeALineInBarRow(line.print, line.barHeight, line.modeBRow) + modeABowDrop(line.print);
    for (size_t k = 0; k < out.size(); ++k) {
        const size_t bar = size_t(hangsFrom[k]);
        if (bar < line.barModeB.size() ? line.barModeB[bar] : line.modeBRow)
            continue;
        const CrossBarTie& tie = out[k];
        out[k] = CrossBarTie{
            .fromX = tie.fromX, .toX = tie.toX, .y = flat, .arcScale = tie.arcScale, .thicknessScale = tie.thicknessScale};
    }
    if (headerWidth != 0.0)
        for (CrossBarTie& tie : out) {
            tie.fromX += headerWidth;
            tie.toX += headerWidth;
        }
    return out;
}

std::vector<CrossBarTie> computeChordNameBows(const CrossBarTieLine& line, const std::vector<double>& widths,
                                              const std::vector<double>& lefts, double headerWidth)
{
    std::vector<CrossBarTie> out;
    const LineReader r(line, widths, lefts);
    const int n = r.n();
    if (widths.empty() || lefts.empty() || n == 0)
        return out;
    // The bow hangs under the names, never on them: on screen a clear space under the chord beam of
    // the row (where the line's row puts it: a chart line holds no mode-B bar), on paper its lowest
    // ink that space above the bar's floor, the large chart names standing in the bar's middle.
    const double s = line.print ? 1.5 : 1.0;
    const double clear = kChordNameBowClearSpaces * 2.0 * kStaffStepPx * s;
    const CrossBarTie shape{.fromX = 0.0, .toX = 100.0, .y = 0.0, .arcScale = 1.8, .thicknessScale = 2.4};
    double y = 0.0;
    if (line.print) {
        y = line.barHeight - clear - crossBarTieBottom(shape, s, true).value_or(0.0);
    } else {
        const double beamBottom = 1.0 + layout_pass::chordRowTopOffset(line.modeBRow, false) + sheet_geometry::kChordRowScreen;
        y = beamBottom + clear - crossBarTieTop(shape, s, false).value_or(0.0);
    }
    for (int i = 1; i < n && i < int(lefts.size()); ++i) {
        const double l = headerWidth + lefts[size_t(i)];
        std::optional<double> start;
        const Bar& b = r.bar(i);
        if (!b.chordBars.empty()) {
            const ChordBar& u = b.chordBars.front();
            const double w = 4.0 * u.preExtension * r.pxPerBeatOf(r.slotBefore(i));
            if (u.preExtension > 0.0 && std::abs(u.startBeat) <= kEps && !u.chord.isEmpty() && w > 0.0)
                start = l - w;
        }
        const Bar& before = r.bar(i - 1);
        if (!start && !before.chordBars.empty()) {
            const ChordBar& last = before.chordBars.back();
            if (last.startBeat + last.lengthBeats > r.length(i - 1) + kEps && !last.chord.isEmpty())
                start = l - 18.0;
        }
        if (start) {
            CrossBarTie bow = shape;
            bow.fromX = *start;
            // A time signature opening the bar stands where the bow would end, under the names: the
            // bow ends at the barline before it.
            const bool signature = size_t(i) < line.timeSigs.size() && line.timeSigs[size_t(i)];
            bow.toX = signature ? l : l + 18.0;
            bow.y = y;
            out.push_back(bow);
        }
    }
    return out;
}

std::vector<CrossBarTie> lineBows(const CrossBarTieLine& line, const std::vector<double>& widths,
                                  const std::vector<double>& lefts, double headerWidth)
{
    if (line.showsNotes)
        return computeCrossBarTies(line, widths, lefts, headerWidth);
    if (!line.hasStaff)
        return computeChordNameBows(line, widths, lefts, headerWidth);
    return {};
}

namespace {

// The crescent of one bow, or none when its ends meet after their 1 px insets.
std::optional<QPainterPath> crossBarTiePath(const CrossBarTie& tie, double s, bool print)
{
    const double x1 = tie.fromX + s;
    const double x2 = tie.toX - s;
    if (x2 - x1 <= 0.0)
        return std::nullopt;
    const double g = tie.above ? -1.0 : 1.0;
    const double o = 3.0 * s + (tie.above && !print ? 10.0 : 0.0);
    const double l = tie.above && print ? 15.0 : 0.0;
    const double y1 = tie.y + o * g + l;
    const double y2 = tie.toY.value_or(tie.y) + o * g + l;
    const double mx = (x1 + x2) / 2.0;
    const double my = (y1 + y2) / 2.0;
    QPainterPath path(QPointF(x1, y1));
    path.quadTo(QPointF(mx, my + g * 16.0 * s * tie.arcScale), QPointF(x2, y2));
    path.quadTo(QPointF(mx, my + g * (16.0 * s * tie.arcScale - 3.2 * s * tie.thicknessScale)), QPointF(x1, y1));
    path.closeSubpath();
    return path;
}

}  // namespace

double modeABowDrop(bool print)
{
    return 5.0 * (print ? 1.5 : 1.0);
}

double modeACrossBarBowReach(bool print)
{
    const double s = print ? 1.5 : 1.0;
    const std::optional<QPainterPath> path =
        crossBarTiePath(CrossBarTie{.fromX = 0.0, .toX = 100.0 * s, .y = modeABowDrop(print)}, s, print);
    return path ? path->boundingRect().bottom() : 0.0;
}

std::optional<double> crossBarTieBottom(const CrossBarTie& tie, double scale, bool print)
{
    const std::optional<QPainterPath> path = crossBarTiePath(tie, scale, print);
    return path ? std::optional(path->boundingRect().bottom()) : std::nullopt;
}

std::optional<double> crossBarTieTop(const CrossBarTie& tie, double scale, bool print)
{
    const std::optional<QPainterPath> path = crossBarTiePath(tie, scale, print);
    return path ? std::optional(path->boundingRect().top()) : std::nullopt;
}

QRectF crossBarTieBounds(const CrossBarTie& tie, double scale, bool print)
{
    const std::optional<QPainterPath> path = crossBarTiePath(tie, scale, print);
    // A pixel around for the edge's anti-aliasing.
    return path ? path->controlPointRect().adjusted(-1.0, -1.0, 1.0, 1.0) : QRectF();
}

void paintCrossBarTies(QPainter& p, const std::vector<CrossBarTie>& ties, double s, bool print)
{
    if (ties.empty())
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(0xFF1A1A1A));
    for (const CrossBarTie& tie : ties)
        if (const std::optional<QPainterPath> path = crossBarTiePath(tie, s, print))
            p.drawPath(*path);
    p.restore();
}
