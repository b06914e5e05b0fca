/*
 * Switches the tool on or off and notifies only when the state changes.
 */
#include "shell/text_tool_controller.h"

void TextToolController::activate()
{
    if (active_)
        return;
    active_ = true;
    notify();
}

void TextToolController::cancel()
{
    if (!active_)
        return;
    active_ = false;
    notify();
}
