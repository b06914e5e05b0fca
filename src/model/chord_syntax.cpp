#include "model/chord_syntax.h"

#include <QHash>
#include <QLatin1StringView>
#include <QRegularExpression>

#include <algorithm>
#include <cstdint>
#include <utility>

// The rules below are written as hand-made scans instead of a chain of regular expressions: chord
// texts are normalised on every parse (playback, layout, analysis), and a dozen regex passes per
// chord were far too slow. Each scan keeps the exact semantics of the pattern it stands for,
// including which matches a left-to-right, non-overlapping replace would find.

namespace {

bool gInternationalNoteNames = true;
bool gHalfDiminishedAsSymbol = true;

constexpr char16_t kHalfDim = u'\u00F8';  // ø
constexpr char16_t kDegree = u'\u00B0';   // °
constexpr char16_t kDelta = u'\u0394';    // Δ

bool isRootLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'G') || (u >= u'a' && u <= u'g');
}

bool isAccidental(QChar c) { return c == u'b' || c == u'#'; }

bool isAsciiDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

// White space as a JavaScript "\s" sees it (the chord texts of old files were checked that way).
bool isScriptSpace(char16_t u)
{
    if (u < 0x80)
        return u == 0x20 || (u >= 0x09 && u <= 0x0D);
    switch (u) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
        return true;
    default:
        return u >= 0x2000 && u <= 0x200A;
    }
}

// Length of "^[A-Ga-g][b#]?" at the start of s, or 0.
qsizetype rootLength(const QString& s)
{
    if (s.isEmpty() || !isRootLetter(s[0]))
        return 0;
    return (s.size() > 1 && isAccidental(s[1])) ? 2 : 1;
}

bool nextIsAccidental(const QString& s, qsizetype i) { return i < s.size() && isAccidental(s[i]); }

char16_t asciiLower(char16_t u) { return (u >= u'A' && u <= u'Z') ? char16_t(u + 32) : u; }

// Case-insensitive (ASCII) match of a lower-case word at position i.
bool matchesWordAt(const QString& s, qsizetype i, QLatin1StringView word)
{
    if (i + word.size() > s.size())
        return false;
    for (qsizetype k = 0; k < word.size(); ++k) {
        if (asciiLower(s[i + k].unicode()) != char16_t(word[k].unicode()))
            return false;
    }
    return true;
}

// Replace every case-insensitive occurrence of `word`, left to right, without overlaps.
void replaceWordCI(QString& s, QLatin1StringView word, QLatin1StringView replacement)
{
    qsizetype i = 0;
    while (i + word.size() <= s.size() && !matchesWordAt(s, i, word))
        ++i;
    if (i + word.size() > s.size())
        return;
    QString out = s.left(i);
    while (i < s.size()) {
        if (matchesWordAt(s, i, word)) {
            out += replacement;
            i += word.size();
        } else {
            out += s[i++];
        }
    }
    s = std::move(out);
}

// Lower-case every case-insensitive occurrence of `word` in place.
void lowerWordCI(QString& s, QLatin1StringView word)
{
    qsizetype i = 0;
    while (i + word.size() <= s.size()) {
        if (matchesWordAt(s, i, word)) {
            for (qsizetype k = 0; k < word.size(); ++k)
                s[i + k] = QChar(word[k]);
            i += word.size();
        } else {
            ++i;
        }
    }
}

// "marker(\d+)?" → prefix + (digits or "7") + suffix, every match.
void replaceMarkerWithDigits(QString& s, char16_t marker, QLatin1StringView prefix, QLatin1StringView suffix)
{
    if (!s.contains(QChar(marker)))
        return;
    QString out;
    out.reserve(s.size() + 8);
    qsizetype i = 0;
    while (i < s.size()) {
        if (s[i] != marker) {
            out += s[i++];
            continue;
        }
        ++i;
        const qsizetype digitsStart = i;
        while (i < s.size() && isAsciiDigit(s[i]))
            ++i;
        out += prefix;
        if (i > digitsStart)
            out += QStringView(s).mid(digitsStart, i - digitsStart);
        else
            out += u'7';
        out += suffix;
    }
    s = std::move(out);
}

template <qsizetype N>
constexpr QLatin1StringView latin(const char (&text)[N])
{
    return QLatin1StringView(text, N - 1);
}

// The letters of a lower-case word as bits: bit k for the letter 'a' + k.
constexpr std::uint32_t letterBits(QLatin1StringView word)
{
    std::uint32_t bits = 0;
    for (const char c : word)
        bits |= 1u << (c - 'a');
    return bits;
}

// What a text holds, found in one pass, so that the steps below look only where they can match.
struct TextFeatures {
    std::uint32_t letters = 0;  // bit k: the letter 'a' + k occurs, in either case
    bool nonAscii = false;
    bool slash = false;
    bool upperAfterFirst = false;  // an upper-case ASCII letter after the first character
    int notDots = 0;               // characters other than "."
    char16_t firstTwo[2] = {0, 0};  // the first two of them, ASCII letters in lower case

    explicit TextFeatures(QStringView s)
    {
        for (qsizetype i = 0; i < s.size(); ++i) {
            const char16_t u = s[i].unicode();
            if (u != u'.') {
                if (notDots < 2)
                    firstTwo[notDots] = asciiLower(u);
                ++notDots;
            }
            if (u >= 0x80) {
                nonAscii = true;
            } else if (u >= u'a' && u <= u'z') {
                letters |= 1u << (u - u'a');
            } else if (u >= u'A' && u <= u'Z') {
                letters |= 1u << (u - u'A');
                upperAfterFirst = upperAfterFirst || i > 0;
            } else if (u == u'/') {
                slash = true;
            }
        }
    }

    // Every letter of the word occurs (in either case): only then can the word occur.
    bool mayHold(std::uint32_t wordLetters) const { return (letters & wordLetters) == wordLetters; }
};

// True only for texts that every step of normalize leaves as they are (false is no verdict): stored
// chords are canonical, and layout and playback normalise them again and again. A root A to G in upper
// case, then only ASCII characters that no step reads: no white space, no upper-case letter but a
// bass letter A to G right after a slash, no lower-case letter right after a slash, no "o", "+", "-"
// or "j" right after the root (or "j" after its "m"), and none of the spelled-out words, which are
// lower case here. In the German reading a bare B root or bass is read as B flat, so B is left out.
// A test compares normalize with the literal steps on texts made to sit on these edges.
bool surelyCanonical(const QString& s, bool international)
{
    if (s.isEmpty() || s.at(0) < u'A' || s.at(0) > u'G' || (!international && s.at(0) == u'B'))
        return false;
    const qsizetype r = (s.size() > 1 && isAccidental(s.at(1))) ? 2 : 1;
    if (r < s.size()) {
        const char16_t after = s.at(r).unicode();
        if (after == u'o' || after == u'+' || after == u'-' || after == u'j')
            return false;
        if (after == u'm' && r + 1 < s.size() && s.at(r + 1) == u'j')
            return false;
    }
    for (qsizetype i = 1; i < s.size(); ++i) {
        const char16_t u = s.at(i).unicode();
        if (u <= 0x20 || u >= 0x7F)
            return false;
        const bool afterSlash = s.at(i - 1) == u'/';
        if (u >= u'A' && u <= u'Z') {
            if (!afterSlash || u > u'G' || (!international && u == u'B' && !nextIsAccidental(s, i + 1)))
                return false;
        } else if (afterSlash && u >= u'a' && u <= u'z') {
            return false;  // a bass letter in lower case, or German h
        } else if (u == u'm' && (matchesWordAt(s, i, latin("min")) || matchesWordAt(s, i, latin("major")) ||
                                 (i >= 3 && matchesWordAt(s, i - 3, latin("augmented"))))) {
            return false;  // every spelled-out word that a step replaces holds an "m"
        }
    }
    return true;
}

// The steps of normalize, in order. Each works on the result of the one before. Chord texts are
// short and most are already canonical: the steps test cheaply whether they can apply at all and
// change (and so copy) the text only when they do.
QString normalizeOnce(const QString& text, bool international)
{
    // 1. No white space anywhere.
    QString s;
    qsizetype firstSpace = 0;
    while (firstSpace < text.size() && !isScriptSpace(text[firstSpace].unicode()))
        ++firstSpace;
    if (firstSpace == text.size()) {
        s = text;
    } else {
        s = QString(text.size(), Qt::Uninitialized);
        QChar* out = s.data();
        qsizetype kept = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t u = text[i].unicode();
            if ((u > 0x20 && u < 0x80) || !isScriptSpace(u))
                out[kept++] = text[i];
        }
        s.truncate(kept);
    }
    // 2.
    if (s.isEmpty())
        return s;

    const TextFeatures features(s);

    // 3. "N.C." in any spelling.
    if (features.notDots == 2 && features.firstTwo[0] == u'n' && features.firstTwo[1] == u'c')
        return QStringLiteral("N.C.");

    // 4. A doubled upper-case B is B flat in both readings.
    if (features.letters & (1u << (u'b' - u'a'))) {
        if (s.size() >= 2 && s.at(0) == u'B' && s.at(1) == u'B' && !nextIsAccidental(s, 2))
            s[1] = u'b';
        if (features.slash) {
            for (qsizetype i = 0; i + 2 < s.size(); ++i) {
                if (s.at(i) == u'/' && s.at(i + 1) == u'B' && s.at(i + 2) == u'B' && !nextIsAccidental(s, i + 3))
                    s[i + 2] = u'b';
            }
        }
    }

    // 5. German reading: a bare upper-case B is B flat.
    if (!international && (features.letters & (1u << (u'b' - u'a')))) {
        QString out;
        out.reserve(s.size() + 4);
        for (qsizetype i = 0; i < s.size(); ++i) {
            out += s.at(i);
            if (s.at(i) == u'B' && (i == 0 || s.at(i - 1) == u'/') && !nextIsAccidental(s, i + 1))
                out += u'b';
        }
        s = std::move(out);
    }

    // 6. German H is B natural in both readings (Hb is B flat).
    if (features.letters & (1u << (u'h' - u'a'))) {
        if (s.at(0) == u'H' || s.at(0) == u'h')
            s[0] = u'B';
        for (qsizetype i = 0; i + 1 < s.size(); ++i) {
            if (s.at(i) == u'/' && (s.at(i + 1) == u'H' || s.at(i + 1) == u'h'))
                s[i + 1] = u'B';
        }
    }

    // Whether steps 7 to 12 wrote anything: they bring new letters and signs.
    bool rewritten = false;
    // 7. Root, "o" and a slash that starts no bass: half-diminished.
    if (qsizetype r = rootLength(s); r > 0 && r + 1 < s.size() && s.at(r) == u'o' && s.at(r + 1) == u'/'
        && !(r + 2 < s.size() && isRootLetter(s.at(r + 2)))) {
        s.replace(r, 2, QChar(kHalfDim));
        rewritten = true;
    }
    // 8. Root and "o": diminished ("omit" stays).
    if (qsizetype r = rootLength(s); r > 0 && r < s.size() && s.at(r) == u'o'
        && QStringView(s).mid(r + 1, 3) != u"mit") {
        s[r] = QChar(kDegree);
        rewritten = true;
    }
    // Steps 7 and 8 write the only characters beyond ASCII that a text without them can get.
    if (features.nonAscii || rewritten) {
        // 9. ø with optional digits: m<digits or 7>b5.
        replaceMarkerWithDigits(s, kHalfDim, QLatin1StringView("m"), QLatin1StringView("b5"));
        // 10. Δ with optional digits: maj<digits or 7>.
        replaceMarkerWithDigits(s, kDelta, QLatin1StringView("maj"), QLatin1StringView());
        // 11.
        if (s.contains(QChar(kDegree)))
            s.replace(QChar(kDegree), QLatin1StringView("dim"));
    }
    // 12. "+" directly after the root: augmented.
    if (qsizetype r = rootLength(s); r > 0 && r < s.size() && s.at(r) == u'+') {
        s.replace(r, 1, QLatin1StringView("aug"));
        rewritten = true;
    }

    // 13. Spelled-out qualities, then the case of the quality words. Steps 4 to 6 add no letter of
    // these words, so unless steps 7 to 12 wrote, the letters found before are all there can be; the
    // replacements below only ever write letters of the word they replace.
    const TextFeatures words = features.nonAscii || rewritten ? TextFeatures(s) : features;
    struct Replacement {
        QLatin1StringView word;
        QLatin1StringView replacement;
        std::uint32_t letters;
    };
    static constexpr Replacement kSpelledOut[] = {
        {latin("minor"), latin("m"), letterBits(latin("minor"))},
        {latin("major"), latin("maj"), letterBits(latin("major"))},
        {latin("diminished"), latin("dim"), letterBits(latin("diminished"))},
        {latin("augmented"), latin("aug"), letterBits(latin("augmented"))},
        {latin("min"), latin("m"), letterBits(latin("min"))}};
    for (const Replacement& r : kSpelledOut) {
        if (words.mayHold(r.letters))
            replaceWordCI(s, r.word, r.replacement);
    }
    // Lower-casing the first character changes nothing: step 17 upper-cases it again, and steps 14 to
    // 16 read only what follows the root.
    if (words.upperAfterFirst) {
        static constexpr QLatin1StringView kLowerCase[] = {latin("dim"), latin("aug"), latin("sus"),
                                                             latin("maj"), latin("add"), latin("omit")};
        for (const QLatin1StringView word : kLowerCase) {
            if (words.mayHold(letterBits(word)))
                lowerWordCI(s, word);
        }
    }

    // 14. "M" plus a digit after the root (and an optional m): maj.
    if (qsizetype r = rootLength(s); r > 0) {
        qsizetype p = r;
        if (p < s.size() && s.at(p) == u'm')
            ++p;
        if (p + 1 < s.size() && s.at(p) == u'M' && isAsciiDigit(s.at(p + 1)))
            s.replace(p, 1, QLatin1StringView("maj"));
    }
    // 15. "j" with optional digits after the root (and an optional m): maj<digits or 7>.
    if (qsizetype r = rootLength(s); r > 0) {
        qsizetype p = r;
        if (p < s.size() && s.at(p) == u'm')
            ++p;
        if (p < s.size() && s.at(p) == u'j') {
            const bool digitFollows = p + 1 < s.size() && isAsciiDigit(s.at(p + 1));
            s.replace(p, 1, digitFollows ? QLatin1StringView("maj") : QLatin1StringView("maj7"));
        }
    }
    // 16. "-" directly after the root: minor.
    if (qsizetype r = rootLength(s); r > 0 && r < s.size() && s.at(r) == u'-')
        s[r] = u'm';

    // 17.
    if (const char16_t first = s.at(0).unicode(); first >= u'a' && first <= u'z')
        s[0] = QChar(char16_t(first - 32));
    else if (first >= 0x80 && !s.at(0).isSurrogate() && s.at(0).toUpper() != s.at(0))
        s[0] = s.at(0).toUpper();
    // 18. A lower-case bass letter is upper-cased. No step writes a slash.
    if (features.slash) {
        for (qsizetype i = 0; i + 1 < s.size(); ++i) {
            const char16_t u = s.at(i + 1).unicode();
            if (s.at(i) == u'/' && u >= u'a' && u <= u'g')
                s[i + 1] = QChar(char16_t(u - 32));
        }
    }
    return s;
}

// One pass of the steps can leave a text that a second pass changes: the upper-casing at the end
// makes "bB7" read "BB7" (then B flat) and "δ" a "Δ" (then maj7), a "-" turned into "m" can complete
// "min". So the steps run again, in the stored reading, until they change nothing: a stored chord
// cleaned up again stays as it is. The German reading applies to the typed text only: its B natural
// has become a stored "B" that a second German pass would read as B flat.
QString normalizeUncached(const QString& text, bool international)
{
    QString s = normalizeOnce(text, international);
    // Each pass that changes the text rewrites a spelled-out or symbol form into a shorter canonical
    // one; a few passes end every text there is, the bound only guards against a cycle.
    for (int pass = 0; pass < 8 && !surelyCanonical(s, true); ++pass) {
        QString again = normalizeOnce(s, true);
        if (again == s)
            break;
        s = std::move(again);
    }
    return s;
}

// Hand-written equivalent of the strict pattern
//   ^[A-G][#b]?(?:mmaj|m(?!aj)|maj|dim|aug|sus[24]?)?(?:11|13|5|6|7|9)?(?:/9)?(?:\([^)]*\))?
//    (?:[#b](?:11|13|5|9))*(?:sus[24]?)?(?:add(?:2|4|9|11))?(?:(?:no|omit)[35])*(?:/[A-G][#b]?)?$
// Taking every optional part greedily is exact here: no later part can start with what an earlier
// part would give back on backtracking (checked against the compiled pattern in the tests).
class StrictMatcher {
public:
    explicit StrictMatcher(QStringView s) : s_(s) {}

    bool match()
    {
        if (!(at(u'A', u'G')))
            return false;
        ++i_;
        acceptOne(u"#b");
        // Quality.
        if (!lit(u"mmaj")) {
            if (peek(u"m") && !peekAt(i_ + 1, u"aj"))
                ++i_;
            else if (!lit(u"maj") && !lit(u"dim") && !lit(u"aug") && lit(u"sus"))
                acceptOne(u"24");
        }
        // Extension.
        if (!lit(u"11") && !lit(u"13"))
            acceptOne(u"5679");
        lit(u"/9");
        // Parenthesised group.
        if (peek(u"(")) {
            const qsizetype close = s_.indexOf(u')', i_ + 1);
            if (close >= 0)
                i_ = close + 1;
        }
        // Alterations.
        while (i_ < s_.size() && (s_[i_] == u'#' || s_[i_] == u'b')) {
            const qsizetype save = i_;
            ++i_;
            if (!lit(u"11") && !lit(u"13") && !acceptOne(u"59")) {
                i_ = save;
                break;
            }
        }
        if (lit(u"sus"))
            acceptOne(u"24");
        if (lit(u"add")) {
            if (!acceptOne(u"249") && !lit(u"11"))
                return false;
        }
        for (;;) {
            const qsizetype save = i_;
            if ((lit(u"no") || lit(u"omit")) && acceptOne(u"35"))
                continue;
            i_ = save;
            break;
        }
        if (peek(u"/")) {
            if (i_ + 1 < s_.size() && at(i_ + 1, u'A', u'G')) {
                i_ += 2;
                acceptOne(u"#b");
            }
        }
        return i_ == s_.size();
    }

private:
    bool at(char16_t lo, char16_t hi) const { return at(i_, lo, hi); }
    bool at(qsizetype i, char16_t lo, char16_t hi) const
    {
        return i < s_.size() && s_[i].unicode() >= lo && s_[i].unicode() <= hi;
    }
    bool peekAt(qsizetype i, QStringView word) const { return s_.mid(i).startsWith(word); }
    bool peek(QStringView word) const { return peekAt(i_, word); }
    bool lit(QStringView word)
    {
        if (!peek(word))
            return false;
        i_ += word.size();
        return true;
    }
    bool acceptOne(QStringView chars)
    {
        if (i_ < s_.size() && chars.contains(s_[i_])) {
            ++i_;
            return true;
        }
        return false;
    }

    QStringView s_;
    qsizetype i_ = 0;
};

// Length of one alteration "[b#](?:11|13|5|9)" at i, or 0.
qsizetype alterationLength(QStringView s, qsizetype i)
{
    if (i >= s.size() || !isAccidental(s[i]))
        return 0;
    const QStringView rest = s.mid(i + 1);
    if (rest.startsWith(u"11") || rest.startsWith(u"13"))
        return 3;
    if (rest.startsWith(u'5') || rest.startsWith(u'9'))
        return 2;
    return 0;
}

// Length of a run of alterations at i, or 0.
qsizetype alterationRunLength(QStringView s, qsizetype i)
{
    qsizetype p = i;
    while (qsizetype n = alterationLength(s, p))
        p += n;
    return p - i;
}

// A bounded per-thread cache: normalisation runs for every chord on every layout and playback pass,
// with a small working set of distinct texts. Keyed by the reading, so a flag change never serves
// a text normalised under the other reading.
struct NormalizeCache {
    static constexpr qsizetype kMaxEntries = 4096;
    static constexpr qsizetype kMaxTextLength = 64;  // long texts are rare and not worth keeping
    QHash<QString, QString> byReading[2];
};

}  // namespace

bool ChordSyntax::useInternationalNoteNames() { return gInternationalNoteNames; }
void ChordSyntax::setUseInternationalNoteNames(bool on) { gInternationalNoteNames = on; }
bool ChordSyntax::halfDiminishedAsSymbol() { return gHalfDiminishedAsSymbol; }
void ChordSyntax::setHalfDiminishedAsSymbol(bool on) { gHalfDiminishedAsSymbol = on; }

QString ChordSyntax::normalize(const QString& text) { return normalize(text, gInternationalNoteNames); }

QString ChordSyntax::normalize(const QString& text, bool internationalNoteNames)
{
    if (surelyCanonical(text, internationalNoteNames))
        return text;
    // Stored chords never hold white space: a text with some was typed or read from elsewhere and is
    // normalised once, so keeping it would only push out the texts that are asked about again.
    if (text.size() > NormalizeCache::kMaxTextLength ||
        std::any_of(text.cbegin(), text.cend(), [](QChar c) { return isScriptSpace(c.unicode()); }))
        return normalizeUncached(text, internationalNoteNames);
    thread_local NormalizeCache cache;
    QHash<QString, QString>& map = cache.byReading[internationalNoteNames ? 1 : 0];
    if (map.size() >= NormalizeCache::kMaxEntries && !map.contains(text)) {
        // Texts that are their own canonical form are what layout and playback ask about again and
        // again (stored chords): they stay, while texts as typed or read from elsewhere make room.
        map.removeIf([](const QHash<QString, QString>::iterator& it) { return it.key() != it.value(); });
        if (map.size() >= NormalizeCache::kMaxEntries * 3 / 4)
            map.clear();
        map.reserve(NormalizeCache::kMaxEntries);
    }
    // One look-up finds the entry or makes an empty one; a result is never null, so a null value is
    // an entry made just now.
    QString& entry = map[text];
    if (entry.isNull()) {
        entry = normalizeUncached(text, internationalNoteNames);
        if (entry.isNull())
            entry = QStringLiteral("");
    }
    return entry;
}

bool ChordSyntax::isValid(const QString& text)
{
    if (text.isEmpty())
        return false;
    return isValidNormalized(normalize(text));
}

bool ChordSyntax::isValidNormalized(const QString& text)
{
    if (text.isEmpty())
        return false;
    if (text == u"N.C." || text == u"/" || text == u"Varnel")
        return true;
    return StrictMatcher(text).match();
}

QString ChordSyntax::toDisplay(const QString& chord, bool parenthesize)
{
    if (chord.isEmpty())
        return chord;
    QString s = chord;
    if (gHalfDiminishedAsSymbol) {
        if (s.contains(QLatin1StringView("dim")))
            s.replace(QLatin1StringView("dim"), QString(QChar(kDegree)));
        // "m(\d+)b5" → "ø" (for 7) or "ø" and the digits, where no digit follows the 5. Reading takes
        // every digit after an "ø" as its number: "Gm6b51" (a parenthesised group holds any text)
        // shown as "Gø61" would read back as "Gm61b5", another chord, so it is shown as stored.
        if (s.contains(QLatin1StringView("b5"))) {
            QString out;
            out.reserve(s.size());
            qsizetype i = 0;
            while (i < s.size()) {
                if (s[i] == u'm') {
                    qsizetype p = i + 1;
                    while (p < s.size() && isAsciiDigit(s[p]))
                        ++p;
                    if (p > i + 1 && QStringView(s).mid(p).startsWith(u"b5") &&
                        !(p + 2 < s.size() && isAsciiDigit(s[p + 2]))) {
                        const QStringView digits = QStringView(s).mid(i + 1, p - i - 1);
                        out += QChar(kHalfDim);
                        if (digits != u"7")
                            out += digits;
                        i = p + 2;
                        continue;
                    }
                }
                out += s[i++];
            }
            s = std::move(out);
        }
    }
    if (parenthesize)
        s = parenthesizeTensions(s);
    return s;
}

QString ChordSyntax::toEditable(const QString& chord)
{
    QString s = toDisplay(chord);
    // Exactly where the German reading takes a bare B as B flat: at the root and after a slash.
    if (!gInternationalNoteNames && s.contains(u'B')) {
        for (qsizetype i = 0; i < s.size(); ++i) {
            if (s.at(i) == u'B' && (i == 0 || s.at(i - 1) == u'/') && !nextIsAccidental(s, i + 1))
                s[i] = u'H';
        }
    }
    return s;
}

QString ChordSyntax::parenthesizeTensions(const QString& text)
{
    const qsizetype root = rootLength(text);
    if (root == 0)
        return text;
    const QStringView rest = QStringView(text).mid(root);

    // Parentheses that hold only alterations are dropped, so the run is wrapped only once.
    QString unwrapped;
    unwrapped.reserve(rest.size());
    for (qsizetype i = 0; i < rest.size();) {
        if (rest[i] == u'(') {
            const qsizetype run = alterationRunLength(rest, i + 1);
            if (run > 0 && i + 1 + run < rest.size() && rest[i + 1 + run] == u')') {
                unwrapped += rest.mid(i + 1, run);
                i += run + 2;
                continue;
            }
        }
        unwrapped += rest[i++];
    }

    QString out = text.left(root);
    out.reserve(text.size() + 4);
    for (qsizetype i = 0; i < unwrapped.size();) {
        // A group that still holds more than alterations ("(b9,#11)", "(add9)") already puts its
        // tensions in parentheses: wrapping them again would print "((b9),(#11))".
        if (unwrapped[i] == u'(') {
            if (const qsizetype close = unwrapped.indexOf(u')', i + 1); close > i) {
                out += QStringView(unwrapped).mid(i, close + 1 - i);
                i = close + 1;
                continue;
            }
        }
        if (const qsizetype run = alterationRunLength(unwrapped, i)) {
            out += u'(';
            out += QStringView(unwrapped).mid(i, run);
            out += u')';
            i += run;
        } else {
            out += unwrapped[i++];
        }
    }
    return out;
}

const QRegularExpression& ChordSyntax::chordRegexStrict()
{
    // The pattern is written for "$" to mean the end of the text. The toolkit's engine also lets "$"
    // match before a final line break ("C\n" would pass), so the whole pattern is anchored at both ends.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral(
        "^[A-G][#b]?(?:mmaj|m(?!aj)|maj|dim|aug|sus[24]?)?(?:11|13|5|6|7|9)?(?:/9)?(?:\\([^)]*\\))?"
        "(?:[#b](?:11|13|5|9))*(?:sus[24]?)?(?:add(?:2|4|9|11))?(?:(?:no|omit)[35])*(?:/[A-G][#b]?)?$")));
    return pattern;
}

bool istGueltigeAkkordEingabe(const QString& typed)
{
    return typed == QLatin1StringView("%") || ChordSyntax::isValid(typed);
}

QString eingabeNormalisiert(const QString& text)
{
    if (text == QStringLiteral("%"))
        return text;
    return ChordSyntax::normalize(text);
}
