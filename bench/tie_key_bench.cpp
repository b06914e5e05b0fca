// Shift+Enter, the tie key, on a selected note in the sheet of the program's own window, measured
// inside the program as edit_to_frame_bench.cpp measures the other keys: the window as the program
// makes it (VarnelApp on the offscreen platform, its clock standing still past the splash, 1400 × 900),
// a song of 500, 50,000 or 100,000 bars opened as File > Open opens it (four bars of two chords, three
// notes and a verse each to a line, the song of scripts/latency.sh), in display mode B and note-edit
// mode. The first argument is the song's bars, the second the edits made through the keys before the
// first tie (the bow of a note in the next bar set and taken away, each an undo step), so that the tie
// runs on a full undo history as it does after a session of typing.
//
// BM_TieKeyOnASelectedNoteAndTheWindowsRepaint: the first note of the second line's first bar is
// selected, and Shift+Enter bows it to the next note (a slur, the pitch differs); timed from the key
// press through the tie operation, the commit with its undo step and clean-up, the page's layout and
// element update, the window's repaint done by the event loop, to the end of the work the commit left
// for after the frame. Between presses the tie is taken back by the undo step (untimed), so every
// press sets the same bow on an undo history of the same depth. With no edits before, every press is
// the first edit of a clean song, which also turns the tab dirty and the undo button on.
//
// BM_RefusedTieKeyHintAndTheWindowsRepaint: the same key on the second note of that bar once the
// bar's last note has been deleted with Backspace, so that no note follows it for a bow to reach: the
// tie is refused and the status pill shows the hint that says so. Timed from the key to the end of
// the window's repaint and of the work left for after the frame; the hint's countdown frames after it
// are not (BM_StatusHintCountdownFrameAndTheWindowsRepaint in edit_to_frame_bench.cpp).
//
// The timed part of a tie is one function that is never inlined (tieAndSettle), so that a profiler
// can collect exactly it: valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*tieAndSettle*'.

#include "app/sheet/sheet_page.h"
#include "app/window/app_shell.h"
#include "app/window/main_window_view.h"
#include "app/window/varnel_app.h"
#include "app/window/workspace.h"
#include "base/status_overlay_controller.h"
#include "model/song.h"
#include "program_window.h"
#include "settings/app_settings_controller.h"
#include "shell/app_shell_state.h"
#include "shell/dokument_tab.h"
#include "shell/note_edit_mode_controller.h"
#include "sheet/state/melody_ops.h"
#include "sheet/state/page_sheet.h"
#include "sheet/state/sheet_selection.h"

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstddef>

namespace {

// The program's window with the song of that many bars opened in display mode B and note-edit mode,
// the sheet holding the keyboard's focus. A file of its own for every run, so that each opens with no
// history (in the one tab, whose changes the open lets go).
SheetPage& noteEditingPage(ProgramWindow& w, int bars)
{
    static int opened = 0;
    w.openLongSong(bars, QStringLiteral("song%1-%2.vrn").arg(bars).arg(opened++));
    return w.noteEditingPage();
}

// Shift+Enter as a keyboard types it: Shift down, Return pressed and released, Shift up.
void tieKey(QWidget* target)
{
    QKeyEvent shiftDown(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QApplication::sendEvent(target, &shiftDown);
    typeKey(target, Qt::Key_Return, {}, Qt::ShiftModifier);
    QKeyEvent shiftUp(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    QApplication::sendEvent(target, &shiftUp);
}

// `edits` undo steps made through the keys: the bow of the first note of the bar after `bar` set and
// taken away again, so that the song is as it was once they are done.
void editThroughTheKeys(ProgramWindow& w, SheetPage& page, int bar, int edits)
{
    page.state().melody().setSelectedNote(NoteRef{bar + 1, 0});
    w.settle();
    for (int i = 0; i < edits; ++i) {
        tieKey(&page);
        w.settle();
    }
}

// The first bar of the second line, in view; the clean-up after an edit there reaches back to the
// chord of the bar before it.
constexpr int kBar = 4;

__attribute__((noinline)) void tieAndSettle(ProgramWindow& w, SheetPage& page)
{
    tieKey(&page);
    w.settle();
}

void BM_TieKeyOnASelectedNoteAndTheWindowsRepaint(benchmark::State& state)
{
    ProgramWindow& w = programWindow();
    SheetPage& page = noteEditingPage(w, int(state.range(0)));
    const NoteRef first{kBar, 0};
    editThroughTheKeys(w, page, kBar, int(state.range(1)));
    size_t missed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        page.state().melody().setSelectedNote(first);
        w.settle();
        state.ResumeTiming();
        tieAndSettle(w, page);
        state.PauseTiming();
        if (page.state().song().bars[kBar]->notes[0].bowToNext == BowToNext::none)
            ++missed;
        page.state().undo();
        w.settle();
        state.ResumeTiming();
    }
    if (missed > 0)
        state.SkipWithError("a Shift+Enter set no bow");
    state.counters["undoSteps"] = double(page.state().history().undoStack().size());
}

void BM_RefusedTieKeyHintAndTheWindowsRepaint(benchmark::State& state)
{
    ProgramWindow& w = programWindow();
    SheetPage& page = noteEditingPage(w, int(state.range(0)));
    StatusOverlayController& status = w.root().status();
    // The bar's last note (a half at beat 2) is deleted: the second note then ends two beats before
    // the barline with no note after it in its bar.
    page.state().melody().setSelectedNote(NoteRef{kBar, 2});
    w.settle();
    typeKey(&page, Qt::Key_Backspace);
    w.settle();
    editThroughTheKeys(w, page, kBar, int(state.range(1)));
    page.state().melody().setSelectedNote(NoteRef{kBar, 1});
    w.settle();
    const int shownBefore = status.showCount();
    for (auto _ : state) {
        tieKey(&page);
        w.settle();
    }
    if (status.showCount() - shownBefore != int(state.iterations()) ||
        page.state().song().bars[kBar]->notes[1].bowToNext != BowToNext::none)
        state.SkipWithError("a Shift+Enter was not refused with the hint");
}

}  // namespace

BENCHMARK(BM_TieKeyOnASelectedNoteAndTheWindowsRepaint)
    ->ArgsProduct({{500, 50000, 100000}, {0, 300}})
    ->ArgNames({"bars", "edits"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefusedTieKeyHintAndTheWindowsRepaint)
    ->ArgsProduct({{500, 50000, 100000}, {0, 300}})
    ->ArgNames({"bars", "edits"})
    ->Unit(benchmark::kMicrosecond);
