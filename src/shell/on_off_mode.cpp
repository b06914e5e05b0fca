#include "shell/on_off_mode.h"

void OnOffMode::activate()
{
    if (active_)
        return;
    active_ = true;
    notify();
}

void OnOffMode::cancel()
{
    if (!active_)
        return;
    active_ = false;
    notify();
}

void OnOffMode::flip()
{
    active_ = !active_;
    notify();
}
