// What a note key costs the sheet after the song changed, without the program's window: a sheet canvas
// of a generated song (two chords and a melody in every bar, mode B), placed at zoom 1, is handed the
// song with the first note of bar 0 one step higher or lower (the song is made before the clock, as
// the page's state makes it); inside the clock the canvas lays the song out from the layout before,
// builds the changed bar anew and names the areas that changed, and each of those areas is painted
// into a 1600 × 1000 image in turn (the bar's column before and after the edit are two areas, painted
// one after the other, where the window paints their region once). The first bar is the one beside the
// header, so the header's own drawing is in the figure whenever a changed column reaches it.
// Counter: the pixels of the areas painted per edit.

#include "widget_bench_main.h"

#include "app/sheet/sheet_canvas.h"
#include "bench_songs.h"
#include "model/song_lines.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

AppSettings modeB()
{
    AppSettings s = AppSettings::defaults();
    s.globalModus = SongModus::modeB;
    return s;
}

// The song with the first pitched note of bar 0 moved by `by` semitones.
std::shared_ptr<const Song> withFirstNoteMoved(const std::shared_ptr<const Song>& song, int by)
{
    Song next = *song;
    std::vector<Note> notes = next.bars[0]->notes;
    for (Note& n : notes)
        if (n.pitchMidi) {
            n = n.copyWith({.pitchMidi = *n.pitchMidi + by});
            break;
        }
    next.bars.set(0, next.bars[0]->copyShared({.notes = std::move(notes)}));
    auto made = std::make_shared<const Song>(std::move(next));
    carryLineIndex(*song, *made);
    return made;
}

void BM_FirstBarsNoteChangedLaidOutAndItsAreasPaintedIntoAnImage(benchmark::State& state)
{
    auto song = std::make_shared<const Song>(generatedSong(int(state.range(0))));
    SheetCanvas canvas;
    canvas.setSettings(modeB());
    canvas.place(1.0, 1.0, QPointF(24.0, 24.0), false);
    canvas.setSong(song);
    QImage image(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&image);
        canvas.paintSheet(p, image.rect());
    }
    int turn = 0;
    double pixels = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        song = withFirstNoteMoved(song, (turn++ % 2) ? -2 : 2);
        state.ResumeTiming();
        canvas.setSong(song);
        QPainter p(&image);
        pixels = 0.0;
        for (const QRectF& area : canvas.page().changedAreas()) {
            const QRect dirty = canvas.toWidget(area).toAlignedRect().intersected(image.rect());
            pixels += double(dirty.width()) * dirty.height();
            p.save();
            p.setClipRect(dirty);
            canvas.paintSheet(p, dirty);
            p.restore();
        }
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["pixels"] = pixels;
}

BENCHMARK(BM_FirstBarsNoteChangedLaidOutAndItsAreasPaintedIntoAnImage)
    ->Arg(500)
    ->Arg(5000)
    ->Arg(50000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    return runWidgetBenchmarks(argc, argv);
}
