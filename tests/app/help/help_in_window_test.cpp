#include <gtest/gtest.h>

#include "../window/main_window_rig.h"

#include "app/help/help_mode_view.h"
#include "sheet/layout/sheet_layout.h"

#include "support/qstring_printer.h"

#include <QMouseEvent>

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

} // namespace help_in_window_test
