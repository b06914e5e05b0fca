/*
 * Feeds small MusicXML texts to the importer and compares the song that comes out, mostly as
 * tables of cases run in a loop. Whole documents go through decode, which also chooses the part
 * and the staff and carries state from measure to measure. Single measures go straight to
 * parseMeasure through OneMeasure, with divisions, staff and bar length given by hand. The
 * resulting bars are flattened to short strings by notesOf and chordsOf, so one comparison covers
 * place, length and pitch, while counters in MusicXmlLosses tell what was left out. The cleanup
 * tests build songs by hand, and one test reads a folder of files named by an environment
 * variable. The tests share no state and can run in any order.
 */
#include "io/musicxml_import.h"

#include "io/musicxml_error.h"
#include "model/bar_timing.h"
#include "model/chord_syntax.h"
#include "musicxml_test_support.h"
#include "support/qstring_printer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <optional>
#include <vector>

namespace musicxml_import_test {

namespace {

using musicxml_test::harmony;
using musicxml_test::measure;
using musicxml_test::note;
using musicxml_test::partwise;
using musicxml_test::rest;

// Drops the loss counters. A test that needs them calls MusicXmlImport::decode itself with a
// pointer to a MusicXmlLosses as second argument.
Song decode(const QString& text) { return MusicXmlImport::decode(text); }

// Gives the refusal's message as a plain value, so that a refused file and an accepted one can be
// compared in the same way.
QString formatErrorOf(const QString& text)
{
    try {
        MusicXmlImport::decode(text);
    } catch (const MusicXmlFormatError& e) {
        // Only the importer's own format error is turned into text. Another exception type leaves
        // this function and makes the calling test fail, rather than being taken for a refusal.
        return e.message();
    }
    // A file that is read without complaint gives this marker instead of an empty string, so a
    // failed comparison shows that no refusal came at all.
    return QStringLiteral("(no error)");
}

// A bar's notes as "start-length:pitch" (r for a rest, t for a tie, /n for a tuplet index).
QString notesOf(const Bar& bar)
{
    // An empty bar gives an empty string. The notes are written in the order the bar holds them,
    // without sorting, so a wrong order shows up as a different text.
    QStringList parts;
    for (const Note& n : bar.notes) {
        // Numbers are written with Qt's default of six significant digits: a third of a beat reads
        // 0.333333, and beat 3 and a third reads 3.33333. Tests that need a closer look at triplet
        // places use EXPECT_NEAR on the fields instead.
        QString p = QStringLiteral("%1-%2:").arg(n.startBeat).arg(n.lengthBeats);
        // The rest flag is asked first, so a rest reads "r" whatever its pitch says. A "?" stands
        // for a note that is no rest and has no pitch; no expected string contains it, so it can
        // only appear in a failure.
        p += n.isRest ? QStringLiteral("r") : n.pitchMidi ? QString::number(*n.pitchMidi) : QStringLiteral("?");
        if (n.bowToNext == BowToNext::tie)
            p += u't';
        // The index counts from 0 within its tuplet, so a triplet reads /0, /1, /2. A note that
        // was moved onto the sixteenth grid carries no index, and the absence of the slash is how
        // the tests see that it was moved.
        if (n.tupletIndex)
            p += u'/' + QString::number(*n.tupletIndex);
        parts << p;
    }
    return parts.join(u' ');
}

// Writes each chord as "name@start+length" in beats: "G@2+2" is a G from beat 2 to beat 4. A bar
// without chords gives an empty string, which the case tables write as {}.
QString chordsOf(const Bar& bar)
{
    QStringList parts;
    for (const ChordBar& c : bar.chordBars)
        parts << QStringLiteral("%1@%2+%3").arg(c.chord).arg(c.startBeat).arg(c.lengthBeats);
    return parts.join(u' ');
}

// A measure's content and the notes and chords read from it (as notesOf and chordsOf write them).
struct MeasureCase {
    // Passed to SCOPED_TRACE, so that a failure inside the loop over the cases says which row it
    // came from.
    const char* what;
    QString content;
    QString notes;
    QString chords;
};

// One measure read on its own, as the measure walk reads it.
struct OneMeasure {
    // The node given to parseMeasure is only a handle into this document. As a member the document
    // lives as long as the result beside it.
    pugi::xml_document doc;
    MusicXmlImport::MeasureResult result;
    // The defaults describe the plainest setting: one division to a quarter, so that durations
    // read as beats, no choice of staff, and a bar of four quarters. The bar length is in quarter
    // notes whatever the signature.
    OneMeasure(const QString& content, int divisions = 1, std::optional<QString> staff = std::nullopt,
               double barLength = 4.0)
    {
        const QByteArray utf8 = (QStringLiteral("<measure>") + content + QStringLiteral("</measure>")).toUtf8();
        // pugixml copies the buffer it is given here, so the local byte array may go out of scope
        // while the tree stays valid. The parse options matter to the results, since they decide
        // how pieces such as CDATA sections and entities appear in the tree.
        doc.load_buffer(utf8.constData(), static_cast<size_t>(utf8.size()), musicxml_read::kParseOptions);
        // Divisions, staff and bar length are arguments because a measure read alone has nothing
        // before it to take them from. In a whole document they come from earlier attributes and
        // from the choice of the melody's staff.
        result = MusicXmlImport::parseMeasure(doc.child("measure"), divisions, staff, barLength);
    }
    // Dereferences the result without asking whether a bar is there, so it counts on parseMeasure
    // having made one. The reference is good only as long as this OneMeasure; callers therefore
    // keep the object in a named variable.
    const Bar& bar() const { return *result.bar; }
};

// With an empty mode the mode element is left out altogether, so the rows with "" check a key that
// has no mode, not one whose mode is empty. Divisions are set to 1, so the notes that follow the
// header can give their durations in quarters.
QString keyHeader(int fifths, const QString& mode = {})
{
    return QStringLiteral("<attributes><divisions>1</divisions><key><fifths>%1</fifths>%2</key></attributes>")
        .arg(fifths)
        .arg(mode.isEmpty() ? QString() : QStringLiteral("<mode>%1</mode>").arg(mode));
}

}  // namespace

// The order of the checks shows in the messages: text that is no XML first, then the root's name,
// then the part. That is why <opus/>, which has no part either, is refused for its root.
TEST(MusicXmlImportDocument, FormatErrorsNameWhatWasFound)
{
    // Only the fixed beginning is compared for text that does not parse. What follows the colon is
    // left open, so the wording of the detail can change without touching this test.
    EXPECT_TRUE(formatErrorOf(QStringLiteral("<score-partwise><part><measure>"))
                    .startsWith(QStringLiteral("Ungültige MusicXML-Datei (kein XML): ")));
    EXPECT_TRUE(formatErrorOf(QStringLiteral("not xml at all")).startsWith(QStringLiteral("Ungültige MusicXML-Datei (kein XML): ")));
    EXPECT_EQ(formatErrorOf(QStringLiteral("<score-timewise><measure/></score-timewise>")),
              QStringLiteral("Nicht unterstützt: erwartet <score-partwise>, gefunden <score-timewise> (score-timewise wird nicht gelesen)."));
    EXPECT_EQ(formatErrorOf(QStringLiteral("<opus/>")),
              QStringLiteral("Nicht unterstützt: erwartet <score-partwise>, gefunden <opus> (score-timewise wird nicht gelesen)."));
    EXPECT_EQ(formatErrorOf(QStringLiteral("<score-partwise><part-list/></score-partwise>")),
              QStringLiteral("MusicXML ohne <part>: nichts zu lesen."));
    // The root is known by its local name; every other element by its full name.
    EXPECT_EQ(formatErrorOf(QStringLiteral("<m:score-partwise xmlns:m=\"urn:x\"><m:part><m:measure/></m:part></m:score-partwise>")),
              QStringLiteral("MusicXML ohne <part>: nichts zu lesen."));
    // A default namespace leaves the element names as they are written, so this score is read,
    // unlike the one with prefixes above. An empty measure is still a bar of the song.
    const Song s = decode(QStringLiteral("<score-partwise xmlns=\"urn:x\"><part><measure/></part></score-partwise>"));
    EXPECT_EQ(barCount(s), 1);
}

// The piano stands first in both documents, so file order alone would choose it each time. In the
// first, the chord symbol in the second part wins and the note is A4, 12 * 5 + 9 = 69. In the
// second, no part has a chord symbol and the choice falls back to the first part, whose C3 is 12 *
// 4 = 48.
TEST(MusicXmlImportDocument, ThePartWithChordSymbolsIsTheLeadSheet)
{
    const QString piano = QStringLiteral("<part id=\"P1\"><measure><attributes><divisions>1</divisions></attributes>") +
                          note(QStringLiteral("C"), 3, 4) + QStringLiteral("</measure></part>");
    const QString voice = QStringLiteral("<part id=\"P2\"><measure><attributes><divisions>1</divisions></attributes>") +
                          harmony(QStringLiteral("F"), QStringLiteral("major")) + note(QStringLiteral("A"), 4, 4) +
                          QStringLiteral("</measure></part>");
    const Song withChords = decode(QStringLiteral("<score-partwise>") + piano + voice + QStringLiteral("</score-partwise>"));
    EXPECT_EQ(notesOf(*withChords.bars[0]), QStringLiteral("0-4:69"));
    const QString voiceWithout = QStringLiteral("<part id=\"P2\"><measure>") + note(QStringLiteral("A"), 4, 4) +
                                 QStringLiteral("</measure></part>");
    const Song first = decode(QStringLiteral("<score-partwise>") + piano + voiceWithout + QStringLiteral("</score-partwise>"));
    EXPECT_EQ(notesOf(*first.bars[0]), QStringLiteral("0-4:48"));
}

// The melody's staff is the one with the lowest number among the staves that have notes, not staff
// 1 as such and not the first in the file. Here the bass on staff 3 comes first and staff 1 is
// empty, so staff 2 is read, and E5 is 12 * 6 + 4 = 76. The backup of 4 puts it at beat 0.
TEST(MusicXmlImportDocument, TheTopStaffThatCarriesNotesIsTheMelody)
{
    const Song s = decode(partwise(measure(note(QStringLiteral("G"), 2, 4, QStringLiteral("<staff>3</staff>")) +
                                           QStringLiteral("<backup><duration>4</duration></backup>") +
                                           note(QStringLiteral("E"), 5, 4, QStringLiteral("<staff>2</staff>")))));
    EXPECT_EQ(notesOf(*s.bars[0]), QStringLiteral("0-4:76"));
    // Only an unprefixed note names the melody's staff; a prefixed one is read as a note all the same,
    // and left out when its staff is another.
    const Song prefixed = decode(partwise(measure(
        QStringLiteral("<x:note><pitch><step>C</step><octave>4</octave></pitch><duration>2</duration><staff>1</staff></x:note>") +
        note(QStringLiteral("E"), 4, 2, QStringLiteral("<staff>2</staff>")))));
    // The prefixed C on staff 1 has no say in the choice, so staff 2 is the melody and the C is
    // left out. Its two beats pass all the same, which is why the E starts at beat 2 and not at 0.
    EXPECT_EQ(notesOf(*prefixed.bars[0]), QStringLiteral("2-2:64"));
}

// Negative fifths become flats and positive ones sharps, with the other count at zero. The names
// are German: B-Dur is B flat major and H-Dur is B major. Past seven in either direction the count
// stays as written while the name falls back to C-Dur.
TEST(MusicXmlImportDocument, KeyNamesFollowTheCircleOfFifths)
{
    // The columns are the fifths in the file, the sharps and the flats expected, and the expected
    // name.
    const std::tuple<int, int, int, const char*> rows[] = {
        {-7, 0, 7, "Ces-Dur"}, {-6, 0, 6, "Ges-Dur"}, {-5, 0, 5, "Des-Dur"}, {-4, 0, 4, "As-Dur"},
        {-3, 0, 3, "Es-Dur"},  {-2, 0, 2, "B-Dur"},   {-1, 0, 1, "F-Dur"},   {0, 0, 0, "C-Dur"},
        {1, 1, 0, "G-Dur"},    {2, 2, 0, "D-Dur"},    {3, 3, 0, "A-Dur"},    {4, 4, 0, "E-Dur"},
        {5, 5, 0, "H-Dur"},    {6, 6, 0, "Fis-Dur"},  {7, 7, 0, "Cis-Dur"},  {9, 9, 0, "C-Dur"},
        {-8, 0, 8, "C-Dur"},
    };
    for (const auto& [fifths, sharps, flats, name] : rows) {
        const Song s = decode(partwise(QStringLiteral("<measure>") + keyHeader(fifths) + QStringLiteral("</measure>")));
        EXPECT_EQ(s.keySigSharps, sharps) << fifths;
        EXPECT_EQ(s.keySigFlats, flats) << fifths;
        EXPECT_EQ(s.keyName, QString::fromUtf8(name)) << fifths;
    }
}

// A minor mode names the minor key of the signature, a third below its major key; any other mode, or
// none, the major key.
TEST(MusicXmlImportDocument, AMinorModeNamesTheMinorKeyOfTheSignature)
{
    // The last rows show how the mode is read: blanks around it and capital letters make no
    // difference, so " minor " and "Minor" with three flats both give c-Moll. Any word other than
    // minor, and no word, gives the major name, Es-Dur.
    const std::tuple<int, const char*, int, int, const char*> rows[] = {
        {-7, "minor", 0, 7, "as-Moll"}, {-6, "minor", 0, 6, "es-Moll"}, {-5, "minor", 0, 5, "b-Moll"},
        {-4, "minor", 0, 4, "f-Moll"},  {-3, "minor", 0, 3, "c-Moll"},  {-2, "minor", 0, 2, "g-Moll"},
        {-1, "minor", 0, 1, "d-Moll"},  {0, "minor", 0, 0, "a-Moll"},   {1, "minor", 1, 0, "e-Moll"},
        {2, "minor", 2, 0, "h-Moll"},   {3, "minor", 3, 0, "fis-Moll"}, {4, "minor", 4, 0, "cis-Moll"},
        {5, "minor", 5, 0, "gis-Moll"}, {6, "minor", 6, 0, "dis-Moll"}, {7, "minor", 7, 0, "ais-Moll"},
        // Outside the circle the signature stays as written and the name is the key without one.
        {9, "minor", 9, 0, "a-Moll"},   {-8, "minor", 0, 8, "a-Moll"},
        {-3, " minor ", 0, 3, "c-Moll"}, {-3, "Minor", 0, 3, "c-Moll"},
        {-3, "major", 0, 3, "Es-Dur"},  {-3, "dorian", 0, 3, "Es-Dur"}, {-3, "", 0, 3, "Es-Dur"},
    };
    for (const auto& [fifths, mode, sharps, flats, name] : rows) {
        // An empty mode goes into keyHeader as an empty string and so produces no mode element.
        const Song s = decode(partwise(QStringLiteral("<measure>") + keyHeader(fifths, QString::fromUtf8(mode)) +
                                       QStringLiteral("</measure>")));
        EXPECT_EQ(s.keySigSharps, sharps) << fifths << mode;
        EXPECT_EQ(s.keySigFlats, flats) << fifths << mode;
        EXPECT_EQ(s.keyName, QString::fromUtf8(name)) << fifths << mode;
    }
}

// The work title holds only a blank and counts as absent, so the movement title is taken. It is
// trimmed at its ends, while the two blanks inside it stay.
TEST(MusicXmlImportDocument, TitleComposerAndClef)
{
    const Song s = decode(partwise(
        QStringLiteral("<measure><attributes><clef><sign>F</sign><line>4</line></clef></attributes></measure>"),
        QStringLiteral("<work><work-title> </work-title></work><movement-title>Blue  Bossa </movement-title>"
                       "<identification><creator type=\"lyricist\">Words</creator><creator type=\"composer\">"
                       "Kenny</creator></identification>")));
    EXPECT_EQ(s.title, QStringLiteral("Blue  Bossa"));
    // The creator marked as composer is taken although the lyricist stands before it. The second
    // song has no composer, and there the arranger fills the field.
    EXPECT_EQ(s.composer, QStringLiteral("Kenny"));
    EXPECT_EQ(s.clef, Clef::bass);
    const Song other = decode(partwise(QStringLiteral("<measure/>"),
                                       QStringLiteral("<identification><creator type=\"arranger\">Arr</creator>"
                                                      "</identification>")));
    EXPECT_EQ(other.composer, QStringLiteral("Arr"));
    // Without a clef the song gets the violin clef, and without a title an empty one; neither is
    // an error.
    EXPECT_EQ(other.clef, Clef::violin);
    EXPECT_EQ(other.title, QString());
}

// A score's texts may be of any length; the song takes what its own file keeps, so that saving and
// opening it again loses nothing.
TEST(MusicXmlImportDocument, TextsLongerThanASongFileKeepsAreCutWhereTheyComeIn)
{
    // Each text is longer than the limit it meets, so the expected lengths are the limits
    // themselves: 500 characters for title and composer, 2000 for each verse of a bar, 200 for a
    // section label.
    const QString title(100'000, u't');
    const QString lyric(3000, u'l');
    const QString label(300, u'A');
    const Song s = decode(partwise(
        QStringLiteral("<measure><direction><direction-type><rehearsal>") + label +
            QStringLiteral("</rehearsal></direction-type></direction>") +
            note(QStringLiteral("C"), 4, 4,
                 QStringLiteral("<lyric><text>") + lyric + QStringLiteral("</text></lyric><lyric number=\"2\"><text>") +
                     lyric + QStringLiteral("</text></lyric>")) +
            QStringLiteral("</measure>"),
        QStringLiteral("<work><work-title>") + title + QStringLiteral("</work-title></work><identification>"
                                                                    "<creator type=\"composer\">") +
            title + QStringLiteral("</creator></identification>")));
    EXPECT_EQ(s.title, QString(500, u't'));
    EXPECT_EQ(s.composer, QString(500, u't'));
    ASSERT_EQ(s.bars.size(), 1u);
    EXPECT_EQ(s.bars[0]->lyrics, QString(2000, u'l'));
    // The second verse is cut on its own, not together with the first: both keep 2000 of their
    // 3000 characters.
    EXPECT_EQ(s.bars[0]->moreVerses, std::vector<QString>{QString(2000, u'l')});
    EXPECT_EQ(s.bars[0]->sectionLabel, QString(200, u'A'));
}

// A tempo is rounded to a whole number and held between 20 and 400. A sound's tempo goes before a
// metronome mark at the same place, even when the mark comes first. A value that is no number is
// passed over and the next one asked, and with no usable value the tempo is 120.
TEST(MusicXmlImportDocument, TempoRoundedAndHeldToTheRangePlaybackCanTake)
{
    // Puts the directions in a single measure without notes, so all of them stand at the start of
    // the song and none can count as a later change.
    const auto tempoOf = [](const QString& directions) { return decode(partwise(QStringLiteral("<measure>") + directions + QStringLiteral("</measure>"))).tempoBpm; };
    const auto sound = [](const char* t) { return QStringLiteral("<direction><sound tempo=\"%1\"/></direction>").arg(QLatin1String(t)); };
    const auto metronome = [](const char* t) {
        return QStringLiteral("<direction><direction-type><metronome><beat-unit>quarter</beat-unit><per-minute>%1"
                              "</per-minute></metronome></direction-type></direction>").arg(QLatin1String(t));
    };
    // A half is rounded up: 92.5 gives 93, while 92.49 gives 92.
    EXPECT_EQ(tempoOf(sound("92.5")), 93);
    EXPECT_EQ(tempoOf(sound("92.49")), 92);
    // "ca. 100" does not read as a number, so the first mark is skipped as a whole and the 88
    // after it counts. The 100 inside the text is not picked out.
    EXPECT_EQ(tempoOf(metronome("ca. 100") + metronome("88")), 88);
    EXPECT_EQ(tempoOf(metronome("88") + sound("132")), 132);
    EXPECT_EQ(tempoOf(sound("fast") + sound("70")), 70);
    EXPECT_EQ(tempoOf(QString()), 120);
    // Held where it enters: both ends, a zero and an absurd number.
    EXPECT_EQ(tempoOf(sound("0")), 20);
    EXPECT_EQ(tempoOf(sound("19.4")), 20);
    EXPECT_EQ(tempoOf(sound("20")), 20);
    EXPECT_EQ(tempoOf(sound("400")), 400);
    EXPECT_EQ(tempoOf(sound("400.6")), 400);
    // A finite number is held to the range however large it is. Not-a-number and infinity are
    // treated as no number at all: they are skipped, and the 77 that follows them is taken.
    EXPECT_EQ(tempoOf(sound("1e300")), 400);
    EXPECT_EQ(tempoOf(sound("-60")), 20);
    EXPECT_EQ(tempoOf(sound("nan") + sound("inf") + sound("77")), 77);
}

// The song has one tempo: the one its first bar starts with, or 120 where no mark stands there. A mark
// that names another tempo than the one in force later on is a change the song cannot keep; marks at
// one place are one mark.
TEST(MusicXmlImportDocument, TheSongTakesTheTempoOfItsStartAndCountsTheChanges)
{
    const auto mark = [](int perMinute) {
        return QStringLiteral("<direction><direction-type><metronome><beat-unit>quarter</beat-unit><per-minute>%1"
                              "</per-minute></metronome></direction-type></direction>")
            .arg(perMinute);
    };
    const auto sound = [](int tempo) { return QStringLiteral("<direction><sound tempo=\"%1\"/></direction>").arg(tempo); };
    const QString quarter = note(QStringLiteral("C"), 5, 1);
    const QString whole = note(QStringLiteral("C"), 5, 4);
    // Marked implicit and one quarter long, so the importer treats it as a pickup. A tempo mark in
    // the bar after it still counts as the song's start.
    const QString pickup = QStringLiteral("<measure implicit=\"yes\">") + quarter + QStringLiteral("</measure>");
    const auto bar = [](const QString& content) { return QStringLiteral("<measure>") + content + QStringLiteral("</measure>"); };
    struct Case {
        const char* what;
        QString measures;
        int tempo;
        int changes;
    };
    // In the last row the tempo goes from 88 to 100, is named again as 100, and returns to 88. The
    // repeated 100 is no change, so two are counted. The row with 120 in the second bar counts
    // none, because a song without a mark at its start already runs at 120.
    const Case cases[] = {
        {"a mark and a sound at the start: the sound", bar(mark(88) + sound(92) + whole), 92, 0},
        {"a mark after the pickup", pickup + bar(mark(88) + whole), 88, 0},
        {"a mark in the second bar", bar(whole) + bar(mark(88) + whole), 120, 1},
        {"a mark of 120 in the second bar", bar(whole) + bar(mark(120) + whole), 120, 0},
        {"a mark after a note of the first bar", bar(mark(88) + quarter + sound(100) + quarter + quarter + quarter),
         88, 1},
        {"there and back", bar(mark(88) + whole) + bar(mark(100) + whole) + bar(mark(100) + whole) + bar(mark(88) + whole),
         88, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MusicXmlLosses losses;
        // The counters come back through the pointer, so one decode gives both the tempo and the
        // number of changes for the comparison below.
        EXPECT_EQ(MusicXmlImport::decode(partwise(c.measures), &losses).tempoBpm, c.tempo);
        EXPECT_EQ(losses.tempoChanges, c.changes);
    }
}

// A metronome mark counts its own beat; the song counts quarter notes a minute.
TEST(MusicXmlImportDocument, AMetronomeMarkInAnotherBeatIsTurnedIntoQuarters)
{
    struct Case {
        const char* mark;  // the metronome's beat: its unit, dots and units tied to it
        const char* perMinute;
        int tempo;
    };
    // Each beat is first turned into its length in quarters and multiplied by the number given. A
    // dotted quarter is 1.5, so 100 becomes 150; with two dots it is 1.75, so 80 becomes 140; a
    // quarter tied to an eighth is again 1.5, so 60 becomes 90. The range applies after that step:
    // 250 halves are 500 quarters and become 400, 30 eighths are 15 and become 20.
    const Case cases[] = {
        {"<beat-unit>quarter</beat-unit>", "88", 88},
        {"<beat-unit>quarter</beat-unit><beat-unit-dot/>", "100", 150},
        {"<beat-unit>quarter</beat-unit><beat-unit-dot/>", "67", 101},  // 100.5, half away from zero
        {"<beat-unit>quarter</beat-unit><beat-unit-dot/><beat-unit-dot/>", "80", 140},
        {"<beat-unit>half</beat-unit>", "72", 144},
        {"<beat-unit>half</beat-unit><beat-unit-dot/>", "50", 150},
        {"<beat-unit>whole</beat-unit>", "30", 120},
        {"<beat-unit>eighth</beat-unit>", "120", 60},
        {"<beat-unit>eighth</beat-unit><beat-unit-dot/>", "100", 75},
        {"<beat-unit>16th</beat-unit>", "240", 60},
        {"<beat-unit>quarter</beat-unit><beat-unit-tied><beat-unit>eighth</beat-unit></beat-unit-tied>", "60", 90},
        // A unit that names no note value counts in quarters, as before.
        {"<beat-unit>crotchet</beat-unit>", "88", 88},
        {"", "88", 88},
        // Held to the range every tempo is held to, at both ends.
        {"<beat-unit>half</beat-unit>", "250", 400},
        {"<beat-unit>eighth</beat-unit>", "30", 20},
    };
    for (const Case& c : cases) {
        const QString measure = QStringLiteral("<measure><direction><direction-type><metronome>%1<per-minute>%2</per-minute>"
                                               "</metronome></direction-type></direction></measure>")
                                    .arg(QLatin1String(c.mark), QLatin1String(c.perMinute));
        EXPECT_EQ(decode(partwise(measure)).tempoBpm, c.tempo) << c.mark << " = " << c.perMinute;
    }
}

// Counts of beats above 32 are lowered to 32, while zero and negative counts become 4. The beat
// types kept are 1, 2, 4, 8, 16 and 32; another value, also 64 or a negative one, becomes 4. A
// plain signature is thus always adjusted, whereas a compound one over 32 beats refuses the file
// in the next test.
TEST(MusicXmlImportDocument, TimeSignaturesTheSongCanLayOut)
{
    struct Case {
        const char* beats;
        const char* beatType;
        int num;
        int den;
    };
    const Case cases[] = {
        {"3", "4", 3, 4},     {"3+2", "8", 5, 8},  {"6", "8", 6, 8},    {"0", "4", 4, 4},   {"-3", "4", 4, 4},
        {"1", "1", 1, 1},     {"5", "2", 5, 2},    {"7", "16", 7, 16},  {"9", "32", 9, 32}, {"32", "4", 32, 4},
        {"33", "4", 32, 4},   {"1000000000", "4", 32, 4}, {"4", "0", 4, 4}, {"4", "3", 4, 4}, {"4", "64", 4, 4},
        {"4", "-4", 4, 4},
    };
    for (const Case& c : cases) {
        const Song s = decode(partwise(measure(QString(), 1, QString::fromLatin1(c.beats), QString::fromLatin1(c.beatType))));
        EXPECT_EQ(s.timeSigNumerator, c.num) << c.beats << "/" << c.beatType;
        EXPECT_EQ(s.timeSigDenominator, c.den) << c.beats << "/" << c.beatType;
    }
}

// A compound signature is read as its sum where a bar can hold it, and refuses the file where it
// cannot; one that reads as no sum is read as a plain signature always was.
TEST(MusicXmlImportDocument, ACompoundSignatureIsReadAsItsSumOrRefused)
{
    struct Case {
        const char* what;
        const char* time;  // the time element's content
        QString read;      // the song's signature, or the refusal
    };
    // Pairs with different beat types are brought to the finer one before they are added: 3/8 and
    // 2/4 are 3 + 4 eighths, so 7/8. In the same way 15/4 and 3/8 are 30 + 3 = 33 eighths, one
    // more than a bar holds, and the file is refused. A sum with a piece that is no positive count
    // falls back to 4 beats but keeps its beat type, giving 4/8.
    const Case cases[] = {
        {"3+2 eighths", "<beats>3+2</beats><beat-type>8</beat-type>", QStringLiteral("5/8")},
        {"5+3+1 quarters", "<beats>5+3+1</beats><beat-type>4</beat-type>", QStringLiteral("9/4")},
        {"blanks around the signs", "<beats> 2 + 2 + 3 </beats><beat-type>8</beat-type>", QStringLiteral("7/8")},
        {"pairs of two beat types", "<beats>3</beats><beat-type>8</beat-type><beats>2</beats><beat-type>4</beat-type>",
         QStringLiteral("7/8")},
        {"a sum a bar just holds", "<beats>16+16</beats><beat-type>16</beat-type>", QStringLiteral("32/16")},
        {"one beat more", "<beats>16+17</beats><beat-type>8</beat-type>",
         QStringLiteral("Taktart 16+17/8: mehr als 32 Schläge im Takt.")},
        {"pairs one beat past a bar", "<beats>15</beats><beat-type>4</beat-type><beats>3</beats><beat-type>8</beat-type>",
         QStringLiteral("Taktart 15/4+3/8: mehr als 32 Schläge im Takt.")},
        {"a piece that is no count", "<beats>3+x</beats><beat-type>8</beat-type>", QStringLiteral("4/8")},
        {"a piece of no beats", "<beats>3+0</beats><beat-type>8</beat-type>", QStringLiteral("4/8")},
        {"a beat type the song cannot lay out", "<beats>3+2</beats><beat-type>6</beat-type>", QStringLiteral("4/4")},
    };
    for (const Case& c : cases) {
        const QString text = partwise(QStringLiteral("<measure><attributes><time>%1</time></attributes></measure>")
                                          .arg(QLatin1String(c.time)));
        // Takes either the signature or the refusal's message, so one column of the table can hold
        // both outcomes.
        QString read;
        try {
            const Song s = MusicXmlImport::decode(text);
            read = QStringLiteral("%1/%2").arg(s.timeSigNumerator).arg(s.timeSigDenominator);
        } catch (const MusicXmlFormatError& e) {
            read = e.message();
            // Checked only when a refusal came. A row that expects a signature but is refused
            // fails in the comparison after the block, where the message is shown.
            EXPECT_EQ(e.problem(), MusicXmlProblem::timeTooLong) << c.what;
        }
        EXPECT_EQ(read, c.read) << c.what;
    }
}

TEST(MusicXmlImportDocument, TimeChangesBelongToTheBarWhereTheyChange)
{
    // Measures are counted from 1 here and bars from 0 below, so a change in measure 2 is looked
    // for in bars[1]. Each measure holds a note of four beats, also those in 3/4, which makes the
    // bar length in force visible in the note's length.
    const auto withChanges = [](std::initializer_list<int> changedMeasures) {
        QString measures;
        for (int m = 1; m <= 8; ++m) {
            QString time;
            if (std::find(changedMeasures.begin(), changedMeasures.end(), m) != changedMeasures.end())
                time = QStringLiteral("<attributes><time><beats>3</beats><beat-type>4</beat-type></time></attributes>");
            measures += QStringLiteral("<measure>") + time + note(QStringLiteral("C"), 4, 4) + QStringLiteral("</measure>");
        }
        return decode(partwise(measures));
    };
    // The first change can come as early as the second measure.
    const Song early = withChanges({2});
    ASSERT_EQ(barCount(early), 8);
    for (int b = 0; b < 8; ++b)
        EXPECT_EQ(early.bars[b]->hasTimeSigChange(), b == 1) << b;
    EXPECT_EQ(early.bars[1]->timeSigNum, 3);
    EXPECT_EQ(early.timeSigNumerator, 4);
    EXPECT_EQ(notesOf(*early.bars[1]), QStringLiteral("0-3:60"));

    // Measure 6 writes 3/4 again while 3/4 is already in force, so it must not count as a second
    // change.
    const Song s = withChanges({5, 6});
    ASSERT_EQ(barCount(s), 8);
    for (int b = 0; b < 8; ++b) {
        EXPECT_EQ(s.bars[b]->hasTimeSigChange(), b == 4) << b;
    }
    EXPECT_EQ(s.bars[4]->timeSigNum, 3);
    EXPECT_EQ(s.bars[4]->timeSigDen, 4);
    // The first measures were read in 4/4: the song says so, although the first attributes are measure 5's.
    EXPECT_EQ(s.timeSigNumerator, 4);
    // A whole note in 3/4 is cut at the bar's end.
    EXPECT_EQ(notesOf(*s.bars[5]), QStringLiteral("0-3:60"));
    // The last bar before the change still has its four beats, so the shorter length does not
    // reach back.
    EXPECT_EQ(notesOf(*s.bars[3]), QStringLiteral("0-4:60"));
}

TEST(MusicXmlImportDocument, ForwardRepeatsBecomeTheBarlineBefore)
{
    const QString forward = QStringLiteral("<barline location=\"left\"><bar-style>heavy-light</bar-style>"
                                           "<repeat direction=\"forward\"/></barline>");
    const QString backward = QStringLiteral("<barline location=\"right\"><bar-style>light-heavy</bar-style>"
                                            "<repeat direction=\"backward\"/></barline>");
    QString measures;
    for (int m = 1; m <= 6; ++m) {
        QString content;
        // Measure 1 has no bar before it, so its repeat start becomes the leading repeat of the
        // first bar. Measure 3's moves to the end of bars[1]. Measure 5's meets the repeat end of
        // measure 4 and both join into one barline on bars[3].
        if (m == 1 || m == 5 || m == 3)
            content += forward;
        if (m == 4)
            content += backward;
        measures += QStringLiteral("<measure>") + content + QStringLiteral("</measure>");
    }
    const Song s = decode(partwise(measures));
    EXPECT_TRUE(s.bars[0]->leadingRepeat);
    EXPECT_EQ(s.bars[0]->endBarline, Barline::normal);
    EXPECT_EQ(s.bars[1]->endBarline, Barline::repeatStart);
    EXPECT_EQ(s.bars[2]->endBarline, Barline::normal);
    EXPECT_EQ(s.bars[3]->endBarline, Barline::repeatBoth);
    EXPECT_FALSE(s.bars[4]->leadingRepeat);
}

// A bar ends in one barline: a repeat start in the next measure takes the place of the double barline
// the file writes before it, and the import says so; one that nothing replaces stays.
TEST(MusicXmlImportDocument, ADoubleBarlineARepeatStartReplacesIsCounted)
{
    // Builds a barline on the right side of a measure. Without a second argument it has a style
    // only, with one it also carries a repeat in that direction.
    const auto right = [](const char* style, const char* repeat = nullptr) {
        QString barline = QStringLiteral("<barline location=\"right\"><bar-style>%1</bar-style>").arg(QLatin1String(style));
        if (repeat)
            barline += QStringLiteral("<repeat direction=\"%1\"/>").arg(QLatin1String(repeat));
        return barline + QStringLiteral("</barline>");
    };
    const QString forward = QStringLiteral("<barline location=\"left\"><bar-style>heavy-light</bar-style>"
                                           "<repeat direction=\"forward\"/></barline>");
    struct Case {
        const char* what;
        QString firstEnd;      // the right barline of the first of two measures
        bool repeatAfter;      // the second opens with a repeat start
        Barline barline;       // the first bar's end barline
        int counted;
    };
    // A loss is counted only where a double or final barline gives way. A plain barline has
    // nothing to lose, and a repeat end is not lost either, since it joins the repeat start as
    // repeatBoth.
    const Case cases[] = {
        {"a double barline before a repeat start", right("light-light"), true, Barline::repeatStart, 1},
        {"a final barline before a repeat start", right("light-heavy"), true, Barline::repeatStart, 1},
        {"a plain barline before a repeat start", right("regular"), true, Barline::repeatStart, 0},
        {"a repeat end before a repeat start", right("light-heavy", "backward"), true, Barline::repeatBoth, 0},
        {"a double barline with no repeat after it", right("light-light"), false, Barline::doubleBarline, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString measures = QStringLiteral("<measure>") + c.firstEnd + QStringLiteral("</measure><measure>") +
                                 (c.repeatAfter ? forward : QString()) + QStringLiteral("</measure>");
        MusicXmlLosses losses;
        const Song s = MusicXmlImport::decode(partwise(measures), &losses);
        ASSERT_EQ(s.bars.size(), 2u);
        EXPECT_EQ(s.bars[0]->endBarline, c.barline);
        EXPECT_EQ(losses.doubleBarlinesAtRepeats, c.counted);
        // Asks for the total as well, so a row that expects no loss also fails if some other
        // counter was raised.
        EXPECT_EQ(losses.any(), c.counted > 0);
    }
}

// A pickup is a whole bar of the song whose notes and chords stand before the next downbeat; a
// measure that is no pickup keeps its notes where the file writes them.
TEST(MusicXmlImportDocument, APickupEndsWhereItsBarEnds)
{
    struct Case {
        const char* what;
        QString measures;
        int bar;        // the bar looked at
        QString notes;  // and its chords, after a blank
    };
    const QString pickup = QStringLiteral("<measure number=\"0\" implicit=\"yes\">");
    const QString full = QStringLiteral("<measure>") + note(QStringLiteral("C"), 5, 4) + QStringLiteral("</measure>");
    const QString triplet = QStringLiteral("<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes>"
                                           "</time-modification>");
    // A first measure marked implicit is moved to the right by the time it leaves open: one beat
    // in 4/4 moves by 3, and its chord symbol moves along. Nothing moves when the measure is
    // already full, be it by a written rest or by a second voice that is itself not read. Nothing
    // moves either when the measure is not marked implicit, or when it stands inside the song.
    const Case cases[] = {
        {"a chord symbol over the pickup",
         pickup + harmony(QStringLiteral("G"), QStringLiteral("dominant")) + note(QStringLiteral("D"), 4, 1) +
             QStringLiteral("</measure>") + full,
         0, QStringLiteral("3-1:62 G7@3+1")},
        {"a triplet pickup keeps its exact places",
         QStringLiteral("<measure number=\"0\" implicit=\"yes\"><attributes><divisions>3</divisions></attributes>") +
             note(QStringLiteral("C"), 4, 1, triplet) + note(QStringLiteral("D"), 4, 1, triplet) +
             note(QStringLiteral("E"), 4, 1, triplet) + QStringLiteral("</measure>") + full,
         0, QStringLiteral("3-0.333333:60/0 3.33333-0.333333:62/1 3.66667-0.333333:64/2 ")},
        {"a pickup whose rest is written",
         pickup + rest(3) + note(QStringLiteral("D"), 4, 1) + QStringLiteral("</measure>") + full, 0,
         QStringLiteral("0-3:r 3-1:62 ")},
        {"a second voice fills the measure",
         pickup + note(QStringLiteral("D"), 4, 1, QStringLiteral("<voice>1</voice>")) +
             QStringLiteral("<backup><duration>1</duration></backup>") +
             note(QStringLiteral("G"), 3, 4, QStringLiteral("<voice>2</voice>")) + QStringLiteral("</measure>") + full,
         0, QStringLiteral("0-1:62 ")},
        {"a short first measure that the file counts",
         QStringLiteral("<measure number=\"1\">") + note(QStringLiteral("D"), 4, 1) + QStringLiteral("</measure>") + full,
         0, QStringLiteral("0-1:62 ")},
        {"a short measure inside the song",
         full + pickup + note(QStringLiteral("D"), 4, 1) + QStringLiteral("</measure>") + full, 1,
         QStringLiteral("0-1:62 ")},
    };
    for (const Case& c : cases) {
        const Song s = decode(partwise(c.measures));
        // Stops the test before the index below if the song has too few bars.
        ASSERT_GT(barCount(s), c.bar) << c.what;
        const Bar& bar = *s.bars[static_cast<size_t>(c.bar)];
        // The blank between the two texts is always written, so a row without chords expects a
        // string that ends in a blank.
        EXPECT_EQ(notesOf(bar) + u' ' + chordsOf(bar), c.notes) << c.what;
        // A short first measure must not turn into a signature of its own: the song stays in four.
        EXPECT_EQ(s.timeSigNumerator, 4) << c.what;
    }
}

TEST(MusicXmlImportDocument, EndingsArePairedByTheirStops)
{
    // Builds a barline with an ending mark. The importer closes an ending at "stop" as well as at
    // "discontinue".
    const auto ending = [](const char* location, const char* number, const char* type) {
        return QStringLiteral("<barline location=\"%1\"><ending number=\"%2\" type=\"%3\"/></barline>")
            .arg(QLatin1String(location), QLatin1String(number), QLatin1String(type));
    };
    const auto song = [](const std::vector<QString>& contents) {
        QString measures;
        for (const QString& c : contents)
            measures += QStringLiteral("<measure>") + c + QStringLiteral("</measure>");
        return decode(partwise(measures));
    };
    // Writes an ending as "first-last[passes]" with bars counted from 0: "1-2[1,2]" covers the
    // second and third bar and is played on the first two passes.
    const auto passesText = [](const VoltaEnding& e) {
        QStringList p;
        for (int n : e.passes)
            p << QString::number(n);
        return QStringLiteral("%1-%2[%3]").arg(e.firstBar).arg(e.lastBar).arg(p.join(u','));
    };
    std::vector<QString> m(10);
    m[6] = ending("left", "1", "start");
    m[7] = ending("right", "1", "stop");
    m[8] = ending("left", "2", "start") + ending("right", "2", "discontinue");
    Song s = song(m);
    // An assertion rather than an expectation, because the lines after it index into the list and
    // must not run on an empty one.
    ASSERT_EQ(s.voltaPairs.size(), 1u);
    EXPECT_EQ(passesText(s.voltaPairs[0].endings[0]), QStringLiteral("6-7[1]"));
    EXPECT_EQ(passesText(s.voltaPairs[0].endings[1]), QStringLiteral("8-8[2]"));

    std::vector<QString> two(6);
    // The number is a list: "1, 2" gives two passes, and the blank after the comma does not
    // disturb the reading.
    two[1] = ending("left", "1, 2", "start");
    two[2] = ending("right", "1, 2", "stop");
    two[3] = ending("left", "3", "start") + ending("right", "3", "stop");
    s = song(two);
    ASSERT_EQ(s.voltaPairs.size(), 1u);
    EXPECT_EQ(passesText(s.voltaPairs[0].endings[0]), QStringLiteral("1-2[1,2]"));
    EXPECT_EQ(passesText(s.voltaPairs[0].endings[1]), QStringLiteral("3-3[3]"));

    std::vector<QString> lone(4);
    // An ending for the second pass alone makes no group, since no ending for the first pass comes
    // before it.
    lone[2] = ending("left", "2", "start") + ending("right", "2", "stop");
    EXPECT_TRUE(song(lone).voltaPairs.empty());

    std::vector<QString> stopOnly(5);
    // Without a start mark an ending is just the bar in which it stops, so each of these covers a
    // single bar.
    stopOnly[2] = ending("right", "1", "stop");
    stopOnly[3] = ending("right", "2", "discontinue");
    s = song(stopOnly);
    ASSERT_EQ(s.voltaPairs.size(), 1u);
    EXPECT_EQ(passesText(s.voltaPairs[0].endings[0]), QStringLiteral("2-2[1]"));
    EXPECT_EQ(passesText(s.voltaPairs[0].endings[1]), QStringLiteral("3-3[2]"));

    // No pass below 1: an ending "0" is no ending.
    std::vector<QString> zero(4);
    zero[1] = ending("right", "0", "stop");
    zero[2] = ending("right", "2", "stop");
    EXPECT_TRUE(song(zero).voltaPairs.empty());

    // A group holds every ending up to the next that plays the first pass: three endings, then one
    // alone. A repeat end closing a first ending of two passes plays the section three times.
    std::vector<QString> groups(8);
    groups[1] = ending("left", "1, 2", "start") +
                QStringLiteral("<barline location=\"right\"><ending number=\"1, 2\" type=\"stop\"/>"
                               "<repeat direction=\"backward\"/></barline>");
    groups[2] = ending("right", "3", "stop");
    groups[3] = ending("right", "4", "discontinue");
    groups[6] = ending("right", "1", "stop");
    s = song(groups);
    ASSERT_EQ(s.voltaPairs.size(), 2u);
    ASSERT_EQ(s.voltaPairs[0].endings.size(), 3u);
    EXPECT_EQ(passesText(s.voltaPairs[0].endings[0]), QStringLiteral("1-1[1,2]"));
    EXPECT_EQ(passesText(s.voltaPairs[0].endings[1]), QStringLiteral("2-2[3]"));
    EXPECT_EQ(passesText(s.voltaPairs[0].endings[2]), QStringLiteral("3-3[4]"));
    // The count comes from the repeat end in the same barline as the ending: two passes lead back
    // to the beginning, and the one after them goes on, which makes three.
    EXPECT_EQ(s.bars[1]->repeatCount, 3);
    ASSERT_EQ(s.voltaPairs[1].endings.size(), 1u);
    EXPECT_EQ(passesText(s.voltaPairs[1].endings[0]), QStringLiteral("6-6[1]"));
    EXPECT_EQ(s.bars[6]->repeatCount, 2) << "no repeat end to count";
}

TEST(MusicXmlImportMeasure, DurationsBackupAndForwardMoveThePosition)
{
    // divisions 4: a duration of 2 is half a beat; a backup of 16 after four quarters returns to 0.
    OneMeasure m(note(QStringLiteral("C"), 4, 2) + note(QStringLiteral("D"), 4, 2) + note(QStringLiteral("E"), 4, 4) +
                     note(QStringLiteral("F"), 4, 8) + QStringLiteral("<backup><duration>16</duration></backup>") +
                     harmony(QStringLiteral("C"), QStringLiteral("major")) +
                     QStringLiteral("<forward><duration>8</duration></forward>") +
                     harmony(QStringLiteral("G"), QStringLiteral("major")),
                 4);
    EXPECT_EQ(notesOf(m.bar()), QStringLiteral("0-0.5:60 0.5-0.5:62 1-1:64 2-2:65"));
    EXPECT_EQ(chordsOf(m.bar()), QStringLiteral("C@0+2 G@2+2"));

    // After one beat the backup asks for 9 / 4 beats, more than there are. Were the position
    // allowed below zero, the offset would be counted from -1.25 and the chord would land too
    // early.
    OneMeasure over(note(QStringLiteral("C"), 4, 4) + QStringLiteral("<backup><duration>9</duration></backup>") +
                        harmony(QStringLiteral("F"), QStringLiteral("major"), QStringLiteral("<offset>6</offset>")),
                    4);
    // The backup stops at 0; the offset 6 at divisions 4 places the chord at beat 1.5.
    EXPECT_EQ(chordsOf(over.bar()), QStringLiteral("F@1.5+2.5"));
}

TEST(MusicXmlImportMeasure, ChordsLandOnTheSixteenthGrid)
{
    // With ten divisions the chords stand at 1.0 and 1.1 beats. The nearest sixteenth to 1.1 is
    // again beat 1, so the two names compete for one place.
    OneMeasure close(QStringLiteral("<forward><duration>10</duration></forward>") +
                         harmony(QStringLiteral("C"), QStringLiteral("major")) +
                         QStringLiteral("<forward><duration>1</duration></forward>") +
                         harmony(QStringLiteral("D"), QStringLiteral("minor")),
                     10);
    // Both land on beat 1, which holds one chord: the later one.
    EXPECT_EQ(chordsOf(close.bar()), QStringLiteral("Dm@1+3"));
    EXPECT_EQ(close.result.losses.crowdedChords, 1);
    // The G stands at beat 4, which is the end of a four-beat bar and no longer inside it. It is
    // counted with the crowded chords.
    OneMeasure late(harmony(QStringLiteral("C"), QStringLiteral("major")) +
                        QStringLiteral("<forward><duration>4</duration></forward>") +
                        harmony(QStringLiteral("G"), QStringLiteral("major")),
                    1);
    // A chord at the bar's end is lost; the one before runs to the end.
    EXPECT_EQ(chordsOf(late.bar()), QStringLiteral("C@0+4"));
    EXPECT_EQ(late.result.losses.crowdedChords, 1);
}

// A place in a bar holds one chord: of several names there the last stays where the file puts it, and
// the others are counted; the chords after them keep their places.
TEST(MusicXmlImportMeasure, ChordNamesAtOnePlaceKeepTheLast)
{
    const auto chord = [](const char* step, const char* kind = "major") {
        return harmony(QString::fromLatin1(step), QString::fromLatin1(kind));
    };
    const auto forward = [](int duration) { return QStringLiteral("<forward><duration>%1</duration></forward>").arg(duration); };
    struct Case {
        const char* what;
        QString content;
        int divisions;
        QString chords;
        int leftOut;
    };
    // A name is counted as left out only when it differs from the one that stays, so a chord
    // written once on each staff gives 0. In the last row the divisions are 4: D replaces C at
    // beat 0 and lasts one sixteenth, 0.25, because F follows at 0.25 and keeps its place.
    const Case cases[] = {
        {"two names over one whole note", chord("C") + chord("G", "dominant") + note(QStringLiteral("E"), 4, 4), 1,
         QStringLiteral("G7@0+4"), 1},
        {"three names, then the next chord at its own place", chord("C") + chord("A", "minor") + chord("D", "minor") +
                                                                 forward(3) + chord("G") + note(QStringLiteral("E"), 4, 4),
         1, QStringLiteral("Dm@0+3 G@3+1"), 2},
        {"the same chord named twice there (once on each staff) is one",
         chord("C") + chord("C") + forward(2) + chord("G") + chord("G") + forward(2), 1,
         QStringLiteral("C@0+2 G@2+2"), 0},
        {"two names a sixteenth before the next chord", chord("C") + chord("D") + forward(1) + chord("F") + forward(15),
         4, QStringLiteral("D@0+0.25 F@0.25+3.75"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const OneMeasure read(c.content, c.divisions);
        EXPECT_EQ(chordsOf(read.bar()), c.chords);
        EXPECT_EQ(read.result.losses.crowdedChords, c.leftOut);
    }
}

TEST(MusicXmlImportMeasure, TheDocumentWalkAndTheOneMeasureReadingAgree)
{
    // The walk of the whole document collects the parts of notes and chord symbols on its way; a
    // measure read on its own finds them by itself. Both must read the same bar.
    const MeasureCase cases[] = {
        {"chord parts in any order, the first of each name",
         QStringLiteral("<harmony><bass><bass-step>E</bass-step></bass><kind text=\"7\">dominant</kind>"
                        "<root><root-alter>-1</root-alter><root-step>B</root-step></root>"
                        "<root><root-step>C</root-step></root><offset>2</offset><offset>1</offset></harmony>") +
             note(QStringLiteral("C"), 4, 4),
         QStringLiteral("0-4:60"), QStringLiteral("Bb7/E@2+2")},
        {"a kind inside the root and a step inside the bass's alteration count for nothing",
         QStringLiteral("<harmony><root><root-step>A</root-step><kind>minor</kind></root><kind>major</kind>"
                        "<bass><bass-alter><bass-step>D</bass-step></bass-alter></bass></harmony>") +
             note(QStringLiteral("A"), 4, 4),
         QStringLiteral("0-4:69"), QStringLiteral("A@0+4")},
        {"a chord without a root step is none",
         QStringLiteral("<harmony><root><root-alter>1</root-alter></root><kind>major</kind></harmony>") +
             note(QStringLiteral("D"), 4, 2) + harmony(QStringLiteral("G"), QStringLiteral("major")) +
             note(QStringLiteral("B"), 4, 2),
         QStringLiteral("0-2:62 2-2:71"), QStringLiteral("G@2+2")},
        {"prefixed chord symbols and notes",
         QStringLiteral("<x:harmony><root><root-step>F</root-step></root><kind>major</kind></x:harmony>"
                        "<x:note><pitch><step>D</step><alter>1</alter><octave>4</octave></pitch><duration>4</duration></x:note>"),
         QStringLiteral("0-4:63"), QStringLiteral("F@0+4")},
        {"a pitch's parts only from its first pitch",
         QStringLiteral("<note><pitch><octave>5</octave></pitch><pitch><step>E</step></pitch><duration>4</duration></note>"),
         QStringLiteral("0-4:72"), {}},
    };
    for (const MeasureCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The same content is read twice, once inside a complete score and once alone with the
        // defaults of OneMeasure. Both must match the table, not merely each other.
        const Song walked = decode(partwise(measure(c.content)));
        ASSERT_EQ(walked.bars.size(), 1u);
        const OneMeasure alone(c.content);
        // Points at bars owned by the song and by the single measure, both of which outlive the
        // loop.
        for (const Bar* bar : {walked.bars[0].get(), &alone.bar()}) {
            EXPECT_EQ(notesOf(*bar), c.notes);
            EXPECT_EQ(chordsOf(*bar), c.chords);
        }
    }
}

TEST(MusicXmlImportMeasure, OnlyVoiceOneOfTheMelodyStaffIsRead)
{
    // Three notes are left out, for voice 2, for an empty voice and for staff 2. A voice element
    // that is there but empty is not the first voice, whereas G, which has no voice or staff
    // element at all, is read. The bar is 8 beats long so that G at beat 4 still lies inside it.
    OneMeasure m(note(QStringLiteral("C"), 4, 1, QStringLiteral("<voice>2</voice>")) +
                     note(QStringLiteral("D"), 4, 1, QStringLiteral("<voice></voice>")) +
                     note(QStringLiteral("E"), 4, 1, QStringLiteral("<voice>1</voice><staff>2</staff>")) +
                     note(QStringLiteral("F"), 4, 1, QStringLiteral("<voice>1</voice><staff>1</staff>")) +
                     note(QStringLiteral("G"), 4, 1),
                 1, QStringLiteral("1"), 8.0);
    // The notes left out take their time: F and G follow them.
    EXPECT_EQ(notesOf(m.bar()), QStringLiteral("3-1:65 4-1:67"));
}

TEST(MusicXmlImportMeasure, NotesOfOtherStavesAndVoicesTakeTheirTime)
{
    // A piano part: the melody on staff 1, the accompaniment on staff 2 after a backup, and chord
    // symbols written between the accompaniment's notes, where that staff has got to.
    const QString melody = note(QStringLiteral("C"), 5, 1, QStringLiteral("<voice>1</voice><staff>1</staff>")) +
                           note(QStringLiteral("D"), 5, 1, QStringLiteral("<voice>1</voice><staff>1</staff>")) +
                           note(QStringLiteral("E"), 5, 2, QStringLiteral("<voice>1</voice><staff>1</staff>"));
    const QString backup = QStringLiteral("<backup><duration>4</duration></backup>");
    // An accompaniment note on staff 2 in voice 5. The extra text is for the chord mark, which
    // lets a note start together with the one before.
    const auto low = [](const char* step, int duration, const char* extra = "") {
        return note(QString::fromLatin1(step), 3, duration,
                    QStringLiteral("<voice>5</voice><staff>2</staff>") + QString::fromLatin1(extra));
    };
    // The melody comes out the same in each row; what changes is where the chord symbols fall. A
    // symbol stands where the notes written before it have brought the position, also when those
    // notes are not read. If chord members took time of their own, the C in the second row would
    // stand at beat 9 instead of 3.
    const MeasureCase cases[] = {
        {"a chord symbol after the first half of the second staff",
         melody + backup + harmony(QStringLiteral("C"), QStringLiteral("major")) + low("C", 2) +
             harmony(QStringLiteral("G"), QStringLiteral("major")) + low("B", 2),
         QStringLiteral("0-1:72 1-1:74 2-2:76"), QStringLiteral("C@0+2 G@2+2")},
        {"chord members of the second staff take no time of their own",
         melody + backup + harmony(QStringLiteral("F"), QStringLiteral("major")) + low("F", 3) +
             low("A", 3, "<chord/>") + low("C", 3, "<chord/>") + harmony(QStringLiteral("C"), QStringLiteral("major")) +
             low("E", 1),
         QStringLiteral("0-1:72 1-1:74 2-2:76"), QStringLiteral("F@0+3 C@3+1")},
        {"the second staff first, the melody after it",
         low("C", 1) + harmony(QStringLiteral("A"), QStringLiteral("minor")) + low("E", 3) + backup + melody,
         QStringLiteral("0-1:72 1-1:74 2-2:76"), QStringLiteral("Am@1+3")},
        {"a second voice of the melody's staff",
         melody + backup + note(QStringLiteral("G"), 4, 3, QStringLiteral("<voice>2</voice><staff>1</staff>")) +
             harmony(QStringLiteral("D"), QStringLiteral("minor")) +
             note(QStringLiteral("F"), 4, 1, QStringLiteral("<voice>2</voice><staff>1</staff>")),
         QStringLiteral("0-1:72 1-1:74 2-2:76"), QStringLiteral("Dm@3+1")},
    };
    for (const MeasureCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Song s = decode(partwise(measure(c.content)));
        ASSERT_EQ(s.bars.size(), 1u);
        EXPECT_EQ(notesOf(*s.bars[0]), c.notes);
        EXPECT_EQ(chordsOf(*s.bars[0]), c.chords);
    }
}

TEST(MusicXmlImportMeasure, AccompanimentChordsAreDroppedMelodyChordsGiveTheTopNote)
{
    // Three notes that start together, two beats long: C, E and G. Whether they are dropped
    // depends on the chord symbol above them.
    const QString chord = note(QStringLiteral("C"), 4, 2) + note(QStringLiteral("E"), 4, 2, QStringLiteral("<chord/>")) +
                          note(QStringLiteral("G"), 4, 2, QStringLiteral("<chord/>"));
    OneMeasure under(harmony(QStringLiteral("C"), QStringLiteral("major")) + chord + note(QStringLiteral("A"), 4, 2));
    // C, E and G merely write out the C chord, so they are dropped and only the A after them is
    // left. It keeps its place at beat 2, and no rest is put into the gap.
    EXPECT_EQ(notesOf(under.bar()), QStringLiteral("2-2:69"));
    OneMeasure other(harmony(QStringLiteral("D"), QStringLiteral("minor")) + chord);
    // Under D minor the same three notes are not the chord written out, so they count as melody
    // and the top one, G4 = 67, is kept.
    EXPECT_EQ(notesOf(other.bar()), QStringLiteral("0-2:67"));
    const QString tied = note(QStringLiteral("C"), 4, 2, QStringLiteral("<tie type=\"stop\"/>")) +
                         note(QStringLiteral("E"), 4, 2, QStringLiteral("<chord/>")) +
                         note(QStringLiteral("G"), 4, 2, QStringLiteral("<chord/><tie type=\"start\"/>"));
    OneMeasure withTie(harmony(QStringLiteral("C"), QStringLiteral("major")) + tied);
    // A tie marks the notes as melody even where they match the chord symbol. The tie kept is the
    // one that starts on the top note.
    EXPECT_EQ(notesOf(withTie.bar()), QStringLiteral("0-2:67t"));
    OneMeasure twoNotes(harmony(QStringLiteral("C"), QStringLiteral("major")) + note(QStringLiteral("G"), 4, 4) +
                        note(QStringLiteral("C"), 5, 4, QStringLiteral("<chord/>")));
    // Two notes are too few to count as a chord written out, although both belong to C. The top
    // one, C5 = 72, stays.
    EXPECT_EQ(notesOf(twoNotes.bar()), QStringLiteral("0-4:72"));
}

TEST(MusicXmlImportMeasure, TripletsKeepTheirPlacesOtherTupletsAreSnapped)
{
    // An empty mark leaves the tuplet element out, as for the middle note of a group. The time
    // modification is written on each of the three.
    const auto triplet = [](const char* step, const char* mark) {
        QString extra = QStringLiteral("<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes>"
                                       "</time-modification>");
        if (*mark)
            extra += QStringLiteral("<notations><tuplet type=\"%1\"/></notations>").arg(QLatin1String(mark));
        return note(QString::fromLatin1(step), 4, 1, extra);
    };
    OneMeasure m(triplet("C", "start") + triplet("D", "") + triplet("E", "stop") + triplet("F", "start") +
                     triplet("G", "") + triplet("A", "stop") + note(QStringLiteral("B"), 4, 6),
                 3);
    ASSERT_EQ(m.bar().notes.size(), 7u);
    // Three divisions make a beat, so each triplet note lasts a third and the two groups fill
    // beats 0 and 1. The places must stay exact to a tiny tolerance, which is what tells them from
    // notes moved to the grid.
    const double starts[] = {0.0, 1.0 / 3, 2.0 / 3, 1.0, 4.0 / 3, 5.0 / 3};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(m.bar().notes[i].startBeat, starts[i], 1e-9) << i;
        EXPECT_EQ(m.bar().notes[i].tupletRatio, 3) << i;
        EXPECT_EQ(m.bar().notes[i].tupletIndex, i % 3) << i;
    }
    EXPECT_EQ(m.bar().notes[6].startBeat, 2.0);
    const QString quintuplet = QStringLiteral("<time-modification><actual-notes>5</actual-notes><normal-notes>4"
                                              "</normal-notes></time-modification>");
    OneMeasure five(note(QStringLiteral("C"), 4, 1, quintuplet) + note(QStringLiteral("D"), 4, 1, quintuplet), 5);
    // 0.2 beats each: the first from 0 to 0.25, the second from 0.25 to 0.5 on the grid.
    EXPECT_EQ(notesOf(five.bar()), QStringLiteral("0-0.25:60 0.25-0.25:62"));
    // A triplet of eighths on the bar's last eighth (divisions 6): the note past the bar's end is
    // dropped, the one running over it is cut.
    const auto eighthTriplet = [](const char* step, const char* mark) {
        return note(QString::fromLatin1(step), 4, 2,
                    QStringLiteral("<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes>"
                                   "</time-modification><notations><tuplet type=\"%1\"/></notations>")
                        .arg(QLatin1String(mark)));
    };
    // The C lasts 21 / 6 = 3.5 beats. The triplet notes then start at 3.5, 3.8333 and 4.1667: the
    // second is cut at 4.0 and keeps its index 1, and the third starts after the end, is dropped
    // and counted.
    OneMeasure late(note(QStringLiteral("C"), 4, 21) + eighthTriplet("D", "start") + eighthTriplet("E", "") +
                        eighthTriplet("F", "stop"),
                    6);
    ASSERT_EQ(late.bar().notes.size(), 3u);
    EXPECT_EQ(late.bar().notes[2].tupletIndex, 1);
    EXPECT_NEAR(late.bar().notes[2].startBeat + late.bar().notes[2].lengthBeats, 4.0, 1e-9);
    EXPECT_EQ(late.result.losses.notesPastBarEnd, 1);
}

// A bar holds one note at a time, each inside it: what the voice read writes over another note moves
// onto the grid where it can, else it is left out and counted; a rest under a note gives way to it.
TEST(MusicXmlImportMeasure, OneNoteAtATimeInsideItsBar)
{
    const QString backup = QStringLiteral("<backup><duration>4</duration></backup>");
    // By default a triplet; the quintuplet in the last row passes 5 and 4. With an empty mark no
    // tuplet element is written.
    const auto tuplet = [](const char* step, int duration, const char* mark, int actual = 3, int normal = 2) {
        QString extra = QStringLiteral("<time-modification><actual-notes>%1</actual-notes><normal-notes>%2"
                                       "</normal-notes></time-modification>")
                            .arg(actual)
                            .arg(normal);
        if (*mark)
            extra += QStringLiteral("<notations><tuplet type=\"%1\"/></notations>").arg(QLatin1String(mark));
        return note(QString::fromLatin1(step), 4, duration, extra);
    };
    struct Case {
        const char* what;
        QString content;
        int divisions;
        QString notes;
        int over;  // notes left out where another sounds
        int shortNotes;
    };
    // Which layer stays depends on where the notes start, not on their order in the file: in the
    // third row E is written later but starts at 0, so the C at beat 1 gives way. In the fourth
    // row C lasts a sixth of a beat and the triplet starts there; rounding the ends 1/6, 1/2, 5/6
    // and 7/6 to sixteenths gives 0.25, 0.5, 0.75 and 1.25, and the indexes go.
    const Case cases[] = {
        {"a second layer of the voice after a backup, its rests under the notes",
         note(QStringLiteral("C"), 4, 2) + rest(2) + backup + rest(2) + note(QStringLiteral("E"), 4, 2), 1,
         QStringLiteral("0-2:60 2-2:64"), 0, 0},
        {"two layers of notes: the one that starts first stays",
         note(QStringLiteral("C"), 4, 4) + backup + note(QStringLiteral("E"), 4, 2) + note(QStringLiteral("G"), 4, 2), 1,
         QStringLiteral("0-4:60"), 2, 0},
        {"a layer that starts earlier after a forward",
         QStringLiteral("<forward><duration>1</duration></forward>") + note(QStringLiteral("C"), 4, 3) +
             backup + note(QStringLiteral("E"), 4, 2) + rest(2),
         1, QStringLiteral("0-2:64"), 1, 0},
        {"triplet eighths that start on the sixth of a beat move onto the grid",
         note(QStringLiteral("C"), 4, 2) + tuplet("D", 4, "start") + tuplet("E", 4, "") + tuplet("F", 4, "stop") +
             note(QStringLiteral("G"), 4, 34),
         12, QStringLiteral("0-0.25:60 0.25-0.25:62 0.5-0.25:64 0.75-0.5:65 1.25-2.75:67"), 0, 0},
        {"a quarter and an eighth of one triplet move onto the grid together",
         tuplet("C", 2, "start") + tuplet("D", 1, "stop") + note(QStringLiteral("E"), 4, 3) +
             note(QStringLiteral("F"), 4, 6),
         3, QStringLiteral("0-0.75:60 0.75-0.25:62 1-1:64 2-2:65"), 0, 0},
        {"triplet eighths without tuplet marks keep their places",
         tuplet("C", 1, "") + tuplet("D", 1, "") + tuplet("E", 1, "") + note(QStringLiteral("F"), 4, 9), 3,
         QStringLiteral("0-0.333333:60/0 0.333333-0.333333:62/1 0.666667-0.333333:64/2 1-3:65"), 0, 0},
        // Five sixteenths in the time of four (12 of 60 units), the last two slots a triplet (8 units
        // each) from 0.6 beats: on the grid the third quintuplet note and the triplet's middle one find
        // no sixteenth of their own.
        {"a triplet inside five sixteenths in the time of four moves onto the grid",
         tuplet("C", 12, "start", 5, 4) + tuplet("D", 12, "", 5, 4) + tuplet("E", 12, "", 5, 4) +
             tuplet("A", 8, "start") + tuplet("B", 8, "") + tuplet("C", 8, "stop") + note(QStringLiteral("D"), 4, 180),
         60, QStringLiteral("0-0.25:60 0.25-0.25:62 0.5-0.25:69 0.75-0.25:60 1-3:62"), 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const OneMeasure read(c.content, c.divisions);
        // The three checks belong together: a note may leave the string only if one of the
        // counters accounts for it, while rests vanish without being counted.
        EXPECT_EQ(notesOf(read.bar()), c.notes);
        EXPECT_EQ(read.result.losses.notesOverOthers, c.over);
        EXPECT_EQ(read.result.losses.shortNotes, c.shortNotes);
    }
}

// A note that sounds and is left out is counted once: too short for a sixteenth of its own, or past the
// bar's end where a note of any length finds no sixteenth left. Rests are not counted.
TEST(MusicXmlImportMeasure, ALeftOutNoteIsTooShortOrPastTheEnd)
{
    struct Case {
        const char* what;
        QString content;  // at divisions 8 in a 4/4 bar
        int shortNotes;
        int pastTheEnd;
    };
    // Fills three of the four beats, 24 / 8, so the rows that use it decide what happens in the
    // last one.
    const QString threeBeats = note(QStringLiteral("C"), 4, 24);
    // A note that starts at or after beat 4 is past the end, however short it is. One that starts
    // inside the bar but finds no sixteenth free is judged by its length. After D has taken 3 to
    // 3.875, rounded to 4, a quarter at 3.875 counts as past the end, while a thirty-second at the
    // same place counts as too short.
    const Case cases[] = {
        {"a thirty-second after one on the beat",
         note(QStringLiteral("C"), 4, 1) + note(QStringLiteral("D"), 4, 1) + note(QStringLiteral("E"), 4, 30), 1, 0},
        {"a thirty-second rest after one on the beat",
         note(QStringLiteral("C"), 4, 1) + rest(1) + note(QStringLiteral("E"), 4, 30), 0, 0},
        {"the bar's last thirty-second, left with no sixteenth",
         threeBeats + note(QStringLiteral("D"), 4, 6) + note(QStringLiteral("E"), 4, 1) + note(QStringLiteral("F"), 4, 1),
         1, 0},
        {"a quarter after a full bar", threeBeats + note(QStringLiteral("D"), 4, 8) + note(QStringLiteral("E"), 4, 8), 0, 1},
        {"a quarter that starts in the bar's last thirty-second, whose sixteenth the note before takes",
         threeBeats + note(QStringLiteral("D"), 4, 7) + note(QStringLiteral("E"), 4, 8), 0, 1},
        {"a thirty-second after a full bar",
         threeBeats + note(QStringLiteral("D"), 4, 8) + note(QStringLiteral("E"), 4, 1), 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const OneMeasure read(c.content, 8);
        EXPECT_EQ(read.result.losses.shortNotes, c.shortNotes);
        EXPECT_EQ(read.result.losses.notesPastBarEnd, c.pastTheEnd);
    }
}

TEST(MusicXmlImportMeasure, ShortGraceCueAndHiddenNotes)
{
    // divisions 8: two thirty-seconds at beat 0 — the first becomes a sixteenth, the second vanishes.
    OneMeasure thirtySeconds(note(QStringLiteral("C"), 4, 1) + note(QStringLiteral("D"), 4, 1) +
                                 note(QStringLiteral("E"), 4, 6),
                             8);
    EXPECT_EQ(notesOf(thirtySeconds.bar()), QStringLiteral("0-0.25:60 0.25-0.75:64"));
    // The grace note has no duration and must not push the C away from beat 0.
    OneMeasure grace(QStringLiteral("<note><grace/><pitch><step>B</step><octave>4</octave></pitch></note>") +
                     note(QStringLiteral("C"), 4, 1));
    EXPECT_EQ(notesOf(grace.bar()), QStringLiteral("0-1:60"));
    // A cue note, one that is not printed and one with a slash head are all left out, yet each
    // takes its beat, so F starts at 3. The slash head is recognised in spite of its capital
    // letter.
    OneMeasure hidden(note(QStringLiteral("C"), 4, 1, QStringLiteral("<cue/>")) +
                      QStringLiteral("<note print-object=\"no\"><pitch><step>D</step><octave>4</octave></pitch>"
                                     "<duration>1</duration></note>") +
                      note(QStringLiteral("E"), 4, 1, QStringLiteral("<notehead>Slash</notehead>")) +
                      note(QStringLiteral("F"), 4, 1));
    EXPECT_EQ(notesOf(hidden.bar()), QStringLiteral("3-1:65"));
    // A bar that holds nothing but rests is kept as an empty bar. As soon as a note stands beside
    // it, the rest is kept as well.
    OneMeasure restsOnly(rest(4));
    EXPECT_TRUE(restsOnly.bar().notes.empty());
    OneMeasure restAndNote(rest(2) + note(QStringLiteral("G"), 4, 2));
    EXPECT_EQ(notesOf(restAndNote.bar()), QStringLiteral("0-2:r 2-2:67"));
}

// A grace note takes no time and the song has no place for one: each the file prints with a pitch is
// counted, also one of the melody's voice on another staff; one the file hides, writes as a rhythm
// slash or as a cue note prints no melody note and is not. A slashed grace note (an acciaccatura)
// prints.
TEST(MusicXmlImportMeasure, GraceNotesTheFilePrintsAreCounted)
{
    // Puts the pieces together in the order grace, pitch, extra. Attributes go into the opening
    // tag and therefore begin with a blank of their own.
    const auto grace = [](const QString& grace, const QString& extra, const QString& attributes = {}) {
        return QStringLiteral("<note%1>%2<pitch><step>B</step><octave>4</octave></pitch>%3</note>")
            .arg(attributes, grace, extra);
    };
    const QString plain = QStringLiteral("<grace/>");
    const QString melody = QStringLiteral("<voice>1</voice><staff>1</staff>");
    const QString lowStaff = QStringLiteral("<voice>1</voice><staff>2</staff>");
    const QString hidden = QStringLiteral(" print-object=\"no\"");
    struct Case {
        const char* what;
        QString grace;
        int counted;
    };
    // Voice decides and staff does not: the first voice or no voice counts on either staff, while
    // voices 2 and 5 do not. The grace rest has no pitch and so is not counted.
    const Case cases[] = {
        {"a grace note", grace(plain, melody), 1},
        {"a slashed grace note", grace(QStringLiteral("<grace slash=\"yes\"/>"), melody), 1},
        {"a grace note without a voice", grace(plain, {}), 1},
        {"a grace note the file does not print", grace(plain, melody, hidden), 0},
        {"a grace note written as a rhythm slash", grace(plain, melody + QStringLiteral("<notehead>slash</notehead>")), 0},
        {"a cue grace note", grace(QStringLiteral("<cue/><grace/>"), melody), 0},
        {"a grace rest", QStringLiteral("<note><grace/><rest/>") + melody + QStringLiteral("</note>"), 0},
        {"the melody's voice on another staff", grace(plain, lowStaff), 1},
        {"no voice on another staff", grace(plain, QStringLiteral("<staff>2</staff>")), 1},
        {"the melody's voice on another staff, not printed", grace(plain, lowStaff, hidden), 0},
        {"another voice", grace(plain, QStringLiteral("<voice>2</voice><staff>1</staff>")), 0},
        {"another voice on another staff", grace(plain, QStringLiteral("<voice>5</voice><staff>2</staff>")), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The full note after it is the same in each row, and staff 1 is given as the melody's.
        // Checking its string shows that the grace note, counted or not, neither takes time nor
        // appears.
        const OneMeasure read(c.grace + note(QStringLiteral("C"), 4, 4, melody), 1, QStringLiteral("1"));
        EXPECT_EQ(notesOf(read.bar()), QStringLiteral("0-4:60"));
        EXPECT_EQ(read.result.losses.graceNotes, c.counted);
    }
}

TEST(MusicXmlImportMeasure, PitchesAndTheMidiRange)
{
    // Keeps the parsed document alive for the length of the call and returns only the number, so
    // nothing refers to the tree afterwards.
    const auto pitchOf = [](const QString& pitch) {
        pugi::xml_document doc;
        const QByteArray utf8 = pitch.toUtf8();
        doc.load_buffer(utf8.constData(), static_cast<size_t>(utf8.size()), musicxml_read::kParseOptions);
        return MusicXmlImport::pitchToMidi(doc.child("pitch"));
    };
    // A key is 12 * (octave + 1) plus the step plus the alteration: for B flat in octave 3 that is
    // 48 + 11 - 1 = 58. An unknown or absent step counts as C and an absent octave as 4, so a
    // small f with a sharp is 60 + 5 + 1 = 66.
    EXPECT_EQ(pitchOf(QStringLiteral("<pitch><step>B</step><alter>-1</alter><octave>3</octave></pitch>")), 58);
    EXPECT_EQ(pitchOf(QStringLiteral("<pitch><step>H</step><octave>4</octave></pitch>")), 60);
    EXPECT_EQ(pitchOf(QStringLiteral("<pitch><step>f</step><alter>1</alter></pitch>")), 66);
    // An alteration in a decimal: a whole one as written, a quarter tone on the nearest key, a half
    // towards the letter.
    EXPECT_EQ(pitchOf(QStringLiteral("<pitch><step>A</step><alter>0.5</alter><octave>4</octave></pitch>")), 69);
    // The decimals round to the nearest whole step with halves going towards zero: 1.5 becomes 1,
    // so C gives 61, and -1.5 becomes -1, so D gives 61 too. -0.75 is nearer to -1, which takes E
    // from 64 to 63.
    EXPECT_EQ(pitchOf(QStringLiteral("<pitch><step>A</step><alter>1.0</alter><octave>4</octave></pitch>")), 70);
    EXPECT_EQ(pitchOf(QStringLiteral("<pitch><step>C</step><alter>1.5</alter><octave>4</octave></pitch>")), 61);
    EXPECT_EQ(pitchOf(QStringLiteral("<pitch><step>D</step><alter>-1.5</alter><octave>4</octave></pitch>")), 61);
    EXPECT_EQ(pitchOf(QStringLiteral("<pitch><step>E</step><alter>-0.75</alter><octave>4</octave></pitch>")), 63);
    EXPECT_EQ(pitchOf(QStringLiteral("<pitch><octave>-1</octave></pitch>")), 0);
    // The highest key MIDI has, 12 * 10 + 7 = 127. The row above reaches the lowest, 0.
    EXPECT_EQ(pitchOf(QStringLiteral("<pitch><step>G</step><octave>9</octave></pitch>")), 127);
    // Outside MIDI's keys the note is left out, however far out.
    OneMeasure m(note(QStringLiteral("C"), 12, 1) + note(QStringLiteral("B"), -2, 1) + note(QStringLiteral("G"), 9, 1) +
                 note(QStringLiteral("C"), -1, 1) +
                 QStringLiteral("<note><pitch><step>C</step><octave>2147483647</octave></pitch><duration>1</duration></note>"));
    EXPECT_EQ(notesOf(m.bar()), QStringLiteral("2-1:127 3-1:0"));
}

// The program spells a black key as a flat in a key with flats and as a sharp otherwise; where the
// file spells a note differently, the note keeps the file's spelling as its written accidental.
TEST(MusicXmlImportMeasure, ANoteSpelledOtherwiseThanTheProgramWouldKeepsItsSpelling)
{
    struct Case {
        const char* what;
        int fifths;
        const char* step;
        int alter;
        int octave;
        int pitch;
        std::optional<int> written;
    };
    // The last column is the accidental kept with the note: 1 for a sharp, -1 for a flat, none
    // where the program would spell it the same way by itself. The octave belongs to the letter
    // and not to the sounding key: C flat in octave 5 is 72 - 1 = 71, and B sharp in octave 3 is
    // 59 + 1 = 60.
    const Case cases[] = {
        {"F sharp in G minor", -2, "F", 1, 4, 66, 1},
        {"G flat in G minor", -2, "G", -1, 4, 66, std::nullopt},
        {"G flat in C major", 0, "G", -1, 4, 66, -1},
        {"F sharp in C major", 0, "F", 1, 4, 66, std::nullopt},
        {"D flat in D major", 2, "D", -1, 4, 61, -1},
        {"B flat in F major", -1, "B", -1, 4, 70, std::nullopt},
        {"E sharp", 0, "E", 1, 4, 65, 1},
        {"C flat, an octave above its B", -3, "C", -1, 5, 71, -1},
        {"B sharp, an octave below its C", 0, "B", 1, 3, 60, 1},
        {"a natural", -2, "E", 0, 4, 64, std::nullopt},
        // A double sharp has no written accidental in a song: the program spells it its own way.
        {"F double sharp", 0, "F", 2, 4, 67, std::nullopt},
        {"a step that is no letter", 0, "H", 0, 4, 60, std::nullopt},
    };
    for (const Case& c : cases) {
        const QString pitch = QStringLiteral("<note><pitch><step>%1</step><alter>%2</alter><octave>%3</octave></pitch>"
                                             "<duration>4</duration></note>")
                                  .arg(QLatin1String(c.step))
                                  .arg(c.alter)
                                  .arg(c.octave);
        const Song s = decode(partwise(QStringLiteral("<measure>") + keyHeader(c.fifths) + pitch + QStringLiteral("</measure>")));
        ASSERT_EQ(s.bars[0]->notes.size(), 1u) << c.what;
        const Note& n = s.bars[0]->notes[0];
        // Both fields are optional values, so a note without a pitch fails here instead of being
        // taken for 0.
        EXPECT_EQ(n.pitchMidi, c.pitch) << c.what;
        EXPECT_EQ(n.forcedAcc, c.written) << c.what;
    }
    // Of a melody chord, the top note's spelling: D with an F sharp above it in G minor.
    const Song chord = decode(partwise(
        QStringLiteral("<measure>") + keyHeader(-2) + harmony(QStringLiteral("G"), QStringLiteral("minor")) +
        note(QStringLiteral("D"), 4, 4) +
        QStringLiteral("<note><chord/><pitch><step>F</step><alter>1</alter><octave>4</octave></pitch><duration>4</duration></note>"
                       "</measure>")));
    ASSERT_EQ(chord.bars[0]->notes.size(), 1u);
    EXPECT_EQ(chord.bars[0]->notes[0].pitchMidi, 66);
    EXPECT_EQ(chord.bars[0]->notes[0].forcedAcc, 1);
}

// The sheet writes a chord tone on the letter of its degree: a file that spells a note so needs no
// written accidental to keep it, one that spells it otherwise does. A note tied on from the bar's
// note before is written as that one.
TEST(MusicXmlImportMeasure, ANoteKeepsItsSpellingAgainstTheChordItSoundsIn)
{
    struct Case {
        const char* what;
        int fifths;
        const char* root;
        const char* step;
        int alter;
        int pitch;
        std::optional<int> written;
    };
    // Each chord is tried with both spellings of its third. F sharp lies on the third letter above
    // D, so it needs no mark even in a key with flats; G flat is the same key, 66, on another
    // letter and must keep its own. C sharp and D flat under A7 are both 61.
    const Case cases[] = {
        {"F sharp under D7 in G minor, as the sheet writes it", -2, "D", "F", 1, 66, std::nullopt},
        {"G flat under D7 in G minor", -2, "D", "G", -1, 66, -1},
        {"C sharp under A7 in F major, as the sheet writes it", -1, "A", "C", 1, 73 - 12, std::nullopt},
        {"D flat under A7 in F major", -1, "A", "D", -1, 73 - 12, -1},
    };
    for (const Case& c : cases) {
        const QString pitch = QStringLiteral("<note><pitch><step>%1</step><alter>%2</alter><octave>4</octave></pitch>"
                                             "<duration>4</duration></note>")
                                  .arg(QLatin1String(c.step))
                                  .arg(c.alter);
        const Song s = decode(partwise(QStringLiteral("<measure>") + keyHeader(c.fifths) +
                                       harmony(QString::fromLatin1(c.root), QStringLiteral("dominant")) + pitch +
                                       QStringLiteral("</measure>")));
        ASSERT_EQ(s.bars[0]->notes.size(), 1u) << c.what;
        EXPECT_EQ(s.bars[0]->notes[0].pitchMidi, c.pitch) << c.what;
        EXPECT_EQ(s.bars[0]->notes[0].forcedAcc, c.written) << c.what;
    }
    // F sharp under D7 tied on into Gm, where the sheet would write a G flat of its own: written as
    // the F sharp it continues, neither note needs a written accidental.
    const QString tied = QStringLiteral("<note><pitch><step>F</step><alter>1</alter><octave>4</octave></pitch>"
                                        "<duration>2</duration>%1</note>");
    const Song s = decode(partwise(
        QStringLiteral("<measure>") + keyHeader(-2) + harmony(QStringLiteral("D"), QStringLiteral("dominant")) +
        tied.arg(QStringLiteral("<tie type=\"start\"/>")) + harmony(QStringLiteral("G"), QStringLiteral("minor")) +
        tied.arg(QStringLiteral("<tie type=\"stop\"/>")) + QStringLiteral("</measure>")));
    ASSERT_EQ(s.bars[0]->notes.size(), 2u);
    // Both must be empty. The first is a chord tone of D7 and is spelled by its degree; the second
    // takes its spelling from the note it is tied to, not from the key or the new chord.
    EXPECT_EQ(s.bars[0]->notes[0].forcedAcc, std::nullopt);
    EXPECT_EQ(s.bars[0]->notes[1].forcedAcc, std::nullopt);
}

TEST(MusicXmlImportDocument, TextsWithOtherWhiteSpaceOrInPiecesReadAsPlainOnes)
{
    // Plain ASCII texts are read without building a string; everything else (non-breaking spaces,
    // CDATA, text around a child element) must still read as the full trimmed text.
    const QString nbsp(QChar(0x00A0));
    const auto voiced = [](const QString& voice, const QString& staff) {
        return QStringLiteral("<voice>%1</voice><staff>%2</staff>").arg(voice, staff);
    };
    struct Case {
        const char* what;
        QString content;
        QString notes;
        QString chords;
        QString lyrics;
        std::vector<QString> moreVerses;
    };
    // In the second row the backups put three notes on beat 0, and only the C with voice 1 and
    // staff 1 is read. The E on staff 2 still moves the position on by two beats, so F starts at
    // 2. In the last row the text is split by a child element and both pieces are joined without a
    // blank, giving "lala"; the verse numbers are read in spite of the blanks around them.
    const Case cases[] = {
        {"steps",
         note(QStringLiteral(" e "), 4, 1) + note(nbsp + u'F' + nbsp, 4, 1) +
             QStringLiteral("<note><pitch><step><![CDATA[G]]></step><octave>4</octave></pitch><duration>1</duration></note>") +
             note(QString(QChar(0xFF24)), 4, 1),  // a full-width D is no step letter: C
         QStringLiteral("0-1:64 1-1:65 2-1:67 3-1:60"), {}, {}, {}},
        {"voices and staves",
         note(QStringLiteral("C"), 4, 2, voiced(nbsp + u'1' + nbsp, nbsp + u'1')) +
             QStringLiteral("<backup><duration>2</duration></backup>") +
             note(QStringLiteral("D"), 4, 2, voiced(QStringLiteral(" 2 "), QStringLiteral("1"))) +
             QStringLiteral("<backup><duration>2</duration></backup>") +
             note(QStringLiteral("E"), 4, 2, voiced(QStringLiteral("1"), QStringLiteral("2"))) +
             note(QStringLiteral("F"), 4, 2, voiced(QStringLiteral("1"), QStringLiteral(" 1 "))),
         QStringLiteral("0-2:60 2-2:65"), {}, {}, {}},
        {"chord symbols",
         harmony(nbsp + u'D', nbsp + QStringLiteral("minor") + nbsp) + note(QStringLiteral("C"), 4, 2) +
             harmony(QStringLiteral(" E "), QStringLiteral("major"),
                     QStringLiteral("<bass><bass-step>%1G</bass-step><bass-alter>1</bass-alter></bass>").arg(nbsp)) +
             note(QStringLiteral("C"), 4, 2),
         QStringLiteral("0-2:60 2-2:60"), QStringLiteral("Dm@0+2 E/G#@2+2"), {}, {}},
        {"lyrics",
         note(QStringLiteral("C"), 4, 4,
              QStringLiteral("<lyric number=\" 2 \"><text>two</text></lyric><lyric number=\"") + nbsp +
                  QStringLiteral("3\"><text>three</text></lyric><lyric><text>la<x/>la</text></lyric>")),
         QStringLiteral("0-4:60"), {}, QStringLiteral("lala"), {QStringLiteral("two"), QStringLiteral("three")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Song s = decode(partwise(measure(c.content)));
        ASSERT_EQ(s.bars.size(), 1u);
        EXPECT_EQ(notesOf(*s.bars[0]), c.notes);
        EXPECT_EQ(chordsOf(*s.bars[0]), c.chords);
        EXPECT_EQ(s.bars[0]->lyrics, c.lyrics);
        EXPECT_EQ(s.bars[0]->moreVerses, c.moreVerses);
    }
}

TEST(MusicXmlImportMeasure, EachLyricTakesItsOwnFirstTextChild)
{
    // Read as part of the document and as a measure alone: the same syllables, each the first "text"
    // directly inside its own lyric, also when lyrics are nested or the text comes late.
    struct Case {
        const char* what;
        QString content;
        QString lyrics;
        std::vector<QString> moreVerses;
    };
    // The further verses are stored by place: entry 0 is verse 2, entry 1 verse 3, entry 2 verse
    // 4. A gap is therefore filled with an empty string, as when verse 4 stands alone. Empty
    // places after the last verse are not kept, and a fifth verse is dropped. Syllables of one
    // verse are joined with a blank in the order of the document.
    const Case cases[] = {
        {"nested lyrics",
         note(QStringLiteral("C"), 4, 4,
              QStringLiteral("<lyric number=\"1\"><lyric number=\"2\"><text>inner</text><text>again</text></lyric>"
                             "<text>outer</text></lyric>")),
         QStringLiteral("outer"), {QStringLiteral("inner")}},
        {"text after other children, a deeper text passed over",
         note(QStringLiteral("C"), 4, 4,
              QStringLiteral("<lyric><syllabic>single</syllabic><x><text>deep</text></x><text> late </text></lyric>"
                             "<lyric number=\"2\"><x><text>only deep</text></x></lyric>")),
         QStringLiteral("late"), {}},
        {"lyrics outside notes and past the last verse",
         note(QStringLiteral("C"), 4, 4, QStringLiteral("<notations><lyric><text>a</text></lyric></notations>")) +
             QStringLiteral("<direction><lyric number=\"3\"><text>b</text></lyric><lyric number=\"5\"><text>c</text>"
                            "</lyric></direction>"),
         QStringLiteral("a"), {QString(), QStringLiteral("b")}},
        {"every verse the bar holds, the fourth the last",
         note(QStringLiteral("C"), 4, 4,
              QStringLiteral("<lyric number=\"4\"><text>vier</text></lyric><lyric number=\"2\"><text>zwei</text></lyric>"
                             "<lyric number=\"1\"><text>eins</text></lyric><lyric number=\"3\"><text>drei</text></lyric>"
                             "<lyric number=\"5\"><text>fünf</text></lyric>")),
         QStringLiteral("eins"), {QStringLiteral("zwei"), QStringLiteral("drei"), QStringLiteral("vier")}},
        {"the fourth verse alone",
         note(QStringLiteral("C"), 4, 4, QStringLiteral("<lyric number=\"4\"><text>four</text></lyric>")),
         QString(), {QString(), QString(), QStringLiteral("four")}},
        {"plain and other texts joined in order",
         note(QStringLiteral("C"), 4, 2, QStringLiteral("<lyric><text>Grü</text></lyric>")) +
             note(QStringLiteral("D"), 4, 2, QStringLiteral("<lyric><text><![CDATA[ße]]></text></lyric><lyric><text>x</text></lyric>")),
         QStringLiteral("Grü ße x"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Song s = decode(partwise(measure(c.content)));
        ASSERT_EQ(s.bars.size(), 1u);
        EXPECT_EQ(s.bars[0]->lyrics, c.lyrics);
        EXPECT_EQ(s.bars[0]->moreVerses, c.moreVerses);
        // The second way of reading has to find the lyrics by itself, also those outside notes,
        // and is held to the same expected values.
        const OneMeasure alone(c.content);
        EXPECT_EQ(alone.bar().lyrics, c.lyrics);
        EXPECT_EQ(alone.bar().moreVerses, c.moreVerses);
    }
}

TEST(MusicXmlImportMeasure, LyricsBarlinesAndDirections)
{
    OneMeasure lyrics(note(QStringLiteral("C"), 4, 1, QStringLiteral("<lyric><text>Hal</text></lyric>")) +
                      note(QStringLiteral("C"), 4, 1, QStringLiteral("<lyric number=\"1\"><text>le</text></lyric>"
                                                                     "<lyric number=\"3\"><text>three</text></lyric>")) +
                      note(QStringLiteral("C"), 4, 1, QStringLiteral("<lyric number=\"x\"><text>lu</text></lyric>"
                                                                     "<lyric number=\"5\"><text>five</text></lyric>")) +
                      note(QStringLiteral("C"), 4, 1, QStringLiteral("<lyric><text>jah</text></lyric>")));
    EXPECT_EQ(lyrics.bar().lyrics, QStringLiteral("Hal le lu jah"));
    // A verse number that is no number, like x, counts as the first verse, and verse 5 is dropped.
    // Verse 2 never appears, so an empty entry holds its place. The extra parentheses keep the
    // comma in the list from splitting the macro's arguments.
    EXPECT_EQ(lyrics.bar().moreVerses, (std::vector<QString>{QString(), QStringLiteral("three")}));
    OneMeasure second(note(QStringLiteral("C"), 4, 4, QStringLiteral("<lyric number=\"2\"><text>zwei</text></lyric>")));
    EXPECT_EQ(second.bar().lyrics, QString());
    EXPECT_EQ(second.bar().moreVerses, std::vector<QString>{QStringLiteral("zwei")});

    OneMeasure right(QStringLiteral("<barline location=\"right\"><bar-style>light-heavy</bar-style>"
                                    "<ending number=\"1, 2\" type=\"stop\"/><repeat direction=\"backward\"/></barline>"));
    // The repeat decides over the style: light-heavy alone would be a final barline.
    EXPECT_EQ(right.bar().endBarline, Barline::repeatEnd);
    // The ending is handed on as the text in the file. Splitting it into passes and pairing it
    // with other endings needs the neighbouring measures and happens for the whole song.
    EXPECT_EQ(right.result.endings, (std::vector<MusicXmlImport::EndingMark>{{QStringLiteral("1, 2"), QStringLiteral("stop")}}));
    OneMeasure left(QStringLiteral("<barline location=\"left\"><bar-style>heavy-light</bar-style>"
                                   "<repeat direction=\"forward\"/></barline>"));
    // A measure read alone cannot change the bar before it, so it only reports the repeat start.
    // The document reading turns that into the barline of the previous bar, or into the leading
    // repeat of the first.
    EXPECT_TRUE(left.result.forwardRepeat);
    EXPECT_EQ(left.bar().endBarline, Barline::normal);
    // These barlines have no location and are taken as the right one. Styles without a counterpart
    // in the song, such as dashed, become a plain barline.
    const std::pair<const char*, Barline> styles[] = {{"light-light", Barline::doubleBarline},
                                                      {"light-heavy", Barline::finalDouble},
                                                      {"regular", Barline::normal},
                                                      {"dashed", Barline::normal}};
    for (const auto& [style, barline] : styles) {
        OneMeasure b(QStringLiteral("<barline><bar-style>%1</bar-style></barline>").arg(QLatin1String(style)));
        EXPECT_EQ(b.bar().endBarline, barline) << style;
    }

    const auto words = [](const char* w) {
        return QStringLiteral("<direction><direction-type><words>%1</words></direction-type></direction>").arg(QLatin1String(w));
    };
    // A bar holds one jump, and the first words that name one stay: the D.C. after them changes
    // nothing.
    OneMeasure dsAlCoda(words("D.S. al Coda") + words("D.C."));
    EXPECT_EQ(dsAlCoda.bar().jumpInstruction, JumpInstruction::dsAlCoda);
    OneMeasure lower(words("d.s. al coda"));
    // Jump words must match in their capitals too, while the word for the end is found in capitals
    // as well, as the next check shows.
    EXPECT_FALSE(lower.bar().jumpInstruction);
    OneMeasure fine(words("FINE"));
    EXPECT_TRUE(fine.bar().fineMarker);
    OneMeasure marks(QStringLiteral("<direction><direction-type><rehearsal>A</rehearsal></direction-type></direction>"
                                    "<direction><direction-type><segno/></direction-type><sound segno=\"s\"/></direction>"
                                    "<direction><direction-type><coda/></direction-type></direction>"
                                    "<direction><direction-type><rehearsal>B</rehearsal></direction-type>"
                                    "<sound tocoda=\"c\" dalsegno=\"s\"/></direction>"));
    // Of two rehearsal marks in a bar the last one stays, the opposite of the rule for jump words.
    EXPECT_EQ(marks.bar().sectionLabel, QStringLiteral("B"));
    EXPECT_TRUE(marks.bar().segnoMarker);
    EXPECT_TRUE(marks.bar().codaMarker);
    // The last direction names two jumps in one sound element, and the one to the coda goes before
    // the dal segno.
    EXPECT_EQ(marks.bar().jumpInstruction, JumpInstruction::toCoda);
    OneMeasure soundOnly(QStringLiteral("<direction><direction-type><words>x</words></direction-type>"
                                        "<sound dacapo=\"yes\" fine=\"yes\"/></direction>"));
    // The words here name no jump, so the sound's attributes are used. One element can set both
    // the jump and the end marker.
    EXPECT_EQ(soundOnly.bar().jumpInstruction, JumpInstruction::dc);
    EXPECT_TRUE(soundOnly.bar().fineMarker);
}

TEST(MusicXmlImportMeasure, JumpWordsAreMatchedExactly)
{
    // Blanks around the words are trimmed, but letters and full stops must match, so "to coda" and
    // "DC" give nothing. "Fine" is a marker and no jump, so it gives nothing here either.
    const std::pair<const char*, std::optional<JumpInstruction>> rows[] = {
        {"D.C.", JumpInstruction::dc},          {"D.C. al Fine", JumpInstruction::dcAlFine},
        {"D.C. al Coda", JumpInstruction::dcAlCoda}, {"D.S.", JumpInstruction::ds},
        {"D.S. al Fine", JumpInstruction::dsAlFine}, {"D.S. al Coda", JumpInstruction::dsAlCoda},
        {"To Coda", JumpInstruction::toCoda},   {" To Coda ", JumpInstruction::toCoda},
        {"to coda", std::nullopt},              {"DC", std::nullopt},
        {"Fine", std::nullopt},
    };
    for (const auto& [words, jump] : rows)
        EXPECT_EQ(MusicXmlImport::jumpFromLabel(QString::fromLatin1(words)), jump) << words;
}

TEST(MusicXmlImportMeasure, AccompanimentTest)
{
    // The answer is yes when there are at least three notes and all of them belong to the chord,
    // in any octave and with doublings. C, E, G and C under C qualify.
    EXPECT_TRUE(MusicXmlImport::istAkkordAusschrift({48, 64, 67, 72}, QStringLiteral("C")));
    EXPECT_TRUE(MusicXmlImport::istAkkordAusschrift({52, 60, 67}, QStringLiteral("C/E")));
    // The slash bass counts as a chord tone.
    EXPECT_TRUE(MusicXmlImport::istAkkordAusschrift({50, 60, 64}, QStringLiteral("C/D")));
    // A single note outside the chord, here the A, is enough for a no. So are fewer than three
    // notes, no chord, or a symbol that says there is none.
    EXPECT_FALSE(MusicXmlImport::istAkkordAusschrift({60, 64, 69}, QStringLiteral("C")));
    EXPECT_FALSE(MusicXmlImport::istAkkordAusschrift({60, 64}, QStringLiteral("C")));
    EXPECT_FALSE(MusicXmlImport::istAkkordAusschrift({60, 64, 67}, std::nullopt));
    EXPECT_FALSE(MusicXmlImport::istAkkordAusschrift({60, 64, 67}, QStringLiteral("N.C.")));
}

// Every MusicXML file of the tests, as the import reads it: each bar holds one note at a time, in order,
// inside the bar.
TEST(MusicXmlImportDocument, EveryFileGivesBarsOfOneNoteAtATime)
{
    // The folder comes from the environment. If it is unset or wrong no files are found, the loops
    // do nothing, and only the count at the end makes the test fail.
    const QDir data(qEnvironmentVariable("VARNEL_TEST_DATA_DIR"));
    int files = 0;
    for (const QString& folder : {QStringLiteral("musicxml"), QStringLiteral("lead_sheets")}) {
        const QDir dir(data.filePath(folder));
        for (const QString& name : dir.entryList({QStringLiteral("*.musicxml")}, QDir::Files)) {
            SCOPED_TRACE(name.toStdString());
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            Song song;
            try {
                song = MusicXmlImport::decode(file.readAll());
            } catch (const MusicXmlFormatError&) {
                continue;  // a file made to be refused
            }
            // Counted after a successful reading, so refused files do not help to reach the number
            // asked for below.
            ++files;
            for (int b = 0; b < barCount(song); ++b) {
                // Asked for each bar anew, because the signature may change within the song.
                const double length = barLengthInBeatsAt(song, b);
                double end = 0.0;
                for (const Note& n : barAtIndex(song, b).notes) {
                    // The end of the note before starts at 0, so this single comparison covers
                    // three rules: no note before the bar, none out of order, and none over
                    // another. The small tolerance takes up the rounding of triplet thirds.
                    EXPECT_GE(n.startBeat, end - 1e-9) << "bar " << b + 1 << ": " << notesOf(barAtIndex(song, b)).toStdString();
                    end = n.startBeat + n.lengthBeats;
                    EXPECT_LE(end, length + 1e-9) << "bar " << b + 1;
                }
            }
        }
    }
    // Keeps the test from passing without having looked at enough songs.
    EXPECT_GE(files, 20);
}

TEST(MusicXmlImportCleanup, AMelodyOfChordRootsGoes)
{
    // Builds a bar with one chord over all four beats and notes of one beat each, given as start
    // and pitch. The optional rest at beat 3 shows what happens to rests.
    const auto bar = [](const char* chord, std::vector<std::pair<double, int>> notes, bool withRest = false) {
        Bar b;
        b.chordBars = {ChordBar{.startBeat = 0, .lengthBeats = 4, .chord = QString::fromLatin1(chord)}};
        for (const auto& [start, pitch] : notes)
            b.notes.push_back(Note{.startBeat = start, .lengthBeats = 1, .pitchMidi = pitch});
        if (withRest)
            b.notes.push_back(Note{.startBeat = 3, .lengthBeats = 1, .isRest = true});
        return std::make_shared<const Bar>(b);
    };
    // Counts rests too, since they are notes in the bar's list. The four bars made below hold five
    // notes in all, four pitches and one rest.
    const auto notesLeft = [](const Song& s) {
        size_t n = 0;
        for (const BarPtr& b : s.bars)
            n += b->notes.size();
        return n;
    };
    Song roots;
    // Each bar has one sounding note, the root of its chord in some octave: 48 and 72 are C, 65 is
    // F, 43 is G. Such a line is no melody, and the rest goes together with the notes.
    roots.bars = {bar("C", {{0, 48}}, true), bar("F", {{0, 65}}), bar("G7", {{0, 43}}), bar("C", {{0, 72}})};
    EXPECT_EQ(notesLeft(MusicXmlImport::ohneAkkordAusschrift(roots)), 0u);
    // Three bars are too few to judge by, so all four notes stay.
    Song three = roots.copyWith({.bars = std::vector<BarPtr>(roots.bars.begin(), roots.bars.begin() + 3)});
    EXPECT_EQ(notesLeft(MusicXmlImport::ohneAkkordAusschrift(three)), 4u);
    // One bar with two notes is enough to keep the whole song as it is. It is all or nothing: 2 +
    // 1 + 2 + 1 = 6 notes remain, not just those of that bar.
    Song melody = roots.copyWith({.bars = std::vector<BarPtr>{roots.bars[0], roots.bars[1], bar("G7", {{0, 43}, {1, 47}}), roots.bars[3]}});
    EXPECT_EQ(notesLeft(MusicXmlImport::ohneAkkordAusschrift(melody)), 6u);
    // 47 is B, the third of G7 and not its root, so the line counts as melody and all five notes
    // stay.
    Song wrongRoot = roots.copyWith({.bars = std::vector<BarPtr>{roots.bars[0], roots.bars[1], bar("G7", {{0, 47}}), roots.bars[3]}});
    EXPECT_EQ(notesLeft(MusicXmlImport::ohneAkkordAusschrift(wrongRoot)), 5u);
    // A symbol for no chord has no root to compare with, and neither has the bare slash below, so
    // both keep the notes.
    Song noChord = roots.copyWith({.bars = std::vector<BarPtr>{roots.bars[0], roots.bars[1], bar("N.C.", {{0, 43}}), roots.bars[3]}});
    EXPECT_EQ(notesLeft(MusicXmlImport::ohneAkkordAusschrift(noChord)), 5u);
    Song slash = roots.copyWith({.bars = std::vector<BarPtr>{roots.bars[0], roots.bars[1], bar("/", {{0, 43}}), roots.bars[3]}});
    EXPECT_EQ(notesLeft(MusicXmlImport::ohneAkkordAusschrift(slash)), 5u);
}

TEST(MusicXmlImportCleanup, MultipleRestsWhereTheSongAllowsThem)
{
    const auto empty = [] { return std::make_shared<const Bar>(); };
    Song s;
    s.bars = std::vector<BarPtr>{empty(), empty(), empty(), empty(), empty(), empty()};
    // Makes the list of counts the file asks for, one place for each of the six bars: {2, 4} asks
    // for a rest of four bars from bars[2].
    const auto counts = [](std::vector<std::pair<int, int>> at) {
        std::vector<std::optional<int>> c(6);
        for (const auto& [i, n] : at)
            c[static_cast<size_t>(i)] = n;
        return c;
    };
    // The first request covers bars 2 to 5 and fits exactly. The second starts inside it, and the
    // third would need a bar after the last, so neither is set.
    Song rested = MusicXmlImport::applyMultiRests(s, counts({{2, 4}, {3, 4}, {5, 2}}));
    EXPECT_EQ(rested.bars[2]->multiRestCount, 4);
    EXPECT_FALSE(rested.bars[3]->multiRestCount);
    EXPECT_FALSE(rested.bars[5]->multiRestCount);
    Song withChord = s.copyWith({.bars = std::vector<BarPtr>{empty(), empty(), empty(),
                                          std::make_shared<const Bar>(Bar{.chordBars = {ChordBar{.lengthBeats = 4, .chord = QStringLiteral("C")}}}),
                                          empty(), empty()}});
    // The chord in bars[3] lies inside the range asked for, and a multiple rest may cover only
    // empty bars.
    EXPECT_FALSE(MusicXmlImport::applyMultiRests(withChord, counts({{2, 4}})).bars[2]->multiRestCount);
    EXPECT_FALSE(MusicXmlImport::applyMultiRests(s, counts({{2, 8}})).bars[2]->multiRestCount);
    // The longest rest that fits, the whole song.
    EXPECT_EQ(MusicXmlImport::applyMultiRests(s, counts({{0, 6}})).bars[0]->multiRestCount, 6);
    // Start plus count does not fit into an int here, so the length has to be compared without
    // forming that sum.
    EXPECT_FALSE(MusicXmlImport::applyMultiRests(s, counts({{1, std::numeric_limits<int>::max()}})).bars[1]->multiRestCount);
}

// Files that try to break the import: each opens with safe values or is refused with a message.
TEST(MusicXmlImportHostile, SafeValuesOrAClearRefusal)
{
    // Entities of an internal subset stay text; nothing external is read.
    const QString laughs = QStringLiteral(
        "<?xml version=\"1.0\"?><!DOCTYPE score-partwise [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY xxe SYSTEM \"file:///etc/passwd\">]>"
        "<score-partwise><work><work-title>&c;&xxe;</work-title></work><part><measure/></part></score-partwise>");
    // The names stay in the title just as they are written. Neither the nested entities are
    // expanded nor the file behind the other one is opened.
    EXPECT_EQ(decode(laughs).title, QStringLiteral("&c;&xxe;"));

    EXPECT_EQ(decode(partwise(measure(QStringLiteral("<direction><sound tempo=\"0\"/></direction>")))).tempoBpm, 20);

    // The beat type falls back to 4, so the bar has four beats and the note of eight is cut to
    // them.
    const Song beatTypeZero = decode(partwise(measure(note(QStringLiteral("C"), 4, 8), 1, QStringLiteral("4"), QStringLiteral("0"))));
    EXPECT_EQ(beatTypeZero.timeSigDenominator, 4);
    EXPECT_EQ(notesOf(*beatTypeZero.bars[0]), QStringLiteral("0-4:60"));

    // Divisions of 0 cannot divide a duration; they count as 1, so a duration of 2 is two beats.
    const Song divisionsZero = decode(partwise(measure(note(QStringLiteral("C"), 4, 2), 0)));
    EXPECT_EQ(notesOf(*divisionsZero.bars[0]), QStringLiteral("0-2:60"));

    // The song has two bars, so a rest of a thousand million bars is ignored instead of being made
    // room for.
    const Song hugeRest = decode(partwise(QStringLiteral(
        "<measure><attributes><measure-style><multiple-rest>1000000000</multiple-rest></measure-style></attributes></measure>"
        "<measure/>")));
    EXPECT_FALSE(hugeRest.bars[0]->multiRestCount);

    // The first note is cut at the end of the bar, but the position moves on by the whole
    // duration. The chord symbol after it therefore lies outside the bar and is dropped.
    const Song hugeDuration = decode(partwise(measure(note(QStringLiteral("C"), 4, std::numeric_limits<int>::max()) +
                                                      note(QStringLiteral("D"), 4, -5) + harmony(QStringLiteral("C"), QStringLiteral("major")))));
    EXPECT_EQ(notesOf(*hugeDuration.bars[0]), QStringLiteral("0-4:60"));
    EXPECT_TRUE(hugeDuration.bars[0]->chordBars.empty());

    QString many;
    // Runs up to and including the limit, so there is one measure too many.
    for (int i = 0; i <= MusicXmlImport::kMaxMeasures; ++i)
        many += QStringLiteral("<measure/>");
    EXPECT_EQ(formatErrorOf(partwise(many)), QStringLiteral("Zu viele Takte für ein Leadsheet (mehr als 5000)."));
    // Takes off exactly one measure, whose text is ten characters long. The song then has the
    // greatest number allowed and must be read.
    many.chop(10);
    EXPECT_EQ(barCount(decode(partwise(many))), MusicXmlImport::kMaxMeasures);

    QString elements = QStringLiteral("<score-partwise><part><measure>");
    // The elements inside the measure alone come to the limit, and the three around them take the
    // document past it.
    elements += QString(QStringLiteral("<a/>")).repeated(MusicXmlImport::kMaxMarkup);
    elements += QStringLiteral("</measure></part></score-partwise>");
    EXPECT_TRUE(formatErrorOf(elements).contains(QStringLiteral("zu viele Elemente")));

    // 300 notes over each other are one note; 300 sixteenths after each other in a bar of 32/1 are
    // capped.
    QString stacked = QStringLiteral("<measure>");
    QString sixteenths;
    for (int i = 0; i < 300; ++i) {
        // Each backup undoes the note before it, so all 300 start at beat 0. The first stays and
        // the other 299 are counted.
        stacked += note(QStringLiteral("C"), 4, 1) + QStringLiteral("<backup><duration>1</duration></backup>");
        sixteenths += note(QStringLiteral("D"), 4, 1);
    }
    stacked += QStringLiteral("</measure>");
    MusicXmlLosses stackedLosses;
    EXPECT_EQ(MusicXmlImport::decode(partwise(stacked), &stackedLosses).bars[0]->notes.size(), 1u);
    EXPECT_EQ(stackedLosses.notesOverOthers, 299);
    // At four divisions the 300 sixteenths take 75 beats, and a bar of 32/1 holds 128. None of
    // them is past the end, so what limits the number here is the cap on notes in a bar.
    EXPECT_EQ(decode(partwise(measure(sixteenths, 4, QStringLiteral("32"), QStringLiteral("1")))).bars[0]->notes.size(),
              static_cast<size_t>(MusicXmlImport::kMaxNotesPerBar));

    // Deep nesting costs no stack: the searches walk the tree without recursion.
    QString deep = QStringLiteral("<score-partwise><part><measure>");
    // The unknown elements are passed over at every depth, and the measure around them is still
    // read as one bar.
    deep += QString(QStringLiteral("<x>")).repeated(200000) + QString(QStringLiteral("</x>")).repeated(200000);
    deep += QStringLiteral("</measure></part></score-partwise>");
    EXPECT_EQ(barCount(decode(deep)), 1);
}

}  // namespace musicxml_import_test
