// From the program's start to the main window built beneath the splash: the root with its settings
// controller, the splash gate, the main window's state with its first tab and services, its views
// and the first sheet page, shown and laid out once, and the tasks of the first frame. The clock
// stands still, so the 3 s the splash is held is not counted. Fonts and the application object are
// made once before, as the program makes them once.

#include "base/assets.h"
#include "base/fake_scheduler.h"
#include "settings/app_settings.h"
#include "app/window/varnel_app.h"

#include <QApplication>
#include <QStandardPaths>
#include <QWidget>

#include <benchmark/benchmark.h>

namespace {

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "bench_app_start";
    static char* argv[] = {name, nullptr};
    if (qApp)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("VarnelBench"));
    QApplication::setApplicationName(QStringLiteral("VarnelBench"));
    // The start places the factory preset in the documents folder: a test folder here.
    QStandardPaths::setTestModeEnabled(true);
    loadBundledFonts();
}

void BM_MainWindowBuiltBeneathTheSplash(benchmark::State& state)
{
    ensureApplication();
    AppSettings settings;
    settings.languagePrompted = true;
    for (auto _ : state) {
        FakeScheduler clock;
        VarnelApp root(settings, [](const AppSettings&) {}, clock);
        root.frame()->show();
        QApplication::processEvents();
        clock.flush();
        benchmark::DoNotOptimize(root.shell());
        state.PauseTiming();
        root.frame()->hide();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_MainWindowBuiltBeneathTheSplash)->Iterations(10)->Unit(benchmark::kMillisecond);
