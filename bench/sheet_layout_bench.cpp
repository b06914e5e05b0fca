// The sheet's geometry and page of a long song with two chords, a melody and two verses of lyrics
// in every bar, mode B, without a window:
// - BM_SheetLayout: the layout of the whole song from nothing, as opening it lays it out, and the
//   layout let go again (counter: the time per bar, which should not grow with the song);
// - BM_ChordEditSongCopiedAndLaidOut: one bar's chord changed as an edit changes it (the song copied
//   with the new bar, its line index handed over), the song laid out from the layout before, as every
//   edit lays it out, and the song of 20 edits before let go, as the page's undo history lets it go
//   (counter: the lines laid out anew);
// - BM_PageLaidOutAndFirstScreenPaintedIntoAnImage: a new page's update and the paint of its first
//   1600 × 1000 pixels into an image, the bars built for the lines painted (counter: bar elements).
// The window's own path of an edit and a scroll, with its repaint, is in edit_to_frame_bench.cpp.

#include "widget_bench_main.h"
#include "base/text_metrics.h"
#include "model/song_lines.h"
#include "sheet/paint/page_element.h"
#include "app/sheet/sheet_canvas.h"
#include "sheet/layout/sheet_layout.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <deque>
#include <memory>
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

void BM_SheetLayout(benchmark::State& state)
{
    const auto song = longSong(int(state.range(0)));
    const AppSettings settings = modeBSettings();
    const QFontTextMetrics metrics;
    for (auto _ : state) {
        const SheetLayout layout(song, settings, false, metrics);
        benchmark::DoNotOptimize(layout.heightPx());
    }
    state.counters["perBar"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                                             benchmark::Counter::kInvert);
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

BENCHMARK(BM_SheetLayout)->Arg(500)->Arg(5000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChordEditSongCopiedAndLaidOut)->Arg(500)->Arg(5000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageLaidOutAndFirstScreenPaintedIntoAnImage)->Arg(500)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return runWidgetBenchmarks(argc, argv);
}
