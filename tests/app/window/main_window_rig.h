#pragma once

// The main window's views over its state, with stand-in services and the real sheet pages, in a
// top-level widget that stands for the window. Shared by the tests of the window's views.

#include "shell/shell_state_rig.h"

#include "app/window/main_window_view.h"
#include "app/sheet/sheet_page.h"

#include <QApplication>
#include <QTest>

namespace {

struct MainWindowRig : ShellStateRig {
    explicit MainWindowRig(AppLanguage language = AppLanguage::en) : ShellStateRig(quietSettings(language))
    {
        make();
        window.resize(1400, 900);
        view = new QvMainWindowView(*state, context, sheetPages(), &window);
        view->setGeometry(window.rect());
        view->verbinden();
        state->start();
        state->abhaengigkeitenPruefen();
        window.show();
        window.activateWindow();
        QApplication::processEvents();
        settle();
    }
    ~MainWindowRig()
    {
        delete view;
        state.reset();
    }

    void settle()
    {
        clock.advance(std::chrono::seconds(1));
        QApplication::processEvents();
        clock.advance(std::chrono::seconds(1));
    }
    // A key as the keyboard sends it: through the window to the focused view.
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
    {
        QTest::sendKeyEvent(QTest::Click, window.windowHandle(), k, text, mods);
        settle();
    }
    QWidget* activePage() { return view->activeWorkspace()->page(); }

    QWidget window;
    QvMainWindowView* view = nullptr;
};

} // namespace
