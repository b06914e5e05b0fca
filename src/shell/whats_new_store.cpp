#include "shell/whats_new_store.h"

bool WhatsNewStore::checkAtStart(bool hasItems, bool fallback)
{
    if (!hasItems)
        return false;
    const auto seen = store_.getInt(key);
    if (!seen)
        return fallback;
    return *seen < build_;
}

void WhatsNewStore::recordSeen()
{
    const auto seen = store_.getInt(key);
    if (seen && *seen >= build_)
        return;
    store_.setValue(key, build_);
    store_.flush();
}
