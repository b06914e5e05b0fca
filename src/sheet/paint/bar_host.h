#pragma once

#include "model/bar.h"
#include "model/chord_bar.h"
#include "model/marker_kind.h"
#include "sheet/engrave/note_row_layout.h"

#include <QPointF>

#include <optional>
#include <vector>

class BarElement;

// What a bar reaches of the page: every gesture of a bar and every changed bar goes through here,
// always with the bar's index in the song at the moment of the call. The page implements it; a
// bar never changes the song itself. Nothing happens for what a page does not override.
class BarHost {
public:
    virtual ~BarHost() = default;

    virtual void onUpdateBar(int /*bar*/, const BarPtr& /*changed*/) {}
    virtual void onRegisterBar(int /*bar*/, const BarElement* /*element*/) {}
    virtual void onUnregisterBar(int /*bar*/, const BarElement* /*element*/) {}
    virtual void onAddManualNote(int /*bar*/, const Note& /*note*/) {}
    virtual void onRemoveManualNoteAt(int /*bar*/, double /*beat*/) {}
    virtual void onToggleTieAt(int /*bar*/, double /*beat*/) {}
    virtual void onNoteTap(int /*bar*/, int /*noteIndex*/) {}
    virtual void onNoteDoubleTap(int /*bar*/, int /*noteIndex*/) {}
    virtual void onAutoNoteDoubleTap(int /*bar*/, double /*beat*/, int /*staffStep*/) {}
    virtual void onStaffHoverChanged(int /*bar*/, bool /*inside*/) {}
    virtual void onHoverNoteChanged(int /*bar*/, std::optional<int> /*noteIndex*/) {}
    virtual void onPreviewPitch(std::optional<int> /*midiKey*/) {}
    virtual void onBeatAnchors(int /*bar*/, const std::vector<BeatAnchor>& /*anchors*/) {}
    virtual void onMarkerSelect(int /*bar*/, MarkerKind /*kind*/) {}
    virtual void onMarkerContextMenu(int /*bar*/, MarkerKind /*kind*/, QPointF /*position*/) {}
    virtual void onMarkerDragStart(int /*bar*/, MarkerKind /*kind*/) {}
    virtual void onMarkerDragUpdate(int /*bar*/, MarkerKind /*kind*/, QPointF /*delta*/) {}
    virtual void onMarkerDragEnd(int /*bar*/, MarkerKind /*kind*/) {}
    virtual void onChordTab(int /*bar*/, int /*chord*/, bool /*backwards*/) {}
    virtual void onChordArrow(int /*bar*/, int /*chord*/, bool /*backwards*/) {}
    virtual void onChordVerticalArrow(int /*bar*/, int /*chord*/, bool /*up*/) {}
    virtual void onChordPreExtensionCycle(int /*bar*/, int /*chord*/) {}
    virtual void onChordPreExtensionChange(int /*bar*/, int /*chord*/, double /*fraction*/) {}
    virtual void onChordResizing(bool /*resizing*/) {}
    virtual void onChordSplit(int /*bar*/, int /*chord*/, double /*beat*/) {}
    // A chord's length dragged across bars, for a chord of this bar or another.
    virtual void onChordResizeCrossBar(int /*bar*/, int /*chord*/, double /*length*/) {}
    virtual void onSelectionRequest(int /*bar*/, int /*chord*/, SelectionMode /*mode*/) {}
    virtual void onClearSelection() {}
    virtual void onChordAction(int /*bar*/, int /*chord*/, ChordAction /*action*/) {}
    virtual void onPasteIntoSlot(int /*bar*/, double /*start*/, double /*length*/) {}
    virtual void onRegisterChord(int /*bar*/, int /*chord*/, const void* /*view*/) {}
    virtual void onUnregisterChord(int /*bar*/, int /*chord*/, const void* /*view*/) {}
    virtual void onChordEditingChanged(int /*bar*/, int /*chord*/, bool /*editing*/) {}
};
