#include <gtest/gtest.h>

#include "../window/main_window_rig.h"

#include "app/help/help_mode_view.h"
#include "app/toolbar/metro_group.h"
#include "app/toolbar/top_toolbar.h"
#include "model/song_lines.h"
#include "sheet/layout/sheet_layout.h"
#include "sheet/state/page_sheet.h"

#include "support/qstring_printer.h"

#include <QMouseEvent>
#include <QLineEdit>
#include <QTest>

namespace help_in_window_test {

using namespace Qt::StringLiterals;

// Help mode in the real window: the "?" key shows the marker in the sheet area, and the marker
// dropped on the first bar's chord zone opens the help at its page.
TEST(HelpInTheWindow, TheMarkerDroppedOnABarsChordZoneOpensTheChordBarPage)
{
    MainWindowRig rig;
    rig.dialogs.opened.clear();
    HelpMarker* marker = rig.view->helpMarker();
    ASSERT_NE(marker, nullptr);
    EXPECT_FALSE(marker->isVisible());
    rig.key(Qt::Key_Question, Qt::ShiftModifier, u"?"_s);
    ASSERT_TRUE(rig.help->active());
    EXPECT_TRUE(marker->isVisible());
    EXPECT_EQ(marker->mapTo(rig.view->sheetArea(), QPoint(0, 0)), QPoint(4, 4));
    EXPECT_TRUE(rig.view->helpFrames()->isVisible());

    auto* page = static_cast<SheetPage*>(rig.activePage());
    const QRectF zone = page->toWidget(page->layout().bar(0)->chordRow);
    const QPoint target = page->mapTo(&rig.window, zone.center().toPoint());
    const auto send = [&](QEvent::Type type, QPoint windowPos, Qt::MouseButtons held) {
        const QPointF local = marker->mapFrom(&rig.window, windowPos);
        QMouseEvent e(type, local, marker->mapToGlobal(local), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(marker, &e);
    };
    send(QEvent::MouseButtonPress, marker->mapTo(&rig.window, QPoint(6, 6)), Qt::LeftButton);
    send(QEvent::MouseMove, target, Qt::LeftButton);
    EXPECT_EQ(rig.view->helpFrames()->hovered()->id, u"sheet.balken"_s);
    send(QEvent::MouseButtonRelease, target, Qt::NoButton);
    EXPECT_FALSE(rig.help->active());
    EXPECT_FALSE(marker->isVisible());
    EXPECT_EQ(rig.dialogs.opened, QStringList{u"help akkord/balken"_s});
}

// In help mode a click on a framed area opens the help at that area's page and reaches nothing
// under it: the tempo control does not start its edit, a bar's chord zone opens no chord field.
TEST(HelpInTheWindow, AClickOnAFramedAreaOpensItsHelpAndDoesNothingElse)
{
    MainWindowRig rig;
    auto* metro = dynamic_cast<MetroGroup*>(rig.view->topToolbar()->control(u"tempo"_s));
    ASSERT_NE(metro, nullptr);
    MgTempoPart* tempo = metro->tempo();
    auto* page = static_cast<SheetPage*>(rig.activePage());
    const QPoint tempoAt = tempo->mapTo(&rig.window, tempo->rect().center());
    const QPoint chordAt = page->mapTo(&rig.window, page->toWidget(page->layout().bar(0)->chordRow).center().toPoint());
    const auto clickWindow = [&](QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(rig.window.windowHandle(), button, {}, at);
        rig.settle();
    };
    const auto openTextFields = [&] {
        int n = 0;
        for (QLineEdit* e : rig.window.findChildren<QLineEdit*>())
            n += e->isVisible() ? 1 : 0;
        return n;
    };

    struct Case {
        const char* name;
        QPoint at;
        QString opened;
    };
    for (const Case& c : {Case{"tempo", tempoAt, u"help top-toolbar/tempo"_s},
                          Case{"chord zone", chordAt, u"help akkord/balken"_s}}) {
        SCOPED_TRACE(c.name);
        rig.dialogs.opened.clear();
        const int fields = openTextFields();
        rig.key(Qt::Key_Question, Qt::ShiftModifier, u"?"_s);
        ASSERT_TRUE(rig.help->active());
        clickWindow(c.at);
        EXPECT_FALSE(rig.help->active());
        EXPECT_EQ(rig.dialogs.opened, QStringList{c.opened});
        EXPECT_FALSE(tempo->state().editing());
        EXPECT_EQ(openTextFields(), fields);
    }

    // A right click in help mode opens nothing and reaches nothing; help mode stays on.
    rig.dialogs.opened.clear();
    rig.key(Qt::Key_Question, Qt::ShiftModifier, u"?"_s);
    clickWindow(tempoAt, Qt::RightButton);
    EXPECT_TRUE(rig.help->active());
    EXPECT_TRUE(rig.dialogs.opened.isEmpty());
    rig.key(Qt::Key_Question, Qt::ShiftModifier, u"?"_s);
    ASSERT_FALSE(rig.help->active());

    // Out of help mode the same click edits the tempo again.
    clickWindow(tempoAt);
    EXPECT_TRUE(tempo->state().editing());
    EXPECT_TRUE(rig.dialogs.opened.isEmpty());
}

// The "+" and "−" at the end of a line: in help mode a click on either opens the page on line
// breaks and moves no bar; out of help mode the "−" moves the line's last bar down as before.
TEST(HelpInTheWindow, TheLineButtonsOpenTheLineBreaksPageAndMoveNoBar)
{
    MainWindowRig rig;
    auto* page = static_cast<SheetPage*>(rig.activePage());
    const auto song = [&]() -> const Song& { return page->state().song(); };
    ASSERT_GE(lineCount(song()), 2);
    const int firstLine = barsInLine(song(), 0);
    ASSERT_GE(firstLine, 2);
    const auto breaks = [&] {
        std::vector<bool> out;
        for (const BarPtr& bar : song().bars.toVector())
            out.push_back(bar->breakAfter);
        return out;
    };
    const std::vector<bool> breaksBefore = breaks();
    ASSERT_FALSE(song().manualLineBreaks);

    const QRectF both = page->layout().line(0).lineBreakButtons();
    const double width = sheet_geometry::kLineBreakButtonWidth;
    const QRectF plus(both.topLeft(), QSizeF(width, both.height()));
    const QRectF minus(both.right() - width, both.top(), width, both.height());
    const auto windowPoint = [&](const QRectF& sheetRect) {
        return page->mapTo(&rig.window, page->toWidget(sheetRect).center().toPoint());
    };
    const auto clickWindow = [&](QPoint at) {
        QTest::mouseClick(rig.window.windowHandle(), Qt::LeftButton, {}, at);
        rig.settle();
    };

    for (const QRectF& button : {plus, minus}) {
        rig.dialogs.opened.clear();
        rig.key(Qt::Key_Question, Qt::ShiftModifier, u"?"_s);
        ASSERT_TRUE(rig.help->active());
        clickWindow(windowPoint(button));
        EXPECT_FALSE(rig.help->active());
        EXPECT_EQ(rig.dialogs.opened, QStringList{u"help grundidee-und-bearbeitung/zeilenumbrüche"_s});
        EXPECT_EQ(barsInLine(song(), 0), firstLine);
        EXPECT_FALSE(song().manualLineBreaks);
        EXPECT_EQ(breaks(), breaksBefore);
    }

    rig.dialogs.opened.clear();
    clickWindow(windowPoint(minus));
    EXPECT_TRUE(rig.dialogs.opened.isEmpty());
    EXPECT_EQ(barsInLine(song(), 0), firstLine - 1);
    EXPECT_TRUE(song().manualLineBreaks);
}

} // namespace help_in_window_test
