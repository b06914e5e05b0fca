/*
 * Pins how German key names are picked from a key signature, turned into international spelling
 * and split into tonic and mode. The expected names are written out by hand. Names that cannot be
 * read come back unchanged from the converters, while the signature lookups and the splitter
 * answer with std::nullopt.
 */
#include "model/key_names.h"

#include <gtest/gtest.h>

#include "support/qstring_printer.h"

#include <limits>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace key_names_test {

namespace {

TEST(KeyNames, ByTheSignature)
{
    EXPECT_EQ(germanMajorKeyName(0, 0), QStringLiteral("C-Dur"));
    EXPECT_EQ(germanMinorKeyName(0, 0), QStringLiteral("a-Moll"));
    EXPECT_EQ(germanMajorKeyName(7, 0), QStringLiteral("Cis-Dur"));
    EXPECT_EQ(germanMajorKeyName(0, 7), QStringLiteral("Ces-Dur"));
    EXPECT_EQ(germanMinorKeyName(0, 7), QStringLiteral("as-Moll"));
    EXPECT_EQ(germanMinorKeyName(0, 3), QStringLiteral("c-Moll"));
    EXPECT_EQ(germanMinorKeyName(3, 0), QStringLiteral("fis-Moll"));
    EXPECT_EQ(germanMajorKeyName(3, 5), QStringLiteral("A-Dur"));  // sharps count first
    EXPECT_EQ(germanMajorKeyName(8, 0), std::nullopt);
    EXPECT_EQ(germanMinorKeyName(0, 8), std::nullopt);
    // Negative counts name no key. The smallest int is tried as well, since negating it would
    // overflow.
    EXPECT_EQ(germanMajorKeyName(-1, std::numeric_limits<int>::min()), std::nullopt);
}

TEST(KeyNames, InternationalNames)
{
    // German b is the international Bb and German h is B. The first letter may be small or
    // capital, but FIS in capitals is not recognised and passes through.
    const std::pair<const char*, const char*> tonics[] = {
        {"fis", "F#"}, {"b", "Bb"}, {"h", "B"}, {"Es", "Eb"}, {"ces", "Cb"}, {"His", "B#"},
        {"Xyz", "Xyz"}, {"", ""}, {"FIS", "FIS"},
    };
    for (const auto& [german, international] : tonics)
        EXPECT_EQ(internationalTonic(QString::fromUtf8(german)), QString::fromUtf8(international)) << german;

    // A converted name must not be converted again: H-Dur becomes B-Dur, which read as German
    // would become Bb-Dur.
    const std::pair<const char*, const char*> keys[] = {
        {"fis-Moll", "F#-Moll"}, {"B-Dur", "Bb-Dur"}, {"H-Dur", "B-Dur"}, {"es-Moll", "Eb-Moll"},
        {"Es", "Eb"},            {"Xyz-Dur", "Xyz-Dur"}, {"-Dur", "-Dur"}, {"", ""},
    };
    for (const auto& [german, international] : keys) {
        EXPECT_EQ(internationalKeyName(QString::fromUtf8(german)), QString::fromUtf8(international)) << german;
        EXPECT_EQ(keyDisplayName(QString::fromUtf8(german), true), QString::fromUtf8(international)) << german;
        EXPECT_EQ(keyDisplayName(QString::fromUtf8(german), false), QString::fromUtf8(german)) << german;
    }
}

TEST(KeyNames, SplitGermanKeyName)
{
    // The flag is true for minor. The mode is matched without regard to case, while the tonic
    // keeps the case it was given.
    EXPECT_EQ(splitGermanKeyName(QStringLiteral("Fis-Moll")), (GermanKeyName{true, QStringLiteral("Fis")}));
    EXPECT_EQ(splitGermanKeyName(QStringLiteral("a-moll")), (GermanKeyName{true, QStringLiteral("a")}));
    EXPECT_EQ(splitGermanKeyName(QStringLiteral("C-DUR")), (GermanKeyName{false, QStringLiteral("C")}));
    EXPECT_EQ(splitGermanKeyName(QStringLiteral("-Dur")), std::nullopt);
    EXPECT_EQ(splitGermanKeyName(QStringLiteral("C-major")), std::nullopt);
    EXPECT_EQ(splitGermanKeyName(QStringLiteral("C")), std::nullopt);
    EXPECT_EQ(splitGermanKeyName(QStringLiteral("C-Dur-Moll")), std::nullopt);
}

}  // namespace

}  // namespace key_names_test
