/*
 * Follows songs on their way into the window: backups offered at the start, examples, MusicXML
 * imports and the closing round over several tabs. The rig replaces the backup store, the
 * questions, the file dialogs and the clock, so a test fills the store, starts, answers a question
 * and then flushes the clock to let the work run. Results are read from the buses of the tabs,
 * where a waiting intent tells what a tab has been asked to do.
 */
#include "shell_state_rig.h"

#include <gtest/gtest.h>

#include "support/qstring_printer.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace files_into_tabs_test {

using namespace std::chrono_literals;

namespace {

// The songs entering the window, with the window's texts in English.
struct FilesRig : ShellStateRig {
    // Building the window is kept apart from start(), so a test can fill the store or give the
    // first tab a path before the splash ends and the backups are looked up.
    FilesRig() : ShellStateRig(quietSettings(AppLanguage::en)) { make(); }
    void start() { pastSplash(); }
};

// Name comes before path here, but the struct takes the path first. Both have the same type, so
// swapped arguments would still compile.
Sicherung backup(const QString& id, std::optional<QString> name, std::optional<QString> path, int minute)
{
    return Sicherung{id, QStringLiteral("/backups/") + id + QStringLiteral(".vrn"), std::move(path), std::move(name),
                     QDateTime(QDate(2024, 3, 1), QTime(10, minute))};
}

}  // namespace

TEST(FilesIntoTabs, BackupsGoBackToTheirUntouchedDocumentOrIntoANewTab)
{
    FilesRig rig;
    // The first backup belongs to a saved file; the second has neither name nor path, like a song
    // that was never saved.
    rig.store.listed = {backup(QStringLiteral("1-a"), QStringLiteral("Blues"), QStringLiteral("/songs/blues.vrn"), 0),
                          backup(QStringLiteral("2-b"), std::nullopt, std::nullopt, 5)};
    rig.store.contents[QStringLiteral("1-a")] = ReadBackup{songTitled(QStringLiteral("Blues")), std::nullopt, {}, {}, {}};
    VrnEditorState state;
    state.metronomeOn = true;
    rig.store.contents[QStringLiteral("2-b")] = ReadBackup{songTitled(QString()), state, {}, {}, {}};
    // The start has just reopened the document of the first backup.
    rig.tab(0).songInfoBus.setFilePath(QStringLiteral("/songs/blues.vrn"));
    rig.start();

    ASSERT_EQ(rig.questions.opened, QStringList{QStringLiteral("backups")});
    ASSERT_EQ(rig.questions.backupLines.size(), 2);
    // Only the start of the line is compared because more text follows the name. A backup without
    // a name is listed as "Untitled".
    EXPECT_TRUE(rig.questions.backupLines[0].startsWith(QStringLiteral("Blues   ")));
    EXPECT_TRUE(rig.questions.backupLines[1].startsWith(QStringLiteral("Untitled   ")));
    // Stays open until the question is answered, so code waiting for the backups cannot run ahead
    // of them.
    EXPECT_FALSE(rig.state->sicherungenFertig().isComplete());

    rig.questions.backups.complete(true);
    // The answer alone is not enough: the restore runs as scheduled work, which the flush carries
    // out.
    rig.clock.flush();
    ASSERT_EQ(rig.state->tabs().size(), 2u);
    // The backup goes into tab 0 because that tab already shows the same path. The second one has
    // no document to return to and gets tab 1, with its saved editor state and no original path.
    const SongIoBus& first = rig.tab(0).songIoBus;
    ASSERT_EQ(first.intent(), SongIoIntent::wiederherstellen);
    EXPECT_EQ(first.restore()->backupId, QStringLiteral("1-a"));
    EXPECT_EQ(first.originalPfad(), QStringLiteral("/songs/blues.vrn"));
    const SongIoBus& second = rig.tab(1).songIoBus;
    ASSERT_EQ(second.intent(), SongIoIntent::wiederherstellen);
    EXPECT_EQ(second.restore()->backupId, QStringLiteral("2-b"));
    EXPECT_EQ(second.restore()->editorState.metronomeOn, true);
    EXPECT_EQ(second.originalPfad(), std::nullopt);
    EXPECT_TRUE(rig.state->sicherungenFertig().isComplete());
    // The full log is compared, so it also proves that restoring deletes nothing from the store.
    EXPECT_EQ(rig.store.callLog(), (QStringList{QStringLiteral("liste"), QStringLiteral("lesen 1-a"),
                                                   QStringLiteral("lesen 2-b")}));
}

TEST(FilesIntoTabs, DiscardDeletesEveryListedBackupAndNoAnswerKeepsThem)
{
    // The empty reply means the question ended without a choice. Only an explicit false may
    // delete; in both cases the wait for the backups ends and the single tab remains.
    for (const std::optional<bool> reply : {std::optional<bool>(false), std::optional<bool>()}) {
        FilesRig rig;
        rig.store.listed = {backup(QStringLiteral("1-a"), std::nullopt, std::nullopt, 0),
                              backup(QStringLiteral("2-b"), std::nullopt, std::nullopt, 1)};
        rig.start();
        rig.questions.backups.complete(reply);
        rig.clock.flush();
        const QStringList expected = reply ? QStringList{QStringLiteral("liste"), QStringLiteral("loeschen 1-a"),
                                                           QStringLiteral("loeschen 2-b")}
                                             : QStringList{QStringLiteral("liste")};
        EXPECT_EQ(rig.store.callLog(), expected);
        EXPECT_TRUE(rig.state->sicherungenFertig().isComplete());
        EXPECT_EQ(rig.state->tabs().size(), 1u);
    }
}

TEST(FilesIntoTabs, AnUnreadableBackupIsSkippedAndNoBackupsAskNothing)
{
    FilesRig rig;
    // The first backup is listed but gets no contents, which makes it unreadable.
    rig.store.listed = {backup(QStringLiteral("1-a"), std::nullopt, std::nullopt, 0),
                          backup(QStringLiteral("2-b"), QStringLiteral("B"), std::nullopt, 1)};
    rig.store.contents[QStringLiteral("2-b")] = ReadBackup{songTitled(QStringLiteral("B")), std::nullopt, {}, {}, {}};
    rig.start();
    rig.questions.backups.complete(true);
    rig.clock.flush();
    // The skipped backup uses up no tab, so the second lands in the untouched first one. The
    // unreadable one is not deleted either.
    EXPECT_EQ(rig.tab(0).songIoBus.restore()->backupId, QStringLiteral("2-b"));
    EXPECT_FALSE(rig.store.callLog().contains(QStringLiteral("loeschen 1-a")));

    FilesRig empty;
    empty.start();
    EXPECT_TRUE(empty.questions.opened.isEmpty());
    EXPECT_TRUE(empty.state->sicherungenFertig().isComplete());
}

TEST(FilesIntoTabs, ARefusalEndsTheRoundForTheTabsThatAgreed)
{
    FilesRig rig;
    rig.start();
    rig.state->neuerTab();
    rig.state->neuerTab();
    Pending<bool> all = rig.state->alleTabsDuerfenSchliessen();
    rig.tab(0).tabAktionBus.schliessenAntworten(true);
    rig.tab(1).tabAktionBus.schliessenAntworten(false);
    // One refusal settles the round at once, although tab 2 has not answered yet.
    EXPECT_EQ(all.value(), false);
    // Only tab 0 had agreed, so only it learns that the round ended with the tab still open. Tab 2
    // just has its open question withdrawn.
    EXPECT_TRUE(rig.tab(0).tabAktionBus.takeRoundEndedOpen());
    EXPECT_FALSE(rig.tab(1).tabAktionBus.takeRoundEndedOpen());
    EXPECT_FALSE(rig.tab(2).tabAktionBus.takeRoundEndedOpen());
    EXPECT_FALSE(rig.tab(2).tabAktionBus.pendingClose());
}

TEST(FilesIntoTabs, ExamplesMusicXmlAndPresetsGoToTheirTab)
{
    FilesRig rig;
    rig.settings.setProjectFolderPath(QStringLiteral("/projects"));
    rig.start();
    // The first tab is still untouched, so the example is placed there and no new tab is made.
    rig.state->beispielLaden(exampleSongs().front());
    ASSERT_EQ(rig.tab(0).songIoBus.intent(), SongIoIntent::adopt);
    EXPECT_EQ(rig.tab(0).songIoBus.song()->title, exampleSongs().front().title);

    // The first tab is now taken: the import goes to a new one.
    rig.tab(0).songInfoBus.setDirty(true);
    rig.state->musicXmlImportieren();
    ASSERT_EQ(rig.files.offen.size(), 1u);
    EXPECT_EQ(rig.files.offen[0].filterGroup, QStringLiteral("MusicXML"));
    EXPECT_EQ(rig.files.offen[0].fileExtensions,
              (QStringList{QStringLiteral("musicxml"), QStringLiteral("xml"), QStringLiteral("mxl")}));
    EXPECT_EQ(rig.files.offen[0].startFolder, QStringLiteral("/projects"));
    rig.files.openAnswer.complete(QStringLiteral("/in/score.mxl"));
    rig.clock.flush();
    // An import waits in a separate list and joins the tabs only after it has reported success,
    // which is why tabs() is counted after the answer.
    ASSERT_EQ(rig.state->incomingTabs().size(), 1u);
    EXPECT_EQ(rig.incoming(0).musicXmlImportBus.path(), QStringLiteral("/in/score.mxl"));
    rig.answerImport(rig.incoming(0), true);
    ASSERT_EQ(rig.state->tabs().size(), 2u);

    rig.state->presetSpeichern();
    // The request reaches the freshly imported tab, not the first one.
    EXPECT_EQ(rig.tab(1).songIoBus.intent(), SongIoIntent::presetSpeichern);

    // The open dialog of songs goes through the same file dialogs.
    rig.state->dateiWaehlenUndOeffnen();
    // The list of open requests keeps the import's entry, so this dialog is the second one, at
    // index 1.
    ASSERT_EQ(rig.files.offen.size(), 2u);
    EXPECT_EQ(rig.files.offen[1].fileExtensions, (QStringList{QStringLiteral("vrn"), QStringLiteral("klv")}));
}

}  // namespace files_into_tabs_test
