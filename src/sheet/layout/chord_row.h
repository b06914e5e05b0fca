#pragma once

#include "base/text_metrics.h"
#include "model/chord_bar.h"
#include "shell/print_mode_controller.h"
#include "sheet/engrave/beat_spacing.h"
#include "sheet/layout/chord_continuation.h"

#include <QColor>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

// The chord row of one bar: the strip above the staff in which every chord is a block as wide as
// the beats it lasts. This file holds the row's pure part: how a bar splits into segments, how wide
// each one is, the inputs each block is built with, and the zone sizes and name styles that the
// blocks and the bar share. The row never changes the song.

// A chord of the bar itself, with the beats it shows inside the usable part of the bar.
struct ChordSegment {
    ChordBar chord;
    int chordIndex = 0;
    double length = 0.0;

    friend bool operator==(const ChordSegment&, const ChordSegment&) = default;
};

// An empty stretch: a free slot, or (not a slot) the bar's tail that the next bar's first chord
// sounds in early.
struct GapSegment {
    double start = 0.0;
    double length = 0.0;
    bool isSlot = true;

    friend bool operator==(const GapSegment&, const GapSegment&) = default;
};

// The part of an earlier bar's chord that reaches into this bar.
struct ChordContinuationSegment {
    ChordBar chord;
    bool endsHere = false;
    int sourceBar = 0;
    int sourceChord = 0;
    bool selected = false;
    double coveredBeats = 0.0;

    friend bool operator==(const ChordContinuationSegment&, const ChordContinuationSegment&) = default;
};

using BarSegment = std::variant<ChordContinuationSegment, ChordSegment, GapSegment>;

// Beats a segment stands for.
double segmentLength(const BarSegment& segment);

// The segments of a bar, in order: the incoming continuation, then each chord with the slot before
// it, the slot after the last chord and the trailing pre-extension zone. Gaps of 0.01 beat or less
// vanish; a chord that starts before the running end gets no gap before it.
std::vector<BarSegment> chordRowSegments(const std::vector<ChordBar>& chords,
                                         const std::optional<ChordContinuation>& incoming, double barBeats,
                                         double trailingPreExtensionBeats);

// The chord grid step in beats: 1 / subdivisions per beat, held in 0.25 … 2.
double chordGridStep(double subdivisionsPerBeat);

// The bar's last chord ends more than 0.0001 beat after the bar's end.
bool hasOutgoingContinuation(const std::vector<ChordBar>& chords, double barBeats);

inline constexpr double kChordSegmentSpacer = 2.0;

// The row's widths: pixels per beat for the blocks, each segment's integer flex weight, and the
// x range each segment gets when the row of `width` px is laid out (spacers between them).
struct ChordRowWidths {
    double pixelsPerBeat = 0.0;
    std::vector<int> weights;
    std::vector<double> left;
    std::vector<double> width;
};
ChordRowWidths chordRowWidths(const std::vector<BarSegment>& segments, const BeatSpacing& spacing, double barBeats,
                              double width);

// What the row hands a chord block besides the chord itself.
struct ChordBlockInputs {
    double prevEndBeat = 0.0;    // the earliest beat the chord may be moved to
    double nextStartBeat = 0.0;  // the latest beat its end may be moved to
    double resizeLimitBeats = 0.0;
    bool openRight = false;
    bool openLeft = false;
    bool startsEmpty = false;
};
// For the chord segment at `index`.
ChordBlockInputs chordBlockInputs(const std::vector<BarSegment>& segments, size_t index, double barBeats,
                                  bool outgoingContinuation);

// The key a segment's view keeps its state under across rebuilds: "chord-" + index,
// "chord-cont-" + source bar + "-" + source chord, "gap-" + start + "-" + length.
QString segmentKey(const BarSegment& segment);

// Zones and styles of the chord row on screen and in print.
namespace chord_zone {
double chordBoxHeight(bool print);     // the beam: 35 on screen, 18 in print
double textZoneHeight(bool print);   // the name zone above the beam: 0 on screen, 14 in print
bool insideChordBox(bool print);       // the name is drawn inside the beam
double nameZoneHeight(bool print);   // where the name is drawn: the beam on screen, the text zone in print
double rowHeight(bool print);        // text zone + beam: 35 on screen, 32 in print
QColor nameColor(bool print);
}  // namespace chord_zone

// The family a print variant sets chord names in: the formal chord face, or the handwritten one (also
// for off, where print asks for a face all the same).
QString printChordFamily(PrintModeVariant variant);
// The chord name style: the print variants' chord fonts at the large size, the default face at the
// small size with weight 500 on screen; always line height 1.
TextStyle printModeChordTextStyle(PrintModeVariant variant, double smallSize, double largeSize);
// The style a chord's name is shown in: a no-chord reads smaller (15 / 28.6) than a chord (18 / 33.8).
TextStyle chordNameStyle(PrintModeVariant variant, const ChordBar& chord);

// In print: how wide the notes' part of a bar of `beats` must be at least, with its beats spread
// evenly, for each printed chord name but the last to fit, set at half its width, before the next
// chord's place; 0 where the bar prints fewer than two names. A bar narrower than that would set
// its names smaller than can be read. With `early`, the next bar's first chord sounding early over
// this bar's end, whose name ("^" and the chord) stands at the bar's end: the bar's last name fits
// before it as well.
double printedChordNamesLeast(const TextMetrics& metrics, const std::vector<ChordBar>& chords, double beats,
                              PrintModeVariant variant, const ChordBar* early = nullptr);

// How many slash marks a chord of `beats` shows: the beats rounded half away from zero, at least one.
int chordSlashCount(double beats);

// Typesetting of one chord symbol: the display text of a chord split into accidental ("", "♯" or
// "♭"), root and suffix.
struct ChartChordParts {
    QString accidental;
    QString root;
    QString suffix;

    friend bool operator==(const ChartChordParts&, const ChartChordParts&) = default;
};
ChartChordParts splitChartChord(const QString& display);

// One piece of the symbol on the common baseline, shifted by (dx, dy) px (dy > 0 is down) after
// it was placed; the shift does not move the pieces after it. `lead` is room before the piece that
// moves it and every piece after it.
struct ChordGlyphRun {
    QString text;
    double size = 13.0;
    double dx = 0.0;
    double dy = 0.0;
    double lead = 0.0;

    friend bool operator==(const ChordGlyphRun&, const ChordGlyphRun&) = default;
};

// Room before a half-diminished sign that follows a raised accidental, in parts of the font size.
inline constexpr double kHalfDimAfterAccidental = 0.08;

// The pieces of `text` in a style of font size `size` (13 when the style has none, i.e. ≤ 0).
std::vector<ChordGlyphRun> chordGlyphRuns(const QString& text, double size, bool printMode);

// Where the symbol's ink begins, from its line box's top: a capital of a script face, a raised
// accidental or half-diminished sign can rise above the box (a negative value).
double chordGlyphTextInkTop(const TextMetrics& metrics, const QString& text, const TextStyle& style, bool printMode);
// Where it ends, from the same top: a lowered suffix and its parentheses hang below the baseline.
double chordGlyphTextInkBottom(const TextMetrics& metrics, const QString& text, const TextStyle& style,
                               bool printMode);
// Where its ink begins, from where it begins: a script capital may reach left of its place.
double chordGlyphTextInkLeft(const TextMetrics& metrics, const QString& text, const TextStyle& style, bool printMode);
// Where it ends, from where it begins: a raised or lowered sign is shifted right after its place.
double chordGlyphTextInkRight(const TextMetrics& metrics, const QString& text, const TextStyle& style, bool printMode);
