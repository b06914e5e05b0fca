// The compass (note-edit mode) with its cursor, and what the keyboard does to the melody.

#include "sheet/state/melody_ops.h"

#include "audio/audio_engine_port.h"
#include "base/status_overlay_controller.h"
#include "i18n/qv_strings.h"
#include "model/bar_timing.h"
#include "model/chord_tones.h"
#include "model/edits/melody_rules.h"
#include "model/key_names.h"
#include "model/note_input_keys.h"
#include "model/staff_pitch.h"
#include "settings/app_settings_controller.h"
#include "shell/note_edit_mode_controller.h"
#include "sheet/engrave/sheet_common.h"
#include "sheet/state/sheet_keys.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>

namespace {

// Enter finds a note at the cursor this close to it.
constexpr double kEnterMatch = 0.01;
// Staff-step limits of the compass cursor. The lower one also bounds a note moved by
// handleNoteMove, while that note's upper limit comes from kMaxNoteStep().
constexpr int kLowestCursorStep = -10;
constexpr int kHighestCursorStep = 12;
// A length one key can give: the shortest value.
constexpr double kShortestValue = 0.25;

// The entry grid in beats; a setting that is no positive finite number (which never passes the
// settings' own checks) counts as eighths.
double entryGridStep(double subdivisionsPerBeat)
{
    // NaN fails the <= comparison, so it needs the finite test; an infinite value would pass the
    // comparison too and give a step of 0.
    if (!std::isfinite(subdivisionsPerBeat) || subdivisionsPerBeat <= 0.0)
        return 0.5;
    // Two subdivisions give a step of 0.5 beats, four give 0.25.
    return 1.0 / subdivisionsPerBeat;
}

}  // namespace

// A page without a controller counts as being outside the mode.
bool MelodyOps::noteEditMode() const
{
    const NoteEditModeController* controller = page_.noteEditModeController();
    return controller != nullptr && controller->active();
}

// ---------------------------------------------------------------- the mode

void MelodyOps::toggleNoteEditMode()
{
    // Without a controller there is nothing to toggle, and the call ends before it touches
    // selection, hint or focus.
    NoteEditModeController* controller = page_.noteEditModeController();
    if (!controller)
        return;
    // The controller's listener (the page's onNoteEditModeChanged) runs within the toggle.
    controller->toggle();
    // Asked after the toggle, so this is the new state. On entry the note under the pointer is
    // selected first; failing that, the anchor from kompassStartAnker; if the song has neither,
    // the selection is left as it was.
    if (controller->active()) {
        page_.cancelToolsForNoteEdit();
        if (noteRefGueltig(entry_.hoveredNote))
            setSelectedNote(entry_.hoveredNote);
        else if (const std::optional<NoteRef> anchor = kompassStartAnker())
            setSelectedNote(anchor);
        showKompassHint();
    } else {
        // Leaving the mode drops the selection in the same state change as the rest of the entry
        // state's ending.
        page_.setState([this] {
            page_.sel().selectedNote.reset();
            noteEditEnded();
        });
    }
    requestFocus();
}

void MelodyOps::showKompassHint()
{
    page_.showHintPill(page_.strings().kompassStatusHint(), StatusOverlayController::defaultDuration);
}

// Gives the first note in list order that is no rest. A bar outside the song, a hidden bar and a
// bar of rests alone all give nothing, so callers can go on to their next candidate.
std::optional<NoteRef> MelodyOps::ersteEchteNoteIn(int bar) const
{
    if (!inSong(song(), bar) || barAtIndex(song(), bar).hidden)
        return std::nullopt;
    const std::vector<Note>& notes = barAtIndex(song(), bar).notes;
    for (size_t i = 0; i < notes.size(); ++i)
        if (!notes[i].isRest)
            return NoteRef{bar, static_cast<int>(i)};
    return std::nullopt;
}

// Picks the note to start from: the last selected one, then the first real note of the current
// bar, then the first in the song. The remembered reference is checked again because edits may
// have removed its note or hidden its bar since.
std::optional<NoteRef> MelodyOps::kompassStartAnker() const
{
    if (noteRefGueltig(entry_.lastSelectedNote))
        return entry_.lastSelectedNote;
    if (const std::optional<int> current = page_.sel().currentBar)
        if (const std::optional<NoteRef> note = ersteEchteNoteIn(*current))
            return note;
    for (int b = 0; b < barCount(song()); ++b)
        if (const std::optional<NoteRef> note = ersteEchteNoteIn(b))
            return note;
    return std::nullopt;
}

// The glyph stands in for the cursor until setCompassCursor has shown a real one within the mode.
bool MelodyOps::zeigtKompassGlyph() const { return noteEditMode() && !entry_.compassCursorShown; }

void MelodyOps::kompassCursorSetzen(std::optional<QPointF> point)
{
    // A reference, so both branches below write the stored position itself.
    std::optional<QPointF>& shown = entry_.compassGlyphPos;
    if (point == shown)
        return;
    // The position is kept up to date even while the glyph is not shown, but then without a state
    // change, since nothing drawn from it would differ.
    if (zeigtKompassGlyph())
        page_.setState([&] { shown = point; });
    else
        shown = point;
}

// ---------------------------------------------------------------- the cursor

std::vector<double> MelodyOps::cursorStops(int bar, double grid, double length) const
{
    // A bar outside the song is treated as one without notes, so its stops come from grid and
    // length alone.
    static const std::vector<Note> kNoNotes;
    return cursorStopsOf(inSong(song(), bar) ? barAtIndex(song(), bar).notes : kNoNotes, grid, length);
}

// Moves the cursor to the neighbouring stop in time and by dy staff steps. Just the sign of dx
// counts: one call goes one stop, or over a barline into the next or previous bar. At either end
// of the song the cursor stays within the outermost bar.
void MelodyOps::handleCursorMove(int dx, bool fine, int dy)
{
    const std::optional<CompassCursor> cursor = entry_.compassCursor;
    if (!cursor)
        return;
    // Fine movement uses a quarter-beat grid whatever the entry setting says.
    const double grid = fine ? 0.25 : entryGridStep(page_.settings().settings().subdivisionsPerBeat);
    CompassCursor next = *cursor;
    if (dx > 0) {
        const std::vector<double> stops = cursorStops(cursor->bar, grid, barLength(cursor->bar));
        // The search relies on ascending stops. The kEps margin keeps a rounding difference from
        // finding the stop the cursor already stands on, which would leave it stuck there.
        const auto after = std::find_if(stops.begin(), stops.end(), [&](double s) { return s > cursor->beat + kEps; });
        if (after != stops.end()) {
            next.beat = *after;
        } else if (inSong(song(), cursor->bar + 1)) {
            next.bar = cursor->bar + 1;
            next.beat = 0.0;
        } else {
            next.beat = stops.back();
        }
    } else if (dx < 0) {
        const std::vector<double> stops = cursorStops(cursor->bar, grid, barLength(cursor->bar));
        // Searching from the back finds the nearest earlier stop, not the first one in the bar.
        const auto before =
            std::find_if(stops.rbegin(), stops.rend(), [&](double s) { return s < cursor->beat - kEps; });
        if (before != stops.rend()) {
            next.beat = *before;
        } else if (cursor->bar <= 0) {
            next.beat = 0.0;
        } else {
            next.bar = cursor->bar - 1;
            // The previous bar is entered at its own last stop, computed from its own notes and
            // length, which may differ from those of the bar being left.
            next.beat = cursorStops(next.bar, grid, barLength(next.bar)).back();
        }
    }
    if (dy != 0)
        next.step = std::clamp(cursor->step + dy, kLowestCursorStep, kHighestCursorStep);
    page_.setState([&] { entry_.compassCursor = next; });
    requestFocus();
    // The pitch is resolved at the new place, after the move, because it depends on bar and beat
    // as well as on the staff step.
    if (page_.audioEngine())
        previewPitch(resolvePlacedPitch(next.bar, next.step, next.beat));
}

// Setting a cursor clears the selected note, so that Enter and the arrow keys, which look at the
// selection first, act on the cursor. Clearing the cursor leaves the selection alone.
void MelodyOps::setCompassCursor(std::optional<CompassCursor> cursor)
{
    page_.setState([&] {
        entry_.compassCursor = cursor;
        if (!cursor)
            return;
        page_.sel().selectedNote.reset();
        entry_.noteMoved = false;
        // From here on zeigtKompassGlyph is false, so the real cursor replaces the glyph.
        if (noteEditMode())
            entry_.compassCursorShown = true;
    });
}

// Finds where keyboard entry begins, from the most specific hint to the least: selected note,
// primary chord, first of the selected chords, selected bar, the place after the last written
// note, and last the first bar in effective mode B. The staff step is 0 in each case but the one
// after the last note, which passes 0 to advanceCursor.
std::optional<CompassCursor> MelodyOps::stepTimeStartCursor() const
{
    const SheetSelection& sel = page_.sel();
    if (const std::optional<NoteRef> note = sel.selectedNote; note && validNote(note->bar, note->noteIdx))
        return CompassCursor{note->bar, barAtIndex(song(), note->bar).notes[static_cast<size_t>(note->noteIdx)].startBeat,
                             0};
    std::optional<ChordRef> chord = sel.primaryChord;
    if (!chord && !sel.selectedChords.empty()) {
        // The ordered set makes the choice independent of the order in which the chords were
        // selected: its first element is the smallest reference.
        const std::set<ChordRef> chords = sel.selectedChords.toSet();
        chord = *chords.begin();
    }
    if (chord && inSong(song(), chord->bar)) {
        const std::vector<ChordBar>& chords = barAtIndex(song(), chord->bar).chordBars;
        // A chord index that no longer exists still yields its bar, at beat 0.
        const bool valid = chord->chord >= 0 && chord->chord < static_cast<int>(chords.size());
        return CompassCursor{chord->bar, valid ? chords[static_cast<size_t>(chord->chord)].startBeat : 0.0, 0};
    }
    // The song's own content is consulted only when no bar is selected; an explicit bar selection
    // wins over it.
    if (sel.selectedBars.empty()) {
        if (const std::optional<CompassCursor> after = lastManualNoteCursor())
            return after;
        if (const std::optional<int> first = firstEffectiveModeBBar())
            return CompassCursor{*first, 0.0, 0};
        return std::nullopt;
    }
    return CompassCursor{*sel.selectedBars.begin(), 0.0, 0};
}

// Lets the first key press bring up the cursor without also moving it or entering a note. True
// means the key is used up, and enter and move stop there; that holds even if no starting place
// was found. With a note selected or a cursor present it returns false and the key does its normal
// work.
bool MelodyOps::placeCursorFromKeyboard()
{
    if (!noteEditMode() || page_.sel().selectedNote || entry_.compassCursor)
        return false;
    if (const std::optional<CompassCursor> start = stepTimeStartCursor())
        setCompassCursor(start);
    requestFocus();
    return true;
}

// The search includes the bar it starts from, and a negative start counts as 0.
std::optional<int> MelodyOps::nextEffectiveModeBBar(int from) const
{
    for (int b = std::max(0, from); b < barCount(song()); ++b)
        if (barIsEffectiveModeB(b))
            return b;
    return std::nullopt;
}

std::optional<int> MelodyOps::firstEffectiveModeBBar() const { return nextEffectiveModeBBar(0); }

// Bar and beat come from stepCursorAdvance, while the staff step is passed through, so entering
// notes one after another keeps the cursor's height.
CompassCursor MelodyOps::advanceCursor(int bar, int staffStep, double length, double start) const
{
    const auto [b, beat] = stepCursorAdvance(song(), bar, length, start);
    return CompassCursor{b, beat, staffStep};
}

// Goes back from the end of the song to the last bar that has notes, and places the cursor behind
// what ends latest there. Rests count like notes.
std::optional<CompassCursor> MelodyOps::lastManualNoteCursor() const
{
    for (int b = barCount(song()) - 1; b >= 0; --b) {
        const std::vector<Note>& notes = barAtIndex(song(), b).notes;
        if (notes.empty())
            continue;
        const Note* last = &notes.front();
        // The latest end decides, not the last place in the list: a note from beat 0 lasting 4
        // ends at 4 and wins over one from beat 2 lasting 1, which ends at 3.
        for (const Note& n : notes)
            if (n.startBeat + n.lengthBeats > last->startBeat + last->lengthBeats)
                last = &n;
        return advanceCursor(b, 0, last->lengthBeats, last->startBeat);
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- Enter

void MelodyOps::enter()
{
    // While text is being edited inline, Enter must not reach the melody.
    if (page_.editingInlineText())
        return;
    if (placeCursorFromKeyboard())
        return;
    const AppSettings settings = page_.settings().settings();
    const std::optional<NoteRef> selected = page_.sel().selectedNote;
    // Triplet entry comes before the commit of a selected note; otherwise Enter on a selected note
    // would close the selection instead of continuing the group.
    if (noteEditMode() && (settings.activeTupletRatio == 3 || buildup_.isActive())) {
        std::optional<CompassCursor> at = entry_.compassCursor;
        if (selected && validNote(selected->bar, selected->noteIdx)) {
            const Note& n = barAtIndex(song(), selected->bar).notes[static_cast<size_t>(selected->noteIdx)];
            // A valid selected note replaces the cursor as the place of entry, with its own beat
            // and the height it is drawn at.
            at = CompassCursor{selected->bar, n.startBeat, drawnStepOf(selected->bar, n)};
        }
        if (at) {
            handleCursorTupletEnter(*at);
            return;
        }
    }
    // This also applies outside note-edit mode, whereas entering at the cursor needs the mode.
    if (selected) {
        handleNoteCommit();
        return;
    }
    if (entry_.compassCursor && noteEditMode())
        handleCursorEnter();
}

// Enter at the cursor depends on what starts there. Nothing: the note is written and the cursor
// advances. A note at the cursor's height: it is selected and, unless in a triplet, takes the
// active value. A note at another height or a rest: it is written over and the cursor stays.
void MelodyOps::handleCursorEnter()
{
    const std::optional<CompassCursor> cursor = entry_.compassCursor;
    if (!cursor || !inSong(song(), cursor->bar))
        return;
    const AppSettings settings = page_.settings().settings();
    const int b = cursor->bar;
    const double x = cursor->beat;
    const int n = cursor->step;
    if (settings.activeTupletRatio == 3 || (buildup_.isActive() && buildup_.barIdx() == b)) {
        handleCursorTupletEnter(*cursor);
        return;
    }
    const double value = settings.activeNoteValue;
    Note fresh;
    fresh.startBeat = x;
    fresh.lengthBeats = value;
    fresh.pitchMidi = resolvePlacedPitch(b, n, x);
    fresh.forcedAcc = cursorAccFuer(b, n, x);

    const std::vector<Note>& notes = barAtIndex(song(), b).notes;
    std::optional<int> found;
    for (size_t i = 0; i < notes.size() && !found; ++i)
        if (std::abs(notes[i].startBeat - x) <= kEnterMatch)
            found = static_cast<int>(i);
    // No note starts here, so the new one goes in and the cursor moves on by its value at the same
    // height, ready for the next Enter.
    if (!found) {
        applyManualNoteInBar(b, fresh);
        page_.setState([&] {
            page_.sel().selectedNote.reset();
            entry_.noteMoved = false;
            entry_.compassCursor = advanceCursor(b, n, value, x);
        });
        requestFocus();
        return;
    }
    const int i = *found;
    const Note note = notes[static_cast<size_t>(i)];
    // A note without a pitch has no step to compare; below it counts as matching the cursor's
    // height.
    const std::optional<int> step = note.pitchMidi ? std::optional<int>(drawnStepOf(b, note)) : std::nullopt;
    const bool triplet = note.tupletRatio.has_value();
    const auto selectIt = [&] {
        page_.setState([&] {
            page_.sel().selectedNote = NoteRef{b, i};
            entry_.compassCursor.reset();
            entry_.noteMoved = false;
        });
    };
    const auto cursorStays = [&] {
        page_.setState([&] {
            page_.sel().selectedNote.reset();
            entry_.noteMoved = false;
        });
    };
    if (!note.isRest && (!step || *step == n)) {
        // Selecting comes first, because setSelectedNoteLengthBeats works on the selected note.
        selectIt();
        if (!triplet)
            setSelectedNoteLengthBeats(value);
    } else if (triplet && !note.isRest && std::abs(1.5 * note.lengthBeats - value) >= 0.001) {
        // A triplet note lasts two thirds of its written value, so 1.5 times its length restores
        // that value: 1/3 beat gives 0.5. With 1.0 active the difference is 0.5, and the note is
        // only selected rather than changed inside its group.
        selectIt();
    } else if (triplet && !note.isRest) {
        // Start, length, ratio and index are taken from the old note, so the triplet keeps its
        // timing and just pitch and accidental change.
        Note repitched;
        repitched.startBeat = note.startBeat;
        repitched.lengthBeats = note.lengthBeats;
        repitched.pitchMidi = resolvePlacedPitch(b, n, x);
        repitched.tupletRatio = note.tupletRatio;
        repitched.tupletIndex = note.tupletIndex;
        repitched.forcedAcc = cursorAccFuer(b, n, x);
        applyManualNoteInBar(b, repitched);
        cursorStays();
    } else {
        applyManualNoteInBar(b, fresh);
        cursorStays();
    }
    requestFocus();
}

// Ends work on the selected note: overlaps that moves left behind are cut, the selection is
// cleared and the cursor goes behind the note. A selection whose note no longer exists is cleared
// as well, and leaves no cursor.
void MelodyOps::handleNoteCommit()
{
    const std::optional<NoteRef> selected = page_.sel().selectedNote;
    if (!selected)
        return;
    std::optional<CompassCursor> cursor;
    if (validNote(selected->bar, selected->noteIdx)) {
        const int b = selected->bar;
        int index = selected->noteIdx;
        const std::vector<Note>& notes = barAtIndex(song(), b).notes;
        const Note note = notes[static_cast<size_t>(index)];
        // The note is taken out so that the others can be cut against it; notesWithOverlapCut puts
        // it back and reports its index through placed.
        std::vector<Note> others = notes;
        others.erase(others.begin() + index);
        int placed = index;
        std::vector<Note> cut = notesWithOverlapCut(others, note, &placed);
        // Any change counts, also a neighbour only cut back: the overlap the move left must not stay.
        if (cut != notes) {
            // The cut belongs to the moves' step; after an undo or another edit it makes its own.
            if (!moveStepIsNewest())
                recordMoveStep();
            // The change is made on a copy of the bar list and published through setSong, with
            // song and selection set in one state change because the note's index may have
            // shifted.
            BarList bars = song().bars;
            bars.set(static_cast<size_t>(b), bars[static_cast<size_t>(b)]->copyShared({.notes = std::move(cut)}));
            sanitizeTieFlags(bars, b);
            page_.setState([&] {
                Song next = song();
                next.bars = std::move(bars);
                page_.setSong(std::make_shared<const Song>(std::move(next)));
                page_.sel().selectedNote = NoteRef{b, placed};
            });
            index = placed;
        }
        cursor = advanceCursor(b, drawnStepOf(b, note), note.lengthBeats, note.startBeat);
    }
    page_.setState([&] {
        page_.sel().selectedNote.reset();
        entry_.noteMoved = false;
        entry_.compassCursor = cursor;
    });
    requestFocus();
}

// ---------------------------------------------------------------- moving the selected note

int MelodyOps::spelledStep(int bar, double beat, int pitch) const
{
    // The staff step is chosen in order: a chord tone's own letter, then the key signature if
    // accidentals follow the key, then the chord's preference for flats or sharps. Without a
    // chord, flats are preferred.
    const ChordBar* chord = chordAt(bar, beat);
    const std::optional<std::vector<int>> tones = chord ? ChordTones::tones(chord->chord) : std::nullopt;
    const bool preferFlat = chord ? ChordTones::preferFlat(chord->chord) : true;
    if (const auto onLetter =
            chordToneOnLetter(pitch, chord ? ChordTones::toneLetters(chord->chord) : std::nullopt, clefStepOffset()))
        return onLetter->step;
    if (isKeyBasedAccidentals())
        return keyAwareStaffPosition(pitch, tones, preferFlat, keySigCount(song().keySigFlats), clefStepOffset())
            .step;
    return staffPositionForChordTone(pitch, preferFlat, clefStepOffset()).step;
}

// Tells whether the newest history step is the one the running moves opened. An undo or another
// edit changes the revision, so the next move has to open its own step.
bool MelodyOps::moveStepIsNewest() const
{
    return entry_.noteMoved && entry_.noteMoveStep == page_.historyRevision();
}

void MelodyOps::recordMoveStep()
{
    // The revision is read after the push, so it is that of the new step; read earlier,
    // moveStepIsNewest would be false at once and every key press would become a separate undo
    // step.
    page_.pushUndo();
    entry_.noteMoved = true;
    entry_.noteMoveStep = page_.historyRevision();
}

// Shifts the selected note by staff steps and beats within its bar. Overlaps with other notes are
// allowed for now, so that a note can travel across its neighbours without cutting them on the
// way; handleNoteCommit resolves them.
void MelodyOps::handleNoteMove(int steps, bool group, double beats)
{
    const std::optional<NoteRef> selected = page_.sel().selectedNote;
    if (!selected || !validNote(selected->bar, selected->noteIdx))
        return;
    const int b = selected->bar;
    const int i = selected->noteIdx;
    const std::vector<Note>& notes = barAtIndex(song(), b).notes;
    const Note& note = notes[static_cast<size_t>(i)];
    const bool triplet = note.tupletRatio.has_value();
    // A move in time takes the whole triplet along, since its members cannot be shifted singly. A
    // move in pitch alone affects just the selected note unless the group is asked for.
    const std::vector<int> moved =
        triplet && (beats != 0.0 || group) ? collectTupletGroupIndices(notes, i) : std::vector<int>{i};

    // The notes tied to the selected one follow its pitch: only the direct neighbours.
    std::optional<NoteRef> nextTied;
    std::optional<NoteRef> previousTied;
    if (steps != 0 && !note.isRest && !triplet && note.pitchMidi) {
        const auto samePitch = [&note](const Note& n) { return !n.isRest && n.pitchMidi == note.pitchMidi; };
        // The tie is stored on the earlier note, so the selected note's own flag decides about the
        // next one, and the previous note's flag about the previous one. Either may lie across a
        // barline.
        if (note.bowToNext == BowToNext::tie) {
            if (i + 1 < static_cast<int>(notes.size())) {
                if (samePitch(notes[static_cast<size_t>(i + 1)]))
                    nextTied = NoteRef{b, i + 1};
            } else if (inSong(song(), b + 1) && !barAtIndex(song(), b + 1).notes.empty() &&
                       samePitch(barAtIndex(song(), b + 1).notes.front())) {
                nextTied = NoteRef{b + 1, 0};
            }
        }
        const Note* before = nullptr;
        NoteRef beforeRef{b, i - 1};
        if (i > 0) {
            before = &notes[static_cast<size_t>(i - 1)];
        } else if (b > 0 && !barAtIndex(song(), b - 1).notes.empty()) {
            before = &barAtIndex(song(), b - 1).notes.back();
            beforeRef = NoteRef{b - 1, static_cast<int>(barAtIndex(song(), b - 1).notes.size()) - 1};
        }
        if (before && samePitch(*before) && before->bowToNext == BowToNext::tie)
            previousTied = beforeRef;
    }

    const double length = barLength(b);
    double d = beats;
    if (d != 0.0) {
        // lo and hi become the earliest start and latest end of everything that moves, so the
        // limit applies to the group as one block and its inner spacing is kept.
        double lo = notes[static_cast<size_t>(moved.front())].startBeat;
        double hi = lo;
        for (const int k : moved) {
            const Note& n = notes[static_cast<size_t>(k)];
            lo = std::min(lo, n.startBeat);
            hi = std::max(hi, n.startBeat + n.lengthBeats);
        }
        // The shift is shortened to stop at the bar's edges. In a 4-beat bar a note from 3 to 3.5
        // moved by 1 would end at 4.5, so d becomes 0.5.
        if (lo + d < -kEps)
            d = -lo;
        else if (hi + d > length + kEps)
            d = length - hi;
        // Leaving before recordMoveStep keeps a move that is blocked at the bar's edge from adding
        // an empty undo step.
        if (std::abs(d) < kEps)
            return;
    }
    // The undo step has to be taken before the song is replaced below. Repeated moves share the
    // first one.
    if (!moveStepIsNewest())
        recordMoveStep();

    std::vector<Note> changed = notes;
    std::optional<int> selectedPitch = note.pitchMidi;
    for (const int k : moved) {
        const Note& n = notes[static_cast<size_t>(k)];
        std::optional<int> pitch = n.pitchMidi;
        if (steps != 0 && !n.isRest && n.pitchMidi) {
            // The current step is read at the old beat, but the new pitch is resolved at the beat
            // the note moves to, because the chord there may be another.
            const int current = spelledStep(b, n.startBeat, *n.pitchMidi);
            const int target = std::clamp(current + steps, kLowestCursorStep, kMaxNoteStep());
            // At the limit the step does not change, and the pitch stays exactly as it is instead
            // of being derived anew from the staff step.
            if (target != current) {
                const double at = n.startBeat + d;
                const ChordBar* chord = chordAt(b, at);
                const bool keyBased = isKeyBasedAccidentals();
                pitch = pitchForStaffStepInChord(target, chord ? ChordTones::tones(chord->chord) : std::nullopt,
                                                 clefStepOffset(), keyBased ? keySigCount(song().keySigFlats) : 0,
                                                 keyBased ? keySigCount(song().keySigSharps) : 0,
                                                 chord ? ChordTones::preferFlat(chord->chord) : true,
                                                 chord ? ChordTones::toneLetters(chord->chord) : std::nullopt)
                            .midi;
            }
        }
        // A forced accidental belongs to the old staff step, so a change of step clears it; a move
        // in time alone keeps it.
        Note::Patch patch{.startBeat = n.startBeat + d, .pitchMidi = pitch, .clearForcedAcc = steps != 0};
        changed[static_cast<size_t>(k)] = n.copyWith(patch);
        if (k == i)
            selectedPitch = pitch;
    }
    const auto followPitch = [&selectedPitch](Note& n) {
        if (!n.isRest && n.pitchMidi && selectedPitch)
            n = n.copyWith({.pitchMidi = selectedPitch});
    };
    // Partners in the same bar must follow before the sort below, as their references index the
    // unsorted list.
    for (const std::optional<NoteRef>& partner : {previousTied, nextTied})
        if (partner && partner->bar == b)
            followPitch(changed[static_cast<size_t>(partner->noteIdx)]);

    // Indices are sorted instead of the notes, so that the selected note can be traced to its new
    // place. With starts 0, 1 and 2, moving the first to 1.5 gives the order 1, 0, 2 and newIndex
    // 1. The stable sort keeps notes with equal starts in their previous order.
    std::vector<int> order(changed.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&changed](int x, int y) {
        return changed[static_cast<size_t>(x)].startBeat < changed[static_cast<size_t>(y)].startBeat;
    });
    std::vector<Note> sorted;
    sorted.reserve(changed.size());
    int newIndex = i;
    for (size_t k = 0; k < order.size(); ++k) {
        sorted.push_back(changed[static_cast<size_t>(order[k])]);
        if (order[k] == i)
            newIndex = static_cast<int>(k);
    }

    BarList bars = song().bars;
    bars.set(static_cast<size_t>(b), bars[static_cast<size_t>(b)]->copyShared({.notes = std::move(sorted)}));
    // Partners across a barline sit in bars that were not sorted, so their indices still hold.
    for (const std::optional<NoteRef>& partner : {previousTied, nextTied}) {
        if (!partner || partner->bar == b)
            continue;
        std::vector<Note> other = bars[static_cast<size_t>(partner->bar)]->notes;
        followPitch(other[static_cast<size_t>(partner->noteIdx)]);
        bars.set(static_cast<size_t>(partner->bar), bars[static_cast<size_t>(partner->bar)]->copyShared({.notes = other}));
    }
    sanitizeTieFlags(bars, b);
    // The neighbouring bars are checked as well, because ties reach over the barlines on both
    // sides.
    if (b > 0)
        sanitizeTieFlags(bars, b - 1);
    if (inSong(song(), b + 1))
        sanitizeTieFlags(bars, b + 1);
    // Song and selection change together; with the new order and the old index, the selection
    // could point at another note.
    page_.setState([&] {
        Song next = song();
        next.bars = std::move(bars);
        page_.setSong(std::make_shared<const Song>(std::move(next)));
        page_.sel().selectedNote = NoteRef{b, newIndex};
    });
    requestFocus();
    if (steps != 0 && selectedPitch)
        previewPitch(*selectedPitch);
}

void MelodyOps::move(const MoveNoteIntent& intent)
{
    if (page_.editingInlineText())
        return;
    if (placeCursorFromKeyboard())
        return;
    if (page_.sel().selectedNote) {
        const double grid = entryGridStep(page_.settings().settings().subdivisionsPerBeat);
        // dx counts grid steps: with two subdivisions per beat, -1 becomes -0.5 beats, or -0.25
        // when fine.
        handleNoteMove(intent.dy, intent.group, intent.dx * (intent.fine ? 0.25 : grid));
        return;
    }
    if (entry_.compassCursor && noteEditMode())
        handleCursorMove(intent.dx, intent.fine, intent.dy);
}

// ---------------------------------------------------------------- lengths and the dot

bool MelodyOps::noteRefGueltig(const std::optional<NoteRef>& note) const
{
    // Stricter than validNote: a note in a hidden bar does not count either.
    return note && validNote(note->bar, note->noteIdx) && !barAtIndex(song(), note->bar).hidden;
}

void MelodyOps::setNoteLengthBeats(NoteRef ref, bool setAsAnchor, double beats)
{
    if (!validNote(ref.bar, ref.noteIdx))
        return;
    const Note& note = barAtIndex(song(), ref.bar).notes[static_cast<size_t>(ref.noteIdx)];
    const double room = barLength(ref.bar) - note.startBeat;
    // A note starting less than the shortest value before its barline has no length to take.
    if (room < kShortestValue)
        return;
    // The length ends at the barline: asking for 2 beats at beat 3 of a 4-beat bar gives 1. The
    // check above also ensures that the lower bound does not exceed the upper, which std::clamp
    // requires.
    const double length = std::clamp(beats, kShortestValue, room);
    // An unchanged length makes no edit.
    if (std::abs(length - note.lengthBeats) >= kEps)
        applyManualNoteInBar(ref.bar, note.copyWith({.lengthBeats = length}), setAsAnchor);
}

void MelodyOps::setSelectedNoteLengthBeats(double beats)
{
    if (const std::optional<NoteRef> selected = page_.sel().selectedNote)
        setNoteLengthBeats(*selected, true, beats);
}

void MelodyOps::applyNoteValueShortcut(double beats)
{
    AppSettingsController& settings = page_.settings();
    settings.setActiveNote(beats);
    // Values up to a quarter beat get a grid of 0.25, longer ones a grid of 0.5, so the cursor can
    // stop where short notes follow each other.
    settings.setSubdivisionsPerBeat(beats > 0.25 ? 2.0 : 4.0);
    // A length shortcut means a plain value, so a tuplet setting is switched back to 1.
    if (settings.settings().activeTupletRatio != 1)
        settings.setActiveTupletRatio(1);
    if (page_.sel().selectedNote)
        setSelectedNoteLengthBeats(beats);
}

// Steps from the length of the selected note, else of the hovered note outside the mode, else from
// the active value. The result becomes the active value in every case.
void MelodyOps::stepNoteValue(int direction)
{
    std::optional<NoteRef> target;
    bool hovered = false;
    if (noteRefGueltig(page_.sel().selectedNote)) {
        target = page_.sel().selectedNote;
    } else if (!noteEditMode() && noteRefGueltig(entry_.hoveredNote)) {
        target = entry_.hoveredNote;
        hovered = true;
    }
    const double current = target
                               ? barAtIndex(song(), target->bar).notes[static_cast<size_t>(target->noteIdx)].lengthBeats
                               : page_.settings().settings().activeNoteValue;
    const double value = steppedNoteValue(direction, current);
    applyNoteValueShortcut(value);
    // applyNoteValueShortcut reaches just the selected note, so a hovered one is changed here,
    // without becoming the anchor.
    if (hovered)
        setNoteLengthBeats(*target, false, value);
}

// Finds the note or rest with the latest end at or before the cursor; it need not touch the
// cursor. With ends at 1 and 2 and the cursor at 3, the second is chosen. The small margin accepts
// ends that rounding put just past the cursor.
std::optional<NoteRef> MelodyOps::noteEndingAtCursor(const CompassCursor& cursor) const
{
    if (!inSong(song(), cursor.bar))
        return std::nullopt;
    const std::vector<Note>& notes = barAtIndex(song(), cursor.bar).notes;
    std::optional<NoteRef> best;
    double bestEnd = 0.0;
    for (size_t i = 0; i < notes.size(); ++i) {
        const double end = notes[i].startBeat + notes[i].lengthBeats;
        if (end > cursor.beat + 1e-6)
            continue;
        if (!best || end > bestEnd) {
            best = NoteRef{cursor.bar, static_cast<int>(i)};
            bestEnd = end;
        }
    }
    return best;
}

// Toggles the dot on the selected note, else on the one before the cursor, else on the hovered
// one. If a cursor exists but nothing ends before it, the hovered note is not tried.
void MelodyOps::dotLastNote()
{
    if (!page_.mounted())
        return;
    std::optional<NoteRef> target;
    bool anchor = false;
    bool atCursor = false;
    const std::optional<CompassCursor> cursor = entry_.compassCursor;
    if (const std::optional<NoteRef> selected = page_.sel().selectedNote;
        selected && validNote(selected->bar, selected->noteIdx)) {
        target = selected;
        anchor = true;
    } else if (cursor) {
        target = noteEndingAtCursor(*cursor);
        atCursor = true;
    } else if (const std::optional<NoteRef> hovered = entry_.hoveredNote;
               hovered && validNote(hovered->bar, hovered->noteIdx)) {
        target = hovered;
    }
    if (!target)
        return;
    const Note& note = barAtIndex(song(), target->bar).notes[static_cast<size_t>(target->noteIdx)];
    if (note.tupletRatio)
        return;
    const double length = barLength(target->bar);
    // The barline limits the result. If a 1-beat note at beat 3 of a 4-beat bar would become 1.5,
    // it is cut back to 1, which is no change, and the check below ends the call.
    const double dotted = std::min(dotToggledLength(note.lengthBeats), length - note.startBeat);
    if (dotted < 0.125 || std::abs(dotted - note.lengthBeats) <= 1e-9)
        return;
    const Note changed = note.copyWith({.lengthBeats = dotted});
    const int b = target->bar;
    if (atCursor) {
        applyManualNoteInBar(b, changed);
        page_.setState([&] {
            // The cursor follows the note's new end, so entry goes on right behind it. It is held
            // kEps short of the barline to stay in this bar, and keeps its staff step.
            entry_.compassCursor =
                CompassCursor{b, std::clamp(changed.startBeat + dotted, 0.0, std::max(0.0, length - kEps)), cursor->step};
        });
        return;
    }
    applyManualNoteInBar(b, changed, anchor);
}

// ---------------------------------------------------------------- Delete

bool MelodyOps::deleteSelectedNote()
{
    // Returns true whenever something was selected, even if the note itself no longer exists; the
    // stale selection is still cleared.
    const std::optional<NoteRef> selected = page_.sel().selectedNote;
    if (!selected)
        return false;
    std::optional<CompassCursor> cursor;
    if (validNote(selected->bar, selected->noteIdx)) {
        const int b = selected->bar;
        // A copy, because its start is needed for the cursor after the note has been removed.
        const Note note = barAtIndex(song(), b).notes[static_cast<size_t>(selected->noteIdx)];
        const int step = drawnStepOf(b, note);
        // The selected note itself goes, found by its index: notes may overlap while a move is not yet
        // committed, and the first note holding its start may be another. A selected rest is first
        // offered to the note before it, as a click on it would.
        if (!note.isRest || !swallowRestAt(b, note.startBeat))
            removeNoteAt(b, selected->noteIdx);
        // In the mode the cursor takes the deleted note's beat and height, so that a replacement
        // can be entered at once.
        if (noteEditMode())
            cursor = CompassCursor{b, note.startBeat, step};
    }
    page_.setState([&] {
        page_.sel().selectedNote.reset();
        entry_.noteMoved = false;
        if (cursor)
            entry_.compassCursor = cursor;
    });
    return true;
}

bool MelodyOps::swallowRestAtCursor()
{
    const std::optional<CompassCursor> cursor = entry_.compassCursor;
    return cursor && noteEditMode() && swallowRestAt(cursor->bar, cursor->beat);
}

// ---------------------------------------------------------------- step time

namespace {

// The last beat at which a step-time note may start in its bar.
constexpr double kStepEndMargin = 1e-4;

}  // namespace

// Writes a note with the key as its MIDI pitch and moves the cursor behind it. Without a cursor it
// begins where stepTimeStartCursor says, and if that finds nothing the key has no effect.
void MelodyOps::handleStepTimeKey(int key)
{
    std::optional<CompassCursor> cursor = entry_.compassCursor;
    if (!cursor)
        cursor = stepTimeStartCursor();
    if (!cursor)
        return;
    // Notes go only into bars in effective mode B. From any other bar entry jumps to the start of
    // the next such bar, and ends if none follows.
    if (!barIsEffectiveModeB(cursor->bar)) {
        const std::optional<int> next = nextEffectiveModeBBar(cursor->bar);
        if (!next)
            return;
        cursor = CompassCursor{*next, 0.0, 0};
    }
    if (!inSong(page_.song(), cursor->bar))
        return;
    if (NoteEditModeController* noteEdit = page_.noteEditModeController())
        noteEdit->activate();

    const AppSettings settings = page_.settings().settings();
    // Triplet entry takes over if it is set, or if a group already begun lies in this very bar; a
    // group begun in another bar does not capture the key.
    if (settings.activeTupletRatio == 3 ||
        (tupletBuildup().isActive() && tupletBuildup().barIdx() == cursor->bar)) {
        handleCursorTupletEnter(*cursor, key);
        if (noteEditMode())
            page_.setState([&] { showCompassCursor(); });
        return;
    }

    const int bar = cursor->bar;
    const double length = settings.activeNoteValue;
    const double room = barLengthInBeatsAt(page_.song(), bar) - kStepEndMargin;
    // A cursor at or past the barline is pulled back inside: in a 4-beat bar the latest start is
    // 3.9999. The inner max keeps the bounds in order for a bar shorter than the margin.
    const double start = std::clamp(cursor->beat, 0.0, std::max(0.0, room));
    Note note;
    note.startBeat = start;
    note.lengthBeats = length;
    note.pitchMidi = key;
    applyManualNoteInBar(bar, note);

    // The cursor takes the height at which the played note is drawn, not the one it had before.
    const CompassCursor after = advanceCursor(bar, drawnStepOf(bar, note), length, start);
    page_.setState([&] {
        page_.sel().selectedNote.reset();
        steppedTo(after);
    });
    if (page_.focusNode().request)
        page_.focusNode().request();
}
