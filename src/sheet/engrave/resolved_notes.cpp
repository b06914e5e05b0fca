/*
 * Walks a bar from left to right with a running position g, the beat up to which the row is
 * filled. Stored notes come first; only a bar without any is filled from its chords. Either pass
 * puts rests into the holes it meets and moves g on, completeTail fills what is left up to the
 * end, and soundingNotes then joins neighbouring filler rests. The input is taken in its stored
 * order and not sorted here.
 */
#include "sheet/engrave/resolved_notes.h"
#include "sheet/engrave/sheet_common.h"

#include "model/bar.h"
#include "model/chord_tones.h"
#include "sheet/engrave/note_values.h"

#include <algorithm>
#include <cmath>

namespace {


struct Entry {
    // synthetic marks entries the walk makes itself, so that rests stored in the bar are not
    // merged with filler.
    Note note;
    bool synthetic = false;
};

Note tripletRest(double start, double length, int slot)
{
    Note n = restNote(start, length);
    n.tupletRatio = 3;
    n.tupletIndex = slot;
    return n;
}

// A stored note as engraving may use it: finite, positive, not before the bar, a MIDI pitch and
// a forced accidental of one step at most. None when nothing of it can be drawn.
std::optional<Note> drawable(Note n)
{
    const std::optional<StaffSpan> span = staffSpan(n.startBeat, n.lengthBeats);
    if (!span)
        return std::nullopt;
    n.startBeat = span->start;
    n.lengthBeats = span->length;
    if (n.pitchMidi)
        n.pitchMidi = std::clamp(*n.pitchMidi, 0, 127);
    if (n.forcedAcc)
        n.forcedAcc = std::clamp(*n.forcedAcc, -1, 1);
    return n;
}

void storedNotes(const NotesRow& row, double end, double& g, std::vector<Entry>& raw)
{
    for (const Note& stored : row.bar->notes) {
        const std::optional<Note> n = drawable(stored);
        if (!n || n->startBeat >= end - kEps)
            continue;
        const double start = n->startBeat;
        if (leavesGap(g, start)) {
            bool filled = false;
            if (const auto k = tripletSlotOf(*n)) {
                const double len = n->lengthBeats;
                // The triplet's start, counted back from this member's slot. With slot 2 at beat
                // 2/3 and a length of 1/3, t0 is 0; if g is 1/3, q is 1 and slot 1 becomes a
                // triplet rest. When g does not fall on an earlier slot, a plain rest fills the
                // hole.
                const double t0 = start - *k * len;
                const double q = (g - t0) / len;
                const double j = std::round(q);
                if (std::abs(q - j) < kEps && j >= 0 && j < *k) {
                    for (int slot = int(j); slot < *k; ++slot)
                        raw.push_back({tripletRest(t0 + slot * len, len, slot), true});
                    filled = true;
                }
            }
            if (!filled)
                raw.push_back({restNote(g, start - g), true});
        }
        Note copy = *n;
        copy.lengthBeats = std::min(n->lengthBeats, end - start);
        raw.push_back({copy, false});
        g = start + copy.lengthBeats;
    }
}

void chordNotes(const NotesRow& row, double end, double& g, std::vector<Entry>& raw)
{
    const auto& chords = row.bar->chordBars;
    for (size_t j = 0; j < chords.size(); ++j) {
        const ChordBar& chord = chords[j];
        const std::optional<StaffSpan> span = staffSpan(chord.startBeat, chord.lengthBeats);
        if (!span)
            continue;
        const double start = span->start;
        double d = span->length;
        if (row.chordResizing && !isStandardValue(d))
            d = snapToStandardNoteValue(d, end - start, row.gridStep);
        if (leavesGap(g, start))
            raw.push_back({restNote(g, start - g), true});
        if (!chord.chord.isEmpty()) {
            if (chord.isNoChord() || chord.isSlash()) {
                raw.push_back({restNote(start, d), true});
            } else {
                // Voicings are matched to chords by index; a chord past the end of the list has
                // none.
                const ChordVoicing voicing = j < row.chordVoicings.size() ? row.chordVoicings[j] : std::nullopt;
                for (const std::optional<int>& pitch :
                     autoChordStackPitches(chord.chord, row.clefStepOffset, row.autoChordNotesMode, voicing)) {
                    Note n;
                    n.startBeat = start;
                    n.lengthBeats = d;
                    n.pitchMidi = pitch ? std::optional<int>(std::clamp(*pitch, 0, 127)) : std::nullopt;
                    raw.push_back({n, true});
                }
            }
        }
        g = start + d;
    }
}

void completeTail(double end, double& g, std::vector<Entry>& raw)
{
    if (!leavesGap(g, end))
        return;
    if (!raw.empty()) {
        const Note& last = raw.back().note;
        if (const auto k = tripletSlotOf(last); k && *k < 2) {
            // Taken out of last before the loop, whose push_back may reallocate raw and invalidate
            // the reference.
            const double len = last.lengthBeats;
            const double t0 = last.startBeat - *k * len;
            for (int slot = *k + 1; slot <= 2; ++slot) {
                const double s = t0 + slot * len;
                // A slot that would cross the end is left to the plain rest below.
                if (s + len > end + kEps)
                    break;
                raw.push_back({tripletRest(s, len, slot), true});
                g = s + len;
            }
        }
    }
    if (leavesGap(g, end))
        raw.push_back({restNote(g, end - g), true});
}

// Tuplet rests stay apart because each one stands for a slot of its own.
bool isMergeableRest(const Entry& e) { return e.synthetic && e.note.isRest && tupletRatioOf(e.note) == 0; }

}  // namespace

std::vector<Note> soundingNotes(const NotesRow& row)
{
    const double barBeats = engravedBarBeats(row.barBeats);
    const double trailing = std::isfinite(row.trailingPreExtensionBeats) ? row.trailingPreExtensionBeats : 0.0;
    // With 4 beats and 1 trailing beat, notes and rests stop at beat 3.
    const double end = barBeats - std::clamp(trailing, 0.0, barBeats);
    double g = 0.0;
    // Beats covered by the incoming chord get no rest: with an overlap of 1 and a first note at 2,
    // the rest runs from 1 to 2.
    if (row.incomingContinuation && std::isfinite(row.incomingContinuation->overlapBeats))
        g = std::clamp(row.incomingContinuation->overlapBeats, 0.0, barBeats);

    std::vector<Entry> raw;
    raw.reserve(row.bar->notes.size() * 2 + 4);
    if (!row.bar->notes.empty())
        storedNotes(row, end, g, raw);
    else
        chordNotes(row, end, g, raw);
    completeTail(end, g, raw);

    std::vector<Note> merged;
    merged.reserve(raw.size());
    bool lastMergeable = false;
    for (const Entry& e : raw) {
        const bool mergeable = isMergeableRest(e);
        // Slash and no-chord rests count as filler too, so two of them in a row, 2 beats each,
        // become one rest of 4.
        if (!merged.empty() && mergeable && lastMergeable)
            merged.back().lengthBeats += e.note.lengthBeats;
        else
            merged.push_back(e.note);
        lastMergeable = mergeable;
    }
    return merged;
}
