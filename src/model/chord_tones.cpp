#include "model/chord_tones.h"

#include "model/chord_syntax.h"
#include "model/pitch_class.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace {

// Text tests written out inline: chord texts are a handful of characters, and these run for every
// chord on every layout and playback pass.
bool startsWithAscii(QStringView text, std::string_view prefix)
{
    if (text.size() < static_cast<qsizetype>(prefix.size()))
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (text[static_cast<qsizetype>(i)].unicode() != char16_t(prefix[i]))
            return false;
    }
    return true;
}

bool containsAscii(QStringView text, std::string_view word)
{
    const auto last = text.size() - static_cast<qsizetype>(word.size());
    for (qsizetype i = 0; i <= last; ++i) {
        if (text[i].unicode() == char16_t(word[0]) && startsWithAscii(text.sliced(i), word))
            return true;
    }
    return false;
}

bool equalsAscii(QStringView text, std::string_view word)
{
    return text.size() == static_cast<qsizetype>(word.size()) && startsWithAscii(text, word);
}

// Bit k set: the lower-case letter 'a' + k occurs.
std::uint32_t lettersOf(QStringView text)
{
    std::uint32_t letters = 0;
    for (const QChar c : text) {
        if (c.unicode() >= u'a' && c.unicode() <= u'z')
            letters |= 1u << (c.unicode() - u'a');
    }
    return letters;
}

// Stored chords are read in the international reading: see the class comment.
QString normalizedStored(const QString& chord) { return ChordSyntax::normalize(chord, true); }

bool hasNoTones(const QString& normalized)
{
    return normalized.isEmpty() || equalsAscii(normalized, "N.C.") || equalsAscii(normalized, "Varnel");
}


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
    if (startsWithAscii(after, "13"))
        return {9, shift, 3};
    if (startsWithAscii(after, "11"))
        return {5, shift, 3};
    if (startsWithAscii(after, "5"))
        return {7, shift, 2};
    if (startsWithAscii(after, "9"))
        return {2, shift, 2};
    return {};
}

// Tones in parentheses are tones the chord adds, as a player reads "C7(13)" or "Cm7(9,11)": the
// unaltered 9, 11 and 13, and a major seventh ("maj7", "M7") beside the minor one. A number after "b"
// or "#" is an alteration, read with the others.
void addParenthesisedTones(QStringView group, Intervals& iv)
{
    const auto isDigit = [](QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; };
    for (qsizetype i = 0; i < group.size();) {
        if (!isDigit(group[i])) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < group.size() && isDigit(group[end]))
            ++end;
        const QStringView number = group.sliced(i, end - i);
        const QStringView before = group.first(i);
        if (!before.endsWith(u'b') && !before.endsWith(u'#')) {
            if (equalsAscii(number, "9"))
                iv.add(2);
            else if (equalsAscii(number, "11"))
                iv.add(5);
            else if (equalsAscii(number, "13"))
                iv.add(9);
            else if (equalsAscii(number, "7") && (before.endsWith(u"maj") || before.endsWith(u'M')))
                iv.add(11);
        }
        i = end;
    }
}

// Every closed group "(…)" in the text.
void addTonesOfGroups(QStringView text, Intervals& iv)
{
    for (qsizetype open = text.indexOf(u'('); open >= 0; open = text.indexOf(u'(', open + 1)) {
        const qsizetype close = text.indexOf(u')', open + 1);
        if (close < 0)
            return;
        addParenthesisedTones(text.sliced(open + 1, close - open - 1), iv);
        open = close;
    }
}

bool takePrefix(QStringView& rest, std::string_view prefix)
{
    if (!startsWithAscii(rest, prefix))
        return false;
    rest = rest.sliced(static_cast<qsizetype>(prefix.size()));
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
    const char16_t first = text[0].unicode();
    const std::optional<int> pc =
        letterPitchClass(first >= u'a' && first <= u'z' ? QChar(char16_t(first - 32)) : text[0].toUpper());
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
        if (!part.isEmpty() && !equalsAscii(part, "9")) {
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
    qsizetype slash = rest.size() - 1;
    while (slash >= 0 && rest[slash] != u'/')
        --slash;
    if (slash >= 0) {
        const QStringView part = rest.sliced(slash + 1);
        if (!part.isEmpty() && !equalsAscii(part, "9") && letterPitchClass(part[0].toUpper()))
            rest = rest.first(slash);
    }

    bool minor = false, majorSeventh = false, diminished = false, augmented = false;
    bool sus2 = false, sus4 = false;
    if (takePrefix(rest, "mmaj"))
        minor = majorSeventh = true;
    else if (takePrefix(rest, "dim"))
        diminished = true;
    else if (takePrefix(rest, "aug"))
        augmented = true;
    else if (takePrefix(rest, "sus2"))
        sus2 = true;
    else if (takePrefix(rest, "sus4") || takePrefix(rest, "sus"))
        sus4 = true;
    else if (takePrefix(rest, "maj"))
        majorSeventh = true;
    else if (startsWithAscii(rest, "m") && !startsWithAscii(rest.sliced(1), "aj")) {
        minor = true;
        rest = rest.sliced(1);
    }

    // A group directly after the quality adds a tone as maj7 / M7 (Cm(maj7)), as an added tone or as
    // an alteration: C(add9) must sound its ninth and C(b9) its flat ninth, as everybody reading the
    // chart would play them. Transposition relies on the alterations: it writes "D(#11)" where
    // "D#11" would read as a D sharp chord.
    bool majorSeventhFromGroup = false;
    QStringView leadingGroup;
    if (startsWithAscii(rest, "(")) {
        qsizetype close = 1;
        while (close < rest.size() && rest[close] != u')')
            ++close;
        if (close < rest.size()) {
            const QStringView content = rest.sliced(1, close - 1);
            if (equalsAscii(content, "maj7") || equalsAscii(content, "M7"))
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

    int extension = 0;
    if (takePrefix(rest, "13"))
        extension = 13;
    else if (takePrefix(rest, "11"))
        extension = 11;
    else if (!rest.isEmpty() && (rest[0] == u'9' || rest[0] == u'7' || rest[0] == u'6' || rest[0] == u'5')) {
        extension = rest[0].unicode() - u'0';
        rest = rest.sliced(1);
    }
    const bool sixNine = extension == 6 && takePrefix(rest, "/9");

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

    // The words looked for from here on start with "s", "a", "n" or "o", which most chords do not
    // hold after their quality.
    const std::uint32_t restLetters = lettersOf(rest);
    const bool hasSus = (restLetters & (1u << ('s' - 'a'))) && containsAscii(rest, "sus");
    const bool hasSus2 = hasSus && containsAscii(rest, "sus2");
    const bool hasSus4 = hasSus && containsAscii(rest, "sus4");
    if (hasSus2)
        iv.remove(3), iv.remove(4), iv.add(2);
    if (hasSus4)
        iv.remove(3), iv.remove(4), iv.add(5);
    if (!hasSus2 && !hasSus4 && hasSus)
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

    const auto has = [letters = restLetters | lettersOf(leadingGroup)](QStringView text, std::string_view word) {
        return (letters & (1u << (word[0] - 'a'))) && containsAscii(text, word);
    };
    const bool anyAdd = has(rest, "add") || has(leadingGroup, "add");
    const auto hasAdd = [&](std::string_view tone) { return has(rest, tone) || has(leadingGroup, tone); };
    if (anyAdd && (hasAdd("add9") || hasAdd("add2")))
        iv.add(2);
    if (anyAdd && (hasAdd("add11") || hasAdd("add4")))
        iv.add(5);
    addParenthesisedTones(leadingGroup, iv);
    addTonesOfGroups(rest, iv);
    if (has(rest, "no3") || has(rest, "omit3"))
        iv.remove(3), iv.remove(4);
    if (has(rest, "no5") || has(rest, "omit5"))
        iv.remove(6), iv.remove(7), iv.remove(8);

    // The intervals turned into pitch classes: the 12-bit set rotated by the root.
    const unsigned rootPc = static_cast<unsigned>(parsedRoot->pitchClass);
    const unsigned bits = iv.bits & 0xFFFu;
    const auto classes = static_cast<uint16_t>(((bits << rootPc) | (bits >> ((12u - rootPc) % 12u))) & 0xFFFu);
    std::vector<int> result;
    result.reserve(7);
    for (int pc = 0; pc < 12; ++pc) {
        if (classes & (1u << pc))
            result.push_back(pc);
    }
    return result;
}

std::optional<ChordToneLetters> ChordTones::toneLetters(const QString& chord)
{
    const auto pitchClasses = tones(chord);
    const auto rootPc = root(chord);
    if (!pitchClasses || !rootPc)
        return std::nullopt;
    // C D E F G A B as letters 0 … 6; the root map gives the letter's pitch class.
    constexpr std::array<int, 7> kLetterPc = {0, 2, 4, 5, 7, 9, 11};
    const QString s = normalizedStored(chord);
    const auto rootLetterPc = letterPitchClass(s[0].toUpper());
    if (!rootLetterPc)
        return std::nullopt;
    const int rootLetter = int(std::find(kLetterPc.begin(), kLetterPc.end(), *rootLetterPc) - kLetterPc.begin());

    Intervals iv;
    for (int pc : *pitchClasses)
        iv.add(pc - *rootPc);
    const auto has = [&iv](int i) { return (iv.bits & (1u << i)) != 0; };
    // An interval names its degree only beside the chord's other intervals: a minor third next to a
    // major one is a sharp ninth, a tritone beside a perfect fifth a sharp eleventh (else a flat
    // fifth), an augmented fifth beside a fifth a flat thirteenth, and a diminished seventh chord's
    // top note a seventh.
    const bool fifthTaken = has(6) || has(7);
    const bool diminishedSeventh = has(3) && has(6) && has(9) && !has(7) && !has(10) && !has(11);
    const std::array<int, 12> degree = {0,
                                        1,
                                        1,
                                        has(4) ? 1 : 2,
                                        2,
                                        3,
                                        has(7) ? 3 : 4,
                                        4,
                                        fifthTaken ? 5 : 4,
                                        diminishedSeventh ? 6 : 5,
                                        6,
                                        6};
    // A root on a black key has a second name a letter away (A sharp is B flat). A degree that the
    // written root's letter could give only with a double sign is written on that name's letter
    // instead: the third of A#7 is D, not C double sharp. A root on a white key has no such second
    // name, so Cdim7 keeps its B double flat and E7#9 its F double sharp.
    const int rootSign = mod12(*rootPc - *rootLetterPc + 6) - 6;
    const bool blackRoot = letterOfWhiteKey(*rootPc) < 0 && (rootSign == 1 || rootSign == -1);
    const int otherRootLetter = (rootLetter + rootSign + 7) % 7;
    const auto alterationOn = [](int pc, int letter) {
        return mod12(pc - kLetterPitchClasses[size_t(letter)] + 6) - 6;
    };
    // The other name's letter serves only where no other tone of the chord stands on it: Ab7(b9)'s
    // flat ninth stays B double flat rather than share the root's letter as A natural.
    const auto letterTaken = [&](int letter, int except) {
        for (int j = 0; j < 12; ++j)
            if (j != except && has(j) && (rootLetter + degree[size_t(j)]) % 7 == letter)
                return true;
        return false;
    };
    ChordToneLetters letters;
    letters.fill(-1);
    for (int i = 0; i < 12; ++i) {
        if (!has(i))
            continue;
        const int pc = mod12(*rootPc + i);
        int letter = (rootLetter + degree[size_t(i)]) % 7;
        if (const int other = (otherRootLetter + degree[size_t(i)]) % 7;
            blackRoot && std::abs(alterationOn(pc, letter)) > 1 && std::abs(alterationOn(pc, other)) <= 1 &&
            !letterTaken(other, i))
            letter = other;
        letters[size_t(pc)] = int8_t(letter);
    }
    return letters;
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
