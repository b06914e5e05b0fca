#include "sheet_page_rig.h"

#include "app/dialogs/header_settings_dialog_view.h"
#include "shell/bar_mutation_bus.h"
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

// The song header as the program shows it, over the page's window.
class ShownHeaderDialogs : public FakeDialogs {
public:
    explicit ShownHeaderDialogs(QWidget* window) : window_(window) {}
    Pending<Done> showHeaderSettingsDialog(const Song& song, std::function<void(const Song&)> onChange,
                                           std::function<void(const QString&)> onRefused, bool international) override
    {
        return ::showHeaderSettingsDialog(window_, QvStrings(AppLanguage::en), song, std::move(onChange),
                                          std::move(onRefused), international, nullptr);
    }

private:
    QWidget* window_;
};

// The Tools menu's entry reaches the sheet through its bar bus, and the sheet takes the keyboard
// back after every request of that bus: not while the dialog the request opened lies over it. The
// keys typed go into the dialog, Escape ends it, and then the sheet has the keyboard again.
TEST(SongHeaderTap, TheDialogOpenedThroughTheBarBusKeepsTheKeyboard)
{
    SheetPageRig rig(SheetPageRigOptions{.activate = true});
    ShownHeaderDialogs dialogs(rig.page.get());
    rig.documents.dialogs = &dialogs;
    rig.page->setFocus();
    rig.tab->barMutationBus.request(BarMutationIntent::openSongHeader);
    rig.clock.flush();
    auto* panel = rig.page->findChild<HeaderSettingsPanel*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), panel->titleField());

    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Solar"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    rig.clock.flush();
    EXPECT_EQ(rig.state().song().title, QStringLiteral("Solar"));
    EXPECT_EQ(QApplication::focusWidget(), rig.page.get());
}

} // namespace song_header_tap_test
