#include "main_window_rig.h"

#include "app/sheet/sheet_page.h"
#include "app/toolbar/metro_group.h"
#include "app/toolbar/tb_controls.h"
#include "app/toolbar/top_toolbar.h"
#include "app/window/main_window_view.h"
#include "model/arrangement_check.h"
#include "model/bar.h"
#include "model/playback_order.h"
#include "shell/dokument_tab.h"
#include "sheet/layout/sheet_layout.h"
#include "sheet/paint/bar_element.h"
#include "support/barline_printer.h"
#include "support/qstring_printer.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

// Song files with numbers the program cannot show or play, opened with File > Open through the real
// window: what the tool bar, the sheet and playback get is held to what they can show and play, and a
// repeat start stored on a later bar is drawn where it is played.
namespace held_values_open_flow_test {

namespace {

struct Flow : MainWindowRig {
    Flow() : MainWindowRig(AppLanguage::en) {}

    SheetPage& page() { return *static_cast<SheetPage*>(activePage()); }
    const Song& song() { return page().state().song(); }
    const BarElement& shownBar(int bar) { return *page().page().barElement(bar); }
    FlyoutBtn* barsPerLineButton() { return dynamic_cast<FlyoutBtn*>(view->topToolbar()->control(QStringLiteral("barsPerLine"))); }
    MgTempoPart* tempoField()
    {
        auto* metro = dynamic_cast<MetroGroup*>(view->topToolbar()->control(QStringLiteral("tempo")));
        return metro ? metro->tempo() : nullptr;
    }

    void open(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();
        key(Qt::Key_O, Qt::ControlModifier);
        files.openAnswer.complete(path);
        settle();
        ASSERT_EQ(state->aktiv().songInfoBus.filePath(), path) << "the file opened";
    }

    QTemporaryDir folder;
};

QByteArray songFile(const std::string& songMembers)
{
    return QByteArray::fromStdString(R"({"formatVersion": 1, "song": {"title": "Odd", "bars": [{}, {}, {}, {}, {}],
        )" + songMembers + "}}");
}

}  // namespace

// One file after the other, each in place of the last: the tool bar shows the held tempo and bars per
// line, the song holds them, and the sheet lays its lines out by them.
TEST(HeldValuesOpenFlow, TheToolBarShowsTheHeldTempoAndBarsPerLine)
{
    struct Case {
        const char* name;
        const char* members;
        int tempo;
        int barsPerLine;
    };
    const Case cases[] = {
        {"far too fast, bars per line far below none", R"("tempoBpm": 1e308, "barsPerLine": -1e308)", 400, 4},
        {"far too many bars per line", R"("tempoBpm": 96, "barsPerLine": 1e308)", 96, 8},
        {"just too slow, one bar per line too many", R"("tempoBpm": 19, "barsPerLine": 9)", 20, 8},
        {"no tempo, no bars per line", R"("tempoBpm": 0, "barsPerLine": 0)", 120, 4},
        {"the fastest tempo, one bar per line", R"("tempoBpm": 400, "barsPerLine": 1)", 400, 1},
    };
    Flow f;
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.open(QStringLiteral("odd%1.vrn").arg(k++), songFile(c.members));
        EXPECT_EQ(f.song().tempoBpm, c.tempo);
        EXPECT_EQ(f.song().barsPerLine, c.barsPerLine);
        ASSERT_NE(f.tempoField(), nullptr);
        EXPECT_EQ(f.tempoField()->bpm(), c.tempo) << "the tool bar's tempo";
        ASSERT_NE(f.barsPerLineButton(), nullptr);
        EXPECT_EQ(f.barsPerLineButton()->spec().label, QString::number(c.barsPerLine)) << "the tool bar's bars per line";
        EXPECT_EQ(f.page().page().layout().lineCount(), (5 + c.barsPerLine - 1) / c.barsPerLine) << "the sheet's lines";
    }
}

namespace {

// Twelve bars of four per line. A repeat of bars 4 and 5 (bar 4 opening line 1) and one of bars 9 and
// 10 (inside line 2), each start stored on its bar as the file gives it.
QByteArray innerRepeats()
{
    std::string bars;
    const char* chords[] = {"C", "Am", "Dm7", "G7", "Em", "A7", "Dm", "G", "C", "F", "G7", "C"};
    for (int i = 0; i < 12; ++i) {
        std::string bar = R"({"chordBars": [{"startBeat": 0.0, "lengthBeats": 4.0, "chord": ")" + std::string(chords[i]) +
                          R"("}])";
        if (i == 4 || i == 9)
            bar += R"(, "leadingRepeat": true)";
        if (i == 5 || i == 10)
            bar += R"(, "endBarline": "repeatEnd")";
        bars += (i ? ", " : "") + bar + "}";
    }
    return QByteArray::fromStdString(R"({"formatVersion": 1, "song": {"title": "Repeats", "barsPerLine": 4, "bars": [)" +
                                     bars + "]}}");
}

}  // namespace

// The repeats play from bar 4 and from bar 9; the sheet draws a repeat start there, in both display
// modes on screen and in print (where the printed line's clef, key and time carry the sign of a line
// that opens with one), and the arrangement check repeats the same bars.
TEST(HeldValuesOpenFlow, ARepeatStartOnALaterBarIsDrawnWhereItIsPlayed)
{
    Flow f;
    f.open(QStringLiteral("repeats.vrn"), innerRepeats());
    ASSERT_EQ(f.song().bars.size(), 12u);
    for (int i = 1; i < 12; ++i)
        EXPECT_FALSE(f.song().bars[size_t(i)]->leadingRepeat) << "bar " << i;
    EXPECT_EQ(f.song().bars[3]->endBarline, Barline::repeatStart);
    EXPECT_EQ(f.song().bars[8]->endBarline, Barline::repeatStart);
    const std::vector<int> played{0, 1, 2, 3, 4, 5, 4, 5, 6, 7, 8, 9, 10, 9, 10, 11};
    EXPECT_EQ(expandPlaybackOrder(f.song()), played);
    const ArrangementReport checked = checkArrangement(f.song());
    EXPECT_EQ(checked.order, played);
    // Runs of the played form: to the first repeat's end, back to bar 4 on to the second's, back to bar 9.
    std::vector<std::pair<int, int>> runs;
    for (const ArrangementSegment& segment : checked.segments)
        runs.emplace_back(segment.firstBar, segment.lastBar);
    EXPECT_EQ(runs, (std::vector<std::pair<int, int>>{{0, 5}, {4, 10}, {9, 11}}));

    struct View {
        const char* name;
        SongModus modus;
        bool print;
    };
    const View views[] = {
        {"display mode A", SongModus::modeA, false},
        {"display mode B", SongModus::modeB, false},
        {"print", SongModus::modeB, true},
    };
    for (const View& v : views) {
        SCOPED_TRACE(v.name);
        f.settings.setGlobalModus(v.modus);
        if (v.print) {
            f.settings.setShowRepeatedHeaders(true);
            f.state->aktiv().printModeController.setVariant(PrintModeVariant::handwritten);
        }
        f.settle();
        for (const int bar : {4, 9}) {
            SCOPED_TRACE(bar);
            EXPECT_EQ(f.shownBar(bar).geometry().leadingBarline, Barline::repeatStart) << "where the bar stands";
            EXPECT_EQ(f.shownBar(bar).key().felder.leadingBarline, Barline::repeatStart) << "what the bar draws";
        }
        EXPECT_EQ(f.shownBar(5).geometry().endBarline, Barline::repeatEnd);
        if (v.print) {
            const auto& header = f.page().page().layout().line(1).printHeaderLayout;
            ASSERT_TRUE(header.has_value());
            EXPECT_TRUE(header->leadingRepeat) << "the printed line's clef, key and time";
        }
    }
}

}  // namespace held_values_open_flow_test
