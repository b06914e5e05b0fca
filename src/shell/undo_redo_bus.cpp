/*
 * Holds a single undo or redo request, where a later one replaces an earlier, and publishes
 * availability through the same notification.
 */
#include "shell/undo_redo_bus.h"

void UndoRedoBus::requestUndo()
{
    endOpenEdits();
    request_ = UndoRedoRequest::undo;
    notify();
}

void UndoRedoBus::requestRedo()
{
    endOpenEdits();
    request_ = UndoRedoRequest::redo;
    notify();
}

void UndoRedoBus::setAvailability(UndoAvailability availability)
{
    if (availability.canUndo == canUndo_ && availability.canRedo == canRedo_)
        return;
    canUndo_ = availability.canUndo;
    canRedo_ = availability.canRedo;
    notify();
}

std::optional<UndoRedoRequest> UndoRedoBus::take()
{
    // Copied first, because consume() empties the slot; with nothing pending the result is empty.
    const auto r = request_;
    consume();
    return r;
}
