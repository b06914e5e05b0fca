/*
 * Names keys from their signature and swaps German tonics for international ones by way of fixed
 * tables. A signature becomes an index into the major or minor list, while both tonic conversions
 * go through lookupTonic, a scan of the name pairs. A name without a match there comes back as it
 * was. Convert a name once: "H" gives "B", and a second pass would turn that into "Bb".
 */
#include "model/key_names.h"

#include <array>

namespace {

struct TonicName {
    const char* german;
    const char* international;
};

constexpr std::array<TonicName, 21> kTonics = {{
    {"Ces", "Cb"}, {"C", "C"},   {"Cis", "C#"}, {"Des", "Db"}, {"D", "D"},   {"Dis", "D#"}, {"Es", "Eb"},
    {"E", "E"},    {"Eis", "E#"}, {"Fes", "Fb"}, {"F", "F"},   {"Fis", "F#"}, {"Ges", "Gb"}, {"G", "G"},
    {"Gis", "G#"}, {"As", "Ab"},  {"A", "A"},   {"Ais", "A#"}, {"B", "Bb"},  {"H", "B"},   {"His", "B#"},
}};

// Index 0 is seven flats, 7 no signature, 14 seven sharps.
constexpr std::array<const char*, 15> kMajorNames = {"Ces-Dur", "Ges-Dur", "Des-Dur", "As-Dur", "Es-Dur",
                                                     "B-Dur",   "F-Dur",   "C-Dur",   "G-Dur",  "D-Dur",
                                                     "A-Dur",   "E-Dur",   "H-Dur",   "Fis-Dur", "Cis-Dur"};
constexpr std::array<const char*, 15> kMinorNames = {"as-Moll", "es-Moll", "b-Moll",   "f-Moll",   "c-Moll",
                                                     "g-Moll",  "d-Moll",  "a-Moll",   "e-Moll",   "h-Moll",
                                                     "fis-Moll", "cis-Moll", "gis-Moll", "dis-Moll", "ais-Moll"};

std::optional<QString> nameBySignature(const std::array<const char*, 15>& names, int sharps, int flats)
{
    // Sharps win when both counts are given. The wide type keeps the negation from overflowing for
    // the smallest int. With 0 sharps and 3 flats the key is -3, hence index 4: "Es-Dur" or
    // "c-Moll".
    const long long key = sharps > 0 ? sharps : -static_cast<long long>(flats);
    if (key < -7 || key > 7)
        return std::nullopt;
    return QString::fromLatin1(names[size_t(key + 7)]);
}

QString withFirstUpper(QStringView text)
{
    if (text.isEmpty())
        return QString();
    QString s = text.toString();
    if (!s[0].isSurrogate())
        s[0] = s[0].toUpper();
    return s;
}

std::optional<QString> lookupTonic(QStringView germanTonic)
{
    // Only the first letter is adapted: "fis" finds "Fis", but "FIS" finds nothing.
    const QString key = withFirstUpper(germanTonic);
    for (const TonicName& t : kTonics) {
        if (key == QLatin1StringView(t.german))
            return QString::fromLatin1(t.international);
    }
    return std::nullopt;
}

}  // namespace

std::optional<QString> germanMajorKeyName(int sharps, int flats) { return nameBySignature(kMajorNames, sharps, flats); }

std::optional<QString> germanMinorKeyName(int sharps, int flats) { return nameBySignature(kMinorNames, sharps, flats); }

QString internationalTonic(const QString& germanTonic)
{
    if (germanTonic.isEmpty())
        return germanTonic;
    return lookupTonic(germanTonic).value_or(germanTonic);
}

QString internationalKeyName(const QString& germanKeyName)
{
    const qsizetype dash = germanKeyName.indexOf(u'-');
    const QStringView tonic = dash < 0 ? QStringView(germanKeyName) : QStringView(germanKeyName).first(dash);
    // The tail keeps its dash and the mode stays German: "fis-Moll" splits into "fis" and "-Moll"
    // and becomes "F#-Moll". Without a dash the whole text is the tonic.
    const QStringView tail = dash < 0 ? QStringView() : QStringView(germanKeyName).sliced(dash);
    if (const auto international = lookupTonic(tonic))
        return *international + tail.toString();
    return germanKeyName;
}

QString keyDisplayName(const QString& germanKeyName, bool international)
{
    return international ? internationalKeyName(germanKeyName) : germanKeyName;
}

std::optional<GermanKeyName> splitGermanKeyName(const QString& germanKeyName)
{
    const qsizetype dash = germanKeyName.indexOf(u'-');
    // Catches a missing dash (-1) and an empty tonic (0). The tonic is not looked up in kTonics,
    // so "X-Dur" splits too.
    if (dash < 1)
        return std::nullopt;
    const QString mode = germanKeyName.sliced(dash + 1).toLower();
    if (mode != u"dur" && mode != u"moll")
        return std::nullopt;
    return GermanKeyName{mode == u"moll", germanKeyName.first(dash)};
}
