#pragma once

// The main window's views over its state, with stand-in services and the real sheet pages, in a
// top-level widget that stands for the window. Shared by the tests of the window's views.

#include "shell/shell_state_rig.h"

#include "app/menu/menu_bar.h"
#include "app/menu/menu_trigger.h"
#include "app/menu/transpose_menu_stepper.h"
#include "app/toolbar/metro_group.h"
#include "app/toolbar/top_toolbar.h"
#include "app/window/main_window_view.h"
#include "app/sheet/form_popups_view.h"
#include "app/sheet/sheet_page.h"
#include "base/text_metrics.h"
#include "sheet/layout/sheet_layout.h"
#include "sheet/paint/bar_element.h"
#include "widgets/message_bar.h"
#include "widgets/popup_overlay.h"
#include "widgets/small_controls.h"

#include <QApplication>
#include <QImage>
#include <QList>
#include <QLineEdit>
#include <QRect>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace {

// Where an image the window shows differs from the same painted anew: a glyph painted from its
// picture and one painted straight differ by a shade at their edges, ink left standing or missing by
// far more. Empty where the window shows what it would paint now.
inline QRect stalePixels(const QImage& now, const QImage& anew)
{
    QRect stale;
    for (int y = 0; y < now.height(); ++y)
        for (int x = 0; x < now.width(); ++x) {
            const QRgb a = now.pixel(x, y);
            const QRgb b = anew.pixel(x, y);
            if (std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))}) >
                64)
                stale |= QRect(x, y, 1, 1);
        }
    return stale;
}

struct MainWindowRig : ShellStateRig {
    // The files from outside (the start's, a later start's) come from the port when one is given, the
    // crash backups offered at the start from the store when one is given; the program's own engine
    // plays when asked for (ShellStateRig::programEngine).
    explicit MainWindowRig(AppLanguage language = AppLanguage::en, FileOpenPort* fileOpen = nullptr,
                           BackupStore* backups = nullptr, bool withProgramEngine = false)
        : ShellStateRig(quietSettings(language))
    {
        fileOpenFrom = fileOpen;
        if (backups)
            documents.backups = backups;
        programEngine = withProgramEngine;
        open();
    }
    // The files from outside come from a host that runs on the window's own clock, as the program's
    // host runs on the program's event loop: its hand-overs take turns with the window's own work.
    using FilesOnClock = std::function<FileOpenPort*(Scheduler&)>;
    MainWindowRig(AppLanguage language, const FilesOnClock& fileOpen) : ShellStateRig(quietSettings(language))
    {
        fileOpenFrom = fileOpen(clock);
        open();
    }
    ~MainWindowRig()
    {
        delete view;
        state.reset();
    }

    void open()
    {
        make();
        window.resize(1400, 900);
        view = new QvMainWindowView(*state, context, sheetPages(), &window);
        view->setGeometry(window.rect());
        view->wirePlatform();
        state->start();
        state->checkDependencies();
        window.show();
        window.activateWindow();
        QApplication::processEvents();
        settle();
    }

    void settle()
    {
        clock.advance(std::chrono::seconds(1));
        QApplication::processEvents();
        clock.advance(std::chrono::seconds(1));
    }
    // A point of the sheet in front as the window has it, and a click there as the mouse makes it.
    QPoint windowPoint(QPointF sheet)
    {
        auto& page = *static_cast<SheetPage*>(activePage());
        return page.mapTo(&window, page.toWidget(QRectF(sheet, QSizeF())).topLeft().toPoint());
    }
    void click(QPointF sheet)
    {
        QTest::mouseMove(window.windowHandle(), windowPoint(sheet));
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, windowPoint(sheet));
        settle();
    }
    // A key as the keyboard sends it: through the window to the focused view.
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
    {
        QTest::sendKeyEvent(QTest::Click, window.windowHandle(), k, text, mods);
        settle();
    }
    // A tempo typed into the tool bar's field and taken with Return: an edit of the song.
    void typeTempo(const QString& bpm)
    {
        auto* metro = dynamic_cast<MetroGroup*>(view->topToolbar()->control(QStringLiteral("tempo")));
        ASSERT_NE(metro, nullptr);
        QWidget* field = metro->tempo();
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, field->mapTo(&window, field->rect().center()));
        settle();
        ASSERT_TRUE(metro->tempo()->field()->hasFocus());
        metro->tempo()->field()->selectAll();
        for (const QChar c : bpm)
            key(Qt::Key(c.toLatin1()), Qt::NoModifier, QString(c));
        key(Qt::Key_Return);
        activePage()->setFocus();
        settle();
    }
    // Control and Shift of the modifiers pressed one after the other, or released, as a keyboard sends
    // them.
    void sendModifiers(QTest::KeyAction action, Qt::KeyboardModifiers mods)
    {
        const std::pair<Qt::KeyboardModifier, Qt::Key> keys[] = {{Qt::ControlModifier, Qt::Key_Control},
                                                                   {Qt::ShiftModifier, Qt::Key_Shift}};
        Qt::KeyboardModifiers held = action == QTest::Press ? Qt::NoModifier : mods;
        for (const auto& [m, modifierKey] : keys)
            if (mods.testFlag(m)) {
                held.setFlag(m, action == QTest::Press);
                QTest::sendKeyEvent(action, window.windowHandle(), modifierKey, QString(), held);
            }
    }
    // A shortcut as a keyboard sends it: the modifiers go down first and come up after the key.
    void shortcut(Qt::Key k, Qt::KeyboardModifiers mods)
    {
        sendModifiers(QTest::Press, mods);
        QTest::sendKeyEvent(QTest::Click, window.windowHandle(), k, QString(), mods);
        sendModifiers(QTest::Release, mods);
        settle();
    }
    // The open popup of the window, and a click on its row with the given label.
    QvPopupOverlay* popup()
    {
        for (QvPopupOverlay* o : window.findChildren<QvPopupOverlay*>())
            if (!o->removed() && o->isVisible() && !o->config().isSubmenu && !o->config().isStatic)
                return o;
        return nullptr;
    }
    // The stepper of the open popup (a repeat's count of passes, an ending's passes); it carries no
    // meta-object of its own, so it is found by its type.
    FormStepper* formStepper()
    {
        QvPopupOverlay* o = popup();
        for (QWidget* w : o ? o->findChildren<QWidget*>() : QList<QWidget*>{})
            if (auto* stepper = dynamic_cast<FormStepper*>(w))
                return stepper;
        return nullptr;
    }
    void chooseRow(const QString& label) { chooseRowIn(popup(), label); }
    void chooseRowIn(QvPopupOverlay* o, const QString& label)
    {
        ASSERT_NE(o, nullptr) << "a popup is open";
        const auto& rows = o->config().entries;
        for (int i = 0; i < int(rows.size()); ++i) {
            if (rows[size_t(i)].label == label) {
                QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                                  o->mapTo(&window, o->rowRect(i).center().toPoint()));
                settle();
                return;
            }
        }
        FAIL() << "no row " << label.toStdString();
    }
    // The row of the open popup with that label clicked, and the window run for a moment only: a
    // refusal's message stands for two seconds. Empty when clicked, else why not.
    QString clickRowBriefly(const QString& label)
    {
        QvPopupOverlay* o = popup();
        if (!o)
            return QStringLiteral("no popup");
        const auto& rows = o->config().entries;
        int row = 0;
        while (row < int(rows.size()) && rows[size_t(row)].label != label)
            ++row;
        if (row == int(rows.size()))
            return QStringLiteral("no row ") + label;
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, o->mapTo(&window, o->rowRect(row).center().toPoint()));
        for (int frame = 0; frame < 10; ++frame) {
            QApplication::processEvents();
            clock.advance(std::chrono::milliseconds(16));
        }
        return {};
    }
    // The row chosen so, and what the message bar then says.
    QString chooseRowAndRead(const QString& label)
    {
        QvMessageBar* bar = view->messageBar();
        bar->hideMessage();
        if (QString missing = clickRowBriefly(label); !missing.isEmpty())
            return missing;
        const QString said = bar->isVisible() ? bar->text() : QString();
        settle();
        return said;
    }
    // A menu of the menu bar clicked open, then the row of one of its submenus (File ▸ Export ▸ MIDI).
    void chooseInMenuBar(MenuBarMenu menu, const QString& submenu, const QString& row)
    {
        QWidget* trigger = view->menuBar()->trigger(menu);
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, trigger->mapTo(&window, trigger->rect().center()));
        settle();
        chooseRow(submenu);
        QvPopupOverlay* open = popup();
        ASSERT_NE(open, nullptr);
        chooseRowIn(open->submenu(), row);
    }
    // Transposition menu, "+" as often as asked, Escape.
    void transposeUp(int semitones)
    {
        key(Qt::Key_T, Qt::AltModifier);
        ASSERT_NE(popup(), nullptr);
        auto* stepper = dynamic_cast<TransposeMenuStepper*>(popup()->headerWidget());
        ASSERT_NE(stepper, nullptr);
        for (int i = 0; i < semitones; ++i) {
            QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                              stepper->plus()->mapTo(&window, stepper->plus()->rect().center()));
            settle();
        }
        key(Qt::Key_Escape);
    }
    QWidget* activePage() { return view->activeWorkspace()->page(); }
    SheetPage& sheet() { return *static_cast<SheetPage*>(activePage()); }

    // A click as the mouse sends it, at a point of the window, with the modifiers held down around it
    // as a keyboard holds them.
    void clickWindow(QPoint at, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = {})
    {
        sendModifiers(QTest::Press, mods);
        QTest::mouseClick(window.windowHandle(), button, mods, at);
        sendModifiers(QTest::Release, mods);
        settle();
    }
    // Low in the bar's box on the sheet in front, below its chord row: where a right click opens the
    // bar's own menu.
    QPoint lowInBar(int bar)
    {
        const QRectF box = sheet().toWidget(sheet().page().barElement(bar)->geometry().rect);
        return sheet().mapTo(&window, QPointF(box.center().x(), box.bottom() - 6.0).toPoint());
    }
    // The end barline the sheet draws at the end of the slot of `bar`, on screen and on paper:
    // "finalDouble finalDouble", and "plain" where the screen's bar draws none beyond its frame.
    std::string drawnEnd(int bar)
    {
        const QFontTextMetrics metrics;
        const SheetLayout paper(std::make_shared<const Song>(sheet().state().song()), settings.settings(), true,
                                metrics);
        const BarElement* shown = sheet().page().barElement(bar);
        const std::string screen =
            shown->barlines() ? valueName(shown->geometry().endBarline).toStdString() : std::string("plain");
        return screen + " " + valueName(paper.bar(bar)->endBarline).toStdString();
    }
    // A menu of the menu bar opened with a click on its title.
    void openMenu(MenuBarMenu menu)
    {
        QWidget* trigger = view->menuBar()->trigger(menu);
        clickWindow(trigger->mapTo(&window, trigger->rect().center()));
    }

    QWidget window;
    QvMainWindowView* view = nullptr;
};

} // namespace
