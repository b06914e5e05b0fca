#pragma once

#include "model/bar.h"
#include "model/chord_bar.h"
#include "model/marker_kind.h"
#include "model/note.h"

#include <QPointF>

#include <optional>

struct Song;

// What the pointer and key models of the sheet ask of the page's state: the song as it stands, a
// finished bar to replace one of the song's, and the gestures the state decides itself. Every call
// names the bar by its index in the song at the moment of the call. The page's state answers in the
// program (`PageInputPort`); tests hand the models a fake, for which nothing happens on what it does
// not override.
class SheetInputPort {
public:
    virtual ~SheetInputPort() = default;

    virtual const Song& song() const = 0;
    // `changed` is built from the song's own bar, with its notes: it replaces the bar as it is.
    virtual void updateBar(int bar, const BarPtr& changed) = 0;

    // The chord rows.
    virtual void selectChord(int /*bar*/, int /*chord*/, SelectionMode /*mode*/) {}
    virtual void clearSelection() {}
    virtual void chordResizing(bool /*resizing*/) {}
    // A chord's length or anticipation drag runs: a tail dragged meanwhile writes nothing.
    virtual bool chordResizeRunning() const { return false; }
    virtual void chordEditingChanged(int /*bar*/, int /*chord*/, bool /*editing*/) {}
    virtual void chordTab(int /*bar*/, int /*chord*/, bool /*backwards*/) {}
    virtual void chordArrow(int /*bar*/, int /*chord*/, bool /*backwards*/) {}
    virtual void chordVerticalArrow(int /*bar*/, int /*chord*/, bool /*up*/) {}
    virtual void chordPreExtensionCycle(int /*bar*/, int /*chord*/) {}
    virtual void chordPreExtensionChange(int /*bar*/, int /*chord*/, double /*fraction*/) {}
    virtual void chordSplit(int /*bar*/, int /*chord*/, double /*beat*/) {}
    // A chord's length dragged past the end of its bar.
    virtual void chordResizeCrossBar(int /*bar*/, int /*chord*/, double /*length*/) {}
    virtual void chordAction(int /*bar*/, int /*chord*/, ChordAction /*action*/) {}

    // The staves.
    virtual void addManualNote(int /*bar*/, const Note& /*note*/) {}
    virtual void removeManualNoteAt(int /*bar*/, double /*beat*/) {}
    virtual void toggleTieAt(int /*bar*/, double /*beat*/) {}
    // Selects the note in note-edit mode; nothing otherwise.
    virtual void noteTap(int /*bar*/, int /*noteIndex*/) {}
    virtual void noteDoubleTap(int /*bar*/, int /*noteIndex*/) {}
    virtual void autoNoteDoubleTap(int /*bar*/, double /*beat*/, int /*staffStep*/) {}
    virtual void hoverNoteChanged(int /*bar*/, std::optional<int> /*noteIndex*/) {}
    virtual void previewPitch(std::optional<int> /*midiKey*/) {}

    // The marker glyphs.
    virtual void markerSelect(int /*bar*/, MarkerKind /*kind*/) {}
    virtual void markerContextMenu(int /*bar*/, MarkerKind /*kind*/, QPointF /*global*/) {}
    virtual void markerDragStart(int /*bar*/, MarkerKind /*kind*/) {}
    virtual void markerDragUpdate(int /*bar*/, MarkerKind /*kind*/, QPointF /*delta*/) {}
    virtual void markerDragEnd(int /*bar*/, MarkerKind /*kind*/) {}
};
