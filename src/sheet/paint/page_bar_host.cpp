#include "sheet/paint/page_bar_host.h"

#include "shell/note_edit_mode_controller.h"
#include "sheet/state/page_sheet.h"
#include "sheet/state/tuplet_buildup.h"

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

void PageBarHost::onAddManualNote(int bar, const Note& note) { page_.melody().handleAddManualNote(bar, note); }

void PageBarHost::onRemoveManualNoteAt(int bar, double beat) { page_.melody().handleRemoveManualNoteAt(bar, beat); }

void PageBarHost::onToggleTieAt(int bar, double beat) { page_.melody().handleToggleTieAt(bar, beat); }

void PageBarHost::onNoteTap(int bar, int noteIndex) { page_.melody().handleNoteTap(bar, noteIndex); }

void PageBarHost::onNoteDoubleTap(int bar, int noteIndex) { page_.melody().handleNoteDoubleTap(bar, noteIndex); }

void PageBarHost::onAutoNoteDoubleTap(int bar, double beat, int staffStep)
{
    page_.melody().handleAutoNoteDoubleTap(bar, beat, staffStep);
}

void PageBarHost::onPreviewPitch(std::optional<int> midiKey) { page_.melody().auditionPitch(midiKey); }

void PageBarHost::onStaffHoverChanged(int bar, bool inside) { page_.melody().setStaffHovered(bar, inside); }

void PageBarHost::onHoverNoteChanged(int bar, std::optional<int> noteIndex)
{
    page_.melody().setHoveredNote(bar, noteIndex);
}

void PageBarHost::onChordTab(int bar, int chord, bool backwards) { page_.chordNotes().handleChordTab(bar, chord, backwards); }

void PageBarHost::onChordArrow(int bar, int chord, bool backwards)
{
    page_.chordNotes().handleChordArrow(bar, chord, backwards);
}

void PageBarHost::onChordVerticalArrow(int bar, int chord, bool up)
{
    page_.chordNotes().handleChordVerticalArrow(bar, chord, up);
}

void PageBarHost::onChordPreExtensionCycle(int bar, int chord) { page_.chordNotes().handleChordPreExtensionCycle(bar, chord); }

void PageBarHost::onChordPreExtensionChange(int bar, int chord, double fraction)
{
    page_.chordNotes().handleChordPreExtensionChange(bar, chord, fraction);
}

void PageBarHost::onChordSplit(int bar, int chord, double beat) { page_.chordNotes().handleChordSplit(bar, chord, beat); }

void PageBarHost::onChordResizeCrossBar(int bar, int chord, double length)
{
    page_.chordNotes().handleChordResizeCrossBar(bar, chord, length);
}

void PageBarHost::onChordAction(int bar, int chord, ChordAction action)
{
    page_.chordNotes().handleChordAction(bar, chord, action);
}

void PageBarHost::onPasteIntoSlot(int bar, double start, double length)
{
    page_.barEdit().pasteIntoSlot(bar, start, length);
}

void PageBarHost::onMarkerSelect(int bar, MarkerKind kind) { page_.songForm().setSelectedMarker(MarkerRef{bar, kind}); }

void PageBarHost::onMarkerContextMenu(int bar, MarkerKind kind, QPointF position)
{
    page_.showMarkerContextMenu(bar, kind, position);
}

void PageBarHost::onMarkerDragStart(int bar, MarkerKind kind) { page_.songForm().handleMarkerDragStart(bar, kind); }

void PageBarHost::onMarkerDragUpdate(int bar, MarkerKind kind, QPointF delta)
{
    page_.songForm().handleMarkerDragUpdate(bar, kind, delta);
}

void PageBarHost::onMarkerDragEnd(int bar, MarkerKind kind) { page_.songForm().handleMarkerDragEnd(bar, kind); }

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
    // The accidental chosen for the cursor shows only while the cursor stands where it was chosen.
    if (const std::optional<CompassCursor>& c = notes.compassCursor)
        v.compassCursorAccidental = page.melody().cursorAccFuer(c->bar, c->step, c->beat);
    const NoteEditModeController* noteEdit = page.widget().noteEditModeController;
    v.noteEditMode = noteEdit != nullptr && noteEdit->active();
    v.compassCursorShown = notes.compassCursorShown;
    v.noteNameFlash = notes.noteNameFlash;
    if (const TupletBuildupController& buildup = page.melody().tupletBuildup(); buildup.isActive())
        v.tupletBuildup = buildup.state();
    v.cutMode = page.cutMode();
    v.clipboardFilled = clipboardFilled;
    v.chordNotesMode = chordNotesMode;
    v.voicings = page.chordVoicings();
    v.resizePreview = page.chordEdit().resizePreview ? &*page.chordEdit().resizePreview : nullptr;
    v.selectedFreeText = sel.selectedFreeTextId;
    if (page.textToolActive())
        v.hoveredFreeText = page.freeText().hoveredFreeTextId;
    v.editingFreeText = page.freeText().editingFreeTextId;
    for (const FreeTextAnchor& a : page.freeTextOps().buildFreeTextAnchors())
        v.freeTextAnchors.emplace_back(a.barTopLeft, a.boxAnchor);
    return v;
}
