// The sheet of a long song with chords, a melody and two verses of lyrics in every bar, laid out
// and painted the way the canvas does it: the full layout (500 and 5,000 bars in one run, to see
// that it grows linearly), one chord edit through relayout and element reuse to a repainted
// 1600 × 1000 viewport at zoom 1, and a scroll by one screen.
//
// Goals: edit to repainted frame ≤ 4 ms, scroll repaint ≤ 8 ms, layout linear in bars.

#include "widget_bench_main.h"
#include "base/fake_scheduler.h"
#include "base/status_overlay_controller.h"
#include "base/text_metrics.h"
#include "settings/app_settings_controller.h"
#include "shell/dokument_tab.h"
#include "app/sheet/sheet_page.h"
#include "sheet/paint/page_element.h"
#include "app/sheet/sheet_canvas.h"
#include "sheet/layout/sheet_layout.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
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
    state.counters["bars"] = double(state.range(0));
    state.counters["us_per_bar"] = benchmark::Counter(double(state.range(0)),
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}

// Layout and element tree from nothing: what opening the song costs before the first paint.
void BM_SheetBuild(benchmark::State& state)
{
    const auto song = longSong(int(state.range(0)));
    const QFontTextMetrics metrics;
    for (auto _ : state) {
        PageElement page(metrics);
        PageElement::Update u;
        u.song = song;
        u.settings = modeBSettings();
        benchmark::DoNotOptimize(page.update(u));
    }
    state.counters["bars"] = double(state.range(0));
}

// The viewport's pixels: what the canvas's paint event draws when a scroll area shows it from
// `top` on.
void paintViewport(const SheetCanvas& canvas, QImage& image, double top)
{
    QPainter p(&image);
    p.translate(0.0, -std::floor(top));
    canvas.paintSheet(p, QRect(0, int(std::floor(top)), image.width(), image.height()));
}

// How many times the canvas's bars recorded their pictures.
int recorded(const SheetCanvas& canvas)
{
    int sum = 0;
    for (const auto& line : canvas.page().lines())
        for (const auto& bar : line->bars())
            sum += bar ? bar->recordings() : 0;
    return sum;
}

// One chord typed into a bar in view: a new song with one new bar, the layout, the keys of every
// bar (one element built anew) and the viewport repainted.
void BM_ChordEditToFrame(benchmark::State& state)
{
    const auto base = longSong(500);
    SheetCanvas canvas;
    canvas.setSettings(modeBSettings());
    canvas.setSong(base);
    QImage image(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    const double top = canvas.layout().line(40).top;
    paintViewport(canvas, image, top);
    const int edited = canvas.layout().line(42).firstBar + 1;
    int turn = 0;
    int built = 0;
    for (auto _ : state) {
        Song next = *base;
        next.bars[size_t(edited)] = next.bars[size_t(edited)]->copyShared(
            {.chordBars = std::vector<ChordBar>{{.startBeat = 0.0, .lengthBeats = 4.0,
                                                 .chord = (turn++ % 2) ? QStringLiteral("Bb7") : QStringLiteral("Gm7")}}});
        canvas.setSong(std::make_shared<const Song>(std::move(next)));
        built = canvas.lastBuilt();
        paintViewport(canvas, image, top);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["bars_built"] = built;
}

// Scrolling by one screen, back and forth: the bars in view are painted from their pictures.
void BM_ScrollOneScreen(benchmark::State& state)
{
    SheetCanvas canvas;
    canvas.setSettings(modeBSettings());
    canvas.setSong(longSong(500));
    QImage image(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    const double top = canvas.layout().line(40).top;
    paintViewport(canvas, image, top);
    paintViewport(canvas, image, top + 1000.0);
    int turn = 0;
    const int before = recorded(canvas);
    for (auto _ : state) {
        paintViewport(canvas, image, top + ((turn++ % 2) ? 1000.0 : 0.0));
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["bars_recorded"] = recorded(canvas) - before;
}

// Scrolling onto a screen never painted before: every bar in view records its picture.
void BM_ScrollOntoNewScreen(benchmark::State& state)
{
    SheetCanvas canvas;
    canvas.setSettings(modeBSettings());
    canvas.setSong(longSong(5000));
    QImage image(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    double top = 0.0;
    const double end = canvas.layout().heightPx() - 1000.0;
    const int before = recorded(canvas);
    for (auto _ : state) {
        top = top + 1000.0 < end ? top + 1000.0 : 0.0;
        paintViewport(canvas, image, top);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["bars_recorded"] = recorded(canvas) - before;
}

// The same edit as the program makes it: the chord committed through the tab's page state, whose
// notification lays the page out again, keeps every other bar, and repaints only the areas that
// changed inside the viewport.
void BM_PageChordEditToFrame(benchmark::State& state)
{
    FakeScheduler clock;
    StatusOverlayController status{clock};
    AppSettingsController settings{modeBSettings(), [](const AppSettings&) {}};
    AppContext context{settings, status, clock};
    SheetPageInputs in;
    in.context = &context;
    in.tab = std::make_shared<DokumentTab>(clock);
    SheetPage page(in);
    page.place(PageTransform{});
    // Installed as an edit would be, so the page lays it out.
    page.state().commitMultiBarChange(longSong(500)->bars, 0, false);
    page.resize(1300, int(std::ceil(page.layout().heightPx())));
    QImage image(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    const double top = page.layout().line(40).top;
    paintViewport(page, image, top);
    const int edited = page.layout().line(42).firstBar + 1;
    const QRectF viewport(0.0, std::floor(top), image.width(), image.height());
    int turn = 0;
    int built = 0;
    double painted = 0.0;
    for (auto _ : state) {
        const BarPtr old = page.state().song().bars[size_t(edited)];
        page.state().updateBar(edited, old->copyShared({.chordBars = std::vector<ChordBar>{
                                                           {.startBeat = 0.0, .lengthBeats = 4.0,
                                                            .chord = (turn++ % 2) ? QStringLiteral("Bb7")
                                                                                  : QStringLiteral("Gm7")}}}));
        built = page.lastBuilt();
        painted = 0.0;
        QPainter p(&image);
        p.translate(0.0, -viewport.top());
        for (const QRectF& area : page.page().changedAreas()) {
            const QRect dirty = page.toWidget(area).toAlignedRect().intersected(viewport.toAlignedRect());
            if (dirty.isEmpty())
                continue;
            p.setClipRect(dirty);
            page.paintSheet(p, dirty);
            painted += dirty.width() * double(dirty.height());
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["bars_built"] = built;
    state.counters["px_painted"] = painted;
}

BENCHMARK(BM_SheetLayout)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SheetBuild)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChordEditToFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageChordEditToFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollOneScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollOntoNewScreen)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

int main(int argc, char** argv)
{
    return runWidgetBenchmarks(argc, argv);
}
