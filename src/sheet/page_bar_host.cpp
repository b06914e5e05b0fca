/*
 * Passes what a bar reports on to the page, and in the other direction condenses the page's state
 * into one view state. The callbacks keep nothing of their own: each is a single call on page_.
 * sheetViewStateOf gathers selection, note entry and chord editing into a fresh SheetViewState,
 * while the chord notes mode and the clipboard flag come from its caller.
 */
#include "sheet/page_bar_host.h"

#include "shell/note_edit_mode_controller.h"
#include "sheet/page_sheet.h"

void PageBarHost::onUpdateBar(int bar, const BarPtr& changed) { page_.updateBar(bar, changed); }

void PageBarHost::onSelectionRequest(int bar, int chord, SelectionMode mode)
{
    page_.handleSelectionRequest(bar, chord, mode);
}

void PageBarHost::onClearSelection() { page_.clearSelection(); }

void PageBarHost::onChordResizing(bool resizing) { page_.setChordResizing(resizing); }

void PageBarHost::onChordEditingChanged(int bar, int chord, bool editing)
{
    page_.onChordEditingChanged(bar, chord, editing);
}

SheetViewState sheetViewStateOf(const PageSheetState& page, bool chordNotesMode, bool clipboardFilled)
{
    const SheetSelection& sel = page.selection();
    const NoteEntryState& notes = page.noteEntry();
    SheetViewState v;
    for (const ChordRef& c : sel.selectedChords.items())
        v.selectedChords.insert({c.bar, c.chord});
    v.selectedBars = sel.selectedBars;
    if (sel.selectedMarker)
        v.selectedMarker = SelectedMarker{sel.selectedMarker->barIdx, sel.selectedMarker->kind};
    v.selectedBarline = sel.selectedBarline;
    v.selectedRepeatBarlines = sel.selectedRepeatBarlines;
    if (sel.selectedNote)
        v.selectedNote = SelectedNote{sel.selectedNote->bar, sel.selectedNote->noteIdx};
    v.selectedNoteMoved = notes.noteMoved;
    v.compassCursor = notes.compassCursor;
    if (notes.cursorAccidental)
        v.compassCursorAccidental = notes.cursorAccidental->accidental;
    const NoteEditModeController* noteEdit = page.widget().noteEditModeController;
    // A page without a controller counts as not in note edit mode.
    v.noteEditMode = noteEdit != nullptr && noteEdit->active();
    v.compassCursorShown = notes.compassCursorShown;
    v.noteNameFlash = notes.noteNameFlash;
    v.cutMode = page.cutMode();
    v.clipboardFilled = clipboardFilled;
    v.chordNotesMode = chordNotesMode;
    // Points at the page's own preview instead of copying it, so the result must not outlive that
    // preview; null means there is none.
    v.resizePreview = page.chordEdit().resizePreview ? &*page.chordEdit().resizePreview : nullptr;
    return v;
}
