#include "model/chord_tones.h"

#include "model/chord_syntax.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// Stored chords are read in the international reading: see the class comment.
QString normalizedStored(const QString& chord) { return ChordSyntax::normalize(chord, true); }

bool hasNoTones(const QString& normalized)
{
    return normalized.isEmpty() || normalized == u"N.C." || normalized == u"Varnel";
}

int mod12(int v) { return ((v % 12) + 12) % 12; }

// Interval sets above the root as a 12-bit mask.
struct Intervals {
    uint16_t bits = 0;
    void add(int i) { bits |= uint16_t(1u << mod12(i)); }
    void remove(int i) { bits &= uint16_t(~(1u << mod12(i))); }
};

// One alteration "[b#](13|11|5|9)" at i: the natural interval of its degree (5 → 7, 9 → 2, 11 → 5,
// 13 → 9), the shift (−1 or +1) and its length; length 0 when there is none.
struct Alteration {
    int natural = 0;
    int shift = 0;
    qsizetype length = 0;
};

Alteration alterationAt(QStringView text, qsizetype i)
{
    if (i >= text.size() || (text[i] != u'b' && text[i] != u'#'))
        return {};
    const int shift = text[i] == u'b' ? -1 : 1;
    const QStringView after = text.sliced(i + 1);
    if (after.startsWith(u"13"))
        return {9, shift, 3};
    if (after.startsWith(u"11"))
        return {5, shift, 3};
    if (after.startsWith(u'5'))
        return {7, shift, 2};
    if (after.startsWith(u'9'))
        return {2, shift, 2};
    return {};
}

bool takePrefix(QStringView& rest, QStringView prefix)
{
    if (!rest.startsWith(prefix))
        return false;
    rest = rest.sliced(prefix.size());
    return true;
}

}  // namespace

std::optional<int> ChordTones::letterPitchClass(QChar upperCaseLetter)
{
    switch (upperCaseLetter.unicode()) {
    case u'C': return 0;
    case u'D': return 2;
    case u'E': return 4;
    case u'F': return 5;
    case u'G': return 7;
    case u'A': return 9;
    case u'B': return 11;
    default: return std::nullopt;
    }
}

std::optional<ParsedRoot> ChordTones::parseRoot(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    const std::optional<int> pc = letterPitchClass(text[0].toUpper());
    if (!pc)
        return std::nullopt;
    if (text.size() == 1)
        return ParsedRoot{*pc, 1};
    if (text[1] == u'#')
        return ParsedRoot{mod12(*pc + 1), 2};
    if (text[1] == u'b')
        return ParsedRoot{mod12(*pc + 11), 2};
    return ParsedRoot{*pc, 1};
}

std::optional<int> ChordTones::root(const QString& chord)
{
    const QString s = normalizedStored(chord);
    if (hasNoTones(s))
        return std::nullopt;
    if (const auto parsed = parseRoot(s))
        return parsed->pitchClass;
    return std::nullopt;
}

std::optional<int> ChordTones::bass(const QString& chord)
{
    const QString s = normalizedStored(chord);
    if (hasNoTones(s))
        return std::nullopt;
    const qsizetype slash = s.lastIndexOf(u'/');
    if (slash > 0) {
        const QStringView part = QStringView(s).sliced(slash + 1);
        if (!part.isEmpty() && part != u"9") {
            const auto parsed = parseRoot(part);
            if (parsed && parsed->length == part.size())
                return parsed->pitchClass;
        }
    }
    if (const auto parsed = parseRoot(s))
        return parsed->pitchClass;
    return std::nullopt;
}

std::optional<std::vector<int>> ChordTones::tones(const QString& chord)
{
    const QString s = normalizedStored(chord);
    if (hasNoTones(s))
        return std::nullopt;
    const auto parsedRoot = parseRoot(s);
    if (!parsedRoot)
        return std::nullopt;
    QStringView rest = QStringView(s).sliced(parsedRoot->length);

    // The slash bass adds no tone.
    if (const qsizetype slash = rest.lastIndexOf(u'/'); slash >= 0) {
        const QStringView part = rest.sliced(slash + 1);
        if (!part.isEmpty() && part != u"9" && letterPitchClass(part[0].toUpper()))
            rest = rest.first(slash);
    }

    bool minor = false, majorSeventh = false, diminished = false, augmented = false;
    bool sus2 = false, sus4 = false;
    if (takePrefix(rest, u"mmaj"))
        minor = majorSeventh = true;
    else if (takePrefix(rest, u"dim"))
        diminished = true;
    else if (takePrefix(rest, u"aug"))
        augmented = true;
    else if (takePrefix(rest, u"sus2"))
        sus2 = true;
    else if (takePrefix(rest, u"sus4") || takePrefix(rest, u"sus"))
        sus4 = true;
    else if (takePrefix(rest, u"maj"))
        majorSeventh = true;
    else if (rest.startsWith(u'm') && !rest.sliced(1).startsWith(u"aj")) {
        minor = true;
        rest = rest.sliced(1);
    }

    // A group directly after the quality adds a tone as maj7 / M7 (Cm(maj7)), as an added tone or as
    // an alteration: C(add9) must sound its ninth and C(b9) its flat ninth, as everybody reading the
    // chart would play them. Transposition relies on the alterations: it writes "D(#11)" where
    // "D#11" would read as a D sharp chord.
    bool majorSeventhFromGroup = false;
    QStringView leadingGroup;
    if (rest.startsWith(u'(')) {
        if (const qsizetype close = rest.indexOf(u')'); close >= 0) {
            const QStringView content = rest.sliced(1, close - 1);
            if (content == u"maj7" || content == u"M7")
                majorSeventh = majorSeventhFromGroup = true;
            else
                leadingGroup = content;
            rest = rest.sliced(close + 1);
        }
    }

    Intervals iv;
    iv.add(0);
    if (sus2) {
        iv.add(2), iv.add(7);
    } else if (sus4) {
        iv.add(5), iv.add(7);
    } else if (diminished) {
        iv.add(3), iv.add(6);
    } else if (augmented) {
        iv.add(4), iv.add(8);
    } else if (minor) {
        iv.add(3), iv.add(7);
    } else {
        iv.add(4), iv.add(7);
    }

    struct Extension {
        const char16_t* text;
        int value;
    };
    int extension = 0;
    for (const Extension& candidate : {Extension{u"13", 13}, Extension{u"11", 11}, Extension{u"9", 9},
                                       Extension{u"7", 7}, Extension{u"6", 6}, Extension{u"5", 5}}) {
        if (takePrefix(rest, QStringView(candidate.text))) {
            extension = candidate.value;
            break;
        }
    }
    const bool sixNine = extension == 6 && takePrefix(rest, u"/9");

    switch (extension) {
    case 5:
        iv.remove(3), iv.remove(4);
        break;
    case 6:
        iv.add(9);
        if (sixNine)
            iv.add(2);
        break;
    case 7: case 9: case 11: case 13:
        iv.add(diminished ? 9 : majorSeventh ? 11 : 10);
        if (extension >= 9)
            iv.add(2);
        if (extension >= 11)
            iv.add(5);
        if (extension == 13)
            iv.add(9);
        break;
    default:
        if (majorSeventhFromGroup)
            iv.add(11);
        break;
    }

    const bool hasSus2 = rest.contains(u"sus2");
    const bool hasSus4 = rest.contains(u"sus4");
    if (hasSus2)
        iv.remove(3), iv.remove(4), iv.add(2);
    if (hasSus4)
        iv.remove(3), iv.remove(4), iv.add(5);
    if (!hasSus2 && !hasSus4 && rest.contains(u"sus"))
        iv.remove(3), iv.remove(4), iv.add(5);

    // Alterations "([b#])(13|11|5|9)", left to right.
    for (const QStringView text : {leadingGroup, rest}) {
        for (qsizetype i = 0; i < text.size();) {
            if (const Alteration alteration = alterationAt(text, i); alteration.length > 0) {
                iv.remove(alteration.natural);
                iv.add(alteration.natural + alteration.shift);
                i += alteration.length;
            } else {
                ++i;
            }
        }
    }

    auto hasAdd = [&](QStringView tone) { return rest.contains(tone) || leadingGroup.contains(tone); };
    if (hasAdd(u"add9") || hasAdd(u"add2"))
        iv.add(2);
    if (hasAdd(u"add11") || hasAdd(u"add4"))
        iv.add(5);
    if (rest.contains(u"no3") || rest.contains(u"omit3"))
        iv.remove(3), iv.remove(4);
    if (rest.contains(u"no5") || rest.contains(u"omit5"))
        iv.remove(6), iv.remove(7), iv.remove(8);

    uint16_t classes = 0;
    for (int i = 0; i < 12; ++i) {
        if (iv.bits & (1u << i))
            classes |= uint16_t(1u << mod12(i + parsedRoot->pitchClass));
    }
    std::vector<int> result;
    result.reserve(7);
    for (int pc = 0; pc < 12; ++pc) {
        if (classes & (1u << pc))
            result.push_back(pc);
    }
    return result;
}

bool ChordTones::preferFlat(const QString& chord)
{
    if (chord.isEmpty())
        return true;
    if (chord.size() > 1) {
        if (chord[1] == u'#')
            return false;
        if (chord[1] == u'b')
            return true;
    }
    for (const char16_t* flat : {u"b5", u"b9", u"b11", u"b13"}) {
        if (chord.contains(QStringView(flat)))
            return true;
    }
    for (const char16_t* sharp : {u"#5", u"#9", u"#11", u"#13"}) {
        if (chord.contains(QStringView(sharp)))
            return false;
    }
    const QStringView afterRoot = QStringView(chord).sliced(1);
    if (afterRoot.startsWith(u"dim"))
        return true;
    if (afterRoot.startsWith(u"aug"))
        return false;
    if (afterRoot.startsWith(u'm') && !afterRoot.startsWith(u"maj"))
        return true;
    switch (chord[0].toUpper().unicode()) {
    case u'G': case u'D': case u'A': case u'E': case u'B':
        return false;
    default:
        return true;
    }
}

std::vector<std::optional<int>> autoChordStackPitches(const QString& chord, int clefStepOffset,
                                                      AutoChordNotesMode mode,
                                                      const std::optional<std::vector<int>>& explicitPitches)
{
    const std::vector<std::optional<int>> nothing{std::nullopt};
    const int base = clefStepOffset != 0 ? 48 : 60;
    switch (mode) {
    case AutoChordNotesMode::none:
        return nothing;
    case AutoChordNotesMode::root: {
        const auto r = ChordTones::root(chord);
        if (!r)
            return nothing;
        return {base + *r};
    }
    case AutoChordNotesMode::triad: {
        const auto r = ChordTones::root(chord);
        const auto pcs = ChordTones::tones(chord);
        if (!r || !pcs || pcs->empty())
            return nothing;
        std::vector<std::optional<int>> out;
        if (explicitPitches && !explicitPitches->empty()) {
            for (int p : *explicitPitches)
                out.push_back(base == 48 ? std::max(p, std::numeric_limits<int>::min() + 12) - 12 : p);
            return out;
        }
        for (int p : *pcs)
            out.push_back(base + *r + mod12(p - *r));
        return out;
    }
    }
    return nothing;
}
