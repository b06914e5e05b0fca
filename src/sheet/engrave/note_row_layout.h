#pragma once

#include "sheet/engrave/display_list.h"
#include "sheet/engrave/notes_row.h"
#include "sheet/engrave/resolved_notes.h"
#include "sheet/engrave/rhythm_spelling.h"
#include "sheet/engrave/row_measures.h"
#include "sheet/engrave/staff_positions.h"

#include <cmath>
#include <optional>
#include <set>
#include <utility>
#include <vector>

// A bar's note row engraved: from the row's values and the space it gets to the list of everything
// it draws, bottom layer first, with the slot of the staff click layer among them. The stages run one
// way, each on what the stages before it handed on, and all of them read the row's measures
// (row_measures), worked out first:
//   1. resolved_notes     the notes as they sound
//   2. rhythm_spelling    spelled into glyphs of standard values
//   3. staff_positions    placed on the staff and written
//   4. note_room          the room each note needs before it, in the bar's spacing
//   5. beams, ties_slurs, tuplet_brackets: stems and beams, bows, brackets
//   6. note_row_layout    the display list, layer by layer
// A new engraving rule goes into the stage that decides it; a stage never asks an earlier one again.

struct BeatAnchor {
    double beat = 0.0;
    double x = 0.0;

    friend bool operator==(const BeatAnchor&, const BeatAnchor&) = default;
};

struct StaffAnchor {
    double beat = 0.0;
    int step = 0;

    friend bool operator==(const StaffAnchor&, const StaffAnchor&) = default;
};

// A chord glyph at an edge of the row, for the ties the line draws from it over a barline: where its
// heads' column stands, the height of each of its heads (lowest first; on mode A's line only the one
// drawn), how far its ink reaches either side of the column, and beside each head (`inkLeftAt`,
// `inkRightAt`, by head: a head set aside across the stem is in the way of a tie a step from it
// only; empty: as far as the whole glyph's), and which way its stem points.
struct ChordAtEdge {
    double x = 0.0;
    std::vector<double> heads;
    double inkLeft = 0.0;
    double inkRight = 0.0;
    bool stemDown = false;
    std::vector<double> inkLeftAt;
    std::vector<double> inkRightAt;

    // How far its ink reaches on one side beside its head at height y.
    double inkBeside(double y, bool right) const
    {
        const std::vector<double>& at = right ? inkRightAt : inkLeftAt;
        for (size_t k = 0; k < heads.size() && k < at.size(); ++k)
            if (std::abs(heads[k] - y) < 0.5)
                return at[k];
        return right ? inkRight : inkLeft;
    }
    // The edge of a line: no ink either side.
    void withoutInk()
    {
        inkLeft = inkRight = 0.0;
        inkLeftAt.clear();
        inkRightAt.clear();
    }

    friend bool operator==(const ChordAtEdge&, const ChordAtEdge&) = default;
};

// The chords a tie over a barline joins, in the row's coordinates.
struct RowTieEnds {
    // The chord the bar opens with: the one sounding on from the bar before, else its own at beat 0.
    std::optional<ChordAtEdge> first;
    // It is the one sounding on from the bar before.
    bool firstHeldIn = false;
    // The last piece written that sounds on over the bar's end.
    std::optional<ChordAtEdge> last;
    // The bar's first chord sounding early, over the end of the bar before.
    std::optional<ChordAtEdge> early;
    // Where the time signature at the bar's start stands, left and right.
    std::optional<std::pair<double, double>> timeSig;

    friend bool operator==(const RowTieEnds&, const RowTieEnds&) = default;
};

struct NoteRowLayout {
    DisplayList items;
    // Items before this index lie under the click layer, the rest above it (print barlines).
    size_t clickLayerIndex = 0;
    bool hasClickLayer = false;
    std::vector<BeatAnchor> beatAnchors;    // for the page, after every layout
    std::vector<StaffAnchor> staffAnchors;  // for the click layer
    std::vector<ResolvedNote> resolved;
    RowInsets insets;
    // Where the beats stand: the bar's spacing with the room the notes need.
    BeatSpacing spacing;
    double pxPerBeat = 0.0;
    double lineY = 0.0;
    double leftBarlineZone = 0.0;   // widths handed to the click layer
    double rightBarlineZone = 0.0;
    bool showGridLines = false;
    // How far the row draws left of its own box: a pre-extended chord's notes over the bar before.
    double leftReach = 0.0;
    RowTieEnds tieEnds;
};

enum class PrintBarlinePart { rightNormal, leftLineStart, leftAfterHidden, leftSectionDouble, rightLineEnd };
std::set<PrintBarlinePart> printBarlineParts(Barline endBarline, bool afterPrintHeader, bool firstInLine,
                                             bool lastInLine, bool modeB, bool prevBarHidden,
                                             bool sectionStartAtLineStart);

NoteRowLayout layoutNoteRow(const NotesRow& row, const NoteRowContext& context, double width, double height);
// The spacing the row lays its notes out with, for what lines up with them without the whole row
// (the bows across a barline): the stages up to the room on their own.
BeatSpacing noteRowSpacing(const NotesRow& row, const NoteRowContext& context, double width, double height);
// The least width of the row at which every note keeps its room (see roomWidth), insets included, for
// a row `height` high (0: stems as long as they are drawn without a limit); without the air between
// the notes, the width at which their ink just meets.
double noteRowLeastWidth(const NotesRow& row, const NoteRowContext& context, double height = 0.0,
                         bool withAir = true);

// A row taken through the stages up to the room its notes need, and drawn from there: what stands
// at the same beats and is laid out before the row (the bar's chord row) reads the spacing first.
class PreparedNoteRow {
public:
    PreparedNoteRow(NotesRow row, const NoteRowContext& context, double width, double height);

    const BeatSpacing& spacing() const { return measures_.spacing; }
    // The rest of the stages, once; in print the chord names' ink ends where given (see
    // NotesRow::chordInkBottom).
    NoteRowLayout layout(std::optional<double> chordInkBottom);
    // The chords a tie over a barline joins, as layout() would give them, without drawing the row:
    // the line's ties ask this of every bar they pass.
    RowTieEnds tieEnds() const;

private:
    NotesRow row_;
    NoteRowContext context_;
    RowMeasures measures_;
    SpelledRow spelled_;
    RowStaff staff_;
};

// The notes a row draws, in time order: the first two stages on their own.
std::vector<ResolvedNote> resolvedNotes(const NotesRow& row);
