#include "shell/whats_new_store.h"

#include "i18n/qv_strings.h"

#include <QMap>
#include <QStringList>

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

std::vector<WhatsNewSection> whatsNewSections(const QvStrings& strings, const QString& runningVersion)
{
    // The versions whose changes a version shows after its own.
    static const QMap<QString, QStringList> earlier{{QStringLiteral("2.0.9"), {QStringLiteral("2.0.8")}}};
    std::vector<WhatsNewSection> sections{{runningVersion, strings.whatsNewItems(runningVersion)}};
    for (const QString& version : earlier.value(runningVersion)) {
        std::vector<QString> items = strings.whatsNewItems(version);
        if (!items.empty())
            sections.push_back({version, std::move(items)});
    }
    return sections;
}
