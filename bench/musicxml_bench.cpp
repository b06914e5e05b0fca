// MusicXML of a 32-bar lead sheet (the example songs, end to end, cut to 32 bars): the import from its
// text, the bare pugixml parse of the same text it is measured against (the goal: the import within
// three times the parse), and the export of the song (the goal: within 2 ms).

#include "io/musicxml_export.h"
#include "io/musicxml_import.h"
#include "model/example_songs.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <QByteArray>

#include <vector>

namespace {

// Amazing Grace and When the Saints, 16 bars each: chords, a melody with ties and rests, lyrics.
Song leadSheet32()
{
    Song song = loadExampleSong(exampleSongs().front());
    std::vector<BarPtr> bars = song.bars;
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

const QByteArray& leadSheetText()
{
    static const QByteArray text = MusicXmlExport::encode(leadSheet32());
    return text;
}

void BM_MusicXmlImport_32BarLeadSheetText(benchmark::State& state)
{
    const QByteArray& text = leadSheetText();
    for (auto _ : state) {
        Song song = MusicXmlImport::decode(text);
        benchmark::DoNotOptimize(song);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size());
}
BENCHMARK(BM_MusicXmlImport_32BarLeadSheetText);

// What the import is measured against: pugixml's parse of the same bytes into its tree, nothing read.
void BM_PugixmlParseOnly_32BarLeadSheetText(benchmark::State& state)
{
    const QByteArray& text = leadSheetText();
    for (auto _ : state) {
        QByteArray copy = text;  // the import parses its own copy in place, so this one does too
        pugi::xml_document doc;
        benchmark::DoNotOptimize(
            doc.load_buffer_inplace(copy.data(), static_cast<size_t>(copy.size()), pugi::parse_default, pugi::encoding_utf8));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size());
}
BENCHMARK(BM_PugixmlParseOnly_32BarLeadSheetText);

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
