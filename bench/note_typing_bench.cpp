// Typing one note into a song of 500 or 50,000 bars on a sheet page of its own, without the program's
// window: a tab's sheet page in note-edit mode with the compass cursor in a bar in view; the Enter key
// press goes to the page, which writes a note at the cursor through the placement rules (the bar's
// notes cut, bows checked, the song normalised, one undo step), lays the song out again (the changed
// bar built anew) and marks what changed for repainting; then the page's 1600 × 1000 viewport is
// painted into an image. The note alternates between two pitches on the same beat, so each press
// writes a note of its own. The program's window, its repaint and the X server come on top: the
// goal of 4 ms from key press to repainted frame is measured in the window, for a chord
// (edit_to_frame_bench.cpp inside the program, scripts/latency.sh from outside).

#include "widget_bench_main.h"

#include "app/sheet/sheet_page.h"
#include "base/fake_scheduler.h"
#include "base/status_overlay_controller.h"
#include "settings/app_settings_controller.h"
#include "shell/app_context.h"
#include "shell/dokument_tab.h"
#include "shell/note_edit_mode_controller.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

BarPtr melodyBar(int index)
{
    Bar bar;
    for (int i = 0; i < 4; ++i)
        bar.notes.push_back(Note{.startBeat = double(i), .lengthBeats = 1.0, .pitchMidi = 64 + (index + i) % 7});
    bar.chordBars = {ChordBar{.startBeat = 0.0, .lengthBeats = 2.0, .chord = QStringLiteral("Dm7")},
                     ChordBar{.startBeat = 2.0, .lengthBeats = 2.0, .chord = QStringLiteral("G7")}};
    return std::make_shared<const Bar>(std::move(bar));
}

void BM_TypeNoteOnPageAndPaintViewportIntoAnImage(benchmark::State& state)
{
    Song song;
    for (int b = 0; b < int(state.range(0)); ++b)
        song.bars.push_back(melodyBar(b));
    song.barsPerLine = 4;

    FakeScheduler clock;
    StatusOverlayController status(clock);
    AppSettings defaults = AppSettings::defaults();
    defaults.globalModus = SongModus::modeB;
    AppSettingsController settings(defaults, [](const AppSettings&) {});
    AppContext context{settings, status, clock};
    SheetPageInputs inputs;
    inputs.context = &context;
    inputs.tab = std::make_shared<DokumentTab>(clock);
    inputs.isActive = true;
    SheetPage page(inputs);
    PageTransform transform;
    page.resize(1300, 4409);
    page.place(transform);
    page.state().setSong(std::make_shared<const Song>(std::move(song)));
    clock.flush();

    QImage image(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    const double top = page.layout().line(40).top;
    const auto paintViewport = [&] {
        QPainter p(&image);
        p.translate(0.0, -std::floor(top));
        page.paintSheet(p, QRect(0, int(std::floor(top)), image.width(), image.height()));
    };
    const int bar = page.layout().line(42).firstBar + 1;
    inputs.tab->noteEditModeController.activate();
    paintViewport();

    int turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        page.state().melody().setCompassCursor(CompassCursor{bar, 1.0, (turn++ % 2) ? 1 : -1});
        clock.flush();
        paintViewport();
        state.ResumeTiming();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(&page, &enter);
        paintViewport();
        benchmark::DoNotOptimize(image.constBits());
    }
    const std::vector<Note>& notes = page.state().song().bars[size_t(bar)]->notes;
    if (notes.size() != 4 || (notes[1].pitchMidi != 72 && notes[1].pitchMidi != 69))
        state.SkipWithError("the note was not written");
}

BENCHMARK(BM_TypeNoteOnPageAndPaintViewportIntoAnImage)->Arg(500)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return runWidgetBenchmarks(argc, argv);
}
