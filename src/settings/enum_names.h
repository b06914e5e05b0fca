#pragma once

// Value-name tables of the settings enumerations. An enumeration is stored by its bare value name
// and read back by exact, case-sensitive comparison; a name that is not in the table reads as absent.

#include <QLatin1StringView>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>

namespace settings_enum {

template <typename E, size_t N>
QString nameOf(const std::array<const char*, N>& table, E value)
{
    const auto index = static_cast<size_t>(value);
    return index < N ? QString::fromLatin1(table[index]) : QStringLiteral("?");
}

template <typename E, size_t N>
QString debugTextOf(const char* enumName, const std::array<const char*, N>& table, E value)
{
    return QLatin1StringView(enumName) + QLatin1Char('.') + nameOf(table, value);
}

template <typename E, size_t N>
std::optional<E> fromName(const std::array<const char*, N>& table, const QString& name)
{
    for (size_t i = 0; i < N; ++i) {
        if (name == QLatin1StringView(table[i]))
            return static_cast<E>(i);
    }
    return std::nullopt;
}

}  // namespace settings_enum
