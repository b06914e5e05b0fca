#pragma once

#include "settings/app_settings.h"
#include "settings/preferences_store.h"

#include <QString>
#include <QStringList>

#include <optional>

// Keeps AppSettings in the preferences store, one key per stored field: "qv." and the field's name,
// except "qv.showLyrics" and "qv.startView" for the two nullable readings. 63 of the 67 fields are
// stored; defaultTempoBpm, activeTupletRatio, showTitleAndComposerInPrint and showManualNotesHint
// start every run at their defaults.
//
// Loading reads every key once and never fails: a missing key, a name that is no value of its
// enumeration, a number outside its set or a value of the wrong type gives the default. Values are
// made safe where they enter, so that nothing unusable reaches layout or playback.
class AppSettingsStore {
public:
    explicit AppSettingsStore(PreferencesStore& store) : store_(store) {}

    AppSettings load() const;

    // Writes the complete set (absent nullable fields remove their keys), so the stored state is that
    // of the record saved, whatever was stored before. A write that does not land is logged; the
    // next save writes the full set again. Returns whether the writes landed.
    bool save(const AppSettings& settings) const;

    // The reader of "qv.audioLatencyByDevice": a JSON object from device key to whole milliseconds.
    // Missing, empty or broken text, or JSON that is no object, gives the empty map; entries whose
    // value is no number are skipped, the rest rounded (halves away from zero), clamped to 0..1000
    // and kept when above 0.
    static LatencyMap latenzJeGeraetLesen(const std::optional<QString>& text);
    // The stored form of the map: compact JSON, "{}" for the empty map.
    static QString latenzJeGeraetText(const LatencyMap& map);

    // The 63 keys, in the order they are written.
    static const QStringList& keys();

private:
    PreferencesStore& store_;
};
