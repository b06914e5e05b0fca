// What a hidden bar is given through the real window. A hidden bar is neither drawn nor played, so
// one that takes chords, notes or a repeat of the bar before shows itself, whichever way they come:
// the keys of the clipboard, the bar's own menu (its paste and its %), the N.C. tool, the compass keys, a MIDI keyboard in step time, a song file.
// Lyrics alone are no content of a bar, and the bar stays hidden. A multi-bar rest is not hidden. The
// song is checked after every step.

#include "main_window_rig.h"

#include "app/sheet/sheet_page.h"
#include "app/toolbar/song_toolbar.h"
#include "model/bar.h"
#include "sheet/state/document_history.h"
#include "sheet/paint/bar_element.h"
#include "shell/fake_ports.h"
#include "shell/song_toolbar/song_toolbar_state.h"
#include "support/bundled_fonts.h"
#include "support/qstring_printer.h"
#include "widgets/message_bar.h"
#include "widgets/popup_overlay.h"
#include "widgets/popup_rows.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace hidden_bar_content_flow_test {

namespace {

// Eight bars of 4/4, four to a line: C, G7, the hidden bar as given, F, a bar with lyrics only and
// three empty bars.
QByteArray songFile(const char* hiddenBar)
{
    return QByteArray(R"({"formatVersion":1,"song":{"title":"Hidden","barsPerLine":4,"bars":[)"
                      R"({"chordBars":[{"startBeat":0.0,"lengthBeats":4.0,"chord":"C"}]},)"
                      R"({"chordBars":[{"startBeat":0.0,"lengthBeats":4.0,"chord":"G7"}]},)") +
           hiddenBar +
           R"(,{"chordBars":[{"startBeat":0.0,"lengthBeats":4.0,"chord":"F"}]},)"
           R"({"lyrics":"la"},{},{},{}]}})";
}

constexpr const char* kHiddenBlank = R"({"hidden":true})";
// A file the program did not write: the hidden bar holds a chord and a note.
constexpr const char* kHiddenHoldingAm =
    R"({"hidden":true,"chordBars":[{"startBeat":0.0,"lengthBeats":4.0,"chord":"Am"}],)"
    R"("notes":[{"startBeat":0.0,"lengthBeats":4.0,"pitchMidi":69}]})";

class HiddenBarRig : public MainWindowRig {
public:
    SheetPage& page() { return *static_cast<SheetPage*>(activePage()); }
    const Song& song() { return page().state().song(); }

    void open(const QByteArray& text)
    {
        settings.setGlobalModus(SongModus::modeB);
        const QString path = docs.filePath(QStringLiteral("hidden.vrn"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        state->dateiInTabOeffnen(path);
        settle();
        ASSERT_EQ(song().bars.size(), 8u);
    }

    // The first five bars: "hidden" for a hidden bar, "rest N" for the head of a multi-bar rest of N
    // bars, "%" for a repeat of the bar before, then its chords, the keys of its notes and its lyrics in quotes; "-" for a bar shown and
    // blank.
    QString bars()
    {
        QStringList out;
        for (size_t b = 0; b < 5; ++b) {
            const Bar& bar = *song().bars[b];
            QStringList parts;
            if (bar.hidden)
                parts << QStringLiteral("hidden");
            if (bar.multiRestCount.value_or(0) > 1)
                parts << QStringLiteral("rest %1").arg(*bar.multiRestCount);
            if (bar.repeatPrevBar)
                parts << QStringLiteral("%");
            for (const ChordBar& c : bar.chordBars)
                parts << c.chord;
            for (const Note& n : bar.notes)
                parts << QString::number(n.pitchMidi.value_or(-1));
            if (!bar.lyrics.isEmpty())
                parts << u'"' + bar.lyrics + u'"';
            out << (parts.isEmpty() ? QStringLiteral("-") : parts.join(u' '));
        }
        return out.join(QStringLiteral(" | "));
    }

    // A point of the bar's box as the window has it: across at `x`, down at `y` (0 … 1).
    QPoint inBar(int bar, double x, double y)
    {
        const QRectF box = page().toWidget(page().page().barElement(bar)->geometry().rect);
        return page().mapTo(&window, QPointF(box.left() + box.width() * x, box.top() + box.height() * y).toPoint());
    }
    void clickWindow(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseMove(window.windowHandle(), at);
        settle();
        QTest::mouseClick(window.windowHandle(), button, {}, at);
        settle();
    }
    // Low in the bar, below its chord row: where a right click opens the bar's own menu.
    void rightClickBar(int bar) { clickWindow(inBar(bar, 0.5, 0.92), Qt::RightButton); }
    void barMenu(int bar, const QString& row)
    {
        rightClickBar(bar);
        chooseRow(row);
    }
    // The bar right-clicked and its menu left: the bar stays selected.
    void selectBar(int bar)
    {
        rightClickBar(bar);
        key(Qt::Key_Escape);
    }
    // The N.C. row of the song tool bar's notes flyout, then a click on the bar.
    void noChordTool(int bar)
    {
        StBtn* notes = view->songToolbar()->button(StTool::noten);
        ASSERT_NE(notes, nullptr);
        QTest::mouseClick(notes, Qt::LeftButton, {}, notes->rect().center());
        settle();
        chooseRow(QStringLiteral("N.C. (no chord)"));
        clickWindow(inBar(bar, 0.5, 0.5));
    }
    // Note-edit mode, its cursor at the start of the first bar, and the right arrow to the bar's start.
    void compassTo(int bar)
    {
        key(Qt::Key_K);
        key(Qt::Key_Return);
        for (int i = 0; i < 64 && page().state().noteEntry().compassCursor &&
                        page().state().noteEntry().compassCursor->bar < bar;
             ++i)
            key(Qt::Key_Right);
        const std::optional<CompassCursor> cursor = page().state().noteEntry().compassCursor;
        ASSERT_TRUE(cursor && cursor->bar == bar && cursor->beat == 0.0) << "the cursor at the bar's start";
    }
    // A key of the MIDI keyboard in step time.
    void midiKey(int key)
    {
        midi->setMode(MidiInputMode::stepTime);
        settle();
        ASSERT_TRUE(midi->onStepNote) << "the sheet takes the keyboard";
        midi->onStepNote(key);
        settle();
    }
    void undo() { shortcut(Qt::Key_Z, Qt::ControlModifier); }
    size_t undoSteps() { return page().state().history().undoStack().size(); }
};

struct Step {
    const char* what;
    std::function<void(HiddenBarRig&)> act;
    QString bars;
};

struct Sequence {
    const char* name;
    const char* hiddenBar;
    QString opened;
    std::vector<Step> steps;
};
void PrintTo(const Sequence& s, std::ostream* os) { *os << s.name; }

const QString kAsOpened = QStringLiteral(R"(C | G7 | hidden | F | "la")");

Step copyG7()
{
    return {"Copy bar on G7", [](HiddenBarRig& r) { r.barMenu(1, QStringLiteral("Copy bar")); }, kAsOpened};
}
Step undoTo(const QString& bars) { return {"Ctrl+Z", [](HiddenBarRig& r) { r.undo(); }, bars}; }

class HiddenBarContentFlow : public ::testing::TestWithParam<Sequence>, public HiddenBarRig {
protected:
    static void SetUpTestSuite() { loadBundledFonts(); }
};

class HiddenMultiRestFlow : public ::testing::Test, public HiddenBarRig {
protected:
    static void SetUpTestSuite() { loadBundledFonts(); }
};

}  // namespace

// Hidden, the head of a multi-bar rest would take the rest off the sheet while its other bars still
// play: the bar menu's hide entry, which counts the rest's bars, is refused with the reason, as for a
// bar with chords or notes.
TEST_F(HiddenMultiRestFlow, AMultiBarRestStaysShown)
{
    open(R"({"formatVersion":1,"song":{"title":"Rest","barsPerLine":4,"bars":[)"
         R"({"chordBars":[{"startBeat":0.0,"lengthBeats":4.0,"chord":"C"}]},)"
         R"({"chordBars":[{"startBeat":0.0,"lengthBeats":4.0,"chord":"G7"}]},)"
         R"({"multiRestCount":3},{},{},)"
         R"({"chordBars":[{"startBeat":0.0,"lengthBeats":4.0,"chord":"F"}]},{},{}]}})");
    const QString asOpened = QStringLiteral("C | G7 | rest 3 | - | -");
    ASSERT_EQ(bars(), asOpened);
    const size_t steps = undoSteps();

    rightClickBar(2);
    EXPECT_EQ(chooseRowAndRead(QStringLiteral("Hide 3 bars")),
              QStringLiteral("Only empty bars can be hidden (bars with content stay visible)."));
    EXPECT_EQ(bars(), asOpened);
    EXPECT_EQ(undoSteps(), steps);
}

TEST_P(HiddenBarContentFlow, AHiddenBarThatTakesContentShowsItself)
{
    const Sequence& c = GetParam();
    open(songFile(c.hiddenBar));
    EXPECT_EQ(bars(), c.opened) << "as opened";
    for (const Step& step : c.steps) {
        SCOPED_TRACE(step.what);
        step.act(*this);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(bars(), step.bars);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, HiddenBarContentFlow,
    ::testing::Values(
        Sequence{"PastedWithTheKeys",
                 kHiddenBlank,
                 kAsOpened,
                 {copyG7(),
                  {"the hidden bar right-clicked, its menu left", [](HiddenBarRig& r) { r.selectBar(2); }, kAsOpened},
                  {"Ctrl+V", [](HiddenBarRig& r) { r.shortcut(Qt::Key_V, Qt::ControlModifier); },
                   QStringLiteral(R"(C | G7 | G7 | F | "la")")},
                  undoTo(kAsOpened)}},
        Sequence{"OverwrittenFromItsMenu",
                 kHiddenBlank,
                 kAsOpened,
                 {copyG7(),
                  {"Overwrite bar with copy on the hidden bar",
                   [](HiddenBarRig& r) { r.barMenu(2, QStringLiteral("Overwrite bar with copy")); },
                   QStringLiteral(R"(C | G7 | G7 | F | "la")")},
                  undoTo(kAsOpened)}},
        Sequence{"RepeatFromItsMenu",
                 kHiddenBlank,
                 kAsOpened,
                 {{"Repeat previous bar (%) on the hidden bar",
                   [](HiddenBarRig& r) { r.barMenu(2, QStringLiteral("Repeat previous bar (%)")); },
                   QStringLiteral(R"(C | G7 | % | F | "la")")},
                  undoTo(kAsOpened)}},
        Sequence{"LyricsAlonePasted",
                 kHiddenBlank,
                 kAsOpened,
                 {{"Copy bar on the lyrics", [](HiddenBarRig& r) { r.barMenu(4, QStringLiteral("Copy bar")); },
                   kAsOpened},
                  {"Overwrite bar with copy on the hidden bar",
                   [](HiddenBarRig& r) { r.barMenu(2, QStringLiteral("Overwrite bar with copy")); },
                   QStringLiteral(R"(C | G7 | hidden "la" | F | "la")")}}},
        Sequence{"NoChordTool",
                 kHiddenBlank,
                 kAsOpened,
                 {{"the N.C. tool on the hidden bar", [](HiddenBarRig& r) { r.noChordTool(2); },
                   QStringLiteral(R"(C | G7 | N.C. | F | "la")")},
                  undoTo(kAsOpened)}},
        Sequence{"CompassKeys",
                 kHiddenBlank,
                 kAsOpened,
                 {{"K, Enter and the right arrow to the hidden bar", [](HiddenBarRig& r) { r.compassTo(2); },
                   kAsOpened},
                  // The cursor's line is the middle one, B.
                  {"Enter", [](HiddenBarRig& r) { r.key(Qt::Key_Return); },
                   QStringLiteral(R"(C | G7 | 71 | F | "la")")},
                  undoTo(kAsOpened)}},
        Sequence{"MidiStepTime",
                 kHiddenBlank,
                 kAsOpened,
                 {{"the hidden bar right-clicked, its menu left", [](HiddenBarRig& r) { r.selectBar(2); }, kAsOpened},
                  {"C on the keyboard", [](HiddenBarRig& r) { r.midiKey(60); },
                   QStringLiteral(R"(C | G7 | 60 | F | "la")")},
                  {"E on the keyboard", [](HiddenBarRig& r) { r.midiKey(64); },
                   QStringLiteral(R"(C | G7 | 60 64 | F | "la")")},
                  undoTo(QStringLiteral(R"(C | G7 | 60 | F | "la")")),
                  undoTo(kAsOpened)}},
        Sequence{"SongFile", kHiddenHoldingAm, QStringLiteral(R"(C | G7 | Am 69 | F | "la")"), {}}),
    [](const ::testing::TestParamInfo<Sequence>& info) { return std::string(info.param.name); });

}  // namespace hidden_bar_content_flow_test
