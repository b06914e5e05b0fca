// Opening a song file in the program's window, as File > Open does once the file is chosen: reading
// the file, decoding it, normalising the song, laying out the sheet, building the page and painting
// the first screen of the window. The files are hostile ones (made before the clock starts, in a
// folder of their own): they must open or be refused within 2 s and 500 MB.
//
// Counters: peakMB is the process's peak resident memory after the open, window and fonts included;
// windowMB the peak before the first open. A peak only grows, so each file's own peak needs a process
// of its own: --benchmark_filter=/deep/ and so on, one file a run.

#include "base/assets.h"
#include "base/fake_scheduler.h"
#include "settings/app_settings.h"
#include "app/window/app_shell.h"
#include "shell/app_shell_state.h"
#include "shell/dokument_tab.h"
#include "shell/song_io_bus.h"
#include "app/window/varnel_app.h"

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace {

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// The program once per process, its window shown past the splash, with a clock that stands still
// unless stepped.
struct Program {
    Program()
    {
        static int argc = 1;
        static char name[] = "bench_song_open";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
        QApplication::setOrganizationName(QStringLiteral("VarnelBench"));
        QApplication::setApplicationName(QStringLiteral("VarnelBench"));
        QStandardPaths::setTestModeEnabled(true);
        loadBundledFonts();
        AppSettings settings;
        settings.languagePrompted = true;
        root = std::make_unique<VarnelApp>(settings, [](const AppSettings&) {}, clock);
        root->frame()->resize(1400, 900);
        root->frame()->show();
        settle();
        clock.advance(std::chrono::seconds(5));  // the splash has gone
        settle();
        windowMB = peakMegabytes();
        tiny = folder.filePath(QStringLiteral("tiny.vrn"));
        write(tiny, R"({"formatVersion":1,"song":{"title":"Tiny","bars":[{}]}})");
    }

    void settle()
    {
        clock.flush();
        QApplication::processEvents();
        clock.flush();
    }

    void open(const QString& path)
    {
        root->shell()->state().aktiv().songIoBus.requestOpenPath(path);
        settle();
    }

    static void write(const QString& path, const std::string& text)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(text.data(), qint64(text.size()));
    }

    std::unique_ptr<QApplication> app;
    FakeScheduler clock;
    std::unique_ptr<VarnelApp> root;
    QTemporaryDir folder;
    QString tiny;
    double windowMB = 0.0;
};

Program& program()
{
    static Program* p = new Program;  // lives to the end: Qt's objects do not survive static teardown
    return *p;
}

// Writes a file piece by piece, so that making it adds nothing to the process's peak memory.
class FileWriter {
public:
    explicit FileWriter(const QString& path) : file_(path) { file_.open(QIODevice::WriteOnly); }
    FileWriter& operator<<(std::string_view text)
    {
        file_.write(text.data(), qint64(text.size()));
        return *this;
    }
    FileWriter& run(char c, qint64 count)
    {
        const std::string block(1 << 20, c);
        for (; count > 0; count -= qint64(block.size()))
            file_.write(block.data(), std::min(count, qint64(block.size())));
        return *this;
    }
    FileWriter& list(std::string_view item, int count)
    {
        for (int i = 0; i < count; ++i)
            *this << (i > 0 ? "," : "") << item;
        return *this;
    }

private:
    QFile file_;
};

// The files of the hostile-file report, each the smallest that shows its fault.
void writeHostileFile(const QString& path, const std::string& name)
{
    FileWriter out(path);
    const std::string_view song = R"({"formatVersion":1,"song":{)";
    const std::string_view end = "}}";
    if (name == "deep") {  // 10 MB of brackets
        out.run('[', 5'000'000).run(']', 5'000'000);
    } else if (name == "deep50") {  // 50 MB of brackets
        out.run('[', 25'000'000).run(']', 25'000'000);
    } else if (name == "bars60k") {  // 60,000 empty bars, 180 KB
        out << song << R"("bars":[)";
        out.list("{}", 60'000) << "]" << end;
    } else if (name == "bars100k") {  // 100,000 bars with a chord, a note and a lyric each
        out << song << R"("bars":[)";
        out.list(R"({"chordBars":[{"startBeat":0,"lengthBeats":4,"chord":"Am7"}],)"
                 R"("notes":[{"startBeat":0,"lengthBeats":4,"pitchMidi":69}],"lyrics":"la"})",
                 100'000)
            << "]" << end;
    } else if (name == "bars100kRepeatedKey") {  // the same, with a key given twice after the last bar
        out << song << R"("bars":[)";
        out.list(R"({"chordBars":[{"startBeat":0,"lengthBeats":4,"chord":"Am7"}],)"
                 R"("notes":[{"startBeat":0,"lengthBeats":4,"pitchMidi":69}],"lyrics":"la"})",
                 100'000)
            << R"(],"title":"a","title":"b")" << end;
    } else if (name == "title10mb") {
        out << song << R"("title":")";
        out.run('a', 10'000'000) << R"(","bars":[{}])" << end;
    } else if (name == "chord10mb") {
        out << song << R"("bars":[{"chordBars":[{"startBeat":0,"lengthBeats":4,"chord":")";
        out.run('a', 10'000'000) << R"("}]}])" << end;
    }
}

void BM_OpenSongFileInTheWindow(benchmark::State& state, const std::string& name)
{
    Program& p = program();
    const QString path = p.folder.filePath(QString::fromStdString(name) + QStringLiteral(".vrn"));
    writeHostileFile(path, name);
    for (auto _ : state) {
        state.PauseTiming();
        p.open(p.tiny);
        state.ResumeTiming();
        p.open(path);
        benchmark::DoNotOptimize(p.root->frame()->grab());
    }
    state.counters["peakMB"] = peakMegabytes();
    state.counters["windowMB"] = p.windowMB;
    QFile::remove(path);
}

}  // namespace

BENCHMARK_CAPTURE(BM_OpenSongFileInTheWindow, deep, std::string("deep"))->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenSongFileInTheWindow, deep50, std::string("deep50"))
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenSongFileInTheWindow, title10mb, std::string("title10mb"))
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenSongFileInTheWindow, chord10mb, std::string("chord10mb"))
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenSongFileInTheWindow, bars60k, std::string("bars60k"))
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenSongFileInTheWindow, bars100k, std::string("bars100k"))
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
// The slowest way through the reader: the file is read straight from its text to its end, then read again
// through the JSON tree, which alone takes a key given twice.
BENCHMARK_CAPTURE(BM_OpenSongFileInTheWindow, bars100kRepeatedKey, std::string("bars100kRepeatedKey"))
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
