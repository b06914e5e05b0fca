#include "main_window_rig.h"

#include "app/sheet/sheet_page.h"
#include "support/bundled_fonts.h"
#include "widgets/message_bar.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace compass_delete_flow_test {

namespace {

// A song of two bars, each with three notes: A (1 beat), C (1 beat), D (2 beats).
constexpr const char* kSong =
    R"({"formatVersion":1,"song":{"title":"Two bars","bars":[)"
    R"({"notes":[{"startBeat":0.0,"lengthBeats":1.0,"pitchMidi":69},{"startBeat":1.0,"lengthBeats":1.0,"pitchMidi":72},)"
    R"({"startBeat":2.0,"lengthBeats":2.0,"pitchMidi":74}]},)"
    R"({"notes":[{"startBeat":0.0,"lengthBeats":1.0,"pitchMidi":69},{"startBeat":1.0,"lengthBeats":1.0,"pitchMidi":72},)"
    R"({"startBeat":2.0,"lengthBeats":2.0,"pitchMidi":74}]}]}})";

class CompassDeleteFlow : public ::testing::Test, protected MainWindowRig {
protected:
    static void SetUpTestSuite() { loadBundledFonts(); }

    void SetUp() override
    {
        settings.setGlobalModus(SongModus::modeB);
        const QString path = docs.filePath(QStringLiteral("two.vrn"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kSong);
        file.close();
        state->dateiInTabOeffnen(path);
        settle();
        ASSERT_EQ(page().state().song().bars.size(), 2u);
    }

    SheetPage& page() { return *static_cast<SheetPage*>(activePage()); }
    // The first bar's notes as "start+length:pitch".
    QStringList firstBar()
    {
        QStringList out;
        for (const Note& n : page().state().song().bars[0]->notes)
            out << QStringLiteral("%1+%2:%3").arg(n.startBeat).arg(n.lengthBeats).arg(n.pitchMidi.value_or(-1));
        return out;
    }
    QvMessageBar& messages() { return *view->messageBar(); }
};

}  // namespace

// Enter and Backspace in turn at the first note of a song, as a user tries them in note-edit mode.
// Backspace deletes the selected note, or lets the note before the cursor take over a rest under it;
// where there is neither, the song stays as it is and the message bar says why.
TEST_F(CompassDeleteFlow, EnterAndBackspaceInTurnAtTheFirstNote)
{
    key(Qt::Key_K);  // note-edit mode selects the first note
    ASSERT_TRUE(page().state().selection().selectedNote);

    key(Qt::Key_Return);  // commits it: the cursor stands at its end, on the C
    EXPECT_FALSE(page().state().selection().selectedNote);
    ASSERT_TRUE(page().state().noteEntry().compassCursor);
    EXPECT_EQ(page().state().noteEntry().compassCursor->beat, 1.0);

    const SongPtr before = page().state().songPtr();
    ASSERT_FALSE(messages().isVisible());
    key(Qt::Key_Backspace);  // no selected note and no rest under the cursor
    EXPECT_EQ(page().state().songPtr(), before);
    EXPECT_TRUE(messages().isVisible()) << "a key that deletes nothing says so";
    EXPECT_EQ(messages().text(),
              QStringLiteral("Nothing to delete at the cursor: first select a note with Enter at its pitch, then delete it."));

    key(Qt::Key_Return);  // the C under the cursor, on the A's step, takes the cursor's pitch
    EXPECT_EQ(firstBar(), (QStringList{"0+1:69", "1+1:69", "2+2:74"}));
    key(Qt::Key_Return);  // the note now on the cursor's step is selected
    ASSERT_TRUE(page().state().selection().selectedNote);
    key(Qt::Key_Backspace);  // the selected note goes; the cursor takes its place
    EXPECT_EQ(firstBar(), (QStringList{"0+1:69", "2+2:74"}));
    ASSERT_TRUE(page().state().noteEntry().compassCursor);
    EXPECT_EQ(page().state().noteEntry().compassCursor->beat, 1.0);
    key(Qt::Key_Backspace);  // the rest it left is taken over by the note before
    EXPECT_EQ(firstBar(), (QStringList{"0+2:69", "2+2:74"}));
}

}  // namespace compass_delete_flow_test
