#include "shell/whats_new_store.h"

bool WhatsNewStore::checkAtStart(bool hasItems, bool fallback)
{
    if (!hasItems)
        return false;
    const QVariant stored = store_.value(key);
    if (!stored.isValid())
        return fallback;
    // A value that does not read as a build counts as a store that failed: nothing is shown.
    const auto seen = preferences_value::toInt(stored);
    return seen && *seen < build_;
}

void WhatsNewStore::recordSeen()
{
    const auto seen = store_.getInt(key);
    if (seen && *seen == build_)
        return;
    // Also lowered after an older build was installed, so that the next update shows its list again.
    store_.setValue(key, build_);
    store_.flush();
}
