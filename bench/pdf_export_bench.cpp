// The PDF of a lead sheet as File > Export PDF makes it once the location is chosen: the sheet laid
// out in its print look without a window, rendered, cut into pages, the pages' JPEG pictures and the
// document encoded, and the file written to disk (replacing the one written before); for a typical
// 32-bar lead sheet with 44 chords and a melody (one page), and for a song of 100 bars (four pages).
// Only the save dialog is left out. Run without a display (offscreen platform).

#include "base/assets.h"
#include "export/print_sheet.h"
#include "io/atomic_write.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

QGuiApplication& application()
{
    static int argc = 1;
    static char name[] = "bench_pdf_export";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: fonts and pictures cached by the sheet outlive the benchmark's main.
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    static const int fonts = loadBundledFonts();
    (void)fonts;
    return *app;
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
    application();
    const auto song = std::make_shared<const Song>(leadSheet(static_cast<int>(state.range(0))));
    AppSettings settings = AppSettings::defaults();
    settings.globalModus = SongModus::modeB;
    settings.language = AppLanguage::en;
    const QFontTextMetrics metrics;
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("lead_sheet.pdf"));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const PrintSheet sheet(song, settings, metrics);
        const auto pdf = PdfExporter::build(sheet.request(QStringLiteral("lead_sheet"), std::nullopt), &sheet.page());
        if (!pdf) {
            state.SkipWithError("no PDF");
            break;
        }
        atomicWrite(path, *pdf);
        bytes = static_cast<std::size_t>(pdf->size());
    }
    state.counters["pdfBytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PdfOfLeadSheetBuiltAndWritten)->Arg(32)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
