#pragma once

#include "settings/preferences_store.h"

#include <QString>

#include <vector>

class QvStrings;

// Which build's what's-new list the user has seen, under "qv.whatsNewSeenBuild".
class WhatsNewStore {
public:
    static inline const QString key = QStringLiteral("qv.whatsNewSeenBuild");

    WhatsNewStore(PreferencesStore& store, int runningBuild) : store_(store), build_(runningBuild) {}

    // Whether the list is to show at start: never without items; with a stored build, when it is
    // older than the running one; without one, the fallback; never when the stored value cannot be
    // read. Writes nothing: the build is recorded once the start has got as far as the list (see
    // recordSeen), so that quitting before then does not lose it.
    bool checkAtStart(bool hasItems, bool fallback);
    // The running build has been dealt with: shown, or passed over for good (also when it has no
    // items). Stores the running build wherever another one is stored, older or newer.
    void recordSeen();

private:
    PreferencesStore& store_;
    int build_;
};

// One version's changes in the what's-new list.
struct WhatsNewSection {
    QString version;
    std::vector<QString> items;
};

// The list for the running version: its own changes first (a section even when it has none), then
// those of the earlier versions it carries along, each only when it has items.
std::vector<WhatsNewSection> whatsNewSections(const QvStrings& strings, const QString& runningVersion);
