// Forced accidentals, the note names that flash over a bar, and triplets entered slot by slot.

#include "sheet/state/melody_ops.h"

#include "model/chord_tones.h"
#include "model/edits/melody_rules.h"
#include "model/key_names.h"
#include "model/staff_pitch.h"
#include "settings/app_settings_controller.h"
#include "sheet/engrave/sheet_common.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- accidentals

std::optional<int> MelodyOps::cursorAccFuer(int bar, int staffStep, double beat) const
{
    const std::optional<CursorAccidental>& acc = entry_.cursorAccidental;
    // The step is compared unclamped, so callers pass the cursor's raw step. Once the cursor
    // stands elsewhere the stored accidental simply stops matching and need not be cleared.
    if (acc && acc->bar == bar && acc->step == staffStep && std::abs(acc->beat - beat) <= kEps)
        return acc->accidental;
    return std::nullopt;
}

bool MelodyOps::isKeyBasedAccidentals() const
{
    return page_.settings().settings().accidentalDisplayMode == AccidentalDisplayMode::keyBased;
}

bool MelodyOps::preferFlatAt(int bar, double beat) const
{
    const ChordBar* chord = chordAt(bar, beat);
    // Without a chord the answer is flats, the same fallback resolvePlacedPitch uses.
    return chord ? ChordTones::preferFlat(chord->chord) : true;
}

std::optional<std::vector<int>> MelodyOps::tonesAt(int bar, double beat) const
{
    const ChordBar* chord = chordAt(bar, beat);
    return chord ? ChordTones::tones(chord->chord) : std::nullopt;
}

std::optional<ChordToneLetters> MelodyOps::lettersAt(int bar, double beat) const
{
    const ChordBar* chord = chordAt(bar, beat);
    return chord ? ChordTones::toneLetters(chord->chord) : std::nullopt;
}

bool MelodyOps::cycleForcedAccidental()
{
    std::optional<NoteRef> target = page_.sel().selectedNote;
    // A selected note comes first. The hovered one counts only outside note-edit mode, and with
    // neither the accidental goes to the compass cursor.
    if (!target && !noteEditMode())
        target = entry_.hoveredNote;
    if (!target) {
        if (const std::optional<CompassCursor> cursor = entry_.compassCursor)
            return cycleCursorAccidental(*cursor);
        return false;
    }
    // The reference is a bar and an index that an edit may have outdated, so it is checked before
    // the note is read.
    if (!validNote(target->bar, target->noteIdx))
        return false;
    const int b = target->bar;
    const Note& note = barAtIndex(song(), b).notes[static_cast<size_t>(target->noteIdx)];
    if (note.isRest || !note.pitchMidi)
        return false;
    const int pitch = *note.pitchMidi;
    int natural = pitch;
    if (note.forcedAcc) {
        // The pitch contains the forced accidental, so taking it off gives the white key: 61 with
        // +1 comes from 60.
        natural = pitch - *note.forcedAcc;
    } else if (const auto onLetter = chordToneOnLetter(pitch, lettersAt(b, note.startBeat))) {
        // A pitch that changes on its way through a staff step is a black key. For 61 the natural
        // is 62 when flats are preferred, else 60.
        natural = midiFromStaffStep(onLetter->step);
    } else if (midiFromStaffStep(staffStepFromMidi(pitch)) != pitch) {
        // A black key is the flat of the white key above it or the sharp of the one below.
        natural = preferFlatAt(b, note.startBeat) ? pitch + 1 : pitch - 1;
    }
    int accidental = nextForcedAccidental(note.forcedAcc);
    // A press has to change the sound. If 61 is read as a flat on 62 and the next accidental is
    // −1, the result would be 61 again, so that accidental is skipped.
    if (natural + accidental == pitch)
        accidental = nextForcedAccidental(accidental);
    std::vector<Note> notes = barAtIndex(song(), b).notes;
    // Pitch and accidental are written together, because pitch minus accidental must stay the
    // natural that the next press and noteDisplayName work back to.
    notes[static_cast<size_t>(target->noteIdx)] = note.copyWith({.pitchMidi = natural + accidental, .forcedAcc = accidental});
    BarList bars = song().bars;
    bars.set(static_cast<size_t>(b), bars[static_cast<size_t>(b)]->copyShared({.notes = std::move(notes)}));
    page_.commitMultiBarChange(std::move(bars), b);
    // The note was replaced in place, so its index still holds after the commit and the flash
    // reads the new spelling from the song.
    flashNoteName(b, target->noteIdx);
    previewPitch(natural + accidental);
    return true;
}

bool MelodyOps::cycleCursorAccidental(const CompassCursor& cursor)
{
    const int natural = midiFromStaffStep(std::clamp(cursor.step, -10, kMaxNoteStep()), clefStepOffset());
    // This pitch already includes an accidental set here before, or else the chord's or key's
    // choice, so the comparison below skips an accidental that would sound the same.
    const int placed = resolvePlacedPitch(cursor.bar, cursor.step, cursor.beat);
    int accidental = nextForcedAccidental(cursorAccFuer(cursor.bar, cursor.step, cursor.beat));
    if (natural + accidental == placed)
        accidental = nextForcedAccidental(accidental);
    page_.setState([&] {
        // The unclamped step is stored, since cursorAccFuer compares it with the raw step of the
        // cursor.
        entry_.cursorAccidental = CursorAccidental{accidental, cursor.bar, cursor.beat, cursor.step};
    });
    previewPitch(natural + accidental);
    return true;
}

// ---------------------------------------------------------------- note names

QString MelodyOps::noteDisplayName(int bar, const Note& note) const
{
    if (note.isRest || !note.pitchMidi)
        return {};
    StaffPosition position;
    if (note.forcedAcc) {
        // The letter comes from the natural, not from the sounding pitch: 61 with +1 is looked up
        // at 60 and gets a sharp, whatever the chord prefers.
        position.step = staffStepFromMidi(*note.pitchMidi - *note.forcedAcc);
        if (*note.forcedAcc < 0)
            position.accidental = kFlatGlyph;
        else if (*note.forcedAcc > 0)
            position.accidental = kSharpGlyph;
    } else if (const auto onLetter = chordToneOnLetter(*note.pitchMidi, lettersAt(bar, note.startBeat))) {
        position = *onLetter;
    } else {
        const bool flat = preferFlatAt(bar, note.startBeat);
        // Reached when neither a forced accidental nor the chord's letters settle the spelling.
        // The key signature has a say in key-based mode alone.
        position = isKeyBasedAccidentals()
                       ? keyAwareStaffPosition(*note.pitchMidi, tonesAt(bar, note.startBeat), flat,
                                               keySigCount(song().keySigFlats))
                       : staffPositionForChordTone(*note.pitchMidi, flat);
    }
    // The step's white key modulo 12 drops the octave, so 60 and 72 get the same letter.
    QString name = naturalLetter(midiFromStaffStep(position.step) % 12);
    if (position.accidental == kSharpGlyph)
        name += QChar(0x266F);
    else if (position.accidental == kFlatGlyph)
        name += QChar(0x266D);
    else if (position.accidental == kDoubleSharpGlyph)
        name += QString(2, QChar(0x266F));
    else if (position.accidental == kDoubleFlatGlyph)
        name += QString(2, QChar(0x266D));
    return name;
}

void MelodyOps::flashNoteName(int bar, int noteIdx)
{
    if (!validNote(bar, noteIdx))
        return;
    const Note& note = barAtIndex(song(), bar).notes[static_cast<size_t>(noteIdx)];
    const QString name = noteDisplayName(bar, note);
    if (name.isEmpty())
        return;
    NoteEntryState& entry = entry_;
    page_.setState([&] {
        // The serial grows with each flash, so a repeated flash of the same name at the same beat
        // still differs from the one before.
        ++entry.noteNameFlashSerial;
        entry.noteNameFlash = NoteNameFlash{bar, note.startBeat, name, entry.noteNameFlashSerial};
    });
}

// ---------------------------------------------------------------- triplets

void MelodyOps::handleCursorTupletEnter(const CompassCursor& cursor, std::optional<int> pitchOverride)
{
    const int b = cursor.bar;
    if (!inSong(song(), b))
        return;
    // An active build-up in another bar does not count. Within its bar the build-up's own base
    // value is used, not the value now set in the settings.
    const bool continuing = buildup_.isActive() && buildup_.barIdx() == b;
    const double base = continuing ? buildup_.state()->baseValue : page_.settings().settings().activeNoteValue;
    // Three slots fill the time of two base values: a base of 1 beat gives slots of 2/3 beat and a
    // triplet of 2 beats.
    const double slotLength = 2.0 * base / 3.0;
    const double length = barLength(b);
    const int pitch = pitchOverride ? *pitchOverride : resolvePlacedPitch(b, cursor.step, cursor.beat);
    const auto slotNote = [&](double start, int slot) {
        Note n;
        n.startBeat = start;
        n.lengthBeats = slotLength;
        n.pitchMidi = pitch;
        n.tupletRatio = 3;
        n.tupletIndex = slot;
        return n;
    };
    double nextBeat = 0.0;
    if (continuing) {
        const std::optional<int> slot = buildup_.nextSlot();
        // With no free slot left, this call just ends triplet entry and writes no note.
        if (!slot) {
            buildup_.reset();
            page_.settings().setActiveTupletRatio(1);
            return;
        }
        // While continuing, the free slot sets the beat and the cursor's beat is not used, so a
        // gap in the middle is filled at its own place.
        applyManualNoteInBar(b, slotNote(buildup_.slotBeat(*slot), *slot));
        buildup_.addAt(*slot);
        if (const std::optional<int> free = buildup_.nextSlot(); free && buildup_.isActive()) {
            nextBeat = buildup_.slotBeat(*free);
        } else {
            // The triplet is full, so the cursor goes to its end: start 0 and base 1 give beat 2.
            // The start is read before the reset ends the build-up.
            nextBeat = buildup_.state()->startBeat + 2.0 * base;
            buildup_.reset();
            page_.settings().setActiveTupletRatio(1);
        }
    } else {
        // The whole triplet must fit, not just its first note. In a bar of 4 beats with base 1 it
        // may start at 2 but not at 2.5.
        if (cursor.beat + 2.0 * base > length + kEps)
            return;
        if (buildup_.isActive())
            buildup_.reset();
        applyManualNoteInBar(b, slotNote(cursor.beat, 0));
        buildup_.start(b, base, cursor.beat);
        nextBeat = cursor.beat + slotLength;
    }
    page_.setState([&] {
        // A triplet ending on the barline would put the cursor outside the bar, so beat 4 of 4
        // becomes 4 − kEps. The inner max keeps the upper bound from falling below the lower one,
        // which std::clamp requires.
        entry_.compassCursor =
            CompassCursor{b, std::clamp(nextBeat, 0.0, std::max(0.0, length - kEps)), cursor.step};
        page_.sel().selectedNote.reset();
        entry_.noteMoved = false;
    });
    requestFocus();
}

void MelodyOps::scheduleTupletRefillAfterRemove(int bar, const std::vector<Note>& remaining, const Note& removed)
{
    if (!removed.tupletIndex)
        return;
    const double slot = removed.lengthBeats;
    // The triplet's start is worked back from the slot: index 1 at beat 2 2/3 with slots of 2/3
    // gives 2.
    const double start = removed.startBeat - *removed.tupletIndex * slot;
    std::array<bool, 3> filled{};
    bool any = false;
    for (const Note& n : remaining) {
        if (n.tupletRatio != 3 || !n.tupletIndex || *n.tupletIndex < 0 || *n.tupletIndex > 2)
            continue;
        // The position must match as well as the index, or notes of another triplet in the bar
        // would mark slots as filled.
        if (same(n.startBeat, start + *n.tupletIndex * slot)) {
            filled[static_cast<size_t>(*n.tupletIndex)] = true;
            any = true;
        }
    }
    if (!any) {
        buildup_.reset();
        return;
    }
    AppSettingsController& settings = page_.settings();
    // This reverses the slot formula: a slot of 2/3 gives a base of 1. Value and ratio are set
    // before resume, so that the check run when the build-up changes finds them armed.
    settings.setActiveNote(1.5 * slot);
    settings.setActiveTupletRatio(3);
    buildup_.resume(bar, 1.5 * slot, start, filled);
}

void MelodyOps::checkAbandonedTriplet()
{
    if (rollbackPending_ || !buildup_.isActive())
        return;
    const AppSettings settings = page_.settings().settings();
    if (settings.activeTupletRatio == 3 && std::abs(settings.activeNoteValue - buildup_.state()->baseValue) < kEps)
        return;
    // The flag keeps further changes in the same frame from queuing a second rollback. Value and
    // ratio are set by separate calls and may disagree for a moment, so rollBackTriplet tests them
    // again after the frame.
    rollbackPending_ = true;
    page_.afterFrame([this] {
        rollbackPending_ = false;
        rollBackTriplet();
    });
}

void MelodyOps::rollBackTriplet()
{
    if (!buildup_.isActive())
        return;
    const AppSettings settings = page_.settings().settings();
    // A copy, because the bar index is still needed after the build-up has been reset.
    const TupletBuildupState state = *buildup_.state();
    if (settings.activeTupletRatio == 3 && std::abs(settings.activeNoteValue - state.baseValue) < kEps)
        return;
    // A resumed build-up stands for what was left of a triplet after a removal, so those notes
    // stay and just the build-up ends.
    if (buildup_.resumed() || !inSong(song(), state.barIdx)) {
        buildup_.reset();
        return;
    }
    // The entered slots go in one commit, directly: removing them one by one would hand each gap to
    // the refill, which arms triplet entry again, the very thing the user just gave up.
    const double slotLength = state.baseValue * 2.0 / 3.0;
    std::vector<Note> kept;
    bool removedAny = false;
    for (const Note& n : barAtIndex(song(), state.barIdx).notes) {
        const std::optional<int> slot = n.tupletRatio == 3 ? n.tupletIndex : std::nullopt;
        // The slot must be marked as filled, and start and length must match too, so other
        // triplets in the bar are kept.
        const bool entered = slot && *slot >= 0 && *slot <= 2 && state.filled[static_cast<size_t>(*slot)] &&
                             same(n.startBeat, state.slotBeat(*slot)) && same(n.lengthBeats, slotLength);
        if (entered)
            removedAny = true;
        else
            kept.push_back(n);
    }
    // The build-up ends before the commit, so a check that runs during it returns at once.
    buildup_.reset();
    // If none of the entered notes is left, there is no commit and so no empty undo step.
    if (removedAny)
        commitBarNotes(state.barIdx, std::move(kept));
}
