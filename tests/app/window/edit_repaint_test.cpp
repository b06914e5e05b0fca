#include "main_window_rig.h"

#include "app/sheet/chord_row_input.h"
#include "app/sheet/sheet_page.h"
#include "app/window/dokument_tab_leiste.h"
#include "app/window/workspace.h"
#include "base/text_metrics.h"
#include "model/bar.h"
#include "model/marker_kind.h"
#include "model/note.h"
#include "model/song.h"
#include "sheet/input/form_canvas.h"
#include "sheet/layout/sheet_layout.h"
#include "sheet/paint/bar_element.h"
#include "sheet/paint/ink_extent.h"
#include "sheet/paint/marker_glyphs.h"
#include "sheet/state/sheet_selection.h"
#include "support/bundled_fonts.h"

#include <QByteArray>
#include <QFile>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace edit_repaint_test {

namespace {

// Every paint event of the window's widgets, in window coordinates.
class PaintLog : public QObject {
public:
    explicit PaintLog(QWidget& window) : window_(window) { qApp->installEventFilter(this); }
    ~PaintLog() override { qApp->removeEventFilter(this); }

    struct Paint {
        QWidget* widget;
        QRegion region;
    };
    const std::vector<Paint>& paints() const { return paints_; }
    void clear() { paints_.clear(); }
    QRegion all() const
    {
        QRegion r;
        for (const Paint& p : paints_)
            r += p.region;
        return r;
    }
    bool painted(const QWidget* w) const
    {
        for (const Paint& p : paints_)
            if (p.widget == w)
                return true;
        return false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->window() == &window_)
                paints_.push_back({w, static_cast<QPaintEvent*>(event)->region().translated(w->mapTo(&window_, QPoint()))});
        }
        return false;
    }

private:
    QWidget& window_;
    std::vector<Paint> paints_;
};

class EditRepaint : public ::testing::Test, protected MainWindowRig {
protected:
    static void SetUpTestSuite() { loadBundledFonts(); }

    SheetPage& page() { return *static_cast<SheetPage*>(activePage()); }
    // The bar's box with the room its barlines, hover frames and notes reach, in window pixels.
    QRect barArea(int bar)
    {
        const QRectF box = page().page().barElement(bar)->geometry().rect.adjusted(-12.0, -42.0, 12.0, 42.0);
        return page().toWidget(box).toAlignedRect().translated(page().mapTo(&window, QPoint()));
    }
    QLineEdit* editor() { return page().chordInput().editor(); }
    void type(const QString& chord)
    {
        ASSERT_TRUE(editor()->isVisible());
        QTest::keyClicks(editor(), chord);
        settle();
    }
    // Commits the open chord editor with Return; the log holds what the commit painted.
    void commit(PaintLog& log)
    {
        log.clear();
        QTest::keyClick(editor(), Qt::Key_Return);
        settle();
    }
};

TEST_F(EditRepaint, ACommittedChordRepaintsItsBarAndTheTabButtonOnlyWhenItsDotAppears)
{
    DokumentTabKnopf* tabButton = view->tabBar()->knopf(0);
    ASSERT_FALSE(tabButton->showsDot());
    PaintLog log(window);

    // A click on the empty chord row of bar 2 opens its editor; the chord committed changes the song.
    QTest::mouseClick(&page(), Qt::LeftButton, {},
                      page().toWidget(page().page().barElement(1)->chordRow()->rect).center().toPoint());
    settle();
    type(QStringLiteral("Fmaj7"));
    commit(log);
    ASSERT_EQ(page().state().song().bars[1]->chordBars.at(0).chord, QStringLiteral("Fmaj7"));
    EXPECT_TRUE(tabButton->showsDot());
    EXPECT_TRUE(log.painted(tabButton)) << "the unsaved dot appears";

    // Return on the selected chord opens its editor again; the second chord replaces the first.
    QTest::keyClick(&page(), Qt::Key_Return);
    settle();
    type(QStringLiteral("Bb7"));
    commit(log);
    ASSERT_EQ(page().state().song().bars[1]->chordBars.at(0).chord, QStringLiteral("Bb7"));
    EXPECT_EQ(QApplication::focusWidget(), &page()) << "the sheet has the keys again";
    EXPECT_FALSE(log.painted(tabButton)) << "the tab looks as before";
    ASSERT_FALSE(log.paints().empty());
    for (const PaintLog::Paint& p : log.paints())
        EXPECT_TRUE(p.widget == &page() || page().isAncestorOf(p.widget))
            << "painted outside the sheet: " << p.widget->metaObject()->className();
    EXPECT_TRUE(barArea(1).contains(log.all().boundingRect())) << "painted beyond the edited bar";
}

TEST_F(EditRepaint, AWheelNotchPaintsOnlyTheSheetItUncoversThoughTheTopGripLiesOverTheSheet)
{
    // The window has room to grow its top block: the grip's strip lies over the top of the sheet.
    ASSERT_TRUE(view->topGripStrip()->isVisible());
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("long.vrn"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"formatVersion":1,"song":{"title":"Long song","bars":[)");
        for (int i = 0; i < 80; ++i)
            file.write(i ? R"(,{"chordBars":[{"startBeat":0.0,"lengthBeats":4.0,"chord":"Am7"}]})"
                         : R"({"chordBars":[{"startBeat":0.0,"lengthBeats":4.0,"chord":"Am7"}]})");
        file.write("]}}");
    }
    state->aktiv().songIoBus.requestOpenPath(path);
    settle();
    ASSERT_EQ(page().state().song().bars.size(), 80u);
    QvWorkspace* workspace = view->activeWorkspace();
    ASSERT_GT(workspace->verticalScrollBar()->maximum(), 1000);
    const QRect shown(workspace->viewport()->mapTo(&window, QPoint()), workspace->viewport()->size());
    const int top = page().mapTo(&window, QPoint()).y();
    QApplication::processEvents();  // what the song's opening left to paint is painted first

    // One notch towards the user: three steps of 40 px. What was drawn moves up; only the 120 px it
    // uncovers at the bottom of the view are painted.
    PaintLog log(window);
    const QPointF at(shown.width() / 2.0, shown.height() / 2.0);
    QWheelEvent notch(at, workspace->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(workspace->viewport(), &notch);
    settle();
    EXPECT_EQ(page().mapTo(&window, QPoint()).y(), top - 120);
    QRegion sheet;
    for (const PaintLog::Paint& p : log.paints())
        if (p.widget == &page() || page().isAncestorOf(p.widget) || p.widget == workspace->scaledSheet())
            sheet += p.region;
    EXPECT_EQ(sheet.boundingRect(), QRect(shown.left(), shown.bottom() - 119, shown.width(), 120).intersected(
                                        page().rect().translated(page().mapTo(&window, QPoint()))));
}

// The line-break buttons move a bar with a segno from one line to the next and back, on a sheet of
// four lines whose breaks are the song's own (a coda over the second line and a fine over the third
// keep the lines' heights). Where the segno stood is painted again each time, its top above its
// line too, and the song keeps the breaks the buttons set.
TEST_F(EditRepaint, TheLineBreakButtonsRepaintTheSegnoWhereItStood)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("segno.vrn"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"formatVersion":1,"song":{"title":"Segno","barsPerLine":4,"bars":[)");
        for (int i = 0; i < 16; ++i) {
            QByteArray bar = R"({"chordBars":[{"startBeat":0.0,"lengthBeats":4.0,"chord":"Am7"}])";
            if (i == 3 || i == 7 || i == 11)
                bar += R"(,"breakAfter":true)";
            if (i == 4)
                bar += R"(,"codaMarker":true)";
            if (i == 7)
                bar += R"(,"segnoMarker":true)";
            if (i == 9)
                bar += R"(,"fineMarker":true)";
            file.write((i ? "," : "") + bar + "}");
        }
        file.write("]}}");
    }
    state->aktiv().songIoBus.requestOpenPath(path);
    settle();
    ASSERT_EQ(page().state().song().bars.size(), 16u);
    QApplication::processEvents();

    const auto breaks = [this] {
        std::vector<int> out;
        const Song& song = page().state().song();
        for (size_t i = 0; i < song.bars.size(); ++i)
            if (song.bars[i]->breakAfter)
                out.push_back(int(i));
        return out;
    };
    // The segno's ink as the sheet shows it now, in window pixels.
    const QFontTextMetrics metrics;
    const auto segnoInk = [&] {
        const SheetLayout& layout = page().page().layout();
        for (int l = 0; l < layout.lineCount(); ++l)
            for (const marker_glyphs::Placed& mark : marker_glyphs::flagGlyphs(layout, layout.line(l), metrics))
                if (mark.kind == MarkerKind::segno)
                    return page()
                        .toWidget(InkExtent::of([&](QPainter& p) { marker_glyphs::paintFlag(p, mark, false); }))
                        .toAlignedRect()
                        .translated(page().mapTo(&window, QPoint()));
        return QRect();
    };
    const auto click = [this](int line, bool pushDown) {
        const SheetLayout& layout = page().page().layout();
        for (const FormCanvas::LineBreakButtons& b : page().form().lineBreakButtons(layout.line(line).rect()))
            if (b.line == line)
                QTest::mouseClick(&page(), Qt::LeftButton, {},
                                  page().toWidget(pushDown ? b.pushDown : b.pullUp).center().toPoint());
        settle();
    };
    struct Step {
        const char* name;
        bool pushDown;
        std::vector<int> breaks;
    };
    // "−" under the second line sends its last bar, the segno's, to the third; "+" takes it back.
    for (const Step& step : {Step{"pushed down", true, {3, 6, 10, 14}}, Step{"pulled up", false, {3, 7, 11}}}) {
        SCOPED_TRACE(step.name);
        const QRect was = segnoInk();
        ASSERT_FALSE(was.isEmpty());
        PaintLog log(window);
        click(1, step.pushDown);
        EXPECT_EQ(breaks(), step.breaks);
        QRegion painted;
        for (const PaintLog::Paint& p : log.paints())
            if (p.widget == &page())
                painted += p.region;
        const QRegion unpainted = QRegion(was).subtracted(painted);
        EXPECT_TRUE(unpainted.isEmpty()) << "the old segno stays at " << unpainted.boundingRect().x() << ","
                                         << unpainted.boundingRect().y() << " "
                                         << unpainted.boundingRect().width() << "x"
                                         << unpainted.boundingRect().height();
        EXPECT_TRUE(QRegion(segnoInk()).subtracted(painted).isEmpty()) << "the segno is not drawn where it stands";
    }
}

// A note edit in note-edit mode: the keys that make it (on the first note of bar 2, selected as the
// compass starts) and the notes of bar 2 after it, as "start+length:pitch".
struct NoteKey {
    Qt::Key key;
    QString text;
};
struct NoteEdit {
    const char* name;
    std::vector<NoteKey> keys;
    QStringList edited;
};

void PrintTo(const NoteEdit& edit, std::ostream* os)
{
    *os << edit.name;
}

const NoteEdit kNoteEdits[] = {
    {"MovedUpTwice", {{Qt::Key_Up, {}}, {Qt::Key_Up, {}}}, {"0+1:76", "2+1:67"}},
    // Enter puts the selected note down, Enter again writes a note at the cursor after it.
    {"TypedWithEnter", {{Qt::Key_Return, {}}, {Qt::Key_Return, {}}}, {"0+1:72", "1+1:72", "2+1:67"}},
    {"DeletedWithBackspace", {{Qt::Key_Backspace, {}}}, {"2+1:67"}},
    {"Dotted", {{Qt::Key_Period, QStringLiteral(".")}}, {"0+1.5:72", "2+1:67"}},
    {"Sharpened", {{Qt::Key_NumberSign, QStringLiteral("#")}}, {"0+1:73", "2+1:67"}},
};

QStringList notesOf(const Bar& bar)
{
    QStringList out;
    for (const Note& n : bar.notes)
        out << QStringLiteral("%1+%2:%3").arg(n.startBeat).arg(n.lengthBeats).arg(n.pitchMidi ? *n.pitchMidi : -1);
    return out;
}

class NoteEditRepaint : public EditRepaint, public ::testing::WithParamInterface<NoteEdit> {
protected:
    // Four bars of 4/4 in mode B on one line; bar 2 holds a C at beat 1 and a G at beat 3.
    void openSong()
    {
        settings.setGlobalModus(SongModus::modeB);
        const QString path = folder.filePath(QStringLiteral("notes.vrn"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"formatVersion":1,"song":{"title":"Notes","modus":"modeB","barsPerLine":4,"bars":[)"
                   R"({"chordBars":[{"startBeat":0.0,"lengthBeats":4.0,"chord":"C"}]},)"
                   R"({"chordBars":[{"startBeat":0.0,"lengthBeats":4.0,"chord":"C"}],"notes":[)"
                   R"({"startBeat":0.0,"lengthBeats":1.0,"pitchMidi":72},{"startBeat":2.0,"lengthBeats":1.0,"pitchMidi":67}]},)"
                   R"({"chordBars":[{"startBeat":0.0,"lengthBeats":4.0,"chord":"F"}]},)"
                   R"({"chordBars":[{"startBeat":0.0,"lengthBeats":4.0,"chord":"G7"}]}]}})");
        file.close();
        state->aktiv().songIoBus.requestOpenPath(path);
        settle();
        ASSERT_EQ(page().state().song().bars.size(), 4u);
        page().setFocus();
        settle();
    }
    // A key as the keyboard sends it, its modifiers let go afterwards.
    void press(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
    {
        key(k, mods, text);
        for (const auto& [flag, modifier] : {std::pair{Qt::ShiftModifier, Qt::Key_Shift},
                                             std::pair{Qt::ControlModifier, Qt::Key_Control}})
            if (mods.testFlag(flag))
                QTest::sendKeyEvent(QTest::Release, window.windowHandle(), modifier, QString(), Qt::NoModifier);
        settle();
    }
    QStringList songNotes() { return notesOf(*page().state().song().bars[1]); }
    // The notes of the bar the sheet shows, not those of the song.
    QStringList shownNotes() { return notesOf(*page().page().barElement(1)->key().felder.bar); }
    // The box of bar 2, its chord row and its staff with the notes on it, in window pixels within the
    // sheet's view.
    QRect barBox()
    {
        const QRect area = page().toWidget(page().page().barElement(1)->geometry().rect).toAlignedRect();
        const QWidget* viewport = view->activeWorkspace()->viewport();
        return area.translated(page().mapTo(&window, QPoint()))
            .intersected(QRect(viewport->mapTo(&window, QPoint()), viewport->size()));
    }
    QRegion sheetPainted(const PaintLog& log)
    {
        QRegion r;
        for (const PaintLog::Paint& p : log.paints())
            if (p.widget == &page())
                r += p.region;
        return r;
    }

    QTemporaryDir folder;
};

TEST_P(NoteEditRepaint, UndoAndRedoRepaintTheBarWhereTheNoteWasAndWhereItIs)
{
    const NoteEdit& edit = GetParam();
    openSong();
    const QStringList original{"0+1:72", "2+1:67"};
    ASSERT_EQ(songNotes(), original);
    press(Qt::Key_K);
    ASSERT_EQ(page().state().selection().selectedNote, (NoteRef{1, 0})) << "the compass starts on the C";
    for (const NoteKey& k : edit.keys)
        press(k.key, Qt::NoModifier, k.text);
    ASSERT_EQ(songNotes(), edit.edited);
    ASSERT_EQ(shownNotes(), edit.edited);

    struct Step {
        const char* name;
        Qt::KeyboardModifiers mods;
        QStringList notes;
    };
    for (const Step& step : {Step{"undo", Qt::ControlModifier, original},
                             Step{"redo", Qt::ControlModifier | Qt::ShiftModifier, edit.edited}}) {
        SCOPED_TRACE(step.name);
        const QRect before = barBox();
        PaintLog log(window);
        press(Qt::Key_Z, step.mods);
        EXPECT_EQ(songNotes(), step.notes);
        EXPECT_EQ(shownNotes(), step.notes) << "the sheet shows the song's bar";
        const QRegion unpainted = QRegion(before.united(barBox())).subtracted(sheetPainted(log));
        EXPECT_TRUE(unpainted.isEmpty()) << "not painted again: " << unpainted.boundingRect().x() << ","
                                         << unpainted.boundingRect().y() << " "
                                         << unpainted.boundingRect().width() << "x"
                                         << unpainted.boundingRect().height();
    }
}

INSTANTIATE_TEST_SUITE_P(NoteEdits, NoteEditRepaint, ::testing::ValuesIn(kNoteEdits),
                         [](const ::testing::TestParamInfo<NoteEdit>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace edit_repaint_test
