// From the program's start to its first frame, as far as the program's own code takes it, in two
// parts. FacesAndSplashToFirstFrame: the faces the first frame shows registered (loadBundledFonts),
// the root with its settings controller, the theme and the splash gate, the window shown and its
// first frame painted by the event loop (the splash; the offscreen platform stands in for the X
// server). MainWindowBuiltBeneathTheSplash: what the program does once that frame is on the screen,
// the main window's state with its first tab and services, its views and the first sheet page built
// beneath the splash. The process's start and the application object are left out: they are made
// once, and the outside timer (scripts/latency.sh) measures the whole start. The clock stands still:
// nothing that waits for a later frame runs.

#include "app/window/varnel_app.h"
#include "base/assets.h"
#include "base/fake_scheduler.h"
#include "program_window.h"
#include "settings/app_settings.h"

#include <QApplication>
#include <QFontDatabase>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <optional>

namespace {

// A user's start past the language prompt, the tutorial and the update check as they come.
AppSettings startSettings()
{
    AppSettings settings;
    settings.languagePrompted = true;
    return settings;
}

// The start up to the splash's first frame: its faces, the root, the window shown and painted.
void toFirstFrame(std::optional<VarnelApp>& root, FakeScheduler& clock)
{
    loadBundledFonts(BundledFonts::firstFrame);
    root.emplace(startSettings(), [](const AppSettings&) {}, clock);
    root->frame()->show();
    QApplication::processEvents();
}

void close(std::optional<VarnelApp>& root)
{
    root->frame()->hide();
    root.reset();
}

// One start per iteration, from freshly removed application fonts to a closed window. The clock is
// paused around it: `start` resumes it for the span it measures and pauses it again.
template <typename Start>
void eachStart(benchmark::State& state, Start start)
{
    benchApplication();
    for (auto _ : state) {
        state.PauseTiming();
        QFontDatabase::removeAllApplicationFonts();
        FakeScheduler clock;
        std::optional<VarnelApp> root;
        start(root, clock);
        close(root);
        state.ResumeTiming();
    }
}

void BM_FacesAndSplashToFirstFrame(benchmark::State& state)
{
    eachStart(state, [&state](std::optional<VarnelApp>& root, FakeScheduler& clock) {
        state.ResumeTiming();
        toFirstFrame(root, clock);
        state.PauseTiming();
    });
}

void BM_MainWindowBuiltBeneathTheSplash(benchmark::State& state)
{
    eachStart(state, [&state](std::optional<VarnelApp>& root, FakeScheduler& clock) {
        toFirstFrame(root, clock);
        state.ResumeTiming();
        benchmark::DoNotOptimize(root->shell());
        QApplication::processEvents();
        state.PauseTiming();
    });
}

} // namespace

BENCHMARK(BM_FacesAndSplashToFirstFrame)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainWindowBuiltBeneathTheSplash)->Iterations(10)->Unit(benchmark::kMillisecond);
