#pragma once

#include "model/note.h"
#include "sheet/engrave/notes_row.h"

#include <vector>

// One drawable piece of a bar's melody or of its automatic chord notes. Tuplet members carry
// their written value (a triplet eighth of 1/3 beat is written as 0.5).
struct ResolvedNote {
    Note note;
    bool tieToNext = false;  // a tie leads to the next piece, or into the next bar from the last

    friend bool operator==(const ResolvedNote&, const ResolvedNote&) = default;
};

// The complete list of notes, rests and triplet members that the row draws, in time order: the
// bar's notes (or its chords as automatic notes), gaps filled with rests, triplets completed,
// neighbouring gap rests merged, and everything spelled into standard values.
std::vector<ResolvedNote> resolvedNotes(const NotesRow& row);
