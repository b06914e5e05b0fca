#pragma once

#include "model/note.h"

// The bow rules that the staff click layer, the note editing and the tie sanitising share.
// `next` is the note after `note` in its bar or, across the barline, the first note of the next
// bar; null when there is none.

// A tie or slur may be set: two sounding, adjacent notes; two short notes of equal pitch in one
// beat are refused (they would be written as one note).
bool bowMayBeSet(bool acrossBarline, const Note* next, const Note& note, double barBeats);
// A bow may always be removed; setting one follows bowMayBeSet.
bool bowToggleAllowed(bool acrossBarline, const Note* next, const Note& note, double barBeats);
// After an edit: a tie stays only between equal pitches, a slur only between different ones,
// and any bow only between adjacent sounding notes.
bool bowStaysValid(bool acrossBarline, const Note* next, const Note& note, double barBeats);
