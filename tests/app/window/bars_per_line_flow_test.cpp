#include "main_window_rig.h"

#include "app/sheet/sheet_page.h"
#include "app/toolbar/tb_controls.h"
#include "app/toolbar/top_toolbar.h"
#include "model/song_lines.h"
#include "sheet/input/form_canvas.h"
#include "support/bundled_fonts.h"
#include "support/qstring_printer.h"

#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

// The new song's twelve bars, four to a line, after the "+" under the first line has pulled a bar up
// into it: the bars-per-line list of the real window lays the song out with the chosen count, the
// line breaks set by the "+" giving way, and one undo brings the lines of the "+" back. The song is
// checked after every step.
namespace bars_per_line_flow_test {

namespace {

class BarsPerLineFlow : public ::testing::Test, protected MainWindowRig {
protected:
    BarsPerLineFlow() : MainWindowRig(AppLanguage::en) {}
    static void SetUpTestSuite() { loadBundledFonts(); }

    SheetPage& page() { return *static_cast<SheetPage*>(activePage()); }
    const Song& song() { return page().state().song(); }
    // The song's lines as the first bar of each, its bars per line and whether it keeps its breaks.
    QString lines()
    {
        QStringList starts;
        for (const int bar : *lineStarts(song()))
            starts << QString::number(bar);
        return QStringLiteral("%1 | %2 a line%3")
            .arg(starts.join(u' '))
            .arg(song().barsPerLine)
            .arg(song().manualLineBreaks ? QStringLiteral(", manual") : QString());
    }
    void pullUpIntoFirstLine()
    {
        const std::vector<FormCanvas::LineBreakButtons> buttons = page().form().lineBreakButtons(page().page().rect());
        ASSERT_FALSE(buttons.empty());
        QTest::mouseClick(&page(), Qt::LeftButton, {}, page().toWidget(buttons[0].pullUp).center().toPoint());
        settle();
    }
    void chooseBarsPerLine(const QString& count)
    {
        QWidget* list = view->topToolbar()->control(QStringLiteral("barsPerLine"));
        ASSERT_NE(list, nullptr);
        QTest::mouseClick(list, Qt::LeftButton, {}, list->rect().center());
        settle();
        chooseRow(count);
    }
    void undo() { shortcut(Qt::Key_Z, Qt::ControlModifier); }
};

}  // namespace

TEST_F(BarsPerLineFlow, TheChosenCountLaysOutTheLinesAfterThePlusAndOneUndoBringsThemBack)
{
    ASSERT_EQ(song().bars.size(), 12u);
    ASSERT_EQ(lines(), QStringLiteral("0 4 8 | 4 a line"));

    pullUpIntoFirstLine();
    const QString afterPlus = QStringLiteral("0 5 9 | 4 a line, manual");
    ASSERT_EQ(lines(), afterPlus);

    chooseBarsPerLine(QStringLiteral("2"));
    EXPECT_EQ(lines(), QStringLiteral("0 2 4 6 8 10 | 2 a line"));
    EXPECT_EQ(page().page().layout().lineCount(), 6) << "the sheet's lines";
    undo();
    EXPECT_EQ(lines(), afterPlus);

    // The count the list already shows lays the lines out again as well.
    chooseBarsPerLine(QStringLiteral("4"));
    EXPECT_EQ(lines(), QStringLiteral("0 4 8 | 4 a line"));
    EXPECT_EQ(page().page().layout().lineCount(), 3) << "the sheet's lines";
    undo();
    EXPECT_EQ(lines(), afterPlus);
}

}  // namespace bars_per_line_flow_test
