#include "main_window_rig.h"

#include "app/sheet/sheet_page.h"
#include "app/toolbar/song_toolbar.h"
#include "app/window/workspace.h"
#include "model/bar.h"
#include "shell/dokument_tab.h"
#include "sheet/paint/bar_element.h"
#include "support/barline_printer.h"
#include "support/bundled_fonts.h"

#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace line_opening_barline_flow_test {

namespace {

// A barline a musician sets where a line opens, with the tool a musician sets it with: the repeat key
// ("r" once for a start, twice for an end) or a row of the barline flyout, then a click on a bar. A
// repeat start is placed on the bar it opens: before bar 4, the first of line 1, it goes on the end of
// bar 3; before bar 0 it is the song's leading repeat.
struct BarlineTool {
    const char* name;
    int repeatKeys = 0;
    const char16_t* flyoutRow = nullptr;
    int clickedBar = 3;
    int line = 1;                    // the line that opens with it
    std::optional<Barline> opening;  // what that line opens with once it is set
};

const BarlineTool kTools[] = {
    {"RepeatStart", 1, nullptr, 4, 1, Barline::repeatStart},
    {"RepeatEnd", 2, nullptr, 3, 1, Barline::repeatEnd},
    {"DoubleBarline", 0, u"Double barline", 3, 1, Barline::doubleBarline},
    {"FinalBarline", 0, u"Final barline", 3, 1, Barline::finalDouble},
    {"LeadingRepeat", 1, nullptr, 0, 0, Barline::repeatStart},
};

struct Case {
    BarlineTool tool;
    bool print = false;  // in the print preview, with the clef, key and time on every line
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.tool.name << (c.print ? " in print" : " on screen");
}

// After every step through the real window: the song holds the barline, the line's first bar is laid
// out and drawn with it (and the printed header with its repeat sign), and what the window shows is
// what painting the whole sheet anew shows.
class LineOpeningBarline : public ::testing::TestWithParam<Case>, protected MainWindowRig {
protected:
    static void SetUpTestSuite() { loadBundledFonts(); }

    SheetPage& page() { return *static_cast<SheetPage*>(activePage()); }
    const Song& song() { return page().state().song(); }
    const BarElement& shownBar(int bar) { return *page().page().barElement(bar); }

    // Three lines of four bars, a chord in each.
    void openSong()
    {
        const QString path = folder.filePath(QStringLiteral("lines.vrn"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"formatVersion":1,"song":{"title":"Lines","barsPerLine":4,"bars":[)");
        const char* chords[] = {"C", "Am", "Dm7", "G7", "Em", "A7", "Dm", "G", "C", "F", "G7", "C"};
        for (int i = 0; i < 12; ++i)
            file.write((std::string(i ? "," : "") + R"({"chordBars":[{"startBeat":0.0,"lengthBeats":4.0,"chord":")" +
                        chords[i] + R"("}]})")
                           .c_str());
        file.write("]}}");
        file.close();
        state->aktiv().songIoBus.requestOpenPath(path);
        settle();
        ASSERT_EQ(song().bars.size(), 12u);
        ASSERT_EQ(shownBar(4).geometry().line, 1);
        ASSERT_TRUE(shownBar(4).geometry().firstInLine);
    }

    void clickBar(int bar)
    {
        const QRectF r = shownBar(bar).geometry().rect;
        const QPoint at = page().mapTo(&window, page().toWidget(QRectF(QPointF(r.left() + r.width() / 2, r.top() + r.height() * 0.8), QSizeF(1, 1))).topLeft().toPoint());
        QTest::mouseMove(window.windowHandle(), at);
        settle();
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at);
        settle();
    }
    void chooseInBarlineFlyout(const QString& label)
    {
        StBtn* b = view->songToolbar()->button(StTool::strich);
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        settle();
        chooseRow(label);
    }
    // The sheet's view as the window shows it: what was painted, step by step.
    QRect sheetView()
    {
        const QWidget* viewport = view->activeWorkspace()->viewport();
        return QRect(viewport->mapTo(&window, QPoint()), viewport->size());
    }
    QImage shown() { return window.screen()->grabWindow(window.winId()).toImage().copy(sheetView()); }
    // The same after the whole sheet is painted anew, every bar straight from its rows.
    QImage paintedAnew()
    {
        const BarElement::PaintWithoutPictures straight;
        page().repaint();
        return shown();
    }

    void expectSheet(const std::string& step, std::optional<Barline> opening)
    {
        SCOPED_TRACE(step);
        const BarlineTool& tool = GetParam().tool;
        const int first = tool.line == 0 ? 0 : 4;
        if (tool.line == 0)
            EXPECT_EQ(song().bars[0]->leadingRepeat, opening.has_value()) << "the song";
        else
            EXPECT_EQ(song().bars[3]->endBarline, opening) << "the song";
        EXPECT_EQ(shownBar(first).geometry().leadingBarline, opening) << "the opening bar's place";
        EXPECT_EQ(shownBar(first).key().felder.leadingBarline, opening) << "the opening bar's drawing";
        if (const auto& header = page().page().layout().line(tool.line).printHeaderLayout)
            EXPECT_EQ(header->leadingRepeat, isRepeatStartSide(opening)) << "the line's clef, key and time";

        const QImage now = shown();
        const QImage anew = paintedAnew();
        ASSERT_EQ(now.size(), anew.size());
        const QRect stale = stalePixels(now, anew);
        EXPECT_TRUE(stale.isEmpty()) << "the window shows stale pixels in " << stale.x() << "," << stale.y() << " "
                                     << stale.width() << "x" << stale.height() << " of the sheet's view";
    }

    QTemporaryDir folder;
};

TEST_P(LineOpeningBarline, TheLineOpensWithTheBarlineSetUndoneAndRedone)
{
    const Case& c = GetParam();
    const std::optional<Barline> plain = c.tool.line == 0 ? std::nullopt : std::optional(Barline::normal);
    openSong();
    if (c.print) {
        settings.setShowRepeatedHeaders(true);
        state->aktiv().printModeController.setVariant(PrintModeVariant::handwritten);
        settle();
        ASSERT_TRUE(page().page().layout().line(1).printHeaderLayout.has_value());
    }
    // The first two lines are in view; what the song's opening painted is left aside.
    ASSERT_TRUE(sheetView().contains(
        page().mapTo(&window, page().toWidget(shownBar(7).geometry().rect).toAlignedRect().bottomRight())));
    page().repaint();
    expectSheet("opened", plain);

    for (int k = 0; k < c.tool.repeatKeys; ++k)
        key(Qt::Key_R, Qt::NoModifier, QStringLiteral("r"));
    if (c.tool.flyoutRow)
        chooseInBarlineFlyout(QString::fromUtf16(c.tool.flyoutRow));
    clickBar(c.tool.clickedBar);
    // A repeat's end opens its pass count; Escape leaves it at two.
    key(Qt::Key_Escape);
    expectSheet("set", c.tool.opening);
    shortcut(Qt::Key_Z, Qt::ControlModifier);
    expectSheet("undone", plain);
    shortcut(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    expectSheet("redone", c.tool.opening);
}

std::vector<Case> allCases()
{
    std::vector<Case> out;
    for (const bool print : {false, true})
        for (const BarlineTool& t : kTools)
            out.push_back(Case{t, print});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Tools, LineOpeningBarline, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.tool.name) + (info.param.print ? "InPrint" : "OnScreen");
                         });

}  // namespace

}  // namespace line_opening_barline_flow_test
