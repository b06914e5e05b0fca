#pragma once

#include "model/bar.h"
#include "model/staff_spelling.h"
#include "sheet/engrave/beat_spacing.h"
#include "sheet/engrave/note_row_layout.h"
#include "sheet/engrave/notes_row.h"
#include "sheet/engrave/staff_positions.h"

#include <QRectF>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QPainter;
class SheetLayout;
struct BarGeometry;
struct LineGeometry;

// One bow drawn by the line across a barline, in the coordinates of the line's bar row (x from the
// row's left edge, print header included; y from the row's top).
struct CrossBarTie {
    double fromX = 0.0;
    double toX = 0.0;
    double y = 0.0;
    double arcScale = 1.0;        // 1.8 for chord-name bows
    double thicknessScale = 1.0;  // 2.4 for chord-name bows
    std::optional<double> toY{};
    bool above = false;

    friend bool operator==(const CrossBarTie&, const CrossBarTie&) = default;
};

// What the line knows that its bows are computed from. Every list runs over the line's bars.
struct CrossBarTieLine {
    std::vector<BarPtr> bars;  // as displayed
    std::vector<double> lengths{};
    std::vector<double> beatUnits{};
    std::vector<std::optional<TimeSigDisplay>> timeSigs;  // shown at the bar's start
    std::vector<AutoChordNotesMode> chordNotesModes{};
    // Per bar, per chord: the voiced keys, or empty for the plain stack.
    std::vector<std::vector<std::vector<int>>> voicings;
    bool showsNotes = false;
    bool hasStaff = false;
    bool print = false;
    // The line's bar row is a staff's row: a bar of the line is in mode B, so the chord rows stand
    // higher in it and the staff below them. Its height is the line's own.
    bool modeBRow = false;
    double barHeight = 82.0;
    // Per bar: in mode B, its notes on the staff; else on mode A's single line, where the bows over
    // its barlines are drawn flat under the heads (outside the list: as the row).
    std::vector<bool> barModeB{};
    // Per bar: it shows its notes (outside the list: it does); and whether the last bar of the line
    // before and the first of the next do. A bow joins only notes that are drawn.
    std::vector<bool> barShowsNotes{};
    // Per bar: the bars its slot stands for, a multi-bar rest's head its block's and a bar inside the
    // block 0 (outside the list: 1).
    std::vector<int> slotSpans{};
    bool prevLineShowsNotes = true;
    bool nextLineShowsNotes = true;
    std::optional<Barline> leadingBarline{};
    bool printHeader = false;
    bool startsSong = false;  // the line's first bar is the song's first
    Spelling spelling;
    bool syncopationSingleGlyph = true;
    NoteStyle noteStyle = NoteStyle::sebastian;  // whose heads set where a stem stands
    double nextLineLeadingPreExtensionBeats = 0.0;
    std::optional<Note> nextLineFirstNote{};
    // Where the first chord of the next line's first bar starts (none: it has none): a chord held
    // over the line's end sounds on into that bar where that chord starts later than its beginning.
    std::optional<double> nextLineFirstChordStart{};
    // Per bar: the note the bar before ties into its first note, as the staff writes it; and the
    // same for the next line's first bar. A tie over the barline stands at that note's step.
    std::vector<std::optional<TiedNote>> tiedIn{};
    std::optional<TiedNote> nextLineTiedIn{};
    std::optional<Note> prevLineLastTiedNote{};
    double prevLineLastBarLength = 4.0;  // the length of that note's bar
    // Where the beats of bar i stand, with the room its notes need before them (as the bar's row
    // lays them out); without it, the bar's spacing.
    std::function<BeatSpacing(int)> spacingOf{};
    // The chords of bar i that a tie over a barline joins, as its row draws them, in the bar row's
    // coordinates (without the print header); without it, where the bar's beats stand.
    std::function<std::optional<RowTieEnds>(int)> tieEndsOf{};
};

// What a laid-out line computes its bows from; `bars` are the line's bars, `barBeforeLength` the length
// of the bar before it in beats. Where its beats stand, as its bars' rows space their notes, is asked
// of the layout when a bow is placed.
CrossBarTieLine crossBarTieLineOf(const SheetLayout& layout, const LineGeometry& line, const BarGeometry* bars,
                                  double barBeforeLength);

// The staff reference height of the line's bar row that every bow height counts from.
double crossBarStaffReference(const CrossBarTieLine& line);

// Ties and slurs of notes and automatic chord notes across barlines, held chords and pre-extensions
// of lines that show notes. Widths and lefts are the line's (lefts relative to the first bar, one
// more than bars); headerWidth is the print header's width (0 on screen).
std::vector<CrossBarTie> computeCrossBarTies(const CrossBarTieLine& line, const std::vector<double>& widths,
                                             const std::vector<double>& lefts, double headerWidth);
// Bows between chord names across a barline on chart lines (no notes, no staff).
std::vector<CrossBarTie> computeChordNameBows(const CrossBarTieLine& line, const std::vector<double>& widths,
                                              const std::vector<double>& lefts, double headerWidth);
// What the line draws: note ties when it shows notes, chord-name bows when it has no staff.
std::vector<CrossBarTie> lineBows(const CrossBarTieLine& line, const std::vector<double>& widths,
                                  const std::vector<double>& lefts, double headerWidth);

// Extra x of automatic chord notes at a bar's start that show an accidental, so the sign clears the
// barline.
double barStartAccShift(const CrossBarTieLine& line, int i, const std::vector<int>& pitches);

// From a bar of mode A every bow over a barline is drawn flat this far below the single line, under
// the heads where the bar's own ties begin. It is measured from the line itself: the printed
// row has neither the frame nor the grid dots that the staff reference above counts (on screen it
// is that reference and 20 px).
double modeABowDrop(bool print);
// How far below mode A's single line such a bow reaches.
double modeACrossBarBowReach(bool print);

// Every bow as a filled crescent; scale 1.5 in print. The row's top-left corner is the origin.
void paintCrossBarTies(QPainter& p, const std::vector<CrossBarTie>& ties, double scale, bool print);
// What a bow covers when painted so (empty for one that is not drawn), in the row's coordinates.
QRectF crossBarTieBounds(const CrossBarTie& tie, double scale, bool print);
// How low the crescent of a bow reaches, in the row's coordinates; none for one that is not drawn.
std::optional<double> crossBarTieBottom(const CrossBarTie& tie, double scale, bool print);
// How high it reaches, likewise.
std::optional<double> crossBarTieTop(const CrossBarTie& tie, double scale, bool print);
