#pragma once

#include "settings/preferences_store.h"

#include <QMap>

// An in-memory preferences store for tests. It counts reads and writes per key, and a test can make
// flush() fail to stand for a store whose writes do not land.
class FakePreferencesStore : public PreferencesStore {
public:
    QVariant value(const QString& key) override
    {
        ++reads[key];
        return values.value(key);
    }

    void setValue(const QString& key, const QVariant& value) override
    {
        ++writes[key];
        values.insert(key, value);
    }

    void remove(const QString& key) override
    {
        ++removals[key];
        values.remove(key);
    }

    bool flush(QString* error = nullptr) override
    {
        ++flushes;
        if (failFlush) {
            if (error)
                *error = QStringLiteral("Testspeicher verweigert das Schreiben");
            return false;
        }
        return true;
    }

    void resetCounters()
    {
        reads.clear();
        writes.clear();
        removals.clear();
        flushes = 0;
    }

    QMap<QString, QVariant> values;
    QMap<QString, int> reads;
    QMap<QString, int> writes;
    QMap<QString, int> removals;
    int flushes = 0;
    bool failFlush = false;
};
