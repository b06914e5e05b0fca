#include "settings/app_settings.h"

#include "model/enum_names.h"
#include "settings/app_settings_fields.h"

#include <QHashFunctions>

#include <cmath>
#include <type_traits>

namespace {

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
    settings_fields::forEachField([&](const auto& field) {
        if (const auto& given = patch.*field.patch)
            next.*field.member = *given;
    });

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
    return settings_fields::allFields(
        [&](const auto& field) { return fieldEqual(a.*field.member, b.*field.member); });
}

size_t qHash(const AppSettings& settings, size_t seed) noexcept
{
    size_t h = seed;
    settings_fields::forEachField(
        [&](const auto& field) { h = fieldHash(settings.*field.member, h) * 31u + 0x2545f491u; });
    return h;
}
