#include "sheet/paint/page_bar_host.h"

#include "shell/note_edit_mode_controller.h"
#include "sheet/state/page_sheet.h"
#include "sheet/state/song_form_ops.h"
#include "sheet/state/tuplet_buildup.h"

void PageBarHost::onStaffHoverChanged(int bar, bool inside) { page_.melody().setStaffHovered(bar, inside); }

SheetViewState sheetViewStateOf(const PageSheetState& page, TabViewFacts tab)
{
    const SheetSelection& sel = page.selection();
    const NoteEntryState& notes = page.noteEntry();
    SheetViewState v;
    for (const ChordRef& c : sel.selectedChords.items())
        v.selectedChords.insert({c.bar, c.chord});
    for (const ChordRef& c : page.chordEdit().editingChords)
        v.editingChords.insert({c.bar, c.chord});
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
    v.clipboardFilled = tab.clipboardFilled;
    v.chordNotesMode = tab.chordNotesMode;
    v.voicings = page.chordVoicings();
    v.resizePreview = page.chordEdit().resizePreview ? &*page.chordEdit().resizePreview : nullptr;
    v.selectedFreeText = sel.selectedFreeTextId;
    if (page.textToolActive())
        v.hoveredFreeText = page.freeText().hoveredFreeTextId;
    v.editingFreeText = page.freeText().editingFreeTextId;
    for (const FreeTextAnchor& a : page.freeTextOps().buildFreeTextAnchors())
        v.freeTextAnchors.emplace_back(a.barTopLeft, a.boxAnchor);
    v.selectedVolta = sel.selectedVolta;
    v.rejectedVolta = page.placing().rejectedVolta;
    v.hoveredVolta = page.placing().hoveredVolta;
    if (const std::optional<VoltaPreview> preview = page.songForm().voltaPreviewSpan())
        v.voltaPreview = VoltaPreviewSpan{preview->first, preview->last, preview->ending};
    // The pairs in effect are the song's, and after them the first ending placed so far.
    if (std::vector<VoltaPair> pairs = page.songForm().effectiveVoltaPairs(); pairs.size() > page.song().voltaPairs.size())
        v.provisionalVolta = std::move(pairs.back());
    return v;
}
