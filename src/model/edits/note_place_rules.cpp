/*
 * Judges the bow from a note to its successor without changing either; setting and keeping share
 * one adjacency test, so both tolerate the same gap.
 */
#include "model/edits/note_place_rules.h"

#include "model/beat_tolerance.h"
#include "model/staff_spelling.h"

#include <cmath>

namespace {

bool adjacent(bool acrossBarline, const Note& next, const Note& note, double barBeats)
{
    if (acrossBarline)
        return notesMeetAtBarline(note, next, barBeats);
    // Only a gap counts against the pair: overlapping notes give a negative difference and pass.
    return next.startBeat - (note.startBeat + note.lengthBeats) <= kGap;
}

}  // namespace

bool bowMayBeSet(bool acrossBarline, const Note* next, const Note& note, double barBeats)
{
    if (note.isRest || !next || next->isRest)
        return false;
    if (!adjacent(acrossBarline, *next, note, barBeats))
        return false;
    if (acrossBarline || note.pitchMidi != next->pitchMidi || note.lengthBeats >= 0.9999 || next->lengthBeats >= 0.9999)
        return true;
    // Equal short notes at 0.5 and 1.0 floor to beats 0 and 1 and pass; at 0 and 0.5 both floor to
    // 0.
    return std::floor(note.startBeat) != std::floor(next->startBeat);
}

bool bowToggleAllowed(bool acrossBarline, const Note* next, const Note& note, double barBeats)
{
    if (note.isRest)
        return false;
    // Tested before the successor, so a bow whose partner is gone can still be removed.
    if (note.bowToNext != BowToNext::none)
        return true;
    return bowMayBeSet(acrossBarline, next, note, barBeats);
}

bool bowStaysValid(bool acrossBarline, const Note* next, const Note& note, double barBeats)
{
    if (note.bowToNext == BowToNext::none)
        return true;
    if (note.isRest || !next || next->isRest || !adjacent(acrossBarline, *next, note, barBeats))
        return false;
    // Without both pitches there is nothing to compare, and the dereferences below need both.
    if (!note.pitchMidi || !next->pitchMidi)
        return true;
    return note.bowToNext == BowToNext::tie ? *note.pitchMidi == *next->pitchMidi
                                            : *note.pitchMidi != *next->pitchMidi;
}
