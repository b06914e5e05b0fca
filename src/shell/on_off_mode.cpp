/*
 * Both directions end in toggle, the one place that flips the flag and notifies.
 */
#include "shell/on_off_mode.h"

void OnOffMode::activate()
{
    setActive(true);
}

void OnOffMode::cancel()
{
    setActive(false);
}

void OnOffMode::setActive(bool active)
{
    if (active != active_)
        toggle();
}

void OnOffMode::toggle()
{
    active_ = !active_;
    notify();
}
