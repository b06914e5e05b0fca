#include "main_window_rig.h"

#include "app/sheet/chord_row_input.h"
#include "app/sheet/sheet_page.h"
#include "app/toolbar/tb_controls.h"
#include "app/toolbar/top_toolbar.h"
#include "sheet/paint/bar_element.h"
#include "support/bundled_fonts.h"
#include "support/qstring_printer.h"

#include <QFile>
#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

// A song saved, its tab closed and the file opened again, through the real window: the chords, the
// notes, the zoom its sheet showed and the display mode come back. The song is checked after every
// step.
namespace save_reopen_flow_test {

namespace {

struct Flow : MainWindowRig {
    Flow() : MainWindowRig(AppLanguage::de) {}

    SheetPage& page() { return *static_cast<SheetPage*>(activePage()); }
    DokumentTab& tab() { return state->aktiv(); }

    // The chords and the pitches of the first two bars: "Am7 [64 67] | Dm7 []".
    QString songNow()
    {
        QStringList bars;
        for (int b = 0; b < 2; ++b) {
            const Bar& bar = *page().state().song().bars[std::size_t(b)];
            QStringList chords;
            for (const ChordBar& c : bar.chordBars)
                chords << c.chord;
            QStringList pitches;
            for (const Note& n : bar.notes)
                pitches << (n.pitchMidi ? QString::number(*n.pitchMidi) : QStringLiteral("-"));
            bars << QStringLiteral("%1 [%2]").arg(chords.join(u' '), pitches.join(u' '));
        }
        return bars.join(QStringLiteral(" | "));
    }
    SongModus displayMode() const { return settings.settings().globalModus; }

    void click(QWidget* w, QPoint at)
    {
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
        settle();
    }
    void clickModeButton()
    {
        QWidget* modus = view->topToolbar()->control(QStringLiteral("modus"));
        ASSERT_NE(modus, nullptr);
        click(modus, modus->rect().center());
    }
    void typeChord(int bar, const QString& chord)
    {
        click(&page(), page().toWidget(page().page().barElement(bar)->chordRow()->rect).center().toPoint());
        QLineEdit* editor = page().chordInput().editor();
        ASSERT_TRUE(editor->isVisible());
        QTest::keyClicks(editor, chord);
        key(Qt::Key_Return);
    }
    // File > Open (Ctrl+O) and the file chosen in the dialog.
    void open(const QString& path)
    {
        key(Qt::Key_O, Qt::ControlModifier);
        files.openAnswer.complete(path);
        settle();
    }
};

// Two bars: Am7 over E and G in the first, the second empty.
const char* kSong = R"({"formatVersion":1,"song":{"title":"Reopened","bars":[)"
                    R"({"chordBars":[{"startBeat":0.0,"lengthBeats":4.0,"chord":"Am7"}],)"
                    R"("notes":[{"startBeat":0.0,"lengthBeats":2.0,"pitchMidi":64},)"
                    R"({"startBeat":2.0,"lengthBeats":2.0,"pitchMidi":67}]},{},{},{}]}})";

} // namespace

// The sheet at page width, another tab zoomed out meanwhile: the file keeps page width, not the zoom
// of the tab last zoomed.
TEST(SaveReopenFlow, ChordsNotesZoomAndDisplayModeComeBackFromTheFile)
{
    loadBundledFonts();
    Flow f;
    const QString path = f.docs.filePath(QStringLiteral("reopened.vrn"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kSong);
    }
    f.open(path);
    ASSERT_EQ(f.songNow(), QStringLiteral("Am7 [64 67] |  []"));
    f.typeChord(1, QStringLiteral("Dm7"));
    EXPECT_EQ(f.songNow(), QStringLiteral("Am7 [64 67] | Dm7 []"));
    f.clickModeButton();
    ASSERT_EQ(f.displayMode(), SongModus::modeB);
    EXPECT_EQ(f.songNow(), QStringLiteral("Am7 [64 67] | Dm7 []"));
    DokumentTab* song = &f.tab();
    ASSERT_TRUE(song->zoomController.fitMode());
    const double pageWidth = song->zoomController.zoom();

    // A new song in a second tab, zoomed out there; then back to the first, at page width.
    f.key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_NE(&f.tab(), song);
    for (int i = 0; i < 6; ++i)
        f.key(Qt::Key_Minus, Qt::ControlModifier);
    ASSERT_FALSE(f.tab().zoomController.fitMode());
    ASSERT_LT(f.tab().zoomController.zoom(), pageWidth - 0.1);
    f.key(Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(&f.tab(), song);
    EXPECT_TRUE(song->zoomController.fitMode());
    EXPECT_DOUBLE_EQ(song->zoomController.zoom(), pageWidth);

    // Saved under its own name, and closed.
    f.key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(song->songInfoBus.dirty());
    EXPECT_EQ(f.songNow(), QStringLiteral("Am7 [64 67] | Dm7 []"));
    f.key(Qt::Key_W, Qt::ControlModifier);
    ASSERT_EQ(f.state->tabs().size(), 1u);
    ASSERT_NE(&f.tab(), song);
    EXPECT_EQ(f.songNow(), QStringLiteral(" [] |  []"));

    // Mode A for the empty song, then the file again: it brings its own mode and zoom.
    f.clickModeButton();
    ASSERT_EQ(f.displayMode(), SongModus::modeA);
    f.open(path);
    EXPECT_EQ(f.songNow(), QStringLiteral("Am7 [64 67] | Dm7 []"));
    EXPECT_EQ(f.displayMode(), SongModus::modeB);
    EXPECT_TRUE(f.tab().zoomController.fitMode());
    EXPECT_DOUBLE_EQ(f.tab().zoomController.zoom(), pageWidth);
}

} // namespace save_reopen_flow_test
