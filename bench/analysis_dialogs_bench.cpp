// The harmony analysis and arrangement check dialogs, from the request to their content painted: the
// analysis of a generated 200-bar song (melody and two chords a bar) on the dialogs'
// background thread, its answer taken through the event loop, the card built and laid out over an
// empty 1400 × 900 window, and the window rendered once into an image (no window system: the render
// stands in for the window's first frame with content). The settings, the scheduler, the thread
// pool and the fonts are made once before, as the program makes them once.
//
// BM_HarmonyDialogOn200BarSongToContentPaintedIntoAnImage: the goal is at most 50 ms.
// BM_ArrangementCheckOn200BarSongToContentPaintedIntoAnImage: the same for the arrangement check.

#include "app/dialogs/arrangement_check_dialog_view.h"
#include "app/dialogs/harmony_analysis_dialog_view.h"
#include "base/background_work.h"
#include "base/scheduler.h"
#include "bench_songs.h"
#include "settings/app_settings_controller.h"
#include "widget_bench_main.h"
#include "widgets/overlay_dialog.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QWidget>

#include <benchmark/benchmark.h>

namespace {

constexpr int kSongBars = 200;

const Song& song()
{
    static const Song s = generatedSong(kSongBars);
    return s;
}

struct Host {
    Host()
    {
        window.resize(1400, 900);
        window.show();
        QApplication::processEvents();
    }

    QvOverlayDialog* dialog() const { return window.findChild<QvOverlayDialog*>(); }

    // Turns the event loop until the dialog shows its content (not the busy line), then paints the
    // window once.
    void waitAndPaint(QImage& frame)
    {
        QvOverlayDialog* d = dialog();
        const QLabel* busy = d ? d->findChild<QLabel*>(QStringLiteral("qvAnalysisBusy")) : nullptr;
        while (d && busy && (!d->card()->isVisible() || busy->isVisible()))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
        QPainter p(&frame);
        window.render(&p);
    }

    void closeAll()
    {
        for (QvOverlayDialog* d : window.findChildren<QvOverlayDialog*>())
            d->close();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    AppSettingsController settings{AppSettings::defaults(), [](const AppSettings&) {}};
    QtScheduler scheduler;
    ThreadPoolWork work;
    QWidget window;
};

void BM_HarmonyDialogOn200BarSongToContentPaintedIntoAnImage(benchmark::State& state)
{
    Host host;
    QImage frame(host.window.size(), QImage::Format_ARGB32_Premultiplied);
    const AnalysisDialogServices services{host.settings, host.scheduler, host.work, {}};
    for (auto _ : state) {
        showHarmonyAnalysisDialog(&host.window, services, nullptr, song());
        host.waitAndPaint(frame);
        state.PauseTiming();
        host.closeAll();
        state.ResumeTiming();
    }
}

void BM_ArrangementCheckOn200BarSongToContentPaintedIntoAnImage(benchmark::State& state)
{
    Host host;
    QImage frame(host.window.size(), QImage::Format_ARGB32_Premultiplied);
    const AnalysisDialogServices services{host.settings, host.scheduler, host.work, {}};
    for (auto _ : state) {
        showArrangementCheckDialog(&host.window, services, song());
        host.waitAndPaint(frame);
        state.PauseTiming();
        host.closeAll();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_HarmonyDialogOn200BarSongToContentPaintedIntoAnImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArrangementCheckOn200BarSongToContentPaintedIntoAnImage)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return runWidgetBenchmarks(argc, argv);
}
