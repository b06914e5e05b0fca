// Chord texts as the sheet reads every chord it shows: normalised to their canonical spelling and
// their tones worked out, 10,000 texts an iteration (items per second count texts).

#include "model/chord_syntax.h"
#include "model/chord_tones.h"

#include <QString>
#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <set>
#include <vector>

namespace {

// Chord texts as a jazz lead sheet collection holds them: extensions, alterations, slash chords,
// German spellings and the shorthand people type (ø, Δ, o, -, +). Roots are weighted towards the
// common keys, like real songs.
std::vector<QString> realisticChordTexts(size_t count, unsigned seed)
{
    static const std::array<const char*, 21> kRoots{"C", "F",  "Bb", "Eb", "G", "D",  "A",  "E",  "Ab", "Db", "B",
                                                     "Gb", "F#", "H", "Hb", "c", "d", "e",  "Cb", "C#", "Es"};
    static const std::array<int, 21> kRootWeights{12, 11, 10, 9, 10, 9, 7, 6, 6, 5, 4, 2, 3, 3, 1, 2, 2, 2, 1, 1, 1};
    static const std::array<const char*, 44> kQualities{
        "",      "m",       "7",        "maj7",     "m7",      "m7b5",    "dim7",    "7b9",    "7#9",
        "7b9#11", "13",     "9",        "m9",       "6/9",     "m6",      "7sus4",   "sus2",   "add9",
        "maj9",  "m11",     "7#5",      "aug",      "\u00F8",  "\u0394",  "-7",      "o7",     "mmaj7",
        "m(maj7)", "13b9",  "7(b9)",    "9#11",     "maj7#11", "7b13",    "m7b9",    "6",      "7alt",
        "mi7",   "Maj7",    "M7",       "j7",       "sus",     "7b5",     "9sus4",   "dim"};
    static const std::array<const char*, 12> kBasses{"E", "G", "Bb", "F#", "A", "C", "D", "Eb", "Ab", "B", "H", "e"};

    std::mt19937 rng(seed);
    std::discrete_distribution<size_t> root(kRootWeights.begin(), kRootWeights.end());
    std::uniform_int_distribution<size_t> quality(0, kQualities.size() - 1);
    std::uniform_int_distribution<size_t> bass(0, kBasses.size() - 1);
    std::uniform_int_distribution<int> percent(0, 99);

    std::vector<QString> texts;
    texts.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        QString text = QString::fromUtf8(kRoots[root(rng)]) + QString::fromUtf8(kQualities[quality(rng)]);
        if (percent(rng) < 15)
            text += u'/' + QString::fromUtf8(kBasses[bass(rng)]);
        if (percent(rng) < 2)
            text = QStringLiteral("N.C.");
        texts.push_back(text);
    }
    return texts;
}

void runNormalizeAndTones(benchmark::State& state, const std::vector<QString>& texts)
{
    for (auto _ : state) {
        for (const QString& text : texts) {
            QString canonical = ChordSyntax::normalize(text);
            benchmark::DoNotOptimize(canonical);
            auto tones = ChordTones::tones(canonical);
            benchmark::DoNotOptimize(tones);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(texts.size()));
    state.counters["distinct"] = double(std::set<QString>(texts.begin(), texts.end()).size());
}

// 10,000 texts drawn from the vocabulary: the working set of a session with many songs.
void BM_NormalizeAndTones(benchmark::State& state)
{
    static const std::vector<QString> texts = realisticChordTexts(10'000, 1);
    runNormalizeAndTones(state, texts);
}
BENCHMARK(BM_NormalizeAndTones);

// The same work with every text seen for the first time: each text carries a distinct run of
// spaces, which normalisation removes, so nothing is served from a cache.
void BM_NormalizeAndTonesUncached(benchmark::State& state)
{
    std::vector<QString> base = realisticChordTexts(10'000, 2);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<QString> texts = base;
        for (size_t i = 0; i < texts.size(); ++i)
            texts[i] = QString(1 + (round * 7 + int(i)) % 40, QChar(u' ')) + texts[i];
        ++round;
        state.ResumeTiming();
        for (const QString& text : texts) {
            QString canonical = ChordSyntax::normalize(text);
            benchmark::DoNotOptimize(canonical);
            auto tones = ChordTones::tones(canonical);
            benchmark::DoNotOptimize(tones);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(base.size()));
}
BENCHMARK(BM_NormalizeAndTonesUncached);

// Flipping the note-name flag between passes: the cache must keep both readings apart.
void BM_NormalizeAndTonesFlagFlips(benchmark::State& state)
{
    static const std::vector<QString> texts = realisticChordTexts(10'000, 3);
    const bool saved = ChordSyntax::useInternationalNoteNames();
    bool international = true;
    for (auto _ : state) {
        ChordSyntax::setUseInternationalNoteNames(international);
        international = !international;
        for (const QString& text : texts) {
            QString canonical = ChordSyntax::normalize(text);
            benchmark::DoNotOptimize(canonical);
            auto tones = ChordTones::tones(canonical);
            benchmark::DoNotOptimize(tones);
        }
    }
    ChordSyntax::setUseInternationalNoteNames(saved);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(texts.size()));
}
BENCHMARK(BM_NormalizeAndTonesFlagFlips);

}  // namespace
