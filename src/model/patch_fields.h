#pragma once

#include <optional>

// A copy's patch sets only the fields it names.
template <typename T>
void take(T& field, const std::optional<T>& value)
{
    if (value) {
        field = *value;
    }
}

// An optional field can also be cleared by the patch.
template <typename T>
void takeOptional(std::optional<T>& field, const std::optional<T>& value, bool clear)
{
    if (clear) {
        field.reset();
    } else if (value) {
        field = value;
    }
}
