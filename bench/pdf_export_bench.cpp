// The PDF of a lead sheet as File > Export PDF makes it once the location is chosen: the sheet laid
// out in its print look without a window, rendered, cut into pages, the pages' JPEG pictures and the
// document encoded, and the file written to disk (replacing the one written before), by the export the
// menu command runs; for a typical 32-bar lead sheet with 44 chords and a melody (one page), and for a
// song of 100 bars (four pages). The save dialog answers at once. Run without a display (offscreen
// platform).
//
// Counters: processCpuMs is the CPU time of all the process's threads per export (the benchmark's
// own CPU column counts only the thread that paints); rssBeforeMB is the resident memory before the
// exports of a run (after the heap's free memory went back to the system), rssPeakMB the most during
// them, rssAfterMB what is left once they are done.

#include "base/assets.h"
#include "base/pending.h"
#include "base/text_metrics.h"
#include "export/pdf_exporter.h"
#include "export/print_sheet.h"
#include "model/song.h"
#include "settings/app_settings.h"
#include "sheet/state/pdf_export_port.h"
#include "shell/save_location_port.h"

#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <optional>

#include "bench_application.h"
#include "process_memory.h"

namespace {

// The application and the bundled fonts, once per process.
void startOnce()
{
    static const int fonts = [] {
        benchApplication();
        return loadBundledFonts();
    }();
    (void)fonts;
}

double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Changes of a jazz standard, two chords in every fourth bar and in every eighth from bar 6, a
// melody of a quarter, two eighths, a rest and a quarter in every bar; 32 bars hold 44 chords.
Song leadSheet(int bars)
{
    static const char* const kChords[] = {"Dm7", "G7", "Cmaj7", "A7b9", "Fmaj7", "Bb7#11", "Em7b5", "C/E"};
    Song song;
    song.title = QStringLiteral("Lead sheet");
    song.composer = QStringLiteral("A. Composer");
    song.tempoBpm = 132;
    song.modus = SongModus::modeB;
    for (int b = 0; b < bars; ++b) {
        Bar bar;
        if (b % 4 == 1 || b % 8 == 6) {
            bar.chordBars.push_back(ChordBar{.startBeat = 0, .lengthBeats = 2, .chord = kChords[b % 8]});
            bar.chordBars.push_back(ChordBar{.startBeat = 2, .lengthBeats = 2, .chord = kChords[(b + 3) % 8]});
        } else {
            bar.chordBars.push_back(ChordBar{.startBeat = 0, .lengthBeats = 4, .chord = kChords[b % 8]});
        }
        const int root = 60 + (b * 5) % 12;
        bar.notes.push_back(Note{.startBeat = 0, .lengthBeats = 1, .pitchMidi = root});
        bar.notes.push_back(Note{.startBeat = 1, .lengthBeats = 0.5, .pitchMidi = root + 2});
        bar.notes.push_back(Note{.startBeat = 1.5, .lengthBeats = 0.5, .pitchMidi = root + 4});
        bar.notes.push_back(Note{.startBeat = 2, .lengthBeats = 1, .isRest = true});
        bar.notes.push_back(Note{.startBeat = 3, .lengthBeats = 1, .pitchMidi = root + 7});
        if (b % 8 == 0)
            bar.sectionLabel = QStringLiteral("A");
        song.bars.push_back(std::make_shared<const Bar>(std::move(bar)));
    }
    return song;
}

void BM_PdfOfLeadSheetBuiltAndWritten(benchmark::State& state)
{
    startOnce();
    const auto song = std::make_shared<const Song>(leadSheet(static_cast<int>(state.range(0))));
    AppSettings settings = AppSettings::defaults();
    settings.globalModus = SongModus::modeB;
    settings.language = AppLanguage::en;
    const QFontTextMetrics metrics;
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("lead_sheet.pdf"));
    const ProcessMemory memory;
    const double cpuStart = processCpuMs();
    // The save dialog answers at once with the same file every time.
    FakeSaveLocation dialog;
    dialog.answer = path;
    for (auto _ : state) {
        const PrintSheet sheet(song, settings, metrics);
        const Pending<PdfExportResult> done =
            PdfExporter::exportSheet(sheet.request(QStringLiteral("lead_sheet"), std::nullopt), &sheet.page(), dialog);
        if (!done.isComplete() || done.value()->kind != PdfExportKind::success) {
            state.SkipWithError("no PDF written");
            break;
        }
    }
    state.counters["processCpuMs"] =
        benchmark::Counter(processCpuMs() - cpuStart, benchmark::Counter::kAvgIterations);
    state.counters["rssBeforeMB"] = memory.startMb();
    state.counters["rssPeakMB"] = ProcessMemory::peakMb();
    state.counters["rssAfterMB"] = ProcessMemory::residentMb();
    state.counters["pdfBytes"] = static_cast<double>(QFileInfo(path).size());
}
BENCHMARK(BM_PdfOfLeadSheetBuiltAndWritten)->Arg(32)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
