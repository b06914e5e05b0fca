#pragma once

// Value-name tables of enumerations and the lookups over them, shared by the song records, the
// song file and the settings. An enumeration is stored by its bare value name and read back by exact,
// case-sensitive comparison; a name that is not in the table reads as absent.

#include <QLatin1StringView>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace enum_names {

using namespace std::string_view_literals;

inline constexpr std::array kBowToNext{"none"sv, "tie"sv, "slur"sv};
inline constexpr std::array kFreeTextSize{"small"sv, "medium"sv, "large"sv};
inline constexpr std::array kChordAction{"cut"sv,
                                         "copy"sv,
                                         "paste"sv,
                                         "delete"sv,
                                         "hideAndMakeTextblock"sv,
                                         "toggleOwnNotes"sv,
                                         "clearManualNotes"sv,
                                         "setModeAWithNotes"sv,
                                         "setModeAWithoutNotes"sv,
                                         "setModeBWithNotes"sv,
                                         "setModeBWithoutNotes"sv,
                                         "setModeBWithTriad"sv,
                                         "setModeBWithSlashes"sv,
                                         "resetModeToGlobal"sv};
inline constexpr std::array kSelectionMode{"single"sv, "toggle"sv, "extend"sv};
inline constexpr std::array kSongModus{"modeA"sv, "modeB"sv};
inline constexpr std::array kAutoChordNotesMode{"none"sv, "root"sv, "triad"sv};
inline constexpr std::array kBarModus{"inheritFromGlobal"sv, "modeA"sv, "modeB"sv};
inline constexpr std::array kBarShowNotation{"inheritFromGlobal"sv, "on"sv, "off"sv};
inline constexpr std::array kBarSlashes{"inheritFromGlobal"sv, "on"sv, "off"sv};
inline constexpr std::array kBarline{"normal"sv,      "finalThin"sv, "doubleBarline"sv, "finalDouble"sv,
                                     "repeatStart"sv, "repeatEnd"sv, "repeatBoth"sv};
inline constexpr std::array kJumpInstruction{"dc"sv,       "dcAlFine"sv, "dcAlCoda"sv, "ds"sv,
                                             "dsAlFine"sv, "dsAlCoda"sv, "toCoda"sv};
inline constexpr std::array kSectionLabelSize{"small"sv, "medium"sv, "large"sv};
inline constexpr std::array kSongFeel{"none"sv, "swing"sv, "straight"sv};
inline constexpr std::array kClef{"violin"sv, "bass"sv};
inline constexpr std::array kChordStyle{"balken"sv, "slashFree"sv, "slashRhythmic"sv};

template <typename E, size_t N>
std::string_view nameOf(const std::array<std::string_view, N>& table, E value)
{
    const auto index = static_cast<size_t>(value);
    return index < N ? table[index] : std::string_view("?");
}

template <typename E, size_t N>
QString qNameOf(const std::array<std::string_view, N>& table, E value)
{
    const std::string_view name = nameOf(table, value);
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

template <typename E, size_t N>
QString qDebugTextOf(const char* enumName, const std::array<std::string_view, N>& table, E value)
{
    return QLatin1StringView(enumName) + QLatin1Char('.') + qNameOf(table, value);
}

template <typename E, size_t N>
std::optional<E> fromName(const std::array<std::string_view, N>& table, std::string_view name)
{
    for (size_t i = 0; i < N; ++i) {
        if (table[i] == name) {
            return static_cast<E>(i);
        }
    }
    return std::nullopt;
}

template <typename E, size_t N>
std::optional<E> fromQName(const std::array<std::string_view, N>& table, const QString& name)
{
    for (size_t i = 0; i < N; ++i) {
        if (name == QLatin1StringView(table[i].data(), static_cast<qsizetype>(table[i].size()))) {
            return static_cast<E>(i);
        }
    }
    return std::nullopt;
}

}  // namespace enum_names
