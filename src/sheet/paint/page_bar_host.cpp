/*
 * Gathers what the page holds in several places, such as selection, note entry, chord editing and
 * endings, into one view state for the sheet. It is built from an empty state on each call, so
 * whatever is not set here keeps its default. The page is only read for this; the one call that
 * changes it passes a staff hover on.
 */
#include "sheet/paint/page_bar_host.h"

#include "shell/note_edit_mode_controller.h"
#include "sheet/state/bar_view_port.h"
#include "sheet/state/page_state_members.h"
#include "sheet/state/song_form_ops.h"
#include "sheet/state/tuplet_buildup.h"

void PageBarHost::onStaffHoverChanged(int bar, bool inside) { page_.setStaffHovered(bar, inside); }

// Facts of the tab come in beside the page: the clipboard and chord-notes mode. The provisional
// ending is told by count: with 2 pairs in the song and 3 in effect the third is taken, while
// equal counts leave it unset.
SheetViewState sheetViewStateOf(const BarViewPort& page, TabViewFacts tab)
{
    const SheetSelection& sel = page.selection();
    const NoteEntryState& notes = page.noteEntry();
    SheetViewState v;
    // Chord references become plain pairs of bar and chord, here and for the chords being edited.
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
        v.compassCursorAccidental = page.cursorAccFuer(c->bar, c->step, c->beat);
    const NoteEditModeController* noteEdit = page.noteEditModeController();
    // A page without a controller counts as not being in note edit mode.
    v.noteEditMode = noteEdit != nullptr && noteEdit->active();
    v.compassCursorShown = notes.compassCursorShown;
    v.noteNameFlash = notes.noteNameFlash;
    // The buildup's state is taken only while it is active; otherwise the field stays empty.
    if (const TupletBuildupController& buildup = page.tupletBuildup(); buildup.isActive())
        v.tupletBuildup = buildup.state();
    v.cutMode = page.cutMode();
    v.clipboardFilled = tab.clipboardFilled;
    v.chordNotesMode = tab.chordNotesMode;
    v.voicings = page.chordVoicings();
    // Holds the address of the page's own preview and not a copy, so this view state must not be
    // read for it once the page has cleared that preview.
    v.resizePreview = page.chordEdit().resizePreview ? &*page.chordEdit().resizePreview : nullptr;
    v.selectedFreeText = sel.selectedFreeTextId;
    // Hovering counts only while the text tool is active, whereas the selected and the edited text
    // are passed on in any mode.
    if (page.textToolActive())
        v.hoveredFreeText = page.freeText().hoveredFreeTextId;
    v.editingFreeText = page.freeText().editingFreeTextId;
    for (const FreeTextAnchor& a : page.buildFreeTextAnchors())
        v.freeTextAnchors.emplace_back(a.barTopLeft, a.boxAnchor);
    v.selectedVolta = sel.selectedVolta;
    v.rejectedVolta = page.placing().rejectedVolta;
    v.hoveredVolta = page.placing().hoveredVolta;
    if (const std::optional<VoltaPreview> preview = page.voltaPreviewSpan())
        v.voltaPreview = VoltaPreviewSpan{preview->first, preview->last, preview->ending};
    // The pairs in effect are the song's, and after them the first ending placed so far.
    if (std::vector<VoltaPair> pairs = page.effectiveVoltaPairs(); pairs.size() > page.song().voltaPairs.size())
        v.provisionalVolta = std::move(pairs.back());
    return v;
}
