// Chord symbols keep what they mean through MusicXML: a chord written as kind and degrees sounds, by the
// standard's definitions, what the program sounds for it; a harmony read sounds what its kind and
// degrees say; a chord read, written and read again is the same text. In both note-name settings.

#include "io/musicxml_export.h"
#include "io/musicxml_file.h"
#include "io/musicxml_harmony.h"
#include "io/musicxml_import.h"
#include "model/chord_syntax.h"

#include "musicxml_test_support.h"
#include "support/chord_vocabulary.h"
#include "support/harmony_meaning.h"
#include "support/qstring_printer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace musicxml_chord_meaning_test {

namespace {

using harmony_meaning::Meaning;

class NoteNames {
public:
    explicit NoteNames(bool international) : was_(ChordSyntax::useInternationalNoteNames())
    {
        ChordSyntax::setUseInternationalNoteNames(international);
    }
    ~NoteNames() { ChordSyntax::setUseInternationalNoteNames(was_); }
    NoteNames(const NoteNames&) = delete;
    NoteNames& operator=(const NoteNames&) = delete;

private:
    bool was_;
};

const char* settingName(bool international) { return international ? "international" : "German"; }

// The one harmony element a chord text is written as (an empty node when nothing is written).
struct Written {
    pugi::xml_document doc;
    pugi::xml_node harmony;
    explicit Written(const QString& chord)
    {
        pugi::xml_node measure = doc.append_child("measure");
        MusicXmlHarmony::write(measure, chord, 0);
        harmony = measure.child("harmony");
    }
};

std::string describe(const std::optional<Meaning>& m)
{
    if (!m)
        return "nothing";
    std::string out = "root " + std::to_string(m->root) + " bass " + std::to_string(m->bass) + " {";
    for (const int pc : m->pitchClasses)
        out += " " + std::to_string(pc);
    return out + " }";
}

// Counts of chords whose meaning was kept, printed as the figures the test stands for.
struct Tally {
    int kept = 0;
    int total = 0;
    void count(bool ok)
    {
        ++total;
        kept += ok ? 1 : 0;
    }
    double percent() const { return total == 0 ? 100.0 : 100.0 * kept / total; }
    void print(const char* what, bool international) const
    {
        std::printf("%s (%s names): %d of %d, %.2f %%\n", what, settingName(international), kept, total, percent());
    }
};

QString dataPath(const QString& relative)
{
    return QDir(qEnvironmentVariable("VARNEL_TEST_DATA_DIR")).filePath(relative);
}

QStringList chordsOf(const Song& song)
{
    QStringList out;
    for (const auto& bar : song.bars) {
        for (const ChordBar& c : bar->chordBars)
            out << c.chord;
    }
    return out;
}

}  // namespace

// Every chord type of the syntax, on every root and with slash basses: written, the kind and degrees
// mean the chord; read back, the text is the one written.
TEST(MusicXmlChordMeaning, EveryChordTypeOfTheSyntaxTravelsAsKindAndDegrees)
{
    const QStringList& suffixes = chord_vocabulary::suffixes();
    const QStringList& roots = chord_vocabulary::roots();
    for (const bool international : {true, false}) {
        const NoteNames names(international);
        Tally exported, imported, same;
        for (qsizetype i = 0; i < suffixes.size(); ++i) {
            const QString bass = i % 3 == 0 ? u'/' + roots[(i * 7) % roots.size()] : QString();
            const QString chord = ChordSyntax::normalize(roots[i % roots.size()] + suffixes[i] + bass, true);
            const Written written(chord);
            ASSERT_TRUE(written.harmony) << chord.toStdString();
            const std::optional<Meaning> file = harmony_meaning::ofHarmony(written.harmony);
            const std::optional<Meaning> own = harmony_meaning::ofChord(chord);
            exported.count(file && file == own);
            EXPECT_EQ(describe(file), describe(own)) << "written: " << chord.toStdString();
            const std::optional<QString> back = MusicXmlHarmony::read(written.harmony);
            imported.count(back && harmony_meaning::ofChord(*back) == file);
            same.count(back == chord);
            EXPECT_EQ(back, chord) << settingName(international);
        }
        exported.print("chord types written with their meaning", international);
        imported.print("chord types read back with their meaning", international);
        same.print("chord types read back as the same text", international);
    }
}

// Every kind of the standard, alone and with the degrees files use, on plain, flat, sharp and doubly
// altered roots: read, the chord sounds what kind and degrees mean, also where only tones in
// parentheses can say it (a 13th beside a seventh without the 11th, both sevenths, both 13ths); read,
// written and read again, the chord stays the same text.
TEST(MusicXmlChordMeaning, EveryKindOfTheStandardWithDegreesReadsAsItMeans)
{
    const char* kinds[] = {"major", "minor", "augmented", "diminished", "dominant", "major-seventh", "minor-seventh",
                           "diminished-seventh", "augmented-seventh", "half-diminished", "major-minor", "major-sixth",
                           "minor-sixth", "dominant-ninth", "major-ninth", "minor-ninth", "dominant-11th", "major-11th",
                           "minor-11th", "dominant-13th", "major-13th", "minor-13th", "suspended-second",
                           "suspended-fourth", "Neapolitan", "Italian", "French", "German", "pedal", "power", "Tristan",
                           "other"};
    const auto degree = [](int value, int alter, const char* type) {
        return QStringLiteral("<degree><degree-value>%1</degree-value><degree-alter>%2</degree-alter>"
                              "<degree-type>%3</degree-type></degree>")
            .arg(value)
            .arg(alter)
            .arg(QLatin1String(type));
    };
    const QString degreeSets[] = {
        QString(),
        degree(9, 0, "add"),
        degree(9, -1, "add"),
        degree(9, 1, "add"),
        degree(11, 1, "add"),
        degree(13, -1, "add"),
        degree(7, 0, "add"),
        degree(7, 1, "add"),
        degree(6, 0, "add"),
        degree(2, 0, "add"),
        degree(4, 0, "add"),
        degree(5, -1, "alter"),
        degree(5, 1, "alter"),
        degree(5, 0, "subtract"),
        degree(3, 0, "subtract"),
        degree(5, -1, "alter") + degree(9, -1, "add"),
        degree(9, -1, "add") + degree(9, 1, "add") + degree(5, 1, "alter"),
        degree(9, 0, "add") + degree(11, 1, "add"),
    };
    const char* roots[] = {"<root-step>C</root-step>", "<root-step>B</root-step>",
                           "<root-step>B</root-step><root-alter>-1</root-alter>",
                           "<root-step>F</root-step><root-alter>1</root-alter>",
                           "<root-step>F</root-step><root-alter>-2</root-alter>"};
    for (const bool international : {true, false}) {
        const NoteNames names(international);
        Tally imported, again;
        for (const char* kind : kinds) {
            for (const QString& degrees : degreeSets) {
                for (const char* root : roots) {
                    const musicxml_test::ParsedHarmony parsed(
                        QStringLiteral("<harmony><root>%1</root><kind>%2</kind><bass><bass-step>B</bass-step></bass>%3</harmony>")
                            .arg(QLatin1String(root), QLatin1String(kind), degrees));
                    const std::optional<Meaning> file = harmony_meaning::ofHarmony(parsed.harmony);
                    const std::optional<QString> chord = MusicXmlHarmony::read(parsed.harmony);
                    ASSERT_TRUE(file && chord) << kind;
                    const bool kept = harmony_meaning::ofChord(*chord) == file;
                    imported.count(kept);
                    EXPECT_TRUE(kept)
                        << kind << " " << degrees.toStdString() << " read as " << chord->toStdString();
                    const Written written(*chord);
                    EXPECT_EQ(describe(harmony_meaning::ofHarmony(written.harmony)), describe(file))
                        << "written: " << chord->toStdString();
                    const std::optional<QString> back = MusicXmlHarmony::read(written.harmony);
                    again.count(back == chord);
                    EXPECT_EQ(back, chord) << kind << " " << degrees.toStdString();
                }
            }
        }
        imported.print("kinds with degrees read with their meaning", international);
        again.print("kinds with degrees read again as the same text", international);
    }
}

// A lead sheet whose chord symbols are written as other programs write them: texts of their own that
// the program reads as other chords, symbols, degrees, B roots and basses, a double flat, the kinds
// without a suffix. Each chord sounds what the file means; exported and imported again it is the same.
TEST(MusicXmlChordMeaning, LeadSheetsAsOtherProgramsWriteThem)
{
    const QString path = dataPath(QStringLiteral("musicxml/chord_kinds.musicxml"));
    const QString text = musicXmlTextLesen(path);
    const QStringList expected{
        "B7",   "Bm7b5",   "C7b9",  "C6/9",     "F/B",   "Eb/C",   "Caug7", "Cadd9",  "C6/9",   "C7b5b9", "Cmb13",
        "Cm7b5", "Cdim7",  "Caug",  "Csus",     "Cmaj7", "C13b9",  "Cmaj7#11", "C9sus", "Cm7",  "Ab7no5", "Ab7b5",
        "Ab7",  "Fm7b5",   "Cno3no5", "C7",     "E7#9",  "G7b13",  "Am7b5", "D7#5#9", "Em/B",  "Bb7/Ab",
    };
    pugi::xml_document doc;
    const QByteArray utf8 = text.toUtf8();
    ASSERT_TRUE(doc.load_buffer(utf8.constData(), static_cast<size_t>(utf8.size())));
    std::vector<std::optional<Meaning>> meanings;
    for (const pugi::xpath_node& h : doc.select_nodes("//harmony"))
        meanings.push_back(harmony_meaning::ofHarmony(h.node()));
    ASSERT_EQ(meanings.size(), static_cast<size_t>(expected.size()));

    for (const bool international : {true, false}) {
        SCOPED_TRACE(settingName(international));
        const NoteNames names(international);
        const Song song = MusicXmlImport::decode(text);
        const QStringList chords = chordsOf(song);
        EXPECT_EQ(chords, expected);
        ASSERT_EQ(chords.size(), expected.size());
        Tally kept;
        for (qsizetype i = 0; i < chords.size(); ++i) {
            kept.count(harmony_meaning::ofChord(chords[i]) == meanings[static_cast<size_t>(i)]);
            EXPECT_EQ(describe(harmony_meaning::ofChord(chords[i])), describe(meanings[static_cast<size_t>(i)]))
                << chords[i].toStdString();
        }
        kept.print("lead sheet chords read with their meaning", international);
        EXPECT_EQ(chordsOf(MusicXmlImport::decode(MusicXmlExport::encode(song))), chords);
    }
}

// The file's B is B natural whatever the display setting: read, written and read again, in the root
// and in the bass.
TEST(MusicXmlChordMeaning, BIsBNaturalInBothNoteNameSettings)
{
    for (const bool international : {true, false}) {
        SCOPED_TRACE(settingName(international));
        const NoteNames names(international);
        const musicxml_test::ParsedHarmony read(
            QStringLiteral("<harmony><root><root-step>B</root-step></root><kind>dominant</kind>"
                           "<bass><bass-step>B</bass-step></bass></harmony>"));
        EXPECT_EQ(MusicXmlHarmony::read(read.harmony), QStringLiteral("B7/B"));
        for (const char* chord : {"B7", "F/B", "Bm7b5/B"}) {
            const Written written(QString::fromLatin1(chord));
            EXPECT_FALSE(written.harmony.child("root").child("root-alter")) << chord;
            EXPECT_FALSE(written.harmony.child("bass").child("bass-alter")) << chord;
            EXPECT_EQ(MusicXmlHarmony::read(written.harmony), QString::fromLatin1(chord));
        }
    }
}

}  // namespace musicxml_chord_meaning_test
