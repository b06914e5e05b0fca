#include "main_window_rig.h"

#include "app/sheet/form_dialogs_view.h"
#include "app/sheet/form_popups_view.h"
#include "app/sheet/sheet_page.h"
#include "app/toolbar/song_toolbar.h"
#include "base/text_metrics.h"
#include "model/arrangement_check.h"
#include "model/bar.h"
#include "model/form_rules.h"
#include "model/marker_kind.h"
#include "model/playback_order.h"
#include "model/song_lines.h"
#include "model/vrn_file.h"
#include "sheet/engrave/display_list.h"
#include "sheet/engrave/notes_row.h"
#include "sheet/layout/sheet_layout.h"
#include "sheet/paint/bar_element.h"
#include "sheet/paint/barline_painter.h"
#include "sheet/paint/line_element.h"
#include "sheet/paint/marker_glyphs.h"
#include "sheet/paint/page_element.h"
#include "sheet/state/document_history.h"
#include "support/bundled_fonts.h"
#include "support/qstring_printer.h"
#include "support/song_form_builder.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <variant>
#include <vector>

// Bar commands of the real window on what the sheet shows, a multi-bar rest, the song's last bar, a
// repeat: the command takes what the sheet shows, and the song's form stays whole. The song is
// checked after every step.
namespace bar_form_flow_test {

namespace {

using song_form_test::endingsInWords;

template <typename Param>
class BarFormFlow : public ::testing::TestWithParam<Param>, protected MainWindowRig {
protected:
    static void SetUpTestSuite() { loadBundledFonts(); }

    const Song& song() { return sheet().state().song(); }
    std::set<int> selectedBars() { return sheet().state().selection().selectedBars; }
    // The song's barlines and volta groups in words, and the flaws of its form.
    QString form() { return endingsInWords(song()); }
    std::string flaws()
    {
        std::string out;
        for (const FormFlaw& f : formFlaws(song()))
            out += debugText(f.fault).toStdString() + "@" + std::to_string(f.bar) + " ";
        return out;
    }
    // The row of the open popup that begins so, chosen; its whole label.
    QString chooseRowBeginning(const QString& start)
    {
        QvPopupOverlay* o = popup();
        if (!o)
            return QStringLiteral("no popup");
        for (const QvMenuRowData& row : o->config().entries)
            if (row.label.startsWith(start)) {
                const QString label = row.label;
                chooseRow(label);
                return label;
            }
        return QStringLiteral("no row ") + start;
    }
    // A bar marked alone, as a right click marks it, the bar menu left with Escape.
    void markBar(int bar)
    {
        clickWindow(lowInBar(bar), Qt::RightButton);
        key(Qt::Key_Escape);
    }
    // The repeat key, once for the sign the tool offers, and a click on the bar.
    void repeatTool(int bar)
    {
        key(Qt::Key_R, Qt::NoModifier, QStringLiteral("r"));
        clickWindow(lowInBar(bar));
        // A repeat's end opens its pass count; Escape leaves it at two.
        if (popup())
            key(Qt::Key_Escape);
    }
    size_t undoSteps() { return sheet().state().history().undoStack().size(); }
    // A row of a song tool's menu, and a click on the slot of `bar`.
    void toolRow(StTool tool, const QString& row, int bar)
    {
        StBtn* button = view->songToolbar()->button(tool);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        settle();
        chooseRow(row);
        clickWindow(lowInBar(bar));
    }
    // Whether the multi-bar rest headed at `head` still stands for its bars.
    bool restWhole(int head, int bars) { return song().bars[size_t(head)]->multiRestCount == std::optional<int>(bars); }
    // A song written to a file and opened in the window.
    void open(const Song& written)
    {
        const QString path = folder.filePath(QStringLiteral("form.vrn"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(VrnFile::encodeUtf8(written, VrnEditorState{}));
        file.close();
        state->dateiInTabOeffnen(path);
        settle();
        ASSERT_EQ(song().bars.size(), written.bars.size());
    }

    QTemporaryDir folder;
};

// ---------------------------------------------------------------- a multi-bar rest

enum class DeleteFrom { menuBar, restsOwnMenu };
void PrintTo(DeleteFrom from, std::ostream* os)
{
    *os << (from == DeleteFrom::menuBar ? "the Bar menu" : "the rest's menu");
}

class MultiRestDelete : public BarFormFlow<DeleteFrom> {};

TEST_P(MultiRestDelete, TheRestShownSelectedGoesWithAllItsBars)
{
    ASSERT_EQ(song().bars.size(), 12u) << "a new song";
    clickWindow(lowInBar(8), Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
    clickWindow(lowInBar(11), Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(selectedBars(), (std::set<int>{8, 9, 10, 11}));
    key(Qt::Key_P, Qt::NoModifier, QStringLiteral("p"));
    ASSERT_EQ(song().bars[8]->multiRestCount, std::optional<int>(4));
    ASSERT_TRUE(sheet().page().barElement(8)->key().felder.selected) << "the rest is shown selected, whole";

    if (GetParam() == DeleteFrom::menuBar) {
        openMenu(MenuBarMenu::bar);
        EXPECT_EQ(chooseRowBeginning(QStringLiteral("Delete")), QStringLiteral("Delete bar"));
    } else {
        clickWindow(lowInBar(8), Qt::RightButton);
        EXPECT_EQ(chooseRowBeginning(QStringLiteral("Delete")), QStringLiteral("Delete 4 bars"));
    }
    EXPECT_EQ(song().bars.size(), 8u) << "the four bars of the rest go";
    EXPECT_EQ(form(), QStringLiteral("7 finalDouble"));
    EXPECT_EQ(flaws(), "");
    EXPECT_EQ(drawnEnd(7), "finalDouble finalDouble");

    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(song().bars.size(), 12u);
    EXPECT_EQ(song().bars[8]->multiRestCount, std::optional<int>(4));
    EXPECT_EQ(form(), QStringLiteral("11 finalDouble"));
}

INSTANTIATE_TEST_SUITE_P(From, MultiRestDelete, ::testing::Values(DeleteFrom::menuBar, DeleteFrom::restsOwnMenu),
                         [](const ::testing::TestParamInfo<DeleteFrom>& info) {
                             return std::string(info.param == DeleteFrom::menuBar ? "MenuBar" : "RestsOwnMenu");
                         });

// ---------------------------------------------------------------- after the last bar

enum class InsertFrom { barsOwnMenu, menuBar };
void PrintTo(InsertFrom from, std::ostream* os)
{
    *os << (from == InsertFrom::menuBar ? "the Bar menu" : "the bar's menu");
}

class InsertAfterTheLastBar : public BarFormFlow<InsertFrom> {};

TEST_P(InsertAfterTheLastBar, TheClosingBarlineMovesToTheNewLastBar)
{
    ASSERT_EQ(song().bars.size(), 12u) << "a new song";
    ASSERT_EQ(form(), QStringLiteral("11 finalDouble"));
    if (GetParam() == InsertFrom::barsOwnMenu) {
        clickWindow(lowInBar(11), Qt::RightButton);
        chooseRow(QStringLiteral("Insert empty after"));
    } else {
        markBar(11);
        openMenu(MenuBarMenu::bar);
        chooseRow(QStringLiteral("Insert bar after"));
    }
    ASSERT_EQ(song().bars.size(), 13u);
    EXPECT_EQ(form(), QStringLiteral("12 finalDouble"));
    EXPECT_EQ(flaws(), "");
    EXPECT_EQ(drawnEnd(11), "plain normal") << "the old last bar ends plain";
    EXPECT_EQ(drawnEnd(12), "finalDouble finalDouble");

    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(song().bars.size(), 12u);
    EXPECT_EQ(form(), QStringLiteral("11 finalDouble"));
    EXPECT_EQ(drawnEnd(11), "finalDouble finalDouble");
}

INSTANTIATE_TEST_SUITE_P(From, InsertAfterTheLastBar, ::testing::Values(InsertFrom::barsOwnMenu, InsertFrom::menuBar),
                         [](const ::testing::TestParamInfo<InsertFrom>& info) {
                             return std::string(info.param == InsertFrom::menuBar ? "MenuBar" : "BarsOwnMenu");
                         });

// ---------------------------------------------------------------- repeats

enum class RepeatDelete { barMenu, cutKeys, secondEnding };
void PrintTo(RepeatDelete way, std::ostream* os)
{
    *os << (way == RepeatDelete::barMenu   ? "the Bar menu"
            : way == RepeatDelete::cutKeys ? "Ctrl+X"
                                           : "a second ending");
}

class RepeatPartners : public BarFormFlow<RepeatDelete> {};

TEST_P(RepeatPartners, NoDeleteLeavesARepeatSignWithoutItsPartner)
{
    if (GetParam() == RepeatDelete::secondEnding) {
        // A song that repeats from bar 1, its first ending bar 3 and its second bar 4.
        using namespace song_form_test;
        open(formSong("|: . :| || . . . |]", {pairOf({ending(2, 2, {1}), ending(3, 3, {2})})}));
        ASSERT_EQ(form(), QStringLiteral("0 |: | 2 repeatEnd×2 | 3 doubleBarline | 7 finalDouble | group 2-2 [1], 3-3 [2]"));
        markBar(3);
        openMenu(MenuBarMenu::bar);
        chooseRow(QStringLiteral("Delete bar"));
        ASSERT_EQ(song().bars.size(), 7u);
        EXPECT_EQ(form(), QStringLiteral("6 finalDouble")) << "the endings, their repeat end and its start go";
    } else {
        ASSERT_EQ(song().bars.size(), 12u) << "a new song";
        repeatTool(1);
        repeatTool(2);
        ASSERT_EQ(form(), QStringLiteral("0 repeatStart | 2 repeatEnd×2 | 11 finalDouble")) << "a repeat around bars 2–3";
        clickWindow(lowInBar(1), Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
        clickWindow(lowInBar(2), Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_EQ(selectedBars(), (std::set<int>{1, 2}));
        if (GetParam() == RepeatDelete::barMenu) {
            openMenu(MenuBarMenu::bar);
            chooseRow(QStringLiteral("Delete bar"));
        } else {
            key(Qt::Key_X, Qt::ControlModifier);
        }
        ASSERT_EQ(song().bars.size(), 10u);
        EXPECT_EQ(form(), QStringLiteral("9 finalDouble")) << "no repeat start is left at bar 2";
    }
    EXPECT_EQ(flaws(), "");
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(flaws(), "") << "undone";
}

INSTANTIATE_TEST_SUITE_P(Ways, RepeatPartners,
                         ::testing::Values(RepeatDelete::barMenu, RepeatDelete::cutKeys, RepeatDelete::secondEnding),
                         [](const ::testing::TestParamInfo<RepeatDelete>& info) {
                             switch (info.param) {
                             case RepeatDelete::barMenu: return std::string("BarMenu");
                             case RepeatDelete::cutKeys: return std::string("CutKeys");
                             case RepeatDelete::secondEnding: return std::string("SecondEnding");
                             }
                             return std::string("?");
                         });

// ---------------------------------------------------------------- a hidden bar and the signs of the form

enum class HideFrom { barsOwnMenu, menuBar };
struct HideCase {
    const char* name;
    bool firstEnding = false;  // else a repeat placed with the repeat tool
    HideFrom from = HideFrom::barsOwnMenu;
};
void PrintTo(const HideCase& c, std::ostream* os) { *os << c.name; }

class HidingASign : public BarFormFlow<HideCase> {};

// A bar that carries a repeat end is not hidden, whether the repeat tool put it there or the bar was
// added inside a first ending and took its repeat end: the sheet, on screen and on paper, goes on
// drawing the sign playback follows, and the arrangement check has nothing to report.
TEST_P(HidingASign, TheBarStaysShownWithItsSign)
{
    const HideCase& c = GetParam();
    const int bar = 3;
    QString placed;
    if (c.firstEnding) {
        using namespace song_form_test;
        open(formSong("|: . :| || . . . |]", {pairOf({ending(2, 2, {1}), ending(3, 3, {2})})}));
        clickWindow(lowInBar(2), Qt::RightButton);
        chooseRow(QStringLiteral("Insert empty after"));
        placed = QStringLiteral("0 |: | 3 repeatEnd×2 | 4 doubleBarline | 8 finalDouble | group 2-3 [1], 4-4 [2]");
    } else {
        repeatTool(1);
        repeatTool(3);
        placed = QStringLiteral("0 repeatStart | 3 repeatEnd×2 | 11 finalDouble");
    }
    ASSERT_EQ(form(), placed);
    const size_t steps = undoSteps();

    if (c.from == HideFrom::barsOwnMenu) {
        clickWindow(lowInBar(bar), Qt::RightButton);
        chooseRow(QStringLiteral("Hide bar"));
    } else {
        clickWindow(lowInBar(bar), Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_EQ(selectedBars(), std::set<int>{bar});
        openMenu(MenuBarMenu::bar);
        chooseRow(QStringLiteral("Hide/show bar"));
    }
    EXPECT_FALSE(song().bars[size_t(bar)]->hidden);
    EXPECT_EQ(form(), placed);
    EXPECT_EQ(undoSteps(), steps) << "refused, no undo step";
    EXPECT_EQ(drawnEnd(bar), "repeatEnd repeatEnd");
    EXPECT_EQ(flaws(), "");
    EXPECT_TRUE(checkArrangement(song()).issues.empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, HidingASign,
                         ::testing::Values(HideCase{"RepeatEndFromTheBarsMenu"},
                                           HideCase{"RepeatEndFromTheBarMenu", false, HideFrom::menuBar},
                                           HideCase{"FirstEndingsNewLastBarFromTheBarsMenu", true}),
                         [](const ::testing::TestParamInfo<HideCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- a double barline before the last bar

enum class DeleteWay { menuBar, barsOwnMenu };
void PrintTo(DeleteWay way, std::ostream* os)
{
    *os << (way == DeleteWay::menuBar ? "the Bar menu" : "the bar's menu");
}

class DoubleBarlineBeforeTheEnd : public BarFormFlow<DeleteWay> {};

// The last bar of a new song deleted after a double barline was put on the bar before it: the song
// still ends with its final barline, drawn alike on screen and on paper.
TEST_P(DoubleBarlineBeforeTheEnd, DeletingTheLastBarKeepsTheFinalBarline)
{
    ASSERT_EQ(song().bars.size(), 12u) << "a new song";
    StBtn* barlines = view->songToolbar()->button(StTool::strich);
    ASSERT_NE(barlines, nullptr);
    QTest::mouseClick(barlines, Qt::LeftButton, {}, barlines->rect().center());
    settle();
    chooseRow(QStringLiteral("Double barline"));
    clickWindow(lowInBar(10));
    ASSERT_EQ(form(), QStringLiteral("10 doubleBarline | 11 finalDouble"));

    if (GetParam() == DeleteWay::menuBar) {
        clickWindow(lowInBar(11), Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_EQ(selectedBars(), std::set<int>{11});
        openMenu(MenuBarMenu::bar);
    } else {
        clickWindow(lowInBar(11), Qt::RightButton);
    }
    chooseRow(QStringLiteral("Delete bar"));
    ASSERT_EQ(song().bars.size(), 11u);
    EXPECT_EQ(form(), QStringLiteral("10 finalDouble"));
    EXPECT_EQ(flaws(), "");
    EXPECT_EQ(drawnEnd(10), "finalDouble finalDouble");

    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form(), QStringLiteral("10 doubleBarline | 11 finalDouble"));
}

INSTANTIATE_TEST_SUITE_P(Ways, DoubleBarlineBeforeTheEnd, ::testing::Values(DeleteWay::menuBar, DeleteWay::barsOwnMenu),
                         [](const ::testing::TestParamInfo<DeleteWay>& info) {
                             return std::string(info.param == DeleteWay::menuBar ? "MenuBar" : "BarsOwnMenu");
                         });

// ---------------------------------------------------------------- a rest that ends a repeat

// How the sheet shows the song: on screen or in print, the bars as chord rows (mode A) or on a staff.
struct Look {
    const char* name;
    bool print = false;
    SongModus modus = SongModus::modeA;
};

void PrintTo(const Look& look, std::ostream* os) { *os << look.name; }

class RestEndingARepeat : public BarFormFlow<Look> {
protected:
    // The count of passes the sheet draws at the end barline of the slot of `bar`, and whether it stands
    // in the slot's right half: "3x at the end", "none".
    std::string drawnCount(int bar)
    {
        const BarElement* shown = sheet().page().barElement(bar);
        std::optional<BarlineGeometry> signs = shown->barlines();
        double width = shown->geometry().chartBar ? shown->geometry().rect.width() : shown->geometry().inner.width();
        // A printed staff draws its barlines with its notes.
        if (!signs && shown->noteRow()) {
            for (const DisplayItem& item : shown->noteRow()->items)
                if (const auto* special = std::get_if<SpecialBarlineItem>(&item.shape)) {
                    BarlineStyle style;
                    style.endBarline = special->endBarline;
                    style.scale = special->scale;
                    style.repeatCount = special->repeatCount;
                    style.top = special->top;
                    style.bottom = special->bottom;
                    signs = barlineGeometry(style, special->row.size(), QFontTextMetrics());
                    width = special->row.width();
                }
        }
        if (!signs || signs->countText.isEmpty())
            return "none";
        return signs->countText.toStdString() + (signs->countAt.x() > width / 2 ? " at the end" : " at the start");
    }
};

// A multi-bar rest whose last bar ends a repeat played three times: the rest's slot ends with that
// repeat end and its count, which its first bar, played twice by default, does not carry.
TEST_P(RestEndingARepeat, TheCountStandsAtTheEndOfTheRestsSlot)
{
    const Look& look = GetParam();
    settings.setGlobalModus(look.modus);
    open(song_form_test::formSong("|: M3 . :|3 . |]"));
    ASSERT_EQ(song().bars[1]->repeatCount, 2) << "the rest's first bar";
    ASSERT_EQ(flaws(), "");
    if (look.print)
        state->aktiv().printModeController.setVariant(PrintModeVariant::handwritten);
    settle();
    ASSERT_EQ(sheet().page().barElement(1)->geometry().slotSpan, 3) << "one slot for the rest";
    EXPECT_EQ(sheet().page().barElement(1)->geometry().endBarline, Barline::repeatEnd);
    EXPECT_EQ(drawnCount(1), "3x at the end");
}

INSTANTIATE_TEST_SUITE_P(Looks, RestEndingARepeat,
                         ::testing::Values(Look{"OnScreen"}, Look{"InPrint", true},
                                           Look{"OnScreenOnAStaff", false, SongModus::modeB},
                                           Look{"InPrintOnAStaff", true, SongModus::modeB}),
                         [](const ::testing::TestParamInfo<Look>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- signs put on a rest's slot

class SignsOnARest : public BarFormFlow<Look> {
protected:
    // The start barline the sheet draws at the start of the slot of `bar`, on screen and on paper, as
    // drawnEnd says the end.
    std::string drawnStart(int bar)
    {
        const QFontTextMetrics metrics;
        const SheetLayout paper(std::make_shared<const Song>(song()), settings.settings(), true, metrics);
        const auto name = [](const std::optional<Barline>& b) { return valueName(b.value_or(Barline::normal)).toStdString(); };
        return name(sheet().page().barElement(bar)->geometry().leadingBarline) + " " + name(paper.bar(bar)->leadingBarline);
    }
    // Just inside the right edge of the slot of `bar`, at its top above the chord row, clear of the
    // chord row and the staff, which take a click of their own: where its end barline is taken.
    QPoint atSlotEnd(int bar)
    {
        const QRectF box = sheet().toWidget(sheet().page().barElement(bar)->geometry().rect);
        return sheet().mapTo(&window, QPointF(box.right() - 6.0, box.top() + 2.0).toPoint());
    }
    // The barline tool's row, and a click on the slot of `bar`.
    void barlineTool(const QString& row, int bar) { toolRow(StTool::strich, row, bar); }
    bool endShownSelected(int bar) { return sheet().page().barElement(bar)->key().felder.endBarlineSelected; }
};

// The repeat tool and the barline tool on a four-bar rest's slot: a repeat start stands before the
// rest's first bar, an end sign (a repeat end, a double or final barline) at the end of its last bar,
// where the slot draws them, and the rest stays whole; Delete after placing, the same tool again, or a
// tap on the slot's end and Delete take the end sign away. Playback follows the repeat as it is drawn.
TEST_P(SignsOnARest, StandAtTheSlotsEdgesAndTheRestStaysWhole)
{
    settings.setGlobalModus(GetParam().modus);
    // Bar 0, a rest of bars 1–4, bar 5 and a rest of bars 6–9 that ends the song.
    open(song_form_test::formSong(". M4 . . . . M4 . . |]"));
    ASSERT_EQ(sheet().page().barElement(1)->geometry().slotSpan, 4) << "one slot for the rest";

    repeatTool(1);
    EXPECT_EQ(form(), QStringLiteral("0 repeatStart | 9 finalDouble"));
    EXPECT_TRUE(restWhole(1, 4));
    EXPECT_EQ(drawnStart(1), "repeatStart repeatStart");

    // The repeat's end opens its pass count at the slot's end.
    key(Qt::Key_R, Qt::NoModifier, QStringLiteral("r"));
    clickWindow(lowInBar(1));
    EXPECT_EQ(form(), QStringLiteral("0 repeatStart | 4 repeatEnd×2 | 9 finalDouble"));
    EXPECT_TRUE(restWhole(1, 4));
    ASSERT_NE(formStepper(), nullptr) << "the pass count opens";
    QTest::mouseClick(formStepper()->upArrow(), Qt::LeftButton);
    key(Qt::Key_Escape);
    EXPECT_EQ(form(), QStringLiteral("0 repeatStart | 4 repeatEnd×3 | 9 finalDouble"));
    EXPECT_EQ(flaws(), "");
    EXPECT_EQ(drawnStart(1), "repeatStart repeatStart");
    EXPECT_EQ(drawnEnd(1), "repeatEnd repeatEnd");
    EXPECT_EQ(expandPlaybackOrder(song()), (std::vector<int>{0, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // Delete takes the sign just placed.
    key(Qt::Key_Delete);
    EXPECT_EQ(form(), QStringLiteral("0 repeatStart | 9 finalDouble"));
    EXPECT_TRUE(restWhole(1, 4));
    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(form(), QStringLiteral("0 repeatStart | 4 repeatEnd×3 | 9 finalDouble"));

    // The repeat end tool once more on the slot takes the end away.
    key(Qt::Key_R, Qt::NoModifier, QStringLiteral("r"));
    key(Qt::Key_R, Qt::NoModifier, QStringLiteral("r"));
    clickWindow(lowInBar(1));
    EXPECT_EQ(form(), QStringLiteral("0 repeatStart | 9 finalDouble"));
    EXPECT_TRUE(restWhole(1, 4));
    EXPECT_EQ(drawnEnd(1), "normal normal") << "the start sign alone";
    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(form(), QStringLiteral("0 repeatStart | 4 repeatEnd×3 | 9 finalDouble"));

    // Over the slot's end the pointer marks its repeat end and a tap takes it, shown taken; a double
    // tap there, or a right click, offers its count; Delete takes it away.
    QTest::mouseMove(window.windowHandle(), atSlotEnd(1));
    settle();
    EXPECT_TRUE(sheet().page().barElement(1)->endBarlineHovered());
    clickWindow(atSlotEnd(1));
    EXPECT_EQ(sheet().state().selection().selectedBarline, std::optional<int>(4));
    EXPECT_TRUE(endShownSelected(1));
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, atSlotEnd(1));
    settle();
    ASSERT_NE(formStepper(), nullptr) << "a double tap opens the count";
    QTest::mouseClick(formStepper()->upArrow(), Qt::LeftButton);
    key(Qt::Key_Escape);
    EXPECT_EQ(form(), QStringLiteral("0 repeatStart | 4 repeatEnd×4 | 9 finalDouble"));
    clickWindow(atSlotEnd(1), Qt::RightButton);
    EXPECT_EQ(chooseRowBeginning(QStringLiteral("Repeats")), QStringLiteral("Repeats: 4"));
    ASSERT_NE(formStepper(), nullptr);
    QTest::mouseClick(formStepper()->upArrow(), Qt::LeftButton);
    key(Qt::Key_Escape);
    EXPECT_EQ(form(), QStringLiteral("0 repeatStart | 4 repeatEnd×5 | 9 finalDouble"));
    EXPECT_EQ(drawnEnd(1), "repeatEnd repeatEnd");
    clickWindow(atSlotEnd(1));
    ASSERT_EQ(sheet().state().selection().selectedBarline, std::optional<int>(4));
    key(Qt::Key_Delete);
    EXPECT_EQ(form(), QStringLiteral("0 repeatStart | 9 finalDouble"));
    EXPECT_TRUE(restWhole(1, 4));
    EXPECT_EQ(drawnEnd(1), "normal normal");
    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(form(), QStringLiteral("0 repeatStart | 4 repeatEnd×5 | 9 finalDouble"));

    // The barline tool on the rest that ends the song: its last bar ends the song.
    barlineTool(QStringLiteral("Double barline"), 6);
    EXPECT_EQ(form(), QStringLiteral("0 repeatStart | 4 repeatEnd×5 | 9 doubleBarline"));
    EXPECT_TRUE(restWhole(6, 4));
    EXPECT_EQ(flaws(), "");
    EXPECT_EQ(drawnEnd(6), "doubleBarline doubleBarline");
    barlineTool(QStringLiteral("Final barline"), 6);
    EXPECT_EQ(form(), QStringLiteral("0 repeatStart | 4 repeatEnd×5 | 9 finalDouble"));
    EXPECT_TRUE(restWhole(6, 4));
    EXPECT_EQ(flaws(), "");
    EXPECT_EQ(drawnEnd(6), "finalDouble finalDouble");
    EXPECT_TRUE(checkArrangement(song()).issues.empty());
}

INSTANTIATE_TEST_SUITE_P(Looks, SignsOnARest,
                         ::testing::Values(Look{"OnChordRows"}, Look{"OnAStaff", false, SongModus::modeB}),
                         [](const ::testing::TestParamInfo<Look>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- marks put on a rest's slot

class MarksOnARest : public BarFormFlow<Look> {
protected:
    // The jump tool's row (a form of D.C. or D.S., To Coda, Fine) and a click on the slot of `bar`.
    void jumpTool(const QString& row, int bar) { toolRow(StTool::daCapo, row, bar); }
    // The marks of the form the bars carry: "4 fine | 9 dcAlFine".
    QString marks()
    {
        QStringList out;
        for (size_t i = 0; i < song().bars.size(); ++i)
            for (const QString& mark : song_form_test::marksOf(*song().bars[i]))
                out << QStringLiteral("%1 %2").arg(i).arg(mark);
        return out.join(QStringLiteral(" | "));
    }
    // Where the sheet draws the mark of `bar`, on screen and on paper: in the end half or the start half
    // of the slot that shows the bar ("end of 1": of the slot drawn by bar 1), else "elsewhere" or
    // "not drawn".
    std::string drawnAt(int bar, MarkerKind kind)
    {
        const QFontTextMetrics metrics;
        const SheetLayout paper(std::make_shared<const Song>(song()), settings.settings(), true, metrics);
        const auto where = [&](const SheetLayout& layout) -> std::string {
            const std::optional<marker_glyphs::Placed> glyph = marker_glyphs::find(layout, metrics, bar, kind);
            if (!glyph)
                return "not drawn";
            const int slot = multiRestHeadOf(layout.song(), bar).value_or(bar);
            const QRectF box = layout.bar(slot)->rect;
            const double x = glyph->box.center().x();
            if (x < box.left() || x > box.right())
                return "elsewhere";
            return (x > box.center().x() ? "end of " : "start of ") + std::to_string(slot);
        };
        return where(sheet().page().layout()) + ", " + where(paper);
    }
    // The bars in the order playback plays them.
    std::vector<int> played() { return expandPlaybackOrder(song()); }
};

// Fine and D.C. al Fine put on four-bar rests with the jump tool: each goes on the rest's last bar,
// where playback reads it once the rest has sounded, and is drawn at the end of the rest's slot on
// screen and on paper; the rests stay whole. Delete takes the mark just placed away, a drag within the
// slot leaves the Fine on its bar, and the tool once more on the slot takes the Fine away. Playback
// plays to the D.C. al Fine, from the start again and ends at the Fine.
TEST_P(MarksOnARest, StandAtTheEndOfTheSlotAndTheRestStaysWhole)
{
    settings.setGlobalModus(GetParam().modus);
    // Bar 0, a rest of bars 1–4, bar 5 and a rest of bars 6–9 that ends the song.
    open(song_form_test::formSong("c=C M4 . . . c=G7 M4 . . |]"));
    ASSERT_EQ(sheet().page().barElement(1)->geometry().slotSpan, 4) << "one slot for the rest";
    ASSERT_EQ(sheet().page().barElement(6)->geometry().slotSpan, 4);
    const std::vector<int> straight{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

    jumpTool(QStringLiteral("Fine / End"), 1);
    EXPECT_EQ(marks(), QStringLiteral("4 fine"));
    EXPECT_TRUE(restWhole(1, 4));
    EXPECT_EQ(flaws(), "");
    EXPECT_EQ(drawnAt(4, MarkerKind::fine), "end of 1, end of 1");
    EXPECT_EQ(played(), straight) << "a Fine ends the song only after an al Fine jump";

    jumpTool(QStringLiteral("D.C. al Fine"), 6);
    EXPECT_EQ(marks(), QStringLiteral("4 fine | 9 dcAlFine"));
    EXPECT_TRUE(restWhole(1, 4));
    EXPECT_TRUE(restWhole(6, 4));
    EXPECT_EQ(flaws(), "");
    EXPECT_EQ(drawnAt(9, MarkerKind::daCapoFine), "end of 6, end of 6");
    const std::vector<int> toTheFine{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4};
    EXPECT_EQ(played(), toTheFine);
    EXPECT_TRUE(checkArrangement(song()).issues.empty());

    // Delete takes the mark just placed away; undo brings it back.
    key(Qt::Key_Delete);
    EXPECT_EQ(marks(), QStringLiteral("4 fine"));
    EXPECT_TRUE(restWhole(6, 4));
    EXPECT_EQ(played(), straight);
    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(marks(), QStringLiteral("4 fine | 9 dcAlFine"));

    // The Fine held and dragged a little to the left stays on its bar, drawn in the rest's slot.
    const QFontTextMetrics metrics;
    const std::optional<marker_glyphs::Placed> fine = marker_glyphs::find(sheet().page().layout(), metrics, 4, MarkerKind::fine);
    ASSERT_TRUE(fine.has_value());
    const QPoint grip = sheet().toWidget(fine->box).center().toPoint();
    QTest::mousePress(&sheet(), Qt::LeftButton, {}, grip);
    clock.advance(std::chrono::milliseconds(150));
    QTest::mouseMove(&sheet(), grip - QPoint(15, 0));
    QTest::mouseMove(&sheet(), grip - QPoint(30, 0));
    QTest::mouseRelease(&sheet(), Qt::LeftButton, {}, grip - QPoint(30, 0));
    settle();
    EXPECT_EQ(marks(), QStringLiteral("4 fine | 9 dcAlFine"));
    EXPECT_TRUE(restWhole(1, 4));
    ASSERT_TRUE(song().bars[4]->fineOffset.has_value()) << "moved";
    EXPECT_LT(song().bars[4]->fineOffset->dx, -20.0);
    EXPECT_EQ(drawnAt(4, MarkerKind::fine), "end of 1, end of 1");
    EXPECT_EQ(played(), toTheFine);
    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_FALSE(song().bars[4]->fineOffset.has_value());

    // The Fine tool once more on the slot takes the Fine away: the D.C. al Fine plays on to the end.
    jumpTool(QStringLiteral("Fine / End"), 1);
    EXPECT_EQ(marks(), QStringLiteral("9 dcAlFine"));
    EXPECT_TRUE(restWhole(1, 4));
    EXPECT_EQ(flaws(), "");
    EXPECT_EQ(played(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

INSTANTIATE_TEST_SUITE_P(Looks, MarksOnARest,
                         ::testing::Values(Look{"OnChordRows"}, Look{"OnAStaff", false, SongModus::modeB}),
                         [](const ::testing::TestParamInfo<Look>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- what a bar carries, hidden

enum class Carried { timeSignature, sectionLabel, doubleBarline };
struct CarriedCase {
    const char* name;
    Carried carried;
    HideFrom from = HideFrom::barsOwnMenu;
};
void PrintTo(const CarriedCase& c, std::ostream* os) { *os << c.name; }

class HidingWhatABarCarries : public BarFormFlow<CarriedCase> {
protected:
    // The time signature tool on the bar: 3/4 set in its dialog.
    void threeFour(int bar)
    {
        StBtn* tool = view->songToolbar()->button(StTool::timeSig);
        ASSERT_NE(tool, nullptr);
        QTest::mouseClick(tool, Qt::LeftButton, {}, tool->rect().center());
        settle();
        clickWindow(lowInBar(bar));
        TimeSigDialog* dialog = nullptr;
        for (QWidget* w : window.findChildren<QWidget*>())
            if (auto* d = dynamic_cast<TimeSigDialog*>(w); d && d->isVisible())
                dialog = d;
        ASSERT_NE(dialog, nullptr) << "the time signature dialog opens";
        QTest::mouseClick(dialog->numerator()->downArrow(), Qt::LeftButton);
        settle();
        QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
        settle();
    }
    // What the sheet shows of the bar: "hidden", else "shown" and the signature it draws at its start,
    // its label and the strokes it ends with on screen and on paper.
    std::string shown(int bar)
    {
        const BarElement* b = sheet().page().barElement(bar);
        if (!b || b->geometry().hidden)
            return "hidden";
        std::string out = "shown";
        if (const std::optional<TimeSigDisplay> sig = b->geometry().timeSig)
            out += " " + std::to_string(sig->num) + "/" + std::to_string(sig->den);
        if (song().bars[size_t(bar)]->sectionLabel)
            out += " " + song().bars[size_t(bar)]->sectionLabel->toStdString();
        return out + " " + drawnEnd(bar);
    }
};

// A new song's bar given a time signature with its tool, a section label with the section tool or a
// double barline with the barline tool is refused when hidden from either menu, and told that it
// carries a sign: the bars after it go on being drawn in its metre under its signature, its label
// stands over it, and the arrangement check has nothing to report.
TEST_P(HidingWhatABarCarries, TheBarStaysShownWithWhatItCarries)
{
    const CarriedCase& c = GetParam();
    ASSERT_EQ(song().bars.size(), 12u) << "a new song";
    const int bar = c.carried == Carried::sectionLabel ? 5 : 4;
    std::string carried;
    switch (c.carried) {
    case Carried::timeSignature:
        threeFour(bar);
        carried = "shown 3/4 plain normal";
        break;
    case Carried::sectionLabel:
        toolRow(StTool::section, QStringLiteral("Chorus"), bar);
        carried = "shown Chorus plain normal";
        break;
    case Carried::doubleBarline:
        toolRow(StTool::strich, QStringLiteral("Double barline"), bar);
        carried = "shown doubleBarline doubleBarline";
        break;
    }
    key(Qt::Key_Escape);
    ASSERT_EQ(shown(bar), carried);
    const size_t steps = undoSteps();

    QString said;
    if (c.from == HideFrom::barsOwnMenu) {
        clickWindow(lowInBar(bar), Qt::RightButton);
        said = chooseRowAndRead(QStringLiteral("Hide bar"));
    } else {
        clickWindow(lowInBar(bar), Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_EQ(selectedBars(), std::set<int>{bar});
        openMenu(MenuBarMenu::bar);
        said = chooseRowAndRead(QStringLiteral("Hide/show bar"));
    }
    EXPECT_EQ(said, QStringLiteral("A bar that carries a sign (a barline, a volta bracket, a jump, a time signature, a "
                                   "section label) stays visible."));
    EXPECT_FALSE(song().bars[size_t(bar)]->hidden);
    EXPECT_EQ(shown(bar), carried);
    EXPECT_EQ(undoSteps(), steps) << "refused, no undo step";
    EXPECT_EQ(flaws(), "");
    EXPECT_TRUE(checkArrangement(song()).issues.empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, HidingWhatABarCarries,
                         ::testing::Values(CarriedCase{"TimeSignatureFromTheBarMenu", Carried::timeSignature, HideFrom::menuBar},
                                           CarriedCase{"TimeSignatureFromTheBarsMenu", Carried::timeSignature},
                                           CarriedCase{"SectionLabelFromTheBarMenu", Carried::sectionLabel, HideFrom::menuBar},
                                           CarriedCase{"DoubleBarlineFromTheBarsMenu", Carried::doubleBarline}),
                         [](const ::testing::TestParamInfo<CarriedCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- an ending on a rest

class EndingOnARest : public BarFormFlow<Look> {};

// The volta tool on a three-bar rest: the rest stays whole and nothing is placed, neither the first
// ending nor its repeat end; the tool says why, and the next click on the rest is refused the same way.
TEST_P(EndingOnARest, IsRefusedAndTheRestStaysWhole)
{
    settings.setGlobalModus(GetParam().modus);
    open(song_form_test::formSong(". M3 . . . . . . |]"));
    const QString asOpened = form();
    ASSERT_EQ(sheet().page().barElement(1)->geometry().slotSpan, 3) << "one slot for the rest";
    const size_t steps = undoSteps();

    StBtn* volta = view->songToolbar()->button(StTool::volta);
    ASSERT_NE(volta, nullptr);
    QTest::mouseClick(volta, Qt::LeftButton, {}, volta->rect().center());
    settle();
    for (const char* click : {"the first ending", "again"}) {
        SCOPED_TRACE(click);
        clickWindow(lowInBar(1));
        EXPECT_TRUE(restWhole(1, 3));
        EXPECT_EQ(form(), asOpened);
        EXPECT_EQ(undoSteps(), steps);
        EXPECT_EQ(sheet().state().placing().voltaStatusText,
                  std::optional<QString>(QStringLiteral("A volta bracket cannot stand over a multi-bar rest: split "
                                                        "the rest first.")));
        EXPECT_EQ(sheet().page().barElement(1)->geometry().slotSpan, 3);
    }
    key(Qt::Key_Escape);
    EXPECT_EQ(flaws(), "");
    EXPECT_TRUE(checkArrangement(song()).issues.empty());
}

INSTANTIATE_TEST_SUITE_P(Looks, EndingOnARest,
                         ::testing::Values(Look{"OnChordRows"}, Look{"OnAStaff", false, SongModus::modeB}),
                         [](const ::testing::TestParamInfo<Look>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- a line that opens hidden

class LineOpeningHidden : public BarFormFlow<Look> {};

// The first bar of a new song's third line hidden: the screen keeps its place and number (9), the
// printed line begins with bar 10, numbered so.
TEST_P(LineOpeningHidden, NumbersItsFirstPrintedBar)
{
    settings.setGlobalModus(GetParam().modus);
    ASSERT_EQ(song().bars.size(), 12u) << "a new song";
    clickWindow(lowInBar(8), Qt::RightButton);
    chooseRow(QStringLiteral("Hide bar"));
    ASSERT_TRUE(song().bars[8]->hidden);
    const auto numbered = [&] { return sheet().page().line(2)->numberedBar(); };
    ASSERT_EQ(sheet().page().line(2)->geometry().firstBar, 8);
    EXPECT_EQ(numbered(), std::optional<int>(8)) << "on screen";
    state->aktiv().printModeController.setVariant(PrintModeVariant::handwritten);
    settle();
    ASSERT_EQ(sheet().page().line(2)->geometry().firstBar, 8);
    EXPECT_EQ(numbered(), std::optional<int>(9)) << "on paper";
    // The number stands before the first printed bar, not over the hidden bar's room.
    EXPECT_GT(lineNumberLeft(sheet().page().layout(), sheet().page().line(2)->geometry(), 0.0, 10.0),
              sheet().page().layout().bar(8)->rect.left());
}

INSTANTIATE_TEST_SUITE_P(Looks, LineOpeningHidden,
                         ::testing::Values(Look{"OnChordRows"}, Look{"OnAStaff", false, SongModus::modeB}),
                         [](const ::testing::TestParamInfo<Look>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- a jump at a line's end

class JumpAtALinesEnd : public BarFormFlow<Look> {
protected:
    // How far right of the ink of the line's jump texts, as the line paints them, its line-break
    // buttons begin.
    double clearOfTheButtons(int line)
    {
        const LineElement* l = sheet().page().line(line);
        const QRectF buttons = l->geometry().lineBreakButtons();
        QImage ink(int(buttons.right()) + 8, int(buttons.bottom()) + 8, QImage::Format_ARGB32);
        ink.fill(Qt::transparent);
        {
            QPainter p(&ink);
            l->paintJumpTexts(p);
        }
        int right = -1;
        for (int y = int(buttons.top()); y < int(buttons.bottom()); ++y)
            for (int x = 0; x < ink.width(); ++x)
                if (qAlpha(ink.pixel(x, y)) > 64)
                    right = std::max(right, x);
        return right < 0 ? -1.0 : buttons.left() - (right + 1);
    }
};

// D.S. al Coda and D.C. al Fine put with the jump tool on the last bar of a line stand clear of the
// line's "+" button, twice as far from it as the two buttons stand apart.
TEST_P(JumpAtALinesEnd, StandsClearOfTheLineButtons)
{
    settings.setGlobalModus(GetParam().modus);
    ASSERT_EQ(song().bars.size(), 12u) << "a new song";
    toolRow(StTool::daCapo, QStringLiteral("D.S. al Coda"), 3);
    toolRow(StTool::daCapo, QStringLiteral("D.C. al Fine"), 7);
    key(Qt::Key_Escape);
    ASSERT_EQ(song().bars[3]->jumpInstruction, std::optional(JumpInstruction::dsAlCoda));
    ASSERT_EQ(song().bars[7]->jumpInstruction, std::optional(JumpInstruction::dcAlFine));
    for (int line : {0, 1}) {
        const double clear = clearOfTheButtons(line);
        EXPECT_GE(clear, 2.0 * sheet_geometry::kLineBreakButtonGap) << "line " << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, JumpAtALinesEnd,
                         ::testing::Values(Look{"OnChordRows"}, Look{"OnAStaff", false, SongModus::modeB}),
                         [](const ::testing::TestParamInfo<Look>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the bar menu's paste

class BarMenuPaste : public BarFormFlow<Look> {
protected:
    QStringList rows()
    {
        QStringList out;
        if (QvPopupOverlay* o = popup())
            for (const QvMenuRowData& row : o->config().entries)
                out << row.label;
        return out;
    }
};

// Nothing copied, the bar menu offers no paste; once a bar is copied it offers to overwrite with it.
TEST_P(BarMenuPaste, OffersTheCopyOnlyOnceABarIsCopied)
{
    ASSERT_EQ(song().bars.size(), 12u) << "a new song";
    clickWindow(lowInBar(2), Qt::RightButton);
    EXPECT_FALSE(rows().filter(QStringLiteral("Overwrite")).size() > 0) << rows().join(QStringLiteral(", ")).toStdString();
    chooseRow(QStringLiteral("Copy bar"));
    clickWindow(lowInBar(5), Qt::RightButton);
    EXPECT_EQ(rows().filter(QStringLiteral("Overwrite")), QStringList{QStringLiteral("Overwrite bar with copy")});
    key(Qt::Key_Escape);
}

INSTANTIATE_TEST_SUITE_P(Looks, BarMenuPaste, ::testing::Values(Look{"OnChordRows"}),
                         [](const ::testing::TestParamInfo<Look>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace bar_form_flow_test
