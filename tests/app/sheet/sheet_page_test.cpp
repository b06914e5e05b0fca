#include "sheet_page_rig.h"

#include "base/fake_scheduler.h"
#include "base/status_overlay_controller.h"
#include "settings/app_settings_controller.h"
#include "shell/dokument_tab.h"
#include "shell/fake_document_ports.h"
#include "support/bundled_fonts.h"
#include "support/qstring_printer.h"
#include "sheet/layout/chord_row.h"
#include "sheet/paint/bar_element.h"
#include "sheet/paint/line_element.h"
#include "shell/print_mode_controller.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace sheet_page_test {

using namespace std::chrono_literals;

namespace {

// One tab's sheet page alone, placed as the workspace places it.
class SheetPageTest : public ::testing::Test, protected SheetPageRig {
protected:
    static void SetUpTestSuite() { loadBundledFonts(); }

    // A point of the bar below its chord row, where a press starts no chord gesture.
    QPointF belowChordsOf(int bar) const
    {
        const QRectF r = page->layout().bar(bar)->rect;
        return QPointF(r.center().x(), r.bottom() - 4.0);
    }

    void setChord(int bar, const QString& chord)
    {
        const BarPtr old = page->state().song().bars[size_t(bar)];
        page->state().updateBar(
            bar, old->copyShared({.chordBars = std::vector<ChordBar>{
                                      ChordBar{.startBeat = 0.0, .lengthBeats = 4.0, .chord = chord}}}));
    }
};

TEST_F(SheetPageTest, ShowsTheStateSongAndHitTestsReadItsLayout)
{
    EXPECT_EQ(page->layout().barCount(), 12);
    EXPECT_EQ(page->layout().lineCount(), 3);
    EXPECT_EQ(tab->lineCount.get(), 3);
    // The workspace learns the laid-out height: a page shorter than 13 lines is 13 empty line
    // places high on screen.
    EXPECT_EQ(tab->sheetHeight.get(), page->layout().heightPx());
    EXPECT_GT(tab->sheetHeight.get(), page->layout().line(2).rect().bottom());
    ASSERT_NE(page->state().geometry(), nullptr);
    for (int bar : {0, 5, 11})
        EXPECT_EQ(page->state().barIdxAt(centreOf(bar)), bar);
}

TEST_F(SheetPageTest, ALongSongReportsTheHeightItIsLaidOutTo)
{
    // 2,000 empty bars, four a line: the page the workspace scrolls ends with the last line, far
    // short of 500 lines at the 333 px the workspace guessed without it.
    Song song;
    for (int i = 0; i < 2000; ++i)
        song.bars.push_back(std::make_shared<const Bar>());
    song.barsPerLine = 4;
    state().replaceSong(song, std::nullopt);
    ASSERT_EQ(page->layout().lineCount(), 500);
    const double lastLine = page->layout().line(499).rect().bottom();
    EXPECT_GE(tab->sheetHeight.get(), lastLine);
    EXPECT_LE(tab->sheetHeight.get(), lastLine + 160.0);
    EXPECT_LT(tab->sheetHeight.get(), 0.8 * (500 * 333.0 + 80.0));
}

// The print preview shows the print look chosen in the settings: its bars set their chords in that
// look's face, the formal look's engraved one or the handwritten look's script.
TEST_F(SheetPageTest, ThePrintPreviewShowsTheChosenLook)
{
    setChord(0, QStringLiteral("Cmaj7"));
    const struct {
        PrintModeVariant look;
        const char* face;
    } looks[] = {{PrintModeVariant::formal, "Norfolk PlainChords Std"},
                 {PrintModeVariant::handwritten, "PetalumaScript"},
                 {PrintModeVariant::formal, "Norfolk PlainChords Std"}};
    for (const auto& [look, face] : looks) {
        SCOPED_TRACE(face);
        tab->printModeController.setVariant(look);
        clock.flush();
        EXPECT_EQ(page->layout().printVariant(), look);
        const BarElement* bar = page->page().line(0)->bars()[0].get();
        ASSERT_TRUE(bar && (bar->chart() || bar->chordRow()));
        if (bar->chart())
            EXPECT_EQ(bar->chart()->family, QString::fromLatin1(face));
        else
            EXPECT_EQ(printChordFamily(bar->chordRow()->variant), QString::fromLatin1(face));
    }
}

TEST_F(SheetPageTest, DraggingWithTheMouseSelectsBarsAndTheBarsShowIt)
{
    QTest::mousePress(page.get(), Qt::LeftButton, {}, widgetAt(belowChordsOf(1)));
    QTest::mouseMove(page.get(), widgetAt(belowChordsOf(1)) + QPoint(10, 0));
    QTest::mouseMove(page.get(), widgetAt(belowChordsOf(6)));
    QTest::mouseRelease(page.get(), Qt::LeftButton, {}, widgetAt(belowChordsOf(6)));
    EXPECT_EQ(page->state().selection().selectedBars, (std::set<int>{1, 2, 3, 4, 5, 6}));
    for (int bar = 0; bar < 8; ++bar)
        EXPECT_EQ(page->page().barElement(bar)->key().felder.selected, bar >= 1 && bar <= 6) << bar;
    // A click on empty paper clears them again.
    QTest::mouseClick(page.get(), Qt::LeftButton, {}, widgetAt(QPointF(600.0, 1200.0)));
    EXPECT_TRUE(page->state().selection().selectedBars.empty());
}

// While Control and Shift are held, a click anywhere on a bar selects bars: over a chord it opens no
// editor, over a staff it places no note.
TEST_F(SheetPageTest, ControlShiftClicksSelectBarsOnChordRowsAndStaves)
{
    setChord(1, QStringLiteral("C"));
    setChord(4, QStringLiteral("G"));
    const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::ShiftModifier;
    QTest::keyPress(page.get(), Qt::Key_Control, Qt::ControlModifier);
    QTest::keyPress(page.get(), Qt::Key_Shift, both);
    ASSERT_TRUE(page->state().pointer().barClickModifiersHeld.get());
    const SongPtr before = page->state().songPtr();
    QTest::mouseClick(page.get(), Qt::LeftButton, both, widgetAt(page->layout().bar(1)->chordRow.center()));
    EXPECT_EQ(page->state().selection().selectedBars, (std::set<int>{1}));
    QTest::mouseClick(page.get(), Qt::LeftButton, both, widgetAt(page->layout().bar(4)->staff.center()));
    EXPECT_EQ(page->state().selection().selectedBars, (std::set<int>{1, 2, 3, 4}));
    EXPECT_TRUE(page->state().selection().selectedChords.empty());
    EXPECT_EQ(page->state().songPtr(), before);
    QTest::keyRelease(page.get(), Qt::Key_Shift, Qt::ControlModifier);
    QTest::keyRelease(page.get(), Qt::Key_Control, Qt::NoModifier);
    EXPECT_FALSE(page->state().pointer().barClickModifiersHeld.get());
}

// The engine plays what the page shows, from where the dragged bars start, and loops over them.
TEST(SheetPageEngine, DraggedBarsSetTheStartAndTheLoopAndEveryBuildHandsOverTheSong)
{
    loadBundledFonts();
    SheetPageRig rig(SheetPageRigOptions{.withEngine = true});
    ASSERT_TRUE(rig.engine.song());
    EXPECT_EQ(rig.engine.song()->bars.size(), rig.state().song().bars.size());
    const auto below = [&](int bar) {
        const QRectF r = rig.page->layout().bar(bar)->rect;
        return QPointF(r.center().x(), r.bottom() - 4.0).toPoint();
    };
    QTest::mousePress(rig.page.get(), Qt::LeftButton, {}, below(2));
    QTest::mouseMove(rig.page.get(), below(2) + QPoint(10, 0));
    QTest::mouseMove(rig.page.get(), below(3));
    QTest::mouseRelease(rig.page.get(), Qt::LeftButton, {}, below(3));
    ASSERT_EQ(rig.state().selection().selectedBars, (std::set<int>{2, 3}));
    // Bars of four beats: bar 2 starts at beat 8, bar 4 at 16.
    EXPECT_EQ(rig.engine.loopStart, 8.0);
    EXPECT_EQ(rig.engine.loopEnd, 16.0);
    EXPECT_EQ(rig.engine.startBeat, 8.0);
}

// In mode B the engine plays a note without a pitch at the root of its chord, as the sheet shows it,
// after every edit; no other view hands it the stored song instead.
TEST(SheetPageEngine, ANoteWithoutPitchPlaysTheRootOfItsChord)
{
    loadBundledFonts();
    SheetPageRig rig(SheetPageRigOptions{.modus = SongModus::modeB, .withEngine = true});
    const BarPtr bar = rig.state().song().bars[1];
    rig.state().updateBar(1, bar->copyShared({.chordBars = std::vector<ChordBar>{{.lengthBeats = 4, .chord = "E"}},
                                              .notes = std::vector<Note>{{.startBeat = 0, .lengthBeats = 4}}}));
    ASSERT_TRUE(rig.engine.song());
    ASSERT_EQ(rig.engine.song()->bars[1]->notes.size(), 1u);
    EXPECT_EQ(rig.engine.song()->bars[1]->notes[0].pitchMidi, 64) << "E";
    EXPECT_FALSE(rig.state().song().bars[1]->notes[0].pitchMidi) << "the song keeps the note as it was";
}

// The chord-notes look draws the chords' notes where the melody stands; the melody still sounds.
TEST(SheetPageEngine, TheMelodySoundsWhileTheChordNotesLookHidesIt)
{
    loadBundledFonts();
    SheetPageRig rig(SheetPageRigOptions{.modus = SongModus::modeB, .withEngine = true});
    const BarPtr bar = rig.state().song().bars[1];
    rig.state().updateBar(1, bar->copyShared({.chordBars = std::vector<ChordBar>{{.lengthBeats = 4, .chord = "C"}},
                                              .notes = std::vector<Note>{{.startBeat = 0, .lengthBeats = 4,
                                                                          .pitchMidi = 67}}}));
    rig.tab->chordNotesMode.set(true);
    rig.clock.flush();
    QApplication::processEvents();
    ASSERT_TRUE(rig.engine.song());
    ASSERT_EQ(rig.engine.song()->bars[1]->notes.size(), 1u);
    EXPECT_EQ(rig.engine.song()->bars[1]->notes[0].pitchMidi, 67) << "G";
}

// At half size, a click lands on the bar drawn under it.
TEST_F(SheetPageTest, PointerPositionsFollowTheZoom)
{
    place(0.5);
    const QPoint p = widgetAt(belowChordsOf(6));
    EXPECT_EQ(p, (belowChordsOf(6) * 0.5).toPoint());
    QTest::mousePress(page.get(), Qt::LeftButton, {}, p);
    QTest::mouseMove(page.get(), p + QPoint(10, 0));
    QTest::mouseRelease(page.get(), Qt::LeftButton, {}, p + QPoint(10, 0));
    EXPECT_EQ(page->state().selection().selectedBars, (std::set<int>{6}));
}

// A chord typed into one bar builds that bar alone; the bars of its line that moved are repainted,
// nothing outside the line. Another chord in its place repaints that bar's column only.
TEST_F(SheetPageTest, AnEditRepaintsOnlyTheBarThatChanged)
{
    const auto within = [this](const QRectF& box) {
        EXPECT_FALSE(page->page().changedAll());
        ASSERT_FALSE(page->page().changedAreas().empty());
        for (const QRectF& r : page->page().changedAreas()) {
            EXPECT_GE(r.left(), box.left());
            EXPECT_LE(r.right(), box.right());
            EXPECT_GE(r.top(), box.top());
            EXPECT_LE(r.bottom(), box.bottom());
        }
    };
    setChord(5, QStringLiteral("Dm7"));
    EXPECT_EQ(page->lastBuilt(), 1);
    within(QRectF(0.0, page->layout().line(1).top, 1300.0, page->layout().line(1).rect().height()));

    setChord(5, QStringLiteral("Am7"));
    EXPECT_EQ(page->lastBuilt(), 1);
    const QRectF bar = page->layout().bar(5)->rect;
    const QRectF line = page->layout().line(1).rect();
    within(QRectF(bar.left() - 12.0, line.top(), bar.width() + 24.0, line.height()));
    EXPECT_EQ(page->page().barElement(5)->key().felder.bar->chordBars.front().chord, QStringLiteral("Am7"));
    // Undo through the key table: Control+Z.
    QTest::keyClick(page.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(page->page().barElement(5)->key().felder.bar->chordBars.front().chord, QStringLiteral("Dm7"));
}

// The window's questions reach the page's state: a copy is the song on the sheet, a dirty tab asks
// through the document questions before it closes, a clean one closes at once.
TEST_F(SheetPageTest, AnswersTheWindowsQuestions)
{
    setChord(0, QStringLiteral("C"));
    const auto copy = tab->tabAktionBus.kopieAnfragen();
    ASSERT_TRUE(copy.isComplete());
    ASSERT_TRUE(*copy.value());
    EXPECT_EQ((*copy.value())->bars[0]->chordBars.front().chord, QStringLiteral("C"));

    ASSERT_TRUE(tab->songInfoBus.dirty());
    const auto close = tab->tabAktionBus.schliessenAnfragen();
    clock.flush();  // the question comes after the frame that brought the tab to the front
    EXPECT_FALSE(close.isComplete());
    ASSERT_EQ(questions.opened, QStringList{QStringLiteral("quit")});
    questions.quit.complete(QuitChoice::cancel);
    ASSERT_TRUE(close.isComplete());
    EXPECT_FALSE(*close.value());

    QTest::keyClick(page.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(tab->songInfoBus.dirty());
    const auto again = tab->tabAktionBus.schliessenAnfragen();
    ASSERT_TRUE(again.isComplete());
    EXPECT_TRUE(*again.value());
}

// ">" and "<" move the bar marking where playback starts; the sheet's view scrolls over 150 ms
// until the bar is in view, its bottom edge moving forward, its top edge moving back.
TEST_F(SheetPageTest, TheStartBarKeysMoveTheMarkingAndBringItsBarIntoView)
{
    QScrollArea area;
    area.resize(1400, 300);
    area.setWidget(page.get());
    const struct GiveBack {
        QScrollArea& area;
        ~GiveBack() { area.takeWidget(); }
    } giveBack{area};
    area.show();
    QScrollBar* scroll = area.verticalScrollBar();
    ASSERT_EQ(scroll->value(), 0);
    const int viewHeight = area.viewport()->height();

    const auto type = [this](const QString& text, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent e(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(page.get(), &e);
        EXPECT_TRUE(e.isAccepted()) << text.toStdString();
    };
    // Nothing selected: the first ">" marks bar 0; eight more reach bar 8, the first of line 3.
    for (int i = 0; i < 9; ++i)
        type(QStringLiteral(">"), Qt::Key_Greater);
    EXPECT_EQ(page->state().selection().selectedBars, (std::set<int>{8}));
    EXPECT_EQ(page->state().aktuellerTaktIndex(), 8);
    const QRectF bar8 = page->layout().bar(8)->rect;
    ASSERT_GT(bar8.bottom(), viewHeight) << "the fixture needs bar 8 below the view";
    const int down = int(std::ceil(bar8.bottom() - viewHeight));
    clock.advance(75ms);
    EXPECT_GT(scroll->value(), 0);
    EXPECT_LT(scroll->value(), down);
    clock.advance(75ms);
    EXPECT_EQ(scroll->value(), down);

    // Alt+< extends the marking back to bar 0, above the view now: its top edge comes in.
    const double top0 = page->layout().bar(0)->rect.top();
    ASSERT_LT(top0, down);
    for (int i = 0; i < 8; ++i)
        type(QStringLiteral("<"), Qt::Key_Less, Qt::AltModifier);
    EXPECT_EQ(page->state().selection().selectedBars, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    clock.advance(150ms);
    EXPECT_EQ(scroll->value(), int(std::floor(top0)));
}

}  // namespace

}  // namespace sheet_page_test
