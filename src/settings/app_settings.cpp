#include "settings/app_settings.h"

#include "model/enum_names.h"

#include <QHashFunctions>

#include <cmath>
#include <type_traits>

// Every field of AppSettings, in declaration order. Equality, hash and copyWith walk this list, so a
// field added to the record must be added here (the static_assert below counts them).
#define APP_SETTINGS_FIELDS(X)                                                                            \
    X(noteStyle) X(chordVoicing) X(showNotationInModeA) X(showNotationInModeB) X(defaultTempoBpm)         \
    X(instrumentPatch) X(metronomeOn) X(autoChordOn) X(ownNotesAudioOn) X(countInBars) X(globalModus)     \
    X(showShortcutHints) X(languagePrompted) X(tutorialAtStart) X(askTitleOnNewSong) X(autoUpdateCheck)   \
    X(activeNoteValue) X(activeTupletRatio) X(subdivisionsPerBeat) X(zoomLevel) X(zoomFitMode)           \
    X(language) X(keyboardLayout) X(showTitleAndComposerInPrint) X(showManualNotesHint)                   \
    X(reverseTempoSwipe) X(showRepeatedHeaders) X(slashesActive) X(printRowDensity)                       \
    X(accidentalDisplayMode) X(halfDiminishedStyle) X(useInternationalNoteNames) X(schemeName)            \
    X(chordColorPreset) X(chordColorWithGradient) X(harmonySevenths) X(invertZoomDirection)               \
    X(settingsDialogPosX) X(settingsDialogPosY) X(projectFolderPath) X(midiDeviceId) X(midiDeviceName)    \
    X(startPresetPath) X(startPresetBookmark) X(presetsFolderPath) X(presetsFolderBookmark)               \
    X(startupMode) X(startViewRaw) X(noteInputScheme) X(syncopationSingleGlyph) X(lyricsFontSize)         \
    X(lyricsFont) X(showLyricsRaw) X(titleFontSize) X(topBarScale) X(songBarScale) X(printMarginTopMm)    \
    X(printMarginBottomMm) X(printMarginLeftMm) X(printMarginRightMm) X(reverbOn) X(reverbRoomSize)       \
    X(reverbDamp) X(reverbMix) X(audioBufferFrames) X(audioLatencyByDevice) X(zwischenspeicherMinuten)      \
    X(soundFontPath)

namespace {

#define COUNT_FIELD(name) +1
constexpr int kFieldCount = 0 APP_SETTINGS_FIELDS(COUNT_FIELD);
#undef COUNT_FIELD
static_assert(kFieldCount == 68, "AppSettings has 68 fields");

// --- equality ---------------------------------------------------------------------------------

bool fieldEqual(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

template <typename T>
bool fieldEqual(const T& a, const T& b)
{
    return a == b;
}

template <typename T>
bool fieldEqual(const std::optional<T>& a, const std::optional<T>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || fieldEqual(*a, *b);
}

// --- hash -------------------------------------------------------------------------------------

size_t fieldHash(double v, size_t seed)
{
    if (std::isnan(v))
        return ::qHash(quint64(0x7ff8000000000000ull), seed);
    return ::qHash(v == 0.0 ? 0.0 : v, seed);  // +0 and -0 are equal, so they hash alike
}

size_t fieldHash(const QString& v, size_t seed)
{
    return ::qHash(v, seed);
}

size_t fieldHash(bool v, size_t seed)
{
    return ::qHash(v ? 1u : 0u, seed);
}

size_t fieldHash(int v, size_t seed)
{
    return ::qHash(v, seed);
}

template <typename E>
    requires std::is_enum_v<E>
size_t fieldHash(E v, size_t seed)
{
    return ::qHash(static_cast<int>(v), seed);
}

template <typename T>
size_t fieldHash(const std::optional<T>& v, size_t seed)
{
    return v ? fieldHash(*v, seed ^ 0x9e3779b9u) : ::qHash(-1, seed);
}

// Order-independent: a sum of the hashes of the (key, value) pairs.
size_t fieldHash(const LatencyMap& map, size_t seed)
{
    size_t sum = 0;
    for (const auto& [key, ms] : map)
        sum += ::qHashMulti(0, key, ms);
    return ::qHash(sum, seed) ^ map.size();
}

// --- value names ------------------------------------------------------------------------------

using namespace std::string_view_literals;

constexpr std::array kNoteStyle{"ovals"sv, "bravura"sv, "petaluma"sv, "sebastian"sv};
constexpr std::array kChordVoicingStyle{"block"sv, "smooth"sv, "rich"sv};
constexpr std::array kKeyboardLayout{"german"sv, "us"sv};
constexpr std::array kPrintRowDensity{"compact"sv, "expanded"sv};
constexpr std::array kLyricsFont{"sans"sv, "handwritten"sv};
constexpr std::array kAccidentalDisplayMode{"chordBased"sv, "keyBased"sv};
constexpr std::array kHalfDiminishedStyle{"symbol"sv, "minorSevenFlatFive"sv};
constexpr std::array kQvSchemeName{"dunkel"sv, "dunkelRuhig"sv, "hell"sv, "hellRuhig"sv};
constexpr std::array kChordColorPreset{"blaugrau"sv, "warmSand"sv, "sageMint"sv};
constexpr std::array kAppStartupMode{"emptySheet"sv, "startPreset"sv, "lastProject"sv};
constexpr std::array kStartView{"chart"sv, "notes"sv, "lastUsed"sv, "ask"sv};
constexpr std::array kMidiInputMode{"off"sv, "audition"sv, "stepTime"sv, "record"sv};

}  // namespace

#define SETTINGS_ENUM_NAMES(Enum, lowerName)                                 \
    QString valueName(Enum value)                                            \
    {                                                                        \
        return enum_names::qNameOf(k##Enum, value);                        \
    }                                                                        \
    QString debugText(Enum value)                                            \
    {                                                                        \
        return enum_names::qDebugTextOf(#Enum, k##Enum, value);            \
    }                                                                        \
    std::optional<Enum> lowerName##FromName(const QString& name)             \
    {                                                                        \
        return enum_names::fromQName<Enum>(k##Enum, name);                 \
    }

SETTINGS_ENUM_NAMES(NoteStyle, noteStyle)
SETTINGS_ENUM_NAMES(ChordVoicingStyle, chordVoicingStyle)
SETTINGS_ENUM_NAMES(KeyboardLayout, keyboardLayout)
SETTINGS_ENUM_NAMES(PrintRowDensity, printRowDensity)
SETTINGS_ENUM_NAMES(LyricsFont, lyricsFont)
SETTINGS_ENUM_NAMES(AccidentalDisplayMode, accidentalDisplayMode)
SETTINGS_ENUM_NAMES(HalfDiminishedStyle, halfDiminishedStyle)
SETTINGS_ENUM_NAMES(QvSchemeName, qvSchemeName)
SETTINGS_ENUM_NAMES(ChordColorPreset, chordColorPreset)
SETTINGS_ENUM_NAMES(AppStartupMode, appStartupMode)
SETTINGS_ENUM_NAMES(StartView, startView)
SETTINGS_ENUM_NAMES(MidiInputMode, midiInputMode)

#undef SETTINGS_ENUM_NAMES

const AppSettings& AppSettings::defaults()
{
    static const AppSettings instance;
    return instance;
}

AppSettings withoutNextNote(const AppSettings& settings)
{
    AppSettings rest = settings;
    rest.activeNoteValue = AppSettings::defaults().activeNoteValue;
    rest.activeTupletRatio = AppSettings::defaults().activeTupletRatio;
    return rest;
}

AppSettings AppSettings::copyWith(const Patch& patch) const
{
    AppSettings next = *this;
#define COPY_FIELD(name)     \
    if (patch.name)          \
        next.name = *patch.name;
    APP_SETTINGS_FIELDS(COPY_FIELD)
#undef COPY_FIELD

    // A bookmark belongs to its path: it survives only a copy that touches neither.
    if (!patch.startPresetPath && !patch.startPresetBookmark)
        next.startPresetBookmark = startPresetBookmark;
    else
        next.startPresetBookmark = patch.startPresetBookmark;
    if (!patch.presetsFolderPath && !patch.presetsFolderBookmark)
        next.presetsFolderBookmark = presetsFolderBookmark;
    else
        next.presetsFolderBookmark = patch.presetsFolderBookmark;

    if (patch.clearProjectFolder)
        next.projectFolderPath.reset();
    if (patch.clearMidiDevice) {
        next.midiDeviceId.reset();
        next.midiDeviceName.reset();
    }
    if (patch.clearStartPreset) {
        next.startPresetPath.reset();
        next.startPresetBookmark.reset();
    }
    if (patch.clearPresetsFolder) {
        next.presetsFolderPath.reset();
        next.presetsFolderBookmark.reset();
    }
    if (patch.clearSoundFont)
        next.soundFontPath.reset();
    return next;
}

int AppSettings::latencyMsFor(const QString& deviceKey) const
{
    const auto it = audioLatencyByDevice.find(deviceKey);
    return it == audioLatencyByDevice.end() ? 0 : it->second;
}

bool operator==(const AppSettings& a, const AppSettings& b)
{
#define EQUAL_FIELD(name)                   \
    if (!fieldEqual(a.name, b.name))        \
        return false;
    APP_SETTINGS_FIELDS(EQUAL_FIELD)
#undef EQUAL_FIELD
    return true;
}

size_t qHash(const AppSettings& settings, size_t seed) noexcept
{
    size_t h = seed;
#define HASH_FIELD(name) h = fieldHash(settings.name, h) * 31u + 0x2545f491u;
    APP_SETTINGS_FIELDS(HASH_FIELD)
#undef HASH_FIELD
    return h;
}
