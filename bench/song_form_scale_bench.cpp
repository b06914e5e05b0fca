// How the song-form functions grow with the song: the same work at 1,000 and 8,000 bars (items per
// second should stay the same when the cost is linear), and a hostile 100,000-bar file that must be
// opened, expanded and checked within a second and 300 MB.

#include "model/arrangement_check.h"
#include "model/playback_order.h"
#include "model/song_lines.h"
#include "model/transpose.h"
#include "model/vrn_file.h"
#include "process_memory.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <memory>
#include <string>

namespace {

// A lead sheet of `bars` bars in sixteen-bar sections: a labelled head, a multi-bar rest of four bars,
// a repeated phrase with two endings, a hidden bar now and then, a line break every fifth section, and
// one D.S. al Coda with its segno, To Coda and coda.
Song formSongOf(int bars)
{
    Song song;
    song.bars.reserve(size_t(bars));
    for (int b = 0; b < bars; ++b) {
        Bar bar;
        const int inSection = b % 16;
        if (inSection == 0)
            bar.sectionLabel = QStringLiteral("Part %1").arg(b / 16);
        if (inSection == 2)
            bar.multiRestCount = 4;
        if (inSection == 6)
            bar.leadingRepeat = true;
        if (inSection == 9) {
            bar.endBarline = Barline::repeatEnd;
            bar.repeatCount = 3;
        }
        if (inSection >= 6)
            bar.chordBars.push_back(ChordBar{.startBeat = 0.0, .lengthBeats = 4.0, .chord = QStringLiteral("Dm7")});
        bar.hidden = b % 53 == 13;
        bar.breakAfter = b % 80 == 79;
        bar.segnoMarker = b == 6;
        bar.codaMarker = b == bars - 3;
        if (b == bars / 2)
            bar.jumpInstruction = JumpInstruction::toCoda;
        else if (b == bars - 4)
            bar.jumpInstruction = JumpInstruction::dsAlCoda;
        song.bars.push_back(std::make_shared<const Bar>(std::move(bar)));
        if (inSection == 9)
            song.voltaPairs.push_back(VoltaPair({VoltaEnding{b, b, std::nullopt, std::nullopt, {1, 2}},
                                                 VoltaEnding{b + 1, b + 1, std::nullopt, std::nullopt, {3}}}));
    }
    return song;
}

// Every per-bar and per-line question the sheet asks while it lays a song out, over the whole song.
// Each round asks about a fresh copy of the song, as the sheet does after every edit.
void BM_LineQueriesOverTheWholeSong(benchmark::State& state)
{
    const Song base = formSongOf(int(state.range(0)));
    const int n = int(base.bars.size());
    for (auto _ : state) {
        const auto song = std::make_shared<const Song>(base);
        long sum = 0;
        for (int b = 0; b < n; ++b) {
            sum += lineOfBar(*song, b) + colOfBar(*song, b);
            sum += multiRestHeadOf(*song, b).value_or(-1);
            sum += isCoveredByMultiRest(*song, b) ? 1 : 0;
            sum += nextMarkableBar(*song, b, 1).value_or(-1) + nextMarkableBar(*song, b, -1).value_or(-1);
        }
        const int lines = lineCount(*song);
        for (int l = 0; l < lines; ++l) {
            sum += firstBarOfLine(*song, l) + barsInLine(*song, l) + slotsInLine(*song, l);
            sum += long(slotHeadsInLine(*song, l).size());
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}
BENCHMARK(BM_LineQueriesOverTheWholeSong)->Arg(1000)->Arg(8000)->Unit(benchmark::kMicrosecond);

// Whether a range can become a multi-bar rest, asked for a two-bar range at every bar (the bar menu).
void BM_MultiRestReasonAtEveryBar(benchmark::State& state)
{
    const Song song = formSongOf(int(state.range(0)));
    const int n = int(song.bars.size());
    for (auto _ : state) {
        int allowed = 0;
        for (int b = 0; b < n; ++b)
            allowed += multiRestBlockReason(song, b, 2) ? 0 : 1;
        benchmark::DoNotOptimize(allowed);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}
BENCHMARK(BM_MultiRestReasonAtEveryBar)->Arg(1000)->Arg(8000)->Unit(benchmark::kMicrosecond);

// The order for playback and the check for the arrangement dialog, one after the other.
void BM_PlaybackOrderAndCheck(benchmark::State& state)
{
    const Song song = formSongOf(int(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(expandPlaybackOrderDetailed(song));
        benchmark::DoNotOptimize(checkArrangement(song));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(song.bars.size()));
    state.counters["played"] = double(expandPlaybackOrder(song).size());
}
BENCHMARK(BM_PlaybackOrderAndCheck)->Arg(1000)->Arg(8000)->Unit(benchmark::kMicrosecond);

// A file made to hurt, 100,000 bars: the first bar repeats (labelled) more often than the step limit
// allows, so the expansion runs to its limit of 6.4 million bars; 50,000 volta pairs each reach from
// their own bar to the end of the song; one short multi-bar rest near the start is the only one, so a
// search for the head of a bar walks far; every fifth bar ends a line by hand.
QByteArray hostileFileText()
{
    constexpr int kBars = 100'000;
    constexpr int kPairs = 50'000;
    std::string text = R"({"formatVersion":1,"song":{"title":"Endlos","manualLineBreaks":true,"bars":[)";
    text.reserve(8'000'000);
    for (int b = 0; b < kBars; ++b) {
        if (b > 0)
            text += ',';
        if (b == 0)
            text += R"({"endBarline":"repeatEnd","repeatCount":2147483647,"sectionLabel":"Intro"})";
        else if (b == 1)
            text += R"({"multiRestCount":3})";
        else if (b % 5 == 0)
            text += R"({"breakAfter":true})";
        else
            text += "{}";
    }
    text += R"(],"voltaPairs":[)";
    for (int k = 0; k < kPairs; ++k) {
        if (k > 0)
            text += ',';
        text += R"({"endings":[{"firstBar":)" + std::to_string(1 + k) + R"(,"lastBar":)" + std::to_string(1 + k)
                + R"(,"passes":[1]},{"firstBar":99998,"lastBar":99999,"passes":[2]}]})";
    }
    text += "]}}";
    return QByteArray::fromStdString(text);
}

void BM_HostileFileOpenedExpandedAndChecked(benchmark::State& state)
{
    static const QByteArray text = hostileFileText();
    double peakMb = 0;
    size_t played = 0;
    for (auto _ : state) {
        const ProcessMemory memory;
        const Song song = VrnFile::decodeUtf8(text);
        const DetailedPlaybackOrder order = expandPlaybackOrderDetailed(song);
        const ArrangementReport report = checkArrangement(song);
        played = order.order.size() + report.order.size();
        benchmark::DoNotOptimize(report);
        peakMb = std::max(peakMb, memory.grownMb());
    }
    state.counters["fileMB"] = double(text.size()) / (1024.0 * 1024.0);
    state.counters["peakMB"] = peakMb;
    state.counters["played"] = double(played);
}
BENCHMARK(BM_HostileFileOpenedExpandedAndChecked)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same run in a program whose heap already holds the room from an earlier round, as after a while
// of work: what is left is the work itself, without the first touch of fresh pages.
void BM_HostileFileOpenedExpandedAndCheckedWarm(benchmark::State& state)
{
    static const QByteArray text = hostileFileText();
    for (auto _ : state) {
        const Song song = VrnFile::decodeUtf8(text);
        benchmark::DoNotOptimize(expandPlaybackOrderDetailed(song));
        benchmark::DoNotOptimize(checkArrangement(song));
    }
}
BENCHMARK(BM_HostileFileOpenedExpandedAndCheckedWarm)->Unit(benchmark::kMillisecond)->Iterations(3);

// The two halves of the first run on their own: reading the file, and expanding and checking the song
// read. Both start from a trimmed heap, as that run does.
void BM_HostileFileOpened(benchmark::State& state)
{
    static const QByteArray text = hostileFileText();
    for (auto _ : state) {
        state.PauseTiming();
        const ProcessMemory memory;
        state.ResumeTiming();
        benchmark::DoNotOptimize(VrnFile::decodeUtf8(text));
    }
}
BENCHMARK(BM_HostileFileOpened)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_HostileFileExpandedAndChecked(benchmark::State& state)
{
    static const QByteArray text = hostileFileText();
    const Song song = VrnFile::decodeUtf8(text);
    double peakMb = 0;
    for (auto _ : state) {
        const ProcessMemory memory;
        benchmark::DoNotOptimize(expandPlaybackOrderDetailed(song));
        benchmark::DoNotOptimize(checkArrangement(song));
        peakMb = std::max(peakMb, memory.grownMb());
    }
    state.counters["peakMB"] = peakMb;
}
BENCHMARK(BM_HostileFileExpandedAndChecked)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same file laid out: every line query and slot head, and a transposition of the whole song.
void BM_HostileFileLaidOutAndTransposed(benchmark::State& state)
{
    static const QByteArray text = hostileFileText();
    const auto decoded = std::make_shared<const Song>(VrnFile::decodeUtf8(text));
    const int n = int(decoded->bars.size());
    for (auto _ : state) {
        const auto song = std::make_shared<const Song>(*decoded);
        long sum = 0;
        for (int b = 0; b < n; ++b)
            sum += lineOfBar(*song, b) + multiRestHeadOf(*song, b).value_or(-1);
        const int lines = lineCount(*song);
        for (int l = 0; l < lines; ++l)
            sum += long(slotHeadsInLine(*song, l).size());
        sum += long(verschoben(song, 5)->bars.size());
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}
BENCHMARK(BM_HostileFileLaidOutAndTransposed)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
