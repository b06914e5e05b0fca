/*
 * Checks the conversion between MusicXML harmony elements and chord texts in both directions, plus
 * the two lookups between kind names and chord suffixes. Read cases parse a snippet and compare
 * the chord text, first without and then with a Known object that carries state from one read to
 * the next. Write cases put the element under a fresh measure and flatten it to one line, so that
 * a whole element can be compared as a string. Last, chords are written and read back. Tests that
 * handle note names depend on a global ChordSyntax setting, which their fixture sets and puts
 * back.
 */
#include "io/musicxml_harmony.h"

#include "model/chord_syntax.h"
#include "musicxml_test_support.h"
#include "support/qstring_printer.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <optional>
#include <utility>

namespace musicxml_harmony_test {

namespace {

using musicxml_test::ParsedHarmony;

// Reads with no Known object, so the result depends on this element alone. The temporary
// ParsedHarmony lives until the full expression ends, which keeps the parsed node valid while read
// runs.
std::optional<QString> readXml(const QString& xml) { return MusicXmlHarmony::read(ParsedHarmony(xml).harmony); }

// A written harmony element in one line: its children and their texts and attributes, in order.
QString describe(const pugi::xml_node& harmony)
{
    // One part per child, as name(inner). A root with step B and alter -1 becomes
    // "root(root-step=B root-alter=-1)".
    QStringList parts;
    for (pugi::xml_node c = harmony.first_child(); c; c = c.next_sibling()) {
        QString part = QString::fromUtf8(c.name());
        QStringList inner;
        // Attributes come first and carry an @, so kind(@text=maj7 major-seventh) cannot be
        // mistaken for a child element named text.
        for (pugi::xml_attribute a = c.first_attribute(); a; a = a.next_attribute())
            inner << QStringLiteral("@%1=%2").arg(QString::fromUtf8(a.name()), QString::fromUtf8(a.value()));
        for (pugi::xml_node g = c.first_child(); g; g = g.next_sibling()) {
            // A text node is also a child in pugixml. It is passed over here because the element's
            // own text is added once, below.
            if (g.type() == pugi::node_element)
                inner << QStringLiteral("%1=%2").arg(QString::fromUtf8(g.name()), QString::fromUtf8(g.text().get()));
        }
        if (c.text())
            inner << QString::fromUtf8(c.text().get());
        parts << part + u'(' + inner.join(u' ') + u')';
    }
    return parts.join(u' ');
}

// Returns what write leaves under an empty measure. Nothing written gives an empty string, and a
// second harmony element would show up after " | ", so a row expecting one element also proves
// there is just one.
QString written(const QString& chord, int offset = 0)
{
    pugi::xml_document doc;
    pugi::xml_node measure = doc.append_child("measure");
    MusicXmlHarmony::write(measure, chord, offset);
    QStringList all;
    for (pugi::xml_node h = measure.child("harmony"); h; h = h.next_sibling("harmony"))
        all << describe(h);
    return all.join(QStringLiteral(" | "));
}

// The setting is shared by the whole process, so a test that left it changed would alter the note
// names in later tests. The three aliases below share this one fixture but give their tests
// separate suite names.
class InternationalNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old value must be taken before the next line overwrites it.
        was_ = ChordSyntax::useInternationalNoteNames();
        ChordSyntax::setUseInternationalNoteNames(true);
    }
    // GoogleTest calls this even when an assertion has ended the test body early, so the old
    // setting comes back then too.
    void TearDown() override { ChordSyntax::setUseInternationalNoteNames(was_); }

private:
    bool was_ = true;
};

}  // namespace

using MusicXmlHarmonyRead = InternationalNames;
using MusicXmlHarmonyWrite = InternationalNames;
using MusicXmlHarmonyBoth = InternationalNames;

TEST_F(MusicXmlHarmonyRead, ElementsToChordTexts)
{
    // An empty optional means the element yields no chord at all. That differs from "N.C.", which
    // is a chord text of its own.
    struct Case {
        const char* name;
        QString xml;
        std::optional<QString> chord;
    };
    // The kind text is kept only if it agrees with kind and degrees: "7sus4" survives beside
    // suspended-fourth with an added 7, but beside dominant it loses and the result is C7. A text
    // that is no chord, such as "xyz", is still kept, as Cxyz. An alter must be a whole number:
    // "-1.0" is ignored and leaves B, while 2 on D is respelled as E.
    const Case cases[] = {
        {"kind without text, sharp root",
         "<harmony><root><root-step>C</root-step><root-alter>1</root-alter></root><kind>minor-seventh</kind></harmony>",
         QStringLiteral("C#m7")},
        {"kind text kept where it means what kind and degrees say",
         "<harmony><root><root-step>C</root-step></root><kind text=\"7sus4\">suspended-fourth</kind>"
         "<degree><degree-value>7</degree-value><degree-alter>0</degree-alter><degree-type>add</degree-type></degree></harmony>",
         QStringLiteral("C7sus4")},
        {"a kind text that means another chord gives way to the kind",
         "<harmony><root><root-step>C</root-step></root><kind text=\"7sus4\">dominant</kind></harmony>",
         QStringLiteral("C7")},
        {"none is no chord whatever the root",
         "<harmony><root><root-step>G</root-step></root><kind>none</kind></harmony>", QStringLiteral("N.C.")},
        {"no kind", "<harmony><root><root-step>G</root-step></root></harmony>", std::nullopt},
        {"no root step (a numeral)", "<harmony><numeral><numeral-root>5</numeral-root></numeral><kind>major</kind></harmony>",
         std::nullopt},
        {"a kind without a suffix of its own sounds what it means",
         "<harmony><root><root-step>G</root-step></root><kind>augmented-seventh</kind></harmony>", QStringLiteral("Gaug7")},
        {"a kind the standard does not know reads as the root",
         "<harmony><root><root-step>G</root-step></root><kind>Major</kind></harmony>", QStringLiteral("G")},
        {"bass with a flat",
         "<harmony><root><root-step>B</root-step></root><kind>dominant</kind><bass><bass-step>E</bass-step>"
         "<bass-alter>-1</bass-alter></bass></harmony>",
         QStringLiteral("B7/Eb")},
        {"lower-case root normalised", "<harmony><root><root-step>c</root-step></root><kind>minor</kind></harmony>",
         QStringLiteral("Cm")},
        {"invalid text comes back as built",
         "<harmony><root><root-step>C</root-step></root><kind text=\"xyz\">major</kind></harmony>", QStringLiteral("Cxyz")},
        {"decimal alter is no alter", "<harmony><root><root-step>B</root-step><root-alter>-1.0</root-alter></root><kind>major</kind></harmony>",
         QStringLiteral("B")},
        {"a double alteration names the note it sounds",
         "<harmony><root><root-step>D</root-step><root-alter>2</root-alter></root><kind>major</kind></harmony>",
         QStringLiteral("E")},
        {"flat root, empty kind text uses the kind",
         "<harmony><root><root-step>E</root-step><root-alter>-1</root-alter></root><kind text=\"\">major-seventh</kind></harmony>",
         QStringLiteral("Ebmaj7")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readXml(c.xml), c.chord) << c.name;
    // Through the chords an import keeps: the same, when first read and when read again.
    MusicXmlHarmony::Known known;
    // One Known serves all cases, so what earlier elements left in it must not leak into later
    // ones. Two cases share root C and the text "7sus4" but expect C7sus4 and C7; telling chords
    // apart by root and text alone would fail here.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Case& c : cases)
            EXPECT_EQ(MusicXmlHarmony::read(ParsedHarmony(c.xml).harmony, &known), c.chord) << c.name << " pass " << pass;
    }
}

TEST_F(MusicXmlHarmonyRead, KeptChordsStayRightPastTheirLimitAndForTextsBuiltAlike)
{
    // Seventy spellings, more than are kept, then all again: each is the chord of its own element.
    const std::pair<const char*, const char*> kinds[] = {
        {"major", ""},          {"minor", "m"},           {"dominant", "7"},        {"major-seventh", "maj7"},
        {"minor-seventh", "m7"}, {"diminished", "dim"},   {"augmented", "aug"},     {"suspended-fourth", "sus4"},
        {"major-sixth", "6"},    {"dominant-ninth", "9"},
    };
    // Shared by both passes, so the second one meets whatever the first 7 x 10 reads left behind.
    MusicXmlHarmony::Known known;
    for (int pass = 0; pass < 2; ++pass) {
        // Iterating a QByteArray stops after G. A bare string literal would also hand over its
        // terminating null as an eighth step.
        for (const char step : QByteArrayLiteral("CDEFGAB")) {
            for (const auto& [kind, suffix] : kinds) {
                const QString xml = QStringLiteral("<harmony><root><root-step>%1</root-step></root><kind>%2</kind></harmony>")
                                        .arg(QChar::fromLatin1(step), QLatin1String(kind));
                EXPECT_EQ(MusicXmlHarmony::read(ParsedHarmony(xml).harmony, &known),
                          QString(QChar::fromLatin1(step)) + QLatin1String(suffix))
                    << xml.toStdString();
            }
        }
    }
    // Different elements that build the same text give the same chord; one that is normalised and one
    // that comes back as built stay apart.
    MusicXmlHarmony::Known alike;
    // The first, second, third and fifth rows differ in kind text, letter case or an empty bass,
    // yet all give Dm7; an empty bass adds no slash. The fourth keeps its unknown text.
    const std::pair<const char*, const char*> sameText[] = {
        {"<harmony><root><root-step>D</root-step></root><kind text=\"m7\">minor-seventh</kind></harmony>", "Dm7"},
        {"<harmony><root><root-step>D</root-step></root><kind>minor-seventh</kind></harmony>", "Dm7"},
        {"<harmony><root><root-step>d</root-step></root><kind>minor-seventh</kind></harmony>", "Dm7"},
        {"<harmony><root><root-step>D</root-step></root><kind text=\"xyz\">major</kind></harmony>", "Dxyz"},
        {"<harmony><root><root-step>D</root-step></root><kind text=\"m7\">minor-seventh</kind><bass></bass></harmony>", "Dm7"},
    };
    // The rows run in order on one Known, so later elements are read after Dm7 has already been
    // produced once.
    for (const auto& [xml, chord] : sameText)
        EXPECT_EQ(MusicXmlHarmony::read(ParsedHarmony(QString::fromUtf8(xml)).harmony, &alike), QString::fromUtf8(chord)) << xml;
}

TEST(MusicXmlHarmonyKinds, SuffixOfEveryKnownKindAndNoneForTheRest)
{
    // An empty suffix has two meanings: "major" has none to show, and kinds such as "pedal" or
    // "Neapolitan" have no entry. Callers cannot tell these apart from the result.
    // "augmented-seventh" is empty here too, although read turns it into Gaug7, so that suffix has
    // to come from elsewhere.
    const std::pair<const char*, const char*> rows[] = {
        {"major", ""},           {"minor", "m"},          {"dominant", "7"},           {"major-seventh", "maj7"},
        {"minor-seventh", "m7"}, {"diminished", "dim"},   {"diminished-seventh", "dim7"}, {"augmented", "aug"},
        {"half-diminished", "m7b5"}, {"major-minor", "mmaj7"}, {"major-sixth", "6"},     {"power", "5"},
        {"minor-sixth", "m6"},   {"dominant-ninth", "9"}, {"major-ninth", "maj9"},     {"minor-ninth", "m9"},
        {"dominant-11th", "11"}, {"major-11th", "maj11"}, {"minor-11th", "m11"},       {"dominant-13th", "13"},
        {"major-13th", "maj13"}, {"minor-13th", "m13"},   {"suspended-second", "sus2"}, {"suspended-fourth", "sus4"},
        {"augmented-seventh", ""}, {"other", ""},         {"pedal", ""},               {"Neapolitan", ""},
        {"Major", ""},
    };
    for (const auto& [kind, suffix] : rows)
        EXPECT_EQ(MusicXmlHarmony::suffixForKind(QString::fromLatin1(kind)), QString::fromLatin1(suffix)) << kind;
}

TEST(MusicXmlHarmonyKinds, KindOfSuffixFirstRuleWins)
{
    // Order matters where a suffix fits several kinds: "7sus4" must be taken as suspended before
    // its 7 makes it dominant, and "m7b5" as half-diminished before minor-seventh. The mapping
    // loses detail, since "m9b5" and "m7b5" share a kind, so the kind alone cannot restore a
    // suffix.
    const std::pair<const char*, const char*> rows[] = {
        {"", "major"},
        {"sus2", "suspended-second"},
        {"7sus4", "suspended-fourth"},
        {"sus", "major"},
        {"m7b5", "half-diminished"},
        {"m9b5", "half-diminished"},
        {"mmaj7", "major-minor"},
        {"dim", "diminished"},
        {"dim7", "diminished-seventh"},
        {"aug", "augmented"},
        {"aug7", "augmented-seventh"},
        {"add9", "major"},
        {"maj", "major"},
        {"maj6", "major-sixth"},
        {"maj7", "major-seventh"},
        {"maj9", "major-ninth"},
        {"maj11", "major-11th"},
        {"maj13", "major-13th"},
        {"m", "minor"},
        {"m6", "minor-sixth"},
        {"m7", "minor-seventh"},
        {"m9", "minor-ninth"},
        {"m11", "minor-11th"},
        {"m13", "minor-13th"},
        {"6", "major-sixth"},
        {"7", "dominant"},
        {"7b9", "dominant-ninth"},
        {"6/9", "dominant-ninth"},
        {"11", "dominant-11th"},
        {"13", "dominant-13th"},
        {"5", "power"},
        {"b5", "major"},
    };
    for (const auto& [suffix, kind] : rows)
        EXPECT_EQ(MusicXmlHarmony::kindFor(QString::fromLatin1(suffix)), QString::fromLatin1(kind)) << suffix;
}

TEST_F(MusicXmlHarmonyWrite, ChordTextsToElements)
{
    // The third column is in the format of describe, so element order is checked as well. The text
    // attribute is absent when the suffix is empty, and offset is absent when it is 0. What the
    // kind does not cover goes into a degree: suspended-fourth has no seventh, so C7sus4 adds a 7
    // with alter 0. "N.C." still gets a root of C, which read disregards because the kind is none.
    // The last three rows expect no element at all.
    const std::tuple<const char*, int, const char*> rows[] = {
        {"Bbmaj7/D", 0, "root(root-step=B root-alter=-1) kind(@text=maj7 major-seventh) bass(bass-step=D)"},
        {"C", 0, "root(root-step=C) kind(major)"},
        {"N.C.", 24, "root(root-step=C) kind(@text=N.C. none) offset(24)"},
        {"C7sus4", 0, "root(root-step=C) kind(@text=7sus4 suspended-fourth) degree(degree-value=7 degree-alter=0 degree-type=add)"},
        {"Cadd9", 0, "root(root-step=C) kind(@text=add9 major) degree(degree-value=9 degree-alter=0 degree-type=add)"},
        {"C6/9", 0, "root(root-step=C) kind(@text=6/9 major-sixth) degree(degree-value=9 degree-alter=0 degree-type=add)"},
        {"C5", 0, "root(root-step=C) kind(@text=5 power)"},
        {"Caug7", 0, "root(root-step=C) kind(@text=aug7 augmented-seventh)"},
        {"F#m7b5/E", 12, "root(root-step=F root-alter=1) kind(@text=m7b5 half-diminished) bass(bass-step=E) offset(12)"},
        {"C/G#", 0, "root(root-step=C) kind(major) bass(bass-step=G bass-alter=1)"},
        {"", 0, ""},
        {"/", 0, ""},
        {"%", 0, ""},
    };
    for (const auto& [chord, offset, expected] : rows)
        EXPECT_EQ(written(QString::fromUtf8(chord), offset), QString::fromUtf8(expected)) << chord;
}

// Every chord written comes back as the same normalised text: qualities, extensions, alterations,
// slash basses on every accidental, and "no chord".
TEST_F(MusicXmlHarmonyBoth, WrittenChordsReadBackUnchanged)
{
    // Includes chords whose kind says less than their text, such as C7#11 or C13b9. They return
    // intact only if the written text, kind and degrees agree by read's own rules.
    const char* chords[] = {
        "C",        "Cm",       "C7",       "Cmaj7",    "Cm7",      "Cdim",     "Cdim7",   "Caug",
        "Cm7b5",    "Cmmaj7",   "C6",       "Cm6",      "C9",       "Cmaj9",    "Cm9",     "C11",
        "Cm11",     "C13",      "Cmaj13",   "Cm13",     "Csus2",    "Csus4",    "C7sus4",  "C5",
        "Cadd9",    "C6/9",     "C7b9",     "C7#9",     "C7b5",     "C7#11",    "C13b9",   "Caug7",
        "F#m7b5/E", "Bbmaj7/D", "Ebm7/Db",  "G/B",      "D/F#",     "Ab7",      "Db",      "Gb6",
        "B",        "Bm",       "N.C.",     "E7/G#",    "Am/C",     "F#",       "C#m",     "Cmaj7#11",
    };
    for (const char* chord : chords) {
        // Both sides of the final comparison must use the normalised spelling, since that is what
        // read returns for a valid chord.
        const QString text = ChordSyntax::normalize(QString::fromUtf8(chord));
        ASSERT_TRUE(ChordSyntax::isValid(text)) << chord;
        // A new document per chord, because child("harmony") returns the first match and would
        // otherwise keep finding the first chord written.
        pugi::xml_document doc;
        pugi::xml_node measure = doc.append_child("measure");
        MusicXmlHarmony::write(measure, text, 0);
        // Stops here if nothing was written, so read is not handed a null node and the failure
        // names the chord that write skipped.
        ASSERT_TRUE(measure.child("harmony")) << chord;
        EXPECT_EQ(MusicXmlHarmony::read(measure.child("harmony")), text) << chord;
    }
}

}  // namespace musicxml_harmony_test
