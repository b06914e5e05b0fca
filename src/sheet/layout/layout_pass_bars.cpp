/*
 * Gives each bar of a line its metre, number, mode and notation flags, then groups the bars into
 * the slots that share the line's width. What must survive a line end travels in a BarRun: it
 * comes in from the line before and leaves as the result's run, so lines have to be handled in
 * song order. Every BarGeometry is reset here, which means this pass must come before those that
 * add frames and boxes.
 */
#include "sheet/layout/layout_passes.h"

#include "model/bar_timing.h"
#include "model/song_lines.h"
#include "sheet/engrave/notes_row.h"

#include <algorithm>

namespace layout_pass {

// The bar's own choice wins; the global setting counts only for a bar that inherits. The two
// functions below follow the same rule.
bool effectiveModeB(const BarSheetFacts& bar, const AppSettings& settings)
{
    return bar.modus == BarModus::modeB ||
           (bar.modus == BarModus::inheritFromGlobal && settings.globalModus == SongModus::modeB);
}

bool slashesShown(const BarSheetFacts& bar, const AppSettings& settings)
{
    return bar.slashes == BarSlashes::on || (bar.slashes == BarSlashes::inheritFromGlobal && settings.slashesActive);
}

bool notationOnInModeA(const BarSheetFacts& bar, const AppSettings& settings)
{
    return bar.showNotation == BarShowNotation::on ||
           (bar.showNotation == BarShowNotation::inheritFromGlobal && settings.showNotationInModeA);
}

LineBarsOut barsPass(const LineBars& in, const BarRun& before, BarGeometry* bars)
{
    const Song& song = in.layout.song();
    const AppSettings& st = in.layout.settings();
    const int first = in.first;
    const int n = in.count();
    const std::span<const BarSheetFacts> facts = in.facts;
    LineBarsOut result;

    // The metre and the numbering: a bar's signature is the nearest one at or before it, carried
    // from line to line.
    BarRun out = before;
    TimeSig current{before.num, before.den};
    double beats = 0.0;  // from the line's start to the bar's
    for (int i = 0; i < n; ++i) {
        const BarSheetFacts& bar = facts[size_t(i)];
        BarGeometry& g = bars[i];
        g = BarGeometry{};
        g.index = first + i;
        if (bar.hasTimeSigChange) {
            const TimeSig own{bar.timeSigNum, bar.timeSigDen};
            // A change that repeats the metre already in force displays nothing: 4/4 marked again
            // after 4/4 leaves the field empty.
            if (own != current)
                g.timeSig = TimeSigDisplay{own.den, own.num};
            current = own;
        }
        // A denominator of zero or less is counted as 4 to avoid a bad division. 6/8 gives 6 * 4 /
        // 8 = 3 beats.
        const int den = current.den > 0 ? current.den : 4;
        g.lengthBeats = engravedBarBeats(double(current.num) * 4.0 / double(den));
        g.beatUnit = engravedBeatUnit(beatUnitInBeats(current.num, current.den));
        g.hidden = bar.hidden;
        // A hidden bar does not advance the count and so carries the number of the last visible
        // bar.
        out.visible += bar.hidden ? 0 : 1;
        g.displayNumber = out.visible;
        g.modeB = effectiveModeB(bar, st);
        g.slashes = slashesShown(bar, st);
        g.notation = !g.slashes && (bar.showNotation == BarShowNotation::on ||
                                    (bar.showNotation == BarShowNotation::inheritFromGlobal &&
                                     (g.modeB ? st.showNotationInModeB : st.showNotationInModeA)));
        g.chartBar = in.layout.print() && !g.staffShown();
        out.barlineBefore = bar.endBarline;
        if (bar.hasChords) {
            out.chordSource = first + i;
            out.chordEnd = beats + bar.lastChordStart + bar.lastChordLength;
        }
        beats += g.lengthBeats;
    }
    out.num = current.num;
    out.den = current.den;
    // Moves the chord's end from the line's start to its end, ready for the next line. After 16
    // beats, a chord ending at beat 18 leaves an overhang of 2; a line without chords just
    // shortens the overhang it was given.
    out.chordEnd -= beats;
    result.run = out;

    // Slots: a multi-bar rest block is one slot, shown by its head.
    QVarLengthArray<BarWidthBar, 16>& widthBars = result.widthBars;
    widthBars.resize(n);
    for (int i = 0; i < n;) {
        // With a rest of 3 at index 1, bar 1 gets span 3, bars 2 and 3 get 0, and the loop goes on
        // at 4. A rest running past the line keeps its full length at the head, while the zeros
        // stop at the line's last bar.
        const int length = facts[size_t(i)].headsMultiRest ? multiRestLengthIn(song.bars, first + i).value_or(1) : 1;
        widthBars[i].slotSpan = length;
        for (int k = 1; k < length && i + k < n; ++k)
            widthBars[i + k].slotSpan = 0;
        i += std::max(length, 1);
        ++result.slotCount;
    }
    return result;
}

}  // namespace layout_pass
