#pragma once

#include "model/value_ranges.h"
#include "settings/app_settings.h"
#include "settings/preferences_store.h"

#include <QString>
#include <QStringList>

#include <optional>

// A real setting kept within a range: clamped to min … max and, with steps, rounded to the nearest
// step (halves away from zero) as "value × steps per unit, rounded, ÷ steps per unit".
struct SettingRange {
    double min = 0.0;
    double max = 0.0;
    int stepsPerUnit = 0;  // 0: any value in the range

    double apply(double value) const;
};

// What the settings controller's setters let through and what loading makes of a stored value: one
// table for both, so that no stored value reaches layout, print or the synthesizer that no setter
// could have made.
struct SettingRanges {
    static constexpr SettingRange lyricsFontSize{10.0, 28.0};
    static constexpr SettingRange titleFontSize{18.0, 72.0};
    static constexpr SettingRange printMarginMm{0.0, 40.0};
    // Room size, damping and wet mix of the reverb: the synthesizer takes 0 to 1.
    static constexpr SettingRange reverb{0.0, 1.0};
    // Tool bar scales: steps of 0.05 from 1.0. The window lowers a scale to what it has room for; the
    // upper end only keeps a stored value finite.
    static constexpr SettingRange barScale{1.0, 20.0, 20};
    static constexpr SettingRange defaultTempoBpm{VrnValueRanges::kMinTempoBpm, VrnValueRanges::kMaxTempoBpm};
    static constexpr SettingRange latencyMs{0.0, 1000.0};
    // The entry grid, from a whole note (1/4 per beat) to sixteenths (4 per beat): the compass cursor
    // walks a bar in its steps.
    static constexpr SettingRange subdivisionsPerBeat{VrnValueRanges::kMinSubdivisionsPerBeat,
                                                       VrnValueRanges::kMaxSubdivisionsPerBeat};

    static bool isAudioBufferFrames(qint64 frames);  // 256, 512, 1024 or 2048
    static bool isBackupInterval(qint64 minutes);    // 1, 2, 5, 10, or 0 for off
};

// Keeps AppSettings in the preferences store, one key per stored field: "qv." and the field's name,
// except "qv.showLyrics" and "qv.startView" for the two nullable readings. Which fields are stored,
// in which form and what loading accepts of each is the table of settings/app_settings_fields.h;
// defaultTempoBpm, activeTupletRatio, showTitleAndComposerInPrint and showManualNotesHint are not
// stored and start every run at their defaults.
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
    static QString latencyPerDeviceText(const LatencyMap& map);

private:
    PreferencesStore& store_;
};
