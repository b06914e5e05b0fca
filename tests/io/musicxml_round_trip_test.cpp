// Songs written as MusicXML and read back, and every written file checked against the MusicXML 4.0
// schema with xmllint (Debian's libxml2-utils, installed by scripts/setup.sh).

#include "io/musicxml_export.h"
#include "io/musicxml_file.h"
#include "io/musicxml_import.h"
#include "io/musicxml_spelling.h"

#include "model/example_songs.h"
#include "support/chord_vocabulary.h"
#include "support/outside_tool.h"
#include "support/qstring_printer.h"
#include "support/song_form_builder.h"

#include <pugixml.hpp>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

namespace musicxml_round_trip_test {

namespace {

QString dataPath(const QString& relative)
{
    return QDir(qEnvironmentVariable("VARNEL_TEST_DATA_DIR")).filePath(relative);
}

Song leadSheetFixture() { return MusicXmlImport::decode(musicXmlTextLesen(dataPath(QStringLiteral("musicxml/lead_sheet.musicxml")))); }

// How the notes are told: with the written accidental they store, or with the name the sheet
// writes them by (such as F#4), whichever accidental gives it.
enum class Told { asStored, asDrawn };

// A note's place, length and pitch, its written accidental (# b n) or its name on the sheet, and its
// tie and tuplet place.
QString noteText(const Note& n, const std::optional<WrittenPitch>& drawn)
{
    QString written;
    if (drawn) {
        const int alter = drawn->pitch.alter;
        written = QStringLiteral(" ") + QLatin1Char(drawn->pitch.step) +
                  (alter > 0 ? QString(alter, u'#') : QString(-alter, u'b')) + QString::number(drawn->pitch.octave);
    } else if (n.forcedAcc) {
        written = *n.forcedAcc > 0 ? QStringLiteral("#") : *n.forcedAcc < 0 ? QStringLiteral("b") : QStringLiteral("n");
    }
    return QStringLiteral("%1+%2:%3%4%5%6")
        .arg(n.startBeat, 0, 'f', 6)
        .arg(n.lengthBeats, 0, 'f', 6)
        .arg(n.pitchMidi ? QString::number(*n.pitchMidi) : QStringLiteral("-"))
        .arg(written)
        .arg(n.bowToNext == BowToNext::tie ? QStringLiteral("~") : QString())
        .arg(n.tupletIndex ? QStringLiteral("/%1").arg(*n.tupletIndex) : QString());
}

// What a lead sheet is, bar by bar, in words: chords, the pitched melody (rests are what the gaps
// between notes become), lyrics and every mark of the song's form.
QStringList describe(const Song& s, Told told = Told::asStored)
{
    QStringList lines;
    lines << QStringLiteral("%1 | %2 | %3 bpm | %4/%5 | #%6 b%7 %8 | %9")
                 .arg(s.title, s.composer)
                 .arg(s.tempoBpm)
                 .arg(s.timeSigNumerator)
                 .arg(s.timeSigDenominator)
                 .arg(s.keySigSharps)
                 .arg(s.keySigFlats)
                 .arg(s.keyName, valueName(s.clef));
    for (size_t i = 0; i < s.bars.size(); ++i) {
        const Bar& b = *s.bars[i];
        QStringList parts;
        for (const ChordBar& c : b.chordBars)
            parts << QStringLiteral("%1@%2+%3").arg(c.chord).arg(c.startBeat).arg(c.lengthBeats);
        std::vector<Note> notes = b.notes;
        std::stable_sort(notes.begin(), notes.end(), [](const Note& x, const Note& y) { return x.startBeat < y.startBeat; });
        const std::vector<std::optional<WrittenPitch>> drawn =
            writtenPitches(notes, b.chordBars, StaffSpelling{.keySharps = s.keySigSharps, .keyFlats = s.keySigFlats});
        for (size_t k = 0; k < notes.size(); ++k) {
            if (!notes[k].isRest && notes[k].pitchMidi)
                parts << noteText(notes[k], told == Told::asDrawn ? drawn[k] : std::nullopt);
        }
        parts << QStringLiteral("lyrics=") + QStringList{b.lyrics}.join(QString()) + u'/' +
                     QStringList(b.moreVerses.begin(), b.moreVerses.end()).join(u'/');
        parts << QStringLiteral("end=") + valueName(b.endBarline);
        if (b.leadingRepeat)
            parts << QStringLiteral("|:");
        if (b.segnoMarker)
            parts << QStringLiteral("segno");
        if (b.codaMarker)
            parts << QStringLiteral("coda");
        if (b.fineMarker)
            parts << QStringLiteral("fine");
        if (b.jumpInstruction)
            parts << valueName(*b.jumpInstruction);
        if (b.sectionLabel)
            parts << QStringLiteral("label=") + *b.sectionLabel;
        if (b.hasTimeSigChange())
            parts << QStringLiteral("time=%1/%2").arg(*b.timeSigNum).arg(*b.timeSigDen);
        if (b.multiRestCount)
            parts << QStringLiteral("rest×%1").arg(*b.multiRestCount);
        lines << QString::number(i) + QStringLiteral(": ") + parts.join(u' ');
    }
    for (const VoltaPair& p : s.voltaPairs) {
        QStringList endings;
        for (const VoltaEnding& e : p.endings) {
            QStringList passes;
            for (int n : e.passes)
                passes << QString::number(n);
            endings << QStringLiteral("%1-%2[%3]").arg(e.firstBar).arg(e.lastBar).arg(passes.join(u','));
        }
        lines << QStringLiteral("volta ") + endings.join(u' ');
    }
    return lines;
}

// A chart of chords over slashes, two to a bar, in the key and clef given.
Song slashChart(const QString& keyName, int sharps, int flats, Clef clef = Clef::violin)
{
    Song chart;
    chart.title = QStringLiteral("Slashes in ") + keyName;
    chart.keyName = keyName;
    chart.keySigSharps = sharps;
    chart.keySigFlats = flats;
    chart.clef = clef;
    const char* chords[] = {"Bb", "G7", "Cm7", "F#7", "Ebmaj7", "Ab7", "Dm7", "Db"};
    for (int b = 0; b < 4; ++b) {
        Bar bar;
        bar.chordBars = {ChordBar{.startBeat = 0, .lengthBeats = 2, .chord = QString::fromUtf8(chords[2 * b])},
                         ChordBar{.startBeat = 2, .lengthBeats = 2, .chord = QString::fromUtf8(chords[2 * b + 1])}};
        chart.bars.push_back(std::make_shared<const Bar>(bar));
    }
    return chart;
}

// A waltz in C minor: its leading tone B natural under G7.
Song minorSong()
{
    const auto bar = [](const char* chord, std::vector<int> pitches) {
        Bar b;
        b.chordBars = {ChordBar{.startBeat = 0, .lengthBeats = 3, .chord = QString::fromUtf8(chord)}};
        for (size_t k = 0; k < pitches.size(); ++k)
            b.notes.push_back(Note{.startBeat = double(k), .lengthBeats = 1, .pitchMidi = pitches[k]});
        return std::make_shared<const Bar>(b);
    };
    Song waltz;
    waltz.title = QStringLiteral("Night Waltz");
    waltz.keyName = QStringLiteral("c-Moll");
    waltz.keySigFlats = 3;
    waltz.timeSigNumerator = 3;
    waltz.bars = {bar("Cm", {72, 75, 79}), bar("G7", {71, 74, 77}), bar("Fm", {68, 65, 68}), bar("Cm", {72, 67, 60})};
    return waltz;
}

// Songs that use what the export writes: every example, the lead-sheet fixture, and songs of the
// form marks, triplets and "no chord", a minor key and slash charts.
std::vector<std::pair<QString, Song>> roundTripSongs()
{
    std::vector<std::pair<QString, Song>> songs;
    for (const ExampleSong& e : exampleSongs())
        songs.emplace_back(e.assetPath, loadExampleSong(e));
    songs.emplace_back(QStringLiteral("lead sheet fixture"), leadSheetFixture());
    // Songs read from a pickup, a metronome mark in another beat and a compound signature.
    for (const char* name : {"pickup_two_eighths", "pickup_one_quarter", "metronome_dotted_quarter", "metronome_half",
                             "time_three_plus_two_eighths"}) {
        const QString file = QStringLiteral("musicxml/%1.musicxml").arg(QLatin1String(name));
        songs.emplace_back(file, MusicXmlImport::decode(musicXmlTextLesen(dataPath(file))));
    }
    Song form = song_form_test::formSong("|:+L=Intro+c=C rs+c=Am7 S+c=Dm7 :|+c=G7 c=C+TC DC+c=F DSC . DCF+c=N.C. . DS DCC DSF "
                                         "F+c=Bb ts3/4 M2 . ts4/4+c=F7",
                                         {song_form_test::pairOf({song_form_test::ending(4, 4, {1}),
                                                                  song_form_test::ending(5, 5, {2})})});
    form.title = QStringLiteral("Form marks");
    songs.emplace_back(QStringLiteral("form marks"), form);
    // B flat major with chord tones the chords spell with sharps and a chord's double flat: written
    // as the sheet writes them, read back without a forced accidental.
    {
        const auto bar = [](const char* chord, std::vector<int> pitches) {
            Bar b;
            b.chordBars = {ChordBar{.startBeat = 0, .lengthBeats = 4, .chord = QString::fromUtf8(chord)}};
            for (size_t k = 0; k < pitches.size(); ++k)
                b.notes.push_back(Note{.startBeat = double(k), .lengthBeats = 1, .pitchMidi = pitches[k]});
            return std::make_shared<const Bar>(b);
        };
        Song sharps;
        sharps.title = QStringLiteral("Chord spellings");
        sharps.keySigFlats = 2;
        sharps.keyName = QStringLiteral("B-Dur");
        sharps.bars = {bar("D7", {66, 70, 63, 66}), bar("E7", {68, 71, 64, 62}), bar("A7", {73, 69, 64, 67}),
                       bar("Cdim7", {69, 66, 63, 60})};
        songs.emplace_back(QStringLiteral("chord spellings"), sharps);
    }
    // Notes tied over barlines into chords that spell them otherwise (F sharp under D7 into Gm and
    // on into Ebmaj7, G flat under Ebm7 into B7): written on as they began, read back as they were.
    {
        const auto bar = [](const char* chord, std::vector<Note> notes) {
            Bar b;
            b.chordBars = {ChordBar{.startBeat = 0, .lengthBeats = 4, .chord = QString::fromUtf8(chord)}};
            b.notes = std::move(notes);
            return std::make_shared<const Bar>(b);
        };
        const auto note = [](double start, double length, int pitch, BowToNext bow = BowToNext::none) {
            return Note{.startBeat = start, .lengthBeats = length, .pitchMidi = pitch, .bowToNext = bow};
        };
        const BowToNext tie = BowToNext::tie;
        Song tied;
        tied.title = QStringLiteral("Tied over");
        tied.keySigFlats = 2;
        tied.keyName = QStringLiteral("B-Dur");
        tied.bars = {bar("D7", {note(0, 2, 62), note(2, 2, 66, tie)}), bar("Gm", {note(0, 4, 66, tie)}),
                     bar("Ebmaj7", {note(0, 2, 66), note(2, 2, 70)}), bar("Ebm7", {note(0, 2, 63), note(2, 2, 66, tie)}),
                     bar("B7", {note(0, 1, 66), note(1, 1, 66), note(2, 2, 63)})};
        songs.emplace_back(QStringLiteral("tied over"), tied);
    }
    songs.emplace_back(QStringLiteral("minor key"), minorSong());
    songs.emplace_back(QStringLiteral("slashes in B flat"), slashChart(QStringLiteral("B-Dur"), 0, 2));
    songs.emplace_back(QStringLiteral("slashes in E major, bass clef"), slashChart(QStringLiteral("E-Dur"), 4, 0, Clef::bass));
    return songs;
}

// A song with volta endings as the sheet keeps it, and the form it is read back with.
struct EndingSong {
    const char* name;
    Song song;
    QString back;  // in the words of song_form_test::endingsInWords
};

// Songs of ours with endings as the sheet keeps them, a second ending closed by a double barline (or
// the song's final barline), a first ending by a repeat end that counts its passes; and one closed as
// an imported file may leave it.
std::vector<EndingSong> endingSongs()
{
    using song_form_test::ending;
    using song_form_test::formSong;
    using song_form_test::pairOf;
    return {
        {"one bar each", formSong("|: . :| || . . . .", {pairOf({ending(2, 2, {1}), ending(3, 3, {2})})}),
         QStringLiteral("0 |: | 2 repeatEnd×2 | 3 doubleBarline | group 2-2 [1], 3-3 [2]")},
        {"two bars each, the first ending on two passes",
         formSong("|: . . :|3 . || . .", {pairOf({ending(2, 3, {1, 2}), ending(4, 5, {3})})}),
         QStringLiteral("0 |: | 3 repeatEnd×3 | 5 doubleBarline | group 2-3 [1,2], 4-5 [3]")},
        {"the second ending is the song's last bar",
         formSong("|: . . . :| |]", {pairOf({ending(4, 4, {1}), ending(5, 5, {2})})}),
         QStringLiteral("0 |: | 4 repeatEnd×2 | 5 finalDouble | group 4-4 [1], 5-5 [2]")},
        {"the second ending runs on past the end of its line",
         formSong("|: . :| . || . . .", {pairOf({ending(2, 2, {1}), VoltaEnding{3, 3, 4, 4, {2}}})}),
         QStringLiteral("0 |: | 2 repeatEnd×2 | 4 doubleBarline | group 2-2 [1], 3-3+4-4 [2]")},
        {"three endings",
         formSong("|: . :| :| || . . .", {pairOf({ending(2, 2, {1}), ending(3, 3, {2}), ending(4, 4, {3})})}),
         QStringLiteral("0 |: | 2 repeatEnd×2 | 3 repeatEnd×2 | 4 doubleBarline | group 2-2 [1], 3-3 [2], 4-4 [3]")},
        {"a group of one ending", formSong("|: . :| || . . . .", {pairOf({ending(3, 3, {1})})}),
         QStringLiteral("0 |: | 2 repeatEnd×2 | 3 doubleBarline | group 3-3 [1]")},
        {"a second ending closed by a plain barline, as a file may close it",
         formSong("|: . :| . . . . .", {pairOf({ending(2, 2, {1}), ending(3, 3, {2})})}),
         QStringLiteral("0 |: | 2 repeatEnd×2 | group 2-2 [1], 3-3 [2]")},
        // A hidden bar is not written: the ending stops on its last bar that is, which closes it.
        {"the second ending's closing bar hidden",
         formSong("|: . :| . ||+H . . .", {pairOf({ending(2, 2, {1}), ending(3, 4, {2})})}),
         QStringLiteral("0 |: | 2 repeatEnd×2 | 3 doubleBarline | group 2-2 [1], 3-3 [2]")},
        {"the first ending's closing bar hidden",
         formSong("|: . :|+H || . . . .", {pairOf({ending(1, 2, {1}), ending(3, 3, {2})})}),
         QStringLiteral("0 |: | 1 repeatEnd×2 | 2 doubleBarline | group 1-1 [1], 2-2 [2]")},
    };
}

}  // namespace

TEST(MusicXmlRoundTrip, TheLeadSheetFixtureReadsAsWritten)
{
    const Song s = leadSheetFixture();
    const QStringList expected{
        QStringLiteral("Harbour Lights | M. Example | 104 bpm | 4/4 | #0 b1 F-Dur | violin"),
        QStringLiteral("0: F@0+2 Dm7@2+2 0.000000+1.000000:69 1.000000+1.000000:72 2.000000+2.000000:74~ "
                       "lyrics=Har bour lights/ end=repeatStart label=A"),
        QStringLiteral("1: Gm7@0+2 C7/E@2+2 0.000000+1.000000:74 1.000000+0.500000:70 1.500000+0.500000:69 "
                       "2.000000+2.000000:67 lyrics=/ end=normal segno"),
        QStringLiteral("2: F@0+4 0.000000+3.000000:65 lyrics=/ end=repeatEnd"),
        QStringLiteral("3: Bbmaj7@0+4 0.000000+0.333333:70/0 0.333333+0.333333:72/1 0.666667+0.333333:74/2 "
                       "1.000000+3.000000:72 lyrics=/ end=normal toCoda"),
        // The file writes the third of A7 as C sharp, as the sheet writes it: no written accidental.
        QStringLiteral("4: A7@0+4 0.000000+4.000000:73 lyrics=home/away end=doubleBarline dsAlCoda"),
        QStringLiteral("5: F@0+4 0.000000+4.000000:77 lyrics=/ end=finalDouble coda"),
        QStringLiteral("volta 2-2[1] 3-3[2]"),
    };
    EXPECT_EQ(describe(s), expected);
    // The rest after the dotted half of bar 2 is kept: the bar has pitched notes.
    ASSERT_EQ(s.bars[2]->notes.size(), 2u);
    EXPECT_TRUE(s.bars[2]->notes[1].isRest);
}

// Read back, every note is spelled as the sheet wrote it; a written accidental the sheet did not
// need for that (an F sharp the D chord spells so anyway) is not kept: the file cannot tell it.
TEST(MusicXmlRoundTrip, WrittenAndReadBackGivesTheSameSong)
{
    for (const auto& [name, song] : roundTripSongs()) {
        const Song back = MusicXmlImport::decode(MusicXmlExport::encode(song));
        EXPECT_EQ(describe(back, Told::asDrawn), describe(song, Told::asDrawn)) << name.toStdString();
    }
    // The songs whose sharps their chords spell and whose notes tied over a barline are written as
    // they began, with no written accidentals, read back without any.
    for (const auto& [name, song] : roundTripSongs())
        if (name == QStringLiteral("chord spellings") || name == QStringLiteral("tied over"))
            EXPECT_EQ(describe(MusicXmlImport::decode(MusicXmlExport::encode(song))), describe(song))
                << name.toStdString();
}

// A slash chart is written with its slashes on the key's own note of the middle line, where a reader
// shows no sign, and read back as slashes; so is the chart as files wrote it before, its slashes
// unpitched on B. Either way the song comes back the same, and written again it is the same file.
TEST(MusicXmlRoundTrip, SlashChartsComeBackAsSlashesInEitherForm)
{
    struct Case {
        Song chart;
        const char* slash;  // step, alter, octave
    };
    const Case cases[] = {
        {slashChart(QStringLiteral("F-Dur"), 0, 1), "B -1 4"},
        {slashChart(QStringLiteral("Es-Dur"), 0, 3), "B -1 4"},
        {slashChart(QStringLiteral("Ces-Dur"), 0, 7), "B -1 4"},
        {slashChart(QStringLiteral("b-Moll"), 0, 5, Clef::bass), "D -1 3"},
        {slashChart(QStringLiteral("D-Dur"), 2, 0), "B 4"},
        {slashChart(QStringLiteral("Cis-Dur"), 7, 0), "B 1 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chart.title.toStdString());
        const QByteArray text = MusicXmlExport::encode(c.chart);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_buffer(text.constData(), static_cast<size_t>(text.size())));
        int slashes = 0;
        for (const pugi::xpath_node& n : doc.select_nodes("//note[notehead='slash']")) {
            const pugi::xml_node pitch = n.node().child("pitch");
            QString written = QString::fromUtf8(pitch.child_value("step"));
            if (pitch.child("alter"))
                written += u' ' + QString::fromUtf8(pitch.child_value("alter"));
            written += u' ' + QString::fromUtf8(pitch.child_value("octave"));
            EXPECT_EQ(written, QString::fromUtf8(c.slash));
            EXPECT_FALSE(n.node().child("accidental"));
            ++slashes;
        }
        EXPECT_EQ(slashes, 8);
        const Song back = MusicXmlImport::decode(text);
        EXPECT_EQ(describe(back), describe(c.chart));
        EXPECT_EQ(MusicXmlExport::encode(back), text);

        // The same chart with every slash unpitched on B4.
        for (const pugi::xpath_node& n : doc.select_nodes("//note[notehead='slash']")) {
            pugi::xml_node note = n.node();
            pugi::xml_node unpitched = note.insert_child_before("unpitched", note.child("pitch"));
            unpitched.append_child("display-step").text().set("B");
            unpitched.append_child("display-octave").text().set("4");
            note.remove_child("pitch");
        }
        std::ostringstream old;
        doc.save(old);
        ASSERT_EQ(QByteArray::fromStdString(old.str()).count("<unpitched>"), 8);
        EXPECT_EQ(describe(MusicXmlImport::decode(QByteArray::fromStdString(old.str()))), describe(c.chart));
    }
}

// Read back, a song's endings cover the bars they covered, each closed by the barline that closed it
// and by no other, the first ending's repeat end counting its passes; written again, the file is the
// same.
TEST(MusicXmlRoundTrip, EndingsComeBackWithTheBarlinesThatCloseThem)
{
    for (const EndingSong& c : endingSongs()) {
        SCOPED_TRACE(c.name);
        const QByteArray written = MusicXmlExport::encode(c.song);
        const Song back = MusicXmlImport::decode(written);
        EXPECT_EQ(song_form_test::endingsInWords(back), c.back);
        EXPECT_EQ(QString::fromUtf8(MusicXmlExport::encode(back)), QString::fromUtf8(written));
    }
}

TEST(MusicXmlRoundTrip, EveryWrittenMeasureAddsUpToItsTimeSignature)
{
    for (const auto& [name, song] : roundTripSongs()) {
        const QByteArray text = MusicXmlExport::encode(song);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_buffer(text.constData(), static_cast<size_t>(text.size()))) << name.toStdString();
        int beats = 4;
        int beatType = 4;
        for (const pugi::xpath_node& m : doc.select_nodes("//measure")) {
            if (pugi::xml_node time = m.node().child("attributes").child("time")) {
                beats = time.child("beats").text().as_int();
                beatType = time.child("beat-type").text().as_int();
            }
            int sum = 0;
            for (pugi::xml_node n = m.node().child("note"); n; n = n.next_sibling("note"))
                sum += n.child("duration").text().as_int();
            EXPECT_EQ(sum, beats * 96 / beatType) << name.toStdString() << " measure " << m.node().attribute("number").value();
        }
    }
}

TEST(MusicXmlRoundTrip, EveryExportPassesTheSchema)
{
    const QString schema = dataPath(QStringLiteral("musicxml-4.0/musicxml.xsd"));
    ASSERT_TRUE(QFile::exists(schema)) << "the MusicXML schema is missing: " << schema.toStdString();
    if (!runOutsideTool(QStringLiteral("xmllint"), {QStringLiteral("--version")}))
        FAIL() << "xmllint is not installed: run scripts/setup.sh (Debian's libxml2-utils)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    std::vector<std::pair<QString, Song>> songs = roundTripSongs();
    songs.emplace_back(QStringLiteral("empty"), Song{});
    for (const EndingSong& e : endingSongs())
        songs.emplace_back(QString::fromUtf8(e.name), e.song);
    // Everything else a song can hold: triplets, ties, forced accidentals, pitchless notes, lyrics in
    // four verses, hidden bars, odd meters, texts with markup and control characters.
    {
        Bar a;
        a.notes = {Note{.startBeat = 0, .lengthBeats = 1.0 / 3, .pitchMidi = 61, .tupletRatio = 3, .tupletIndex = 0, .forcedAcc = -1},
                   Note{.startBeat = 1.0 / 3, .lengthBeats = 1.0 / 3, .tupletRatio = 3, .tupletIndex = 1},
                   Note{.startBeat = 2.0 / 3, .lengthBeats = 1.0 / 3, .pitchMidi = 60, .tupletRatio = 3, .tupletIndex = 2, .forcedAcc = 0},
                   Note{.startBeat = 1, .lengthBeats = 0.1, .pitchMidi = 12},
                   Note{.startBeat = 1.5, .lengthBeats = 2.6, .pitchMidi = 127, .bowToNext = BowToNext::tie}};
        a.lyrics = QStringLiteral("one <&> \"two\"");
        a.moreVerses = {QStringLiteral("2"), QStringLiteral(""), QStringLiteral("4\x01")};
        a.chordBars = {ChordBar{.startBeat = 0, .lengthBeats = 1.75, .chord = QStringLiteral("C#m7b5/G")},
                       ChordBar{.startBeat = 1.75, .lengthBeats = 2.25, .chord = QStringLiteral("N.C.")}};
        Bar odd;
        odd.timeSigNum = 7;
        odd.timeSigDen = 8;
        odd.notes = {Note{.startBeat = 0, .lengthBeats = 1.0 / 6, .pitchMidi = 0, .tupletRatio = 3, .tupletIndex = 0}};
        Bar hidden;
        hidden.hidden = true;
        Song s;
        s.title = QStringLiteral("Tabs\tand <markup> & \"quotes\"");
        s.composer = QStringLiteral("Ünïcødé ♪");
        s.bars = {std::make_shared<const Bar>(a), std::make_shared<const Bar>(hidden), std::make_shared<const Bar>(odd)};
        songs.emplace_back(QStringLiteral("everything"), s);
    }
    // Every chord type of the syntax, each written with the kind and degrees that mean it.
    {
        Song chords;
        const QStringList& suffixes = chord_vocabulary::suffixes();
        const QStringList& roots = chord_vocabulary::roots();
        for (qsizetype i = 0; i < suffixes.size(); i += 4) {
            Bar b;
            for (qsizetype k = i; k < std::min(i + 4, suffixes.size()); ++k) {
                const QString bass = k % 3 == 0 ? u'/' + roots[(k * 7) % roots.size()] : QString();
                b.chordBars.push_back(ChordBar{.startBeat = double(k - i), .lengthBeats = 1,
                                               .chord = roots[k % roots.size()] + suffixes[k] + bass});
            }
            chords.bars.push_back(std::make_shared<const Bar>(b));
        }
        songs.emplace_back(QStringLiteral("every chord type"), chords);
    }
    QStringList files;
    for (size_t i = 0; i < songs.size(); ++i) {
        const QString path = dir.filePath(QStringLiteral("song%1.musicxml").arg(i));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(MusicXmlExport::encode(songs[i].second));
        files << path;
    }
    // The part's instrument: the drum kit, and a name with markup in it.
    const MusicXmlInstrument instruments[] = {{128, QStringLiteral("Drum Kit")}, {48, QStringLiteral("Strings <& Pads>")}};
    for (const MusicXmlInstrument& instrument : instruments) {
        const QString path = dir.filePath(QStringLiteral("instrument%1.musicxml").arg(instrument.patch));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(MusicXmlExport::encode(minorSong(), AccidentalDisplayMode::keyBased, instrument));
        files << path;
    }
    const auto run = runOutsideTool(QStringLiteral("xmllint"), QStringList{QStringLiteral("--noout"), QStringLiteral("--schema"), schema} + files);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->exitCode, 0) << run->output.toStdString();
    EXPECT_EQ(run->output.count(QStringLiteral(" validates")), files.size()) << run->output.toStdString();
}

}  // namespace musicxml_round_trip_test
