#pragma once

#include "model/bar.h"
#include "model/chord_tones.h"
#include "model/note.h"
#include "model/song.h"
#include "sheet/state/note_entry_marks.h"
#include "sheet/state/page_core.h"
#include "sheet/state/sheet_selection.h"
#include "sheet/state/tuplet_buildup.h"

#include <QPointF>
#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

class AudioEnginePort;
class NoteEditModeController;
struct MoveNoteIntent;

struct CursorAccidental {
    int accidental = 0;
    int bar = 0;
    double beat = 0.0;
    int step = 0;
};

// Entering and changing notes from the keyboard, the mouse and the compass cursor.
struct NoteEntryState {
    std::optional<NoteRef> lastSelectedNote;
    std::optional<QPointF> compassGlyphPos;
    bool compassCursorShown = false;
    std::set<int> staffHoverBars;
    std::optional<NoteRef> hoveredNote;
    std::optional<NoteNameFlash> noteNameFlash;
    int noteNameFlashSerial = 0;
    // The selected note was moved since it was selected.
    bool noteMoved = false;
    // The history's revision right after the moves' undo step was recorded: the moves add to that
    // step only while it is still the newest.
    std::uint64_t noteMoveStep = 0;
    std::optional<CompassCursor> compassCursor;
    std::optional<CursorAccidental> cursorAccidental;
};

// What the melody edits reach of the page beyond what every part does.
class MelodyPage : public PageCore {
public:
    // ---- What they read
    // The tab's note-edit mode and the engine that lets a pitch be heard; none where there is none.
    virtual NoteEditModeController* noteEditModeController() const = 0;
    virtual AudioEnginePort* audioEngine() const = 0;
    // The history's revision: the moves of one selected note share a step while it is the newest.
    virtual std::uint64_t historyRevision() const = 0;
    // A section label or a free text is edited inline: the note keys stay with the editor.
    virtual bool editingInlineText() const = 0;

    // ---- What they change beyond the song and the selection
    // Note-edit mode came on: the other placing tools end, cut mode and the text tool with them.
    virtual void cancelToolsForNoteEdit() = 0;
    virtual void showMessageBar(const QString& text, std::chrono::milliseconds duration) = 0;

protected:
    ~MelodyPage() = default;
};

// Writing the melody: every note that enters a bar, from the compass keys, the pointer on a staff,
// the dot, value and accidental keys or triplet entry, goes through the placement rules here and the
// page's commit. Also the compass (note-edit mode) with its cursor, the selected note and its moves,
// forced accidentals and the note names that flash over a bar, ties and slurs. A member of the page
// state; each change of the song is one undo step, except the moves of one selected note, which share
// the step of the first.
// (melody_placement.cpp: placing, pointer and bows; melody_keys.cpp: the compass and the keyboard;
// melody_marks.cpp: accidentals, note names and triplets.)
class MelodyOps {
public:
    explicit MelodyOps(MelodyPage& page);

    // What note entry keeps: the cursor, the hovered and last selected note, the name flash.
    const NoteEntryState& noteEntry() const { return entry_; }
    // Bars came or went: the notes and the cursor kept follow them; the cursor's accidental and the
    // hovered staves go.
    void barsShifted(const bar_form::BarShift& shift);
    // The page's selection changes, inside their state update: the selected note left the selection
    // (the moves that shared its undo step end); with it the compass cursor went; note-edit mode
    // ended (the cursor shows no more).
    void noteUnselected() { entry_.noteMoved = false; }
    void noteAndCursorDropped();
    void noteEditEnded();
    // Another song came in: no note was selected before it.
    void forgetLastSelectedNote() { entry_.lastSelectedNote.reset(); }
    // A MIDI key wrote a step (inside the page's state update): the moves end and the cursor stands
    // after the step, shown in note-edit mode.
    void steppedTo(const CompassCursor& after);
    // The compass cursor shows (the glyph phase of note-edit mode ends).
    void showCompassCursor() { entry_.compassCursorShown = true; }

    // The triplet being entered slot by slot, shared by the keys and the staves of all bars.
    TupletBuildupController& tupletBuildup() { return buildup_; }
    const TupletBuildupController& tupletBuildup() const { return buildup_; }

    // ---- Placement
    // Writes the note into the bar and commits (one undo step): notes it covers are cut or removed, a
    // note longer than the room left is split across the barline, bows that no longer fit go. With
    // setAsAnchor the note becomes the selected note. Nothing for a hidden bar or one outside the song.
    void applyManualNoteInBar(int bar, Note note, bool setAsAnchor = false);
    // The overflow case: a head tied to a tail at the start of the next bar when both are a quarter
    // or longer and the next bar shows; else the note cut at the barline.
    void applyManualNoteCrossBar(int bar, const Note& note, double barLength);
    // Clears, in the list, the bows in and next to the bar that no longer fit.
    void sanitizeTieFlags(std::vector<BarPtr>& bars, int bar) const;
    void sanitizeTieFlags(BarList& bars, int bar) const;
    // The notation flag for a bar that receives a note tail; may switch the global notation of the
    // bar's mode on.
    BarShowNotation showNotationForContinuation(int bar);
    // The note before a rest takes it over; true when the request was handled, also when only the
    // hint (no note before it) was shown.
    bool swallowRestAt(int bar, double beat);
    // The pitch of a note placed at a staff step and beat: the cursor's forced accidental there on the
    // natural, else the chord's tone on or next to the step, else the key's pitch.
    int resolvePlacedPitch(int bar, int staffStep, double beat) const;
    // The staff step the note is drawn at in its bar (with the key, the chord at its start and its
    // forced accidental, as the sheet writes it); 0 for a rest or a note without pitch. The compass
    // cursor taken from a note stands there, so that Enter writes the pitch the sheet shows.
    int drawnStepOf(int bar, const Note& note) const;
    int clefStepOffset() const;
    // The highest step a note is entered at: 9 in the bass clef, else 8.
    int kMaxNoteStep() const;
    // Whether the bar shows in display mode B (its own mode, or the global one it inherits).
    bool barIsEffectiveModeB(int bar) const;

    // ---- The pointer on a staff
    void handleAddManualNote(int bar, Note note);
    // A rest at the beat is offered to the note before it; else the first note holding the beat goes.
    void handleRemoveManualNoteAt(int bar, double beat);
    void handleNoteTap(int bar, int noteIdx);
    void handleNoteDoubleTap(int bar, int noteIdx);
    void handleAutoNoteDoubleTap(int bar, double beat, int staffStep);
    // The one setter of the note selection; selecting clears the cursor and flashes the name.
    void setSelectedNote(std::optional<NoteRef> note);
    // A bar view reports the note under the pointer (none: no note).
    void setHoveredNote(int bar, std::optional<int> noteIdx);
    // A bar view reports whether the pointer is over its staff.
    void setStaffHovered(int bar, bool inside);
    // The pitch under the pointer while Control is held, heard through the engine's preview.
    void auditionPitch(std::optional<int> midiKey);

    // ---- Ties and slurs
    void handleToggleTieAt(int bar, double beat);
    // The note after the note: in its bar, else the first of the next bar; none at the end.
    std::optional<Note> followNoteForTie(int bar, int noteIdx) const;
    bool toggleAutoChordBowAt(int bar, double beat);
    // Shift+Enter in note-edit mode; a refusal is told in the hint pill.
    void handleBowShortcut();

    // ---- The compass (note-edit mode) and its cursor
    bool noteEditMode() const;
    void toggleNoteEditMode();
    void showKompassHint();
    std::optional<NoteRef> kompassStartAnker() const;
    std::optional<NoteRef> ersteEchteNoteIn(int bar) const;
    // The mode is on and no note was selected or placed yet: the glyph follows the pointer.
    bool zeigtKompassGlyph() const;
    void kompassCursorSetzen(std::optional<QPointF> point);
    void handleCursorMove(int dx, bool fine, int dy);
    std::vector<double> cursorStops(int bar, double grid, double barLength) const;
    std::optional<int> nextEffectiveModeBBar(int from) const;
    std::optional<int> firstEffectiveModeBBar() const;
    std::optional<CompassCursor> lastManualNoteCursor() const;
    CompassCursor advanceCursor(int bar, int staffStep, double length, double start) const;
    // Places the cursor (none removes it); a placed cursor ends the note selection and, in note-edit
    // mode, the glyph phase.
    void setCompassCursor(std::optional<CompassCursor> cursor);
    // Where step input starts without a cursor: the selected note, else the selected chord, else after
    // the song's last note or at the first bar in mode B, else the first selected bar; step 0.
    std::optional<CompassCursor> stepTimeStartCursor() const;

    // A MIDI key in step time: a note of the active value at the compass cursor (or where step input
    // starts, in the next bar in mode B), which turns note-edit mode on and moves on by that value; in
    // a triplet being entered, its next note.
    void handleStepTimeKey(int key);

    // ---- Keyboard entry
    // The Enter key: triplet entry, committing the selected note, or a note at the cursor.
    void enter();
    void handleCursorEnter();
    void handleNoteCommit();
    // Moves the selected note by staff steps and beats; `group` moves its whole triplet also for a
    // change of pitch.
    void handleNoteMove(int steps, bool group, double beats);
    // An arrow key: the selected note, else the compass cursor.
    void move(const MoveNoteIntent& intent);
    void setNoteLengthBeats(NoteRef note, bool setAsAnchor, double beats);
    void setSelectedNoteLengthBeats(double beats);
    void applyNoteValueShortcut(double beats);
    // The step keys: the next shorter (−1) or longer (+1) value.
    void stepNoteValue(int direction);
    bool noteRefGueltig(const std::optional<NoteRef>& note) const;
    void dotLastNote();
    std::optional<NoteRef> noteEndingAtCursor(const CompassCursor& cursor) const;
    // Delete and Backspace on a selected note: removes that very note; in note-edit mode the cursor
    // takes its place. True: the key was used.
    bool deleteSelectedNote();
    // Delete and Backspace with the cursor on a rest: the note before takes it over.
    bool swallowRestAtCursor();
    // Delete and Backspace that found nothing to delete at the cursor say so, and how a note goes.
    void hintNothingToDeleteAtCursor();

    // ---- Accidentals and note names
    bool cycleForcedAccidental();
    bool cycleCursorAccidental(const CompassCursor& cursor);
    std::optional<int> cursorAccFuer(int bar, int staffStep, double beat) const;
    bool isKeyBasedAccidentals() const;
    bool preferFlatAt(int bar, double beat) const;
    std::optional<std::vector<int>> tonesAt(int bar, double beat) const;
    std::optional<ChordToneLetters> lettersAt(int bar, double beat) const;
    QString noteDisplayName(int bar, const Note& note) const;
    void flashNoteName(int bar, int noteIdx);

    // ---- Triplets
    void handleCursorTupletEnter(const CompassCursor& cursor, std::optional<int> pitchOverride = std::nullopt);
    // After a triplet note went: the rest of its triplet becomes the build-up, so that the next entry
    // in the bar fills the gap.
    void scheduleTupletRefillAfterRemove(int bar, const std::vector<Note>& remaining, const Note& removed);
    // The settings or the build-up changed: a triplet whose entry was given up (the triplet value no
    // longer armed) is rolled back after the frame.
    void checkAbandonedTriplet();

private:
    const Song& song() const;
    double barLength(int bar) const;
    bool validNote(int bar, int noteIdx) const;
    // The bar list with the bar's notes replaced, its bows cleared where they no longer fit, committed
    // with one undo step.
    void commitBarNotes(int bar, std::vector<Note> notes);
    // Removes the note at the index (one undo step) and hands a triplet's gap to the build-up.
    void removeNoteAt(int bar, int noteIdx);
    // Enter or an arrow in note-edit mode with neither a selected note nor a cursor: the cursor
    // appears where step input would start, so that a melody can begin from the keyboard alone.
    bool placeCursorFromKeyboard();
    void requestFocus();
    void previewPitch(int midi);
    // The chord sounding at the beat in the bar, no-chord marks skipped; null without one.
    const ChordBar* chordAt(int bar, double beat) const;
    // Where the pitch stands on the staff for a move: spelled by the chord at the beat and the mode.
    int spelledStep(int bar, double beat, int pitch) const;
    // The moves of one selected note are one undo step: its step is the newest of the history.
    bool moveStepIsNewest() const;
    void recordMoveStep();
    void rollBackTriplet();

    MelodyPage& page_;
    NoteEntryState entry_;
    TupletBuildupController buildup_;
    bool rollbackPending_ = false;
};
