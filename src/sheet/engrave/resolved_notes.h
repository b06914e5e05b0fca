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

// The first stage of a note row: the notes as they sound, in time order, before any is spelled into
// glyphs. The bar's notes (or its chords as automatic notes) made drawable, gaps filled with rests,
// triplets completed and neighbouring gap rests merged.
std::vector<Note> soundingNotes(const NotesRow& row);
