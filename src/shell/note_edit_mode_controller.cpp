/*
 * Switches the mode on and off, telling listeners only when the state has really changed.
 */
#include "shell/note_edit_mode_controller.h"

void NoteEditModeController::activate()
{
    if (active_)
        return;
    active_ = true;
    notify();
}

void NoteEditModeController::cancel()
{
    if (!active_)
        return;
    active_ = false;
    notify();
}

void NoteEditModeController::toggle()
{
    active_ = !active_;
    notify();
}
