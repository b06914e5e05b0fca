#pragma once

// The program as the benchmarks of its window start it, once per process: the application object
// on the offscreen platform (no X server), the bundled fonts, the settings of a user past the first
// start (language chosen, no tutorial, no update check), the program's root (VarnelApp) with a clock
// that stands still unless stepped, its window at 1400 × 900, shown, the splash gone.

#include "app/dialogs/start_questions_view.h"
#include "app/sheet/sheet_page.h"
#include "app/window/app_shell.h"
#include "app/window/main_window_view.h"
#include "app/window/varnel_app.h"
#include "app/window/workspace.h"
#include "base/assets.h"
#include "base/fake_scheduler.h"
#include "settings/app_settings.h"
#include "settings/app_settings_controller.h"
#include "shell/app_shell_state.h"
#include "shell/dokument_tab.h"
#include "shell/note_edit_mode_controller.h"
#include "shell/song_io_bus.h"
#include "sheet/state/page_sheet.h"

#include "bench_application.h"
#include "bench_songs.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QList>
#include <QMouseEvent>
#include <QPointF>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>
#include <QtGlobal>

#include <chrono>
#include <cstddef>
#include <memory>

// The settings the window benchmarks start the program with.
inline AppSettings benchSettings()
{
    AppSettings settings;
    settings.languagePrompted = true;
    settings.tutorialAtStart = false;
    settings.autoUpdateCheck = false;
    return settings;
}

// A key pressed and released on the widget, as a keyboard types it.
inline void typeKey(QWidget* target, Qt::Key key, const QString& text = {},
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

class ProgramWindow {
public:
    ProgramWindow()
    {
        benchApplication();
        loadBundledFonts();
        root_ = std::make_unique<VarnelApp>(benchSettings(), [](const AppSettings&) {}, clock_);
        root_->frame()->resize(1400, 900);
        root_->frame()->show();
        settle();
        clock_.advance(std::chrono::seconds(5));  // the splash has gone
        settle();
    }

    // Runs what is due now, and what that made due, through the clock and the event loop.
    void settle()
    {
        clock_.flush();
        QApplication::processEvents();
        clock_.flush();
        QApplication::processEvents();
    }

    // Opens the file as File > Open does once it is chosen, and settles.
    void open(const QString& path)
    {
        root_->shell()->state().aktiv().songIoBus.requestOpenPath(path);
        settle();
    }

    // Answers the first start's question for the start view "as last used", as the outside timer's
    // settings answer it; nothing once it is answered.
    void answerStartView()
    {
        const QList<StartChoiceButton*> choices = root_->frame()->findChildren<StartChoiceButton*>();
        if (choices.size() != 3)
            return;
        const QPointF at(1.0, 1.0);
        QMouseEvent release(QEvent::MouseButtonRelease, at, choices.back()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(choices.back(), &release);
        settle();
    }

    // Opens the song of that many bars of bench_songs.h (four bars of two chords, three notes and a
    // verse each to a line) from the file of that name in the process's folder, written when it is not
    // there yet. The first start's question for the start view is answered "as last used" first, as
    // the outside timer's settings answer it: a card over the sheet would be painted again with every
    // repaint of the sheet under it, and make every scroll repaint the whole view. The song a run
    // before edited is let go first: the open would otherwise wait on the question whether to save it,
    // and the run would time that song instead. A run that does not get its song ends the process.
    void openLongSong(int bars, const QString& fileName)
    {
        answerStartView();
        letChangesGo();
        const QString path = folder_.filePath(fileName);
        if (!QFile::exists(path)) {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(longSongFile(bars));
        }
        open(path);
        if (page().state().song().bars.size() != static_cast<size_t>(bars))
            qFatal("the song of %d bars did not open", bars);
    }

    QvWorkspace& workspace() const { return *root_->shell()->view()->activeWorkspace(); }
    SheetPage& page() const { return *static_cast<SheetPage*>(workspace().page()); }

    // The active tab's sheet in display mode B and note-edit mode, with the keyboard's focus.
    SheetPage& noteEditingPage()
    {
        QvAppShellState& shell = root_->shell()->state();
        shell.settings().setGlobalModus(SongModus::modeB);
        settle();
        SheetPage& sheet = page();
        sheet.setFocus();
        if (!shell.aktiv().noteEditModeController.active()) {
            typeKey(&sheet, Qt::Key_K, QStringLiteral("k"));
            settle();
        }
        return sheet;
    }

    // The active tab's changes let go: its song is taken as clean, so that the next open replaces it
    // without asking first whether to save it.
    void letChangesGo()
    {
        page().state().markClean();
        settle();
    }

    VarnelApp& root() const { return *root_; }
    FakeScheduler& clock() { return clock_; }
    // A folder of this process for the files the benchmarks make.
    const QTemporaryDir& folder() const { return folder_; }

private:
    FakeScheduler clock_;
    std::unique_ptr<VarnelApp> root_;
    QTemporaryDir folder_;
};

// The window of this process, made on the first call; it lives to the end, since Qt's objects do not
// survive static teardown.
inline ProgramWindow& programWindow()
{
    static ProgramWindow* window = new ProgramWindow;
    return *window;
}
