// MusicXML lead sheets, one benchmark per file (the argument picks it): the 32-bar lead sheet of two
// example songs (0) and each example song whole (1 to 4) as the export writes them, and the same five
// as a notation program writes them for piano (5 to 9). For each file:
// - BM_MusicXmlImport: the import from the file's text: a copy of the text (the import parses in
//   place), the parse and the song;
// - BM_PugixmlParse: the same copy and pugixml's parse of it with the import's parse options, nothing
//   read from the tree: what the import is measured against (the goal: within three times);
// - BM_MusicXmlOpenFromDisk: what opening the file costs, the file read from disk and imported (the
//   goal: within 1.2 times the import); BM_MusicXmlReadFromDisk the reading alone.
// And the export of the 32-bar song to text (the goal: within 2 ms).

#include "io/musicxml_export.h"
#include "io/musicxml_file.h"
#include "io/musicxml_import.h"
#include "io/musicxml_reading.h"
#include "model/example_songs.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Amazing Grace and When the Saints, 16 bars each: chords, a melody with ties and rests, lyrics.
Song leadSheet32()
{
    Song song = loadExampleSong(exampleSongs().front());
    std::vector<BarPtr> bars = song.bars.toVector();
    for (const ExampleSong& e : exampleSongs()) {
        if (bars.size() >= 32)
            break;
        if (e.assetPath == exampleSongs().front().assetPath)
            continue;
        const Song other = loadExampleSong(e);
        for (const BarPtr& b : other.bars) {
            if (bars.size() < 32)
                bars.push_back(b);
        }
    }
    return song.copyWith({.bars = std::move(bars)});
}

// The same lead sheet as a notation program writes it for piano: every note with its voice, type,
// stem and staff, laid out with indentation, and below the melody a second staff (after a backup) that
// holds the chord as a three-note chord for the whole measure.
QByteArray asPianoScore(const QByteArray& ours)
{
    pugi::xml_document doc;
    doc.load_buffer(ours.constData(), static_cast<size_t>(ours.size()), musicxml_read::kParseOptions);
    bool first = true;
    for (pugi::xml_node measure : doc.document_element().child("part").children("measure")) {
        measure.prepend_child("print").append_attribute("new-system") = "no";
        if (first) {
            if (pugi::xml_node attributes = measure.child("attributes")) {
                attributes.append_child("staves").text() = 2;
                pugi::xml_node clef = attributes.append_child("clef");
                clef.append_attribute("number") = 2;
                clef.append_child("sign").text() = "F";
                clef.append_child("line").text() = 4;
            }
            first = false;
        }
        int length = 0;
        for (pugi::xml_node note : measure.children("note")) {
            note.append_attribute("default-x") = 84.5;
            pugi::xml_node duration = note.child("duration");
            if (!note.child("chord"))
                length += duration.text().as_int();
            pugi::xml_node at = note.insert_child_after("voice", duration);
            at.text() = 1;
            at = note.insert_child_after("type", at);
            at.text() = "quarter";
            at = note.insert_child_after("stem", at);
            at.text() = "up";
            note.insert_child_after("staff", at).text() = 1;
        }
        if (length == 0)
            continue;
        measure.append_child("backup").append_child("duration").text() = length;
        for (const char* step : {"C", "E", "G"}) {
            pugi::xml_node note = measure.append_child("note");
            if (*step != 'C')
                note.append_child("chord");
            pugi::xml_node pitch = note.append_child("pitch");
            pitch.append_child("step").text() = step;
            pitch.append_child("octave").text() = 3;
            note.append_child("duration").text() = length;
            note.append_child("voice").text() = 5;
            note.append_child("type").text() = "whole";
            note.append_child("stem").text() = "down";
            note.append_child("staff").text() = 2;
        }
    }
    std::ostringstream out;
    doc.save(out, "  ");
    const std::string text = out.str();
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

struct LeadSheetFile {
    QByteArray text;
    QString path;
};

// The files, written once into a folder that lives as long as the benchmark program.
const std::vector<LeadSheetFile>& leadSheetFiles()
{
    static const QTemporaryDir folder;
    static const std::vector<LeadSheetFile> files = [] {
        std::vector<LeadSheetFile> made;
        std::vector<Song> songs{leadSheet32()};
        for (const ExampleSong& e : exampleSongs())
            songs.push_back(loadExampleSong(e));
        std::vector<QByteArray> texts;
        for (const Song& song : songs)
            texts.push_back(MusicXmlExport::encode(song));
        for (std::size_t i = 0, ours = texts.size(); i < ours; ++i)
            texts.push_back(asPianoScore(texts[i]));
        for (QByteArray& text : texts) {
            LeadSheetFile file{std::move(text), folder.filePath(QStringLiteral("song%1.musicxml").arg(made.size()))};
            QFile out(file.path);
            if (!out.open(QIODevice::WriteOnly) || out.write(file.text) != file.text.size())
                qFatal("cannot write %s", qPrintable(file.path));
            made.push_back(std::move(file));
        }
        return made;
    }();
    return files;
}

const LeadSheetFile& fileOf(const benchmark::State& state)
{
    return leadSheetFiles()[static_cast<std::size_t>(state.range(0))];
}

void perFile(benchmark::internal::Benchmark* b)
{
    for (std::size_t i = 0; i < leadSheetFiles().size(); ++i)
        b->Arg(static_cast<int64_t>(i));
}

void BM_MusicXmlImport(benchmark::State& state)
{
    const QByteArray& text = fileOf(state).text;
    for (auto _ : state) {
        Song song = MusicXmlImport::decode(text);
        benchmark::DoNotOptimize(song);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size());
}
BENCHMARK(BM_MusicXmlImport)->Apply(perFile);

void BM_PugixmlParse(benchmark::State& state)
{
    const QByteArray& text = fileOf(state).text;
    for (auto _ : state) {
        QByteArray copy = text;  // the import parses its own copy in place, so this one does too
        pugi::xml_document doc;
        benchmark::DoNotOptimize(doc.load_buffer_inplace(copy.data(), static_cast<size_t>(copy.size()),
                                                         musicxml_read::kParseOptions, pugi::encoding_utf8));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size());
}
BENCHMARK(BM_PugixmlParse)->Apply(perFile);

void BM_MusicXmlOpenFromDisk(benchmark::State& state)
{
    const QString& path = fileOf(state).path;
    for (auto _ : state) {
        Song song = MusicXmlImport::decode(musicXmlTextLesen(path));
        benchmark::DoNotOptimize(song);
    }
}
BENCHMARK(BM_MusicXmlOpenFromDisk)->Apply(perFile);

void BM_MusicXmlReadFromDisk(benchmark::State& state)
{
    const QString& path = fileOf(state).path;
    for (auto _ : state) {
        QByteArray text = musicXmlTextLesen(path);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_MusicXmlReadFromDisk)->Apply(perFile);

void BM_MusicXmlExport_32BarLeadSheetToText(benchmark::State& state)
{
    const Song song = leadSheet32();
    for (auto _ : state) {
        QByteArray text = MusicXmlExport::encode(song);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_MusicXmlExport_32BarLeadSheetToText);

}  // namespace
