#include <gtest/gtest.h>

#include "../window/main_window_rig.h"

#include "app/help/help_region.h"
#include "app/menu/menu_bar.h"
#include "app/menu/menu_bar_parts.h"
#include "app/menu/menu_trigger.h"
#include "app/menu/transpose_menu_stepper.h"
#include "widgets/overlay_dialog.h"
#include "widgets/popup_overlay.h"
#include "widgets/small_controls.h"

#include "support/qstring_printer.h"

#include <QCloseEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

namespace menu_bar_test {

using namespace Qt::StringLiterals;

namespace {

// The window with its menu bar, and what the tests do with a menu: find it open, click its rows,
// move the pointer over its barrier.
struct MenuRig : MainWindowRig {
    using MainWindowRig::MainWindowRig;
    QvMenuBar* bar() { return view->menuBar(); }
    MenuTrigger* trigger(MenuBarMenu m) { return bar()->trigger(m); }
    MenuLeiste& leiste() { return MenuLeiste::leiste(); }

    // The top-level popup now shown, or null.
    QvPopupOverlay* popup()
    {
        for (QvPopupOverlay* o : window.findChildren<QvPopupOverlay*>()) {
            if (!o->removed() && o->isVisible() && !o->config().isSubmenu && !o->config().isStatic)
                return o;
        }
        return nullptr;
    }
    QStringList rowLabels(QvPopupOverlay* o)
    {
        QStringList out;
        for (const QvMenuRowData& r : o->config().entries)
            out << (r.isDivider ? u"—"_s : r.enabled ? r.label : u"("_s + r.label + u")"_s);
        return out;
    }
    void click(QWidget* w, QPoint at)
    {
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
        settle();
    }
    void click(QWidget* w) { click(w, w->rect().center()); }
    void clickRow(QvPopupOverlay* o, int row) { click(o, o->rowRect(row).center().toPoint()); }
    // The pointer moves, no button held, over the open popup's barrier to the middle of the widget.
    void hoverOnto(QWidget* w)
    {
        QvPopupBarrier* barrier = popup()->barrier();
        const QPointF global = w->mapToGlobal(QPointF(w->rect().center()));
        QMouseEvent move(QEvent::MouseMove, barrier->mapFromGlobal(global), global, Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(barrier, &move);
        settle();
    }
    int rowOf(QvPopupOverlay* o, const QString& label)
    {
        const auto& rows = o->config().entries;
        for (int i = 0; i < int(rows.size()); ++i) {
            if (rows[std::size_t(i)].label == label)
                return i;
        }
        ADD_FAILURE() << "no row " << label.toStdString();
        return -1;
    }
};

} // namespace

TEST(QvMenuBar, ShowsTheSixMenusTheTitleAndTheSavedHintOfTheActiveTab)
{
    MenuRig rig;
    QStringList titles;
    for (MenuTrigger* t : rig.bar()->triggers()) {
        titles << t->menu().label;
        EXPECT_TRUE(t->enabled());
        EXPECT_EQ(t->height(), 24);
    }
    EXPECT_EQ(titles.join(u" | "_s), u"File | Transposition | Bar | Tools | View | Help"_s);
    // Side by side from the left edge, then the help toggle.
    EXPECT_EQ(rig.bar()->triggers()[0]->x(), 0);
    EXPECT_EQ(rig.bar()->triggers()[1]->x(), rig.bar()->triggers()[0]->geometry().right() + 1);
    EXPECT_EQ(rig.bar()->helpTrigger()->x(), rig.bar()->triggers()[5]->geometry().right() + 1);
    // The fake update checks hold no newer build: the icon takes no room.
    EXPECT_FALSE(rig.bar()->updateTrigger()->isVisible());

    SongInfoBus& info = rig.state->aktiv().songInfoBus;
    info.setInfo(u"Autumn"_s, u"Kosma"_s, 120);
    EXPECT_EQ(rig.bar()->titleLabel()->hintText() + rig.bar()->titleLabel()->titleText(), u"Click → Autumn: Kosma"_s);
    EXPECT_EQ(rig.bar()->savedHint()->text(), u"Saved"_s);
    // A real edit of the song: the hint follows the dirty flag at once.
    rig.state->aktiv().barMutationBus.request(BarMutationIntent::insertLineAtEnd);
    rig.settle();
    EXPECT_TRUE(info.dirty());
    EXPECT_EQ(rig.bar()->savedHint()->text(), u"Unsaved changes"_s);
    EXPECT_EQ(rig.bar()->savedHint()->geometry().right(), rig.bar()->width() - 1);

    // A new tab: the bar follows its buses.
    rig.key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(rig.bar()->savedHint()->text(), u"Saved"_s);
    EXPECT_EQ(rig.bar()->titleLabel()->titleText(), QString());
    EXPECT_EQ(rig.bar()->inputs().songInfoBus, &rig.state->aktiv().songInfoBus);

    // Another language: the menus and the small views speak it at once.
    rig.settings.setLanguage(AppLanguage::de);
    rig.settle();
    EXPECT_EQ(rig.trigger(MenuBarMenu::view)->menu().label, u"Ansicht"_s);
    EXPECT_EQ(rig.bar()->savedHint()->text(), u"Gespeichert"_s);
    EXPECT_EQ(rig.bar()->mnemonics()[4]->key, int(Qt::Key_N));
}

TEST(QvMenuBar, ATapOpensTheMenuBelowItsTitleAndAChosenRowRunsItsCommand)
{
    MenuRig rig;
    MenuTrigger* bar = rig.trigger(MenuBarMenu::bar);
    rig.click(bar);
    QvPopupOverlay* popup = rig.popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(rig.leiste().offen(), bar);
    EXPECT_TRUE(bar->popupOpen());
    // Below the title's bottom-left corner.
    EXPECT_EQ(popup->pos(), bar->mapTo(&rig.window, QPoint(0, bar->height())));
    // Nothing selected: the hint heads the menu and only the new line can be chosen.
    auto* hint = dynamic_cast<MenuHintHeader*>(popup->headerWidget());
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), u"Select a bar first"_s);
    EXPECT_EQ(rig.rowLabels(popup).join(u" | "_s),
              u"(Insert bar before) | (Insert bar after) | (Delete bar) | (Hide/show bar) | — | Insert line at end"_s);

    const int lines = rig.state->aktiv().lineCount.get();
    rig.clickRow(popup, 5);
    EXPECT_EQ(rig.popup(), nullptr);
    EXPECT_EQ(rig.leiste().offen(), nullptr);
    EXPECT_FALSE(bar->popupOpen());
    EXPECT_EQ(rig.state->aktiv().lineCount.get(), lines + 1);
}

TEST(QvMenuBar, WhileAMenuIsOpenThePointerOnAnotherTitleSwitchesMenus)
{
    MenuRig rig;
    rig.click(rig.trigger(MenuBarMenu::file));
    ASSERT_NE(rig.popup(), nullptr);
    rig.hoverOnto(rig.trigger(MenuBarMenu::tools));
    QvPopupOverlay* tools = rig.popup();
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(rig.leiste().offen(), rig.trigger(MenuBarMenu::tools));
    EXPECT_EQ(rig.rowLabels(tools).first(), u"Song header…"_s);
    EXPECT_FALSE(rig.trigger(MenuBarMenu::file)->popupOpen());
    // Resting on the open title changes nothing; back onto File switches again.
    rig.hoverOnto(rig.trigger(MenuBarMenu::tools));
    EXPECT_EQ(rig.popup(), tools);
    rig.hoverOnto(rig.trigger(MenuBarMenu::file));
    EXPECT_EQ(rig.leiste().offen(), rig.trigger(MenuBarMenu::file));
    EXPECT_EQ(rig.rowLabels(rig.popup()).first(), u"New"_s);
    // The closed menus ran nothing.
    EXPECT_EQ(rig.state->tabs().size(), 1u);
    EXPECT_TRUE(rig.dialogs.opened.isEmpty());
}

TEST(QvMenuBar, AltWithALetterOpensAMenuTheArrowsMoveBetweenMenusAndEscapeCloses)
{
    MenuRig rig;
    QWidget* before = QApplication::focusWidget();
    rig.key(Qt::Key_F, Qt::AltModifier);
    ASSERT_NE(rig.popup(), nullptr);
    EXPECT_EQ(rig.leiste().offen(), rig.trigger(MenuBarMenu::file));
    EXPECT_EQ(QApplication::focusWidget(), rig.popup());

    rig.key(Qt::Key_Right);
    EXPECT_EQ(rig.leiste().offen(), rig.trigger(MenuBarMenu::transposition));
    ASSERT_NE(rig.popup(), nullptr);
    EXPECT_NE(dynamic_cast<TransposeMenuStepper*>(rig.popup()->headerWidget()), nullptr);
    // Left from the second menu, then once more round to the last.
    rig.key(Qt::Key_Left);
    rig.key(Qt::Key_Left);
    EXPECT_EQ(rig.leiste().offen(), rig.trigger(MenuBarMenu::help));
    // Another letter while a menu is open: that menu instead.
    rig.key(Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(rig.leiste().offen(), rig.trigger(MenuBarMenu::tools));

    rig.key(Qt::Key_Escape);
    EXPECT_EQ(rig.popup(), nullptr);
    EXPECT_EQ(rig.leiste().offen(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), before);
    EXPECT_TRUE(rig.dialogs.opened.isEmpty());
}

// Whatever the language, the letter a menu's title shows underlined while Alt is held opens that
// menu with Alt; while a dialog lies over the window the letters open nothing, and none is shown.
TEST(QvMenuBar, TheUnderlinedLetterOfEachMenuOpensItInEveryLanguage)
{
    struct Row {
        AppLanguage language;
        const char* letters;  // the underlined letter of each title, File to Help
    };
    const Row rows[] = {
        {AppLanguage::de, "DTKONI"},
        {AppLanguage::en, "FTBOVE"},
        {AppLanguage::es, "CTOEVY"},
        {AppLanguage::it, "FTBUVG"},
    };
    MenuRig rig;
    QWindow* w = rig.window.windowHandle();
    const auto holdAlt = [&] { QTest::sendKeyEvent(QTest::Press, w, Qt::Key_Alt, QString(), Qt::AltModifier); };
    const auto releaseAlt = [&] { QTest::sendKeyEvent(QTest::Release, w, Qt::Key_Alt, QString(), Qt::NoModifier); };
    const auto letterOf = [](const MenuTrigger* t) {
        const std::optional<int> at = t->mnemonic();
        return at ? t->menu().label.at(*at).toUpper() : QChar(u'-');
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(valueName(row.language).toStdString());
        rig.settings.setLanguage(row.language);
        rig.settle();
        holdAlt();
        EXPECT_TRUE(rig.bar()->mnemonicsShown());
        QString shown;
        for (MenuTrigger* t : rig.bar()->triggers())
            shown += letterOf(t);
        releaseAlt();
        EXPECT_EQ(shown, QString::fromLatin1(row.letters));
        for (MenuTrigger* t : rig.bar()->triggers()) {
            const QChar letter = letterOf(t);
            rig.key(Qt::Key(Qt::Key_A + (letter.unicode() - u'A')), Qt::AltModifier);
            EXPECT_EQ(rig.leiste().offen(), t) << "Alt+" << letter.toLatin1() << " opens "
                                               << t->menu().label.toStdString();
            rig.key(Qt::Key_Escape);
            EXPECT_EQ(rig.popup(), nullptr);
        }
    }
    EXPECT_TRUE(rig.dialogs.opened.isEmpty());

    // A dialog over the window keeps the keys: Alt underlines nothing, and the letter opens nothing.
    auto* dialog = new QvOverlayDialog(&rig.window, true);
    dialog->open();
    holdAlt();
    EXPECT_FALSE(rig.bar()->mnemonicsShown());
    rig.key(Qt::Key_O, Qt::AltModifier);
    releaseAlt();
    EXPECT_EQ(rig.leiste().offen(), nullptr);
    dialog->close();
}

TEST(QvMenuBar, ArrowRightOnARowWithASubmenuOpensTheSubmenuAndOnlyThenTheNextMenu)
{
    MenuRig rig;
    rig.key(Qt::Key_T, Qt::AltModifier);
    QvPopupOverlay* menu = rig.popup();
    ASSERT_NE(menu, nullptr);
    // Opened by its letter, the menu marks its first row; two rows down, past the separator, is the
    // instrument part.
    rig.key(Qt::Key_Down);
    rig.key(Qt::Key_Down);
    ASSERT_EQ(menu->highlighted(), 3);
    rig.key(Qt::Key_Right);
    ASSERT_NE(menu->submenu(), nullptr);
    EXPECT_EQ(rig.leiste().offen(), rig.trigger(MenuBarMenu::transposition));
    // In the submenu, a row without a submenu passes Right on: the next menu opens.
    rig.key(Qt::Key_Right);
    EXPECT_EQ(rig.leiste().offen(), rig.trigger(MenuBarMenu::bar));

    // Enter on the marked row runs it: the Bar menu without a selection marks its only enabled row,
    // the last, and Up wraps round to it.
    rig.key(Qt::Key_Up);
    const int lines = rig.state->aktiv().lineCount.get();
    rig.key(Qt::Key_Return);
    EXPECT_EQ(rig.popup(), nullptr);
    EXPECT_EQ(rig.state->aktiv().lineCount.get(), lines + 1);
    // The keyboard is not left in the closed menu: a window key works at once.
    rig.key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(rig.state->tabs().size(), 2u);
}

namespace {

// The rows the keys can mark, in order: enabled, and neither divider nor section title.
QStringList markable(const QvPopupOverlay* o)
{
    QStringList out;
    for (const QvMenuRowData& r : o->config().entries)
        if (r.enabled && !r.isDivider && !r.isHeader)
            out << r.label;
    return out;
}

QString marked(const QvPopupOverlay* o)
{
    const std::optional<int> at = o->highlighted();
    return at ? o->config().entries[std::size_t(*at)].label : u"(nothing)"_s;
}

// A popup just opened from the keyboard marks its first markable row; Down marks every other one in
// turn and comes round to the first, and Up from the first marks the last. Leaves the first marked.
void expectKeysWalkEveryRow(MenuRig& rig, const QvPopupOverlay* o, const std::string& where)
{
    const QStringList rows = markable(o);
    ASSERT_FALSE(rows.isEmpty()) << where;
    EXPECT_EQ(marked(o), rows.first()) << where << ": opened from the keyboard";
    QStringList walked;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        rig.key(Qt::Key_Down);
        walked << marked(o);
    }
    EXPECT_EQ(walked, rows.mid(1) + rows.first(1)) << where << ": Down";
    rig.key(Qt::Key_Up);
    EXPECT_EQ(marked(o), rows.last()) << where << ": Up from the first";
    rig.key(Qt::Key_Down);
}

} // namespace

// Every menu opened by its letter, and every submenu opened from it by the keys, marks its first
// entry that can be chosen, so that Enter chooses it at once, and Down and Up walk every entry, in
// every language. The first entries in English are those the menus list first.
TEST(QvMenuBar, AMenuOpenedFromTheKeyboardMarksItsFirstEntryAndTheArrowsWalkEveryEntry)
{
    MenuRig rig;
    rig.state->recentFiles().add(u"/home/u/Songs/Blue Moon.vrn"_s);
    rig.state->recentFiles().add(u"/home/u/Songs/Autumn Leaves.vrn"_s);
    rig.settle();
    // Opened in English: each menu's and submenu's first entry, the Bar menu's without a selected bar.
    const QStringList firstInEnglish = {
        u"File: New"_s,
        u"File › Recent files…: Autumn Leaves"_s,
        u"File › Presets: Save current as preset…"_s,
        u"File › Example Songs: Amazing Grace"_s,
        u"File › Export: PDF…"_s,
        u"File › Import: MusicXML / MXL…"_s,
        u"Transposition: All own notes 1 octave up"_s,
        u"Transposition › Instrument part: ✓ Concert (C)"_s,
        u"Transposition › Transpose + save as…: B♭ (trumpet, clarinet, tenor sax)"_s,
        u"Bar: Insert line at end"_s,
        u"Tools: Song header…"_s,
        u"View: Fit Toolbars to Window"_s,
        u"Help: Open Help"_s,
    };
    const AppLanguage languages[] = {AppLanguage::en, AppLanguage::de, AppLanguage::es, AppLanguage::it};
    for (const AppLanguage language : languages) {
        rig.settings.setLanguage(language);
        rig.settle();
        QStringList first;
        for (std::size_t m = 0; m < rig.bar()->triggers().size(); ++m) {
            MenuTrigger* t = rig.bar()->triggers()[m];
            const std::string where = valueName(language).toStdString() + " " + t->menu().label.toStdString();
            ASSERT_TRUE(rig.bar()->mnemonics()[m].has_value()) << where;
            rig.key(Qt::Key(rig.bar()->mnemonics()[m]->key), Qt::AltModifier);
            QvPopupOverlay* menu = rig.popup();
            ASSERT_NE(menu, nullptr) << where;
            first << t->menu().label + u": "_s + marked(menu);
            expectKeysWalkEveryRow(rig, menu, where);
            // Each submenu, reached with Down and opened with Right or with Enter as the keys allow.
            const auto& rows = menu->config().entries;
            for (std::size_t r = 0; r < rows.size(); ++r) {
                if (!rows[r].hasSubmenu())
                    continue;
                const std::string sub = where + " › " + rows[r].label.toStdString();
                for (int step = 0; step < int(rows.size()) && menu->highlighted() != int(r); ++step)
                    rig.key(Qt::Key_Down);
                ASSERT_EQ(menu->highlighted(), int(r)) << sub;
                rig.key(r % 2 == 0 ? Qt::Key_Right : Qt::Key_Return);
                QvPopupOverlay* opened = menu->submenu();
                ASSERT_NE(opened, nullptr) << sub;
                first << t->menu().label + u" › "_s + rows[r].label + u": "_s + marked(opened);
                expectKeysWalkEveryRow(rig, opened, sub);
                rig.key(Qt::Key_Left);
                ASSERT_EQ(menu->submenu(), nullptr) << sub;
            }
            rig.key(Qt::Key_Escape);
            ASSERT_EQ(rig.popup(), nullptr) << where;
        }
        if (language == AppLanguage::en)
            EXPECT_EQ(first, firstInEnglish);
        else
            EXPECT_EQ(first.size(), firstInEnglish.size()) << valueName(language).toStdString();
    }
    // Opened by a click, a menu marks nothing until the keys are used; then Down marks the first
    // entry and Up the last.
    rig.settings.setLanguage(AppLanguage::en);
    rig.settle();
    for (const auto& [key, wanted] : {std::pair{Qt::Key_Down, u"New"_s}, std::pair{Qt::Key_Up, u"Exit"_s}}) {
        rig.click(rig.trigger(MenuBarMenu::file));
        ASSERT_NE(rig.popup(), nullptr);
        EXPECT_EQ(marked(rig.popup()), u"(nothing)"_s);
        rig.key(key);
        EXPECT_EQ(marked(rig.popup()), wanted);
        rig.key(Qt::Key_Escape);
    }
    // The walks chose nothing.
    EXPECT_EQ(rig.state->tabs().size(), 1u);
    EXPECT_TRUE(rig.dialogs.opened.isEmpty());
}

TEST(QvMenuBar, AltLettersLeaveTheMenusShutWhileAnotherPopupLiesOverTheWindow)
{
    MenuRig rig;
    QvMenuEntry<int> other;
    other.value = 1;
    other.label = u"x"_s;
    QvPopupMenu::show<int>(QvPopupContext(rig.view, rig.clock), {other}, QPointF(300, 300), QvSurface::chrome());
    rig.settle();
    ASSERT_NE(rig.popup(), nullptr);
    rig.key(Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(rig.leiste().offen(), nullptr);
    EXPECT_EQ(rig.rowLabels(rig.popup()), QStringList{u"x"_s});
}

TEST(QvMenuBar, TheStepperMovesTheSongWithoutClosingTheMenuAndTheMarkFollowsTheTransposition)
{
    MenuRig rig;
    const auto keyName = [&rig] { return static_cast<SheetPage*>(rig.activePage())->state().song().keyName; };
    const auto instrumentPart = [&rig]() {
        rig.key(Qt::Key_T, Qt::AltModifier);
        QStringList marked;
        for (const QvMenuRowData& r : rig.popup()->config().entries[3].submenu)
            if (r.label.startsWith(u"✓ "_s))
                marked << r.label;
        return marked;
    };
    EXPECT_EQ(instrumentPart(), QStringList{u"✓ Concert (C)"_s});
    auto* stepper = dynamic_cast<TransposeMenuStepper*>(rig.popup()->headerWidget());
    ASSERT_NE(stepper, nullptr);
    QvPopupOverlay* open = rig.popup();
    ASSERT_EQ(keyName(), u"C-Dur"_s);
    rig.click(stepper->plus());
    rig.click(stepper->plus());
    // The song moved up a whole tone, and the menu is still open.
    EXPECT_EQ(keyName(), u"D-Dur"_s);
    EXPECT_EQ(rig.popup(), open);
    rig.click(stepper->minus());
    rig.click(stepper->minus());
    rig.click(stepper->minus());
    EXPECT_EQ(keyName(), u"H-Dur"_s);
    // The taps leave the keyboard with the menu: Escape closes it.
    EXPECT_TRUE(qvPopupOwns(QApplication::focusWidget()));
    rig.key(Qt::Key_Escape);
    EXPECT_EQ(rig.popup(), nullptr);
    // A step moves the music but not the part it is written for.
    EXPECT_EQ(rig.state->aktiv().transposeBus.transpose(), 0);
    EXPECT_EQ(instrumentPart(), QStringList{u"✓ Concert (C)"_s});

    // Choosing the E♭ part transposes the song to it; the open menu keeps its mark, the next
    // opening shows the new one.
    open = rig.popup();
    rig.clickRow(open, 3);
    ASSERT_NE(open->submenu(), nullptr);
    rig.clickRow(open->submenu(), 2);
    EXPECT_EQ(rig.state->aktiv().transposeBus.transpose(), 9);
    EXPECT_EQ(instrumentPart(), QStringList{u"✓ E♭ (alto sax, baritone sax)"_s});
}

TEST(QvMenuBar, TheBarMenuFollowsTheSelectionWithoutPolling)
{
    MenuRig rig;
    Value<bool>& selection = rig.state->aktiv().hasBarSelection;
    selection.set(true);
    rig.key(Qt::Key_B, Qt::AltModifier);
    ASSERT_NE(rig.popup(), nullptr);
    EXPECT_EQ(rig.popup()->headerWidget(), nullptr);
    EXPECT_EQ(rig.rowLabels(rig.popup()).join(u" | "_s),
              u"Insert bar before | Insert bar after | Delete bar | Hide/show bar | — | Insert line at end"_s);
    // An open menu keeps what it was opened with.
    selection.set(false);
    EXPECT_EQ(rig.rowLabels(rig.popup()).first(), u"Insert bar before"_s);
    rig.key(Qt::Key_Escape);
    rig.key(Qt::Key_B, Qt::AltModifier);
    EXPECT_EQ(rig.rowLabels(rig.popup()).first(), u"(Insert bar before)"_s);
    rig.key(Qt::Key_Escape);
    rig.key(Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(rig.rowLabels(rig.popup()).mid(6).join(u" | "_s),
              u"(Selected bars 1 octave up) | (Selected bars 1 octave down)"_s);
}

TEST(QvMenuBar, TheFileMenuFollowsTheRecentFilesAndMenusOpenAtTheTopBlocksScale)
{
    MenuRig rig;
    rig.state->recentFiles().add(u"/home/u/Songs/Blue Moon.vrn"_s);
    // A window wide enough for the top block at 1.5 times the width its tool bar reports.
    rig.window.resize(2400, 900);
    rig.view->setGeometry(rig.window.rect());
    rig.settings.setTopBarScale(1.5);
    rig.settle();
    EXPECT_EQ(rig.bar()->height(), 36);
    EXPECT_EQ(rig.trigger(MenuBarMenu::file)->height(), 36);
    rig.key(Qt::Key_F, Qt::AltModifier);
    QvPopupOverlay* file = rig.popup();
    ASSERT_NE(file, nullptr);
    EXPECT_DOUBLE_EQ(file->scale(), 1.5);
    EXPECT_EQ(rig.rowLabels(file).mid(2, 3).join(u" | "_s), u"Recent files… | — | Blue Moon"_s);
}

TEST(QvMenuBar, AChoiceArrivingAfterItsTriggerWentRunsNothing)
{
    MenuRig rig;
    int ran = 0;
    auto* trigger = new MenuTrigger(rig.clock, rig.bar());
    MenuEntry entry;
    entry.label = u"Only"_s;
    entry.action = [&ran] { ++ran; };
    MenuTriggerData data;
    data.label = u"Extra"_s;
    data.entries = {entry};
    trigger->setMenu(data);
    trigger->setGeometry(600, 0, 60, 24);
    trigger->show();
    trigger->open();
    rig.settle();
    QvPopupOverlay* o = rig.popup();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(rig.leiste().offen(), trigger);
    delete trigger;
    EXPECT_EQ(rig.leiste().offen(), nullptr);
    rig.clickRow(o, 0);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(rig.popup(), nullptr);
}

TEST(QvMenuBar, AMenuOpenWhenItsTabLeavesTheFrontCloses)
{
    MenuRig rig;
    rig.key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(rig.state->tabs().size(), 2u);
    rig.key(Qt::Key_F, Qt::AltModifier);
    ASSERT_NE(rig.popup(), nullptr);
    // Another tab comes to the front while the File menu is open (a file handed over by a second
    // start, say): the menu of the tab behind closes and runs nothing.
    rig.state->tabWechselnAuf(0);
    rig.settle();
    EXPECT_EQ(rig.popup(), nullptr);
    EXPECT_EQ(rig.leiste().offen(), nullptr);
    EXPECT_EQ(rig.bar()->inputs().songIoBus, &rig.state->aktiv().songIoBus);
}

TEST(QvMenuBar, TheUpdateIconShowsWhileANewerBuildIsKnownAndOpensTheUpdateDialog)
{
    MenuRig rig;
    UpdateTrigger* icon = rig.bar()->updateTrigger();
    EXPECT_FALSE(icon->isVisible());
    const int titleLeft = rig.bar()->titleLabel()->x();

    UpdateInfo newer;
    newer.version = u"2.1.0"_s;
    newer.build = 60;
    rig.update->offer = newer;
    // Notified as a check that found it; no automatic offer waits (the window would open it).
    rig.update->raiseHint();
    rig.update->hint = false;
    rig.settle();
    ASSERT_TRUE(icon->isVisible());
    EXPECT_EQ(icon->x(), rig.bar()->helpTrigger()->geometry().right() + 1);
    EXPECT_EQ(rig.bar()->titleLabel()->x(), titleLeft + icon->width());
    rig.dialogs.opened.clear();
    const int checks = rig.update->checks;
    rig.click(icon);
    // The update dialog, without a fresh check.
    EXPECT_EQ(rig.dialogs.opened, QStringList{u"update"_s});
    EXPECT_EQ(rig.update->checks, checks);
    rig.dialogs.updateAnswer.complete(false);
    rig.settle();

    // A later check finds the program up to date: the icon goes.
    rig.update->offer.reset();
    rig.update->raiseHint();
    rig.update->hint = false;
    rig.settle();
    EXPECT_FALSE(icon->isVisible());
    EXPECT_EQ(rig.bar()->titleLabel()->x(), titleLeft);

    // The Help menu's check runs a fresh check before the dialog.
    rig.key(Qt::Key_E, Qt::AltModifier);
    QvPopupOverlay* help = rig.popup();
    ASSERT_NE(help, nullptr);
    rig.clickRow(help, rig.rowOf(help, u"Check for Updates…"_s));
    EXPECT_EQ(rig.update->checks, checks + 1);
    EXPECT_EQ(rig.dialogs.opened.last(), u"update"_s);
    rig.dialogs.updateAnswer.complete(false);
    rig.settle();
}

TEST(QvMenuBar, AGreyedEntrySaysWhyWhenThePointerRestsOnIt)
{
    MenuRig rig;
    rig.dialogs.lacking = {WindowDialog::reverb};
    rig.bar()->rebuild();
    rig.click(rig.trigger(MenuBarMenu::tools));
    QvPopupOverlay* o = rig.popup();
    const int reverb = rig.rowOf(o, u"Reverb…"_s);
    ASSERT_GE(reverb, 0);
    EXPECT_FALSE(o->config().entries[std::size_t(reverb)].enabled);
    const QPoint at = o->rowRect(reverb).center().toPoint();
    QHelpEvent tip(QEvent::ToolTip, at, o->mapToGlobal(at));
    QApplication::sendEvent(o, &tip);
    EXPECT_EQ(QToolTip::text(), u"Not available yet: comes with a later version"_s);
    // A tap on it runs nothing.
    rig.clickRow(o, reverb);
    EXPECT_FALSE(rig.dialogs.opened.contains(u"reverb"_s));
    QToolTip::hideText();
}

TEST(QvMenuBar, HelpToggleTitleLabelAndTheToursPictures)
{
    MenuRig rig;
    HelpTrigger* help = rig.bar()->helpTrigger();
    rig.click(help);
    EXPECT_TRUE(rig.help->active());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(help, &leave);
    EXPECT_EQ(help->textColor(), QvColors::accent());
    rig.click(help);
    EXPECT_FALSE(rig.help->active());

    // A tap on the title asks the sheet for the song header.
    rig.click(rig.bar()->titleLabel());
    EXPECT_TRUE(rig.dialogs.opened.contains(u"headerSettings"_s));

    // The tour finds three menus and draws a picture of each.
    for (const char* id : {"menu.transpose", "menu.bar", "menu.tools"}) {
        const auto areas = rig.help->areasFor(QString::fromLatin1(id));
        ASSERT_EQ(areas.size(), 1u) << id;
        auto* mark = dynamic_cast<TutorialMark*>(areas[0]);
        ASSERT_NE(mark, nullptr) << id;
        QWidget holder;
        auto* picture = dynamic_cast<QvPopupOverlay*>(mark->tutorialMenu(&holder));
        ASSERT_NE(picture, nullptr) << id;
        EXPECT_TRUE(picture->config().isStatic);
        EXPECT_FALSE(picture->config().entries.empty());
    }
    EXPECT_TRUE(rig.help->areasFor(u"menu.file"_s).empty());
}

TEST(QvMenuBar, ExitAsksEveryTabAndCancelKeepsTheProgram)
{
    MenuRig rig;
    // As the program's shell does: the window's close goes through the view's question.
    struct CloseGate : QObject {
        QvMainWindowView* view;
        bool eventFilter(QObject*, QEvent* e) override
        {
            return e->type() == QEvent::Close && !view->mayClose(static_cast<QCloseEvent*>(e));
        }
    } gate;
    gate.view = rig.view;
    rig.window.installEventFilter(&gate);
    rig.state->aktiv().songInfoBus.setDirty(true);

    rig.key(Qt::Key_F, Qt::AltModifier);
    QvPopupOverlay* file = rig.popup();
    rig.clickRow(file, rig.rowOf(file, u"Exit"_s));
    ASSERT_EQ(rig.questions.opened, QStringList{u"quit"_s});
    rig.questions.quit.complete(QuitChoice::cancel);
    rig.settle();
    EXPECT_TRUE(rig.window.isVisible());
    rig.window.removeEventFilter(&gate);
}

} // namespace menu_bar_test
