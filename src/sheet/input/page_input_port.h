/*
 * Declares the adapter that lets the sheet's input models work on the page through
 * `SheetInputPort` alone. A model holds the base interface, and its virtual calls land here and go
 * on to the `SheetGesturePort` given at construction. The adapter has no state beyond that
 * reference.
 */
#pragma once

#include "sheet/input/sheet_input_port.h"

// A forward declaration is enough for a reference member; the full type is needed only where the
// calls are made.
class SheetGesturePort;

// The page's state as the sheet's pointer and key models reach it: each call handed to the page's
// gesture of the same meaning.
class PageInputPort : public SheetInputPort {
public:
    explicit PageInputPort(SheetGesturePort& page) : page_(page) {}

    const Song& song() const override;
    void updateBar(int bar, const BarPtr& changed) override;

    void selectChord(int bar, int chord, SelectionMode mode) override;
    void clearSelection() override;
    // Most base methods have empty defaults, so `override` matters: a signature that drifts from
    // the base fails to compile instead of leaving the gesture silently without effect.
    void chordResizing(bool resizing) override;
    bool chordResizeRunning() const override;
    void chordEditingChanged(int bar, int chord, bool editing) override;
    void chordTab(int bar, int chord, bool backwards) override;
    void chordArrow(int bar, int chord, bool backwards) override;
    void chordVerticalArrow(int bar, int chord, bool up) override;
    void chordPreExtensionCycle(int bar, int chord) override;
    void chordPreExtensionChange(int bar, int chord, double fraction) override;
    void chordSplit(int bar, int chord, double beat) override;
    void chordResizeCrossBar(int bar, int chord, double length) override;
    void chordAction(int bar, int chord, ChordAction action) override;

    void addManualNote(int bar, const Note& note) override;
    void removeManualNoteAt(int bar, double beat) override;
    void toggleTieAt(int bar, double beat) override;
    void noteTap(int bar, int noteIndex) override;
    void noteDoubleTap(int bar, int noteIndex) override;
    void autoNoteDoubleTap(int bar, double beat, int staffStep) override;
    void hoverNoteChanged(int bar, std::optional<int> noteIndex) override;
    void previewPitch(std::optional<int> midiKey) override;

    void markerSelect(int bar, MarkerKind kind) override;
    void markerContextMenu(int bar, MarkerKind kind, QPointF global) override;
    void markerDragStart(int bar, MarkerKind kind) override;
    void markerDragUpdate(int bar, MarkerKind kind, QPointF delta) override;
    void markerDragEnd(int bar, MarkerKind kind) override;

private:
    // Not owned: the page has to outlive this adapter.
    SheetGesturePort& page_;
};
