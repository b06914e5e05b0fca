#include "main_window_rig.h"

#include "app/sheet/chord_row_input.h"
#include "app/sheet/sheet_page.h"
#include "model/chord_syntax.h"
#include "shell/dokument_tab.h"
#include "shell/undo_redo_bus.h"
#include "sheet/paint/bar_element.h"
#include "support/bundled_fonts.h"
#include "support/qstring_printer.h"
#include "widgets/popup_overlay.h"
#include "widgets/small_controls.h"

#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace chord_editing_flow_test {

namespace {

// The chords a musician types, reopens and changes, through the real window: clicks and keys go to
// the window as the display server sends them, the clock's frames run, and after every step the
// song itself is read. The table of changes below drives the fixture from outside: its helpers are
// public.
class ChordEditingFlow : public ::testing::Test, public MainWindowRig {
public:
    static void SetUpTestSuite() { loadBundledFonts(); }
    ~ChordEditingFlow() override { ChordSyntax::setUseInternationalNoteNames(true); }

    // The interface in German with German note names (B is typed as H), or in English with
    // international ones.
    void german(bool on = true)
    {
        settings.setLanguage(on ? AppLanguage::de : AppLanguage::en);
        settings.setUseInternationalNoteNames(!on);
        settle();
    }

    SheetPage& page() { return *static_cast<SheetPage*>(activePage()); }
    const Song& song() { return page().state().song(); }
    QLineEdit* editor() { return page().chordInput().editor(); }
    bool editing() { return editor()->isVisible(); }
    const UndoRedoBus& history() { return state->aktiv().undoRedoBus; }

    // Every chord of the first bars as "bar:chord".
    QStringList chords(int bars = 4)
    {
        QStringList out;
        for (int b = 0; b < bars; ++b)
            for (const ChordBar& c : song().bars[size_t(b)]->chordBars)
                out << QStringLiteral("%1:%2").arg(b).arg(c.chord);
        return out;
    }

    // A point of the sheet as the window sees it.
    QPoint windowPoint(QPointF sheet)
    {
        return page().mapTo(&window, page().toWidget(QRectF(sheet, QSizeF())).topLeft().toPoint());
    }
    QRectF chordRect(int bar, int chord)
    {
        const ChordRowSegmentView* v = page().page().barElement(bar)->chordRow()->chordView(chord);
        EXPECT_NE(v, nullptr) << "bar " << bar << " shows no chord " << chord;
        return v ? v->rect : QRectF();
    }
    void click(QPointF sheet, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(window.windowHandle(), button, {}, windowPoint(sheet));
        settle();
    }
    // A click on the empty chord row of a bar opens a new slot's editor.
    void clickEmptyRow(int bar) { click(page().page().barElement(bar)->chordRow()->rect.center()); }
    // A double click on a chord opens its editor.
    void reopen(int bar, int chord = 0)
    {
        QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, windowPoint(chordRect(bar, chord).center()));
        settle();
        ASSERT_TRUE(editing()) << "the editor of " << bar << ":" << chord << " opens";
    }
    // Letters as the keyboard sends them, to whatever has the keys; "\t" is Tab, "\n" Enter.
    void type(const QString& text)
    {
        for (const QChar c : text) {
            if (c == u'\t')
                QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
            else if (c == u'\n')
                QTest::keyClick(window.windowHandle(), Qt::Key_Return);
            else
                QTest::keyClick(window.windowHandle(), c.toLatin1());
            settle();
        }
    }
    // A chord typed into the empty row of a bar and stored with Enter.
    void typeChord(int bar, const QString& chord)
    {
        clickEmptyRow(bar);
        ASSERT_TRUE(editing());
        type(chord + u'\n');
    }

    // What the song holds, what undo and redo offer and that no editor is open, after a step.
    void expectSheet(const char* step, const QStringList& stored, bool canUndo, bool canRedo)
    {
        SCOPED_TRACE(step);
        EXPECT_EQ(chords(), stored);
        EXPECT_EQ(history().canUndo(), canUndo);
        EXPECT_EQ(history().canRedo(), canRedo);
        EXPECT_FALSE(editing()) << "no chord editor is open";
    }
    // The same before and after Escape: Escape closes or lets go of what is open and changes nothing.
    void expectSheetAndEscape(const char* step, const QStringList& stored, bool canUndo, bool canRedo)
    {
        expectSheet(step, stored, canUndo, canRedo);
        key(Qt::Key_Escape);
        expectSheet((std::string(step) + ", then Escape").c_str(), stored, canUndo, canRedo);
    }
    void undo() { shortcut(Qt::Key_Z, Qt::ControlModifier); }
    void redo() { shortcut(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }

    // Every chord of the first bars opened in turn: the editor shows it as it would be typed, and
    // Enter with nothing typed, or Escape, leaves the song as it is.
    void reopenEachAndLeave(Qt::Key leaveWith)
    {
        const QStringList before = chords();
        for (int b = 0; b < 4; ++b) {
            for (int c = 0; c < int(song().bars[size_t(b)]->chordBars.size()); ++c) {
                SCOPED_TRACE(QStringLiteral("chord %1:%2").arg(b).arg(c).toStdString());
                const QString stored = song().bars[size_t(b)]->chordBars[size_t(c)].chord;
                reopen(b, c);
                EXPECT_EQ(editor()->text(), ChordSyntax::toEditable(stored));
                key(leaveWith);
                EXPECT_FALSE(editing());
                EXPECT_EQ(chords(), before);
            }
        }
    }

    // What the sheet itself draws in the chord's box, the text field and the looks over the sheet
    // left out.
    QImage sheetPicture(int bar, int chord)
    {
        const QRect box = page().toWidget(chordRect(bar, chord)).toAlignedRect().adjusted(3, 3, -3, -3);
        QImage shown(box.size(), QImage::Format_ARGB32);
        shown.fill(Qt::white);
        page().render(&shown, QPoint(), QRegion(box), QWidget::DrawWindowBackground);
        return shown;
    }
    // Its dark pixels: the ink of a chord name.
    int nameInk(int bar, int chord)
    {
        const QImage shown = sheetPicture(bar, chord);
        int dark = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QColor c = shown.pixelColor(x, y);
                dark += std::max({c.red(), c.green(), c.blue()}) < 0x70 ? 1 : 0;
            }
        return dark;
    }
};

TEST_F(ChordEditingFlow, AChordTypedAndReopenedShowsItselfAndEscapeOrEnterKeepsIt)
{
    SKIP_WITHOUT_BUNDLED_FONTS();
    typeChord(1, QStringLiteral("dm7"));
    ASSERT_EQ(chords(), QStringList{"1:Dm7"});

    reopen(1);
    EXPECT_EQ(editor()->text(), QStringLiteral("Dm7"));
    key(Qt::Key_Escape);
    EXPECT_FALSE(editing());
    EXPECT_EQ(chords(), QStringList{"1:Dm7"}) << "Escape keeps a chord that was stored";

    reopen(1);
    EXPECT_EQ(editor()->text(), QStringLiteral("Dm7"));
    key(Qt::Key_Return);
    EXPECT_EQ(chords(), QStringList{"1:Dm7"});

    // Changed, then reopened: the editor shows the new chord, and Enter keeps it.
    reopen(1);
    type(QStringLiteral("G7\n"));
    ASSERT_EQ(chords(), QStringList{"1:G7"});
    reopen(1);
    EXPECT_EQ(editor()->text(), QStringLiteral("G7"));
    key(Qt::Key_Return);
    EXPECT_EQ(chords(), QStringList{"1:G7"});
    reopen(1);
    key(Qt::Key_Escape);
    EXPECT_EQ(chords(), QStringList{"1:G7"});
}

TEST_F(ChordEditingFlow, WhileARefusedTextIsInTheEditorTheChordRowShowsNoOldName)
{
    SKIP_WITHOUT_BUNDLED_FONTS();
    typeChord(1, QStringLiteral("C6/9"));
    ASSERT_EQ(chords(), QStringList{"1:C6/9"});
    ASSERT_GT(nameInk(1, 0), 0) << "the name is drawn while the chord is not edited";

    reopen(1);
    type(QStringLiteral("xq\n"));
    EXPECT_TRUE(editing()) << "the refused text stays in the editor";
    EXPECT_EQ(editor()->text(), QStringLiteral("xq"));
    EXPECT_EQ(nameInk(1, 0), 0) << "only the field's own text shows in the box";
    key(Qt::Key_Escape);
    EXPECT_EQ(chords(), QStringList{"1:C6/9"});
    EXPECT_GT(nameInk(1, 0), 0);
}

// "C Tab Am Tab …": each Tab stores the chord and copies it on, the next chord typed replaces the
// copy. Reopened afterwards, each chord shows itself, not the one Tab copied from.
TEST_F(ChordEditingFlow, ChordsTypedWithTabAcrossALineEachReopenAsThemselves)
{
    SKIP_WITHOUT_BUNDLED_FONTS();
    struct Case {
        bool germanNames;
        const char* keys;
        QStringList stored;
    };
    const Case cases[] = {
        {false, "C\tAm\tBb7\tB7\n", {"0:C", "1:Am", "2:Bb7", "3:B7"}},
        // German names: a typed B is B flat and H is B natural; the editor shows B natural as H.
        {true, "C\tAm\tB7\tH7\n", {"0:C", "1:Am", "2:Bb7", "3:B7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        german(c.germanNames);
        clickEmptyRow(0);
        type(QString::fromLatin1(c.keys));
        ASSERT_EQ(chords(), c.stored);
        reopenEachAndLeave(Qt::Key_Return);
        reopenEachAndLeave(Qt::Key_Escape);
        if (c.germanNames) {
            reopen(3);
            EXPECT_EQ(editor()->text(), QStringLiteral("H7"));
            key(Qt::Key_Escape);
        }
        // A new song for the next case.
        key(Qt::Key_N, Qt::ControlModifier);
    }
}

// Tab past the last bar goes nowhere: the chord just typed there stays the selected chord, as Right
// on the last chord leaves it, so the letters typed next go to that chord and run none of the sheet's
// own keys (D the D.C. palette, M the chord-notes look). Enter from the number pad opens the selected
// chord as Enter does.
TEST_F(ChordEditingFlow, TabPastTheLastBarKeepsTheTypedChordSelected)
{
    SKIP_WITHOUT_BUNDLED_FONTS();
    const int bars = int(song().bars.size());
    const int last = bars - 1;
    const auto lastBar = [&] {
        QStringList out;
        for (const ChordBar& c : song().bars[size_t(last)]->chordBars)
            out << c.chord;
        return out.join(u' ');
    };
    const auto selected = [&] {
        QStringList out;
        for (const ChordRef& c : page().state().selection().selectedChords.items())
            out << QStringLiteral("%1:%2").arg(c.bar).arg(c.chord);
        return out.join(u' ');
    };
    const QString lastChord = QStringLiteral("%1:0").arg(last);

    clickEmptyRow(last);
    ASSERT_TRUE(editing());
    type(QStringLiteral("F7\t"));
    EXPECT_EQ(lastBar(), QStringLiteral("F7"));
    EXPECT_EQ(selected(), lastChord) << "Tab past the last bar keeps the chord selected";
    EXPECT_FALSE(editing());
    EXPECT_EQ(int(song().bars.size()), bars);

    type(QStringLiteral("Dm7"));
    EXPECT_EQ(popup(), nullptr) << "D opened a palette";
    EXPECT_FALSE(state->aktiv().chordNotesMode.get()) << "M switched the chord-notes look on";
    EXPECT_EQ(lastBar(), QStringLiteral("F7")) << "nothing is stored before Enter";
    ASSERT_TRUE(editing());
    EXPECT_EQ(editor()->text(), QStringLiteral("Dm7"));
    type(QStringLiteral("\n"));
    EXPECT_EQ(lastBar(), QStringLiteral("Dm7"));
    EXPECT_EQ(selected(), lastChord);

    key(Qt::Key_Right);
    EXPECT_EQ(selected(), lastChord) << "Right on the last chord keeps it";
    key(Qt::Key_Tab);
    EXPECT_EQ(selected(), lastChord) << "so does Tab on it";
    EXPECT_EQ(lastBar(), QStringLiteral("Dm7"));

    key(Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(editing()) << "Enter from the number pad opens the selected chord";
    EXPECT_EQ(editor()->text(), QStringLiteral("Dm7"));
    key(Qt::Key_Escape);
    EXPECT_EQ(lastBar(), QStringLiteral("Dm7"));
    EXPECT_FALSE(state->aktiv().chordNotesMode.get());
}

// German note names change how a chord is typed, not how the sheet names it: B natural typed as H
// shows as B, as it does under international names.
TEST_F(ChordEditingFlow, UnderGermanNamesTheChordRowShowsTheStoredNames)
{
    SKIP_WITHOUT_BUNDLED_FONTS();
    german();
    typeChord(1, QStringLiteral("H7"));
    typeChord(2, QStringLiteral("F/H"));
    typeChord(3, QStringLiteral("B7"));
    ASSERT_EQ(chords(), (QStringList{"1:B7", "2:F/B", "3:Bb7"}));
    const QImage natural = sheetPicture(1, 0);
    const QImage bass = sheetPicture(2, 0);
    const QImage flat = sheetPicture(3, 0);
    german(false);
    EXPECT_EQ(sheetPicture(1, 0), natural);
    EXPECT_EQ(sheetPicture(2, 0), bass);
    EXPECT_EQ(sheetPicture(3, 0), flat);
    EXPECT_EQ(chords(), (QStringList{"1:B7", "2:F/B", "3:Bb7"}));
}

// A chord changed by something else than its editor, while its view stays: reopened, it shows what
// the song holds now, and Enter or Escape leaves that as it is.
TEST_F(ChordEditingFlow, AChordChangedBesideItsEditorReopensAsTheSongHoldsIt)
{
    SKIP_WITHOUT_BUNDLED_FONTS();
    struct Case {
        const char* name;
        bool germanNames;
        std::function<void(ChordEditingFlow&)> change;
        QStringList after;
    };
    const Case cases[] = {
        {"transposed", false, [](ChordEditingFlow& f) { f.transposeUp(2); }, {"1:Em7", "2:A7"}},
        // Up a whole tone from A is B natural, typed as H under German names.
        {"transposed, German names", true, [](ChordEditingFlow& f) { f.transposeUp(2); }, {"1:Em7", "2:B7"}},
        {"undone", false,
         [](ChordEditingFlow& f) {
             f.reopen(1);
             f.type(QStringLiteral("F\n"));
             f.shortcut(Qt::Key_Z, Qt::ControlModifier);
         },
         {"1:Dm7", "2:G7"}},
        {"undone and redone", false,
         [](ChordEditingFlow& f) {
             f.reopen(1);
             f.type(QStringLiteral("F\n"));
             f.shortcut(Qt::Key_Z, Qt::ControlModifier);
             f.shortcut(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
         },
         {"1:F", "2:G7"}},
        {"pasted over", false,
         [](ChordEditingFlow& f) {
             f.click(f.chordRect(1, 0).center());
             f.shortcut(Qt::Key_C, Qt::ControlModifier);
             f.click(f.chordRect(2, 0).center());
             f.shortcut(Qt::Key_V, Qt::ControlModifier);
         },
         {"1:Dm7", "2:Dm7"}},
        {"bar overwritten with a copy", false,
         [](ChordEditingFlow& f) {
             f.click(f.chordRect(1, 0).center());
             f.click(f.page().page().barElement(1)->geometry().staff.center(), Qt::RightButton);
             f.chooseRow(QStringLiteral("Copy bar"));
             f.click(f.chordRect(2, 0).center());
             f.click(f.page().page().barElement(2)->geometry().staff.center(), Qt::RightButton);
             f.chooseRow(QStringLiteral("Overwrite bar with copy"));
         },
         {"1:Dm7", "2:Dm7"}},
        // The scissors cut a chord in two; the second half is a chord of its own.
        {"split", false,
         [](ChordEditingFlow& f) {
             f.click(f.chordRect(2, 0).center());
             f.key(Qt::Key_C);
             f.click(f.chordRect(2, 0).center());
             f.key(Qt::Key_Escape);
         },
         {"1:Dm7", "2:G7", "2:G7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        german(c.germanNames);
        typeChord(1, QStringLiteral("Dm7"));
        typeChord(2, c.germanNames ? QStringLiteral("A7") : QStringLiteral("G7"));
        c.change(*this);
        ASSERT_EQ(chords(), c.after);
        reopenEachAndLeave(Qt::Key_Return);
        reopenEachAndLeave(Qt::Key_Escape);
        if (c.germanNames) {
            reopen(2);
            EXPECT_EQ(editor()->text(), QStringLiteral("H7"));
            key(Qt::Key_Escape);
        }
        key(Qt::Key_N, Qt::ControlModifier);
    }
}

// Undo and redo bring a chord or an empty slot back as it was, selected and closed: Escape then only
// lets go of the selection, and what was undone can be redone, also after an editor was opened and
// closed in between.
TEST_F(ChordEditingFlow, AnUndoneChordComesBackByRedoWhateverWasClosedInBetween)
{
    SKIP_WITHOUT_BUNDLED_FONTS();
    german();
    clickEmptyRow(0);
    ASSERT_TRUE(editing());
    EXPECT_EQ(editor()->placeholderText(), QStringLiteral("Akkord…"));
    type(QStringLiteral("Dm7\n"));
    expectSheet("Dm7 typed", {"0:Dm7"}, true, false);
    reopen(0);
    EXPECT_EQ(editor()->text(), QStringLiteral("Dm7"));
    key(Qt::Key_Escape);
    expectSheet("Escape in the reopened editor", {"0:Dm7"}, true, false);

    // The new slot was a step of its own: undo leaves it empty and selected, with no editor open.
    undo();
    EXPECT_EQ(page().state().selection().primaryChord, (ChordRef{0, 0})) << "undo selects what it changed";
    expectSheetAndEscape("undo of Dm7", {"0:"}, true, true);
    EXPECT_FALSE(page().state().selection().primaryChord) << "Escape let go of the selected slot";
    redo();
    expectSheet("redo of Dm7", {"0:Dm7"}, true, false);

    // Opened by the musician on the slot undo brought back, the editor closes on Escape without
    // taking the slot: it was filled once, and redo still holds the chord.
    undo();
    key(Qt::Key_Return);
    ASSERT_TRUE(editing()) << "Enter on the selected slot opens its editor";
    EXPECT_EQ(editor()->text(), QString());
    key(Qt::Key_Escape);
    expectSheet("Escape in the editor Enter opened", {"0:"}, true, true);

    // Redo of the slot's own step brings it back closed as well.
    undo();
    expectSheetAndEscape("undo of the new slot", {}, false, true);
    redo();
    expectSheetAndEscape("redo of the new slot", {"0:"}, true, true);
    redo();
    expectSheet("redo of Dm7 after the slot", {"0:Dm7"}, true, false);

    // A chord reopened and stored as it was is no edit: what redo holds stays.
    typeChord(1, QStringLiteral("G7"));
    undo();
    expectSheet("undo of G7", {"0:Dm7", "1:"}, true, true);
    reopen(0);
    key(Qt::Key_Return);
    expectSheet("Enter on Dm7 as it was", {"0:Dm7", "1:"}, true, true);
    redo();
    expectSheet("redo of G7", {"0:Dm7", "1:G7"}, true, false);
}

// An empty slot that Tab moved on opens where it went; undone and redone it stays closed, and a later
// Tab opens the slot it moved, not an older empty one the sheet still shows.
TEST_F(ChordEditingFlow, ASlotMovedByTabIsUndoneAndRedoneClosed)
{
    SKIP_WITHOUT_BUNDLED_FONTS();
    clickEmptyRow(0);
    type(QStringLiteral("\t"));
    ASSERT_TRUE(editing()) << "the slot's editor went on with it";
    EXPECT_EQ(page().chordInput().editingChord(), (ChordRef{1, 0}));
    EXPECT_EQ(chords(), QStringList{"1:"});
    type(QStringLiteral("F\n"));
    expectSheet("F typed into the moved slot", {"1:F"}, true, false);

    undo();
    expectSheetAndEscape("undo of F", {"1:"}, true, true);
    undo();
    expectSheetAndEscape("undo of the Tab, the slot back in bar 1", {"0:"}, true, true);
    redo();
    expectSheetAndEscape("redo of the Tab", {"1:"}, true, true);
    redo();
    expectSheet("redo of F", {"1:F"}, true, false);

    // With the empty slot of bar 2 on the sheet, a slot made in bar 3 and moved on by Tab opens in
    // bar 4.
    undo();
    expectSheetAndEscape("undo of F again", {"1:"}, true, true);
    clickEmptyRow(2);
    type(QStringLiteral("\t"));
    ASSERT_TRUE(editing());
    EXPECT_EQ(page().chordInput().editingChord(), (ChordRef{3, 0}));
    type(QStringLiteral("G7\n"));
    expectSheet("G7 typed into the slot Tab moved", {"1:", "3:G7"}, true, false);
}

}  // namespace

}  // namespace chord_editing_flow_test
