// Typing one chord into a 500-bar song, the way the program does it: the chord editor is open over
// a bar in view with "Fmaj7" typed; the Enter key press goes to the text field, the block stores
// the normalised chord through the input port, the page replaces the bar, the canvas lays the song
// out again (one bar element built anew) and the 1600 × 1000 viewport is repainted.
//
// Goal: key press to repainted frame ≤ 4 ms.

#include "widget_bench_main.h"
#include "base/scheduler.h"
#include "sheet/input/sheet_input_port.h"
#include "app/sheet/chord_row_input.h"
#include "sheet/state/modifier_watch.h"
#include "app/sheet/sheet_canvas.h"
#include "sheet/state/tuplet_buildup.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

BarPtr songBar(int index)
{
    auto bar = std::make_shared<Bar>();
    for (int i = 0; i < 4; ++i) {
        Note n;
        n.startBeat = i;
        n.lengthBeats = 1.0;
        n.pitchMidi = 64 + (index + i) % 7;
        bar->notes.push_back(n);
    }
    bar->chordBars.push_back(ChordBar{.startBeat = 0.0, .lengthBeats = 2.0, .chord = QStringLiteral("Dm7")});
    bar->chordBars.push_back(ChordBar{.startBeat = 2.0, .lengthBeats = 2.0, .chord = QStringLiteral("G7")});
    return bar;
}

// The page's part: a changed bar replaces the song's bar, and the canvas takes the new song.
class SongHost : public SheetInputPort {
public:
    SongHost(SheetCanvas& canvas, std::shared_ptr<const Song> song) : canvas_(canvas), song_(std::move(song)) {}
    const Song& song() const override { return *song_; }
    void updateBar(int bar, const BarPtr& changed) override
    {
        Song next = *song_;
        next.bars[size_t(bar)] = changed;
        song_ = std::make_shared<const Song>(std::move(next));
        canvas_.setSong(song_);
    }

private:
    SheetCanvas& canvas_;
    std::shared_ptr<const Song> song_;
};

void paintViewport(const SheetCanvas& canvas, QImage& image, double top)
{
    QPainter p(&image);
    p.translate(0.0, -std::floor(top));
    canvas.paintSheet(p, QRect(0, int(std::floor(top)), image.width(), image.height()));
}

void BM_TypeChordToFrame(benchmark::State& state)
{
    Song song;
    for (int b = 0; b < 500; ++b)
        song.bars.push_back(songBar(b));
    auto songPtr = std::make_shared<const Song>(song);
    SheetCanvas canvas;
    AppSettings settings = AppSettings::defaults();
    settings.globalModus = SongModus::modeB;
    canvas.setSettings(settings);
    SongHost host(canvas, songPtr);
    canvas.setSong(songPtr);
    QtScheduler scheduler;
    TupletBuildupController buildup;
    ChordRowInput::Services services;
    services.scheduler = &scheduler;
    services.port = &host;
    services.buildup = &buildup;
    services.modifiers = &ModifierWatch::shared();
    services.settings = [settings] { return settings; };
    ChordRowInput input(&canvas, services);
    QImage image(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    const double top = canvas.layout().line(40).top;
    paintViewport(canvas, image, top);
    const int edited = canvas.layout().line(42).firstBar + 1;
    int turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        input.startEdit(ChordRef{edited, 0});
        QApplication::processEvents();
        input.editor()->setText((turn++ % 2) ? QStringLiteral("Fmaj7") : QStringLiteral("Bb7"));
        Q_EMIT input.editor()->textEdited(input.editor()->text());
        state.ResumeTiming();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(input.editor(), &enter);
        paintViewport(canvas, image, top);
        benchmark::DoNotOptimize(image.constBits());
    }
    const QString stored = canvas.layout().song().bars[size_t(edited)]->chordBars[0].chord;
    if (stored != QStringLiteral("Fmaj7") && stored != QStringLiteral("Bb7"))
        state.SkipWithError("the chord was not stored");
    state.counters["bars_built"] = canvas.lastBuilt();
}

BENCHMARK(BM_TypeChordToFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return runWidgetBenchmarks(argc, argv);
}
