// Playback order and arrangement check on a long song full of repeats, voltas and jumps.

#include "model/arrangement_check.h"
#include "model/playback_order.h"
#include "model/song_lines.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// 1,000 bars in sections of ten: each section plays its first bars three times with a two-ending
// volta (1.–2. and 3.), then repeats a two-bar phrase. A D.C. in the middle, a D.S. al Coda near the end, a To Coda halfway and
// a few stray signs keep the jump logic and every finding busy.
Song longFormSong()
{
    constexpr int kBars = 1000;
    Song song;
    std::vector<VoltaPair> voltas;
    for (int b = 0; b < kBars; ++b) {
        Bar bar;
        const int inSection = b % 10;
        bar.chordBars.push_back(ChordBar{.startBeat = 0.0, .lengthBeats = 4.0, .chord = QStringLiteral("Cmaj7")});
        if (inSection == 0) {
            bar.leadingRepeat = true;
            bar.sectionLabel = QStringLiteral("Part %1").arg(b / 10);
        }
        if (inSection == 3) {
            bar.endBarline = Barline::repeatEnd;
            bar.repeatCount = 3;
        }
        if (inSection == 5) {
            bar.leadingRepeat = true;
        }
        if (inSection == 6) {
            bar.endBarline = Barline::repeatEnd;
        }
        bar.hidden = b % 97 == 50;
        bar.segnoMarker = b == 1 || b == 333;
        bar.codaMarker = b == 990 || b == 995;
        bar.fineMarker = b == 250;
        if (b == 500) {
            bar.jumpInstruction = JumpInstruction::toCoda;
        } else if (b == 700) {
            bar.jumpInstruction = JumpInstruction::dc;
        } else if (b == 980) {
            bar.jumpInstruction = JumpInstruction::dsAlCoda;
        }
        song.bars.push_back(std::make_shared<const Bar>(std::move(bar)));
        if (inSection == 3) {
            voltas.push_back(VoltaPair({VoltaEnding{b, b, std::nullopt, std::nullopt, {1, 2}},
                                        VoltaEnding{b + 1, b + 1, std::nullopt, std::nullopt, {3}}}));
        }
    }
    song.voltaPairs = std::move(voltas);
    return song;
}

void BM_ExpandPlaybackOrder(benchmark::State& state)
{
    const Song song = longFormSong();
    for (auto _ : state) {
        benchmark::DoNotOptimize(expandPlaybackOrderDetailed(song));
    }
    state.counters["played"] = static_cast<double>(expandPlaybackOrder(song).size());
}
BENCHMARK(BM_ExpandPlaybackOrder)->Unit(benchmark::kMicrosecond);

void BM_CheckArrangement(benchmark::State& state)
{
    const Song song = longFormSong();
    for (auto _ : state) {
        benchmark::DoNotOptimize(checkArrangement(song));
    }
    const ArrangementReport report = checkArrangement(song);
    state.counters["issues"] = static_cast<double>(report.issues.size());
    state.counters["segments"] = static_cast<double>(report.segments.size());
}
BENCHMARK(BM_CheckArrangement)->Unit(benchmark::kMicrosecond);

// What the goal is about: the order for playback and the check for the dialog, one after the other.
void BM_OrderAndCheckTogether(benchmark::State& state)
{
    const Song song = longFormSong();
    for (auto _ : state) {
        benchmark::DoNotOptimize(expandPlaybackOrderDetailed(song));
        benchmark::DoNotOptimize(checkArrangement(song));
    }
}
BENCHMARK(BM_OrderAndCheckTogether)->Unit(benchmark::kMicrosecond);

// The sheet asks for the line of every bar on each build: each answer goes through the line-start
// cache, which checks that the song still holds the same bars.
void BM_LineOfEveryBar(benchmark::State& state)
{
    const Song song = longFormSong();
    for (auto _ : state) {
        int sum = 0;
        for (int b = 0; b < static_cast<int>(song.bars.size()); ++b) {
            sum += lineOfBar(song, b);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_LineOfEveryBar)->Unit(benchmark::kMicrosecond);

}  // namespace
