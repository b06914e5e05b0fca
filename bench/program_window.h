#pragma once

// The program as the benchmarks of its window start it, once per process: the application object
// on the offscreen platform (no X server), the bundled fonts, the settings of a user past the first
// start (language chosen, no tutorial, no update check), the program's root (VarnelApp) with a clock
// that stands still unless stepped, its window at 1400 × 900, shown, the splash gone.

#include "app/dialogs/start_questions_view.h"
#include "app/window/app_shell.h"
#include "app/window/varnel_app.h"
#include "base/assets.h"
#include "base/fake_scheduler.h"
#include "settings/app_settings.h"
#include "shell/app_shell_state.h"
#include "shell/dokument_tab.h"
#include "shell/song_io_bus.h"

#include "bench_application.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QMouseEvent>
#include <QPointF>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <chrono>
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
