#pragma once

#include "support/qstring_printer.h"

#include <QString>
#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>

// One stored name of an enumeration, written out literally: the name a file or the preferences hold
// for that value. Tables of these rows check both directions on their own, so two names swapped in
// the program's table fail here instead of reading every file the wrong way round.
template <typename E>
struct NameRow {
    E value;
    const char* name;
};

// Every row, in declaration order: the value writes its name, and the name reads back the value.
template <typename E, size_t N, typename Reader>
void expectStoredNames(const char* enumName, const NameRow<E> (&rows)[N], Reader fromName)
{
    for (size_t i = 0; i < N; ++i) {
        const NameRow<E>& row = rows[i];
        const QString name = QString::fromLatin1(row.name);
        EXPECT_EQ(static_cast<size_t>(row.value), i) << enumName << ": rows out of declaration order";
        EXPECT_EQ(valueName(row.value), name) << enumName;
        const std::optional<E> read = fromName(name);
        EXPECT_EQ(read, std::optional<E>(row.value))
            << enumName << " reading " << row.name << " gave " << (read ? int(*read) : -1) << " ("
            << (read ? valueName(*read).toStdString() : std::string("nothing")) << "), expected "
            << static_cast<int>(row.value);
    }
}

// Names that must read as no value at all (wrong case, a prefix, blanks, the empty text).
template <typename E, typename Reader>
void expectRejectedNames(const char* enumName, std::initializer_list<const char*> names, Reader fromName)
{
    for (const char* name : names)
        EXPECT_FALSE(fromName(QString::fromLatin1(name)).has_value()) << enumName << " reading \"" << name << '"';
}
