// Opening a song file in the program's window, as File > Open does once the file is chosen: reading
// the file, decoding it, normalising the song, laying out the sheet, building the page and painting
// the first screen of the window. The files are hostile ones (made before the clock starts, in a
// folder of their own): they must open or be refused within 2 s and 500 MB.
//
// Counters: peakMB is the process's peak resident memory after the open, window and fonts included;
// windowMB the peak before the first open. A peak only grows, so each file's own peak needs a process
// of its own: --benchmark_filter=/deep/ and so on, one file a run.

#include "app/window/varnel_app.h"
#include "program_window.h"

#include <QFile>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace {

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// The program's window once per process with what these benchmarks add: the peak before the first
// open, and a tiny song opened between the timed opens.
struct Program {
    Program() : window(programWindow()), windowMB(peakMegabytes())
    {
        tiny = window.folder().filePath(QStringLiteral("tiny.vrn"));
        QFile file(tiny);
        if (file.open(QIODevice::WriteOnly))
            file.write(R"({"formatVersion":1,"song":{"title":"Tiny","bars":[{}]}})");
    }

    ProgramWindow& window;
    double windowMB = 0.0;
    QString tiny;
};

Program& program()
{
    static Program* p = new Program;  // lives to the end, as the window does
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
    const QString path = p.window.folder().filePath(QString::fromStdString(name) + QStringLiteral(".vrn"));
    writeHostileFile(path, name);
    for (auto _ : state) {
        state.PauseTiming();
        p.window.open(p.tiny);
        state.ResumeTiming();
        p.window.open(path);
        benchmark::DoNotOptimize(p.window.root().frame()->grab());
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
