#include "main_window_rig.h"

#include "app/sheet/sheet_page.h"
#include "model/bar.h"
#include "shell/dokument_tab.h"
#include "support/qstring_printer.h"

#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

// Chord-notes mode (M) shows the chords' notes as triads in place of the own notes; to do so on a
// song without automatic triads it gives the song that mode. A look at the chord notes ended again
// (Escape, or M once more) leaves the song as it was: clean, nothing to undo, and Ctrl+W closes it
// without a question. What was changed under the look keeps the mode it was made with.
namespace view_toggle_clean_flow_test {

namespace {

struct Flow : MainWindowRig {
    const PageSheetState& page() { return static_cast<SheetPage*>(activePage())->state(); }
    bool dirty() { return state->aktiv().songInfoBus.dirty(); }
};

}  // namespace

TEST(ViewToggleCleanFlow, ALookAtTheChordNotesEndedLeavesTheSongClean)
{
    struct Case {
        const char* name;
        const char* song;  // empty: a new song (Ctrl+N)
        Qt::Key ending;
        AutoChordNotesMode mode;
    };
    const Case cases[] = {
        {"a new song, Escape", "", Qt::Key_Escape, AutoChordNotesMode::none},
        {"a new song, M again", "", Qt::Key_M, AutoChordNotesMode::none},
        {"a saved song, Escape", R"({"title": "Saved", "bars": [{}, {}]})", Qt::Key_Escape, AutoChordNotesMode::none},
        {"a saved song with triads", R"({"title": "Triads", "autoChordNotesMode": "triad", "bars": [{}, {}]})",
         Qt::Key_Escape, AutoChordNotesMode::triad},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Flow f;
        // A second tab, so that Ctrl+W may close it; a file opens into it, as it is untouched.
        f.key(Qt::Key_N, Qt::ControlModifier);
        if (*c.song) {
            const QString path = f.docs.filePath(QStringLiteral("song.vrn"));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(R"({"formatVersion": 1, "song": )") + c.song + "}");
            file.close();
            f.key(Qt::Key_O, Qt::ControlModifier);
            f.files.openAnswer.complete(path);
            f.settle();
        }
        ASSERT_EQ(f.state->tabs().size(), 2u);
        ASSERT_FALSE(f.dirty());
        const SongPtr before = f.page().songPtr();

        f.key(Qt::Key_M, Qt::NoModifier, QStringLiteral("m"));
        ASSERT_TRUE(f.state->aktiv().chordNotesMode.get());
        EXPECT_EQ(valueName(f.page().song().autoChordNotesMode), QStringLiteral("triad"));
        f.key(c.ending, Qt::NoModifier, c.ending == Qt::Key_M ? QStringLiteral("m") : QString());
        EXPECT_FALSE(f.state->aktiv().chordNotesMode.get());
        EXPECT_TRUE(f.page().songPtr() == before) << "the very song as it was";
        EXPECT_EQ(valueName(f.page().song().autoChordNotesMode), valueName(c.mode));
        EXPECT_FALSE(f.dirty());
        EXPECT_FALSE(f.state->aktiv().undoRedoBus.canUndo());

        const size_t tabs = f.state->tabs().size();
        f.shortcut(Qt::Key_W, Qt::ControlModifier);
        EXPECT_EQ(f.questions.opened, QStringList{}) << "nothing to ask about";
        EXPECT_EQ(f.state->tabs().size(), tabs - 1);
    }
}

// A tempo typed while the chord notes show is an edit made under their mode: the song keeps both,
// and stays changed.
TEST(ViewToggleCleanFlow, AnEditUnderTheLookKeepsTheTriads)
{
    Flow f;
    f.key(Qt::Key_N, Qt::ControlModifier);
    f.key(Qt::Key_M, Qt::NoModifier, QStringLiteral("m"));
    f.typeTempo(QStringLiteral("140"));
    ASSERT_EQ(f.page().song().tempoBpm, 140);
    f.key(Qt::Key_Escape);
    EXPECT_FALSE(f.state->aktiv().chordNotesMode.get());
    EXPECT_EQ(valueName(f.page().song().autoChordNotesMode), QStringLiteral("triad"));
    EXPECT_EQ(f.page().song().tempoBpm, 140);
    EXPECT_TRUE(f.dirty());
}

}  // namespace view_toggle_clean_flow_test
