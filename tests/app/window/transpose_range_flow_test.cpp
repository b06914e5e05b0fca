#include "real_dialogs_rig.h"

#include "app/dialogs/header_settings_dialog_view.h"
#include "app/menu/menu_bar.h"
#include "app/menu/menu_bar_parts.h"
#include "app/menu/menu_trigger.h"
#include "i18n/qv_strings.h"
#include "shell/dokument_tab.h"
#include "support/qstring_printer.h"
#include "widgets/message_bar.h"
#include "widgets/popup_overlay.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>
#include <gtest/gtest.h>

// A melody note played high on a MIDI keyboard, then the song's key changed every way the window
// offers: the Transposition menu's parts, its transposed copy and the song header's stepper. A change
// that would carry the note past MIDI's top key is refused with the message bar and leaves the song,
// its history and its part as they were; a smaller one goes through. Checked in the real window, the
// song after every step.
namespace transpose_range_flow_test {

namespace {

// Four bars of 4/4 in mode B over C, without notes.
const QByteArray kSong =
    R"({"formatVersion":1,"song":{"title":"High","modus":"modeB","bars":[)"
    R"({"chordBars":[{"startBeat":0.0,"lengthBeats":4.0,"chord":"C"}]},{},{},{}]}})";

const QString kRefused = QStringLiteral("Transpose not possible: out of pitch range.");

class TransposeRangeFlow : public RealDialogsWindow {
protected:
    void SetUp() override
    {
        settings.setGlobalModus(SongModus::modeB);
        const QString path = folder.filePath(QStringLiteral("High.vrn"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kSong);
        file.close();
        state->aktiv().songIoBus.requestOpenPath(path);
        settle();
        ASSERT_EQ(song().title, QStringLiteral("High"));
    }

    // The keys of the song's pitched notes, bar by bar.
    QString keys()
    {
        QStringList out;
        for (const auto& bar : song().bars)
            for (const Note& n : bar->notes)
                if (!n.isRest && n.pitchMidi)
                    out << QString::number(*n.pitchMidi);
        return out.join(u' ');
    }
    // The very song taken earlier: no edit has replaced it since.
    bool unchangedSince(const SongPtr& earlier) { return page().state().songPtr() == earlier; }
    size_t undoSteps() { return page().state().history().undoStack().size(); }
    int part() { return state->aktiv().transposeBus.transpose(); }
    // What the message bar shows, and it dismissed, so the next step's own message can be told apart.
    QString takeMessage()
    {
        QvMessageBar* bar = view->messageBar();
        const QString shown = bar->isVisible() ? bar->text() : QString();
        bar->hideMessage();
        return shown;
    }

    void click(QWidget* w, QPoint at)
    {
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
        settle();
    }
    // Transposition menu, the row that opens a list, and the list's row that ends with the label.
    void chooseFromTranspositionMenu(const QString& list, const QString& label)
    {
        chooseFromMenu(MenuBarMenu::transposition, list, label);
    }

    const QvStrings s{AppLanguage::en};
};

}  // namespace

TEST_F(TransposeRangeFlow, AKeyChangePastTheTopKeyIsRefusedAndASmallerOneGoesThrough)
{
    // Step time, as a MIDI keyboard plays it: the key is written as played.
    page().state().midiEntry().handleMidiStepNote(120);
    settle();
    ASSERT_EQ(keys(), QStringLiteral("120"));
    const size_t played = undoSteps();
    const SongPtr asPlayed = page().state().songPtr();
    takeMessage();

    // The E-flat part is 9 up: 129.
    chooseFromTranspositionMenu(s.editTransposeVoice(), s.transposeEb());
    EXPECT_EQ(takeMessage(), kRefused);
    EXPECT_TRUE(unchangedSince(asPlayed)) << "key " << keys().toStdString();
    EXPECT_EQ(undoSteps(), played);
    EXPECT_EQ(part(), 0);

    // Nor is a copy written in it: no save dialog is asked for.
    chooseFromTranspositionMenu(s.editTransposeSaveAs(), s.transposeEb());
    EXPECT_EQ(takeMessage(), kRefused);
    EXPECT_TRUE(files.saveRequests.empty());
    EXPECT_TRUE(unchangedSince(asPlayed)) << "key " << keys().toStdString();

    // The B-flat part, 2 up, fits.
    chooseFromTranspositionMenu(s.editTransposeVoice(), s.transposeBb());
    EXPECT_EQ(takeMessage(), QString());
    EXPECT_EQ(keys(), QStringLiteral("122"));
    EXPECT_EQ(undoSteps(), played + 1);
    EXPECT_EQ(part(), 2);

    // From there the E-flat part is 7 up: 129 again.
    const SongPtr inBFlat = page().state().songPtr();
    chooseFromTranspositionMenu(s.editTransposeVoice(), s.transposeEb());
    EXPECT_EQ(takeMessage(), kRefused);
    EXPECT_TRUE(unchangedSince(inBFlat)) << "key " << keys().toStdString();
    EXPECT_EQ(undoSteps(), played + 1);
    EXPECT_EQ(part(), 2);

    // The song header's stepper: five steps up reach 127, the sixth is refused where the window shows
    // messages, and the dialog stays open.
    HeaderSettingsPanel* panel = openHeader();
    ASSERT_NE(panel, nullptr);
    for (int step = 1; step <= 5; ++step) {
        click(panel->transposition()->upArrow(), panel->transposition()->upArrow()->rect().center());
        EXPECT_EQ(keys(), QString::number(122 + step)) << "step " << step;
    }
    EXPECT_EQ(takeMessage(), QString());
    const SongPtr atTop = page().state().songPtr();
    click(panel->transposition()->upArrow(), panel->transposition()->upArrow()->rect().center());
    EXPECT_EQ(takeMessage(), kRefused);
    EXPECT_TRUE(unchangedSince(atTop)) << "key " << keys().toStdString();
    ASSERT_NE(topDialog(), nullptr);
    key(Qt::Key_Escape);
    EXPECT_EQ(topDialog(), nullptr);
    EXPECT_EQ(keys(), QStringLiteral("127"));
    EXPECT_EQ(undoSteps(), played + 2) << "one step for the dialog's opening";
    EXPECT_EQ(part(), 2);

    // Undo takes the dialog's five steps back at once.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(keys(), QStringLiteral("122"));
    EXPECT_EQ(undoSteps(), played + 1);
    EXPECT_EQ(part(), 2);
}

}  // namespace transpose_range_flow_test
