#pragma once

// The main window of the rig with the program's own dialogs and document questions in place of the
// stand-ins, and the helpers of flows that type, paste and save through them. Shared by the flow tests
// of the window.

#include "main_window_rig.h"

#include "app/dialogs/app_dialogs.h"
#include "app/dialogs/header_settings_dialog_view.h"
#include "app/dialogs/url_opener.h"
#include "app/help/help_views.h"
#include "app/menu/menu_bar.h"
#include "app/menu/menu_bar_parts.h"
#include "app/menu/menu_trigger.h"
#include "app/sheet/chord_row_input.h"
#include "app/sheet/sheet_page.h"
#include "app/window/document_dialogs_view.h"
#include "sheet/paint/bar_element.h"
#include "shell/dokument_tab.h"
#include "shell/song_io_bus.h"
#include "support/bundled_fonts.h"
#include "support/song_dump.h"
#include "widgets/overlay_dialog.h"
#include "widgets/small_controls.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

class RigNoBrowser : public UrlOpener {
public:
    void open(const QUrl&) override {}
};

// The window with the program's own dialogs and questions over it (the file dialogs stay stand-ins),
// for flows that go through them.
class RealDialogsWindow : public ::testing::Test, protected MainWindowRig {
protected:
    static void SetUpTestSuite() { loadBundledFonts(); }

    RealDialogsWindow()
    {
        appDialogs.setWindow(&window);
        documents.dialogs = &appDialogs;
        documents.questions = &realQuestions;
        dialogs.shortcutsShownBy = &appDialogs;
    }
    ~RealDialogsWindow() override
    {
        dialogs.shortcutsShownBy = nullptr;
        documents.dialogs = &dialogs;
        documents.questions = &questions;
    }

    SheetPage& page() { return *static_cast<SheetPage*>(activePage()); }
    // The last widget of the type in the window (views without a meta object of their own cannot be
    // found by it).
    template <typename T>
    T* find()
    {
        T* found = nullptr;
        for (QWidget* w : window.findChildren<QWidget*>())
            if (auto* t = dynamic_cast<T*>(w))
                found = t;
        return found;
    }
    const Song& song() { return page().state().song(); }
    QvOverlayDialog* topDialog()
    {
        const QList<QvOverlayDialog*> all = window.findChildren<QvOverlayDialog*>();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if ((*it)->isOpen())
                return *it;
        return nullptr;
    }
    // Ctrl+A and Ctrl+V into whatever has the keyboard, with the text on the clipboard.
    void replaceByPaste(const QString& text)
    {
        QGuiApplication::clipboard()->setText(text);
        key(Qt::Key_A, Qt::ControlModifier);
        key(Qt::Key_V, Qt::ControlModifier);
    }
    // Saved under a new name (an untitled song takes it as its title) and opened again from the file:
    // the song read is the song saved. Answers the first line where the two differ, or nothing.
    std::string savedAndReopenedDiffers()
    {
        const QString path = folder.filePath(QStringLiteral("Pasted.vrn"));
        key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        if (files.saveRequests.empty())
            return "no save dialog";
        files.saveAnswer.complete(path);
        settle();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.readAll().contains("\xEF\xBF\xBD"))
            return "no file, or a replacement character in it";
        const std::string saved = song_dump::dump(song());
        state->aktiv().songIoBus.requestOpenPath(path);
        settle();
        const std::string reopened = song_dump::dump(song());
        std::istringstream a(saved), b(reopened);
        std::string x, y;
        while (true) {
            const bool moreA = bool(std::getline(a, x));
            const bool moreB = bool(std::getline(b, y));
            if (!moreA && !moreB)
                return {};
            if (moreA != moreB || x != y)
                return "saved " + x.substr(0, 160) + "\nreopened " + y.substr(0, 160);
        }
    }

    // A click on the bar's chord row, the chord typed and Return.
    void typeChord(int bar, const QString& chord)
    {
        const QRectF row = page().page().barElement(bar)->chordRow()->rect;
        QTest::mouseClick(&page(), Qt::LeftButton, {}, page().toWidget(row).center().toPoint());
        settle();
        QLineEdit* editor = page().chordInput().editor();
        ASSERT_TRUE(editor->isVisible());
        QTest::keyClicks(editor, chord);
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
    }
    void clickInDialog(const QString& label)
    {
        QvOverlayDialog* dialog = topDialog();
        ASSERT_NE(dialog, nullptr);
        for (QvDialogButton* b : dialog->findChildren<QvDialogButton*>())
            if (b->text() == label) {
                b->click();
                settle();
                return;
            }
        FAIL() << "no button " << label.toStdString();
    }
    QString dialogText()
    {
        QStringList out;
        if (QvOverlayDialog* dialog = topDialog())
            for (const QLabel* l : dialog->findChildren<QLabel*>())
                out << l->text();
        return out.join(u' ');
    }

    // The song header's dialog, opened by a click on the sheet's title; none when it did not open.
    HeaderSettingsPanel* openHeader()
    {
        auto* label = find<TitleLabel>();
        if (!label)
            return nullptr;
        QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
        settle();
        return find<HeaderSettingsPanel>();
    }

    // A menu of the menu bar, its row that opens a list (the row's label ends with `list`) and the
    // list's row whose label ends with `label`: the menu closes on the choice.
    void chooseFromMenu(MenuBarMenu menu, const QString& list, const QString& label)
    {
        MenuTrigger* trigger = view->menuBar()->trigger(menu);
        QTest::mouseClick(trigger, Qt::LeftButton, {}, trigger->rect().center());
        settle();
        QvPopupOverlay* open = popup();
        ASSERT_NE(open, nullptr);
        ASSERT_NO_FATAL_FAILURE(clickRowEndingWith(open, list));
        ASSERT_NE(open->submenu(), nullptr);
        ASSERT_NO_FATAL_FAILURE(clickRowEndingWith(open->submenu(), label));
        ASSERT_EQ(popup(), nullptr) << "the menu closes on its choice";
    }
    void clickRowEndingWith(QvPopupOverlay* o, const QString& label)
    {
        const auto& rows = o->config().entries;
        for (int i = 0; i < int(rows.size()); ++i)
            if (rows[size_t(i)].label.endsWith(label)) {
                QTest::mouseClick(o, Qt::LeftButton, {}, o->rowRect(i).center().toPoint());
                settle();
                return;
            }
        FAIL() << "no row " << label.toStdString();
    }

    HelpViews helpViews{settings, clock};
    RigNoBrowser browser;
    QvAppDialogs appDialogs{helpViews, settings, clock, browser};
    QvDocumentDialogs realQuestions{settings, &window};
    QTemporaryDir folder;
};

}  // namespace
