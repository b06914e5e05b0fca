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

void UndoRedoBus::setAvailability(bool canUndo, bool canRedo)
{
    if (canUndo == canUndo_ && canRedo == canRedo_)
        return;
    canUndo_ = canUndo;
    canRedo_ = canRedo;
    notify();
}

std::optional<UndoRedoRequest> UndoRedoBus::take()
{
    const auto r = request_;
    consume();
    return r;
}
