#include "main_window_rig.h"

#include "app/help/help_browser_view.h"
#include "app/help/tutorial_view.h"
#include "app/menu/menu_bar.h"
#include "app/menu/menu_trigger.h"
#include "app/menu/transpose_menu_stepper.h"
#include "app/sheet/chord_row_input.h"
#include "app/sheet/form_dialogs_view.h"
#include "app/sheet/form_popups_view.h"
#include "app/sheet/sheet_page.h"
#include "app/toolbar/song_toolbar.h"
#include "i18n/qv_strings.h"
#include "sheet/paint/bar_element.h"
#include "support/bundled_fonts.h"
#include "support/qstring_printer.h"
#include "widgets/help_slideshow.h"
#include "widgets/overlay_dialog.h"
#include "widgets/popup_overlay.h"
#include "widgets/small_controls.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

// A menu, popup or dialog opened and closed over the sheet, then Ctrl+Z: the keys are the sheet's
// again, so the undo takes back the last edit without a click on the sheet first. Each flow runs
// through the real window, and the song is checked after every step.
namespace menu_focus_flow_test {

namespace {

struct Flow : MainWindowRig {
    explicit Flow(AppLanguage language) : MainWindowRig(language) {}

    SheetPage& page() { return *static_cast<SheetPage*>(activePage()); }
    const Song& song() { return page().state().song(); }

    // The key, the bar count, a segno at bar 2 and a time signature set at bar 3.
    QString songNow()
    {
        const Song& s = song();
        const Bar& third = *s.bars[2];
        return QStringLiteral("%1, %2 bars, %3, bar 3: %4")
            .arg(s.keyName)
            .arg(s.bars.size())
            .arg(s.bars[1]->segnoMarker ? QStringLiteral("segno at bar 2") : QStringLiteral("no segno"))
            .arg(third.hasTimeSigChange() ? QStringLiteral("%1/%2").arg(*third.timeSigNum).arg(*third.timeSigDen)
                                          : QStringLiteral("-"));
    }
    // Where the keys are, for the message of a failed step.
    static QString keysAt()
    {
        const QWidget* w = QApplication::focusWidget();
        return w ? QString::fromLatin1(w->metaObject()->className()) : QStringLiteral("nothing");
    }

    // Low in the bar's box, below its chord row: where a right click opens the bar's own menu.
    QPoint lowInBar(int bar)
    {
        const QRectF box = page().toWidget(page().page().barElement(bar)->geometry().rect);
        return QPointF(box.center().x(), box.bottom() - 6.0).toPoint();
    }
    void click(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(w, button, Qt::NoModifier, at);
        settle();
    }
    void click(QWidget* w) { click(w, w->rect().center()); }
    // The segno tool by its letter, then a click on bar 2: one edit.
    void placeSegno()
    {
        key(Qt::Key_E, Qt::NoModifier, QStringLiteral("e"));
        click(&page(), lowInBar(1));
    }

    QvPopupOverlay* popup()
    {
        for (QvPopupOverlay* o : window.findChildren<QvPopupOverlay*>())
            if (!o->removed() && o->isVisible() && !o->config().isSubmenu && !o->config().isStatic)
                return o;
        return nullptr;
    }
    void openMenu(MenuBarMenu menu) { click(view->menuBar()->trigger(menu)); }
    void clickRow(QvPopupOverlay* o, int row) { click(o, o->rowRect(row).center().toPoint()); }
    int rowWithShortcut(QvPopupOverlay* o, const QString& shortcut)
    {
        const auto& rows = o->config().entries;
        for (int i = 0; i < int(rows.size()); ++i)
            if (rows[std::size_t(i)].shortcut == shortcut)
                return i;
        return -1;
    }
    TimeSigDialog* timeSigDialog()
    {
        for (QWidget* w : window.findChildren<QWidget*>())
            if (auto* d = dynamic_cast<TimeSigDialog*>(w); d && d->isVisible())
                return d;
        return nullptr;
    }
    // The time signature asked for bar 3 from its own menu (a right click low in the bar); the
    // dialog, or none.
    TimeSigDialog* askTimeSigFromBarMenu()
    {
        click(&page(), lowInBar(2), Qt::RightButton);
        QvPopupOverlay* menu = popup();
        const int row = menu ? rowWithShortcut(menu, QStringLiteral("W")) : -1;
        if (row < 0)
            return nullptr;
        clickRow(menu, row);
        return timeSigDialog();
    }
    // The same with the song tool bar's time-signature tool and a click on bar 3.
    TimeSigDialog* askTimeSigWithTheTool()
    {
        click(view->songToolbar()->button(StTool::timeSig));
        click(&page(), lowInBar(2));
        return timeSigDialog();
    }
};

using Step = std::function<void(Flow&)>;

struct Case {
    const char* name;
    AppLanguage language;
    Step menuOrDialog;  // opens and closes it, checking the song after each step
    QString afterUndo;
};

const QString kPlaced = QStringLiteral("C-Dur, 12 bars, segno at bar 2, bar 3: -");
const QString kEmpty = QStringLiteral("C-Dur, 12 bars, no segno, bar 3: -");

void expectSong(Flow& f, const char* step, const QString& want)
{
    EXPECT_EQ(f.songNow(), want) << step << " (keys at " << f.keysAt().toStdString() << ")";
}

// The transposition menu's "+" moves the song a semitone and leaves the menu open; Escape closes it.
void plusThenEscape(Flow& f)
{
    f.openMenu(MenuBarMenu::transposition);
    ASSERT_NE(f.popup(), nullptr);
    auto* stepper = dynamic_cast<TransposeMenuStepper*>(f.popup()->headerWidget());
    ASSERT_NE(stepper, nullptr);
    f.click(stepper->plus());
    expectSong(f, "+", QStringLiteral("Des-Dur, 12 bars, segno at bar 2, bar 3: -"));
    ASSERT_NE(f.popup(), nullptr);
    f.key(Qt::Key_Escape);
    EXPECT_EQ(f.popup(), nullptr);
    expectSong(f, "Escape", QStringLiteral("Des-Dur, 12 bars, segno at bar 2, bar 3: -"));
}

// A help layer over the window (the help, the tour, the compass help) closed with Escape. The rig's
// window has stand-in dialogs behind its menus, so the layers are opened here as the program's own.
void helpThenEscape(Flow& f, const std::function<void(Flow&)>& open)
{
    open(f);
    f.settle();
    const auto shown = [&f] {
        for (QWidget* w : f.window.findChildren<QWidget*>())
            if (w->isVisible() && (dynamic_cast<HelpBrowserOverlay*>(w) || dynamic_cast<TutorialLayer*>(w)
                                   || dynamic_cast<HelpSlideshowOverlay*>(w)))
                return true;
        return false;
    };
    ASSERT_TRUE(shown());
    f.key(Qt::Key_Escape);
    EXPECT_FALSE(shown());
    expectSong(f, "Escape", kPlaced);
}

// The time-signature question closed with Escape: nothing changes.
void timeSigEscape(Flow& f, TimeSigDialog* dialog)
{
    ASSERT_NE(dialog, nullptr);
    expectSong(f, "dialog open", kPlaced);
    f.key(Qt::Key_Escape);
    EXPECT_EQ(f.timeSigDialog(), nullptr);
    expectSong(f, "Escape", kPlaced);
}

// The time-signature question closed with Enter after the numerator's up arrow, clicked so often:
// the signature shown is set at bar 3.
void timeSigEnter(Flow& f, TimeSigDialog* dialog, int ups, const QString& set)
{
    ASSERT_NE(dialog, nullptr);
    for (int i = 0; i < ups; ++i)
        f.click(dialog->numerator()->upArrow());
    expectSong(f, "numerator set", kPlaced);
    f.key(Qt::Key_Return);
    EXPECT_EQ(f.timeSigDialog(), nullptr);
    expectSong(f, "Enter", QStringLiteral("C-Dur, 12 bars, segno at bar 2, bar 3: ") + set);
}

void menuThenEscape(Flow& f, MenuBarMenu menu)
{
    f.openMenu(menu);
    ASSERT_NE(f.popup(), nullptr);
    expectSong(f, "menu open", kPlaced);
    f.key(Qt::Key_Escape);
    EXPECT_EQ(f.popup(), nullptr);
    expectSong(f, "Escape", kPlaced);
}

} // namespace

TEST(MenuFocusFlow, AfterAMenuPopupOrDialogClosesCtrlZUndoesTheLastEdit)
{
    loadBundledFonts();
    const std::vector<Case> cases{
        {"transposition +, Escape (German)", AppLanguage::de, plusThenEscape, kPlaced},
        {"transposition +, Escape (Spanish)", AppLanguage::es, plusThenEscape, kPlaced},
        {"transposition +, Escape (English)", AppLanguage::en, plusThenEscape, kPlaced},
        {"transposition menu, Escape (German)", AppLanguage::de,
         [](Flow& f) { menuThenEscape(f, MenuBarMenu::transposition); }, kEmpty},
        {"bar menu, Escape (Spanish)", AppLanguage::es, [](Flow& f) { menuThenEscape(f, MenuBarMenu::bar); }, kEmpty},
        // An entry of the menu bar: the E♭ part writes the song a major sixth up.
        {"transposition menu, E-flat part (German)", AppLanguage::de,
         [](Flow& f) {
             f.openMenu(MenuBarMenu::transposition);
             ASSERT_NE(f.popup(), nullptr);
             QvPopupOverlay* menu = f.popup();
             f.clickRow(menu, 3);
             ASSERT_NE(menu->submenu(), nullptr);
             f.clickRow(menu->submenu(), 2);
             EXPECT_EQ(f.popup(), nullptr);
             expectSong(f, "E-flat part", QStringLiteral("A-Dur, 12 bars, segno at bar 2, bar 3: -"));
         },
         kPlaced},
        {"time signature from the bar's menu, Escape (German)", AppLanguage::de,
         [](Flow& f) { timeSigEscape(f, f.askTimeSigFromBarMenu()); }, kEmpty},
        {"time signature from the bar's menu, 5/4 and Enter (Spanish)", AppLanguage::es,
         [](Flow& f) { timeSigEnter(f, f.askTimeSigFromBarMenu(), 1, QStringLiteral("5/4")); }, kPlaced},
        {"help window, Escape (German)", AppLanguage::de,
         [](Flow& f) { helpThenEscape(f, [](Flow& g) { showHelpBrowser(g.view, g.clock, AppLanguage::de, std::nullopt); }); },
         kEmpty},
        {"tour, Escape (Spanish)", AppLanguage::es,
         [](Flow& f) { helpThenEscape(f, [](Flow& g) { showTutorial(g.view, g.clock, g.settings, g.help); }); },
         kEmpty},
        {"compass help, Escape (English)", AppLanguage::en,
         [](Flow& f) {
             helpThenEscape(f, [](Flow& g) {
                 const QvStrings s(AppLanguage::en);
                 showHelpSlideshow(g.view, g.clock, s.kompassHelpHeader(),
                                   kompassHelpSlides(s, NoteInputScheme::varnel));
             });
         },
         kEmpty},
        {"time-signature tool, Escape (Spanish)", AppLanguage::es,
         [](Flow& f) { timeSigEscape(f, f.askTimeSigWithTheTool()); }, kEmpty},
        {"time-signature tool, Enter (German)", AppLanguage::de,
         [](Flow& f) { timeSigEnter(f, f.askTimeSigWithTheTool(), 0, QStringLiteral("4/4")); }, kPlaced},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Flow f(c.language);
        expectSong(f, "start", kEmpty);
        f.placeSegno();
        expectSong(f, "segno placed", kPlaced);
        c.menuOrDialog(f);
        f.key(Qt::Key_Z, Qt::ControlModifier);
        expectSong(f, "Ctrl+Z", c.afterUndo);
    }
}

} // namespace menu_focus_flow_test
