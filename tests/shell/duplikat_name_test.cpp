/*
 * Checks how duplikatName finds a name for a copy. It removes a trailing suffix, numbered or not,
 * from the source name, then takes the first free name of the series: the plain suffix, then 2, 3
 * and so on.
 */
#include "shell/duplikat_name.h"

#include <gtest/gtest.h>

#include "support/qstring_printer.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace duplikat_name_test {

TEST(DuplikatName, ContinuesTheSeriesOfTheNameWithoutItsSuffix)
{
    struct Row {
        const char* what;
        // No name and a blank name behave alike: the result is the suffix alone, with no blank in
        // front.
        std::optional<QString> name;
        // Only names listed here count as taken, so "Lied (Duplikat 4)" with just "Lied" listed
        // yields "Lied (Duplikat)".
        QStringList existing;
        // The first candidate uses the suffix as given, but a numbered one is put in parentheses:
        // with "copy", "Song copy" is followed by "Song (copy 2)".
        QString suffix;
        QString expected;
    };
    const QString dup = QStringLiteral("(Duplicate)");
    // The gap row shows the whole path: "Blues (Duplicate 3)" is cut to "Blues", "Blues
    // (Duplicate)" is taken, number 2 is free and wins although 3 exists.
    const Row rows[] = {
        {"first copy", QStringLiteral("Blues"), {QStringLiteral("Blues")}, dup, QStringLiteral("Blues (Duplicate)")},
        {"first copy taken", QStringLiteral("A"), {QStringLiteral("A"), QStringLiteral("A (Duplicate)")}, dup,
         QStringLiteral("A (Duplicate 2)")},
        {"copy of a numbered copy continues its series", QStringLiteral("Blues (Duplicate 2)"),
         {QStringLiteral("Blues"), QStringLiteral("Blues (Duplicate)"), QStringLiteral("Blues (Duplicate 2)")}, dup,
         QStringLiteral("Blues (Duplicate 3)")},
        {"a free gap is taken", QStringLiteral("Blues (Duplicate 3)"),
         {QStringLiteral("Blues (Duplicate)"), QStringLiteral("Blues (Duplicate 3)")}, dup,
         QStringLiteral("Blues (Duplicate 2)")},
        {"no name", std::nullopt, {}, dup, QStringLiteral("(Duplicate)")},
        {"blank name, first taken", QStringLiteral("   "), {QStringLiteral("(Duplicate)")}, dup,
         QStringLiteral("(Duplicate 2)")},
        {"taken names compared trimmed", QStringLiteral("X"), {QStringLiteral("  X (Duplicate) ")}, dup,
         QStringLiteral("X (Duplicate 2)")},
        {"suffix of another case stays", QStringLiteral("Song (duplicate)"), {}, dup,
         QStringLiteral("Song (duplicate) (Duplicate)")},
        {"a number needs a blank before it", QStringLiteral("Song (Duplicate2)"), {}, dup,
         QStringLiteral("Song (Duplicate2) (Duplicate)")},
        {"only a trailing suffix is removed", QStringLiteral("(Duplicate) Song"), {}, dup,
         QStringLiteral("(Duplicate) Song (Duplicate)")},
        {"German suffix", QStringLiteral("Lied (Duplikat 4)"), {QStringLiteral("Lied")}, QStringLiteral("(Duplikat)"),
         QStringLiteral("Lied (Duplikat)")},
        // The core is taken literally: its dot matches only a dot.
        {"core taken literally", QStringLiteral("Song (DupX)"), {}, QStringLiteral("(Dup.)"),
         QStringLiteral("Song (DupX) (Dup.)")},
        {"suffix without parentheses", QStringLiteral("Song"), {QStringLiteral("Song copy")}, QStringLiteral("copy"),
         QStringLiteral("Song (copy 2)")},
    };
    for (const Row& row : rows)
        EXPECT_EQ(duplikatName(row.name, row.existing, row.suffix), row.expected) << row.what;
}

}  // namespace duplikat_name_test
