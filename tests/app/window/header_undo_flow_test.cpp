/*
 * Runs one table of header fields through a single test, once for the screen and once for print.
 * Each table entry brings its own edit, made with mouse and keys in the dialog, and its own reader
 * of the song, so the loop needs no knowledge of the field. Two things are compared after every
 * step: the value read from the song, and the heading's pixels before and after a forced repaint.
 * All fields share one window and one song, and each round ends redone, so a later field starts
 * from the edits of the earlier ones.
 */
#include "real_dialogs_rig.h"

#include "app/dialogs/header_settings_dialog_view.h"
#include "sheet/layout/sheet_layout.h"
#include "support/qstring_printer.h"

#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QRect>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <string>

// Each field of the song header changed in its dialog, then undone and redone with the keys: after
// every step the song holds what the step gives, and the sheet's heading shows it, on screen and in
// print (where the tempo, style, key and time signature stand beside the title), as a heading painted
// anew shows it. Checked on what the real window shows.
namespace header_undo_flow_test {

namespace {

// Bar 0 needs its chord because the transposition entry reads it. The stored texts and tempo
// differ from those typed later, such as 120 against 96, so every edit is a real change.
const QByteArray kSong =
    R"({"formatVersion":1,"song":{"title":"Blue Song","composer":"A. Writer","tempoBpm":120,"playStyle":"Swing",)"
    R"("keySigFlats":1,"keyName":"F-Dur","barsPerLine":4,"bars":[)"
    R"({"chordBars":[{"startBeat":0,"lengthBeats":4,"chord":"F"}]},{"chordBars":[{"startBeat":0,"lengthBeats":4,"chord":"C7"}]},)"
    R"({"chordBars":[{"startBeat":0,"lengthBeats":4,"chord":"F"}]},{}]}})";

// The value read must differ once the change has run; the test stops at a field where it doesn't,
// since undo would then prove nothing.
struct Field {
    const char* name;
    std::function<void(HeaderSettingsPanel&)> change;
    std::function<std::string(const Song&)> value;
};

// Selecting everything first makes the typed text replace the old one; otherwise 96 would be typed
// into the existing 120.
void typeInto(QLineEdit* field, const QString& text)
{
    QTest::mouseClick(field, Qt::LeftButton);
    field->selectAll();
    QTest::keyClicks(field, text);
}

void tap(QWidget* w, QPoint at) { QTest::mouseClick(w, Qt::LeftButton, {}, at); }

const Field kFields[] = {
    {"title", [](HeaderSettingsPanel& p) { typeInto(p.titleField(), QStringLiteral("Blue Song Again")); },
     [](const Song& s) { return s.title.toStdString(); }},
    {"composer", [](HeaderSettingsPanel& p) { typeInto(p.composerField(), QStringLiteral("B. Writer")); },
     [](const Song& s) { return s.composer.toStdString(); }},
    {"tempo", [](HeaderSettingsPanel& p) { typeInto(p.tempoField(), QStringLiteral("96")); },
     [](const Song& s) { return std::to_string(s.tempoBpm); }},
    {"style", [](HeaderSettingsPanel& p) { typeInto(p.styleField(), QStringLiteral("Bossa Nova")); },
     [](const Song& s) { return s.playStyle.toStdString(); }},
    {"key", [](HeaderSettingsPanel& p) {
         // Three quarters across lands in the toggle's right half: on one 80 wide and 20 high, at
         // (60, 10).
         QWidget* toggle = p.modeToggle();
         tap(toggle, QPoint(toggle->width() * 3 / 4, toggle->height() / 2));
     },
     [](const Song& s) { return s.keyName.toStdString(); }},
    {"time signature", [](HeaderSettingsPanel& p) { tap(p.numerator()->upArrow(), p.numerator()->upArrow()->rect().center()); },
     [](const Song& s) { return std::to_string(s.timeSigNumerator) + "/" + std::to_string(s.timeSigDenominator); }},
    {"transposition",
     [](HeaderSettingsPanel& p) { tap(p.transposition()->upArrow(), p.transposition()->upArrow()->rect().center()); },
     [](const Song& s) { return s.keyName.toStdString() + " " + s.bars[0]->chordBars[0].chord.toStdString(); }},
};

class HeaderUndoFlow : public RealDialogsWindow, public ::testing::WithParamInterface<bool> {
protected:
    // A failed ASSERT leaves only this function, so the caller has to wrap the call to stop as
    // well.
    void openSong()
    {
        const QString path = folder.filePath(QStringLiteral("Blue Song.vrn"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kSong);
        // Closing writes out the buffered bytes before the program reads the file.
        file.close();
        key(Qt::Key_O, Qt::ControlModifier);
        files.openAnswer.complete(path);
        settle();
        ASSERT_EQ(song().title, QStringLiteral("Blue Song"));
    }
    // The heading as the window shows it: the sheet above its first line's ink.
    QRect heading()
    {
        const QRectF above(0.0, 0.0, sheet_geometry::kSheetWidth, page().page().layout().line(0).inkTop);
        const QWidget* viewport = view->activeWorkspace()->viewport();
        const QRect inView(viewport->mapTo(&window, QPoint()), viewport->size());
        // Mapping between widgets only shifts, so the size is taken over unchanged. The cut with
        // the viewport keeps out parts scrolled from view.
        return QRect(page().mapTo(&window, page().toWidget(above).toAlignedRect().topLeft()),
                     page().toWidget(above).toAlignedRect().size())
            .intersected(inView);
    }
    QImage shown() { return window.screen()->grabWindow(window.winId()).toImage().copy(heading()); }
    // Where the heading the window shows differs from the heading painted anew: empty when it shows
    // what the song holds.
    std::string stale()
    {
        // This grab has to come before the repaint, which paints at once and would hide a missed
        // update. The repaint also leaves a fresh heading, so the next call finds only what the
        // next step left behind.
        const QImage now = shown();
        page().repaint();
        const QImage anew = shown();
        if (now.size() != anew.size() || now.isNull())
            return "no heading in view";
        const QRect differs = stalePixels(now, anew);
        if (differs.isEmpty())
            return {};
        return "stale pixels in " + std::to_string(differs.x()) + "," + std::to_string(differs.y()) + " " +
               std::to_string(differs.width()) + "x" + std::to_string(differs.height()) + " of the heading";
    }
};

}  // namespace

TEST_P(HeaderUndoFlow, EveryFieldUndoneAndRedoneShowsOnTheHeadingAsTheSongHoldsIt)
{
    const bool print = GetParam();
    ASSERT_NO_FATAL_FAILURE(openSong());
    if (print) {
        state->aktiv().printModeController.setVariant(PrintModeVariant::handwritten);
        settle();
    }
    // Gives the first comparison a freshly painted heading to start from.
    page().repaint();
    for (const Field& field : kFields) {
        SCOPED_TRACE(field.name);
        // Read anew each round: the transposition starts from the key that the key round left.
        const std::string before = field.value(song());
        HeaderSettingsPanel* panel = openHeader();
        ASSERT_NE(panel, nullptr);
        field.change(*panel);
        key(Qt::Key_Escape);
        ASSERT_EQ(topDialog(), nullptr);
        const std::string after = field.value(song());
        ASSERT_NE(after, before) << "the dialog changed it";
        EXPECT_EQ(stale(), "") << "changed";

        // One undo must take back the whole visit to the dialog: "Bossa Nova" is ten keystrokes,
        // yet a single Ctrl+Z has to bring "Swing" back.
        shortcut(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(field.value(song()), before);
        EXPECT_EQ(stale(), "") << "undone";
        shortcut(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(field.value(song()), after);
        EXPECT_EQ(stale(), "") << "redone";
    }
}

INSTANTIATE_TEST_SUITE_P(ScreenAndPrint, HeaderUndoFlow, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "print" : "screen"; });

}  // namespace header_undo_flow_test
