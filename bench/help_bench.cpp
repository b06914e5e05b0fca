// The help window from the request to its first paint into an image, and a search over a help file.
//
// BM_HelpWindowFreshOutlineToFirstPaintIntoAnImage: the first opening of a run: the German help file read from
// the assets and parsed, the window built over an empty 1400 × 900 window at the first chapter, laid
// out and rendered once into an image (no window system: the render stands in for the window's first
// frame). BM_HelpWindowCachedOutlineToFirstPaintIntoAnImage:
// a later opening, the outline already in memory. Fonts and the application object are made once
// before, as the program makes them once.
//
// BM_HelpOutlineSearch: one search of the parsed German help file, as each typed letter runs it.

#include "app/help/help_browser_view.h"
#include "base/assets.h"
#include "base/fake_scheduler.h"
#include "shell/help/help_outline_store.h"
#include "shell/help/help_platform_keys.h"
#include "widget_bench_main.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <benchmark/benchmark.h>

namespace {

void openAndPaint(HelpOutlineStore& store, QWidget& host, QImage& frame)
{
    FakeScheduler clock;
    HelpBrowserPosition position;
    showHelpBrowser(&host, clock, AppLanguage::de, std::nullopt, store, position);
    QApplication::processEvents();
    QPainter p(&frame);
    host.render(&p);
}

void closeAll(QWidget& host)
{
    for (HelpBrowserOverlay* o : host.findChildren<HelpBrowserOverlay*>())
        o->close();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_HelpWindowFreshOutlineToFirstPaintIntoAnImage(benchmark::State& state)
{
    QWidget host;
    host.resize(1400, 900);
    host.show();
    QImage frame(host.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        HelpOutlineStore store([](const QString& path) { return readTextAsset(path); });
        openAndPaint(store, host, frame);
        state.PauseTiming();
        closeAll(host);
        state.ResumeTiming();
    }
}

void BM_HelpWindowCachedOutlineToFirstPaintIntoAnImage(benchmark::State& state)
{
    QWidget host;
    host.resize(1400, 900);
    host.show();
    QImage frame(host.size(), QImage::Format_ARGB32_Premultiplied);
    HelpOutlineStore store([](const QString& path) { return readTextAsset(path); });
    store.load(AppLanguage::de);
    for (auto _ : state) {
        openAndPaint(store, host, frame);
        state.PauseTiming();
        closeAll(host);
        state.ResumeTiming();
    }
}

void BM_HelpOutlineSearch(benchmark::State& state, const char* query)
{
    const std::optional<QString> text = readTextAsset(helpOutlineAsset(AppLanguage::de));
    if (!text) {
        state.SkipWithError("no German help file in the assets");
        return;
    }
    const HelpOutline outline = parseHelpOutline(helpKeysForPlatform(*text, AppLanguage::de));
    const QString q = QString::fromUtf8(query);
    size_t hits = 0;
    for (auto _ : state) {
        const std::vector<HelpSearchHit> found = outline.search(q);
        hits = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["hits"] = double(hits);
    state.counters["nodes"] = double(outline.allNodes().size());
}

} // namespace

BENCHMARK(BM_HelpWindowFreshOutlineToFirstPaintIntoAnImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HelpWindowCachedOutlineToFirstPaintIntoAnImage)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HelpOutlineSearch, takt, "takt")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_HelpOutlineSearch, loop, "loop")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_HelpOutlineSearch, nothingFound, "xylophon")->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return runWidgetBenchmarks(argc, argv);
}
