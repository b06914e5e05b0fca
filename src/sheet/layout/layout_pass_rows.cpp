#include "sheet/layout/layout_passes.h"

#include "model/chord_syntax.h"
#include "model/volta.h"
#include "sheet/layout/chord_row.h"
#include "sheet/layout/mark_place.h"
#include "sheet/layout/print_ref_lines.h"

#include <algorithm>

using namespace sheet_geometry;

namespace layout_pass {

namespace {

bool overlaps(int first, int last, int a, int b)
{
    return first <= std::max(a, b) && std::min(a, b) <= last;
}

bool lineTouchesVolta(const Song& song, const SheetLayoutExtras& extras, int first, int last)
{
    for (const VoltaPair& pair : song.voltaPairs) {
        if (pair.endings.empty())
            continue;
        // Only the first two endings of a group count; a group of one uses its ending twice.
        const size_t consulted = std::min<size_t>(pair.endings.size(), 2);
        for (size_t k = 0; k < consulted; ++k) {
            const VoltaEnding& e = pair.endings[k];
            if (overlaps(first, last, e.firstBar, e.lastBar))
                return true;
            if (e.firstBar2 && e.lastBar2 && overlaps(first, last, *e.firstBar2, *e.lastBar2))
                return true;
        }
    }
    for (const auto& [a, b] : extras.extraVoltaSpans)
        if (overlaps(first, last, a, b))
            return true;
    return false;
}

// Where the ink of a printed line's chord names begins, from its bar row's top: they stand on the
// bottom of the name zone at the top of the chord row, and a script capital or a raised sign rises
// above their line box. None without chords, and for chart lines, which set their chords apart.
std::optional<double> printChordInkTop(const Song& song, int first, int n, const LineGeometry& line,
                                       PrintModeVariant variant, const TextMetrics& metrics,
                                       QHash<QString, double>& inkTops)
{
    if (line.chartMode)
        return std::nullopt;
    const double zoneBottom = chordRowTopOffset(line.hasModeB, true) + chord_zone::nameZoneHeight(true);
    std::optional<double> top;
    for (int i = 0; i < n; ++i) {
        const Bar& bar = *song.bars[size_t(first + i)];
        if (bar.hidden || bar.repeatPrevBar)
            continue;
        for (const ChordBar& chord : bar.chordBars) {
            if (chord.hideInPrintMode || chord.chord.isEmpty())
                continue;
            const QString shown = ChordSyntax::toDisplay(chord.chord, true);
            auto known = inkTops.constFind(shown);
            if (known == inkTops.constEnd()) {
                const TextStyle style = chordNameStyle(variant, chord);
                known = inkTops.insert(shown, chordGlyphTextInkTop(metrics, shown, style, true) - style.lineBoxHeight());
            }
            const double ink = zoneBottom + *known;
            top = std::min(top.value_or(ink), ink);
        }
    }
    return top;
}

// The ink height of the tallest segno, coda or fine the bars print.
double printMarksHeight(const Song& song, int first, int n, const TextMetrics& metrics)
{
    double tallest = 0.0;
    const auto take = [&](MarkerKind kind) {
        tallest = std::max(tallest, metrics.ink(markerFlagText(kind), markerFlagStyle(kind, true)).height());
    };
    for (int i = 0; i < n; ++i) {
        const Bar& bar = *song.bars[size_t(first + i)];
        if (bar.hidden)
            continue;
        for (const MarkerKind kind : BarFlagMarkers(bar))
            take(kind);
    }
    return tallest;
}

}  // namespace

RowsOut rowsPass(const LineBars& in, const RowsIn& rows, const BarGeometry* bars, LineGeometry& line)
{
    const SheetLayout& layout = in.layout;
    const Song& song = layout.song();
    const AppSettings& st = layout.settings();
    const bool print = layout.print();
    const int l = in.line;
    const int first = in.first;
    const int n = in.count();
    const std::span<const BarSheetFacts> facts = in.facts;
    const std::span<const BarWidthBar> widthBars = rows.widthBars;
    const int barTotal = int(song.bars.size());
    const bool gate = song.barsPerLine > 0;
    const bool lyricsShown = st.showLyrics();
    const double leftPad = layout.sheetLeftPad();
    const double lineWidth = kSheetWidth - leftPad - kRightPad;
    RowsOut out;

    int verses = 0;
    bool mode = true;  // still possibly mode A with notes
    bool countsNotes = false;
    bool chart = print && gate && n > 0;
    for (int i = 0; i < n; ++i) {
        const BarSheetFacts& bar = facts[size_t(i)];
        const BarGeometry& g = bars[i];
        line.showsNotes = line.showsNotes || g.notation;
        line.hasStaff = line.hasStaff || g.modeB;
        if (!gate)
            continue;
        line.hasModeB = line.hasModeB || g.modeB;
        line.hasMarker = line.hasMarker || bar.hasMarker;
        line.hasSectionLabel = line.hasSectionLabel || bar.hasSectionLabel;
        line.hasJump = line.hasJump || bar.hasJump;
        if (widthBars[size_t(i)].slotSpan == 1)
            verses = std::max(verses, bar.verses);
        if (g.modeB) {
            mode = false;
            chart = false;
        } else if (!slashesShown(bar, st) && notationOnInModeA(bar, st)) {
            countsNotes = true;
            chart = false;
        }
    }
    line.modeAWithNotes = gate && n > 0 && mode && countsNotes;
    line.chartMode = chart;
    line.hasVolta = gate && n > 0 && lineTouchesVolta(song, rows.extras, first, first + n - 1);
    line.markerHeight = (line.hasMarker || line.hasSectionLabel) ? kMarkerRow : 0.0;
    if (print)
        line.chordInkTop = printChordInkTop(song, first, n, line, layout.printVariant(), *rows.metrics, rows.chordInkTops);
    // A printed strip reaches down until its brackets' hooks end 2 px above the chord names.
    line.voltaHeight = line.hasVolta ? kVoltaRow + std::max(0.0, 2.0 - line.chordInkTop.value_or(2.0)) : 0.0;
    // Printed segno, coda and fine stand clear above the chord names, which rise above the bar row:
    // the marker row holds the tallest of them there. Over volta brackets they stand above the strip.
    if (print && line.hasMarker && line.chordInkTop && !line.hasVolta)
        line.markerHeight = std::max(line.markerHeight, printMarksHeight(song, first, n, *rows.metrics) +
                                                            kPrintMarkClearance - *line.chordInkTop);
    line.verseCount = verses;
    line.lyricsHeight = lyricsShown ? lyricsZoneHeightFor(verses, layout.lyricsFontSize()) : 0.0;
    line.jumpHeight = line.hasJump ? kJumpRow : 0.0;
    line.barHeight = line.hasModeB ? (print ? kBarRowBPrint : kBarRowBScreen) : kBarRowA;
    line.stripHeight = print ? 0.0 : kBarNumberStrip;
    const double y = rows.top;
    line.top = y;
    line.barRowTop = y + line.aboveRow() + line.stripHeight;

    line.printHeader = print && (l == 0 || st.showRepeatedHeaders);
    // The bar before ends in a repeat start, or the line's first bar opens with one: on any line.
    line.opensWithRepeat = isRepeatStartSide(rows.barlineBefore) || (n > 0 && facts[0].leadingRepeat);
    PrintHeaderInput& header = out.header;
    if (line.printHeader) {
        header.height = line.barHeight;
        header.modeB = st.globalModus == SongModus::modeB;
        header.bassClef = song.clef == Clef::bass;
        header.keySigSharps = song.keySigSharps;
        header.keySigFlats = song.keySigFlats;
        header.timeSigNumerator = song.timeSigNumerator;
        header.timeSigDenominator = song.timeSigDenominator;
        header.showTimeSignature = l == 0;
        header.leadingRepeat = line.opensWithRepeat;
    }
    line.headerWidth = line.printHeader ? printHeaderWidthFor(header) : 0.0;
    if (l == 0) {
        if (barTotal > 0 && song.bars[0]->leadingRepeat)
            line.leadingBarline = Barline::repeatStart;
    } else {
        line.leadingBarline = rows.barlineBefore;
    }
    line.left = leftPad;
    line.width = lineWidth;
    out.barAreaWidth = lineWidth - line.headerWidth;
    line.nominalSlotWidth = line.slotCount >= 1 ? out.barAreaWidth / line.slotCount : 0.0;
    return out;
}

}  // namespace layout_pass

double lyricsZoneHeightFor(int verses, double fontSize)
{
    if (verses <= 0)
        return 0.0;
    return fontSize * 1.3 + 8.0 + (verses - 1) * fontSize * 1.3;
}
