#include "model/chord_syntax.h"

#include <QHash>
#include <QRegularExpression>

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

// The steps of normalize, in order. Each works on the result of the one before.
QString normalizeUncached(const QString& text, bool international)
{
    // 1. No white space anywhere.
    QString s;
    s.reserve(text.size());
    for (QChar c : text) {
        if (!isScriptSpace(c.unicode()))
            s += c;
    }
    // 2.
    if (s.isEmpty())
        return s;

    // 3. "N.C." in any spelling.
    {
        char16_t letters[2];
        int count = 0;
        bool onlyNc = true;
        for (QChar c : s) {
            if (c == u'.')
                continue;
            if (count == 2) {
                onlyNc = false;
                break;
            }
            letters[count++] = asciiLower(c.unicode());
        }
        if (onlyNc && count == 2 && letters[0] == u'n' && letters[1] == u'c')
            return QStringLiteral("N.C.");
    }

    // 4. A doubled upper-case B is B flat in both readings.
    if (s.size() >= 2 && s[0] == u'B' && s[1] == u'B' && !nextIsAccidental(s, 2))
        s[1] = u'b';
    for (qsizetype i = 0; i + 2 < s.size(); ++i) {
        if (s[i] == u'/' && s[i + 1] == u'B' && s[i + 2] == u'B' && !nextIsAccidental(s, i + 3))
            s[i + 2] = u'b';
    }

    // 5. German reading: a bare upper-case B is B flat.
    if (!international) {
        QString out;
        out.reserve(s.size() + 4);
        for (qsizetype i = 0; i < s.size(); ++i) {
            out += s[i];
            if (s[i] == u'B' && (i == 0 || s[i - 1] == u'/') && !nextIsAccidental(s, i + 1))
                out += u'b';
        }
        s = std::move(out);
    }

    // 6. German H is B natural in both readings (Hb is B flat).
    if (s[0] == u'H' || s[0] == u'h')
        s[0] = u'B';
    for (qsizetype i = 0; i + 1 < s.size(); ++i) {
        if (s[i] == u'/' && (s[i + 1] == u'H' || s[i + 1] == u'h'))
            s[i + 1] = u'B';
    }

    // 7. Root, "o" and a slash that starts no bass: half-diminished.
    if (qsizetype r = rootLength(s); r > 0 && r + 1 < s.size() && s[r] == u'o' && s[r + 1] == u'/'
        && !(r + 2 < s.size() && isRootLetter(s[r + 2]))) {
        s.replace(r, 2, QChar(kHalfDim));
    }
    // 8. Root and "o": diminished ("omit" stays).
    if (qsizetype r = rootLength(s); r > 0 && r < s.size() && s[r] == u'o'
        && QStringView(s).mid(r + 1, 3) != u"mit") {
        s[r] = QChar(kDegree);
    }
    // 9. ø with optional digits: m<digits or 7>b5.
    replaceMarkerWithDigits(s, kHalfDim, QLatin1StringView("m"), QLatin1StringView("b5"));
    // 10. Δ with optional digits: maj<digits or 7>.
    replaceMarkerWithDigits(s, kDelta, QLatin1StringView("maj"), QLatin1StringView());
    // 11.
    if (s.contains(QChar(kDegree)))
        s.replace(QChar(kDegree), QLatin1StringView("dim"));
    // 12. "+" directly after the root: augmented.
    if (qsizetype r = rootLength(s); r > 0 && r < s.size() && s[r] == u'+')
        s.replace(r, 1, QLatin1StringView("aug"));

    // 13. Spelled-out qualities, then the case of the quality words.
    replaceWordCI(s, QLatin1StringView("minor"), QLatin1StringView("m"));
    replaceWordCI(s, QLatin1StringView("major"), QLatin1StringView("maj"));
    replaceWordCI(s, QLatin1StringView("diminished"), QLatin1StringView("dim"));
    replaceWordCI(s, QLatin1StringView("augmented"), QLatin1StringView("aug"));
    replaceWordCI(s, QLatin1StringView("min"), QLatin1StringView("m"));
    for (const char* word : {"dim", "aug", "sus", "maj", "add", "omit"})
        lowerWordCI(s, QLatin1StringView(word));

    // 14. "M" plus a digit after the root (and an optional m): maj.
    if (qsizetype r = rootLength(s); r > 0) {
        qsizetype p = r;
        if (p < s.size() && s[p] == u'm')
            ++p;
        if (p + 1 < s.size() && s[p] == u'M' && isAsciiDigit(s[p + 1]))
            s.replace(p, 1, QLatin1StringView("maj"));
    }
    // 15. "j" with optional digits after the root (and an optional m): maj<digits or 7>.
    if (qsizetype r = rootLength(s); r > 0) {
        qsizetype p = r;
        if (p < s.size() && s[p] == u'm')
            ++p;
        if (p < s.size() && s[p] == u'j') {
            const bool digitFollows = p + 1 < s.size() && isAsciiDigit(s[p + 1]);
            s.replace(p, 1, digitFollows ? QLatin1StringView("maj") : QLatin1StringView("maj7"));
        }
    }
    // 16. "-" directly after the root: minor.
    if (qsizetype r = rootLength(s); r > 0 && r < s.size() && s[r] == u'-')
        s[r] = u'm';

    // 17.
    if (!s[0].isSurrogate())
        s[0] = s[0].toUpper();
    // 18. A lower-case bass letter is upper-cased.
    for (qsizetype i = 0; i + 1 < s.size(); ++i) {
        const char16_t u = s[i + 1].unicode();
        if (s[i] == u'/' && u >= u'a' && u <= u'g')
            s[i + 1] = QChar(char16_t(u - 32));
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
    if (text.size() > NormalizeCache::kMaxTextLength)
        return normalizeUncached(text, internationalNoteNames);
    thread_local NormalizeCache cache;
    QHash<QString, QString>& map = cache.byReading[internationalNoteNames ? 1 : 0];
    if (auto it = map.constFind(text); it != map.constEnd())
        return it.value();
    QString result = normalizeUncached(text, internationalNoteNames);
    if (map.size() >= NormalizeCache::kMaxEntries)
        map.clear();
    map.insert(text, result);
    return result;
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
        // "m(\d+)b5" → "ø" (for 7) or "ø" and the digits.
        if (s.contains(QLatin1StringView("b5"))) {
            QString out;
            out.reserve(s.size());
            qsizetype i = 0;
            while (i < s.size()) {
                if (s[i] == u'm') {
                    qsizetype p = i + 1;
                    while (p < s.size() && isAsciiDigit(s[p]))
                        ++p;
                    if (p > i + 1 && QStringView(s).mid(p).startsWith(u"b5")) {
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
    static const QRegularExpression pattern(QStringLiteral(
        "^[A-G][#b]?(?:mmaj|m(?!aj)|maj|dim|aug|sus[24]?)?(?:11|13|5|6|7|9)?(?:/9)?(?:\\([^)]*\\))?"
        "(?:[#b](?:11|13|5|9))*(?:sus[24]?)?(?:add(?:2|4|9|11))?(?:(?:no|omit)[35])*(?:/[A-G][#b]?)?$"));
    return pattern;
}
