#pragma once

#include <QString>

#include <algorithm>
#include <optional>

// Songs store their key under its German name: tonic, "-", then "Dur" or "Moll", minor tonics in
// lower case ("C-Dur", "fis-Moll"). These functions name keys by signature and turn German tonics
// into international ones ("fis" → "F#", "B" → "Bb", "H" → "B").

// A key signature has at most seven sharps or seven flats.
inline constexpr int kMaxKeySigAccidentals = 7;
// A count of a signature's sharps or flats as a staff can show it.
inline int keySigCount(int signs) { return std::clamp(signs, 0, kMaxKeySigAccidentals); }

// The German name of the major / minor key with this signature (sharps when sharps > 0, else
// flats); absent outside 7 flats to 7 sharps.
std::optional<QString> germanMajorKeyName(int sharps, int flats);
std::optional<QString> germanMinorKeyName(int sharps, int flats);

// The international tonic of a German tonic name (first letter compared in upper case);
// a name outside the table comes back unchanged.
QString internationalTonic(const QString& germanTonic);
// The key name with its tonic (the text before the first "-") made international; unchanged
// when the tonic is not a German tonic name.
QString internationalKeyName(const QString& germanKeyName);
// internationalKeyName when `international` is true, else the name unchanged.
QString keyDisplayName(const QString& germanKeyName, bool international);

struct GermanKeyName {
    bool minor = false;
    QString tonic;  // as written

    friend bool operator==(const GermanKeyName&, const GermanKeyName&) = default;
};

// "Fis-Moll" → (minor, "Fis"); absent unless a non-empty tonic is followed by "-Dur" or "-Moll"
// (any letter case).
std::optional<GermanKeyName> splitGermanKeyName(const QString& germanKeyName);
