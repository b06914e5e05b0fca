// Placing notes into bars, the pointer handlers of the staves, ties and slurs.

#include "sheet/state/melody_ops.h"

#include "audio/audio_engine_port.h"
#include "i18n/qv_strings.h"
#include "model/bar_timing.h"
#include "model/chord_tones.h"
#include "model/edits/bar_form_edits.h"
#include "model/edits/melody_rules.h"
#include "model/edits/note_place_rules.h"
#include "model/edits/song_normalize.h"
#include "model/key_names.h"
#include "model/staff_pitch.h"
#include "settings/app_settings_controller.h"
#include "shell/note_edit_mode_controller.h"
#include "sheet/engrave/rhythm_spelling.h"
#include "sheet/engrave/sheet_common.h"
#include "sheet/engrave/staff_positions.h"

#include <algorithm>
#include <cmath>

namespace {

// A note split at a barline keeps a head and a tail of at least this.
constexpr double kMinSplitPart = 0.25;
// A rest cut back at its bar's end keeps at least this.
constexpr double kMinCutRest = 0.0625;
constexpr std::chrono::milliseconds kRestHintDuration{3000};

// Both ends are shifted by kEps, so notes that touch share no beat: of two one-beat notes at 1 and
// 2, beat 2 belongs to the second, and so does a beat that rounding left a hair below 2.
bool holdsBeat(double start, double length, double beat)
{
    return start - kEps <= beat && beat < start + length - kEps;
}

}  // namespace

MelodyOps::MelodyOps(MelodyPage& page) : page_(page)
{
    // The page object is the connection's context, so Qt drops the connection when that object is
    // destroyed and the captured pointer is not used after it.
    QObject::connect(&buildup_, &Observable::changed, page_.pageObject(), [this] { checkAbandonedTriplet(); });
}

void MelodyOps::barsShifted(const bar_form::BarShift& shift)
{
    shiftNote(entry_.lastSelectedNote, shift);
    shiftNote(entry_.hoveredNote, shift);
    if (entry_.compassCursor) {
        // The cursor moves along with its bar. If the shift maps the bar to nothing, the cursor
        // goes.
        if (const std::optional<int> b = shift.map(entry_.compassCursor->bar))
            entry_.compassCursor->bar = *b;
        else
            entry_.compassCursor.reset();
    }
    // Both are kept by bar number and would point at the wrong bar after the shift. The staves
    // report their hover again through setStaffHovered.
    entry_.cursorAccidental.reset();
    entry_.staffHoverBars.clear();
}

void MelodyOps::noteAndCursorDropped()
{
    noteUnselected();
    entry_.compassCursor.reset();
}

void MelodyOps::noteEditEnded()
{
    noteAndCursorDropped();
    entry_.compassCursorShown = false;
}

void MelodyOps::steppedTo(const CompassCursor& after)
{
    noteUnselected();
    entry_.compassCursor = after;
    if (noteEditMode())
        showCompassCursor();
}

const Song& MelodyOps::song() const { return page_.song(); }

double MelodyOps::barLength(int bar) const { return barLengthInBeatsAt(song(), bar); }

bool MelodyOps::validNote(int bar, int noteIdx) const
{
    // inSong is tested first, because the bar is read for its note count right after.
    return inSong(song(), bar) && noteIdx >= 0 && noteIdx < static_cast<int>(barAtIndex(song(), bar).notes.size());
}

void MelodyOps::requestFocus()
{
    // The focus node's request may be unset, so it is tested before it is called.
    if (page_.mounted() && page_.focusNode().request)
        page_.focusNode().request();
}

void MelodyOps::previewPitch(int midi)
{
    if (AudioEnginePort* engine = page_.audioEngine())
        engine->previewNote(midi);
}

int MelodyOps::clefStepOffset() const { return song().clef == Clef::bass ? kBassClefStepOffset : 0; }

int MelodyOps::drawnStepOf(int bar, const Note& note) const
{
    if (note.isRest || !note.pitchMidi || !inSong(song(), bar))
        return 0;
    // The same inputs that decide the drawn spelling go in here: display mode, clef offset and
    // both key counts, along with the bar's chords.
    const Spelling spelling{page_.settings().settings().accidentalDisplayMode, clefStepOffset(),
                            keySigCount(song().keySigSharps), keySigCount(song().keySigFlats)};
    return renderedStepOf(note, BarChords(barAtIndex(song(), bar).chordBars), spelling);
}

int MelodyOps::kMaxNoteStep() const { return song().clef == Clef::bass ? 9 : 8; }

bool MelodyOps::barIsEffectiveModeB(int bar) const
{
    // The leading :: is needed: the member of the same name hides the free function that takes the
    // song and the global mode.
    return ::barIsEffectiveModeB(song(), bar, page_.settings().settings().globalModus);
}

const ChordBar* MelodyOps::chordAt(int bar, double beat) const
{
    if (!inSong(song(), bar))
        return nullptr;
    for (const ChordBar& c : barAtIndex(song(), bar).chordBars) {
        if (!holdsBeat(c.startBeat, c.lengthBeats, beat))
            continue;
        // The first chord holding the beat decides; a no-chord mark there is no chord.
        return c.isNoChord() ? nullptr : &c;
    }
    return nullptr;
}

// ---------------------------------------------------------------- placement

void MelodyOps::sanitizeTieFlags(std::vector<BarPtr>& bars, int bar) const
{
    song_normalize::sanitizeTieFlags(bars, bar, song());
}

void MelodyOps::sanitizeTieFlags(BarList& bars, int bar) const
{
    song_normalize::sanitizeTieFlags(bars, bar, song());
}

void MelodyOps::commitBarNotes(int bar, std::vector<Note> notes)
{
    // The edit is made on a copy of the list. The song itself stays as it was until the commit.
    BarList bars = song().bars;
    bars.set(static_cast<size_t>(bar), bars[static_cast<size_t>(bar)]->copyShared({.notes = std::move(notes)}));
    // Bows are cleared in the list before it is committed, so undo brings back notes and bows
    // together.
    sanitizeTieFlags(bars, bar);
    page_.commitMultiBarChange(std::move(bars), bar);
}

void MelodyOps::applyManualNoteInBar(int bar, Note note, bool setAsAnchor)
{
    // A hidden bar the compass or the keyboard stands in takes the note as well, rather than letting
    // it go unwritten: the commit shows the bar.
    if (!inSong(song(), bar))
        return;
    SheetSelection& sel = page_.sel();
    sel.currentBar = bar;
    if (sel.hasChordsOrBars() || sel.primaryChord) {
        // Entering a note ends a chord or bar selection. It is published only when there was one
        // to clear.
        page_.setState([&sel] { sel.clearChordsAndBars(); });
        page_.publishSelection();
    }
    const double length = barLength(bar);
    // The tolerance keeps a note that ends on the barline but for rounding, such as the third slot
    // of a triplet, from being split.
    if (note.startBeat + note.lengthBeats > length + kEps) {
        if (!note.isRest) {
            applyManualNoteCrossBar(bar, note, length);
            return;
        }
        // A rest is shortened rather than carried into the next bar: 2 beats at beat 3 of 4 become
        // 1. A start at or past the barline gives zero or less and is dropped by the test below.
        const double cut = length - note.startBeat;
        if (cut < kMinCutRest)
            return;
        note = note.copyWith({.lengthBeats = cut});
    }
    commitBarNotes(bar, notesWithOverlapCut(barAtIndex(song(), bar).notes, note));
    if (!setAsAnchor)
        return;
    // The list is read again after the commit, and the note is found by its start, since cutting
    // the overlaps may have shifted the indices.
    const std::vector<Note>& placed = barAtIndex(song(), bar).notes;
    for (size_t i = 0; i < placed.size(); ++i) {
        if (!same(placed[i].startBeat, note.startBeat))
            continue;
        page_.setState([&] {
            sel.selectedNote = NoteRef{bar, static_cast<int>(i)};
            // A newly placed note starts its own run of moves, and selecting it takes the cursor
            // away, as in setSelectedNote.
            entry_.noteMoved = false;
            entry_.compassCursor.reset();
            if (noteEditMode())
                entry_.compassCursorShown = true;
        });
        return;
    }
}

void MelodyOps::applyManualNoteCrossBar(int bar, const Note& note, double length)
{
    // In a bar of 4 beats, a note of 2 beats at beat 3 has a head of 1 and a tail of 1.
    const double head = length - note.startBeat;
    const double tail = note.lengthBeats - head;
    // Too little room before the barline: nothing is written, neither here nor in the next bar.
    // This also covers a start at or past the barline.
    if (head < kMinSplitPart)
        return;
    const bool nextShows = inSong(song(), bar + 1) && !barAtIndex(song(), bar + 1).hidden;
    if (tail < kMinSplitPart || !nextShows) {
        // The shortened note ends exactly at the barline, so applyManualNoteInBar writes it and
        // does not come back here.
        applyManualNoteInBar(bar, note.copyWith({.lengthBeats = head}));
        return;
    }
    const Note headNote = note.copyWith({.lengthBeats = head, .bowToNext = BowToNext::tie});
    Note tailNote;
    tailNote.startBeat = 0.0;
    tailNote.lengthBeats = tail;
    tailNote.pitchMidi = note.pitchMidi;

    const Bar& thisBar = barAtIndex(song(), bar);
    const Bar& nextBar = barAtIndex(song(), bar + 1);
    // The chord under the note's start reaches over the barline as far as the tail.
    std::vector<ChordBar> chords = thisBar.chordBars;
    for (ChordBar& c : chords) {
        if (!holdsBeat(c.startBeat, c.lengthBeats, note.startBeat))
            continue;
        // The length needed from the chord's start to the tail's end: bar 4, chord at 2 and tail 1
        // give 3. A chord that already reaches that far keeps its length.
        const double reach = length - c.startBeat + tail;
        if (c.lengthBeats < reach - kEps)
            c = c.copyWith({.lengthBeats = reach});
        break;
    }
    // Both bars change in one list, so a single undo takes back head, tail and chords. The
    // references to the old bars are used up before the commit.
    BarList bars = song().bars;
    bars.set(static_cast<size_t>(bar),
             thisBar.copyShared({.chordBars = std::move(chords), .notes = notesWithOverlapCut(thisBar.notes, headNote)}));
    bars.set(static_cast<size_t>(bar + 1),
             nextBar.copyShared({.chordBars = chordBarsAfterCrossBarCut(nextBar.chordBars, tail),
                                 .notes = notesWithOverlapCut(nextBar.notes, tailNote),
                                 .showNotation = showNotationForContinuation(bar + 1)}));
    // The bows are checked once both bars are in the list, because the head's tie is judged by the
    // tail that follows it.
    sanitizeTieFlags(bars, bar);
    sanitizeTieFlags(bars, bar + 1);
    page_.commitMultiBarChange(std::move(bars), bar);
}

BarShowNotation MelodyOps::showNotationForContinuation(int bar)
{
    const BarShowNotation own = barAtIndex(song(), bar).showNotation;
    if (own == BarShowNotation::on)
        return own;
    // A bar set to off would hide the tail, so its own flag is turned on and the global setting is
    // left alone.
    if (own == BarShowNotation::off)
        return BarShowNotation::on;
    AppSettingsController& settings = page_.settings();
    // A bar with no setting of its own follows the global flag of its mode, so that flag is
    // switched on and the bar's value is returned unchanged. This takes effect in the settings at
    // once, before the caller commits.
    if (barIsEffectiveModeB(bar)) {
        if (!settings.settings().showNotationInModeB)
            settings.setShowNotationInModeB(true);
    } else if (!settings.settings().showNotationInModeA) {
        settings.setShowNotationInModeA(true);
    }
    return own;
}

bool MelodyOps::swallowRestAt(int bar, double beat)
{
    if (!inSong(song(), bar) || barAtIndex(song(), bar).hidden)
        return false;
    const Bar& b = barAtIndex(song(), bar);
    const TimeSig sig = timeSigAt(song(), bar);
    const std::optional<NotePiece> piece =
        restPieceAt(b.notes, barLength(bar), beat, beatUnitInBeats(sig.num, sig.den));
    // False means there is no rest here, and handleRemoveManualNoteAt then goes on to look for a
    // note at the beat.
    if (!piece)
        return false;
    std::optional<size_t> swallower;
    for (size_t i = 0; i < b.notes.size(); ++i) {
        const Note& n = b.notes[i];
        // The note must end where the rest piece begins, give or take kGap. A written rest cannot
        // take over another one.
        if (!n.isRest && std::abs(n.startBeat + n.lengthBeats - piece->start) <= kGap)
            swallower = i;
    }
    if (!swallower) {
        page_.showMessageBar(page_.strings().restNeedsNoteBefore(), kRestHintDuration);
        // True although the song is unchanged, so that handleRemoveManualNoteAt stops at the hint
        // instead of deleting the rest.
        return true;
    }
    const Note& n = b.notes[*swallower];
    // A tuplet note must keep its slot length, from which the refill works out the triplet's start
    // and base value. The caller may then remove what stands at the beat.
    if (n.tupletRatio)
        return false;
    // The longer copy has the same start and so takes the old note's place: a note of 1 beat
    // before a rest piece of 1 becomes 2 beats long.
    applyManualNoteInBar(bar, n.copyWith({.lengthBeats = n.lengthBeats + piece->length}));
    return true;
}

void MelodyOps::hintNothingToDeleteAtCursor()
{
    page_.showMessageBar(page_.strings().nothingToDeleteAtCursor(), kRestHintDuration);
}

int MelodyOps::resolvePlacedPitch(int bar, int staffStep, double beat) const
{
    const int offset = clefStepOffset();
    const int step = std::clamp(staffStep, -10, kMaxNoteStep());
    // The accidental is looked up with the raw step, while the pitch uses the clamped one, just as
    // cycleCursorAccidental computes it.
    if (const std::optional<int> acc = cursorAccFuer(bar, staffStep, beat))
        return midiFromStaffStep(step, offset) + *acc;
    const ChordBar* chord = chordAt(bar, beat);
    const bool keyBased = isKeyBasedAccidentals();
    // Outside key-based mode both key counts go in as 0, so the signature has no influence on the
    // pitch.
    return pitchForStaffStepInChord(step, chord ? ChordTones::tones(chord->chord) : std::nullopt, offset,
                                    keyBased ? keySigCount(song().keySigFlats) : 0,
                                    keyBased ? keySigCount(song().keySigSharps) : 0,
                                    chord ? ChordTones::preferFlat(chord->chord) : true,
                                    chord ? ChordTones::toneLetters(chord->chord) : std::nullopt)
        .midi;
}

// ---------------------------------------------------------------- the pointer

void MelodyOps::handleAddManualNote(int bar, Note note)
{
    // The pointer handlers refuse a hidden bar, unlike applyManualNoteInBar, which accepts one
    // from the keyboard.
    if (!inSong(song(), bar) || barAtIndex(song(), bar).hidden)
        return;
    // Written as a negated comparison, the length test also turns away NaN, which a plain "less or
    // equal" would let through.
    if (note.startBeat < -kEps || !(note.lengthBeats > kEps))
        return;
    const int offset = clefStepOffset();
    if (note.pitchMidi) {
        const int step = staffStepFromMidi(*note.pitchMidi, offset);
        // A pitch outside the staff's range moves to the white key of the nearest allowed step.
        // The forced accidental goes with the old pitch, since subtracting it from the new one
        // would give a wrong natural.
        if (step < -10 || step > kMaxNoteStep())
            note = note.copyWith({.pitchMidi = midiFromStaffStep(std::clamp(step, -10, kMaxNoteStep()), offset),
                                  .clearForcedAcc = true});
        if (!note.isRest)
            previewPitch(*note.pitchMidi);
    }
    // In note-edit mode the placed note becomes the selection, so the next key acts on it.
    applyManualNoteInBar(bar, note, noteEditMode());
    page_.afterFrame([this] { requestFocus(); });
}

void MelodyOps::removeNoteAt(int bar, int noteIdx)
{
    // The index must be valid, as there is no check here. The removed note is copied out first,
    // because its slot and length are needed after the erase.
    std::vector<Note> notes = barAtIndex(song(), bar).notes;
    const Note removed = notes[static_cast<size_t>(noteIdx)];
    notes.erase(notes.begin() + noteIdx);
    // The commit takes over the list, so the refill gets its own copy of the notes that are left.
    const std::vector<Note> remaining = notes;
    commitBarNotes(bar, std::move(notes));
    // The refill runs after the commit, when the song already shows the gap that the build-up
    // offers to fill.
    if (removed.tupletRatio == 3 && removed.tupletIndex)
        scheduleTupletRefillAfterRemove(bar, remaining, removed);
}

void MelodyOps::handleRemoveManualNoteAt(int bar, double beat)
{
    if (!inSong(song(), bar))
        return;
    // Rests are tried first. When a note took the rest over or the hint was shown, the removal
    // ends here.
    if (swallowRestAt(bar, beat))
        return;
    const std::vector<Note>& notes = barAtIndex(song(), bar).notes;
    for (size_t i = 0; i < notes.size(); ++i) {
        if (holdsBeat(notes[i].startBeat, notes[i].lengthBeats, beat)) {
            removeNoteAt(bar, static_cast<int>(i));
            // The loop must end here: the commit replaced the bar's notes, and the list being
            // walked may be gone.
            return;
        }
    }
}

void MelodyOps::handleNoteTap(int bar, int noteIdx)
{
    if (noteEditMode() && validNote(bar, noteIdx))
        setSelectedNote(NoteRef{bar, noteIdx});
}

void MelodyOps::handleNoteDoubleTap(int bar, int noteIdx)
{
    NoteEditModeController* noteEdit = page_.noteEditModeController();
    // This handler is for entering note-edit mode. Once the mode is on, selecting is left to
    // handleNoteTap.
    if (!noteEdit || noteEdit->active() || !validNote(bar, noteIdx))
        return;
    // The mode comes on before the selection, because setSelectedNote asks for it when it decides
    // whether the compass cursor counts as shown.
    noteEdit->activate();
    setSelectedNote(NoteRef{bar, noteIdx});
    showKompassHint();
    requestFocus();
}

void MelodyOps::handleAutoNoteDoubleTap(int bar, double beat, int staffStep)
{
    NoteEditModeController* noteEdit = page_.noteEditModeController();
    if (!inSong(song(), bar))
        return;
    if (noteEdit && !noteEdit->active())
        noteEdit->activate();
    Note note;
    note.startBeat = beat;
    note.lengthBeats = page_.settings().settings().activeNoteValue;
    // The pitch already contains the cursor's accidental, and the next line records that same
    // accidental, so that pitch minus forcedAcc gives the natural again.
    note.pitchMidi = resolvePlacedPitch(bar, staffStep, beat);
    note.forcedAcc = cursorAccFuer(bar, staffStep, beat);
    handleAddManualNote(bar, note);
    showKompassHint();
    requestFocus();
}

void MelodyOps::setSelectedNote(std::optional<NoteRef> note)
{
    // Selecting the same note again changes nothing: its name does not flash a second time, and
    // its run of moves keeps the shared undo step.
    if (page_.sel().selectedNote == note)
        return;
    if (!note) {
        // Deselecting leaves lastSelectedNote as it is and does not touch the other selections.
        page_.setState([this] {
            page_.sel().selectedNote.reset();
            entry_.noteMoved = false;
        });
        return;
    }
    // The options spare the note selection and note-edit mode, which the general clearing would
    // otherwise end.
    page_.clearOtherSelections({.skipNote = true, .deactivateNoteEditMode = false});
    page_.setState([&] {
        page_.sel().selectedNote = note;
        entry_.noteMoved = false;
        entry_.compassCursor.reset();
        if (noteEditMode())
            entry_.compassCursorShown = true;
        entry_.lastSelectedNote = note;
    });
    // Playback starts from the selected note's bar.
    page_.publishSelection();
    requestFocus();
    // The flash comes last and looks the note up by its index, so a reference that is no longer
    // valid shows no name.
    flashNoteName(note->bar, note->noteIdx);
}

void MelodyOps::setHoveredNote(int bar, std::optional<int> noteIdx)
{
    // The hover is stored without a state update, as cycleForcedAccidental reads it when its key
    // is pressed. A state update comes just from the name flash.
    entry_.hoveredNote = noteIdx ? std::optional<NoteRef>(NoteRef{bar, *noteIdx}) : std::nullopt;
    if (noteIdx)
        flashNoteName(bar, *noteIdx);
}

void MelodyOps::setStaffHovered(int bar, bool inside)
{
    std::set<int>& bars = entry_.staffHoverBars;
    // Repeated reports of the same state end here, so moving the pointer within a staff causes no
    // state update.
    if (inside == bars.contains(bar))
        return;
    page_.setState([&] {
        if (inside)
            bars.insert(bar);
        else
            bars.erase(bar);
    });
}

void MelodyOps::auditionPitch(std::optional<int> midiKey)
{
    if (midiKey)
        previewPitch(*midiKey);
}

// ---------------------------------------------------------------- ties and slurs

std::optional<Note> MelodyOps::followNoteForTie(int bar, int noteIdx) const
{
    if (!validNote(bar, noteIdx))
        return std::nullopt;
    const std::vector<Note>& notes = barAtIndex(song(), bar).notes;
    // The next note in order counts even after a gap, and it may be a rest, so callers test for
    // that.
    if (noteIdx + 1 < static_cast<int>(notes.size()))
        return notes[static_cast<size_t>(noteIdx + 1)];
    // The search goes one bar ahead at most: an empty next bar gives none, even if notes follow
    // later.
    if (inSong(song(), bar + 1) && !barAtIndex(song(), bar + 1).notes.empty())
        return barAtIndex(song(), bar + 1).notes.front();
    return std::nullopt;
}

void MelodyOps::handleToggleTieAt(int bar, double beat)
{
    if (!inSong(song(), bar))
        return;
    const std::vector<Note>& notes = barAtIndex(song(), bar).notes;
    std::optional<size_t> at;
    for (size_t i = 0; i < notes.size() && !at; ++i)
        if (holdsBeat(notes[i].startBeat, notes[i].lengthBeats, beat))
            at = i;
    if (!at) {
        // With no note at the beat, the request goes to the chord there.
        toggleAutoChordBowAt(bar, beat);
        return;
    }
    const Note& n = notes[*at];
    if (n.isRest)
        return;
    BowToNext bow = BowToNext::none;
    // A bow that is there is taken off whatever its kind. A new one is looked for only when there
    // was none.
    if (n.bowToNext == BowToNext::none) {
        const std::optional<Note> partner = followNoteForTie(bar, static_cast<int>(*at));
        bow = BowToNext::tie;
        // A tie is the default, and a slur needs two known pitches that differ: 60 to 60 is tied,
        // 60 to 62 is slurred.
        if (partner && !partner->isRest && n.pitchMidi && partner->pitchMidi && *n.pitchMidi != *partner->pitchMidi)
            bow = BowToNext::slur;
    }
    std::vector<Note> changed = notes;
    changed[*at] = n.copyWith({.bowToNext = bow});
    BarList bars = song().bars;
    bars.set(static_cast<size_t>(bar), bars[static_cast<size_t>(bar)]->copyShared({.notes = std::move(changed)}));
    // The new bow passes the same check as the old ones before the commit, and the next bar is
    // checked too, as the bow may reach into it.
    sanitizeTieFlags(bars, bar);
    if (inSong(song(), bar + 1))
        sanitizeTieFlags(bars, bar + 1);
    page_.commitMultiBarChange(std::move(bars), bar);
}

bool MelodyOps::toggleAutoChordBowAt(int bar, double beat)
{
    if (!inSong(song(), bar))
        return false;
    const std::vector<ChordBar>& chords = barAtIndex(song(), bar).chordBars;
    std::optional<size_t> at;
    for (size_t i = 0; i < chords.size() && !at; ++i)
        if (holdsBeat(chords[i].startBeat, chords[i].lengthBeats, beat))
            at = i;
    if (!at)
        return false;
    // Both ends of a chord bow must pass this test, the chord at the beat and its partner.
    const auto bowable = [](const ChordBar& c) { return !c.isNoChord() && !c.isSlash() && !c.chord.isEmpty(); };
    const ChordBar& c = chords[*at];
    if (!bowable(c))
        return false;
    BowToNext bow = BowToNext::none;
    // Taking a bow off needs no partner. Setting one needs a following chord in this bar or, after
    // the last chord, the first one of the next bar.
    if (c.bowToNext == BowToNext::none) {
        const ChordBar* partner = nullptr;
        if (*at + 1 < chords.size())
            partner = &chords[*at + 1];
        else if (inSong(song(), bar + 1) && !barAtIndex(song(), bar + 1).chordBars.empty())
            partner = &barAtIndex(song(), bar + 1).chordBars.front();
        if (!partner || !bowable(*partner))
            return false;
        // The chord symbols are compared as written: the same symbol gives a tie, a different one
        // a slur.
        bow = partner->chord == c.chord ? BowToNext::tie : BowToNext::slur;
    }
    std::vector<ChordBar> changed = chords;
    changed[*at] = c.copyWith({.bowToNext = bow});
    BarList bars = song().bars;
    bars.set(static_cast<size_t>(bar), bars[static_cast<size_t>(bar)]->copyShared({.chordBars = std::move(changed)}));
    page_.commitMultiBarChange(std::move(bars), bar);
    return true;
}

void MelodyOps::handleBowShortcut()
{
    if (page_.editingInlineText() || !noteEditMode())
        return;
    const QString refused = page_.strings().bowNotPossibleHint();
    int bar = 0;
    std::optional<int> noteIdx;
    double beat = 0.0;
    // The selected note comes before the cursor. A selection whose index is no longer valid falls
    // through to the cursor instead of being refused at once.
    if (const std::optional<NoteRef> selected = page_.sel().selectedNote;
        selected && validNote(selected->bar, selected->noteIdx)) {
        bar = selected->bar;
        noteIdx = selected->noteIdx;
        beat = barAtIndex(song(), bar).notes[static_cast<size_t>(*noteIdx)].startBeat;
    } else {
        const std::optional<CompassCursor>& cursor = entry_.compassCursor;
        if (!cursor || !inSong(song(), cursor->bar)) {
            page_.showHintPill(refused);
            return;
        }
        bar = cursor->bar;
        beat = cursor->beat;
        const std::vector<Note>& notes = barAtIndex(song(), bar).notes;
        // The cursor may stand in the middle of a note, so the note holding its beat is taken, not
        // just one that starts there.
        for (size_t i = 0; i < notes.size() && !noteIdx; ++i)
            if (holdsBeat(notes[i].startBeat, notes[i].lengthBeats, beat))
                noteIdx = static_cast<int>(i);
    }
    if (!noteIdx) {
        // False means that no bow was set or removed, and the hint tells the user so.
        if (!toggleAutoChordBowAt(bar, beat))
            page_.showHintPill(refused);
        return;
    }
    const std::vector<Note>& notes = barAtIndex(song(), bar).notes;
    const Note& note = notes[static_cast<size_t>(*noteIdx)];
    const bool last = *noteIdx + 1 == static_cast<int>(notes.size());
    const std::optional<Note> partner = followNoteForTie(bar, *noteIdx);
    // The pointer leads into the local optional and holds for this call only. Without a following
    // note the rule gets null.
    if (!bowToggleAllowed(last, partner ? &*partner : nullptr, note, barLength(bar))) {
        page_.showHintPill(refused);
        return;
    }
    // The toggle finds the note again by its beat. The note's start is used because the cursor may
    // stand later inside it.
    handleToggleTieAt(bar, note.startBeat);
}
