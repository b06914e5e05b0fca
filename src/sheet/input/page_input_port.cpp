/*
 * Passes the calls of the sheet's pointer and key models on to the page's gesture interface.
 * Control goes one way, from a model through this adapter into the page, and answers such as the
 * song or the resize flag come straight back. Nothing is cached here and indexes are not checked,
 * so a bar or chord index goes on exactly as the model gave it.
 */
#include "sheet/input/page_input_port.h"

#include "sheet/state/page_state_members.h"
#include "sheet/state/sheet_gesture_port.h"

const Song& PageInputPort::song() const { return page_.song(); }

void PageInputPort::updateBar(int bar, const BarPtr& changed)
{
    // A null bar is dropped here, so a model that could not build a replacement leaves the song as
    // it is.
    if (changed)
        page_.updateBar(bar, changed);
}

void PageInputPort::selectChord(int bar, int chord, SelectionMode mode)
{
    page_.handleSelectionRequest(bar, chord, mode);
}

void PageInputPort::clearSelection() { page_.clearSelection(); }

void PageInputPort::chordResizing(bool resizing) { page_.setChordResizing(resizing); }

// Read from the page's chord edit state at each call, so it also covers a resize that another
// model started. `PreExtensionDrag::release` asks it before it writes a fraction.
bool PageInputPort::chordResizeRunning() const { return page_.chordEdit().chordResizing; }

void PageInputPort::chordEditingChanged(int bar, int chord, bool editing)
{
    page_.onChordEditingChanged(bar, chord, editing);
}

void PageInputPort::chordTab(int bar, int chord, bool backwards) { page_.handleChordTab(bar, chord, backwards); }

void PageInputPort::chordArrow(int bar, int chord, bool backwards)
{
    page_.handleChordArrow(bar, chord, backwards);
}

void PageInputPort::chordVerticalArrow(int bar, int chord, bool up)
{
    page_.handleChordVerticalArrow(bar, chord, up);
}

void PageInputPort::chordPreExtensionCycle(int bar, int chord)
{
    page_.handleChordPreExtensionCycle(bar, chord);
}

void PageInputPort::chordPreExtensionChange(int bar, int chord, double fraction)
{
    page_.handleChordPreExtensionChange(bar, chord, fraction);
}

void PageInputPort::chordSplit(int bar, int chord, double beat) { page_.handleChordSplit(bar, chord, beat); }

void PageInputPort::chordResizeCrossBar(int bar, int chord, double length)
{
    page_.handleChordResizeCrossBar(bar, chord, length);
}

void PageInputPort::chordAction(int bar, int chord, ChordAction action)
{
    page_.handleChordAction(bar, chord, action);
}

void PageInputPort::addManualNote(int bar, const Note& note) { page_.handleAddManualNote(bar, note); }

void PageInputPort::removeManualNoteAt(int bar, double beat) { page_.handleRemoveManualNoteAt(bar, beat); }

void PageInputPort::toggleTieAt(int bar, double beat) { page_.handleToggleTieAt(bar, beat); }

void PageInputPort::noteTap(int bar, int noteIndex) { page_.handleNoteTap(bar, noteIndex); }

void PageInputPort::noteDoubleTap(int bar, int noteIndex) { page_.handleNoteDoubleTap(bar, noteIndex); }

void PageInputPort::autoNoteDoubleTap(int bar, double beat, int staffStep)
{
    page_.handleAutoNoteDoubleTap(bar, beat, staffStep);
}

// An empty note index is passed on as well; it is how a model can say that no note of the bar is
// hovered.
void PageInputPort::hoverNoteChanged(int bar, std::optional<int> noteIndex)
{
    page_.setHoveredNote(bar, noteIndex);
}

void PageInputPort::previewPitch(std::optional<int> midiKey) { page_.auditionPitch(midiKey); }

// The page takes a selected marker as one reference, so bar and kind are joined here; the other
// marker calls pass them separately.
void PageInputPort::markerSelect(int bar, MarkerKind kind) { page_.setSelectedMarker(MarkerRef{bar, kind}); }

void PageInputPort::markerContextMenu(int bar, MarkerKind kind, QPointF global)
{
    page_.showMarkerContextMenu(bar, kind, global);
}

void PageInputPort::markerDragStart(int bar, MarkerKind kind) { page_.handleMarkerDragStart(bar, kind); }

// `delta` goes through unchanged, with no adding up here, so model and page have to agree on what
// it is measured from.
void PageInputPort::markerDragUpdate(int bar, MarkerKind kind, QPointF delta)
{
    page_.handleMarkerDragUpdate(bar, kind, delta);
}

void PageInputPort::markerDragEnd(int bar, MarkerKind kind) { page_.handleMarkerDragEnd(bar, kind); }
