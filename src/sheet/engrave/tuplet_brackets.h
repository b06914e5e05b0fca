#pragma once

#include "settings/app_settings.h"
#include "sheet/engrave/beat_spacing.h"
#include "sheet/engrave/notes_row.h"
#include "sheet/engrave/resolved_notes.h"

#include <array>
#include <optional>
#include <vector>

struct RowMeasures;
struct StaffPositions;

// Brackets over the triplets of a bar: a bracket with a gap for an italic "3" over every triplet,
// and a fainter one over all three slots of the triplet being entered.

struct TupletMember {
    double x = 0.0;       // head centre of the slot
    double y = 0.0;       // the head
    double xRight = 0.0;  // right edge of the head

    friend bool operator==(const TupletMember&, const TupletMember&) = default;
};

struct TupletGroup {
    std::array<TupletMember, 3> members{};
    bool stemDown = false;     // the extreme note lies on or above the middle line: a lower bracket
    bool provisional = false;  // the triplet being entered
    bool allBeamed = false;    // every member shorter than a quarter

    friend bool operator==(const TupletGroup&, const TupletGroup&) = default;
};

struct TupletBracketInput {
    const std::vector<ResolvedNote>* notes = nullptr;
    const std::vector<std::optional<int>>* steps = nullptr;  // the step map of the staff positions
    bool modeB = true;
    double scale = 1.0;
    NoteStyle noteStyle = NoteStyle::sebastian;
    int clefStepOffset = 0;
    double left = 0.0;
    double pxPerBeat = 0.0;
    double lineY = 0.0;
    const BeatSpacing* spacing = nullptr;
    int barIndex = 0;
    std::optional<TupletBuildupState> buildup;
};

// Regular groups in list order, then the provisional one.
std::vector<TupletGroup> tupletGroups(const TupletBracketInput& in);

// The fourth stage's tuplet brackets, over the notes where the staff positions put them.
std::vector<TupletGroup> tupletRow(const NotesRow& row, const NoteRowContext& context, const RowMeasures& measures,
                                   const std::vector<ResolvedNote>& notes, const StaffPositions& positions);
