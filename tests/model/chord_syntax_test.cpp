/*
 * Checks how chord texts are cleaned up into the stored form, judged by the chord grammar and
 * turned into what the sheet and the editor show. Fixed tables pin single cases; seeded random
 * texts are then compared with slow reference versions made of regular expressions, so a change to
 * the fast code shows up as the first text that differs. How a typed B is read and whether the
 * diminished symbols are shown depend on two process-wide flags, so a test that sets them first
 * creates a FlagsGuard. The reference functions take the reading as an argument and do not touch
 * the flags.
 */
#include "model/chord_syntax.h"

#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "support/chord_vocabulary.h"
#include "support/qstring_printer.h"

#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace chord_syntax_test {

namespace {

// The two flags are process-wide: every test that writes them puts them back.
class FlagsGuard {
public:
    // The flags are read at this point, so the guard has to be created before the test's first
    // setter call.
    FlagsGuard()
        : international_(ChordSyntax::useInternationalNoteNames()), symbol_(ChordSyntax::halfDiminishedAsSymbol())
    {
    }
    // The destructor also runs when a failed ASSERT leaves the test early, so a failure cannot
    // change the flags for the tests that follow.
    ~FlagsGuard()
    {
        ChordSyntax::setUseInternationalNoteNames(international_);
        ChordSyntax::setHalfDiminishedAsSymbol(symbol_);
    }
    // A copy would write the flags back a second time, at the end of its own life.
    FlagsGuard(const FlagsGuard&) = delete;
    FlagsGuard& operator=(const FlagsGuard&) = delete;

private:
    bool international_;
    bool symbol_;
};

// One typed text with the stored form expected in each reading. Both results use international
// names; only the meaning given to the typed text differs.
struct NormalizeCase {
    const char16_t* typed;
    const char16_t* international;
    const char16_t* german;
};

const NormalizeCase kNormalizeTable[] = {
    {u"c m 7", u"Cm7", u"Cm7"},
    {u"n.c", u"N.C.", u"N.C."},
    {u"N.C", u"N.C.", u"N.C."},
    {u"N. C.", u"N.C.", u"N.C."},
    {u"B7", u"B7", u"Bb7"},
    {u"C/B", u"C/B", u"C/Bb"},
    {u"BB7", u"Bb7", u"Bb7"},
    {u"b7", u"B7", u"B7"},
    {u"h7", u"B7", u"B7"},
    {u"H7", u"B7", u"B7"},
    {u"Hb", u"Bb", u"Bb"},
    {u"C/H", u"C/B", u"C/B"},
    {u"Co", u"Cdim", u"Cdim"},
    {u"Co7", u"Cdim7", u"Cdim7"},
    {u"Co/", u"Cm7b5", u"Cm7b5"},
    {u"Co/7", u"Cm7b5", u"Cm7b5"},
    {u"Co/E", u"Cdim/E", u"Cdim/E"},
    {u"Comit3", u"Comit3", u"Comit3"},
    {u"C\u00F8", u"Cm7b5", u"Cm7b5"},
    {u"C\u00F89", u"Cm9b5", u"Cm9b5"},
    {u"C\u0394", u"Cmaj7", u"Cmaj7"},
    {u"C\u03949", u"Cmaj9", u"Cmaj9"},
    {u"Cm\u03947", u"Cmmaj7", u"Cmmaj7"},
    {u"C+", u"Caug", u"Caug"},
    {u"C+7", u"Caug7", u"Caug7"},
    {u"Cminor7", u"Cm7", u"Cm7"},
    {u"CMIN7", u"Cm7", u"Cm7"},
    {u"C-7", u"Cm7", u"Cm7"},
    {u"Cmajor7", u"Cmaj7", u"Cmaj7"},
    {u"CMaj7", u"Cmaj7", u"Cmaj7"},
    {u"CM7", u"Cmaj7", u"Cmaj7"},
    {u"CmM7", u"Cmmaj7", u"Cmmaj7"},
    {u"Cmj7", u"Cmmaj7", u"Cmmaj7"},
    {u"Cj", u"Cmaj7", u"Cmaj7"},
    {u"Cj9", u"Cmaj9", u"Cmaj9"},
    {u"CSUS4", u"Csus4", u"Csus4"},
    {u"C/e", u"C/E", u"C/E"},
    // Further cases of the same rules.
    {u"", u"", u""},
    {u" \t ", u"", u""},
    {u"Varnel", u"Varnel", u"Varnel"},
    {u"varnel", u"Varnel", u"Varnel"},
    {u"/", u"/", u"/"},
    {u"%", u"%", u"%"},
    {u"Bb7", u"Bb7", u"Bb7"},
    {u"B#", u"B#", u"B#"},
    {u"F/B", u"F/B", u"F/Bb"},
    {u"F/BB", u"F/Bb", u"F/Bb"},
    {u"CM", u"CM", u"CM"},
    {u"Ebo/Gb", u"Ebdim/Gb", u"Ebdim/Gb"},
    {u"C\u00F8/Gb", u"Cm7b5/Gb", u"Cm7b5/Gb"},
    {u"C\u00B07", u"Cdim7", u"Cdim7"},
    {u"CAug", u"Caug", u"Caug"},
    {u"Cdiminished", u"Cdim", u"Cdim"},
    {u"C\u00A0m7", u"Cm7", u"Cm7"},
};

// normalize with one argument reads the flag at the call, so the flag is set before each of the
// two checks.
TEST(ChordSyntaxNormalize, TableInBothReadings)
{
    FlagsGuard guard;
    for (const NormalizeCase& c : kNormalizeTable) {
        const QString typed = QString::fromUtf16(c.typed);
        ChordSyntax::setUseInternationalNoteNames(true);
        EXPECT_EQ(ChordSyntax::normalize(typed), QString::fromUtf16(c.international)) << "international: " << typed.toStdString();
        ChordSyntax::setUseInternationalNoteNames(false);
        EXPECT_EQ(ChordSyntax::normalize(typed), QString::fromUtf16(c.german)) << "German: " << typed.toStdString();
    }
}

// This holds for the international reading alone. Read the German way, a stored B7 would turn into
// Bb7 on the second pass.
TEST(ChordSyntaxNormalize, CanonicalFormIsStableInTheInternationalReading)
{
    FlagsGuard guard;
    ChordSyntax::setUseInternationalNoteNames(true);
    for (const NormalizeCase& c : kNormalizeTable) {
        const QString once = ChordSyntax::normalize(QString::fromUtf16(c.typed));
        EXPECT_EQ(ChordSyntax::normalize(once), once) << once.toStdString();
    }
}

// The same text is asked for in one reading, then the other, then the first again. A result
// remembered from an earlier call must be tied to the reading it was made in, or the second or
// third answer would be wrong.
TEST(ChordSyntaxNormalize, FlagChangeNeverServesTheOtherReading)
{
    FlagsGuard guard;
    ChordSyntax::setUseInternationalNoteNames(true);
    EXPECT_EQ(ChordSyntax::normalize(QStringLiteral("B7")), QStringLiteral("B7"));
    ChordSyntax::setUseInternationalNoteNames(false);
    const QString stored = ChordSyntax::normalize(QStringLiteral("B7"));
    EXPECT_EQ(stored, QStringLiteral("Bb7"));
    ChordSyntax::setUseInternationalNoteNames(true);
    EXPECT_EQ(ChordSyntax::normalize(QStringLiteral("B7")), QStringLiteral("B7"));
    // A chord stored in the German reading keeps its flat.
    EXPECT_EQ(ChordSyntax::normalize(stored), QStringLiteral("Bb7"));
}

// The normalisation steps written literally with regular expressions, as the reference for the
// hand-written scans. "\s" and "\d" are spelled out as JavaScript reads them.
const QRegularExpression& compiled(const QString& pattern,
                                   QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption)
{
    // The cache outlives the call, so each pattern is compiled once although thousands of texts
    // run through it.
    static QHash<QString, QRegularExpression> cache;
    // The same pattern with and without options needs two entries, hence the suffix on the key.
    const QString key = pattern + (options ? QStringLiteral("/i") : QString());
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, QRegularExpression(pattern, options));
    // The reference points into the hash, which may move its entries when it grows. Use it before
    // the next call that could insert.
    return it.value();
}

// One pass over the text. The order of the steps is part of the rules, because several steps
// produce text that a later one reads or must leave alone. One pass need not reach the final form;
// referenceNormalize repeats it.
QString referenceOnce(QString s, bool international)
{
    using RE = QRegularExpression;
    // The characters are listed one by one, among them the no-break space and the byte order mark,
    // so that the result does not hang on what "\s" means to the regex engine. Only the pattern
    // text is used, through the cache.
    static const RE space(QStringLiteral(
        "[\\t\\n\\x{0b}\\f\\r \\x{a0}\\x{1680}\\x{2000}-\\x{200a}\\x{2028}\\x{2029}\\x{202f}\\x{205f}\\x{3000}\\x{feff}]+"));
    auto rep = [&s](const QString& pattern, const QString& with, RE::PatternOptions options = RE::NoPatternOption) {
        s.replace(compiled(pattern, options), with);
    };
    // Replaces each symbol by prefix, number and suffix, with the fallback where no digits follow
    // it. "Cø9" gives C + m + 9 + b5 = "Cm9b5", and "Cø" takes the 7 and gives "Cm7b5". The new
    // text is built beside the old one, because the matches hold positions in the old text.
    auto repDigits = [&s](const QString& pattern, const QString& prefix, const QString& fallback, const QString& suffix) {
        QString out;
        qsizetype last = 0;
        auto it = compiled(pattern).globalMatch(s);
        while (it.hasNext()) {
            const auto m = it.next();
            out += s.mid(last, m.capturedStart() - last);
            out += prefix + (m.hasCaptured(1) ? m.captured(1) : fallback) + suffix;
            last = m.capturedEnd();
        }
        out += s.mid(last);
        s = out;
    };
    s = s.trimmed();
    // Spaces inside the text go as well: "c m 7" becomes "cm7", and the capital comes at the end.
    rep(space.pattern(), QString());
    if (s.isEmpty())
        return s;
    // Dots and case are ignored here, so "n.c" and "N. C." both count. The text returns at once
    // and none of the note steps see it.
    if (s.toUpper().remove(u'.') == u"NC")
        return QStringLiteral("N.C.");
    // A double capital B has to be settled before the German step. Otherwise "BB7" would have its
    // first B read as B flat and become "BbB7".
    rep(QStringLiteral("^BB(?![b#])"), QStringLiteral("Bb"));
    rep(QStringLiteral("/BB(?![b#])"), QStringLiteral("/Bb"));
    if (!international) {
        // The lookahead leaves "Bb" and "B#" alone; they already say which note is meant.
        rep(QStringLiteral("^B(?![b#])"), QStringLiteral("Bb"));
        rep(QStringLiteral("/B(?![b#])"), QStringLiteral("/Bb"));
    }
    // H is turned into B only after the German step. Done earlier, "H7" would become "B7" and then
    // be flattened to "Bb7".
    rep(QStringLiteral("^[Hh]b"), QStringLiteral("Bb"));
    rep(QStringLiteral("^[Hh](?!b)"), QStringLiteral("B"));
    rep(QStringLiteral("/[Hh]b"), QStringLiteral("/Bb"));
    rep(QStringLiteral("/[Hh](?![b])"), QStringLiteral("/B"));
    // An "o/" with no note letter after it is a way to type ø: "Co/7" becomes "Cø7". With a bass
    // note, as in "Co/E", the slash belongs to the bass and the o is left for the next step. In
    // the other order the o would be gone and the slash left over.
    rep(QStringLiteral("^([A-Ga-g][b#]?)o/(?![A-Ga-g])"), QStringLiteral(u"\\1\u00F8"));
    // Without the exception for "mit", "Comit3" would lose its "omit" and turn into a diminished
    // chord.
    rep(QStringLiteral("^([A-Ga-g][b#]?)o(?!mit)"), QStringLiteral(u"\\1\u00B0"));
    repDigits(QStringLiteral(u"\u00F8([0-9]+)?"), QStringLiteral("m"), QStringLiteral("7"), QStringLiteral("b5"));
    repDigits(QStringLiteral(u"\u0394([0-9]+)?"), QStringLiteral("maj"), QStringLiteral("7"), QString());
    s.replace(QChar(0xB0), QStringLiteral("dim"));
    rep(QStringLiteral("^([A-Ga-g][b#]?)\\+"), QStringLiteral("\\1aug"));
    // Longer words come before the shorter ones inside them. If "min" ran first, "minor" would
    // become "mor", and "diminished", which also contains "min", would become "dimished". The
    // pairs that map a word to itself only put its case right: "CSUS4" becomes "Csus4".
    const std::pair<const char*, const char*> words[] = {
        {"minor", "m"}, {"major", "maj"}, {"diminished", "dim"}, {"augmented", "aug"}, {"min", "m"},
        {"dim", "dim"}, {"aug", "aug"},   {"sus", "sus"},        {"maj", "maj"},       {"add", "add"}, {"omit", "omit"}};
    for (const auto& [word, with] : words)
        rep(QString::fromLatin1(word), QString::fromLatin1(with), RE::CaseInsensitiveOption);
    // A capital M means major seventh only when a digit follows, so "CM7" becomes "Cmaj7" while
    // "CM" stays and is refused later by the grammar.
    rep(QStringLiteral("^([A-Ga-g][b#]?m?)M([0-9])"), QStringLiteral("\\1maj\\2"));
    {
        // The j must follow the root directly or after one m, so the j in a finished "maj" is not
        // touched. "Cj" has no number and gets the 7; "Cmj7" becomes "Cmmaj7".
        const auto m = compiled(QStringLiteral("^([A-Ga-g][b#]?m?)j([0-9]+)?")).match(s);
        if (m.hasMatch())
            s = m.captured(1) + QStringLiteral("maj") + (m.hasCaptured(2) ? m.captured(2) : QStringLiteral("7"))
                + s.mid(m.capturedEnd());
    }
    // This runs after the j step, so "C-j" leaves the first pass as "Cmj" and needs a second one
    // to become "Cmmaj7".
    rep(QStringLiteral("^([A-Ga-g][b#]?)-"), QStringLiteral("\\1m"));
    // There is a first character here: empty texts have returned, and no step above removes text
    // without putting something in its place.
    s[0] = s[0].toUpper();
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        out += s[i];
        // Only a note letter after a slash is raised, so "C/e" becomes "C/E". Advancing i inside
        // the append keeps the letter from being added twice.
        if (s[i] == u'/' && i + 1 < s.size() && s[i + 1] >= u'a' && s[i + 1] <= u'g')
            out += s[++i].toUpper();
    }
    return out;
}

// The steps once in the reading asked for, then again in the stored reading until they change nothing.
QString referenceNormalize(const QString& text, bool international)
{
    QString s = referenceOnce(text, international);
    // The repeats use the international reading whatever was asked for, because the first pass
    // already gives stored names. A second German pass would take the B7 made from "H7" and turn
    // it into Bb7.
    for (QString again = referenceOnce(s, true); again != s; again = referenceOnce(s, true))
        s = again;
    return s;
}

QString randomText(QRandomGenerator& rng, const std::vector<QString>& tokens, int maxTokens)
{
    QString s;
    // bounded(n) gives 0 to n - 1, so there are between one token and maxTokens of them. The
    // generator is passed by reference, so each call goes on in its sequence.
    const int count = 1 + int(rng.bounded(maxTokens));
    for (int i = 0; i < count; ++i)
        s += tokens[size_t(rng.bounded(int(tokens.size())))];
    return s;
}

TEST(ChordSyntaxNormalize, AgreesWithTheLiteralStepsOnRandomTexts)
{
    // Whole words stand beside fragments, so words also arise across token borders: "o" and "mit"
    // make "omit", "B" and "b" make a flat.
    const std::vector<QString> tokens = {
        "C", "c", "B", "BB", "b", "H", "h", "Bb", "F#", "e", "G", "/", "o", "omit", "mit", QString(QChar(0xF8)),
        QString(QChar(0x394)), QString(QChar(0xB0)), "+", "-", "M", "j", "m", "MIN", "minor", "Major", "dim",
        "Diminished", "AUG", "augmented", "sus", "SUS", "Add", "7", "9", "13", "2", "(", ")", " ", ".", "N", "n",
        "\t", QString(QChar(0x2009)), "#", "x",
    };
    // A fixed seed gives the same texts on each run, so a failure can be repeated.
    QRandomGenerator rng(20240611);
    for (int i = 0; i < 8000; ++i) {
        const QString text = randomText(rng, tokens, 6);
        for (bool international : {true, false}) {
            // The reading is passed as an argument, so this test neither sets the flags nor needs
            // the guard.
            ASSERT_EQ(ChordSyntax::normalize(text, international), referenceNormalize(text, international))
                << text.toStdString() << (international ? " (international)" : " (German)");
        }
    }
}

// Texts that are canonical or nearly so, as stored songs hold them: normalising skips most of its work
// for these, and must still agree with the literal steps, in both readings, whatever one character
// beside the root or the slash does.
TEST(ChordSyntaxNormalize, NearlyCanonicalTextsAgreeWithTheLiteralSteps)
{
    // A root, one to three tails and perhaps a bass. Empty strings, listed more than once in
    // places, raise the share of texts with nothing in that position.
    const std::vector<QString> roots = {"C", "D", "Eb", "F#", "G", "A", "Bb", "B", "E", "Cb"};
    const std::vector<QString> tails = {
        "", "", "m", "maj", "dim", "aug", "sus", "sus2", "m7", "7", "9", "11", "13", "6/9", "maj7", "mmaj7", "m7b5",
        "7b9", "7#11", "(b9)", "add9", "omit3", "no5", "o", "o7", "+", "-7", "j", "mj7", "M7", "min", "major",
        "augmented", "diminished", "Dim", "SUS", "B", "BB", "H", "h", "x", "/",
    };
    const std::vector<QString> basses = {"", "", "", "/E", "/Bb", "/B", "/BB", "/e", "/H", "/h", "/9", "/F#", "/"};
    QRandomGenerator rng(20261214);
    int unchanged = 0;
    for (int i = 0; i < 6000; ++i) {
        QString text = roots[size_t(rng.bounded(int(roots.size())))];
        // k starts at 0, 1 or 2 and the loop runs down through 0, which gives one to three tails.
        for (int k = int(rng.bounded(3)); k >= 0; --k)
            text += tails[size_t(rng.bounded(int(tails.size())))];
        text += basses[size_t(rng.bounded(int(basses.size())))];
        for (bool international : {true, false}) {
            const QString normalized = ChordSyntax::normalize(text, international);
            ASSERT_EQ(normalized, referenceNormalize(text, international))
                << text.toStdString() << (international ? " (international)" : " (German)");
            unchanged += normalized == text ? 1 : 0;
        }
    }
    // Most of the sample is already canonical, and a good part is not.
    EXPECT_GT(unchanged, 4000);
    EXPECT_LT(unchanged, 10000);
}

// A chord only looked at never changes: what the sheet shows, read in the international names it is
// shown in, and what the editor offers, committed as it is, store the same chord, and a stored chord
// cleaned up again stays as it is. The sheet shows the stored names under either setting; under German
// names the editor offers a B natural as H, since a typed B is B flat there.
TEST(ChordSyntaxStoredChords, ShownAndCommittedOrCleanedUpAgainTheyStayTheSame)
{
    FlagsGuard guard;
    // Some rows need more than one pass. "C-in7" first becomes "Cmin7" and only then "Cm7". A
    // small delta is raised to a capital by the first pass, and the second pass reads that as
    // major seven.
    const struct {
        const char16_t* typed;
        const char16_t* stored;
        const char16_t* shown;
        const char16_t* germanEditor;
    } cases[] = {
        {u"H7", u"B7", u"B7", u"H7"},
        {u"F/H", u"F/B", u"F/B", u"F/H"},
        {u"Hm7b5", u"Bm7b5", u"B\u00F8", u"H\u00F8"},
        {u"b", u"B", u"B", u"H"},
        {u"Hmaj7/Bb", u"Bmaj7/Bb", u"Bmaj7/Bb", u"Hmaj7/Bb"},
        {u"Bb7/B#", u"Bb7/B#", u"Bb7/B#", u"Bb7/B#"},
        {u"bB7", u"Bb7", u"Bb7", u"Bb7"},
        {u"\u03B4", u"Maj7", u"Maj7", u"Maj7"},
        {u"C-in7", u"Cm7", u"Cm7", u"Cm7"},
        {u"C-j", u"Cmmaj7", u"Cmmaj7", u"Cmmaj7"},
        // A group holds any text: a 5 with a digit after it is no flat fifth to show as ø.
        {u"C(Gm6b51)", u"C(Gm6b51)", u"C(Gm6b51)", u"C(Gm6b51)"},
        // The same at the text's end, as a song file may hold it: shown as "Gø61" it would read as Gm61b5.
        {u"Gm6b51", u"Gm6b51", u"Gm6b51", u"Gm6b51"},
        {u"C(Gm6b5)", u"C(Gm6b5)", u"C(G\u00F86)", u"C(G\u00F86)"},
    };
    // The symbol is on for the whole table, so the way back also has to read ø correctly: "Bm7b5"
    // is shown as "Bø" and must return as "Bm7b5".
    ChordSyntax::setHalfDiminishedAsSymbol(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.typed).toStdString());
        ChordSyntax::setUseInternationalNoteNames(false);
        const QString stored = ChordSyntax::normalize(QString::fromUtf16(c.typed));
        EXPECT_EQ(stored, QString::fromUtf16(c.stored));
        EXPECT_EQ(ChordSyntax::toDisplay(stored), QString::fromUtf16(c.shown)) << "German names";
        EXPECT_EQ(ChordSyntax::toEditable(stored), QString::fromUtf16(c.germanEditor));
        // The editor's text is read under the setting it was made for: a stored B is offered as H,
        // and H is read back as B.
        EXPECT_EQ(ChordSyntax::normalize(ChordSyntax::toEditable(stored)), stored) << "German editor";
        // Stored text is in international names, so cleaning it up again has to ask for that
        // reading explicitly while the flag still says German.
        EXPECT_EQ(ChordSyntax::normalize(stored, true), stored) << "cleaned up again";
        ChordSyntax::setUseInternationalNoteNames(true);
        EXPECT_EQ(ChordSyntax::toDisplay(stored), QString::fromUtf16(c.shown)) << "international names";
        EXPECT_EQ(ChordSyntax::toEditable(stored), QString::fromUtf16(c.shown));
        EXPECT_EQ(ChordSyntax::normalize(ChordSyntax::toDisplay(stored)), stored) << "international editor";
    }

    // The whole vocabulary, on every root and with basses, typed in either setting.
    QStringList typed;
    const QStringList& roots = chord_vocabulary::roots();
    for (qsizetype i = 0; i < chord_vocabulary::suffixes().size(); ++i) {
        // Each fourth suffix also gets a bass note. Both indices are taken modulo the number of
        // roots, so the vocabulary lists can grow without going out of range.
        const QString bass = i % 4 == 0 ? u'/' + roots[(i * 5) % roots.size()] : QString();
        typed << roots[i % roots.size()] + chord_vocabulary::suffixes()[i] + bass;
    }
    // Spellings in which the reading of B and H matters, each joined with another rule: the
    // symbols, the minus, the plus, the double B and the bass note.
    typed << QStringLiteral("H7") << QStringLiteral("h") << QStringLiteral("Hb") << QStringLiteral("C/h")
          << QStringLiteral(u"Bø") << QStringLiteral(u"Bo7") << QStringLiteral(u"BΔ") << QStringLiteral("B-7")
          << QStringLiteral("B+") << QStringLiteral("BB") << QStringLiteral("b7/b") << QStringLiteral("Bmaj7/B");
    // Under each of the four flag settings the texts are normalised anew, since the same typed B
    // stores a different chord in each reading.
    for (const bool international : {true, false}) {
        ChordSyntax::setUseInternationalNoteNames(international);
        for (const bool symbol : {true, false}) {
            ChordSyntax::setHalfDiminishedAsSymbol(symbol);
            for (const QString& text : typed) {
                const QString stored = ChordSyntax::normalize(text);
                ASSERT_TRUE(ChordSyntax::isValidNormalized(stored)) << text.toStdString();
                ASSERT_EQ(ChordSyntax::normalize(stored, true), stored) << text.toStdString();
                ASSERT_EQ(ChordSyntax::normalize(ChordSyntax::toEditable(stored)), stored)
                    << text.toStdString() << (international ? " (international)" : " (German)");
                // The sheet shows stored names under either setting, so its text is read back as
                // international even while the flag says German.
                ASSERT_EQ(ChordSyntax::normalize(ChordSyntax::toDisplay(stored), true), stored) << text.toStdString();
            }
        }
    }
}

TEST(ChordSyntaxValidity, StrictPatternAcceptsAndRejects)
{
    FlagsGuard guard;
    ChordSyntax::setUseInternationalNoteNames(true);
    // isValid cleans the text up first, which is why "c m 7", "h7" and "Co/" pass although the
    // grammar holds none of them as typed.
    for (const char* ok : {"C", "Cm7", "Cmaj7#11", "C6/9", "C7(b9)#11", "Cno3", "Comit5", "Csus4", "C7sus4",
                           "Cadd9", "Cadd11", "Cm7b5/Gb", "Bbmaj7/D", "F#m11", "Cmmaj7", "Cm(maj7)", "Cdim7",
                           "Caug", "C13b9#11", "N.C.", "n.c", "/", "Varnel", "varnel", "h7", "C/H", "c m 7",
                           "Co/", "C+7", "Cb"}) {
        EXPECT_TRUE(ChordSyntax::isValid(QString::fromUtf8(ok))) << ok;
    }
    // Cleaning up does not rescue these. "no" is not among the words whose case is put right, a
    // plus becomes "aug" only directly after the root, and "Cmaj7 #12" loses its space but 12 is
    // no known alteration.
    for (const char* bad : {"", "   ", "%", "CNO3", "CM", "C7+5", "X7", "Cadd13", "C7/E7", "C(b9", "VARNEL",
                            "Varnel7", "C7b", "Cmaj7 #12", "C//E", "Cno4"}) {
        EXPECT_FALSE(ChordSyntax::isValid(QString::fromUtf8(bad))) << bad;
    }
    // isValidNormalized judges the text as it stands, and the empty text is no chord.
    EXPECT_FALSE(ChordSyntax::isValidNormalized(QString()));
    EXPECT_TRUE(ChordSyntax::isValidNormalized(QStringLiteral("N.C.")));
}

// Candidates follow the grammar slot by slot, with near misses in every slot and stray tokens
// mixed in, so that both answers and every part of the pattern are reached.
QString grammarCandidate(QRandomGenerator& rng)
{
    const std::vector<std::vector<QString>> parts = {
        {"C", "G", "F#", "Eb", "B", "H", "c", "Cb"},
        {"", "", "m", "mm", "maj", "mmaj", "maj7", "dim", "aug", "sus", "sus2", "sus4", "sus3", "mi", "M"},
        {"", "", "5", "6", "7", "9", "11", "13", "1", "2", "4"},
        {"", "", "", "/9", "/", "/7"},
        {"", "", "", "(b9)", "(maj7)", "()", "(", "(#11", ")"},
        {"", "", "b5", "#5", "b9", "#9", "#11", "b13", "b11", "#1", "b", "#"},
        {"", "", "b9", "#11", "b13", "b7"},
        {"", "", "sus", "sus2", "sus4", "su"},
        {"", "", "add2", "add4", "add9", "add11", "add13", "add"},
        {"", "", "no3", "omit5", "no5", "omit3", "no4", "om"},
        {"", "", "no3", "omit5"},
        {"", "", "/E", "/Bb", "/F#", "/H", "/e", "/", "/E7", "/Ebb"},
    };
    const std::vector<QString> stray = {"x", " ", "/", "(", ")", "b", "#", "3", "aj", "omit", "add"};
    QString s;
    for (const auto& options : parts) {
        s += options[size_t(rng.bounded(int(options.size())))];
        // With twelve slots and a chance of 1 in 40 after each, about a quarter of the candidates
        // get at least one stray token.
        if (rng.bounded(40) == 0)
            s += stray[size_t(rng.bounded(int(stray.size())))];
    }
    return s;
}

TEST(ChordSyntaxValidity, MatcherAgreesWithTheCompiledPattern)
{
    const QRegularExpression& strict = ChordSyntax::chordRegexStrict();
    // An invalid pattern matches nothing, so without this check the comparison would run against a
    // constant "no".
    ASSERT_TRUE(strict.isValid());
    const std::vector<QString> tokens = {"C", "G", "F#", "Eb", "b", "#", "m", "mm", "maj", "mmaj", "aj", "dim",
                                         "aug", "sus", "sus2", "4", "2", "11", "13", "1", "3", "5", "6", "7", "9",
                                         "/9", "/", "(", ")", "add", "no", "omit", "A", "x", "M"};
    QRandomGenerator rng(7);
    int accepted = 0, rejected = 0;
    for (int i = 0; i < 30000; ++i) {
        // Candidates from the grammar alternate with loose token strings: the first come close to
        // valid chords, the second reach orders the grammar would not produce.
        const QString text = (i % 2 == 0) ? grammarCandidate(rng) : randomText(rng, tokens, 7);
        // The lone slash is left out of the comparison. It is an accepted text of its own, as the
        // list of valid texts shows, and not a chord built from a root.
        if (text == u"/")
            continue;
        const bool expected = strict.match(text).hasMatch();
        (expected ? accepted : rejected) += 1;
        ASSERT_EQ(ChordSyntax::isValidNormalized(text), expected) << text.toStdString();
    }
    // The sample reaches both answers often.
    EXPECT_GT(accepted, 500);
    EXPECT_GT(rejected, 2000);
}

// The pattern ends at the end of the text, not before a final line break.
TEST(ChordSyntaxValidity, CompiledPatternEndsAtTheEndOfTheText)
{
    // In Perl-style patterns a plain "$" also matches just before a final line break, so the
    // pattern needs a stricter end to refuse "C\n".
    const QRegularExpression& strict = ChordSyntax::chordRegexStrict();
    for (const char* text : {"C\n", "Cm7\n", "C/E\n"}) {
        EXPECT_FALSE(strict.match(QString::fromUtf8(text)).hasMatch()) << text;
        EXPECT_FALSE(ChordSyntax::isValidNormalized(QString::fromUtf8(text))) << text;
    }
    EXPECT_TRUE(strict.match(QStringLiteral("Cm7")).hasMatch());
}

// The repeat sign is accepted as input although it is no valid chord, but only as exactly one
// character; the text is not trimmed for this test.
TEST(ChordSyntaxValidity, AcceptableChordInput)
{
    EXPECT_TRUE(istGueltigeAkkordEingabe(QStringLiteral("%")));
    EXPECT_TRUE(istGueltigeAkkordEingabe(QStringLiteral("Cmaj7")));
    EXPECT_FALSE(istGueltigeAkkordEingabe(QStringLiteral(" % ")));
    EXPECT_FALSE(istGueltigeAkkordEingabe(QStringLiteral("%%")));
    EXPECT_FALSE(istGueltigeAkkordEingabe(QString()));
}

TEST(ChordSyntaxDisplay, HalfDiminishedFlagOnAndOff)
{
    FlagsGuard guard;
    struct Case {
        const char* stored;
        const char16_t* symbol;
        const char* plain;
    };
    // One flag governs both symbols: when it is off, "dim" is written out as well. The ø stands
    // for m7b5, so the 7 is dropped, while another number stays: "Cm9b5" becomes "Cø9".
    const Case cases[] = {
        {"Cdim7", u"C\u00B07", "Cdim7"},       {"Cdim", u"C\u00B0", "Cdim"},
        {"Cm7b5", u"C\u00F8", "Cm7b5"},        {"Cm9b5", u"C\u00F89", "Cm9b5"},
        {"Cm7b5/Gb", u"C\u00F8/Gb", "Cm7b5/Gb"}, {"Cm7", u"Cm7", "Cm7"},
        {"", u"", ""},                         {"N.C.", u"N.C.", "N.C."},
    };
    for (const Case& c : cases) {
        ChordSyntax::setHalfDiminishedAsSymbol(true);
        EXPECT_EQ(ChordSyntax::toDisplay(QString::fromUtf8(c.stored)), QString::fromUtf16(c.symbol)) << c.stored;
        ChordSyntax::setHalfDiminishedAsSymbol(false);
        EXPECT_EQ(ChordSyntax::toDisplay(QString::fromUtf8(c.stored)), QString::fromUtf8(c.plain)) << c.stored;
    }
    ChordSyntax::setHalfDiminishedAsSymbol(false);
    // The second argument puts alterations in brackets. With the symbol on, the ø has already
    // taken up the flat fifth and nothing is left to bracket.
    EXPECT_EQ(ChordSyntax::toDisplay(QStringLiteral("Cm7b5"), true), QStringLiteral("Cm7(b5)"));
    ChordSyntax::setHalfDiminishedAsSymbol(true);
    EXPECT_EQ(ChordSyntax::toDisplay(QStringLiteral("Cm7b5"), true), QStringLiteral(u"C\u00F8"));
    EXPECT_EQ(ChordSyntax::toDisplay(QStringLiteral("C7b9#11"), true), QStringLiteral("C7(b9#11)"));
}

TEST(ChordSyntaxDisplay, ParenthesizeTensions)
{
    // The root takes its accidental first, so "Cb" has no alteration and "Cbb5" is C flat with a
    // flat fifth. Neighbouring alterations are joined into one group: in "C7(b9)#11" the bracket
    // is opened and both go into a new one.
    const std::pair<const char*, const char*> cases[] = {
        {"C7b9#11", "C7(b9#11)"},   {"C7(b9)#11", "C7(b9#11)"}, {"Cmaj7#11", "Cmaj7(#11)"},
        {"Cm7b5", "Cm7(b5)"},       {"Cb", "Cb"},               {"Cmaj7", "Cmaj7"},
        {"C7(b9)", "C7(b9)"},       {"C7(b9#11)", "C7(b9#11)"}, {"Bb7b9/D", "Bb7(b9)/D"},
        {"C13b9sus4", "C13(b9)sus4"}, {"N.C.", "N.C."},         {"/", "/"},
        {"", ""},                   {"C7#", "C7#"},             {"Cbb5", "Cb(b5)"},
        // A group that holds more than alterations keeps its tensions as written, never "((b9),(#11))".
        {"C7(b9,#11)", "C7(b9,#11)"}, {"C7(b9,13)b13", "C7(b9,13)(b13)"}, {"Cm(maj7)b5", "Cm(maj7)(b5)"},
    };
    for (const auto& [in, out] : cases) {
        const QString once = ChordSyntax::parenthesizeTensions(QString::fromUtf8(in));
        EXPECT_EQ(once, QString::fromUtf8(out)) << in;
        // Applying it to its own result must change nothing, or brackets would pile up on text
        // that has already been through it.
        EXPECT_EQ(ChordSyntax::parenthesizeTensions(once), once) << "twice: " << in;
    }
}

TEST(ChordSyntaxDisplay, AgreesWithTheLiteralPatternsOnRandomTexts)
{
    FlagsGuard guard;
    ChordSyntax::setHalfDiminishedAsSymbol(true);
    // The root with its accidental is cut off before any search for alterations. Otherwise the
    // flat in "Bb5" could be taken for a flat fifth.
    const QRegularExpression root(QStringLiteral("^[A-Ga-g][b#]?"));
    const QRegularExpression wrapped(QStringLiteral("\\(((?:[b#](?:11|13|5|9))+)\\)"));
    // A group left after the unwrapping is kept as it is; a run outside any group is wrapped.
    const QRegularExpression groupOrRun(QStringLiteral("(\\([^)]*\\))|((?:[b#](?:11|13|5|9))+)"));
    // The flat fifth shown as ø is one that no digit follows: reading takes every digit after an ø.
    const QRegularExpression halfDim(QStringLiteral("m([0-9]+)b5(?![0-9])"));
    // Fragments such as "di" and "m" can meet to form "dim", and single digits can follow a "b5",
    // which is the case the half-diminished pattern has to refuse.
    const std::vector<QString> tokens = {"C", "Bb", "b", "#", "5", "9", "11", "13", "1", "3", "7", "(", ")", "m",
                                         "dim", "di", "/", "E", "maj", "sus4"};
    QRandomGenerator rng(99);
    for (int i = 0; i < 20000; ++i) {
        const QString text = randomText(rng, tokens, 8);

        QString expectedParens = text;
        // A text that does not begin with a note letter is expected back unchanged, whatever
        // alterations it holds.
        if (const auto m = root.match(text); m.hasMatch()) {
            QString rest = text.mid(m.capturedEnd());
            // First brackets that hold nothing but alterations are removed, then each remaining
            // run is wrapped. The rest of "C7(b9)#11" goes from "7(b9)#11" to "7b9#11" and then to
            // "7(b9#11)".
            rest.replace(wrapped, QStringLiteral("\\1"));
            QString wrappedRest;
            qsizetype last = 0;
            for (auto it = groupOrRun.globalMatch(rest); it.hasNext();) {
                const auto m = it.next();
                wrappedRest += rest.mid(last, m.capturedStart() - last);
                // The group alternative stands first in the pattern, so a bracket that is left is
                // taken whole and the alterations inside it are not wrapped again.
                wrappedRest += m.hasCaptured(1) ? m.captured(1) : QStringLiteral("(") + m.captured(2) + u')';
                last = m.capturedEnd();
            }
            rest = wrappedRest + rest.mid(last);
            expectedParens = m.captured(0) + rest;
        }
        ASSERT_EQ(ChordSyntax::parenthesizeTensions(text), expectedParens) << text.toStdString();

        QString expectedDisplay = text;
        // The diminished sign has to come first. In "Cdim7b5" the end of "dim" and what follows
        // read as "m7b5", so the other order would leave "Cdiø" instead of "C°7b5".
        expectedDisplay.replace(QStringLiteral("dim"), QStringLiteral(u"\u00B0"));
        QString out;
        qsizetype last = 0;
        for (auto it = halfDim.globalMatch(expectedDisplay); it.hasNext();) {
            const auto m = it.next();
            out += expectedDisplay.mid(last, m.capturedStart() - last) + QChar(0xF8);
            // The 7 is implied by the symbol and left out; another number is written after it.
            if (m.captured(1) != u"7")
                out += m.captured(1);
            last = m.capturedEnd();
        }
        out += expectedDisplay.mid(last);
        ASSERT_EQ(ChordSyntax::toDisplay(text), out) << text.toStdString();
    }
}

// Each text repeats one token up to at least 100000 characters, enough to expose a step whose cost
// or stack depth grows too fast with the length. What is checked is that the calls return, with a
// result that is not empty.
TEST(ChordSyntaxRobustness, HugeTextsFromFilesAreHandled)
{
    FlagsGuard guard;
    const qsizetype n = 100000;
    const QString tokens[] = {QStringLiteral("b9"), QStringLiteral("/B"), QString(QChar(0xF8)), QStringLiteral("("),
                              QStringLiteral(" "), QStringLiteral("minor"), QString(QChar(0x394))};
    for (const QString& token : tokens) {
        QString text = QStringLiteral("C");
        while (text.size() < n)
            text += token;
        for (bool international : {true, false}) {
            ChordSyntax::setUseInternationalNoteNames(international);
            const QString normalized = ChordSyntax::normalize(text);
            EXPECT_FALSE(normalized.isEmpty());
            (void)ChordSyntax::isValid(text);
            for (bool symbol : {true, false}) {
                ChordSyntax::setHalfDiminishedAsSymbol(symbol);
                EXPECT_FALSE(ChordSyntax::toDisplay(normalized, true).isEmpty());
            }
        }
    }
    // Nothing but spaces leaves an empty text, however long the input was.
    EXPECT_EQ(ChordSyntax::normalize(QString(n, QChar(u' '))), QString());
    // The grammar sets no limit on the number of alterations, so this is a valid chord. A matcher
    // that went one call deeper for each of them would be 50000 calls deep here.
    EXPECT_TRUE(ChordSyntax::isValid(QStringLiteral("C") + QStringLiteral("b9").repeated(50000)));
}

}  // namespace

}  // namespace chord_syntax_test
