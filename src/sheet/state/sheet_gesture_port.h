#pragma once

#include "base/pending.h"
#include "model/bar.h"
#include "model/chord_bar.h"
#include "model/marker_kind.h"
#include "model/note.h"
#include "model/song.h"
#include "sheet/state/sheet_selection.h"

#include <QPointF>

#include <optional>

struct ChordEditState;

// The gestures on the bars that the page decides (the chord rows, the staves, the marker glyphs),
// in the page's own words: what the input's adapter (`PageInputPort`, which serves the pointer and
// key models' `SheetInputPort`) hands on. `PageSheetState` serves it, handing each gesture to the
// part that decides it.
class SheetGesturePort {
public:
    virtual ~SheetGesturePort() = default;

    virtual const Song& song() const = 0;
    virtual void updateBar(int index, BarPtr bar) = 0;

    // ---- The chord rows
    virtual void handleSelectionRequest(int bar, int chord, SelectionMode mode) = 0;
    virtual void clearSelection() = 0;
    virtual void setChordResizing(bool resizing) = 0;
    virtual const ChordEditState& chordEdit() const = 0;
    virtual void onChordEditingChanged(int bar, int chord, bool editing) = 0;
    virtual void handleChordTab(int bar, int chord, bool backwards) = 0;
    virtual void handleChordArrow(int bar, int chord, bool backwards) = 0;
    virtual void handleChordVerticalArrow(int bar, int chord, bool up) = 0;
    virtual void handleChordPreExtensionCycle(int bar, int chord) = 0;
    virtual void handleChordPreExtensionChange(int bar, int chord, double fraction) = 0;
    virtual void handleChordSplit(int bar, int chord, double beat) = 0;
    virtual void handleChordResizeCrossBar(int bar, int chord, double length) = 0;
    virtual void handleChordAction(int bar, int chord, ChordAction action) = 0;

    // ---- The staves
    virtual void handleAddManualNote(int bar, Note note) = 0;
    virtual void handleRemoveManualNoteAt(int bar, double beat) = 0;
    virtual void handleToggleTieAt(int bar, double beat) = 0;
    virtual void handleNoteTap(int bar, int noteIdx) = 0;
    virtual void handleNoteDoubleTap(int bar, int noteIdx) = 0;
    virtual void handleAutoNoteDoubleTap(int bar, double beat, int staffStep) = 0;
    virtual void setHoveredNote(int bar, std::optional<int> noteIdx) = 0;
    virtual void auditionPitch(std::optional<int> midiKey) = 0;

    // ---- The marker glyphs
    virtual void setSelectedMarker(std::optional<MarkerRef> ref) = 0;
    virtual Pending<Done> showMarkerContextMenu(int bar, MarkerKind kind, QPointF global) = 0;
    virtual void handleMarkerDragStart(int bar, MarkerKind kind) = 0;
    virtual void handleMarkerDragUpdate(int bar, MarkerKind kind, QPointF delta) = 0;
    virtual void handleMarkerDragEnd(int bar, MarkerKind kind) = 0;
};
