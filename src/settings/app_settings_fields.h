#pragma once

#include "model/bar.h"
#include "model/note_input_keys.h"
#include "model/value_ranges.h"
#include "settings/app_language.h"
#include "settings/app_settings.h"
#include "settings/app_settings_store.h"

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>

// Every field of AppSettings in one table: its name, where it sits in the record and in the record's
// patch, and how the preferences store keeps it. copyWith, equality and the hash walk every row; the
// store writes and reads the stored rows in the table's order, each under "qv." and the row's name.
// A new setting is a member of the record, one of AppSettings::Patch and one row below.
namespace settings_fields {

// --- how a field is kept in the preferences store ------------------------------------------------
// Each form is data only; what it means when read and written is spelled out once, in
// app_settings_store.cpp. A stored value that a form does not accept leaves the field at its default
// (a nullable field absent), so that nothing unusable reaches layout, print or playback.

// Not stored: the field starts every run at its default.
struct NotStored {};
// A bool, stored as one.
struct Flag {};
// A text, taken as stored (an empty text stays empty).
struct Text {};
// A text stored beside `lead` only: written when `lead` is present (an absent text as the empty
// text), removed when `lead` is absent.
struct TextBeside {
    std::optional<QString> AppSettings::*lead;
};
// A value of an enumeration, stored as its value name and read back by exact comparison.
template <typename E>
struct Named {
    std::optional<E> (*fromName)(const QString&);
};
// A finite real.
struct Real {};
// A finite real at 0 or above.
struct NotNegative {};
// A finite real above 0, then held to `range` when there is one.
struct Positive {
    std::optional<SettingRange> range{};
};
// A finite real, held to `range`.
struct Within {
    SettingRange range;
};
// A whole number that `accepts` lets through.
struct IntegerIf {
    bool (*accepts)(qint64);
};
// The latency map as JSON text (AppSettingsStore::latenzJeGeraetLesen and latencyPerDeviceText).
struct LatencyJson {};

// General MIDI programs 0..127 and 128 for the drum kit; anything else is no instrument.
constexpr bool isInstrumentPatch(qint64 patch)
{
    return patch >= 0 && patch <= VrnValueRanges::kMaxInstrumentPatch;
}

// --- the rows --------------------------------------------------------------------------------------

// The value a field holds, with the nullable fields' optional taken off: what the patch gives.
template <typename T>
struct ValueOf {
    using type = T;
};
template <typename T>
struct ValueOf<std::optional<T>> {
    using type = T;
};

template <typename T, typename Form>
struct Field {
    using Value = typename ValueOf<T>::type;
    static constexpr bool nullable = !std::is_same_v<T, Value>;
    static constexpr bool stored = !std::is_same_v<Form, NotStored>;

    std::string_view name;  // the stored key is "qv." and this name
    T AppSettings::*member;
    std::optional<Value> AppSettings::Patch::*patch;
    Form form;
};

template <typename T, typename Form>
constexpr Field<T, Form> field(std::string_view name, T AppSettings::*member,
                               std::optional<typename ValueOf<T>::type> AppSettings::Patch::*patch, Form form)
{
    return {name, member, patch, form};
}

template <typename E>
constexpr Named<E> named(std::optional<E> (*fromName)(const QString&))
{
    return {fromName};
}

// A row named as its field (the two nullable readings "showLyrics" and "startView" are spelled out).
#define SETTINGS_FIELD(name, form) field(#name, &AppSettings::name, &AppSettings::Patch::name, form)

// In the order the store writes them; the four fields that are not stored come last.
inline constexpr std::tuple kFields{
    SETTINGS_FIELD(noteStyle, named(noteStyleFromName)),
    SETTINGS_FIELD(chordVoicing, named(chordVoicingStyleFromName)),
    SETTINGS_FIELD(showNotationInModeA, Flag{}),
    SETTINGS_FIELD(showNotationInModeB, Flag{}),
    SETTINGS_FIELD(globalModus, named(songModusFromName)),
    SETTINGS_FIELD(showShortcutHints, Flag{}),
    SETTINGS_FIELD(showRepeatedHeaders, Flag{}),
    SETTINGS_FIELD(reverseTempoSwipe, Flag{}),
    SETTINGS_FIELD(languagePrompted, Flag{}),
    SETTINGS_FIELD(tutorialAtStart, Flag{}),
    SETTINGS_FIELD(askTitleOnNewSong, Flag{}),
    SETTINGS_FIELD(autoUpdateCheck, Flag{}),
    SETTINGS_FIELD(activeNoteValue, Positive{}),
    SETTINGS_FIELD(subdivisionsPerBeat, Positive{SettingRanges::subdivisionsPerBeat}),
    SETTINGS_FIELD(language, named(appLanguageFromName)),
    SETTINGS_FIELD(keyboardLayout, named(keyboardLayoutFromName)),
    SETTINGS_FIELD(slashesActive, Flag{}),
    SETTINGS_FIELD(zoomLevel, Positive{}),
    SETTINGS_FIELD(zoomFitMode, Flag{}),
    SETTINGS_FIELD(printRowDensity, named(printRowDensityFromName)),
    SETTINGS_FIELD(lyricsFontSize, Within{SettingRanges::lyricsFontSize}),
    SETTINGS_FIELD(lyricsFont, named(lyricsFontFromName)),
    field("showLyrics", &AppSettings::showLyricsRaw, &AppSettings::Patch::showLyricsRaw, Flag{}),
    SETTINGS_FIELD(titleFontSize, Within{SettingRanges::titleFontSize}),
    // A scale of 0 or below is no scale a setter ever stored: the default, not the smallest.
    SETTINGS_FIELD(topBarScale, Positive{SettingRanges::barScale}),
    SETTINGS_FIELD(songBarScale, Positive{SettingRanges::barScale}),
    SETTINGS_FIELD(printMarginTopMm, Within{SettingRanges::printMarginMm}),
    SETTINGS_FIELD(printMarginBottomMm, Within{SettingRanges::printMarginMm}),
    SETTINGS_FIELD(printMarginLeftMm, Within{SettingRanges::printMarginMm}),
    SETTINGS_FIELD(printMarginRightMm, Within{SettingRanges::printMarginMm}),
    SETTINGS_FIELD(reverbOn, Flag{}),
    SETTINGS_FIELD(reverbRoomSize, Within{SettingRanges::reverb}),
    SETTINGS_FIELD(reverbDamp, Within{SettingRanges::reverb}),
    SETTINGS_FIELD(reverbMix, Within{SettingRanges::reverb}),
    SETTINGS_FIELD(audioBufferFrames, IntegerIf{&SettingRanges::isAudioBufferFrames}),
    SETTINGS_FIELD(audioLatencyByDevice, LatencyJson{}),
    SETTINGS_FIELD(zwischenspeicherMinuten, IntegerIf{&SettingRanges::isBackupInterval}),
    SETTINGS_FIELD(accidentalDisplayMode, named(accidentalDisplayModeFromName)),
    SETTINGS_FIELD(halfDiminishedStyle, named(halfDiminishedStyleFromName)),
    SETTINGS_FIELD(useInternationalNoteNames, Flag{}),
    SETTINGS_FIELD(schemeName, named(qvSchemeNameFromName)),
    SETTINGS_FIELD(chordColorPreset, named(chordColorPresetFromName)),
    SETTINGS_FIELD(chordColorWithGradient, Flag{}),
    SETTINGS_FIELD(harmonySevenths, Flag{}),
    SETTINGS_FIELD(invertZoomDirection, Flag{}),
    SETTINGS_FIELD(instrumentPatch, IntegerIf{&isInstrumentPatch}),
    SETTINGS_FIELD(settingsDialogPosX, Real{}),
    SETTINGS_FIELD(settingsDialogPosY, Real{}),
    SETTINGS_FIELD(projectFolderPath, Text{}),
    SETTINGS_FIELD(midiDeviceId, Text{}),
    SETTINGS_FIELD(midiDeviceName, TextBeside{&AppSettings::midiDeviceId}),
    SETTINGS_FIELD(startPresetPath, Text{}),
    SETTINGS_FIELD(startPresetBookmark, Text{}),
    SETTINGS_FIELD(presetsFolderPath, Text{}),
    SETTINGS_FIELD(presetsFolderBookmark, Text{}),
    SETTINGS_FIELD(soundFontPath, Text{}),
    SETTINGS_FIELD(startupMode, named(appStartupModeFromName)),
    field("startView", &AppSettings::startViewRaw, &AppSettings::Patch::startViewRaw, named(startViewFromName)),
    SETTINGS_FIELD(metronomeOn, Flag{}),
    SETTINGS_FIELD(autoChordOn, Flag{}),
    SETTINGS_FIELD(ownNotesAudioOn, Flag{}),
    // A count-in of 0 bars is a choice of its own (no count-in); only negative values are unusable.
    SETTINGS_FIELD(countInBars, NotNegative{}),
    SETTINGS_FIELD(noteInputScheme, named(noteInputSchemeFromName)),
    SETTINGS_FIELD(syncopationSingleGlyph, Flag{}),

    SETTINGS_FIELD(defaultTempoBpm, NotStored{}),
    SETTINGS_FIELD(activeTupletRatio, NotStored{}),
    SETTINGS_FIELD(showTitleAndComposerInPrint, NotStored{}),
    SETTINGS_FIELD(showManualNotesHint, NotStored{}),
};

#undef SETTINGS_FIELD

// Calls fn(row) for every row, in the table's order.
template <typename Fn>
constexpr void forEachField(Fn&& fn)
{
    std::apply([&fn](const auto&... row) { (fn(row), ...); }, kFields);
}

// Whether fn(row) holds for every row; asks no further row once one does not.
template <typename Fn>
constexpr bool allFields(Fn&& fn)
{
    return std::apply([&fn](const auto&... row) { return (fn(row) && ...); }, kFields);
}

// A field of the record without its row would be left out of copyWith, equality, the hash and the
// store without a word: the rows are counted against the number of the record's fields written here,
// which whoever adds a field to AppSettings raises with its row.
inline constexpr size_t kFieldCount = std::tuple_size_v<decltype(kFields)>;
static_assert(kFieldCount == 68, "AppSettings has 68 fields: one row each");

// No name twice: two rows under one key would overwrite each other's stored value.
consteval bool namesAreUnique()
{
    std::string_view names[kFieldCount];
    size_t count = 0;
    forEachField([&](const auto& row) { names[count++] = row.name; });
    for (size_t i = 0; i < count; ++i)
        for (size_t j = i + 1; j < count; ++j)
            if (names[i] == names[j])
                return false;
    return true;
}
static_assert(namesAreUnique(), "two rows with one name");

}  // namespace settings_fields
