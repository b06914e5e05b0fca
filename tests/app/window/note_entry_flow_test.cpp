// Writing a melody in note-edit mode through the real window: the keys, the mouse on the staves and
// undo, in the order a musician uses them, with the song checked after every step.

#include "main_window_rig.h"

#include "app/sheet/chord_row_input.h"
#include "app/sheet/sheet_page.h"
#include "shell/dokument_tab.h"
#include "shell/note_edit_mode_controller.h"
#include "sheet/paint/bar_element.h"
#include "support/bundled_fonts.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace note_entry_flow_test {

namespace {

struct SongNote {
    int bar;
    double start;
    double length;
    int pitch;
};

// Twenty-four bars of 4/4 in mode B over C Am7 Dm7 G7, eight to a line, with the given notes and a
// free text over the first line.
QByteArray songFile(const std::vector<SongNote>& notes)
{
    static const char* const chords[] = {"C", "Am7", "Dm7", "G7"};
    QByteArray json = R"({"formatVersion":1,"song":{"title":"Flow","modus":"modeB","barsPerLine":8,"bars":[)";
    for (int bar = 0; bar < 24; ++bar) {
        json += bar ? "," : "";
        json += QStringLiteral(R"({"chordBars":[{"startBeat":0.0,"lengthBeats":4.0,"chord":"%1"}])")
                    .arg(QLatin1String(chords[bar % 4]))
                    .toUtf8();
        QByteArray own;
        for (const SongNote& n : notes)
            if (n.bar == bar)
                own += QStringLiteral(R"(%1{"startBeat":%2,"lengthBeats":%3,"pitchMidi":%4})")
                           .arg(own.isEmpty() ? "" : ",")
                           .arg(n.start, 0, 'f', 1)
                           .arg(n.length, 0, 'f', 1)
                           .arg(n.pitch)
                           .toUtf8();
        if (!own.isEmpty())
            json += R"(,"notes":[)" + own + "]";
        json += "}";
    }
    return json + R"(],"freeTexts":[{"id":"t1","position":{"dx":300.0,"dy":260.0},"text":"Free text","size":"large"}]}})";
}

// A note as the checks read it: "start+length:pitch".
QStringList notesOf(const Song& song, int bar)
{
    QStringList out;
    for (const Note& n : song.bars[size_t(bar)]->notes)
        out << QStringLiteral("%1+%2:%3").arg(n.startBeat).arg(n.lengthBeats).arg(n.pitchMidi ? *n.pitchMidi : -1);
    return out;
}

class NoteEntryFlow : public ::testing::Test, protected MainWindowRig {
protected:
    static void SetUpTestSuite() { loadBundledFonts(); }

    void open(const std::vector<SongNote>& notes)
    {
        openFile(songFile(notes));
        ASSERT_EQ(song().bars.size(), 24u);
    }
    void openFile(const QByteArray& text)
    {
        settings.setGlobalModus(SongModus::modeB);
        const QString path = folder.filePath(QStringLiteral("flow.vrn"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        state->aktiv().songIoBus.requestOpenPath(path);
        settle();
        page().setFocus();
        settle();
    }

    // A key with its modifiers, and the modifiers let go afterwards as the keyboard does.
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        MainWindowRig::key(k, mods);
        for (const auto& [flag, modifier] : {std::pair{Qt::ShiftModifier, Qt::Key_Shift},
                                             std::pair{Qt::ControlModifier, Qt::Key_Control}})
            if (mods.testFlag(flag))
                QTest::sendKeyEvent(QTest::Release, window.windowHandle(), modifier, QString(), Qt::NoModifier);
        settle();
    }

    SheetPage& page() { return *static_cast<SheetPage*>(activePage()); }
    const Song& song() { return page().state().song(); }
    bool noteEdit() { return state->aktiv().noteEditModeController.active(); }
    std::optional<NoteRef> selectedNote() { return page().state().selection().selectedNote; }
    const UndoRedoBus& history() { return state->aktiv().undoRedoBus; }

    // The widget point over a bar's staff where a click lands on `beat` and `step`, the bar shown.
    QPoint staffPoint(int bar, double beat, int step)
    {
        const BarElement* element = page().page().barElement(bar);
        EXPECT_NE(element, nullptr) << "bar " << bar << " is not on the sheet";
        if (!element)
            return {};
        const NoteRowLayout& row = *element->noteRow();
        const QRectF staff = element->geometry().staff;
        const QPointF sheet(staff.left() + row.insets.left + beat * row.pxPerBeat + 12.5,
                            staff.top() + row.lineY - 4.5 * step);
        return page().toWidget(QRectF(sheet, QSizeF())).topLeft().toPoint();
    }
    void pointAt(QPoint at)
    {
        QTest::mouseMove(&page(), at);
        settle();
    }
    // A click as the user makes it: the pointer comes to the place, presses and lets go; the click
    // takes effect once the double-click time has passed.
    void clickAt(QPoint at)
    {
        pointAt(at);
        QTest::mouseClick(&page(), Qt::LeftButton, {}, at);
        settle();
    }
    std::optional<ChordRowInput::ShownStaffFeedback> feedback() { return page().chordInput().staffFeedback(); }

    QTemporaryDir folder;
};

TEST_F(NoteEntryFlow, KeysThenAClickOnAnotherStaffThenKeysAgainWriteWhereTheClickWent)
{
    open({});
    key(Qt::Key_K);
    ASSERT_TRUE(noteEdit());
    key(Qt::Key_Return);  // the cursor appears at the start of the first bar
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    ASSERT_EQ(notesOf(song(), 0), (QStringList{"0+1:71", "1+1:71"}));
    ASSERT_TRUE(page().state().noteEntry().compassCursorShown) << "the keys drive the compass";

    // The mouse jumps to bar 18, beat 3, the D above the staff's middle line.
    clickAt(staffPoint(17, 2.0, 2));
    EXPECT_EQ(notesOf(song(), 17), QStringList{"2+1:74"}) << "the click placed a note where it went";
    EXPECT_EQ(notesOf(song(), 0), (QStringList{"0+1:71", "1+1:71"}));
    EXPECT_EQ(selectedNote(), (NoteRef{17, 0})) << "the new note is the compass";
    EXPECT_TRUE(noteEdit());

    // The keys go on from there: Enter puts the note down, Enter writes the next one after it.
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    EXPECT_EQ(notesOf(song(), 17), (QStringList{"2+1:74", "3+1:74"}));

    // Another jump, to a bar still without notes, and Up moves the note placed there.
    clickAt(staffPoint(20, 0.0, 0));
    EXPECT_EQ(notesOf(song(), 20), QStringList{"0+1:71"});
    key(Qt::Key_Up);
    EXPECT_EQ(notesOf(song(), 20), QStringList{"0+1:72"});
    EXPECT_EQ(notesOf(song(), 17), (QStringList{"2+1:74", "3+1:74"}));

    // A right click still leaves the compass.
    QTest::mouseClick(&page(), Qt::RightButton, {}, staffPoint(21, 1.0, 0));
    settle();
    EXPECT_FALSE(noteEdit());
    EXPECT_TRUE(song().bars[21]->notes.empty());
}

// In D flat major a click on the middle line writes the key's B flat, on that line; Enter lets it go and
// Enter writes the next note at the pitch the sheet shows, B flat again, not the A flat a step below.
TEST_F(NoteEntryFlow, InAFlatKeyEnterAfterAClickedNoteWritesThePitchShown)
{
    openFile(R"({"formatVersion":1,"song":{"title":"Flat","modus":"modeB","keySigFlats":5,"bars":[{},{},{},{}]}})");
    ASSERT_EQ(song().bars.size(), 4u);
    ASSERT_EQ(song().keySigFlats, 5);
    key(Qt::Key_K);
    ASSERT_TRUE(noteEdit());

    clickAt(staffPoint(0, 0.0, 0));
    EXPECT_EQ(notesOf(song(), 0), QStringList{"0+1:70"}) << "B flat on the middle line";
    EXPECT_EQ(selectedNote(), (NoteRef{0, 0}));

    key(Qt::Key_Return);
    EXPECT_EQ(notesOf(song(), 0), QStringList{"0+1:70"});
    EXPECT_FALSE(selectedNote());
    key(Qt::Key_Return);
    EXPECT_EQ(notesOf(song(), 0), (QStringList{"0+1:70", "1+1:70"}));
    key(Qt::Key_Return);
    EXPECT_EQ(notesOf(song(), 0), (QStringList{"0+1:70", "1+1:70", "2+1:70"}));
}

TEST_F(NoteEntryFlow, AMoveUndoneThenMovedAgainIsANewStepAndLeavesNothingToRedo)
{
    open({{0, 0.0, 1.0, 62}});
    key(Qt::Key_K);
    ASSERT_EQ(selectedNote(), (NoteRef{0, 0})) << "the compass starts on the song's note";

    key(Qt::Key_Up);
    key(Qt::Key_Up);
    ASSERT_EQ(notesOf(song(), 0), QStringList{"0+1:65"});
    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(notesOf(song(), 0), QStringList{"0+1:62"});
    ASSERT_TRUE(history().canRedo());
    ASSERT_EQ(selectedNote(), (NoteRef{0, 0}));

    key(Qt::Key_Down);
    EXPECT_EQ(notesOf(song(), 0), QStringList{"0+1:60"});
    EXPECT_TRUE(history().canUndo());
    EXPECT_FALSE(history().canRedo()) << "the new move took the place of the undone one";

    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(notesOf(song(), 0), QStringList{"0+1:60"}) << "redo brings back nothing over the new move";

    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(notesOf(song(), 0), QStringList{"0+1:62"}) << "undo takes back the new move";
    EXPECT_FALSE(history().canUndo());
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(notesOf(song(), 0), QStringList{"0+1:60"});
}

TEST_F(NoteEntryFlow, WhileTheKeysWriteThePointerFeedbackOfTheLastPlaceIsGone)
{
    open({{5, 1.0, 1.0, 71}});
    // Outside note-edit mode the pointer rests on the note in bar 6: the target line and the dot of
    // the taken place show.
    pointAt(staffPoint(5, 1.0, 0));
    std::optional<ChordRowInput::ShownStaffFeedback> shown = feedback();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->bar, 5);
    EXPECT_EQ(shown->feedback.targetBeat, 1.0);
    EXPECT_TRUE(shown->feedback.occupiedDot);

    // A free text lies over a staff: the pointer resting on it is the text's, the staff shows nothing.
    ASSERT_EQ(page().page().freeTexts().size(), 1u);
    const QRectF box = page().page().freeTexts().front().box;
    std::optional<QPointF> onBox;
    for (int bar = 0; bar < 8 && !onBox; ++bar)
        if (const QRectF both = box.intersected(page().page().barElement(bar)->geometry().staff); !both.isEmpty())
            onBox = both.center();
    ASSERT_TRUE(onBox) << "the text lies over a staff";
    pointAt(page().toWidget(QRectF(*onBox, QSizeF())).topLeft().toPoint());
    EXPECT_FALSE(feedback());
    pointAt(staffPoint(5, 1.0, 0));
    ASSERT_TRUE(feedback());

    // The triplet key shows its badge over the resting pointer at once, Escape takes it away again.
    key(Qt::Key_3);
    ASSERT_EQ(settings.settings().activeTupletRatio, 3);
    shown = feedback();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->feedback.hoverBadge) << "the key's change shows without a move of the pointer";
    key(Qt::Key_Escape);
    ASSERT_EQ(settings.settings().activeTupletRatio, 1);
    shown = feedback();
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->feedback.hoverBadge);
    EXPECT_EQ(shown->feedback.targetBeat, 1.0);

    // K takes that note as the compass; the keys write on after it in the same bar and the next.
    key(Qt::Key_K);
    ASSERT_EQ(selectedNote(), (NoteRef{5, 0}));
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    ASSERT_EQ(notesOf(song(), 5), (QStringList{"1+1:71", "2+1:71", "3+1:71"}));
    ASSERT_EQ(notesOf(song(), 6), QStringList{"0+1:71"});
    shown = feedback();
    const bool pointerShown = shown && (shown->feedback.targetBeat || shown->feedback.preview ||
                                        shown->feedback.occupiedDot || shown->feedback.compass);
    EXPECT_FALSE(pointerShown) << "the resting pointer shows nothing while the keys drive";

    // The pointer moves on over a staff: still nothing of the pointer while the keys drive, and the
    // system pointer is in sight, since no preview stands in for it.
    pointAt(staffPoint(9, 2.0, 1));
    shown = feedback();
    ASSERT_TRUE(shown) << "the staff follows the pointer";
    EXPECT_FALSE(shown->feedback.targetBeat);
    EXPECT_FALSE(shown->feedback.preview);
    EXPECT_EQ(shown->feedback.pointer, StaffFeedback::Pointer::arrow);
    EXPECT_EQ(page().cursor().shape(), Qt::ArrowCursor);
}

}  // namespace

}  // namespace note_entry_flow_test
