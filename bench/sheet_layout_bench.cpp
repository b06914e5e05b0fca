// The sheet's geometry and page of a long song with two chords, a melody and two verses of lyrics
// in every bar, mode B, without a window. Each layout of a whole song below is made from nothing and
// let go again inside the clock, as the page lets the layout before go; the song and its line index are
// made before the clock starts. Counter perBar: the time per bar, which should not grow with the song.
// - BM_SheetLayout: the whole song laid out again on screen, its bars laid out before (the song keeps
//   the facts the layout reads of them side by side, BarList::keepSheetFacts), as a changed setting,
//   key, volta, line break or bar count and every whole screen layout after the first lay it out. It
//   places every line (works it out whole, keeps where it begins and ends and what the next line
//   starts from); the lines' and bars' geometry (LineGeometry, BarGeometry) is worked out again per
//   block of 32 lines when one of them is first read, which this does not time: see the next two.
// - BM_SheetLayoutAndEveryBarRead: the same, then every bar asked for, so every block works out its
//   lines and bars: what a walk over all lines or bars costs on top of the layout;
// - BM_SheetLayoutBarsOfOneBlockFirstRead: a bar in the middle of a whole layout asked for the first
//   time, which works out the 32 lines around it and their bars (the layout made while the clock
//   stands still): what the first paint of a screen adds per block it shows;
// - BM_SheetLayoutOfNewBars: the first layout of bars never laid out, as opening a song lays it out:
//   a new song each time, made while the clock stands still;
// - BM_SheetLayoutFloorReadingTheBars, BM_SheetLayoutFloorWritingTheGeometry: floors beside
//   BM_SheetLayout, nothing worked out. The first only reads what the layout must read of the song
//   (each bar's facts, through the song's list of bars, as the layout reads them); the second also
//   writes what a whole layout keeps, a record per line as large as the layout's own (what the line
//   started from and where it lies) in blocks of 32 lines, and lets them go. Where a floor grows with
//   the song, so must the layout: it is the memory the song's facts and the layout's records take
//   against the caches.
// - BM_ChordEditSongCopiedAndLaidOut: one bar's chord changed as an edit changes it (the song copied
//   with the new bar, its line index handed over), the song laid out from the layout before, as every
//   edit lays it out, and the song of 20 edits before let go, as the page's undo history lets it go
//   (counter: the lines laid out anew);
// - BM_PageLaidOutAndFirstScreenPaintedIntoAnImage: a new page's update and the paint of its first
//   1600 × 1000 pixels into an image, the bars built for the lines painted (counter: bar elements);
//   from the second round on, the song keeps its bars' facts.
// The window's own path of an edit and a scroll, with its repaint, is in edit_to_frame_bench.cpp.

#include "widget_bench_main.h"
#include "base/text_metrics.h"
#include "model/bar.h"
#include "model/song_lines.h"
#include "sheet/paint/page_element.h"
#include "app/sheet/sheet_canvas.h"
#include "sheet/layout/sheet_layout.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace {

Note pitched(double start, double length, int pitch)
{
    Note n;
    n.startBeat = start;
    n.lengthBeats = length;
    n.pitchMidi = pitch;
    return n;
}

BarPtr songBar(int index)
{
    static const std::array<const char*, 8> kChords = {"Cmaj7", "A7b9", "Dm7", "G7", "Ebmaj7", "F#m7b5", "B7", "Em"};
    auto bar = std::make_shared<Bar>();
    const int t = index % 5;
    switch (index % 3) {
    case 0:
        for (int i = 0; i < 4; ++i)
            bar->notes.push_back(pitched(i, 1.0, 64 + t + i));
        break;
    case 1:
        for (int i = 0; i < 8; ++i)
            bar->notes.push_back(pitched(i * 0.5, 0.5, 67 + t - (i % 4)));
        break;
    default:
        bar->notes.push_back(pitched(0, 2.0, 72 - t));
        bar->notes.push_back(pitched(2, 1.5, 71 - t));
        bar->notes.push_back(pitched(3.5, 0.5, 69 - t));
        break;
    }
    bar->chordBars.push_back(ChordBar{.startBeat = 0.0, .lengthBeats = 2.0, .chord = kChords[size_t(index % 8)]});
    bar->chordBars.push_back(ChordBar{.startBeat = 2.0, .lengthBeats = 2.0, .chord = kChords[size_t((index + 3) % 8)]});
    bar->lyrics = QStringLiteral("la la la");
    bar->moreVerses = {QStringLiteral("lo lo lo")};
    if (index % 16 == 15)
        bar->endBarline = Barline::repeatEnd;
    return bar;
}

std::shared_ptr<const Song> longSong(int bars)
{
    Song song;
    song.keySigFlats = 1;
    song.keyName = QStringLiteral("F-Dur");
    for (int b = 0; b < bars; ++b)
        song.bars.push_back(songBar(b));
    return std::make_shared<const Song>(song);
}

AppSettings modeBSettings()
{
    AppSettings s = AppSettings::defaults();
    s.globalModus = SongModus::modeB;
    return s;
}

void timePerBar(benchmark::State& state)
{
    state.counters["perBar"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                                             benchmark::Counter::kInvert);
}

// The song of the benchmark's size, every bar laid out once before the clock starts.
struct SongLaidOutBefore {
    explicit SongLaidOutBefore(const benchmark::State& state) : song(longSong(int(state.range(0))))
    {
        const SheetLayout before(song, settings, false, metrics);
    }
    const std::shared_ptr<const Song> song;
    const AppSettings settings = modeBSettings();
    const QFontTextMetrics metrics;
};

void BM_SheetLayout(benchmark::State& state)
{
    const SongLaidOutBefore laid(state);
    for (auto _ : state) {
        const SheetLayout layout(laid.song, laid.settings, false, laid.metrics);
        benchmark::DoNotOptimize(layout.heightPx());
    }
    timePerBar(state);
}

void BM_SheetLayoutAndEveryBarRead(benchmark::State& state)
{
    const SongLaidOutBefore laid(state);
    for (auto _ : state) {
        const SheetLayout layout(laid.song, laid.settings, false, laid.metrics);
        double right = 0.0;
        for (int b = 0; b < layout.barCount(); ++b)
            right += layout.bar(b)->rect.right();
        benchmark::DoNotOptimize(right);
    }
    timePerBar(state);
}

void BM_SheetLayoutBarsOfOneBlockFirstRead(benchmark::State& state)
{
    const auto song = longSong(int(state.range(0)));
    const AppSettings settings = modeBSettings();
    const QFontTextMetrics metrics;
    std::optional<SheetLayout> layout;
    for (auto _ : state) {
        state.PauseTiming();
        layout.reset();
        layout.emplace(song, settings, false, metrics);
        state.ResumeTiming();
        benchmark::DoNotOptimize(layout->bar(layout->barCount() / 2)->rect.right());
    }
}

void BM_SheetLayoutOfNewBars(benchmark::State& state)
{
    const AppSettings settings = modeBSettings();
    const QFontTextMetrics metrics;
    std::shared_ptr<const Song> song;
    for (auto _ : state) {
        state.PauseTiming();
        song.reset();
        song = longSong(int(state.range(0)));
        lineStarts(*song);
        state.ResumeTiming();
        const SheetLayout layout(song, settings, false, metrics);
        benchmark::DoNotOptimize(layout.heightPx());
    }
    timePerBar(state);
}

// What the layout reads of every bar, summed so that no read can be left out.
long long readFacts(const Song& song)
{
    long long sum = 0;
    for (size_t b = 0; b < song.bars.size(); ++b) {
        const BarSheetFacts f = song.bars.sheetFacts(b);
        sum += f.onsets + f.verses + f.timeSigNum + int(f.endBarline) + (f.hidden ? 1 : 0) +
               std::llround(f.lastChordStart + f.lastChordLength);
    }
    return sum;
}

void BM_SheetLayoutFloorReadingTheBars(benchmark::State& state)
{
    const auto song = longSong(int(state.range(0)));
    song->bars.keepSheetFacts();
    for (auto _ : state)
        benchmark::DoNotOptimize(readFacts(*song));
    timePerBar(state);
}

void BM_SheetLayoutFloorWritingTheGeometry(benchmark::State& state)
{
    const auto song = longSong(int(state.range(0)));
    const int lines = lineCount(*song);
    song->bars.keepSheetFacts();
    constexpr int kBlockLines = 32;
    // As large as what the layout keeps per line: what it started from (metre, number, barline,
    // chord reaching in, top, ink) and where it begins and ends.
    struct LineKept {
        int num = 4;
        int den = 4;
        int visible = 0;
        std::optional<Barline> barlineBefore;
        int chordSource = -1;
        double chordEnd = 0.0;
        double top = 0.0;
        double inkBelow = 0.0;
        double placeTop = 0.0;
        double placeBottom = 0.0;
    };
    struct Block {
        std::vector<LineKept> lines;
    };
    for (auto _ : state) {
        benchmark::DoNotOptimize(readFacts(*song));
        std::vector<std::shared_ptr<Block>> blocks;
        blocks.reserve(size_t((lines + kBlockLines - 1) / kBlockLines));
        for (int l0 = 0; l0 < lines; l0 += kBlockLines) {
            auto block = std::make_shared<Block>();
            const int count = std::min(kBlockLines, lines - l0);
            block->lines.resize(size_t(count));
            for (int k = 0; k < count; ++k) {
                LineKept& line = block->lines[size_t(k)];
                line.visible = l0 + k;
                line.top = double(l0 + k);
                line.placeBottom = line.top + 1.0;
            }
            blocks.push_back(std::move(block));
        }
        benchmark::DoNotOptimize(blocks.data());
    }
    timePerBar(state);
}

void BM_ChordEditSongCopiedAndLaidOut(benchmark::State& state)
{
    const int bars = int(state.range(0));
    const auto base = longSong(bars);
    const AppSettings settings = modeBSettings();
    const QFontTextMetrics metrics;
    auto layout = std::make_shared<const SheetLayout>(base, settings, false, metrics);
    const int edited = bars / 2;
    int turn = 0;
    int laidOut = 0;
    constexpr size_t kUndoSteps = 20;
    std::deque<std::shared_ptr<const SheetLayout>> history;
    for (auto _ : state) {
        Song next = layout->song();
        next.bars.set(size_t(edited), next.bars[size_t(edited)]->copyShared(
            {.chordBars = std::vector<ChordBar>{{.startBeat = 0.0, .lengthBeats = 4.0,
                                                 .chord = (turn++ % 2) ? QStringLiteral("Bb7") : QStringLiteral("Gm7")}}}));
        auto song = std::make_shared<const Song>(std::move(next));
        // The edited song takes over the line index, as the page's history hands it over.
        carryLineIndex(layout->song(), *song);
        auto made = std::make_shared<const SheetLayout>(*layout, song, settings, false, metrics);
        laidOut = made->linesLaidOut();
        // The page's history keeps the songs before for undo and lets the oldest go.
        history.push_back(std::move(layout));
        if (history.size() > kUndoSteps)
            history.pop_front();
        layout = std::move(made);
    }
    state.counters["linesLaidOut"] = laidOut;
}

// The viewport's pixels: what the canvas's paint event draws when a scroll area shows it from
// `top` on.
void paintViewport(const SheetCanvas& canvas, QImage& image, double top)
{
    QPainter p(&image);
    p.translate(0.0, -std::floor(top));
    canvas.paintSheet(p, QRect(0, int(std::floor(top)), image.width(), image.height()));
}

void BM_PageLaidOutAndFirstScreenPaintedIntoAnImage(benchmark::State& state)
{
    const auto song = longSong(int(state.range(0)));
    QImage image(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    int elements = 0;
    for (auto _ : state) {
        SheetCanvas canvas;
        canvas.setSettings(modeBSettings());
        canvas.setSong(song);
        paintViewport(canvas, image, 0.0);
        elements = canvas.page().elementCount();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["barElements"] = elements;
}

// The whole song's layout at every size, each repeated and its median reported: the machine's other
// work moves a single run by a third.
void wholeSongSizes(benchmark::internal::Benchmark* b)
{
    for (const int bars : {500, 5000, 20000, 50000, 100000})
        b->Arg(bars);
    b->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_SheetLayout)->Apply(wholeSongSizes);
BENCHMARK(BM_SheetLayoutAndEveryBarRead)->Apply(wholeSongSizes);
BENCHMARK(BM_SheetLayoutBarsOfOneBlockFirstRead)->Arg(500)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SheetLayoutOfNewBars)->Apply(wholeSongSizes);
BENCHMARK(BM_SheetLayoutFloorReadingTheBars)->Apply(wholeSongSizes);
BENCHMARK(BM_SheetLayoutFloorWritingTheGeometry)->Apply(wholeSongSizes);
BENCHMARK(BM_ChordEditSongCopiedAndLaidOut)->Arg(500)->Arg(5000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageLaidOutAndFirstScreenPaintedIntoAnImage)->Arg(500)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return runWidgetBenchmarks(argc, argv);
}
