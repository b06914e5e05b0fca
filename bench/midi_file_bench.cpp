// The MIDI file of a lead sheet: a typical 32 bars and long songs of 500 and 1,000 bars.
//
// From some hundred bars on, the working memory passes the allocator's trim threshold, and each
// iteration gives its pages back and faults them in anew; on a virtual machine that can outweigh the
// encoding. MALLOC_TRIM_THRESHOLD_=100000000 MALLOC_MMAP_THRESHOLD_=100000000 in the environment
// shows the encoding alone.

#include "io/midi_export.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A jazz standard's changes: two chords in some bars, a repeat-previous bar now and then, one bar of
// 3/4 in every 64, and a melody of quarters, eighths and a rest with ties over every other barline.
// 32 bars hold 42 chords.
Song leadSheet(int bars)
{
    static const char* const kChords[] = {"Dm7", "G7", "Cmaj7", "A7b9", "Fmaj7", "Bb7#11", "Em7b5", "C/E"};
    const auto rootOf = [](int b) { return 60 + (b * 5) % 12; };
    Song song;
    song.title = QStringLiteral("Lead sheet");
    song.tempoBpm = 132;
    for (int b = 0; b < bars; ++b) {
        Bar bar;
        const bool waltzBar = b % 64 == 32;
        if (waltzBar) {
            bar.timeSigNum = 3;
            bar.timeSigDen = 4;
        } else if (b % 64 == 33) {
            bar.timeSigNum = 4;
            bar.timeSigDen = 4;
        }
        const double length = waltzBar ? 3 : 4;
        if (b % 16 == 7) {
            bar.repeatPrevBar = true;
        } else if (b % 4 == 1 || b % 8 == 6) {
            bar.chordBars.push_back(ChordBar{.startBeat = 0, .lengthBeats = 2, .chord = kChords[b % 8]});
            bar.chordBars.push_back(
                ChordBar{.startBeat = 2, .lengthBeats = length - 2, .chord = kChords[(b + 3) % 8]});
        } else {
            bar.chordBars.push_back(ChordBar{.startBeat = 0, .lengthBeats = length, .chord = kChords[b % 8]});
        }
        const int root = rootOf(b);
        bar.notes.push_back(Note{.startBeat = 0, .lengthBeats = 1, .pitchMidi = root});
        bar.notes.push_back(Note{.startBeat = 1, .lengthBeats = 0.5, .pitchMidi = root + 2});
        bar.notes.push_back(Note{.startBeat = 1.5, .lengthBeats = 0.5, .pitchMidi = root + 4});
        bar.notes.push_back(Note{.startBeat = 2, .lengthBeats = 0.5, .isRest = true});
        // Every other bar ends on the next bar's first note, tied over the barline.
        const bool tied = b % 2 == 1;
        bar.notes.push_back(Note{.startBeat = length - 1,
                                 .lengthBeats = 1,
                                 .pitchMidi = tied ? rootOf(b + 1) : root + 7,
                                 .bowToNext = tied ? BowToNext::tie : BowToNext::none});
        song.bars.push_back(std::make_shared<const Bar>(std::move(bar)));
    }
    return song;
}

void BM_MidiExportEncode(benchmark::State& state)
{
    const Song song = leadSheet(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::optional<QByteArray> file = MidiExport::encode(song);
        bytes = file ? static_cast<std::size_t>(file->size()) : 0;
        benchmark::DoNotOptimize(file);
    }
    state.counters["fileBytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MidiExportEncode)->Arg(32)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
