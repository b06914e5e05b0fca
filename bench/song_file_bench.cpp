// The song file (.vrn, JSON) of a 2,000-bar song with chords, notes, lyrics, verses, voltas and free
// texts: written and read as UTF-8 bytes (BM_Encode, BM_Decode), through the QString entry points the
// sheet page calls (BM_EncodeText, BM_DecodeText), and, for comparison, nlohmann's own parse and dump
// of the same text (BM_BareParse, BM_BareDump). The reading does not go through nlohmann (only a file it
// cannot read directly does), so its parse is no floor for BM_Decode: it takes several times as long.

#include "model/vrn_file.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

// 2,000 bars with chords, notes and lyrics in every bar, a few verses, voltas and free texts.
Song generatedSong()
{
    static const char* const kChords[] = {"Cmaj7", "A-7", "D-7", "G7(b9)", "F#ø", "B7alt", "E-7", "Bb13"};
    static const char* const kWords[] = {"Sonne", "über", "dem", "Meer", "la", "Straße", "wir", "gehen"};
    Song song;
    song.title = QStringLiteral("Benchmark-Lied");
    song.composer = QStringLiteral("Niemand");
    song.bars.reserve(2000);
    for (int i = 0; i < 2000; ++i) {
        Bar bar;
        bar.chordBars = {
            {.startBeat = 0, .lengthBeats = 2, .chord = kChords[i % 8]},
            {.startBeat = 2, .lengthBeats = 2, .chord = kChords[(i + 3) % 8], .bowToNext = BowToNext::slur},
        };
        bar.notes = {
            {.startBeat = 0, .lengthBeats = 1, .pitchMidi = 60 + i % 12},
            {.startBeat = 1, .lengthBeats = 0.5, .pitchMidi = 62 + i % 7, .bowToNext = BowToNext::tie},
            {.startBeat = 1.5, .lengthBeats = 0.5, .pitchMidi = 62 + i % 7},
            {.startBeat = 2, .lengthBeats = 2.0 / 3, .pitchMidi = 64, .tupletRatio = 3, .tupletIndex = 0},
            {.startBeat = 2 + 2.0 / 3, .lengthBeats = 2.0 / 3, .isRest = true, .tupletRatio = 3, .tupletIndex = 1},
            {.startBeat = 2 + 4.0 / 3, .lengthBeats = 2.0 / 3, .tupletRatio = 3, .tupletIndex = 2},
        };
        bar.lyrics = QString::fromUtf8(kWords[i % 8]) + QStringLiteral(" ") + QString::fromUtf8(kWords[(i + 5) % 8]);
        if (i % 4 == 0) {
            bar.moreVerses = {QStringLiteral("zwei"), QStringLiteral("drei")};
            bar.sectionLabel = QStringLiteral("A");
        }
        if (i % 16 == 15) {
            bar.endBarline = Barline::repeatEnd;
            bar.repeatCount = 3;
        }
        song.bars.push_back(std::make_shared<const Bar>(std::move(bar)));
    }
    for (int i = 0; i < 50; ++i) {
        song.voltaPairs.emplace_back(i * 40 + 14, i * 40 + 14, i * 40 + 15, i * 40 + 15);
        song.freeTexts.push_back(FreeTextAnnotation{.id = QStringLiteral("t%1").arg(i),
                                                    .position = {12.5, 30.0 * i},
                                                    .text = QStringLiteral("Hinweis %1").arg(i),
                                                    .linkedBarIdx = i * 40});
    }
    return song;
}

const VrnEditorState kState{.subdivisionsPerBeat = 4, .metronomeOn = true, .zoomLevel = 1.25};

const Song& benchSong()
{
    static const Song song = generatedSong();
    return song;
}

const std::string& benchText()
{
    static const std::string text = VrnFile::encodeUtf8(benchSong(), kState).toStdString();
    return text;
}

void BM_Encode(benchmark::State& state)
{
    const Song& song = benchSong();
    for (auto _ : state) {
        benchmark::DoNotOptimize(VrnFile::encodeUtf8(song, kState));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * benchText().size()));
}

void BM_Decode(benchmark::State& state)
{
    const QByteArrayView text(benchText().data(), static_cast<qsizetype>(benchText().size()));
    for (auto _ : state) {
        benchmark::DoNotOptimize(VrnFile::decodeUtf8(text));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * benchText().size()));
}

// The QString entry points, as the sheet page calls them.
void BM_EncodeText(benchmark::State& state)
{
    const Song& song = benchSong();
    for (auto _ : state) {
        benchmark::DoNotOptimize(VrnFile::encode(song, kState));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * benchText().size()));
}

void BM_DecodeText(benchmark::State& state)
{
    const QString text = QString::fromStdString(benchText());
    for (auto _ : state) {
        benchmark::DoNotOptimize(VrnFile::decode(text));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * benchText().size()));
}

// nlohmann alone parsing the same text into its tree, as a file the direct reading refuses is read.
void BM_BareParse(benchmark::State& state)
{
    const std::string& text = benchText();
    for (auto _ : state) {
        benchmark::DoNotOptimize(nlohmann::ordered_json::parse(text));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_BareDump(benchmark::State& state)
{
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(benchText());
    for (auto _ : state) {
        benchmark::DoNotOptimize(json.dump(2));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * benchText().size()));
}

}  // namespace

BENCHMARK(BM_Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareDump)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeText)->Unit(benchmark::kMillisecond);
