// One chord edit committed on the sheet page's state of a long song, without views: the undo
// snapshot, the clean-up around the edited bar, the song replaced (its list of bars copied, the line
// index handed over), the line count and the selection published. 500 to 100,000 bars in one run;
// the counter divides the time by the bars. What grows with the song is the copy of its list of bars
// and the release of the song the history lets go of (a pointer per bar each); the rest of the
// commit looks at the edited bar and its neighbours.

#include "base/fake_scheduler.h"
#include "base/status_overlay_controller.h"
#include "settings/app_settings_controller.h"
#include "shell/dokument_tab.h"
#include "shell/fake_ports.h"
#include "shell/noten_ablage.h"
#include "sheet/state/page_sheet.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Bars with two chords, a melody of four quarters (tied in pairs, the last tie across the barline),
// lyrics, an anticipated chord every eighth bar and a repeat every sixteenth.
SongPtr longSong(int bars)
{
    Song song;
    song.bars.reserve(static_cast<size_t>(bars));
    for (int i = 0; i < bars; ++i) {
        Bar bar;
        bar.chordBars = {ChordBar{.startBeat = 0, .lengthBeats = 2, .chord = QStringLiteral("Am7"),
                                  .preExtension = i % 8 == 0 ? 0.125 : 0.0},
                         ChordBar{.startBeat = 2, .lengthBeats = 2, .chord = QStringLiteral("D7")}};
        for (int k = 0; k < 4; ++k)
            bar.notes.push_back(Note{.startBeat = static_cast<double>(k), .lengthBeats = 1, .pitchMidi = 60 + k % 2,
                                     .bowToNext = k % 2 == 0 ? BowToNext::slur : BowToNext::none});
        bar.lyrics = QStringLiteral("la la la la");
        if (i % 16 == 15)
            bar.endBarline = Barline::repeatEnd;
        song.bars.push_back(std::make_shared<const Bar>(std::move(bar)));
    }
    return std::make_shared<const Song>(std::move(song));
}

void BM_CommitChordEdit(benchmark::State& state)
{
    const int bars = static_cast<int>(state.range(0));
    FakeScheduler scheduler;
    AppSettingsController settings(AppSettings{}, [](const AppSettings&) {});
    StatusOverlayController status(scheduler);
    DokumentTab tab(scheduler);
    NotenAblage ablage;
    FakeAudioEngine engine;
    PageSheet config = PageSheet::forTab(tab);
    config.notenAblage = &ablage;
    config.audioEngine = &engine;
    PageSheetState page(config, SheetServices{.settings = settings, .scheduler = scheduler, .status = &status});
    page.initState();
    page.setSong(longSong(bars));
    page.setSingleSelection(bars / 2, 1);

    int n = 0;
    for (auto _ : state) {
        const int index = (n * 7919) % bars;
        const BarPtr old = page.song().bars[static_cast<size_t>(index)];
        std::vector<ChordBar> chords = old->chordBars;
        chords[1] = chords[1].copyWith({.chord = (n % 2 == 0) ? QStringLiteral("G7") : QStringLiteral("D7")});
        page.updateBar(index, old->copyShared({.chordBars = std::move(chords)}));
        page.publishSelection();
        benchmark::DoNotOptimize(page.song().bars.data());
        ++n;
    }
    // Time per bar: flat where the cost is linear.
    state.counters["perBar"] = benchmark::Counter(
        static_cast<double>(bars), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    page.dispose();
}
BENCHMARK(BM_CommitChordEdit)->Arg(500)->Arg(5000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
