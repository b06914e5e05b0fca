#include "sheet/layout/layout_passes.h"

#include "sheet/engrave/note_room.h"
#include "sheet/engrave/note_row_layout.h"
#include "sheet/engrave/row_measures.h"
#include "sheet/engrave/sheet_common.h"
#include "sheet/engrave/staff_metrics.h"
#include "sheet/layout/chord_row.h"

#include <cmath>

SheetLayout::~SheetLayout() = default;

std::optional<double> notesRoomBound(const BarSheetFacts& facts, const BarGeometry& g, AutoChordNotesMode mode,
                                     NoteStyle style, double scale)
{
    const bool wholeQuarters = std::abs(g.beatUnit - 1.0) < kEps || std::abs(g.beatUnit - 2.0) < kEps ||
                               std::abs(g.beatUnit - 4.0) < kEps;
    if (facts.roomColumns < 0 || !wholeQuarters)
        return std::nullopt;
    int chord = facts.roomChord;
    if (chord == 0) {
        if (mode == AutoChordNotesMode::triad)
            return std::nullopt;
        chord = 1;
    }
    // The rests after the notes' end fill the bar, and a chord of the next bar sounding early may end
    // them off the beat.
    int rests = facts.roomRests;
    const double end = facts.roomEnd / 4.0;
    if (g.lengthBeats - end > kGap)
        rests += staffRestsAtMost(end, g.lengthBeats - end) + 1;
    // A chord held from the bar before may stand first, beside the bar's own.
    return roomWidthBound(NoteRoomFacts{.columns = facts.roomColumns + 1,
                                        .chord = chord,
                                        .dotted = facts.roomDotted,
                                        .whole = facts.roomWhole,
                                        .rests = rests,
                                        .signs = g.modeB},
                          style, scale);
}

namespace layout_pass {

namespace {

// Gives each bar of a line laid out so far at least the width its notes need to keep their room
// (see noteRowLeastWidth), and in print the width its chord names need (with `metrics`), taken
// from the bars with room to spare: where the line's shares hold every bar's notes and names, its
// widths stay as they are.
void holdNotesRoom(const SheetLayout& layout, LineGeometry& line, std::span<const BarGeometry> bars,
                   std::span<const BarSheetFacts> facts, std::span<const BarWidthBar> widthBars,
                   double barAreaWidth, const TextMetrics* metrics)
{
    const size_t n = bars.size();
    const double scale = layout.print() ? 1.5 : 1.0;
    const NoteRowContext context = noteRowContext(layout);
    std::vector<double>& widths = line.barWidths;
    // What each bar's frame and row insets take of its width.
    const auto insetsOf = [&](size_t i) {
        const BarGeometry& g = bars[i];
        const bool ownRepeat = (facts[i].leadingRepeat || isRepeatStartSide(g.leadingBarline)) && !g.followsPrintHeader;
        return noteRowInsets(layout.print(), scale, g.labelAtLineStart, ownRepeat, g.timeSig, g.endBarline);
    };
    const auto aroundNotes = [&](size_t i) {
        const BarGeometry& g = bars[i];
        const RowInsets insets = insetsOf(i);
        return g.leftBorder + g.rightBorder + (layout.print() ? 0.0 : 8.0) + insets.left + insets.right;
    };
    std::vector<std::optional<ChordContinuation>> reaching;
    bool reachingKnown = false;
    std::vector<double> least(n, 0.0);
    std::vector<bool> measured(n, false);
    // In print a bar also holds room for its chord names, which stand over its beats.
    std::vector<double> namesLeast(n, 0.0);
    // The row's height, as the bar will give it: a flag hangs where its stem ends.
    const auto rowHeight = [&](size_t i) {
        const BarGeometry& g = bars[i];
        const double frame = !g.hidden && !layout.print() ? 1.0 : 0.0;
        return staffBand(layout.print(), g.modeB || line.hasModeB, frame, line.barHeight).height;
    };
    const auto measure = [&](size_t i) {
        const BarGeometry& g = bars[i];
        if (!reachingKnown) {
            std::vector<double> lengths(n);
            for (size_t k = 0; k < n; ++k)
                lengths[k] = bars[k].lengthBeats;
            reaching = continuationsInLine(layout.song(), line.firstBar, lengths, line.chordSourceBar, line.chordSourceOverhang);
            reachingKnown = true;
        }
        least[i] = g.leftBorder + g.rightBorder + (layout.print() ? 0.0 : 8.0) +
                   noteRowLeastWidth(notesRowInLine(layout, g, reaching[i]), context, rowHeight(i));
        least[i] = std::max(least[i], namesLeast[i]);
        measured[i] = true;
    };
    bool lacking = false;
    for (size_t i = 0; i < n; ++i) {
        const BarGeometry& g = bars[i];
        // A multi-bar rest keeps room for its sign, a bar three times as long as thick between its
        // end strokes, under its count: a line short of room would otherwise take all its width. On a
        // staff the sign keeps the larger of the row's insets at its end (a repeat end's room).
        if (!g.hidden && g.slotSpan >= 2) {
            const RowInsets insets = insetsOf(i);
            least[i] = g.leftBorder + g.rightBorder +
                       (g.chartBar ? multiRestLeastWidth(kChartMultiRestInset, 1.5)
                                   : (layout.print() ? 0.0 : 8.0) +
                                         multiRestLeastWidth(std::max(insets.left, insets.right), scale));
            measured[i] = true;
            lacking = lacking || least[i] > widths[i];
            continue;
        }
        if (g.hidden || g.slotSpan != 1 || !g.notation || g.chartBar)
            continue;
        if (layout.print() && metrics) {
            const Bar& bar = *layout.song().bars[size_t(g.index)];
            if (!bar.repeatPrevBar)
                if (const double names =
                        printedChordNamesLeast(*metrics, bar.chordBars, g.lengthBeats, layout.printVariant(),
                                               preExtendedFirstChord(layout.song(), g.index));
                    names > 0.0)
                    namesLeast[i] = aroundNotes(i) + names;
        }
        const AutoChordNotesMode mode =
            facts[i].roomChord == 0 ? chordNotesModeIn(layout, g.index, line.index) : AutoChordNotesMode::root;
        if (const std::optional<double> bound = notesRoomBound(facts[i], g, mode, context.noteStyle, scale)) {
            least[i] = std::max(aroundNotes(i) + *bound, namesLeast[i]);
            if (least[i] <= widths[i])
                continue;
        }
        measure(i);
        lacking = lacking || least[i] > widths[i];
    }
    if (!lacking)
        return;
    // The others' least so far is what surely holds their notes; where that leaves too little to
    // give, what their notes really need may leave more.
    double lacks = 0.0;
    double spare = 0.0;
    for (size_t i = 0; i < n; ++i)
        (widths[i] < least[i] ? lacks : spare) += std::abs(widths[i] - least[i]);
    std::vector<double> tight;
    if (spare < lacks) {
        for (size_t i = 0; i < n; ++i)
            if (least[i] > 0.0 && !measured[i])
                measure(i);
        // The line may not hold every bar's least: how narrow each may be before its notes' ink
        // meets.
        tight = least;
        for (size_t i = 0; i < n; ++i)
            if (measured[i] && bars[i].slotSpan == 1)
                tight[i] = bars[i].leftBorder + bars[i].rightBorder + (layout.print() ? 0.0 : 8.0) +
                           noteRowLeastWidth(notesRowInLine(layout, bars[i], reaching[i]), context, rowHeight(i), false);
    }
    BarWidthLine widthLine;
    widthLine.bars = widthBars;
    widthLine.slotsInLine = line.slotCount;
    widthLine.showsNotes = line.showsNotes;
    widthLine.hasStaff = line.hasStaff;
    const std::vector<double> floors = leastShares(widthLine, barAreaWidth);
    // Only where notes start at two places or more may they meet each other.
    std::vector<bool> several(n, false);
    for (size_t i = 0; i < n && i < widthBars.size(); ++i)
        several[i] = widthBars[i].demand >= 4.0;
    widths = widthsHoldingLeast(widths, least, floors, tight, several);
    if (!tight.empty()) {
        double meeting = 0.0;
        double total = 0.0;
        for (size_t i = 0; i < n; ++i) {
            meeting += std::min(tight[i], least[i]);
            total += widths[i];
        }
        line.notesCrowded = meeting > total + 1e-6;
    }
}

}  // namespace

NotesRow notesRowInLine(const SheetLayout& layout, const BarGeometry& g,
                        const std::optional<ChordContinuation>& reaching)
{
    NotesRow row = notesRowOf(layout, g);
    row.bar = barWithPitchlessRoots(layout.song(), g.index);
    // Voiced as the bar draws it: as the chord is voiced in its own bar.
    if (reaching) {
        const std::vector<ChordVoicing> voiced = layout.voicings(reaching->sourceBar);
        const size_t k = size_t(reaching->sourceChord);
        row.incomingContinuation =
            IncomingContinuation{reaching->chord, reaching->beats, k < voiced.size() ? voiced[k] : std::nullopt};
    }
    row.trailingPreExtensionBeats = trailingPreExtensionBeats(layout.song(), g.index);
    // A first chord sounding early is drawn in its bar unless the bar opens its line.
    if (!g.firstInLine && !row.bar->chordBars.empty()) {
        const ChordBar& first = row.bar->chordBars.front();
        if (std::isfinite(first.preExtension) && first.preExtension > 0.0 && std::abs(first.startBeat) <= kEps)
            row.incomingPreExtensionChord = first;
    }
    return row;
}

std::optional<double> preExtensionHeadAt(const SheetLayout& layout, const BarGeometry& bar,
                                         const std::optional<ChordContinuation>& reachingBefore)
{
    if (bar.firstInLine || bar.index <= 0)
        return std::nullopt;
    const BarGeometry* before = layout.bar(bar.index - 1);
    const ChordBar* early = preExtendedFirstChord(layout.song(), bar.index - 1);
    if (!before || !early || before->line != bar.line || before->hidden || before->slotSpan != 1 ||
        !before->staffShown())
        return std::nullopt;
    const NotesRow row = notesRowInLine(layout, *before, reachingBefore);
    const NoteRowContext context = noteRowContext(layout);
    const double width = before->staff.width();
    const double height = before->staff.height();
    const RowMeasures m = rowMeasures(row, context, width, height);
    const BeatSpacing spacing = noteRowSpacing(row, context, width, height);
    const double x = m.insets.left + spacing.x(m.barBeats - 4.0 * early->preExtension, m.pxPerBeat) + kHeadCentreOffset;
    return before->staff.left() + x - bar.staff.left();
}

void widthsPass(const LineBars& in, const WidthsIn& widths, const BarGeometry* bars, LineGeometry& line)
{
    const int n = in.count();
    const std::span<const BarSheetFacts> facts = in.facts;
    const std::span<BarWidthBar> widthBars = widths.widthBars;
    const double barAreaWidth = widths.barAreaWidth;
    const auto barOf = [&](int i) -> const Bar& { return in.bar(i); };
    const bool demands = line.showsNotes || line.hasStaff;
    for (int i = 0; i < n; ++i) {
        BarWidthBar& w = widthBars[i];
        w.lengthBeats = bars[i].lengthBeats;
        w.endBarline = facts[i].endBarline;
        if (demands && w.slotSpan != 0)
            w.demand = barDemand(facts[i], barOf(i), w.lengthBeats);
    }
    BarWidthLine widthLine;
    widthLine.bars = widthBars;
    widthLine.leadingRepeat = n > 0 && facts[0].leadingRepeat;
    widthLine.slotsInLine = line.slotCount;
    widthLine.leadingBarline = line.leadingBarline;
    widthLine.showsNotes = line.showsNotes;
    widthLine.hasStaff = line.hasStaff;
    line.barWidths = computeBarWidths(widthLine, barAreaWidth);
    // Only bars that are kept or measured stand anywhere: placing a line on screen reads none of its
    // widths otherwise.
    if (widths.placeBars && demands)
        holdNotesRoom(in.layout, line, std::span<const BarGeometry>(bars, size_t(n)),
                      std::span<const BarSheetFacts>(facts.data(), size_t(n)),
                      std::span<const BarWidthBar>(widthBars.data(), size_t(n)), barAreaWidth, widths.metrics);
    line.barLefts = barLeftsFrom(line.barWidths);
}

}  // namespace layout_pass
