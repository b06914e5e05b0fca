#pragma once

#include "settings/app_settings.h"
#include "sheet/engrave/beat_spacing.h"
#include "sheet/engrave/display_list.h"
#include "sheet/engrave/resolved_notes.h"
#include "sheet/engrave/staff_positions.h"

#include <QColor>
#include <QPointF>

#include <functional>
#include <optional>
#include <span>
#include <vector>

// The pieces of notation as display items: one note or rest in its 24-px box, ledger lines,
// rhythm slashes and the grid dots. Sizes scale with s (1.5 in print).

namespace smufl {
inline constexpr char16_t kWholeHead = 0xE0A2;
inline constexpr char16_t kHalfHead = 0xE0A3;
inline constexpr char16_t kBlackHead = 0xE0A4;
inline constexpr char16_t kWholeRest = 0xE4E3;
inline constexpr char16_t kHalfRest = 0xE4E4;
inline constexpr char16_t kQuarterRest = 0xE4E5;
inline constexpr char16_t kEighthRest = 0xE4E6;
inline constexpr char16_t kSixteenthRest = 0xE4E7;
inline constexpr char16_t kAugmentationDot = 0xE1E7;
inline constexpr char16_t kFlat = 0xE260;
inline constexpr char16_t kNatural = 0xE261;
inline constexpr char16_t kSharp = 0xE262;
}  // namespace smufl

char16_t noteHeadGlyph(double value);
char16_t flagGlyph(double value, bool stemDown);
char16_t restGlyph(double value);
// How far the ink of a rest shorter than a half reaches below its baseline, at font size 36 in the
// music font of the note style: such a rest is drawn about a staff's middle line. 0 for the half
// and the whole rest, which are told apart by sitting on a line and hanging from it.
double shortRestDrop(double value, NoteStyle style);
// How far the ink of a rest of the value (its dot included) reaches either side of its middle, and
// how far a flag's ink reaches right of its stem, at scale 1 in the music font of the note style.
double restInkHalfWidth(double value, NoteStyle style);
double flagInkWidth(NoteStyle style);
// Whether a note of the value carries a dot, the dotted whole that fills a bar of six beats too (a
// rest of that bar is a whole rest without one: `isDottedRest`).
bool isDottedNoteValue(double value);

inline constexpr QRgb kNotationInk = 0xFF1A1A1A;
inline constexpr QRgb kChordToneGreen = 0xFF3FAA6E;

// A colour at a share of its own opacity.
QColor withOpacity(QColor color, double factor);

// One note (with its chord heads) or rest, as the row hands it over.
struct NoteGlyph {
    double value = 1.0;  // written value in beats
    bool faded = false;
    bool isRest = false;
    bool beamed = false;
    bool stemDown = false;
    std::optional<double> stemLength;
    std::span<const int> chordOffsets;
    AccidentalGlyph accidental;
    std::span<const AccidentalGlyph> chordAccidentals;
    int headDisplaced = 0;  // head widths across the stem, as NoteOnStaff keeps them
    const std::vector<int>* chordDisplaced = nullptr;
    std::optional<QColor> color;
    bool selected = false;
    // The main head's staff step (0 on mode A's single line): the dot of a head on a line stands in
    // the space above it. None: every dot beside its own head.
    std::optional<int> step;
};

struct GlyphStyle {
    NoteStyle noteStyle = NoteStyle::sebastian;
    double scale = 1.0;
    QColor accent;
};

// The glyph in a box 24 px wide and `boxHeight` high whose top-left corner is at `origin`; the
// head's centre lies 7 px right of the box's left edge at half its height.
void appendNoteGlyph(DisplayList& out, const NoteGlyph& glyph, QPointF origin, double boxHeight,
                     const GlyphStyle& style, NoteRowLayer layer, int noteIndex = -1);

// How a head stands in its chord glyph, for the ledger lines it needs: moved aside across the stem
// by `dx` from the glyph's head column, where a line carrying it reaches `reach` either side of its
// centre (ledgerBeyondHead), where the ink of the chord's signs ends (`signs`, left of the head
// column; none without signs), and how far its ink reaches either side of its centre (`ink`: a
// whole note's is wider than its line's least reach).
struct LedgerHead {
    double dx = 0.0;
    double reach = 0.0;
    std::optional<double> signs;
    double ink = 0.0;
};

// Ledger lines of the sounding, pitched notes outside the staff; lines that another note at the
// same x already has are drawn once.
struct LedgerLines {
    const std::vector<ResolvedNote>* notes = nullptr;
    double pxPerBeat = 0.0;
    double leftInset = 0.0;
    double lineY = 0.0;
    QColor color;
    double thickness = 1.0;
    double scale = 1.0;
    int clefStepOffset = 0;
    const BeatSpacing* spacing = nullptr;
    const std::vector<double>* xShift = nullptr;              // by note index
    const std::vector<std::optional<int>>* steps = nullptr;  // by note index
    std::optional<double> fixedX;
    // Only the notes this accepts (all when not set).
    std::function<bool(int)> include;
    // Where the signs at the bar's edges leave the lines room, in the row's x (none: no limit), and
    // by note how far its ink reaches left and right of its head: a line ends short of the ink of the
    // notes beside it.
    std::optional<double> frontEdge;
    std::optional<double> tailEdge;
    const std::vector<std::pair<double, double>>* inkReach = nullptr;
    // The ink, left to right in the row's x, of glyphs beside the notes that are not among them (the
    // chord sounding on into the bar beside the bar's own): a line ends short of it too.
    const std::vector<std::pair<double, double>>* otherInk = nullptr;
    // By note, how its head stands in its chord glyph (none: a lone head of a short note).
    const std::vector<LedgerHead>* heads = nullptr;
};
void appendLedgerLines(DisplayList& out, const LedgerLines& lines, NoteRowLayer layer);

// One slash per beat of each chord's whole length, spread over its whole span; a bar draws the
// slashes whose middle lies in it, so a chord held across a barline leaves the rest to the bars it
// sounds on in.
struct StaffSlashes {
    const std::vector<ChordBar>* chords = nullptr;
    double pxPerBeat = 0.0;
    double leftInset = 0.0;
    double lineY = 0.0;
    bool isPrint = false;
    const BeatSpacing* spacing = nullptr;
    double barBeats = 4.0;
    // A chord of an earlier bar sounding on into this one: its whole length, and the beat of this
    // bar up to which it shows (where it ends, or where this bar's own first chord starts).
    std::optional<double> incomingLength;
    double incomingEnd = 0.0;
};
void appendStaffSlashes(DisplayList& out, const StaffSlashes& slashes, NoteRowLayer layer);

// The grid dots under a bar's chord row: larger on whole beats.
struct DotsRow {
    double barBeats = 4.0;
    double subdivisionsPerBeat = 2.0;
    bool leadingRepeat = false;
    bool sectionStart = false;
    bool endRepeat = false;
    std::optional<TimeSigDisplay> timeSig;
    bool chordResizing = false;
    BeatSpacing spacing;
};
// The dots of a strip of the given width and height (7 px in the bar).
DisplayList gridDots(const DotsRow& row, double width, double height);
