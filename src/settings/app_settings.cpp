/*
 * Gives the settings record its copying with changes, equality and hashing, and its enums their
 * text names. The first three walk one field list from settings/app_settings_fields.h, whose rows
 * pair a member of AppSettings with its member of Patch, while the fieldEqual and fieldHash
 * overloads choose the treatment by field type. The two overload sets must agree: whatever
 * fieldEqual calls equal has to hash alike. Name conversion is separate and runs from one table
 * per enum through functions generated by a macro.
 */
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

// Compares the contents through fieldEqual again, so two optionals holding NaN are equal. The
// double overload must stay above this template: lookup for a plain double sees only what is
// declared before it, and would otherwise settle on the generic == version.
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
    // NaNs can differ in their bits yet count as equal in fieldEqual, so they share one constant
    // here.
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

// Scoped enums do not convert to int by themselves, so they need their own overload; it hashes the
// enumerator's number.
template <typename E>
    requires std::is_enum_v<E>
size_t fieldHash(E v, size_t seed)
{
    return ::qHash(static_cast<int>(v), seed);
}

// An absent value hashes -1 under the plain seed, a present one hashes its content under an
// altered seed, which keeps an absent field apart from one holding a default such as false.
// Overloads for built-in content types have to be declared above this template to be found.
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
    // The pairs are hashed without the seed; it enters once here, together with the entry count.
    return ::qHash(sum, seed) ^ map.size();
}

// --- value names ------------------------------------------------------------------------------

constexpr auto kNoteStyle = enum_names::tableOf<NoteStyle>("NoteStyle", {"ovals", "bravura", "petaluma", "sebastian"});
// The list holds only text, so a name belongs to its enumerator purely by position: "rich" stands
// third because ChordVoicingStyle::rich does. Reordering the enum means reordering its table.
constexpr auto kChordVoicingStyle =
    enum_names::tableOf<ChordVoicingStyle>("ChordVoicingStyle", {"block", "smooth", "rich"});
constexpr auto kKeyboardLayout = enum_names::tableOf<KeyboardLayout>("KeyboardLayout", {"german", "us"});
constexpr auto kPrintRowDensity = enum_names::tableOf<PrintRowDensity>("PrintRowDensity", {"compact", "expanded"});
constexpr auto kLyricsFont = enum_names::tableOf<LyricsFont>("LyricsFont", {"sans", "handwritten"});
constexpr auto kAccidentalDisplayMode =
    enum_names::tableOf<AccidentalDisplayMode>("AccidentalDisplayMode", {"chordBased", "keyBased"});
constexpr auto kHalfDiminishedStyle =
    enum_names::tableOf<HalfDiminishedStyle>("HalfDiminishedStyle", {"symbol", "minorSevenFlatFive"});
constexpr auto kQvSchemeName =
    enum_names::tableOf<QvSchemeName>("QvSchemeName", {"dunkel", "dunkelRuhig", "hell", "hellRuhig"});
constexpr auto kChordColorPreset =
    enum_names::tableOf<ChordColorPreset>("ChordColorPreset", {"blaugrau", "warmSand", "sageMint"});
constexpr auto kAppStartupMode =
    enum_names::tableOf<AppStartupMode>("AppStartupMode", {"emptySheet", "startPreset", "lastProject"});
constexpr auto kStartView = enum_names::tableOf<StartView>("StartView", {"chart", "notes", "lastUsed", "ask"});
constexpr auto kMidiInputMode =
    enum_names::tableOf<MidiInputMode>("MidiInputMode", {"off", "audition", "stepTime", "record"});

}  // namespace

// Builds the three conversions of one enum. The table is found by pasting k before the enum's
// name, so NoteStyle with noteStyle uses kNoteStyle and defines noteStyleFromName. It is used
// outside the unnamed namespace because the header declares these functions for other files.
#define SETTINGS_ENUM_NAMES(Enum, lowerName)                                 \
    QString valueName(Enum value)                                            \
    {                                                                        \
        return enum_names::qNameOf(k##Enum, value);                        \
    }                                                                        \
    QString debugText(Enum value)                                            \
    {                                                                        \
        return enum_names::qDebugTextOf(k##Enum, value);                   \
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
    // Built on the first call and shared from then on, so callers may keep the reference.
    static const AppSettings instance;
    return instance;
}

// Sets both fields to their defaults instead of leaving them out of a comparison: records
// differing only in activeNoteValue, say 0.5 and 2.0, both come back with 1.0 and compare equal.
AppSettings withoutNextNote(const AppSettings& settings)
{
    AppSettings rest = settings;
    rest.activeNoteValue = AppSettings::defaults().activeNoteValue;
    rest.activeTupletRatio = AppSettings::defaults().activeTupletRatio;
    return rest;
}

// Works in three steps whose order matters: given fields are copied over, then the bookmarks are
// settled against their paths, and the clear flags come last so that they win over any value given
// in the same patch.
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
    // Uses find because operator[] would insert an entry and is not available on a const map.
    const auto it = audioLatencyByDevice.find(deviceKey);
    return it == audioLatencyByDevice.end() ? 0 : it->second;
}

// A field without a row in the field list is invisible here, and AppSettingsController::apply
// would then discard a change to it as no change.
bool operator==(const AppSettings& a, const AppSettings& b)
{
    return settings_fields::allFields(
        [&](const auto& field) { return fieldEqual(a.*field.member, b.*field.member); });
}

size_t qHash(const AppSettings& settings, size_t seed) noexcept
{
    size_t h = seed;
    // The running hash is the seed for the next field, so the result depends on which field holds
    // a value: a 5 mm top margin and a 5 mm bottom margin feed the chain at different places.
    settings_fields::forEachField(
        [&](const auto& field) { h = fieldHash(settings.*field.member, h) * 31u + 0x2545f491u; });
    return h;
}
