#pragma once

#include "shell/tab_request_bus.h"

#include <optional>

enum class UndoRedoRequest { undo, redo };

// Whether the sheet's history has a step to undo and one to redo.
struct UndoAvailability {
    bool canUndo = false;
    bool canRedo = false;
};

// Undo and redo requests to a tab's sheet, and whether either is possible, which the sheet publishes
// after every change of its undo stacks.
class UndoRedoBus : public TabRequestBus {
public:
    std::optional<UndoRedoRequest> request() const { return request_; }
    bool canUndo() const { return canUndo_; }
    bool canRedo() const { return canRedo_; }

    void requestUndo();
    void requestRedo();
    // Notifies when either value changed.
    void setAvailability(UndoAvailability availability);

    void consume() { request_.reset(); }
    // The pending request, consumed.
    std::optional<UndoRedoRequest> take();

private:
    std::optional<UndoRedoRequest> request_;
    bool canUndo_ = false;
    bool canRedo_ = false;
};
