#pragma once

#include "sheet/engrave/display_list.h"
#include "sheet/engrave/notes_row.h"
#include "sheet/engrave/resolved_notes.h"
#include "sheet/engrave/rhythm_spelling.h"

#include <set>
#include <vector>

// The layout pass of a bar's note row: from the row's values and the space it gets to the list of
// everything it draws, bottom layer first, with the slot of the staff click layer among them.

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

struct NoteRowLayout {
    DisplayList items;
    // Items before this index lie under the click layer, the rest above it (print barlines).
    size_t clickLayerIndex = 0;
    bool hasClickLayer = false;
    std::vector<BeatAnchor> beatAnchors;    // for the page, after every layout
    std::vector<StaffAnchor> staffAnchors;  // for the click layer
    std::vector<ResolvedNote> resolved;
    RowInsets insets;
    double pxPerBeat = 0.0;
    double lineY = 0.0;
    double leftBarlineZone = 0.0;   // widths handed to the click layer
    double rightBarlineZone = 0.0;
    bool showGridLines = false;
};

// Middle staff line: half the height, lowered onto the single line in mode A.
double notesRowLineY(bool isPrint, bool modeB, double height);
// Inset of the barline zones handed to the click layer.
inline double strichZoneEinzug(bool isPrint)
{
    return isPrint ? 0.0 : 4.0;
}
RowInsets noteRowInsets(const NotesRow& row, const NoteRowContext& context);
// Whether the row draws its own leading repeat sign (the print header shows it otherwise).
bool drawsLeadingRepeat(const NotesRow& row);

enum class PrintBarlinePart { rightNormal, leftLineStart, leftAfterHidden, leftSectionDouble, rightLineEnd };
std::set<PrintBarlinePart> printBarlineParts(Barline endBarline, bool afterPrintHeader, bool firstInLine,
                                             bool lastInLine, bool modeB, bool prevBarHidden,
                                             bool sectionStartAtLineStart);

NoteRowLayout layoutNoteRow(const NotesRow& row, const NoteRowContext& context, double width, double height);
