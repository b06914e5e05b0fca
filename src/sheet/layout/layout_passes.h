#pragma once

#include "base/text_metrics.h"
#include "model/bar.h"
#include "model/free_text.h"
#include "model/song.h"
#include "sheet/layout/bar_widths.h"
#include "sheet/layout/chord_continuation.h"
#include "sheet/layout/head_bar.h"
#include "sheet/layout/sheet_layout.h"
#include "sheet/engrave/notes_row.h"

#include <QHash>
#include <QRectF>
#include <QString>
#include <QVarLengthArray>

#include <functional>
#include <optional>
#include <span>
#include <vector>

// A line of the sheet is laid out in passes that run one way, each on what the ones before handed on
// (SheetLayout::layoutLine runs them, in the order they stand here): its bars' metre, numbering and
// look, and its slots → the rows the line holds and where its bar row stands → each bar's place in
// the line and its frame → which bars' notes are measured for how low they draw → the bars' widths,
// with the room their notes need held → the bars' boxes → how deep the line's notation reaches below
// its bar row, and the line's height → the jump texts under its bars → in print, how far its ink
// reaches and how much lower it begins to keep clear of the line above.
namespace layout_pass {

// What every pass reads of the line being laid out: the layout (its song, settings and print flag),
// the line's index, its first bar and the facts the song keeps of each of its bars.
struct LineBars {
    const SheetLayout& layout;
    int line = 0;
    int first = 0;
    std::span<const BarSheetFacts> facts;

    int count() const { return int(facts.size()); }
    const Bar& bar(int i) const { return *layout.song().bars[size_t(first + i)]; }
};

// ---- The bars: metre, numbering, look, slots (layout_pass_bars.cpp) ----

// What the bars before a line hand on to it, and the line to the next: the metre in force, the
// visible bars so far, the barline closing the bar before (none before the first bar), the last bar
// with chords and where its last chord ends, in beats from the line's start.
struct BarRun {
    int num = 4;
    int den = 4;
    int visible = 0;
    std::optional<Barline> barlineBefore;
    int chordSource = -1;
    double chordEnd = 0.0;
};
struct LineBarsOut {
    BarRun run;  // what the line hands on
    // Per bar: its slot span (a multi-bar rest block is one slot, shown by its head).
    QVarLengthArray<BarWidthBar, 16> widthBars;
    int slotCount = 0;
};
// Gives each bar its metre, number and look (mode, slashes, notation, chart bar).
LineBarsOut barsPass(const LineBars& in, const BarRun& before, BarGeometry* bars);

bool effectiveModeB(const BarSheetFacts& bar, const AppSettings& settings);
bool slashesShown(const BarSheetFacts& bar, const AppSettings& settings);
// Notation switched on for a mode-A line: on, or inherited while mode A shows notation.
bool notationOnInModeA(const BarSheetFacts& bar, const AppSettings& settings);

// ---- The line's rows (layout_pass_rows.cpp) ----

struct RowsIn {
    const SheetLayoutExtras& extras;
    const TextMetrics* metrics;  // read in print only
    QHash<QString, double>& chordInkTops;
    double top = 0.0;  // where the line begins
    std::optional<Barline> barlineBefore;
    std::span<const BarWidthBar> widthBars;
};
struct RowsOut {
    PrintHeaderInput header;  // in print, on a line with a header
    double barAreaWidth = 0.0;
};
// Which rows the line holds (markers, volta strip, jump texts, lyrics) and how high each is, where
// its bar row stands, its header's width and where its bars begin: into `line`.
RowsOut rowsPass(const LineBars& in, const RowsIn& rows, const BarGeometry* bars, LineGeometry& line);

// ---- Each bar's place in the line and its frame (layout_pass_frames.cpp) ----

struct FramesOut {
    bool repeatSigns = false;  // a bar of the line may draw a repeat sign
};
// Where each bar stands in its line, its barlines and its frame's borders: what its notes' room is
// measured with.
FramesOut framesPass(const LineBars& in, std::span<const BarWidthBar> widthBars, const LineGeometry& line,
                     BarGeometry* bars);

// ---- Which bars' notes are measured (layout_pass_measure.cpp) ----

struct MeasurePlan {
    QVarLengthArray<bool, 16> measured;  // per bar, on a line holding a mode-B bar
    bool measuring = false;              // any bar is
    bool bowsOver = false;               // the bows over the line's barlines are measured
};
// A staff's low notes may hang below the bar row: the bars whose notes are measured for it, by what
// the song keeps of them. None on a line that takes its depth from where it was placed (`placed`).
MeasurePlan measurePass(const LineBars& in, std::span<const BarWidthBar> widthBars, const LineGeometry& line,
                        const BarGeometry* bars, bool placed);

// ---- The bars' widths (layout_pass_widths.cpp) ----

struct WidthsIn {
    std::span<BarWidthBar> widthBars;
    double barAreaWidth = 0.0;
    // The bars stand somewhere: their notes' room is held (placing a line on screen reads none of its
    // widths otherwise).
    bool placeBars = false;
    // In print, what the bars' chord names are measured with; none: they hold no room.
    const TextMetrics* metrics = nullptr;
};
// Shares the line's width among its bars, holds their notes' room and in print their chord names':
// line.barWidths, barLefts and notesCrowded.
void widthsPass(const LineBars& in, const WidthsIn& widths, const BarGeometry* bars, LineGeometry& line);

// The note row of a bar of a line being laid out, with the chord reaching into it.
NotesRow notesRowInLine(const SheetLayout& layout, const BarGeometry& bar,
                        const std::optional<ChordContinuation>& reaching);
// Where the head of the bar's first chord sounding early stands in its row's x (its
// `NotesRow::preExtensionHeadAt`): at that beat of the bar before in the same line, as that bar's
// row places it, `reachingBefore` the chord reaching into that bar; none for a bar that opens its
// line or whose first chord does not sound early.
std::optional<double> preExtensionHeadAt(const SheetLayout& layout, const BarGeometry& bar,
                                         const std::optional<ChordContinuation>& reachingBefore);

// ---- The bars' boxes (layout_pass_boxes.cpp) ----

// Where a bar's chord row begins below its top: mode-B bars leave room in print above the staff.
double chordRowTopOffset(bool modeB, bool print);
// Where a bar's staff begins below the top of its bar row, and how high it is: under the chord row
// (and on screen the grid dots) down to the floor. `frame` is what the bar's frame takes at its top
// and bottom.
struct StaffBand {
    double top = 0.0;
    double height = 0.0;
};
StaffBand staffBand(bool print, bool modeBRow, double frame, double barHeight);
// The print header's layout and each bar's box, inner box, chord row and staff.
void boxesPass(const LineBars& in, const PrintHeaderInput& header, LineGeometry& line, BarGeometry* bars);

// ---- How deep the notation reaches, and the line's height (layout_pass_depth.cpp) ----

struct DepthIn {
    const MeasurePlan& plan;
    bool repeatSigns = false;
    // The metre of the bar before the line.
    int numBefore = 4;
    int denBefore = 4;
    const TextMetrics* metrics;  // none: the notes are not measured
    // Where the line was placed, when it was: its depth is taken as it was then.
    std::optional<double> placedDepth;
};
// What the bars draw below the bar row, and where the rows under it begin: line.notationDepth,
// notationDrop, the pads and systemHeight.
void depthPass(const LineBars& in, const DepthIn& depth, const BarGeometry* bars, LineGeometry& line);

// How much lower than the bar row places it a line's staves stand so that what their bars draw high
// above them (heads on ledger lines, stems, beams, a triplet's bracket and its "3") keeps
// kNotesClearOfChordNamesSpaces under the chord names: 0 for a line whose notes stay low enough. The
// bars' boxes are laid out.
double staffDropPass(const LineBars& in, const BarGeometry* bars, const LineGeometry& line, const TextMetrics& metrics);

// ---- The jump texts (layout_pass_jumps.cpp) ----

// Each bar's jump text under it: line.jumpTexts. `widthOf` measures a jump's text.
void jumpsPass(const LineBars& in, const std::function<double(JumpInstruction, const QString&)>& widthOf,
               LineGeometry& line);

// ---- In print: the line's ink and its gap above (layout_pass_print_gap.cpp) ----

struct PrintGapIn {
    const std::vector<const FreeTextAnnotation*>& texts;  // the texts that follow the line's bars
    const TextStyle& lyrics;
    const TextMetrics& metrics;
    const std::vector<QRectF>& titleInk;
    double inkBelow = 0.0;  // how far below the line's top the ink of the line above reaches
};
struct PrintGap {
    double gap = 0.0;  // how much lower the line begins (0: where it is)
    double inkTop = 0.0;
    double inkBottom = 0.0;
};
PrintGap printGapPass(const LineBars& in, const PrintGapIn& gap, const BarGeometry* bars, const LineGeometry& line);

}  // namespace layout_pass
