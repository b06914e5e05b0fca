// One chord typed into the sheet of the program's own window, note-entry keys, and the sheet scrolled,
// measured inside the program: the window as the program makes it (VarnelApp, its clock standing
// still past the splash, 1400 × 900, on the offscreen platform instead of an X server, the first
// start's question answered), a song of 500, 5,000, 50,000 or 100,000 bars opened as File > Open opens
// it, four bars of two chords, three notes and a verse each to a line.
//
// BM_ChordCommitRepaintAndWorkAfterTheFrame: the chord editor is open on the first chord with "Fmaj7"
// or "Bb7" typed; timed from the committing Return sent to the editor, through the page state's
// commit, the page's layout and element update, the window's repaint done by the event loop (the
// backing store painted; no X server to flush to), to the end of the work the commit left for after
// the frame (the song handed to the tool bars, the chord row following the song). What the outside
// timer adds on top of it is the X server's round trip (scripts/latency.sh measures the whole).
//
// BM_NoteEntryKeyAndTheWindowsRepaint/<key>: in display mode B and note-edit mode, on a song just
// opened, the note-entry keys of the outside timer's note measure (scripts/latency.sh), each as that
// measure presses it: the value keys 8 and 4 in turn, the triplet key 3, the dot after the cursor has
// gone right twice, "#" typed with Shift held, the cursor's Right and Left, Up and Down, Return and
// Backspace at the cursor, and on the first note selected, Up and Down and Shift+Enter (a tie). The
// compass cursor stands on the first note with no note selected, or the first note is selected;
// timed from each key's press to the end of the window's repaint and of the work the key left for
// after the frame, 40 presses at each size, so that keys that take turns leave the song as it was.
//
// BM_EnterAndBackspaceAtTheCompassCursorAndTheWindowsRepaint: in display mode B and note-edit mode, in
// turn Return with the compass cursor on the free second beat of the first bar, which writes a note
// there, and Backspace with that note selected, which deletes it: each press adds or takes away an
// onset, so the line's bars share its width anew and all of them are drawn again. Timed from each key
// to the end of the window's repaint and of the work the edit left for after the frame; the cursor
// and the selection are set between the presses, untimed.
//
// Each key and the chord commit run nine times at each size, each time on the song opened anew, and
// after the runs the least of each one's times on 100,000 bars is printed as a ratio of its least on
// 500 bars: an edit costs the same on a long song as on a short one when the ratio is near 1.
//
// BM_WindowScrolledOneScreen: the workspace's scroll bar moved a screen down and back, each move
// followed by the repaint of the window: the bars have been on screen before and are painted from
// their pictures. BM_WindowScrolledOntoANewScreen: a screen further down at every step, onto lines
// whose elements are built and whose bars are painted for the first time.
// BM_WindowScrolledByOneWheelNotch: a wheel notch down and back, the window repainted after each.
// BM_StatusHintCountdownFrameAndTheWindowsRepaint: a frame of a standing hint's countdown bar over the
// sheet and the window's repaint.

#include "app/sheet/chord_row_input.h"
#include "app/sheet/sheet_page.h"
#include "app/window/app_shell.h"
#include "app/window/main_window_view.h"
#include "app/window/varnel_app.h"
#include "app/window/workspace.h"
#include "base/status_overlay_controller.h"
#include "model/song.h"
#include "program_window.h"
#include "shell/app_shell_state.h"
#include "shell/dokument_tab.h"
#include "shell/note_edit_mode_controller.h"
#include "sheet/state/page_sheet.h"
#include "sheet/state/melody_ops.h"
#include "sheet/state/note_entry_marks.h"
#include "sheet/state/sheet_selection.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QScrollBar>
#include <QString>
#include <QWheelEvent>
#include <QWidget>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// The program's window with a song of that many bars opened; each file is written once into the
// process's folder.
ProgramWindow& windowWith(int bars)
{
    ProgramWindow& w = programWindow();
    w.openLongSong(bars, QStringLiteral("song%1.vrn").arg(bars));
    return w;
}

void BM_ChordCommitRepaintAndWorkAfterTheFrame(benchmark::State& state)
{
    ProgramWindow& w = windowWith(int(state.range(0)));
    SheetPage& page = w.page();
    page.setFocus();
    page.state().setSingleSelection(0, 0);
    w.settle();
    int turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Return on the selected chord opens its editor; the chord is typed into it.
        typeKey(&page, Qt::Key_Return);
        w.settle();
        QLineEdit* editor = page.chordInput().editor();
        if (!editor->isVisible()) {
            state.SkipWithError("the chord editor did not open");
            break;
        }
        for (const QChar c : (turn++ % 2) ? QStringLiteral("Bb7") : QStringLiteral("Fmaj7"))
            typeKey(editor, Qt::Key_unknown, c);
        QApplication::processEvents();
        w.settle();
        state.ResumeTiming();
        typeKey(editor, Qt::Key_Return);
        w.settle();
    }
    const QString stored = page.state().song().bars[0]->chordBars[0].chord;
    if (stored != QStringLiteral("Fmaj7") && stored != QStringLiteral("Bb7"))
        state.SkipWithError("the chord was not stored");
    state.counters["barsBuilt"] = page.lastBuilt();
}

void BM_EnterAndBackspaceAtTheCompassCursorAndTheWindowsRepaint(benchmark::State& state)
{
    ProgramWindow& w = programWindow();
    SheetPage& page = windowWith(int(state.range(0))).noteEditingPage();
    MelodyOps& melody = page.state().melody();
    // The second beat of the first bar is made free: Return writes a note there, on the staff's
    // middle line.
    const CompassCursor freeBeat{0, 1.0, 4};
    melody.setSelectedNote(NoteRef{0, 1});
    typeKey(&page, Qt::Key_Backspace);
    w.settle();
    const size_t without = page.state().song().bars[0]->notes.size();
    int turn = 0;
    size_t missed = 0;
    for (auto _ : state) {
        const bool writes = turn++ % 2 == 0;
        state.PauseTiming();
        if (writes) {
            melody.setSelectedNote(std::nullopt);
            melody.setCompassCursor(freeBeat);
        } else {
            melody.setSelectedNote(NoteRef{0, 1});
        }
        w.settle();
        state.ResumeTiming();
        if (writes)
            typeKey(&page, Qt::Key_Return, QStringLiteral("\r"));
        else
            typeKey(&page, Qt::Key_Backspace);
        w.settle();
        state.PauseTiming();
        if (page.state().song().bars[0]->notes.size() != (writes ? without + 1 : without))
            ++missed;
        state.ResumeTiming();
    }
    if (missed > 0)
        state.SkipWithError("a Return wrote no note or a Backspace deleted none");
}

// A key as the outside timer taps it; with Shift, Shift goes down before the key and up after it.
struct NoteKey {
    Qt::Key key;
    const char* text;
    bool shift = false;
};

void pressKey(QWidget* target, const NoteKey& k)
{
    if (k.shift) {
        QKeyEvent shiftDown(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
        QApplication::sendEvent(target, &shiftDown);
    }
    typeKey(target, k.key, QString::fromLatin1(k.text), k.shift ? Qt::ShiftModifier : Qt::NoModifier);
    if (k.shift) {
        QKeyEvent shiftUp(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
        QApplication::sendEvent(target, &shiftUp);
    }
}

// One row of the note measure: the keys pressed in turn, the keys pressed once before them (untimed),
// and whether the first note is selected rather than the compass cursor standing on it.
struct NoteKeyRun {
    const char* name;
    std::vector<NoteKey> keys;
    std::vector<NoteKey> before{};
    bool noteSelected = false;
};

const std::vector<NoteKeyRun>& noteKeyRuns()
{
    static const std::vector<NoteKeyRun> runs{
        {"ValueKeys8And4", {{Qt::Key_8, "8"}, {Qt::Key_4, "4"}}},
        {"TripletKey3", {{Qt::Key_3, "3"}}},
        {"Dot", {{Qt::Key_Period, "."}}, {{Qt::Key_Right, ""}, {Qt::Key_Right, ""}}},
        {"AccidentalSharpWithShift", {{Qt::Key_NumberSign, "#", true}}},
        {"CursorRightAndLeft", {{Qt::Key_Right, ""}, {Qt::Key_Left, ""}}},
        {"CursorUpAndDown", {{Qt::Key_Up, ""}, {Qt::Key_Down, ""}}},
        {"EnterAndBackspaceAtTheCursor", {{Qt::Key_Return, "\r"}, {Qt::Key_Backspace, ""}}},
        {"SelectedNoteUpAndDown", {{Qt::Key_Up, ""}, {Qt::Key_Down, ""}}, {}, true},
        {"SelectedNoteShiftEnterTie", {{Qt::Key_Return, "\r", true}}, {}, true},
    };
    return runs;
}

// The timed part of a press, never inlined, so that a profiler can collect exactly it:
// valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*pressAndSettle*'.
__attribute__((noinline)) void pressAndSettle(ProgramWindow& w, SheetPage& page, const NoteKey& k)
{
    pressKey(&page, k);
    w.settle();
}

void BM_NoteEntryKeyAndTheWindowsRepaint(benchmark::State& state, const NoteKeyRun& run)
{
    ProgramWindow& w = programWindow();
    SheetPage& page = windowWith(int(state.range(0))).noteEditingPage();
    MelodyOps& melody = page.state().melody();
    if (run.noteSelected) {
        melody.setSelectedNote(NoteRef{0, 0});
    } else {
        melody.setSelectedNote(std::nullopt);
        melody.setCompassCursor(CompassCursor{0, 0.0, 4});
    }
    w.settle();
    for (const NoteKey& k : run.before) {
        pressKey(&page, k);
        w.settle();
    }
    size_t turn = 0;
    for (auto _ : state)
        pressAndSettle(w, page, run.keys[turn++ % run.keys.size()]);
}

// The console's report, and after it each benchmark's time on 100,000 bars over its time on 500: the
// least of its repetitions, which the other work of a shared machine disturbs least, in real time
// and in the processor time of the window's thread.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(OutputOptions options) : ConsoleReporter(options) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool isLeast = run.run_type == Run::RT_Aggregate && run.aggregate_name == "least";
            if (!run.error_occurred && (isLeast || run.run_type == Run::RT_Iteration))
                times_[run.run_name.function_name][run.run_name.args] = {run.GetAdjustedRealTime(),
                                                                         run.GetAdjustedCPUTime()};
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& [name, bySize] : times_) {
            const auto small = bySize.find("500");
            const auto large = bySize.find("100000");
            if (small == bySize.end() || large == bySize.end() || small->second.real <= 0.0 ||
                small->second.cpu <= 0.0)
                continue;
            std::printf("%-62s 100,000 : 500 bars = %.2f (processor time %.2f)\n", name.c_str(),
                        large->second.real / small->second.real, large->second.cpu / small->second.cpu);
        }
        std::fflush(stdout);
    }

private:
    struct Times {
        double real = 0.0;
        double cpu = 0.0;
    };
    std::map<std::string, std::map<std::string, Times>> times_;
};

void BM_WindowScrolledOneScreen(benchmark::State& state)
{
    ProgramWindow& w = windowWith(int(state.range(0)));
    SheetPage& page = w.page();
    QScrollBar* bar = w.workspace().verticalScrollBar();
    // The middle line of the song at the top of the view.
    const QRectF middle = page.toWidget(page.layout().line(page.layout().lineCount() / 2).rect());
    const int top = bar->value() + page.mapTo(w.workspace().viewport(), middle.topLeft().toPoint()).y();
    bar->setValue(top);
    w.settle();
    int turn = 0;
    for (auto _ : state) {
        bar->setValue(top + ((turn++ % 2) ? bar->pageStep() : 0));
        QApplication::processEvents();
    }
    state.counters["barElements"] = page.page().elementCount();
}

// Each step scrolls a screen further down, onto lines never shown before: their elements are built
// and their bars painted without pictures.
void BM_WindowScrolledOntoANewScreen(benchmark::State& state)
{
    ProgramWindow& w = windowWith(int(state.range(0)));
    QScrollBar* bar = w.workspace().verticalScrollBar();
    bar->setValue(0);
    w.settle();
    for (auto _ : state) {
        bar->setValue(bar->value() + bar->pageStep());
        QApplication::processEvents();
    }
    state.counters["barElements"] = w.page().page().elementCount();
}

// One wheel notch (three steps of 40 px) down and back up over the middle of the song, each followed
// by the window's repaint: what the view showed is moved, and only the strip the notch uncovers is
// painted, from the bars' pictures where the notch before had shown them.
void BM_WindowScrolledByOneWheelNotch(benchmark::State& state)
{
    ProgramWindow& w = windowWith(int(state.range(0)));
    SheetPage& page = w.page();
    QWidget* viewport = w.workspace().viewport();
    QScrollBar* bar = w.workspace().verticalScrollBar();
    const QRectF middle = page.toWidget(page.layout().line(page.layout().lineCount() / 2).rect());
    bar->setValue(bar->value() + page.mapTo(viewport, middle.topLeft().toPoint()).y());
    w.settle();
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    int turn = 0;
    for (auto _ : state) {
        QWheelEvent notch(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, (turn++ % 2) ? 120 : -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &notch);
        QApplication::processEvents();
    }
    state.counters["barElements"] = page.page().elementCount();
}

// A hint standing over the top of the sheet (2 s, as a refused tie shows it), slid in: one frame of
// its countdown bar, from the frame's tick to the end of the window's repaint. The hint is shown anew
// each 60 frames, untimed.
void BM_StatusHintCountdownFrameAndTheWindowsRepaint(benchmark::State& state)
{
    ProgramWindow& w = windowWith(int(state.range(0)));
    int frame = 0;
    int shown = 0;
    for (auto _ : state) {
        if (frame++ % 60 == 0) {
            state.PauseTiming();
            w.root().status().show(QStringLiteral("No tie can start here %1").arg(shown++), false, std::chrono::seconds(2));
            w.clock().advance(std::chrono::milliseconds(200));
            w.settle();
            state.ResumeTiming();
        }
        w.clock().advance(std::chrono::milliseconds(16));
        QApplication::processEvents();
    }
}

// The least of a benchmark's repetitions.
double least(const std::vector<double>& times)
{
    return *std::min_element(times.begin(), times.end());
}

}  // namespace

BENCHMARK(BM_ChordCommitRepaintAndWorkAfterTheFrame)
    ->Arg(500)
    ->Arg(5000)
    ->Arg(50000)
    ->Arg(100000)
    ->Repetitions(9)
    ->ComputeStatistics("least", least)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnterAndBackspaceAtTheCompassCursorAndTheWindowsRepaint)->Arg(500)->Arg(50000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowScrolledOneScreen)->Arg(500)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowScrolledOntoANewScreen)->Arg(50000)->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatusHintCountdownFrameAndTheWindowsRepaint)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowScrolledByOneWheelNotch)->Arg(500)->Arg(50000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    for (const NoteKeyRun& run : noteKeyRuns())
        benchmark::RegisterBenchmark(("BM_NoteEntryKeyAndTheWindowsRepaint/" + std::string(run.name)).c_str(),
                                     BM_NoteEntryKeyAndTheWindowsRepaint, run)
            ->Arg(500)
            ->Arg(50000)
            ->Arg(100000)
            ->Iterations(40)
            ->Repetitions(9)
            ->ComputeStatistics("least", least)
            ->ReportAggregatesOnly(true)
            ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Defaults
                                                 : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
