#pragma once

#include "sheet/engrave/beat_spacing.h"
#include "sheet/engrave/notes_row.h"

struct RowMeasures;
struct RowStaff;
struct SpelledRow;

// The room before each note of a staff. Where notes stand close (short notes in a narrow bar), a
// note's head and the signs left of it keep clear of the head, stem and dot of the note before
// it: the gap before such a note is widened in the bar's spacing and the other gaps give up the
// room, so the bar keeps its width and every beat still has one place that the chord row, the
// click layer and the playback cursor share. The room is measured in pixels, from the notes as
// they are written, so it depends on the row's width and scale.

// The fourth stage of a note row: the bar's spacing with that room. Mode B only; a mode-A row and
// a row without width keep the bar's spacing.
BeatSpacing spaceNotes(const NotesRow& row, const NoteRowContext& context, const RowMeasures& measures,
                       const SpelledRow& spelled, const RowStaff& staff);
