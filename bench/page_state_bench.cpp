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
// BM_CrashBackupWindowThreadLongest: what one crash backup costs the interface thread from the tick
// to the backup on disk, with the program's own pieces: the page's background work, the backup store
// in a folder of its own as the window makes it, the program's scheduler on Qt's timers. The song is
// the long song of the window's benchmarks (longSongFile: two chords, three notes and a verse a bar).
// Each iteration changes a chord, runs the tick and then the event loop until the store has answered;
// its time is the longest stretch the interface thread spent at once (the tick, or one turn of the
// event loop, which a key pressed then waits for), the counter "longest_ms" the longest of all, and
// "longest_cpu_ms" the most processor time the thread took in one such stretch (on a loaded machine a
// stretch may also hold time the thread waited for a processor; a wait for the disk is no processor
// time, but the window waits for it all the same).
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
#include "base/scheduler.h"
#include "base/status_overlay_controller.h"
#include "io/zwischenspeicher.h"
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
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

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
    FakeBackupStore store;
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
        while (store.calls.empty())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        store.answerAll();
        store.calls.clear();
        state.ResumeTiming();
    }
    page.dispose();
    store.answerAll();
}
BENCHMARK(BM_CrashBackupTick)
    ->Args({500, 0})
    ->Args({500, 1})
    ->Args({50000, 0})
    ->Args({50000, 1})
    ->Iterations(20)
    ->Unit(benchmark::kMicrosecond);

// The store as the window makes it: with threads of its own where the store takes them.
template <typename Store = Zwischenspeicher>
std::unique_ptr<Store> programBackupStore(const QString& folder, Scheduler& scheduler)
{
    if constexpr (std::is_constructible_v<Store, QString, Scheduler&, std::function<qint64()>,
                                          std::unique_ptr<BackgroundWork>>)
        return std::make_unique<Store>(folder, scheduler, std::function<qint64()>{}, std::make_unique<ThreadPoolWork>());
    else
        return std::make_unique<Store>(folder, scheduler);
}

// What the store takes as a backup's text, whichever form the build's store takes it in.
template <typename>
struct BackupTextOf;
template <typename Answer, typename Store, typename Name, typename Id, typename Text, typename Path>
struct BackupTextOf<Answer (Store::*)(Name, Id, Text, Path)> {
    using type = Text;
};
using BackupText = typename BackupTextOf<decltype(&BackupStore::schreiben)>::type;

// The store, telling when it has answered a write.
class AnsweringStore : public BackupStore {
public:
    explicit AnsweringStore(BackupStore& store) : store_(store) {}
    Pending<BackupWrite> schreiben(const std::optional<QString>& anzeigeName, const QString& id, BackupText text,
                                   const std::optional<QString>& originalPfad) override
    {
        Pending<BackupWrite> answer = store_.schreiben(anzeigeName, id, text, originalPfad);
        answer.then([this](const BackupWrite& write) {
            ++written;
            failed += write.written ? 0 : 1;
        });
        return answer;
    }
    Pending<bool> loeschen(const QString& id) override { return store_.loeschen(id); }
    Pending<std::vector<Sicherung>> liste() override { return store_.liste(); }
    Pending<ReadBackup> readBackup(const Sicherung& sicherung) override { return store_.readBackup(sicherung); }

    int written = 0;
    int failed = 0;

private:
    BackupStore& store_;
};

void BM_CrashBackupWindowThreadLongest(benchmark::State& state)
{
    benchApplication();
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    const int bars = static_cast<int>(state.range(0));
    QTemporaryDir folder;
    QtScheduler scheduler;
    ThreadPoolWork work;
    const std::unique_ptr<Zwischenspeicher> store = programBackupStore(folder.path(), scheduler);
    AnsweringStore answering(*store);
    const DocumentServices documents{.backups = &answering, .work = &work};
    FakeScheduler pageClock;
    AppSettingsController settings{AppSettings{}, [](const AppSettings&) {}};
    StatusOverlayController status{pageClock};
    DokumentTab tab{pageClock};
    PageSheetState page{PageSheet::forTab(tab), SheetServices{.settings = settings, .scheduler = pageClock,
                                                               .status = &status, .documents = &documents}};
    page.initState();
    page.setSong(std::make_shared<const Song>(VrnFile::decodeUtf8(longSongFile(bars))));
    const auto threadCpuMs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
    };
    double longestOfAll = 0.0;
    double longestCpu = 0.0;
    int n = 0;
    for (auto _ : state) {
        editChord(page, static_cast<int>((static_cast<long long>(n) * 7919) % bars), n);
        ++n;
        const int before = answering.written;
        Clock::time_point begun = Clock::now();
        double cpuBegun = threadCpuMs();
        page.zwischenspeichern();
        Clock::duration longest = Clock::now() - begun;
        longestCpu = std::max(longestCpu, threadCpuMs() - cpuBegun);
        while (answering.written == before) {
            begun = Clock::now();
            cpuBegun = threadCpuMs();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            const Clock::duration turn = Clock::now() - begun;
            longest = std::max(longest, turn);
            longestCpu = std::max(longestCpu, threadCpuMs() - cpuBegun);
            // Idle: the time waited for the disk is not the interface thread's.
            if (turn < std::chrono::microseconds(100))
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        state.SetIterationTime(std::chrono::duration<double>(longest).count());
        longestOfAll = std::max(longestOfAll, ms(longest));
    }
    if (answering.failed > 0)
        state.SkipWithError("a backup was not written");
    state.counters["longest_ms"] = longestOfAll;
    state.counters["longest_cpu_ms"] = longestCpu;
    page.dispose();
    QCoreApplication::processEvents();
}
BENCHMARK(BM_CrashBackupWindowThreadLongest)
    ->Arg(500)
    ->Arg(100000)
    ->Iterations(6)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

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
