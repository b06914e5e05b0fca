/*
 * Ends the tab's open editors, or does nothing while none are attached.
 */
#include "shell/tab_request_bus.h"

#include "shell/in_place_edits.h"

void TabRequestBus::endOpenEdits()
{
    if (edits_)
        edits_->endAll();
}
