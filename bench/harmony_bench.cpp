// The harmony analysis of a generated 200-bar song (bench_songs.h), melody and two chords a bar:
// BM_KeyOfWholeSong the song's key with the doubts about it; BM_ProgressionOfPassage the progression
// suggested for a 16-bar passage in its key, /0 in triads and /1 in sevenths;
// BM_SongKeyAndPassageProgression all the harmony dialog computes when it opens.

#include "model/harmony_key.h"
#include "model/harmony_progression.h"
#include "model/song.h"

#include "bench_songs.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <span>
#include <vector>

namespace {

constexpr int kSongBars = 200;
constexpr int kPassageStart = 64;
constexpr int kPassageBars = 16;

const Song& song()
{
    static const Song s = generatedSong(kSongBars);
    return s;
}

// The song's bars in one block, as the analysis reads them.
const std::vector<BarPtr>& songBars()
{
    static const std::vector<BarPtr> bars = song().bars.toVector();
    return bars;
}

std::span<const BarPtr> passage()
{
    return std::span<const BarPtr>(songBars()).subspan(kPassageStart, kPassageBars);
}

void BM_KeyOfWholeSong(benchmark::State& state)
{
    for (auto _ : state) {
        const HarmonyResult result = analyzeHarmony(songBars());
        const std::vector<KeyDoubt> doubts = explainKeyDoubt(result, songBars());
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(doubts);
    }
}
BENCHMARK(BM_KeyOfWholeSong)->Unit(benchmark::kMicrosecond);

void BM_ProgressionOfPassage(benchmark::State& state)
{
    const HarmonyResult result = analyzeHarmony(passage());
    const KeyGuess key = result.keys.empty() ? KeyGuess{} : result.keys.front();
    const bool sevenths = state.range(0) != 0;
    for (auto _ : state) {
        const std::vector<ProgressionStep> steps = suggestProgression(passage(), key, sevenths);
        benchmark::DoNotOptimize(steps);
    }
}
BENCHMARK(BM_ProgressionOfPassage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// What the harmony dialog computes when it opens: the song's key with its doubts, then the
// passage's key, its chord guesses and the suggested progression.
void BM_SongKeyAndPassageProgression(benchmark::State& state)
{
    for (auto _ : state) {
        const HarmonyResult whole = analyzeHarmony(songBars());
        const std::vector<KeyDoubt> doubts = explainKeyDoubt(whole, songBars());
        const HarmonyResult local = analyzeHarmony(passage());
        const KeyGuess key = local.keys.empty() ? KeyGuess{} : local.keys.front();
        const auto guesses = guessChordsForBars(passage(), key, false);
        const std::vector<ProgressionStep> steps = suggestProgression(passage(), key, false);
        benchmark::DoNotOptimize(doubts);
        benchmark::DoNotOptimize(guesses);
        benchmark::DoNotOptimize(steps);
    }
}
BENCHMARK(BM_SongKeyAndPassageProgression)->Unit(benchmark::kMicrosecond);

}  // namespace
