// Opening a song file in the program's window, as File > Open does once the file is chosen: reading
// the file, decoding it, normalising the song, laying out the sheet, building the page and painting
// the first screen of the window. The files are hostile ones (made before the clock starts, in a
// folder of their own): they must open or be refused within 2 s and 500 MB.
//
// The times are the process's processor time, every thread's. Counters: peakMB is the process's peak
// resident memory during the last open, window and fonts included (the kernel's high-water mark, reset
// before it); heldMB what it holds after it; windowMB what the window held before the first open.

#include "app/window/varnel_app.h"
#include "model/vrn_file.h"
#include "process_memory.h"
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

// The song a musician makes and saves with the program at its largest: a hundred thousand bars, each
// with a chord, two notes and a verse, 45 MB as the program's own writer writes them.
void writeOwnSong(const QString& path, int bars)
{
    static const char* const kChords[] = {"Cmaj7", "Am7", "Dm7", "G7", "Em7", "A7", "Fmaj7", "Bb7"};
    Song song;
    song.title = QStringLiteral("Largest own song");
    for (int b = 0; b < bars; ++b) {
        Bar bar;
        bar.chordBars = {ChordBar{.startBeat = 0.0, .lengthBeats = 4.0, .chord = QString::fromLatin1(kChords[b % 8])}};
        bar.notes = {Note{.startBeat = 0.0, .lengthBeats = 2.0, .pitchMidi = 60 + b % 12},
                     Note{.startBeat = 2.0, .lengthBeats = 2.0, .pitchMidi = 64 + b % 7}};
        bar.lyrics = QStringLiteral("la la la");
        song.bars.push_back(std::make_shared<const Bar>(std::move(bar)));
    }
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(VrnFile::encodeUtf8(song, VrnEditorState{}));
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
    } else if (name == "bars1m") {  // a million empty bars, 3 MB
        out << song << R"("bars":[)";
        out.list("{}", 1'000'000) << "]" << end;
    } else if (name == "barsPastBound") {  // one bar more than a song may have
        out << song << R"("bars":[)";
        out.list("{}", VrnFile::kMaxBars + 1) << "]" << end;
    } else if (name == "chords238mb") {  // 2,000 bars of 2,000 chords each
        const std::string chord = R"({"startBeat":0.0,"lengthBeats":0.002,"chord":"Cmaj7#11/G"})";
        std::string bar = R"({"chordBars":[)";
        for (int c = 0; c < 2000; ++c)
            bar += (c > 0 ? "," : "") + chord;
        bar += "]}";
        out << song << R"("bars":[)";
        out.list(bar, 2000) << "]" << end;
    } else if (name == "atSizeBound" || name == "pastSizeBound") {  // a small song and blanks up to the bound
        const std::string_view small = R"({"formatVersion":1,"song":{"title":"At the bound","bars":[{}]}})";
        out << small;
        out.run(' ', (qint64{64} << 20) - qint64(small.size()) + (name == "pastSizeBound" ? 1 : 0));
    } else if (name == "fullBarsAtBounds") {  // 100,000 bars of four chords and eight notes each, 63 MiB
        const std::string_view bar =
            R"({"chordBars":[{"startBeat":0.0,"lengthBeats":1.0,"chord":"Am7"},{"startBeat":1.0,"lengthBeats":1.0,"chord":"D7b9"},)"
            R"({"startBeat":2.0,"lengthBeats":1.0,"chord":"Gmaj7"},{"startBeat":3.0,"lengthBeats":1.0,"chord":"C6/9"}],"notes":[)"
            R"({"startBeat":0.0,"lengthBeats":0.5,"pitchMidi":69},{"startBeat":0.5,"lengthBeats":0.5,"pitchMidi":72},)"
            R"({"startBeat":1.0,"lengthBeats":0.5,"pitchMidi":74},{"startBeat":1.5,"lengthBeats":0.5,"pitchMidi":76},)"
            R"({"startBeat":2.0,"lengthBeats":0.5,"pitchMidi":77},{"startBeat":2.5,"lengthBeats":0.5,"pitchMidi":76},)"
            R"({"startBeat":3.0,"lengthBeats":0.5,"pitchMidi":74},{"startBeat":3.5,"lengthBeats":0.5,"pitchMidi":72}],)"
            R"("lyrics":"la la la la"})";
        out << song << R"("bars":[)";
        out.list(bar, VrnFile::kMaxBars) << "]" << end;
    } else if (name == "treeValues64mb") {  // read through the tree: a key given twice, then tiny values
        const std::string_view head = R"({"formatVersion":1,"song":{"title":"a","title":"b","bars":[{}],"x":[{})";
        out << head;
        qint64 left = (qint64{64} << 20) - qint64(head.size()) - 4;
        const std::string block = [] {
            std::string b;
            for (int i = 0; i < (1 << 18); ++i)
                b += ",{}";
            return b;
        }();
        for (; left >= qint64(block.size()); left -= qint64(block.size()))
            out << block;
        out.run(' ', left) << "]}}";
    } else if (name == "ownSong100k") {
        writeOwnSong(path, 100'000);
    }
}

void BM_OpenSongFileInTheWindow(benchmark::State& state, const std::string& name)
{
    Program& p = program();
    const QString path = p.window.folder().filePath(QString::fromStdString(name) + QStringLiteral(".vrn"));
    writeHostileFile(path, name);
    double peak = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        p.window.open(p.tiny);
        const ProcessMemory memory;
        state.ResumeTiming();
        p.window.open(path);
        benchmark::DoNotOptimize(p.window.root().frame()->grab());
        state.PauseTiming();
        peak = std::max(peak, ProcessMemory::peakMb());
        state.ResumeTiming();
    }
    state.counters["peakMB"] = peak;
    state.counters["heldMB"] = ProcessMemory::residentMb();
    state.counters["windowMB"] = p.windowMB;
    QFile::remove(path);
}

// Every file the program is handed is opened, cut or refused within 2 s of processor time and 500 MB.
#define VARNEL_OPEN_BENCH(file)                                                                         \
    BENCHMARK_CAPTURE(BM_OpenSongFileInTheWindow, file, std::string(#file))                            \
        ->Iterations(3)                                                                                 \
        ->MeasureProcessCPUTime()                                                                       \
        ->Unit(benchmark::kMillisecond)

}  // namespace

VARNEL_OPEN_BENCH(deep);
VARNEL_OPEN_BENCH(deep50);
VARNEL_OPEN_BENCH(title10mb);
VARNEL_OPEN_BENCH(chord10mb);
VARNEL_OPEN_BENCH(bars60k);
VARNEL_OPEN_BENCH(bars100k);
// The slowest way through the reader: the file is read straight from its text to its end, then read again
// through the JSON tree, which alone takes a key given twice.
VARNEL_OPEN_BENCH(bars100kRepeatedKey);
VARNEL_OPEN_BENCH(bars1m);
VARNEL_OPEN_BENCH(barsPastBound);
VARNEL_OPEN_BENCH(chords238mb);
VARNEL_OPEN_BENCH(atSizeBound);
VARNEL_OPEN_BENCH(pastSizeBound);
VARNEL_OPEN_BENCH(fullBarsAtBounds);
VARNEL_OPEN_BENCH(treeValues64mb);
VARNEL_OPEN_BENCH(ownSong100k);
