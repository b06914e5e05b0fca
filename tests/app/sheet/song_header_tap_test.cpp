#include "sheet_page_rig.h"

#include "shell/fake_ports.h"
#include "shell/print_mode_controller.h"
#include "support/qstring_printer.h"

#include <QTest>
#include <gtest/gtest.h>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace song_header_tap_test {

// A tap on the header beside the first line opens the song header; a press that ends elsewhere
// does not. In print mode the clef, key and time block of a line takes the tap instead.
TEST(SongHeaderTap, TheSheetsHeadersOpenTheSongHeader)
{
    SheetPageRig rig;
    FakeDialogs dialogs;
    rig.documents.dialogs = &dialogs;
    ASSERT_TRUE(rig.page->layout().headBar().has_value());
    const QPoint head = rig.widgetAt(rig.page->layout().headBar()->box.center());

    QTest::mousePress(rig.page.get(), Qt::LeftButton, {}, head);
    QTest::mouseRelease(rig.page.get(), Qt::LeftButton, {}, rig.widgetAt(QPointF(600.0, 1200.0)));
    EXPECT_TRUE(dialogs.opened.isEmpty());
    EXPECT_TRUE(rig.state().selection().selectedBars.empty());

    QTest::mouseClick(rig.page.get(), Qt::LeftButton, {}, head);
    ASSERT_EQ(dialogs.opened, QStringList{QStringLiteral("headerSettings")});
    dialogs.headerChange(rig.state().song().copyWith({.title = QStringLiteral("Solar")}));
    dialogs.headerClosed.complete({});
    EXPECT_EQ(rig.state().song().title, QStringLiteral("Solar"));
    EXPECT_EQ(rig.tab->songInfoBus.title(), QStringLiteral("Solar"));

    rig.tab->printModeController.setVariant(PrintModeVariant::formal);
    rig.clock.flush();
    ASSERT_FALSE(rig.page->layout().headBar().has_value());
    const std::optional<PrintHeaderLayout>& printed = rig.page->layout().line(0).printHeaderLayout;
    ASSERT_TRUE(printed.has_value());
    // Where the screen header was, the print shows the bars' paper.
    EXPECT_FALSE(rig.page->layout().songHeaderAt(rig.page->layout().bar(1)->rect.center()));
    QTest::mouseClick(rig.page.get(), Qt::LeftButton, {}, rig.widgetAt(printed->box.center()));
    EXPECT_EQ(dialogs.opened.size(), 2);
}

} // namespace song_header_tap_test
