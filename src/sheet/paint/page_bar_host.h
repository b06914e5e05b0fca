#pragma once

#include "sheet/paint/bar_host.h"
#include "sheet/paint/bar_memo.h"

class PageSheetState;

// The page's side of the bar elements: a bar's gestures and edits reach the page's state with the
// bar's index as the bar's place reports it at the moment of the call. What the state cannot do
// yet is left to the default (nothing happens).
class PageBarHost : public BarHost {
public:
    explicit PageBarHost(PageSheetState& page) : page_(page) {}

    void onUpdateBar(int bar, const BarPtr& changed) override;
    void onSelectionRequest(int bar, int chord, SelectionMode mode) override;
    void onClearSelection() override;
    void onChordResizing(bool resizing) override;
    void onChordEditingChanged(int bar, int chord, bool editing) override;
    void onAddManualNote(int bar, const Note& note) override;
    void onRemoveManualNoteAt(int bar, double beat) override;
    void onToggleTieAt(int bar, double beat) override;
    void onNoteTap(int bar, int noteIndex) override;
    void onNoteDoubleTap(int bar, int noteIndex) override;
    void onAutoNoteDoubleTap(int bar, double beat, int staffStep) override;
    void onPreviewPitch(std::optional<int> midiKey) override;
    void onStaffHoverChanged(int bar, bool inside) override;
    void onHoverNoteChanged(int bar, std::optional<int> noteIndex) override;
    void onChordTab(int bar, int chord, bool backwards) override;
    void onChordArrow(int bar, int chord, bool backwards) override;
    void onChordVerticalArrow(int bar, int chord, bool up) override;
    void onChordPreExtensionCycle(int bar, int chord) override;
    void onChordPreExtensionChange(int bar, int chord, double fraction) override;
    void onChordSplit(int bar, int chord, double beat) override;
    void onChordResizeCrossBar(int bar, int chord, double length) override;
    void onChordAction(int bar, int chord, ChordAction action) override;
    void onPasteIntoSlot(int bar, double start, double length) override;
    void onMarkerSelect(int bar, MarkerKind kind) override;
    void onMarkerContextMenu(int bar, MarkerKind kind, QPointF position) override;
    void onMarkerDragStart(int bar, MarkerKind kind) override;
    void onMarkerDragUpdate(int bar, MarkerKind kind, QPointF delta) override;
    void onMarkerDragEnd(int bar, MarkerKind kind) override;

private:
    PageSheetState& page_;
};

// What the bars show of the page's state besides the song: selections, note entry and tools.
// `chordNotesMode` and `clipboardFilled` come from the tab and the shared clipboard.
SheetViewState sheetViewStateOf(const PageSheetState& page, bool chordNotesMode, bool clipboardFilled);
