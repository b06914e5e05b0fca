// One chord edit committed on the sheet page's state of a long song, without views: the undo
// snapshot, the clean-up around the edited bar, the song replaced (its list of bars copied, the line
// index handed over), the line count and the selection published. 500 to 100,000 bars in one run;
// the counter divides the time by the bars. What grows with the song is the copy of its list of bars
// and the release of the song the history lets go of: a pointer per run of 64 bars each (BarList);
// the rest of the commit looks at the edited bar and its neighbours.
//
// BM_CrashBackupTick: the crash backup's tick as its timer runs it every few minutes on a song with
// unsaved changes, timed on the interface thread, which a key pressed then waits for. Arguments: the
// bars, and whether the page has the program's background work (1), which makes the song's text on
// another thread, or not (0), when the text is made on the spot as before the work came in. The wait
// for the text and its write into a fake store come after the clock stops, so the runs are counted.
//
// BM_SongReadEditedTwentyTimesResidentBytesPerBar: the memory a song takes in the sheet page's state,
// per bar. The song is read from its file (longSongFile: two chords, three notes and a verse a bar),
// put into the page and edited 20 times, a chord each, so that the undo history holds the 20 songs
// before it. The counter is the process's resident memory grown from before the read to after the
// edits (process_memory.h: everything counts, the heap trimmed first), divided by the bars; the page
// itself is made before and does not count.

#include "bench_application.h"
#include "bench_songs.h"
#include "process_memory.h"
#include "base/background_work.h"
#include "base/fake_scheduler.h"
#include "base/status_overlay_controller.h"
#include "settings/app_settings_controller.h"
#include "shell/document_services.h"
#include "shell/dokument_tab.h"
#include "shell/fake_document_ports.h"
#include "shell/fake_ports.h"
#include "shell/noten_ablage.h"
#include "model/vrn_file.h"
#include "sheet/state/page_sheet.h"

#include <QByteArray>
#include <QCoreApplication>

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

// The sheet page's state of a tab, without views.
struct BenchPage {
    FakeScheduler scheduler;
    AppSettingsController settings{AppSettings{}, [](const AppSettings&) {}};
    StatusOverlayController status{scheduler};
    DokumentTab tab{scheduler};
    NotenAblage ablage;
    FakeAudioEngine engine;
    PageSheetState page{config(), SheetServices{.settings = settings, .scheduler = scheduler, .status = &status}};

    BenchPage() { page.initState(); }
    ~BenchPage() { page.dispose(); }

    PageSheet config()
    {
        PageSheet c = PageSheet::forTab(tab);
        c.notenAblage = &ablage;
        c.audioEngine = &engine;
        return c;
    }
};

// The chord of bar `index` changed, as the chord row's editor commits it.
void editChord(PageSheetState& page, int index, int turn)
{
    const BarPtr old = page.song().bars[static_cast<size_t>(index)];
    std::vector<ChordBar> chords = old->chordBars;
    chords[1] = chords[1].copyWith({.chord = (turn % 2 == 0) ? QStringLiteral("G7") : QStringLiteral("D7")});
    page.updateBar(index, old->copyShared({.chordBars = std::move(chords)}));
}

void BM_CommitChordEdit(benchmark::State& state)
{
    const int bars = static_cast<int>(state.range(0));
    BenchPage bench;
    PageSheetState& page = bench.page;
    page.setSong(longSong(bars));
    page.setSingleSelection(bars / 2, 1);

    int n = 0;
    for (auto _ : state) {
        editChord(page, static_cast<int>((static_cast<long long>(n) * 7919) % bars), n);
        page.publishSelection();
        benchmark::DoNotOptimize(page.song().bars.identity());
        ++n;
    }
    // Time per bar: flat where the cost is linear.
    state.counters["perBar"] = benchmark::Counter(
        static_cast<double>(bars), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CommitChordEdit)->Arg(500)->Arg(5000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_CrashBackupTick(benchmark::State& state)
{
    benchApplication();
    const int bars = static_cast<int>(state.range(0));
    ThreadPoolWork work;
    FakeSicherungsSpeicher store;
    const DocumentServices documents{.backups = &store, .work = state.range(1) != 0 ? &work : nullptr};
    FakeScheduler scheduler;
    AppSettingsController settings{AppSettings{}, [](const AppSettings&) {}};
    StatusOverlayController status{scheduler};
    DokumentTab tab{scheduler};
    PageSheetState page{PageSheet::forTab(tab), SheetServices{.settings = settings, .scheduler = scheduler,
                                                               .status = &status, .documents = &documents}};
    page.initState();
    page.setSong(longSong(bars));
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        editChord(page, static_cast<int>((static_cast<long long>(n) * 7919) % bars), n);
        ++n;
        state.ResumeTiming();
        page.zwischenspeichern();
        state.PauseTiming();
        while (store.aufrufe.empty())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        store.alleBeantworten();
        store.aufrufe.clear();
        state.ResumeTiming();
    }
    page.dispose();
    store.alleBeantworten();
}
BENCHMARK(BM_CrashBackupTick)
    ->Args({500, 0})
    ->Args({500, 1})
    ->Args({50000, 0})
    ->Args({50000, 1})
    ->Iterations(20)
    ->Unit(benchmark::kMicrosecond);

void BM_SongReadEditedTwentyTimesResidentBytesPerBar(benchmark::State& state)
{
    const int bars = static_cast<int>(state.range(0));
    const QByteArray file = longSongFile(bars);
    double bytesPerBar = 0.0;
    for (auto _ : state) {
        auto bench = std::make_unique<BenchPage>();
        const ProcessMemory memory;
        bench->page.setSong(std::make_shared<const Song>(VrnFile::decodeUtf8(file)));
        for (int n = 0; n < DocumentHistory::kMaxUndo; ++n)
            editChord(bench->page, static_cast<int>((static_cast<long long>(n) * 7919) % bars), n);
        bytesPerBar = (ProcessMemory::residentMb() - memory.startMb()) * 1024.0 * 1024.0 / bars;
        state.PauseTiming();
        bench.reset();
        state.ResumeTiming();
    }
    state.counters["residentBytesPerBar"] = bytesPerBar;
}
BENCHMARK(BM_SongReadEditedTwentyTimesResidentBytesPerBar)
    ->Arg(500)
    ->Arg(5000)
    ->Arg(50000)
    ->Arg(100000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
