#include "io/musicxml_chord_kinds.h"

#include "model/chord_syntax.h"
#include "model/chord_tones.h"
#include "model/pitch_class.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <utility>

namespace musicxml_kinds {

namespace {

// A chord tone: its degree number and its interval above the root, 0 to 11.
struct Tone {
    int degree = 1;
    int semis = 0;
};

struct KindTones {
    std::string_view name;
    std::initializer_list<Tone> tones;  // the root is implied
};

// The kinds of the standard with the tones it defines for each (ninths and above an octave down).
// The named sixth chords and the Tristan chord are spelled above the bass tone the standard takes
// as their root: Italian 3 and #6, French 3, #4 and #6, German 3, 5 and #6, Tristan #4, #6 and #9.
const KindTones kKinds[] = {
    {"major", {{3, 4}, {5, 7}}},
    {"minor", {{3, 3}, {5, 7}}},
    {"augmented", {{3, 4}, {5, 8}}},
    {"diminished", {{3, 3}, {5, 6}}},
    {"dominant", {{3, 4}, {5, 7}, {7, 10}}},
    {"major-seventh", {{3, 4}, {5, 7}, {7, 11}}},
    {"minor-seventh", {{3, 3}, {5, 7}, {7, 10}}},
    {"diminished-seventh", {{3, 3}, {5, 6}, {7, 9}}},
    {"augmented-seventh", {{3, 4}, {5, 8}, {7, 10}}},
    {"half-diminished", {{3, 3}, {5, 6}, {7, 10}}},
    {"major-minor", {{3, 3}, {5, 7}, {7, 11}}},
    {"major-sixth", {{3, 4}, {5, 7}, {6, 9}}},
    {"minor-sixth", {{3, 3}, {5, 7}, {6, 9}}},
    {"dominant-ninth", {{3, 4}, {5, 7}, {7, 10}, {9, 2}}},
    {"major-ninth", {{3, 4}, {5, 7}, {7, 11}, {9, 2}}},
    {"minor-ninth", {{3, 3}, {5, 7}, {7, 10}, {9, 2}}},
    {"dominant-11th", {{3, 4}, {5, 7}, {7, 10}, {9, 2}, {11, 5}}},
    {"major-11th", {{3, 4}, {5, 7}, {7, 11}, {9, 2}, {11, 5}}},
    {"minor-11th", {{3, 3}, {5, 7}, {7, 10}, {9, 2}, {11, 5}}},
    {"dominant-13th", {{3, 4}, {5, 7}, {7, 10}, {9, 2}, {11, 5}, {13, 9}}},
    {"major-13th", {{3, 4}, {5, 7}, {7, 11}, {9, 2}, {11, 5}, {13, 9}}},
    {"minor-13th", {{3, 3}, {5, 7}, {7, 10}, {9, 2}, {11, 5}, {13, 9}}},
    {"suspended-second", {{2, 2}, {5, 7}}},
    {"suspended-fourth", {{4, 5}, {5, 7}}},
    {"Neapolitan", {{3, 4}, {5, 7}}},
    {"Italian", {{3, 4}, {6, 10}}},
    {"French", {{3, 4}, {4, 6}, {6, 10}}},
    {"German", {{3, 4}, {5, 7}, {6, 10}}},
    {"pedal", {}},
    {"power", {{5, 7}}},
    {"Tristan", {{4, 6}, {6, 10}, {9, 3}}},
    {"other", {}},
};

const KindTones* kindNamed(std::string_view kind)
{
    for (const KindTones& k : kKinds) {
        if (k.name == kind)
            return &k;
    }
    return nullptr;
}

// The interval of an added degree: counted from a dominant chord, major and perfect but the seventh.
int addedInterval(int degree)
{
    static constexpr std::array<int, 7> kDominantScale{0, 2, 4, 5, 7, 9, 10};
    return kDominantScale[static_cast<std::size_t>((degree - 1) % 7)];
}

// An alteration as the degree element writes it: a step of at most a tritone either way.
int alterationOf(int semis) { return mod12(semis + 6) - 6; }

// The tone of that degree the chord has: the same number, else one an octave off (9 for 2, 11 for 4).
std::vector<Tone>::iterator toneOfDegree(std::vector<Tone>& tones, int degree)
{
    const auto same = std::find_if(tones.begin(), tones.end(), [degree](const Tone& t) { return t.degree == degree; });
    if (same != tones.end())
        return same;
    return std::find_if(tones.begin(), tones.end(),
                        [degree](const Tone& t) { return (t.degree - 1) % 7 == (degree - 1) % 7; });
}

Intervals intervalsOfTones(const std::vector<Tone>& tones)
{
    Intervals bits = 1;
    for (const Tone& t : tones)
        bits |= Intervals(1u << mod12(t.semis));
    return bits;
}

bool holds(Intervals chord, int semis) { return (chord >> semis) & 1u; }

// The chord's tones by degree: the third (or the suspension in its place), the fifth, the seventh (or
// the sixth of a chord without one), and every other tone as the ninth, 11th or 13th it is above them.
std::vector<Tone> degreesOf(Intervals chord)
{
    std::vector<Tone> tones;
    Intervals used = 1;
    const auto take = [&](int degree, int semis) {
        tones.push_back({degree, semis});
        used |= Intervals(1u << semis);
    };
    const int third = holds(chord, 4) ? 4 : holds(chord, 3) ? 3 : -1;
    if (third >= 0)
        take(3, third);
    else if (holds(chord, 5))
        take(4, 5);
    else if (holds(chord, 2))
        take(2, 2);
    int fifth = -1;
    if (holds(chord, 7))
        fifth = 7;
    else if (third == 3 && holds(chord, 6))
        fifth = 6;
    else if (third == 4 && holds(chord, 8))
        fifth = 8;
    else if (holds(chord, 6))
        fifth = 6;
    else if (holds(chord, 8))
        fifth = 8;
    if (fifth >= 0)
        take(5, fifth);
    if (holds(chord, 10))
        take(7, 10);
    else if (holds(chord, 11))
        take(7, 11);
    else if (third == 3 && fifth == 6 && holds(chord, 9))
        take(7, 9);
    else if (holds(chord, 9))
        take(6, 9);
    static constexpr std::array<int, 12> kExtensionDegree{1, 9, 9, 9, 11, 11, 11, 5, 13, 13, 13, 7};
    for (int semis = 1; semis < 12; ++semis) {
        if (holds(chord, semis) && !holds(used, semis))
            take(kExtensionDegree[static_cast<std::size_t>(semis)], semis);
    }
    return tones;
}

std::optional<int> semisOf(const std::vector<Tone>& tones, int degree)
{
    for (const Tone& t : tones) {
        if (t.degree == degree)
            return t.semis;
    }
    return std::nullopt;
}

const char* kindFor(const std::vector<Tone>& tones)
{
    const std::optional<int> third = semisOf(tones, 3);
    const std::optional<int> fifth = semisOf(tones, 5);
    const std::optional<int> seventh = semisOf(tones, 7);
    const bool sixth = semisOf(tones, 6).has_value();
    const char* kind = "power";
    if (third == 4) {
        if (seventh == 10)
            kind = fifth == 8 ? "augmented-seventh" : "dominant";
        else if (seventh == 11)
            kind = "major-seventh";
        else
            kind = sixth ? "major-sixth" : fifth == 8 ? "augmented" : "major";
    } else if (third == 3) {
        if (seventh == 9)
            kind = "diminished-seventh";
        else if (seventh == 10)
            kind = fifth == 6 ? "half-diminished" : "minor-seventh";
        else if (seventh == 11)
            kind = "major-minor";
        else
            kind = sixth ? "minor-sixth" : fifth == 6 ? "diminished" : "minor";
    } else if (semisOf(tones, 4)) {
        kind = "suspended-fourth";
    } else if (semisOf(tones, 2)) {
        kind = "suspended-second";
    }
    // The ninth, 11th and 13th kinds stack unaltered tones on the three plain seventh chords.
    struct Stack {
        std::string_view seventh;
        std::array<const char*, 3> higher;
    };
    static constexpr Stack kStacks[] = {
        {"dominant", {"dominant-ninth", "dominant-11th", "dominant-13th"}},
        {"major-seventh", {"major-ninth", "major-11th", "major-13th"}},
        {"minor-seventh", {"minor-ninth", "minor-11th", "minor-13th"}},
    };
    for (const Stack& stack : kStacks) {
        if (stack.seventh != kind)
            continue;
        const auto has = [&tones](int degree, int semis) {
            return std::any_of(tones.begin(), tones.end(),
                               [&](const Tone& t) { return t.degree == degree && t.semis == semis; });
        };
        if (has(9, 2))
            kind = stack.higher[0];
        if (has(9, 2) && has(11, 5))
            kind = stack.higher[1];
        if (has(9, 2) && has(11, 5) && has(13, 9))
            kind = stack.higher[2];
    }
    return kind;
}

// Alterations right after the root would read as the root's own accidental ("Cb9" is a C flat
// chord): there they go in parentheses.
QString bracketed(const QString& head, const QString& alterations)
{
    return head.isEmpty() && !alterations.isEmpty() ? u'(' + alterations + u')' : alterations;
}

// The suffixes of the chord syntax with at most one alteration, by the intervals they sound, the
// plainest for each: fewest alterations, added and omitted tones, then the shortest text. Built once,
// on the first chord that the syntax cannot say tone by tone: some thousand texts, each read by the
// program's own chord reading.
class SuffixTable {
public:
    SuffixTable()
    {
        static constexpr std::array<const char*, 6> kQualities{"", "m", "maj", "mmaj", "dim", "aug"};
        static constexpr std::array<const char*, 8> kExtensions{"", "7", "9", "11", "13", "6", "6/9", "5"};
        static constexpr std::array<const char*, 8> kAlterations{"b5", "#5", "b9", "#9", "b11", "#11", "b13", "#13"};
        static constexpr std::array<const char*, 3> kSus{"", "sus4", "sus2"};
        static constexpr std::array<const char*, 3> kAdds{"", "add9", "add11"};
        static constexpr std::array<const char*, 4> kOmits{"", "no3", "no5", "no3no5"};
        // No alteration or one: chords with more are spelled tone by tone (see spelled()), and this
        // table only has to find the nearest to what the syntax cannot say.
        std::vector<std::pair<QString, int>> runs{{QString(), 0}};
        for (const char* alteration : kAlterations)
            runs.emplace_back(QLatin1String(alteration), 1);
        for (const char* quality : kQualities) {
            for (const char* extension : kExtensions) {
                for (const auto& [run, alterations] : runs) {
                    // A suspension replaces the third: only the plain major quality takes one.
                    for (const char* sus : std::span<const char* const>(kSus).first(*quality ? 1 : kSus.size())) {
                        for (const char* add : kAdds) {
                            for (const char* omit : kOmits) {
                                if (*extension == '5' && *omit)
                                    continue;  // a power chord without a third or fifth says nothing more
                                const QString head = QLatin1String(quality) + QLatin1String(extension);
                                const QString suffix = head + bracketed(head, run) + QLatin1String(sus) +
                                                       QLatin1String(add) + QLatin1String(omit);
                                const int cost = 10 * (alterations + (*add ? 1 : 0) + (*omit ? 1 : 0)) +
                                                 static_cast<int>(suffix.size());
                                consider(suffix, cost);
                            }
                        }
                    }
                }
            }
        }
    }

    const QString* exact(Intervals chord) const
    {
        const Entry& e = entries_[chord];
        return e.suffix.isNull() ? nullptr : &e.suffix;
    }

    QString closest(Intervals chord) const
    {
        if (const QString* suffix = exact(chord))
            return *suffix;
        const Entry* best = &entries_[1];  // the root alone is always there
        long bestScore = LONG_MAX;
        for (std::size_t m = 1; m < entries_.size(); m += 2) {
            const Entry& e = entries_[m];
            if (e.suffix.isNull())
                continue;
            const long score = 1000L * distance(static_cast<Intervals>(m), chord) + e.cost;
            if (score < bestScore) {
                bestScore = score;
                best = &e;
            }
        }
        return best->suffix;
    }

private:
    struct Entry {
        QString suffix;  // null: not said by any suffix tried
        int cost = INT_MAX;
    };

    void consider(const QString& suffix, int cost)
    {
        const QString chord = QLatin1Char('C') + suffix;
        if (!ChordSyntax::isValidNormalized(chord))
            return;
        const std::optional<std::vector<int>> tones = ChordTones::tones(chord);
        if (!tones)
            return;
        Entry& e = entries_[intervalsAbove(*tones, 0)];
        if (cost < e.cost) {
            e.suffix = suffix;
            e.cost = cost;
        }
    }

    std::array<Entry, 4096> entries_;
};

// The suffix that says the chord tone by tone: quality and extension from the third and seventh (the
// ninth, 11th and 13th when they stack unaltered), then the alterations, a suspension, an added tone
// and the omissions, in the order of the syntax. With `groupTones` the alterations go in parentheses
// together with the tones no extension brings: a 13th beside a seventh without the 11th, a major
// seventh beside the minor one ("C7(b9,13)", "C7(maj7)"). None when that suffix does not sound the
// chord.
std::optional<QString> spelled(Intervals chord, bool groupTones = false)
{
    std::vector<Tone> tones = degreesOf(chord);
    const auto take = [&tones](int degree, int semis) {
        const auto it = std::find_if(tones.begin(), tones.end(),
                                     [&](const Tone& t) { return t.degree == degree && t.semis == semis; });
        if (it == tones.end())
            return false;
        tones.erase(it);
        return true;
    };
    const std::optional<int> third = semisOf(tones, 3);
    const std::optional<int> fifth = semisOf(tones, 5);
    const std::optional<int> seventh = semisOf(tones, 7);
    QString quality;
    QString extension;
    if (third == 3 && fifth == 6 && (seventh == 9 || (!seventh && !semisOf(tones, 6)))) {
        quality = QStringLiteral("dim");
        take(5, 6);
    } else if (third == 4 && fifth == 8 && seventh != 11) {
        quality = QStringLiteral("aug");
        take(5, 8);
    } else if (third == 3) {
        quality = seventh == 11 ? QStringLiteral("mmaj") : QStringLiteral("m");
    } else if (third == 4 && seventh == 11) {
        quality = QStringLiteral("maj");
    }
    if (third)
        take(3, *third);
    if (seventh) {
        take(7, *seventh);
        extension = QStringLiteral("7");
        if (take(9, 2)) {
            extension = QStringLiteral("9");
            if (take(11, 5)) {
                extension = QStringLiteral("11");
                if (take(13, 9))
                    extension = QStringLiteral("13");
            }
        }
    } else if (take(6, 9)) {
        extension = take(9, 2) ? QStringLiteral("6/9") : QStringLiteral("6");
    } else if (!third && fifth == 7 && tones.size() == 1) {
        extension = QStringLiteral("5");
    }
    QString suffix = quality + extension;
    static constexpr std::pair<Tone, const char*> kAlterations[] = {
        {{5, 6}, "b5"}, {{5, 8}, "#5"}, {{9, 1}, "b9"}, {{9, 3}, "#9"},
        {{11, 4}, "b11"}, {{11, 6}, "#11"}, {{13, 8}, "b13"}, {{13, 10}, "#13"}};
    QStringList altered;
    for (const auto& [tone, text] : kAlterations) {
        if (take(tone.degree, tone.semis))
            altered << QLatin1String(text);
    }
    const QString alterations = altered.join(QString());
    if (groupTones) {
        QStringList group = altered;
        if (take(7, 11))
            group << QStringLiteral("maj7");
        // An altered 13th takes the place of the one the extension brings: a natural one beside it
        // comes back here, as no added tone outside parentheses can say a 13th.
        const bool thirteenthBack = (extension == u"6" || extension == u"6/9" || extension == u"13") &&
                                    alterations.contains(QStringLiteral("13"));
        if (take(13, 9) || thirteenthBack)
            group << QStringLiteral("13");
        if (!group.isEmpty())
            suffix += u'(' + group.join(u',') + u')';
    } else {
        suffix += bracketed(suffix, alterations);
    }
    if (take(4, 5))
        suffix += QStringLiteral("sus4");
    else if (take(2, 2))
        suffix += QStringLiteral("sus2");
    // An alteration takes the place of the natural tone of its degree: where the extension brought
    // both, the natural one comes back as the added tone.
    const bool ninthBack = (extension == u"9" || extension == u"11" || extension == u"13" || extension == u"6/9") &&
                           alterations.contains(u'9');
    const bool eleventhBack = (extension == u"11" || extension == u"13") && alterations.contains(QStringLiteral("11"));
    if (take(9, 2) || ninthBack)
        suffix += QStringLiteral("add9");
    if (take(11, 5) || eleventhBack)
        suffix += QStringLiteral("add11");
    if (!third && extension != QStringLiteral("5") && !suffix.contains(QStringLiteral("sus")))
        suffix += QStringLiteral("no3");
    if (!fifth && extension != QStringLiteral("5"))
        suffix += QStringLiteral("no5");
    take(5, 7);
    if (!tones.empty())
        return std::nullopt;  // a tone the syntax has no place for here
    const QString chordText = QLatin1Char('C') + suffix;
    const std::optional<std::vector<int>> sounded = ChordTones::tones(chordText);
    if (!ChordSyntax::isValidNormalized(chordText) || !sounded || intervalsAbove(*sounded, 0) != chord)
        return std::nullopt;
    return suffix;
}

}  // namespace

std::optional<Intervals> intervalsOf(std::string_view kind, std::span<const Degree> degrees)
{
    const KindTones* known = kindNamed(kind);
    if (!known)
        return std::nullopt;
    std::vector<Tone> tones(known->tones);
    for (const Degree& d : degrees) {
        if (d.value < 1)
            continue;
        switch (d.type) {
        case DegreeType::add:
            tones.push_back({d.value, mod12(addedInterval(d.value) + d.alter)});
            break;
        case DegreeType::alter:
            if (const auto it = toneOfDegree(tones, d.value); it != tones.end())
                it->semis = mod12(it->semis + d.alter);
            else if (d.value != 1)
                tones.push_back({d.value, mod12(addedInterval(d.value) + d.alter)});
            break;
        case DegreeType::subtract:
            if (const auto it = toneOfDegree(tones, d.value); it != tones.end())
                tones.erase(it);
            break;
        }
    }
    return intervalsOfTones(tones);
}

KindAndDegrees describe(Intervals chord)
{
    chord |= 1;
    const std::vector<Tone> tones = degreesOf(chord);
    KindAndDegrees out;
    out.kind = kindFor(tones);
    std::vector<Tone> unmatched(kindNamed(out.kind)->tones);
    for (const Tone& t : tones) {
        if (const auto it = std::find_if(unmatched.begin(), unmatched.end(),
                                         [&t](const Tone& k) { return k.degree == t.degree; });
            it != unmatched.end()) {
            if (it->semis != t.semis)
                out.degrees.push_back({t.degree, alterationOf(t.semis - it->semis), DegreeType::alter});
            unmatched.erase(it);
        } else {
            out.degrees.push_back({t.degree, alterationOf(t.semis - addedInterval(t.degree)), DegreeType::add});
        }
    }
    for (const Tone& k : unmatched)
        out.degrees.push_back({k.degree, 0, DegreeType::subtract});
    std::stable_sort(out.degrees.begin(), out.degrees.end(),
                     [](const Degree& a, const Degree& b) { return a.value < b.value; });
    return out;
}

int distance(Intervals said, Intervals meant)
{
    // The thirds and sevenths make the chord what it is: a wrong one weighs more than any tension.
    constexpr Intervals kCore = (1u << 3) | (1u << 4) | (1u << 10) | (1u << 11);
    const auto count = [](unsigned bits) { return std::popcount(bits); };
    const unsigned wrong = said ^ meant;
    // Of two tensions wrong, a tone left out goes before a tone added.
    return 100 * count(wrong & kCore) + 10 * count(wrong & ~kCore & said) + 9 * count(wrong & ~kCore & meant);
}

QString suffixFor(Intervals chord)
{
    chord |= 1;
    if (const std::optional<QString> exact = spelled(chord))
        return *exact;
    static const SuffixTable table;
    if (const QString* exact = table.exact(chord))
        return *exact;
    // Parentheses only where no plainer text says the chord.
    if (const std::optional<QString> grouped = spelled(chord, true))
        return *grouped;
    return table.closest(chord);
}

Intervals intervalsAbove(const std::vector<int>& pitchClasses, int root)
{
    Intervals bits = 0;
    for (const int pc : pitchClasses)
        bits |= Intervals(1u << mod12(pc - root));
    return bits;
}

}  // namespace musicxml_kinds
