/*
 * Encodes small hand-built songs as MusicXML and checks the result against text worked out in
 * advance. A test builds a Song from bars, notes and chords or from the token notation of
 * formSong, runs it through MusicXmlExport::encode, parses the bytes with pugixml and flattens a
 * measure into one line of words, so that a failure shows the whole measure at once. Durations are
 * compared in divisions, 24 to a quarter note, so a 4/4 measure holds 96. The tests share no
 * state; helpers return fresh values, and the parsed document has to stay alive while its nodes
 * are in use.
 */
#include "io/musicxml_export.h"

#include "io/musicxml_import.h"
#include "model/app_version.h"
#include "model/bar_timing.h"
#include "model/transpose.h"
#include "support/qstring_printer.h"
#include "support/song_form_builder.h"

#include <pugixml.hpp>

#include <QStringList>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace musicxml_export_test {

namespace {

using song_form_test::ending;
using song_form_test::formSong;
using song_form_test::pairOf;

// Keeps the encoded bytes beside the document parsed from them: the bytes for checks on the header
// and the ending, the document for queries. Encoding happens entirely in the constructor, so the
// song may be a temporary.
struct Exported {
    // Declared before the document and filled in the initializer list, so it is complete when the
    // constructor body parses it.
    QByteArray text;
    // Owns the tree. The nodes handed out by the methods below are only handles into it and must
    // not outlive this object.
    pugi::xml_document doc;
    explicit Exported(const Song& song) : text(MusicXmlExport::encode(song))
    {
        // load_buffer parses a copy of its input, which leaves the raw text untouched for the
        // checks on exact bytes.
        doc.load_buffer(text.constData(), static_cast<size_t>(text.size()));
    }
    std::vector<pugi::xml_node> measures() const
    {
        // XPath returns this node set in document order for a plain path like this one, so the
        // position in the vector is the position of the measure in the part.
        std::vector<pugi::xml_node> all;
        for (const pugi::xpath_node& n : doc.select_nodes("/score-partwise/part/measure"))
            all.push_back(n.node());
        return all;
    }
    // The index counts from 0 while the number attribute in the file counts from 1. An index past
    // the end throws from at(), which fails the test instead of reading beyond the vector.
    pugi::xml_node measure(int i) const { return measures().at(static_cast<size_t>(i)); }
};

// Reads an element's text. pugixml gives a null node an empty text, so a missing element compares
// as an empty string and fails its expectation without crashing.
QString t(const pugi::xml_node& n) { return QString::fromUtf8(n.text().get()); }

// The notes of a measure, one word each: pitch (or r for a rest), duration, type and dots, then the
// ties, tuplet marks, accidental, note head and lyrics they carry.
QString notesOf(const pugi::xml_node& measure)
{
    // The words follow the order of the checks below, not the order of the elements in the file;
    // the expected strings depend on that order.
    QStringList words;
    for (pugi::xml_node n = measure.child("note"); n; n = n.next_sibling("note")) {
        QString w;
        if (n.child("rest"))
            w = QStringLiteral("r");
        else {
            const pugi::xml_node p = n.child("pitch");
            w = t(p.child("step"));
            // A missing alter element reads as 0. Then the second branch below builds a string of
            // zero characters, so a natural gets no sign; -2 gives "bb" and 1 gives "#".
            const int alter = p.child("alter").text().as_int();
            w += alter > 0 ? QString(alter, u'#') : QString(-alter, u'b');
            w += t(p.child("octave"));
        }
        w += u':' + t(n.child("duration"));
        // The type is left out of the word when the element is absent, which keeps a whole-measure
        // rest, "r:96", distinct from a written whole rest, "r:96/whole".
        if (n.child("type"))
            w += u'/' + t(n.child("type"));
        for (pugi::xml_node d = n.child("dot"); d; d = d.next_sibling("dot"))
            w += u'.';
        // A note in the middle of a tied run has two tie elements, and their order in the file
        // shows: "tie-stop tie-start".
        for (pugi::xml_node tie = n.child("tie"); tie; tie = tie.next_sibling("tie"))
            w += QStringLiteral(" tie-") + QString::fromUtf8(tie.attribute("type").value());
        if (pugi::xml_node tu = n.child("notations").child("tuplet"))
            w += QStringLiteral(" tuplet-") + QString::fromUtf8(tu.attribute("type").value());
        if (n.child("accidental"))
            w += QStringLiteral(" acc-") + t(n.child("accidental"));
        if (n.child("notehead"))
            w += QStringLiteral(" head-") + t(n.child("notehead"));
        // The verse number is part of the word, so text under the wrong verse is noticed. Both
        // placeholders are filled by one arg call, so a percent sign in the lyric is not taken for
        // a placeholder.
        for (pugi::xml_node l = n.child("lyric"); l; l = l.next_sibling("lyric"))
            w += QStringLiteral(" lyric%1-%2").arg(QString::fromUtf8(l.attribute("number").value()), t(l.child("text")));
        words << w;
    }
    return words.join(QStringLiteral(" | "));
}

// Adds the durations of notes and rests alike. The sum equals the length of the measure because
// the notes follow one another in a single voice; a full 4/4 measure gives 4 * 24 = 96.
int durationSum(const pugi::xml_node& measure)
{
    int sum = 0;
    for (pugi::xml_node n = measure.child("note"); n; n = n.next_sibling("note"))
        sum += n.child("duration").text().as_int();
    return sum;
}

// Bars are held by shared pointers to const, so a test sets everything up before this call and
// cannot alter the bar afterwards.
BarPtr barOf(std::vector<Note> notes, std::vector<ChordBar> chords = {})
{
    Bar b;
    b.notes = std::move(notes);
    b.chordBars = std::move(chords);
    return std::make_shared<const Bar>(b);
}

// Start and length are in beats from the beginning of the bar. The bow describes the link to the
// following note, so a tie is set on the note it leaves, not on the one it reaches.
Note pitched(double start, double length, int pitch, BowToNext bow = BowToNext::none)
{
    return Note{.startBeat = start, .lengthBeats = length, .pitchMidi = pitch, .bowToNext = bow};
}

// Leaves key, clef, tempo and meter at the defaults of Song; tests that need others set them on
// the returned value before encoding.
Song songOf(std::vector<BarPtr> bars)
{
    Song s;
    s.bars = std::move(bars);
    return s;
}

}  // namespace

// With no bar to write, the exporter still produces one measure with the song's default meter and
// tempo. A song whose bars are all hidden ends the same way, as the second half checks.
TEST(MusicXmlExportDocument, AnEmptySongIsOneRestingMeasure)
{
    const Exported e(Song{});
    EXPECT_TRUE(e.text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"4.0\">"));
    // The text stops right after the last closing tag, without a line break.
    EXPECT_FALSE(e.text.endsWith('\n'));
    // With no title there is no work element at all, rather than an empty one, while the part
    // still needs a name and falls back to a fixed one.
    EXPECT_FALSE(e.doc.select_node("//work"));
    EXPECT_EQ(t(e.doc.select_node("//part-name").node()), QStringLiteral("Lead Sheet"));
    EXPECT_EQ(t(e.doc.select_node("//software").node()), app_version::productAndVersion());
    ASSERT_EQ(e.measures().size(), 1u);
    const pugi::xml_node m = e.measure(0);
    EXPECT_EQ(QString::fromUtf8(m.attribute("number").value()), QStringLiteral("1"));
    EXPECT_EQ(t(m.child("attributes").child("divisions")), QStringLiteral("24"));
    EXPECT_EQ(t(m.child("attributes").child("time").child("beats")), QStringLiteral("4"));
    EXPECT_EQ(t(m.select_node("direction/direction-type/metronome/per-minute").node()), QStringLiteral("120"));
    // The tempo is written twice, as the metronome mark a reader sees and as the sound attribute a
    // player uses; both have to agree.
    EXPECT_EQ(QString::fromUtf8(m.select_node("direction/sound").node().attribute("tempo").value()), QStringLiteral("120"));
    // This rest is marked as filling the measure and has no note type, hence "r:96" without a
    // slash in the next check.
    EXPECT_EQ(QString::fromUtf8(m.child("note").child("rest").attribute("measure").value()), QStringLiteral("yes"));
    EXPECT_EQ(notesOf(m), QStringLiteral("r:96"));

    const Exported hidden(formSong("H H"));
    ASSERT_EQ(hidden.measures().size(), 1u);
    EXPECT_EQ(notesOf(hidden.measure(0)), QStringLiteral("r:96"));
}

TEST(MusicXmlExportDocument, HeaderTitleAndKey)
{
    Song s = formSong(". .");
    // Spaces at the ends and the line break inside must vanish: a run of white space becomes one
    // space, giving "Autumn Leaves" for the work and the part name.
    s.title = QStringLiteral("  Autumn \n  Leaves ");
    s.composer = QStringLiteral(" Kosma ");
    // Flats are counted as a positive number in the song but as negative fifths in the file, so 2
    // becomes -2.
    s.keySigFlats = 2;
    s.clef = Clef::bass;
    s.tempoBpm = 96;
    // Three beats of 24 divisions make the 72 expected of the empty bar below.
    s.timeSigNumerator = 3;
    const Exported e(s);
    EXPECT_EQ(t(e.doc.select_node("//work/work-title").node()), QStringLiteral("Autumn Leaves"));
    EXPECT_EQ(t(e.doc.select_node("//part-name").node()), QStringLiteral("Autumn Leaves"));
    const pugi::xml_node creator = e.doc.select_node("//identification/creator").node();
    EXPECT_EQ(t(creator), QStringLiteral("Kosma"));
    EXPECT_STREQ(creator.attribute("type").value(), "composer");
    const pugi::xml_node a = e.measure(0).child("attributes");
    EXPECT_EQ(t(a.child("key").child("fifths")), QStringLiteral("-2"));
    EXPECT_EQ(t(a.child("clef").child("sign")), QStringLiteral("F"));
    EXPECT_EQ(t(a.child("clef").child("line")), QStringLiteral("4"));
    EXPECT_EQ(t(a.child("time").child("beats")), QStringLiteral("3"));
    // An empty 3/4 bar: one dotted half rest.
    EXPECT_EQ(notesOf(e.measure(1)), QStringLiteral("r:72/half."));
    // Attributes are written where something changes, so a second bar in the same key, clef and
    // meter has none.
    EXPECT_FALSE(e.measure(1).child("attributes"));
    Song sharp = formSong(".");
    sharp.keySigSharps = 3;
    // The temporary lives until the end of the full expression, and the helper copies the text
    // into a QString, so nothing refers to the destroyed document.
    EXPECT_EQ(t(Exported(sharp).measure(0).child("attributes").child("key").child("fifths")), QStringLiteral("3"));
}

// The key is written with the mode of the song's key name; a name that says neither writes none.
TEST(MusicXmlExportDocument, TheKeyCarriesTheModeOfTheKeyName)
{
    struct Case {
        const char* keyName;
        int sharps;
        int flats;
        const char* key;  // fifths, then the mode
    };
    // The mode comes from the name alone: a-Moll and C-Dur both have no signs and differ only in
    // it. The spelling in capitals shows that case is ignored, and an empty name or "Blues" leaves
    // the mode out.
    const Case cases[] = {
        {"c-Moll", 0, 3, "-3 minor"}, {"Es-Dur", 0, 3, "-3 major"}, {"fis-Moll", 3, 0, "3 minor"},
        {"a-Moll", 0, 0, "0 minor"},  {"C-Dur", 0, 0, "0 major"},   {"gis-MOLL", 5, 0, "5 minor"},
        {"", 0, 0, "0"},              {"Blues", 0, 2, "-2"},
    };
    for (const Case& c : cases) {
        Song s = formSong(".");
        s.keyName = QString::fromUtf8(c.keyName);
        s.keySigSharps = c.sharps;
        s.keySigFlats = c.flats;
        const Exported e(s);
        const pugi::xml_node key = e.measure(0).child("attributes").child("key");
        QString written = t(key.child("fifths"));
        // A missing mode adds nothing, so the expected text is then the bare number of fifths; an
        // empty mode element would leave a trailing space and fail.
        if (key.child("mode"))
            written += u' ' + t(key.child("mode"));
        EXPECT_EQ(written, QString::fromUtf8(c.key)) << c.keyName;
    }
}

// The part list names the part's one instrument and the General MIDI program it plays (numbered
// from 1 in the file); the drum kit plays on channel 10. An instrument without a name takes the
// part's.
TEST(MusicXmlExportDocument, ThePartListNamesTheInstrumentThePartPlays)
{
    struct Case {
        int patch;
        const char* name;
        const char* title;
        const char* part;  // instrument name, channel, program
    };
    // The program in the file is the patch plus one: 48 becomes 49 and 127 becomes 128. Patch 128
    // stands for the drum kit, which moves to channel 10 with program 1, and the negative patch
    // ends at program 1 on channel 1. Names fall back in steps, from the instrument to the title
    // and then to "Lead Sheet".
    const Case cases[] = {
        {0, "Grand Piano", "", "Grand Piano ch1 p1"},
        {48, "Strings", "Blue Room", "Strings ch1 p49"},
        {127, "", "Blue Room", "Blue Room ch1 p128"},
        {128, "Drum Kit", "", "Drum Kit ch10 p1"},
        {-3, "", "", "Lead Sheet ch1 p1"},
    };
    for (const Case& c : cases) {
        Song s = formSong(".");
        s.title = QString::fromUtf8(c.title);
        const QByteArray text = MusicXmlExport::encode(s, AccidentalDisplayMode::keyBased,
                                                       MusicXmlInstrument{c.patch, QString::fromUtf8(c.name)});
        pugi::xml_document doc;
        // ASSERT returns from the whole test, so text that does not parse also skips the remaining
        // cases.
        ASSERT_TRUE(doc.load_buffer(text.constData(), static_cast<size_t>(text.size())));
        const pugi::xml_node part = doc.select_node("/score-partwise/part-list/score-part").node();
        const pugi::xml_node instrument = part.child("score-instrument");
        const pugi::xml_node midi = part.child("midi-instrument");
        EXPECT_EQ(QStringLiteral("%1 ch%2 p%3")
                      .arg(t(instrument.child("instrument-name")), t(midi.child("midi-channel")), t(midi.child("midi-program"))),
                  QString::fromUtf8(c.part))
            << c.patch;
        // The MIDI settings belong to that instrument.
        EXPECT_STRNE(instrument.attribute("id").value(), "") << c.patch;
        // Equality alone would also hold with both ids absent, since a missing attribute reads as
        // an empty string; the check before this one rules that out.
        EXPECT_STREQ(midi.attribute("id").value(), instrument.attribute("id").value()) << c.patch;
    }
    // Without an instrument given: the default patch, named by the part.
    const Exported plain(formSong("."));
    const pugi::xml_node part = plain.doc.select_node("//score-part").node();
    EXPECT_EQ(t(part.child("score-instrument").child("instrument-name")), QStringLiteral("Lead Sheet"));
    EXPECT_EQ(t(part.child("midi-instrument").child("midi-program")), QStringLiteral("1"));
}

TEST(MusicXmlExportNotes, LengthsSplitIntoTiedWrittenValues)
{
    const Exported e(songOf({
        barOf({pitched(0, 1.25, 60), pitched(1.25, 1.75, 62), pitched(3, 0.375, 64), pitched(3.375, 0.625, 65)}),
        barOf({pitched(0, 0.1, 67), pitched(1, 1.1, 69)}),
        barOf({pitched(0, 3, 60), pitched(2, 2, 62)}),
    }));
    // The durations add up as 30 + 42 + 9 + 15 = 96, so no rest is needed to fill this measure.
    EXPECT_EQ(notesOf(e.measure(0)),
              QStringLiteral("C4:24/quarter tie-start | C4:6/16th tie-stop | D4:36/quarter. tie-start | D4:6/16th tie-stop | "
                             "E4:9/16th. | F4:12/eighth tie-start | F4:3/32nd tie-stop"));
    // A tenth of a beat is a thirty-second, not a sixteenth; 1.1 beats keep their tenth as a thirty-second.
    EXPECT_EQ(notesOf(e.measure(1)),
              QStringLiteral("G4:3/32nd | r:18/eighth. | r:3/32nd | A4:24/quarter tie-start | A4:3/32nd tie-stop | "
                             "r:36/quarter. | r:9/16th."));
    // Overlapping notes are cut at the next onset.
    EXPECT_EQ(notesOf(e.measure(2)), QStringLiteral("C4:48/half | D4:48/half"));
    // Rounding, cutting and filling with rests must still leave each measure exactly full. In the
    // second one the onset at beat 1 stays at 24: 3 for the note and 21 of rest before it, then 27
    // for the second note and 45 of rest.
    for (const pugi::xml_node& m : e.measures())
        EXPECT_EQ(durationSum(m), 96);
}

// A triplet eighth lasts two thirds of a plain one, 12 * 2 / 3 = 8 divisions, so three of them
// fill the beat. The word keeps the type "eighth"; the shortening is in the time-modification
// element checked at the end.
TEST(MusicXmlExportNotes, TripletsTiesAcrossBarsAndRests)
{
    const double third = 1.0 / 3.0;
    std::vector<Note> triplets;
    // The index within the group tells the exporter where the bracket begins and ends: 0 carries
    // the start and 2 the stop, while the middle note has no mark.
    for (int i = 0; i < 3; ++i)
        triplets.push_back(Note{.startBeat = i * third, .lengthBeats = third, .pitchMidi = 60 + 2 * i, .tupletRatio = 3,
                                .tupletIndex = i});
    // The tie is set on the last note of the first bar and shows up again as a stop on the first
    // note of the next.
    triplets.push_back(pitched(1, 3, 67, BowToNext::tie));
    const Exported e(songOf({barOf(triplets), barOf({pitched(0, 1, 67, BowToNext::tie), Note{.startBeat = 1, .lengthBeats = 1, .isRest = true},
                                                     pitched(2, 2, 67)})}));
    EXPECT_EQ(notesOf(e.measure(0)),
              QStringLiteral("C4:8/eighth tuplet-start | D4:8/eighth | E4:8/eighth tuplet-stop | G4:72/half. tie-start"));
    EXPECT_EQ(notesOf(e.measure(1)), QStringLiteral("G4:24/quarter tie-stop tie-start | r:24/quarter | G4:48/half"));
    const pugi::xml_node first = e.measure(0).child("note");
    EXPECT_EQ(t(first.child("time-modification").child("actual-notes")), QStringLiteral("3"));
    EXPECT_EQ(t(first.child("time-modification").child("normal-notes")), QStringLiteral("2"));
}

// Every note is written as the sheet writes it: on the letter of its chord degree, else by the
// key; with an accidental exactly where the sheet shows a sign (not for the key's own flats and
// sharps, nor again in the bar on the same step, nor on a note tied on). Worked out by hand.
TEST(MusicXmlExportNotes, NotesSpelledAndSignedAsTheSheetWritesThem)
{
    // Works on its own copy of the note. -1, 0 and 1 ask for a flat, a natural and a sharp, and 0
    // is a real request, different from a note with no forced sign.
    const auto forced = [](Note n, int acc) {
        n.forcedAcc = acc;
        return n;
    };
    // Unlike the notes, chords are given as text, so these tests also depend on how the exporter
    // reads a symbol such as "G7(b9,#11)".
    const auto chord = [](double start, double length, const char* text) {
        return ChordBar{.startBeat = start, .lengthBeats = length, .chord = QString::fromUtf8(text)};
    };
    struct Case {
        const char* name;
        int sharps;
        int flats;
        AccidentalDisplayMode display;
        std::vector<ChordBar> chords;
        std::vector<Note> notes;
        QString written;
    };
    // The octave number belongs to the letter, not to the sounding key. Pitch 69 as B double flat
    // is 12 * (4 + 1) + 11 - 2, so it is written in octave 4, and pitch 72 as B sharp is 60 + 11 +
    // 1, also octave 4, although 72 as a C would be in octave 5. In the key-based cases a sign
    // holds until the end of the bar; the chord-based case expects B flat to show its flat twice
    // in a row.
    const Case cases[] = {
        {"F sharp under D7 in B flat major; B flat and E flat are the key's",
         0, 2, AccidentalDisplayMode::keyBased, {chord(0, 4, "D7")},
         {pitched(0, 1, 66), pitched(1, 1, 70), pitched(2, 1, 63), pitched(3, 1, 66)},
         QStringLiteral("F#4:24/quarter acc-sharp | Bb4:24/quarter | Eb4:24/quarter | F#4:24/quarter")},
        {"D flat, D, E flat, E in B flat major: a flat, then naturals where the key or the flat says otherwise",
         0, 2, AccidentalDisplayMode::keyBased, {chord(0, 4, "Bb")},
         {pitched(0, 0.25, 61), pitched(0.25, 0.25, 62), pitched(0.5, 0.25, 63), pitched(0.75, 0.25, 64),
          pitched(1, 3, 65)},
         QStringLiteral("Db4:6/16th acc-flat | D4:6/16th acc-natural | Eb4:6/16th | E4:6/16th acc-natural | F4:72/half.")},
        {"G7(b9,#11) in B flat major: its third, sharp eleventh and flat ninth on their letters",
         0, 2, AccidentalDisplayMode::keyBased, {chord(0, 4, "G7(b9,#11)")},
         {pitched(0, 1, 71), pitched(1, 1, 73), pitched(2, 1, 68), pitched(3, 1, 67)},
         QStringLiteral("B4:24/quarter acc-natural | C#5:24/quarter acc-sharp | Ab4:24/quarter acc-flat | G4:24/quarter")},
        {"Cdim7: its seventh A written as B double flat",
         0, 0, AccidentalDisplayMode::keyBased, {chord(0, 4, "Cdim7")},
         {pitched(0, 1, 60), pitched(1, 1, 63), pitched(2, 1, 66), pitched(3, 1, 69)},
         QStringLiteral("C4:24/quarter | Eb4:24/quarter acc-flat | Gb4:24/quarter acc-flat | Bbb4:24/quarter acc-flat-flat")},
        {"no chord in C major: a sharp holds to the end of the bar, a natural cancels it",
         0, 0, AccidentalDisplayMode::keyBased, {},
         {pitched(0, 1, 61), pitched(1, 1, 61), pitched(2, 1, 60), pitched(3, 1, 61)},
         QStringLiteral("C#4:24/quarter acc-sharp | C#4:24/quarter | C4:24/quarter acc-natural | C#4:24/quarter acc-sharp")},
        {"forced accidentals in G major write the natural they alter",
         1, 0, AccidentalDisplayMode::keyBased, {},
         {forced(pitched(0, 1, 61), -1), forced(pitched(1, 1, 65), 1), forced(pitched(2, 1, 65), 0),
          forced(pitched(3, 1, 72), 1)},
         QStringLiteral("Db4:24/quarter acc-flat | E#4:24/quarter acc-sharp | F4:24/quarter acc-natural | B#4:24/quarter acc-sharp")},
        {"a forced natural the key already gives shows no sign",
         0, 0, AccidentalDisplayMode::keyBased, {},
         {forced(pitched(0, 4, 60), 0)},
         QStringLiteral("C4:96/whole")},
        {"chord by chord: every black key shows its sign",
         0, 2, AccidentalDisplayMode::chordBased, {chord(0, 4, "Bb")},
         {pitched(0, 1, 70), pitched(1, 1, 70), pitched(2, 1, 63), pitched(3, 1, 61)},
         QStringLiteral("Bb4:24/quarter acc-flat | Bb4:24/quarter acc-flat | Eb4:24/quarter acc-flat | Db4:24/quarter acc-flat")},
        // C sharp under A7, cut into tied pieces; then tied on into beat 3 under Db, where it would
        // be D flat: written on as C sharp, without a sign.
        {"notes tied on are written as their start, without a sign",
         0, 0, AccidentalDisplayMode::keyBased, {chord(0, 3, "A7"), chord(3, 1, "Db")},
         {pitched(0, 1.25, 61), pitched(1.25, 0.75, 62), pitched(2, 1, 61, BowToNext::tie), pitched(3, 1, 61)},
         QStringLiteral("C#4:24/quarter tie-start acc-sharp | C#4:6/16th tie-stop | D4:18/eighth. | "
                        "C#4:24/quarter tie-start | C#4:24/quarter tie-stop")},
        {"a pitch beyond the staff keeps the key's spelling",
         0, 0, AccidentalDisplayMode::keyBased, {},
         {pitched(0, 4, 127)},
         QStringLiteral("G9:96/whole")},
    };
    for (const Case& c : cases) {
        // Adds the case name to each failure reported in this pass of the loop, since the
        // expectations below sit on the same lines for all cases.
        SCOPED_TRACE(c.name);
        Song s = songOf({barOf(c.notes, c.chords)});
        s.keySigSharps = c.sharps;
        s.keySigFlats = c.flats;
        // Encodes directly because Exported uses the default display mode, and the display mode is
        // one of the things varied here.
        const QByteArray text = MusicXmlExport::encode(s, c.display);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_buffer(text.constData(), static_cast<size_t>(text.size())));
        EXPECT_EQ(notesOf(doc.select_node("/score-partwise/part/measure").node()), c.written);
    }
}

// A note tied over the barline into the next bar is written there as its start, on its letter
// with its alteration, and without an accidental of its own, whatever the chord of the new bar
// would make of the pitch; a later note of the bar is spelled by its own chord again. Worked out
// by hand, bar by bar.
TEST(MusicXmlExportNotes, ANoteTiedOverTheBarlineIsWrittenAsItsStart)
{
    const auto forced = [](Note n, int acc) {
        n.forcedAcc = acc;
        return n;
    };
    // One chord that lasts the whole bar, so the spelling changes only at the barline.
    const auto chord = [](const char* text) {
        return std::vector<ChordBar>{ChordBar{.startBeat = 0, .lengthBeats = 4, .chord = QString::fromUtf8(text)}};
    };
    // Shortens the table. In each case the tie sits on the last note of a bar and has to carry the
    // spelling into a bar with another chord.
    const BowToNext tie = BowToNext::tie;
    struct Case {
        const char* name;
        int sharps;
        int flats;
        AccidentalDisplayMode display;
        std::vector<BarPtr> bars;
        QStringList written;  // by measure
    };
    // The second bar often repeats the pitch after the tied note to show where the carried
    // spelling stops. In the second case 66 is written G flat while tied, then F sharp with a sign
    // of its own, because the letter has changed; in the third, 68 goes from G sharp to A flat in
    // the same way.
    const Case cases[] = {
        {"F sharp under D7 tied into Gm in B flat major, where G flat would be written",
         0, 2, AccidentalDisplayMode::keyBased,
         {barOf({pitched(0, 2, 62), pitched(2, 2, 66, tie)}, chord("D7")),
          barOf({pitched(0, 2, 66), pitched(2, 2, 67)}, chord("Gm"))},
         {QStringLiteral("D4:48/half | F#4:48/half tie-start acc-sharp"),
          QStringLiteral("F#4:48/half tie-stop | G4:48/half")}},
        {"G flat under Ebm7 tied into D7; the F sharp after it under D7 shows its sharp",
         0, 2, AccidentalDisplayMode::keyBased,
         {barOf({pitched(0, 2, 63), pitched(2, 2, 66, tie)}, chord("Ebm7")),
          barOf({pitched(0, 1, 66), pitched(1, 1, 66), pitched(2, 2, 69)}, chord("D7"))},
         {QStringLiteral("Eb4:48/half | Gb4:48/half tie-start acc-flat"),
          QStringLiteral("Gb4:24/quarter tie-stop | F#4:24/quarter acc-sharp | A4:48/half")}},
        {"E major: the key's G sharp tied into Fm, whose A flat comes after it",
         4, 0, AccidentalDisplayMode::keyBased,
         {barOf({pitched(0, 2, 64), pitched(2, 2, 68, tie)}, chord("E")),
          barOf({pitched(0, 2, 68), pitched(2, 2, 68)}, chord("Fm"))},
         {QStringLiteral("E4:48/half | G#4:48/half tie-start"),
          QStringLiteral("G#4:48/half tie-stop | Ab4:48/half acc-flat")}},
        {"chord by chord: D flat under Db tied into A7, then its C sharp",
         0, 0, AccidentalDisplayMode::chordBased,
         {barOf({pitched(0, 2, 65), pitched(2, 2, 61, tie)}, chord("Db")),
          barOf({pitched(0, 2, 61), pitched(2, 2, 61)}, chord("A7"))},
         {QStringLiteral("F4:48/half | Db4:48/half tie-start acc-flat"),
          QStringLiteral("Db4:48/half tie-stop | C#4:48/half acc-sharp")}},
        {"a forced sharp tied into Cm keeps its D sharp",
         0, 0, AccidentalDisplayMode::keyBased,
         {barOf({pitched(0, 2, 60), forced(pitched(2, 2, 63, tie), 1)}),
          barOf({pitched(0, 2, 63), pitched(2, 2, 67)}, chord("Cm"))},
         {QStringLiteral("C4:48/half | D#4:48/half tie-start acc-sharp"),
          QStringLiteral("D#4:48/half tie-stop | G4:48/half")}},
        {"a run of ties over two barlines: every bar writes the F sharp it began as",
         0, 2, AccidentalDisplayMode::keyBased,
         {barOf({pitched(0, 2, 62), pitched(2, 2, 66, tie)}, chord("D7")),
          barOf({pitched(0, 4, 66, tie)}, chord("Gm")),
          barOf({pitched(0, 2, 66), pitched(2, 2, 70)}, chord("Ebmaj7"))},
         {QStringLiteral("D4:48/half | F#4:48/half tie-start acc-sharp"),
          QStringLiteral("F#4:96/whole tie-stop tie-start"),
          QStringLiteral("F#4:48/half tie-stop | Bb4:48/half")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Song s = songOf(c.bars);
        s.keySigSharps = c.sharps;
        s.keySigFlats = c.flats;
        const QByteArray text = MusicXmlExport::encode(s, c.display);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_buffer(text.constData(), static_cast<size_t>(text.size())));
        // Comparing whole lists also checks the number of measures, so an extra or a missing one
        // fails as well.
        QStringList written;
        for (const pugi::xpath_node& m : doc.select_nodes("/score-partwise/part/measure"))
            written << notesOf(m.node());
        EXPECT_EQ(written, c.written);
    }
}

// A melody in B flat major with forced accidentals (E natural, A flat, F sharp, C sharp, B natural,
// G flat) and chords outside the key, moved as the Transposition menu moves it.
Song transposableTune()
{
    // The forced sign fixes the letter: 76 with 0 is E natural, 68 with -1 is A flat, 78 with 1 is
    // F sharp.
    const auto forced = [](Note n, int acc) {
        n.forcedAcc = acc;
        return n;
    };
    const auto chord = [](const char* text) {
        return std::vector<ChordBar>{ChordBar{.startBeat = 0, .lengthBeats = 4, .chord = QString::fromUtf8(text)}};
    };
    // Each note is one beat long and starts on a beat, so each is written as exactly one note. The
    // test over all keys counts on this when it pairs written notes with pitches by position; a
    // length that has to be split, or a rest, would break that pairing.
    Song s = songOf({
        barOf({pitched(0, 1, 72), forced(pitched(1, 1, 76), 0), forced(pitched(2, 1, 68), -1), pitched(3, 1, 67)},
              chord("C7")),
        barOf({forced(pitched(0, 1, 78), 1), forced(pitched(1, 1, 73), 1), pitched(2, 1, 74), pitched(3, 1, 69)},
              chord("D")),
        barOf({pitched(0, 1, 67), forced(pitched(1, 1, 71), 0), pitched(2, 1, 74), pitched(3, 1, 77)}, chord("G7")),
        barOf({pitched(0, 1, 73), pitched(1, 1, 65), forced(pitched(2, 1, 66), -1), pitched(3, 1, 68)}, chord("Db7")),
    });
    // Both the count of flats and the name are set, since the signs come from the first and the
    // mode from the second. B-Dur is the German name of B flat major.
    s.keySigFlats = 2;
    s.keyName = QStringLiteral("B-Dur");
    return s;
}

// Moved up a tone to C major, written as the sheet writes it: a forced sign moved with its note (E
// natural is F sharp now, A flat B flat, F sharp G sharp), an accidental wherever the sheet shows a
// sign. Worked out by hand.
TEST(MusicXmlExportNotes, ATransposedMelodyIsWrittenWithItsSignsMoved)
{
    // The moved song is a temporary that lives through the constructor call, which is long enough
    // because encoding is finished there.
    const Exported e(*verschoben(std::make_shared<const Song>(transposableTune()), 2));
    EXPECT_EQ(notesOf(e.measure(0)),
              QStringLiteral("D5:24/quarter | F#5:24/quarter acc-sharp | Bb4:24/quarter acc-flat | A4:24/quarter"));
    // The forced sharps stay sharps after the move: 78 becomes 80, written G sharp, and 73 becomes
    // 75, written D sharp.
    EXPECT_EQ(notesOf(e.measure(1)),
              QStringLiteral("G#5:24/quarter acc-sharp | D#5:24/quarter acc-sharp | E5:24/quarter | B4:24/quarter"));
    EXPECT_EQ(notesOf(e.measure(2)),
              QStringLiteral("A4:24/quarter | C#5:24/quarter acc-sharp | E5:24/quarter | G5:24/quarter"));
    // Here 73 also becomes 75 but is written E flat. It has no forced sign and is the root of Db7,
    // so its letter follows the chord.
    EXPECT_EQ(notesOf(e.measure(3)),
              QStringLiteral("Eb5:24/quarter acc-flat | G4:24/quarter | Ab4:24/quarter acc-flat | Bb4:24/quarter acc-flat"));
}

// The same melody moved by every step: every note's step, alter and octave is the pitch it plays, and
// what a reader takes from its accidental, the accidentals before it in the measure on the same step
// and octave, and the key is that alter.
TEST(MusicXmlExportNotes, ATransposedMelodyIsWrittenAtThePitchesItPlaysInEveryKey)
{
    // The original is shared and const, so each step starts again from the same tune and not from
    // the result of the step before.
    const SongPtr tune = std::make_shared<const Song>(transposableTune());
    // Semitones above C for each letter, used to turn a written note back into a MIDI pitch.
    const std::map<std::string, int> letters{{"C", 0}, {"D", 2}, {"E", 4}, {"F", 5}, {"G", 7}, {"A", 9}, {"B", 11}};
    const std::map<std::string, int> accidentals{
        {"flat-flat", -2}, {"flat", -1}, {"natural", 0}, {"sharp", 1}, {"double-sharp", 2}};
    // Sharps enter a key signature in this order, so a step is sharp when its position is below
    // the number of sharps. With three sharps G, at position 2, is raised, and D, at position 3,
    // is not.
    const std::string sharpOrder = "FCGDAEB";
    // The same for flats. With no signs the comparison is against 0, no position is below it, and
    // the step is natural.
    const std::string flatOrder = "BEADGCF";
    // Eleven steps down to eleven up, with 0 in between as the tune unmoved.
    for (int n = -11; n <= 11; ++n) {
        const SongPtr moved = verschoben(tune, n);
        const Exported e(*moved);
        const int fifths = e.measure(0).child("attributes").child("key").child("fifths").text().as_int();
        // The pitches are taken from the moved song itself, so the file is checked against what is
        // played and not against another result of the exporter.
        std::vector<int> plays;
        for (const auto& bar : moved->bars)
            for (const Note& note : bar->notes)
                plays.push_back(*note.pitchMidi);
        // Runs on across the measures and is not reset at a barline, matching the flat list of
        // pitches.
        size_t at = 0;
        for (const pugi::xml_node& measure : e.measures()) {
            // Built anew for each measure, because an accidental lapses at the barline. The key
            // joins step and octave, so a sharp on F5 says nothing about F4.
            std::map<std::string, int> inForce;
            for (pugi::xml_node note = measure.child("note"); note; note = note.next_sibling("note")) {
                const pugi::xml_node pitch = note.child("pitch");
                const std::string step = pitch.child("step").text().get();
                const std::string octave = pitch.child("octave").text().get();
                const int alter = pitch.child("alter").text().as_int();
                // Reads the note as a player would: its own accidental first, which also takes
                // effect for the rest of the measure, then one still in force, and only then the
                // key signature. An accidental name outside the table throws and so fails the
                // test.
                int read = 0;
                if (note.child("accidental"))
                    read = inForce[step + octave] = accidentals.at(note.child("accidental").text().get());
                else if (inForce.count(step + octave))
                    read = inForce[step + octave];
                else if (fifths > 0)
                    read = sharpOrder.find(step) < size_t(fifths) ? 1 : 0;
                else
                    read = flatOrder.find(step) < size_t(-fifths) ? -1 : 0;
                // Names the transposition and the note, counted from 1, since the same lines run
                // for every key.
                const std::string where = "up " + std::to_string(n) + ", note " + std::to_string(at + 1);
                EXPECT_EQ(read, alter) << where << ": " << step << octave << " alter " << alter;
                // Guards the index used in the next check; a surplus written note would otherwise
                // read past the end of the list.
                ASSERT_LT(at, plays.size()) << where;
                // MIDI counts C4 as 60, hence the octave plus one. F sharp in octave 5 gives 12 *
                // 6 + 5 + 1 = 78.
                EXPECT_EQ(12 * (pitch.child("octave").text().as_int() + 1) + letters.at(step) + alter, plays[at]) << where;
                ++at;
            }
        }
        // Catches notes left out at the end, which the loop above cannot see.
        EXPECT_EQ(at, plays.size()) << "up " << n;
    }
}

// A bar with chords and no notes gets one slash note per chord, as long as the chord, while "N.C."
// gives a rest.
TEST(MusicXmlExportNotes, SlashNotesLyricsAndRepeatedBars)
{
    Bar chords;
    chords.chordBars = {ChordBar{.startBeat = 0, .lengthBeats = 2, .chord = QStringLiteral("C")},
                        ChordBar{.startBeat = 2, .lengthBeats = 2, .chord = QStringLiteral("N.C.")}};
    // The first entry here is verse 2, because verse 1 has its own field in the bar. The spaces
    // are collapsed as they are in the title.
    chords.moreVerses = {QStringLiteral(" two  words ")};
    Bar repeat;
    // The repeated bar is written out with the chords of the bar before it, but without the lyric:
    // the expected words for the second measure have none.
    repeat.repeatPrevBar = true;
    Bar restsOnly;
    restsOnly.notes = {Note{.startBeat = 0, .lengthBeats = 4, .isRest = true}};
    // A lyric needs a sounding note to hang on, and this bar has only a rest, so the text must not
    // appear in the output.
    restsOnly.lyrics = QStringLiteral("lost");
    Bar whole;
    whole.chordBars = {ChordBar{.startBeat = 0, .lengthBeats = 4, .chord = QStringLiteral("F")}};
    const Exported e(songOf({std::make_shared<const Bar>(chords), std::make_shared<const Bar>(repeat),
                             std::make_shared<const Bar>(restsOnly), std::make_shared<const Bar>(whole)}));
    EXPECT_EQ(notesOf(e.measure(0)), QStringLiteral("B4:48/half head-slash lyric2-two words | r:48/half"));
    EXPECT_EQ(notesOf(e.measure(1)), QStringLiteral("B4:48/half head-slash | r:48/half"));
    // "N.C." counts as a harmony too, so there are two although only one slash is written.
    EXPECT_EQ(e.measure(1).select_nodes("harmony").size(), 2u);
    // The second chord enters on the third beat, 2 * 24 = 48 divisions into the measure. A chord
    // on the first beat gets no offset element, as the last check shows.
    EXPECT_EQ(t(e.measure(1).select_node("harmony[2]/offset").node()), QStringLiteral("48"));
    EXPECT_EQ(notesOf(e.measure(2)), QStringLiteral("r:96/whole"));
    EXPECT_EQ(notesOf(e.measure(3)), QStringLiteral("B4:96/whole head-slash"));
    EXPECT_FALSE(e.measure(3).child("harmony").child("offset"));
}

// A slash stands on the middle line of its staff, on the note the key signature gives that line, so
// that a reader draws no sign on it in any key: B in the treble clef (flat in every flat key, sharp
// only with seven sharps), D in the bass clef (flat from four flats, sharp from four sharps). Worked
// out from the order of the signs, B E A D G C F and F C G D A E B.
TEST(MusicXmlExportNotes, SlashesStandOnTheKeysOwnNoteOfTheMiddleLine)
{
    struct Case {
        const char* key;
        Clef clef;
        int sharps;
        int flats;
        const char* slash;
    };
    // In the violin clef B is the first flat and the last sharp, so one flat changes the slash but
    // six sharps do not. In the bass clef D is fourth in both orders, which is why the cases stand
    // on either side of that limit: three signs and four.
    const Case cases[] = {
        {"C major", Clef::violin, 0, 0, "B4"},   {"F major", Clef::violin, 0, 1, "Bb4"},
        {"B flat major", Clef::violin, 0, 2, "Bb4"}, {"C flat major", Clef::violin, 0, 7, "Bb4"},
        {"D major", Clef::violin, 2, 0, "B4"},   {"F sharp major", Clef::violin, 6, 0, "B4"},
        {"C sharp major", Clef::violin, 7, 0, "B#4"}, {"E flat major", Clef::bass, 0, 3, "D3"},
        {"A flat major", Clef::bass, 0, 4, "Db3"}, {"A major", Clef::bass, 3, 0, "D3"},
        {"E major", Clef::bass, 4, 0, "D#3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Bar chords;
        // Two chords of two beats give two slashes of 48 divisions, so the expected line repeats
        // the same slash.
        chords.chordBars = {ChordBar{.startBeat = 0, .lengthBeats = 2, .chord = QStringLiteral("Bb7")},
                            ChordBar{.startBeat = 2, .lengthBeats = 2, .chord = QStringLiteral("F#m")}};
        Song s = songOf({std::make_shared<const Bar>(chords)});
        s.clef = c.clef;
        s.keySigSharps = c.sharps;
        s.keySigFlats = c.flats;
        const QString slash = QString::fromUtf8(c.slash);
        // No accidental: the chords' own roots do not spell the slash.
        EXPECT_EQ(notesOf(Exported(s).measure(0)),
                  slash + QStringLiteral(":48/half head-slash | ") + slash + QStringLiteral(":48/half head-slash"));
    }
}

TEST(MusicXmlExportForm, RepeatsEndingsAndMarks)
{
    // Each token between spaces is one bar, counted from 0, and a plus sign joins several marks on
    // the same bar. The plain dots are bars without marks, which is why the jump table below skips
    // 7 and 9.
    const Song s = formSong("|:+L=Intro rs S+C :|+F L=A+TC DC DSC . DCF . DS DCC DSF",
                            {pairOf({ending(4, 4, {1}), ending(5, 5, {2})})});
    const Exported e(s);
    // Flattens the barlines of a measure in file order: location, then style, ending and repeat as
    // far as they are present. A measure without a barline element gives an empty string.
    const auto barlines = [&e](int m) {
        QStringList parts;
        for (pugi::xml_node b = e.measure(m).child("barline"); b; b = b.next_sibling("barline")) {
            QString w = QString::fromUtf8(b.attribute("location").value());
            if (b.child("bar-style"))
                w += u' ' + t(b.child("bar-style"));
            if (pugi::xml_node en = b.child("ending"))
                w += QStringLiteral(" ending%1-%2").arg(QString::fromUtf8(en.attribute("number").value()),
                                                        QString::fromUtf8(en.attribute("type").value()));
            if (b.child("repeat"))
                w += QStringLiteral(" ") + QString::fromUtf8(b.child("repeat").attribute("direction").value());
            parts << w;
        }
        return parts.join(QStringLiteral(" | "));
    };
    EXPECT_EQ(barlines(0), QStringLiteral("left heavy-light forward"));
    EXPECT_EQ(barlines(1), QString());  // its repeatStart is the next bar's forward repeat
    EXPECT_EQ(barlines(2), QStringLiteral("left heavy-light forward"));
    EXPECT_EQ(barlines(3), QStringLiteral("right light-heavy backward"));
    // The first ending closes with "stop", while the last one closes with "discontinue".
    EXPECT_EQ(barlines(4), QStringLiteral("left ending1-start | right ending1-stop"));
    EXPECT_EQ(barlines(5), QStringLiteral("left ending2-start | right ending2-discontinue"));
    EXPECT_EQ(t(e.measure(0).select_node("direction/direction-type/rehearsal").node()), QStringLiteral("Intro"));
    EXPECT_TRUE(e.measure(2).select_node("direction/direction-type/segno"));
    // This measure holds both a segno and a coda, so the path picks the direction by its sound
    // attribute. The value is the name the D.S. jumps below refer to, and the two have to match.
    EXPECT_STREQ(e.measure(2).select_node("direction[sound/@segno]/sound").node().attribute("segno").value(), "1");
    EXPECT_TRUE(e.measure(2).select_node("direction/direction-type/coda"));
    EXPECT_EQ(t(e.measure(3).select_node("direction/direction-type/words").node()), QStringLiteral("Fine"));
    EXPECT_STREQ(e.measure(3).select_node("direction/sound").node().attribute("fine").value(), "yes");
    // The words carry the full instruction, while the sound attribute gives only the kind of jump:
    // D.C., D.C. al Fine and D.C. al Coda all say "dacapo". A jump to a sign names that sign, a da
    // capo just says yes.
    const std::tuple<int, const char*, const char*, const char*> jumps[] = {
        {4, "To Coda", "tocoda", "1"},      {5, "D.C.", "dacapo", "yes"},     {6, "D.S. al Coda", "dalsegno", "1"},
        {8, "D.C. al Fine", "dacapo", "yes"}, {10, "D.S.", "dalsegno", "1"}, {11, "D.C. al Coda", "dacapo", "yes"},
        {12, "D.S. al Fine", "dalsegno", "1"},
    };
    for (const auto& [m, words, attribute, value] : jumps) {
        // The filter on words matters for bar 4, which also carries the label A: a rehearsal mark
        // sits in a direction of its own and must not be taken for the jump.
        const pugi::xml_node d = e.measure(m).select_node("direction[direction-type/words]").node();
        EXPECT_EQ(t(d.child("direction-type").child("words")), QString::fromUtf8(words)) << m;
        EXPECT_STREQ(d.child("sound").attribute(attribute).value(), value) << m;
        EXPECT_STREQ(d.attribute("placement").value(), "below") << m;
    }
}

TEST(MusicXmlExportForm, HiddenBarsKeepNumbersAndVoltaMarks)
{
    // Ending 1 over bars 1–2 whose first bar is hidden, ending 2 over bars 3–4 whose last bar is hidden.
    const Song s = formSong(". H . . H .", {pairOf({ending(1, 2, {1}), ending(3, 4, {2})})});
    const Exported e(s);
    ASSERT_EQ(e.measures().size(), 4u);
    // Numbers run over the written measures without gaps, so bar 5 of the song is measure 4 in the
    // file.
    for (int m = 0; m < 4; ++m)
        EXPECT_EQ(QString::fromUtf8(e.measure(m).attribute("number").value()), QString::number(m + 1));
    EXPECT_STREQ(e.measure(1).select_node("barline[@location='left']/ending").node().attribute("type").value(), "start");
    EXPECT_STREQ(e.measure(1).select_node("barline[@location='right']/ending").node().attribute("type").value(), "stop");
    EXPECT_STREQ(e.measure(2).select_node("barline[@location='left']/ending").node().attribute("type").value(), "start");
    EXPECT_STREQ(e.measure(2).select_node("barline[@location='right']/ending").node().attribute("type").value(),
                 "discontinue");
    // Read back, the endings are there on the written bars.
    const Song back = MusicXmlImport::decode(QString::fromUtf8(e.text));
    // An assertion and not an expectation, because the next lines index into the list.
    ASSERT_EQ(back.voltaPairs.size(), 1u);
    // The song read back holds only the written bars, so the endings sit on 1 and 2 there, not on
    // 1-2 and 3-4 as in the song that was exported.
    EXPECT_EQ(back.voltaPairs[0].endings[0].firstBar, 1);
    EXPECT_EQ(back.voltaPairs[0].endings[0].lastBar, 1);
    EXPECT_EQ(back.voltaPairs[0].endings[1].firstBar, 2);
    EXPECT_EQ(back.voltaPairs[0].endings[1].lastBar, 2);
}

TEST(MusicXmlExportForm, TimeChangesAndMultiBarRests)
{
    // Bars 1 to 4 are in 3/4, and the rest over three bars covers bars 2 to 4. Those bars are
    // still written as measures of their own, with the count only on the first.
    const Exported e(formSong(". ts3/4 M3 . . ts4/4"));
    EXPECT_FALSE(e.measure(0).child("attributes").child("measure-style"));
    EXPECT_EQ(t(e.measure(1).select_node("attributes/time/beats").node()), QStringLiteral("3"));
    EXPECT_EQ(t(e.measure(2).select_node("attributes/measure-style/multiple-rest").node()), QStringLiteral("3"));
    // The meter was already given one measure earlier, so attributes written for the rest mark do
    // not repeat it.
    EXPECT_FALSE(e.measure(2).child("attributes").child("time"));
    EXPECT_FALSE(e.measure(3).child("attributes"));
    // The change to 3/4 stays in effect without being written again: 3 * 24 = 72.
    EXPECT_EQ(durationSum(e.measure(3)), 72);
    EXPECT_EQ(t(e.measure(5).select_node("attributes/time/beats").node()), QStringLiteral("4"));
}

}  // namespace musicxml_export_test
