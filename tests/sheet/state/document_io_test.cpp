/*
 * Drives a page through the buses, timers and question dialogs a tab would use, and checks what
 * reaches the disk, the backup store and the user when a song is saved, opened, closed, restored
 * or transposed. The fixture wires fakes into one page. A request on a bus makes the page open a
 * fake question or file dialog, and the flow stands still until the test completes its answer, so
 * a test can look at the state between two steps. Time passes through the fake scheduler, whose
 * ticks trigger the crash backups. Song files are real and lie in a temporary folder, so each
 * check reads back the bytes written. What a test changes in the fixture's services has to be set
 * before begin builds the page.
 */
#include "base/fake_background_work.h"
#include "io/atomic_write.h"
#include "io/io_test_support.h"
#include "io/preset_store.h"
#include "page_sheet_fixture.h"
#include "settings/fake_preferences_store.h"
#include "shell/fake_document_ports.h"
#include "shell/preset_bus.h"
#include "shell/recent_files_controller.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <thread>
#include <vector>


// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace document_io_test {

using namespace std::chrono_literals;

namespace {

using namespace sheet_test;
using io_test::readFile;
using io_test::writeFile;

// Works on a copy of the shared song, so setting the title leaves the helper's song as it was.
// Bars are shared pointers, which is why tests replace a bar through copyShared and bars.set and
// do not write into it.
Song titled(const QString& title)
{
    Song s = *songWithChords(4);
    s.title = title;
    return s;
}

QByteArray songFile(const Song& song, const std::optional<VrnEditorState>& state = std::nullopt)
{
    if (state)
        return VrnFile::encodeUtf8(song, *state);
    // A file written without an editor-state block.
    QByteArray bytes = VrnFile::encodeUtf8(song, VrnEditorState{});
    return bytes;
}

// A page with fake dialogs, a fake backup store, recent files and a presets bus, writing into a
// folder of its own.
class DocumentLife : public PageSheetFixture {
protected:
    // The page goes before the store and dialogs it was given (its last backup delete reaches them).
    ~DocumentLife() override
    {
        if (page)
            page->dispose();
        // The page is a member of the base class, which is destroyed after the members declared
        // here. Left to itself it would outlive the store, the dialogs and the services it points
        // to.
        page.reset();
    }

    // Builds the page, starts it, then gives it the song if there is one; with none the page keeps
    // the song it starts with. A test that calls this more than once disposes of the page before,
    // because the assignment below constructs the new page while the old one still exists.
    PageSheetState& begin(SongPtr song = nullptr)
    {
        // Tests compare whole sentences, so the language is pinned; those about other languages
        // change it after this call.
        settings.setLanguage(AppLanguage::en);
        PageSheet c = config();
        c.recentFiles = &recent;
        c.presetBus = &presetBus;
        // Records the request and does no zooming, so tests see both values the page sends: the
        // zoom and whether it is to fit.
        c.applyZoom = [this](double z, bool fit) { zooms.push_back({z, fit}); };
        c.activateTab = [this] { ++activations; };
        SheetServices all = services();
        // The page gets a pointer to the fixture's own struct, so the struct has to live as long
        // as the page and be filled in before the page is built.
        all.documents = &docs;
        page = std::make_unique<PageSheetState>(c, all);
        page->initState();
        if (song)
            page->setSong(std::move(song));
        // Runs what the start and the new song left with the scheduler, so that the test begins
        // with a settled page.
        scheduler.flush();
        return *page;
    }

    // One undoable edit: bar 0 gets the chord.
    void edit(const QString& chord = QStringLiteral("G7"))
    {
        // The new bar is a copy of bar 0 whose whole chord list is replaced by a single chord of
        // four beats from beat 0. The bar's other contents stay, and the song needs at least one
        // bar.
        page->updateBar(0, page->song().bars[0]->copyShared({.chordBars = std::vector{chordAt(0, 4, chord)}}));
    }

    // Only forms a path inside the temporary folder; nothing is created.
    QString file(const QString& name) const { return dir.filePath(name); }
    // The texts in the order shown, without their durations, for comparing a whole run of messages
    // at once.
    QStringList messageTexts() const
    {
        QStringList out;
        for (const auto& m : messages.messages)
            out << m.text;
        return out;
    }

    // Members are initialised in the order they are declared and destroyed in reverse. The folder
    // comes before the preset store that takes paths in it, the preferences before the recent
    // files, and the store before the bus, so reordering these lines would use members not yet
    // constructed.
    QTemporaryDir dir;
    FakeFileDialogs files;
    FakeDocumentDialogs questions;
    FakeDialogs dialogs;
    FakeBackupStore store;
    FakePreferencesStore prefs;
    RecentFilesController recent{prefs};
    PresetStore presets{dir.filePath(QStringLiteral("docs")), dir.filePath(QStringLiteral("factory.vrn"))};
    PresetBus presetBus{presets};
    // Holds addresses of the members above. Tests that want the backup text made in the background
    // set its work pointer as well, before begin.
    DocumentServices docs{&files, &questions, &dialogs, &store, &presets};
    // One entry for each zoom request, in order; an empty list shows that the zoom was left alone.
    std::vector<std::pair<double, bool>> zooms;
    // Counts how often the page asked for its tab to be brought to the front.
    int activations = 0;
};

// ---------------------------------------------------------------- saving

class DocumentSave : public DocumentLife {};

// The full path of a first save: the request opens the question, yes opens the file dialog, and
// the chosen name leads to the write. After it the path, the dirty flag, the recent files and the
// status line must all agree with the new file.
TEST_F(DocumentSave, TheFirstSaveAsksThenProposesTheTitleAndWritesTheChosenName)
{
    settings.setProjectFolderPath(dir.path());
    begin(std::make_shared<const Song>(titled(QStringLiteral("Autumn  Leaves"))));
    edit();
    tab.songIoBus.requestSave();
    EXPECT_EQ(questions.opened, QStringList{QStringLiteral("firstSave")});
    EXPECT_TRUE(files.saveRequests.empty());
    questions.firstSave.complete(true);
    ASSERT_EQ(files.saveRequests.size(), 1u);
    const SaveDialogRequest& a = files.saveRequests[0];
    // The two spaces in the title become one underscore. That is done for the proposed name only:
    // the title read back from the file below still has both spaces.
    EXPECT_EQ(a.proposal, QStringLiteral("Autumn_Leaves.vrn"));
    EXPECT_EQ(a.filterGroup, QStringLiteral("Varnel"));
    EXPECT_EQ(a.fileExtensions, QStringList{QStringLiteral("vrn")});
    EXPECT_EQ(a.startFolder, dir.path());

    // Typed without the extension.
    files.saveAnswer.complete(file(QStringLiteral("Leaves")));
    const QString path = file(QStringLiteral("Leaves.vrn"));
    ASSERT_TRUE(QFileInfo::exists(path));
    const QByteArray bytes = readFile(path);
    // Reads the file back through the decoder, so the test holds the content to account and not
    // the exact bytes.
    EXPECT_EQ(VrnFile::decodeUtf8(bytes).title, QStringLiteral("Autumn  Leaves"));
    const std::optional<VrnEditorState> state = VrnFile::decodeEditorStateUtf8(bytes);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->globalModus, QStringLiteral("modeA"));
    EXPECT_EQ(state->loopEnabled, false);
    EXPECT_EQ(page->filePath(), path);
    EXPECT_FALSE(tab.songInfoBus.dirty());
    EXPECT_EQ(recent.paths(), QStringList{path});
    EXPECT_EQ(status.message(), QStringLiteral("Saved: Leaves.vrn"));
    EXPECT_EQ(status.duration(), 3000ms);
    // The dirty flag is already down above, before this flush; the path and the base name on the
    // info bus are looked at only after the scheduler has run.
    scheduler.flush();
    EXPECT_EQ(tab.songInfoBus.filePath(), path);
    EXPECT_EQ(tab.songInfoBus.fileBaseName(), QStringLiteral("Leaves"));
}

TEST_F(DocumentSave, SaveAsProposesTheTitleMadeSafeWithoutTheQuestion)
{
    // A run of spaces becomes one underscore, a slash or a tab becomes a hyphen, and spaces and
    // dots at the ends go: the last title loses its outer spaces and its dot and gives My-Tune. An
    // empty title gives the placeholder name, whose own space stays.
    const struct {
        const char* title;
        const char* proposed;
    } cases[] = {
        {"Autumn  Leaves", "Autumn_Leaves.vrn"},
        {"a/b", "a-b.vrn"},
        {"", "Ohne Titel.vrn"},
        {"Ohne Titel", "Ohne Titel.vrn"},
        {" My\tTune. ", "My-Tune.vrn"},
    };
    begin();
    for (const auto& c : cases) {
        page->setSong(std::make_shared<const Song>(titled(QString::fromUtf8(c.title))));
        tab.songIoBus.requestSaveAs();
        ASSERT_FALSE(files.saveRequests.empty());
        EXPECT_EQ(files.saveRequests.back().proposal, QString::fromUtf8(c.proposed)) << c.title;
        // Cancelling ends this save. Without it the save would still be waiting, and the request
        // of the next case would be ignored.
        files.saveAnswer.complete(std::nullopt);
    }
    EXPECT_TRUE(questions.opened.isEmpty());
}

// Leaves the save at both places where it can be left: no at the question, where the file dialog
// must not open, and no location in the dialog. Only an edited song shows that the dirty flag
// survives.
TEST_F(DocumentSave, CancellingTheQuestionOrTheLocationChangesNothing)
{
    begin();
    edit();
    tab.songIoBus.requestSave();
    questions.firstSave.complete(false);
    EXPECT_TRUE(files.saveRequests.empty());
    tab.songIoBus.requestSave();
    questions.firstSave.complete(true);
    files.saveAnswer.complete(std::nullopt);
    EXPECT_TRUE(tab.songInfoBus.dirty());
    EXPECT_FALSE(page->filePath());
    EXPECT_TRUE(recent.paths().isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// One save at a time: while the first waits at its question, a second save and a save as are both
// dropped, not queued. So there is one question and, after yes, one file dialog.
TEST_F(DocumentSave, ASecondSaveWhileOneWaitsIsIgnored)
{
    begin();
    edit();
    tab.songIoBus.requestSave();
    tab.songIoBus.requestSave();
    tab.songIoBus.requestSaveAs();
    EXPECT_EQ(questions.opened, QStringList{QStringLiteral("firstSave")});
    questions.firstSave.complete(true);
    EXPECT_EQ(files.saveRequests.size(), 1u);
    files.saveAnswer.complete(file(QStringLiteral("x.vrn")));
    // Once it has ended, the next save runs.
    tab.songIoBus.requestSaveAs();
    EXPECT_EQ(files.saveRequests.size(), 2u);
}

// Three snapshots with different titles are needed: the current song, one to undo to and one to
// redo. Saving gives the file's name to those whose title is blank, and two spaces count as blank.
TEST_F(DocumentSave, ABlankTitleTakesTheFileNameInEverySnapshotWithABlankTitle)
{
    begin(std::make_shared<const Song>(titled(QString())));
    edit(QStringLiteral("A"));
    // A snapshot with a title of its own keeps it.
    page->setSong(std::make_shared<const Song>(page->song().copyWith({.title = QStringLiteral("Named")})));
    edit(QStringLiteral("B"));
    page->setSong(std::make_shared<const Song>(page->song().copyWith({.title = QStringLiteral("  ")})));
    edit(QStringLiteral("C"));
    page->undo();
    // Setting a song adds no undo step, so only the three edits count. They stored the empty
    // title, Named and the two spaces; the undo took the last one back as the current song. That
    // leaves the empty title and Named to undo to, and the song with chord C to redo.
    ASSERT_EQ(page->history().undoStack().size(), 2u);
    ASSERT_EQ(page->history().redoStack().size(), 1u);
    tab.songIoBus.requestSaveAs();
    files.saveAnswer.complete(file(QStringLiteral("My Tune.vrn")));

    EXPECT_EQ(page->song().title, QStringLiteral("My Tune"));
    QStringList undoTitles;
    for (const SongPtr& s : page->history().undoStack())
        undoTitles << s->title;
    EXPECT_EQ(undoTitles, (QStringList{QStringLiteral("My Tune"), QStringLiteral("Named")}));
    EXPECT_EQ(page->history().redoStack().front()->title, QStringLiteral("My Tune"));
    // Still two: taking the file's name as title is no edit of its own, so it cannot be undone
    // separately.
    EXPECT_EQ(page->history().undoStack().size(), 2u);
}

// The extension is recognised whatever its case, so no second one is appended, and it is left out
// of the title.
TEST_F(DocumentSave, AnUntitledSongIsRetitledAndSavedUnderTheChosenName)
{
    begin(std::make_shared<const Song>(titled(QString())));
    edit();
    tab.songIoBus.requestSaveAs();
    files.saveAnswer.complete(file(QStringLiteral("My Tune.VRN")));
    // The extension typed in capitals is kept.
    EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral("My Tune.VRN"))));
    EXPECT_EQ(page->song().title, QStringLiteral("My Tune"));
    EXPECT_EQ(tab.songInfoBus.title(), QStringLiteral("My Tune"));
    EXPECT_EQ(status.message(), QStringLiteral("Saved: My Tune.VRN"));
}

// The path comes from opening the file. With one, a plain save goes straight to the write, because
// the file on disk is still the one the page read.
TEST_F(DocumentSave, ASongWithAPathIsWrittenInPlaceWithoutADialog)
{
    const QString path = file(QStringLiteral("Song.vrn"));
    writeFile(path, songFile(titled(QStringLiteral("Song"))));
    begin();
    page->openSongAt(path);
    edit(QStringLiteral("F#m"));
    tab.songIoBus.requestSave();
    EXPECT_TRUE(questions.opened.isEmpty());
    EXPECT_TRUE(files.saveRequests.empty());
    EXPECT_EQ(VrnFile::decodeUtf8(readFile(path)).bars[0]->chordBars[0].chord, QStringLiteral("F#m"));
    EXPECT_FALSE(tab.songInfoBus.dirty());
}

// The write is made to fail by a limit on the size of files. Afterwards everything must be as
// before the save: the file's bytes, the folder, the path, the dirty flag and the recent files.
TEST_F(DocumentSave, AFailedWriteKeepsTheOldFileTheDirtyFlagAndThePath)
{
    const QString path = file(QStringLiteral("Song.vrn"));
    const QByteArray old = songFile(titled(QStringLiteral("Song")));
    writeFile(path, old);
    begin();
    page->openSongAt(path);
    // Opening put the path into the recent files. Taken out here, it would come back only if the
    // failed save listed it.
    recent.remove(path);
    // A long song that does not fit on the "disk".
    Song big = page->song();
    // Adds the same shared bar 200 times, which is enough to push the encoded song over the limit
    // set below.
    for (int i = 0; i < 200; ++i)
        big.bars.push_back(big.bars[0]);
    page->setSong(std::make_shared<const Song>(big));
    edit();
    // Drops the message about the opened file, so the count below is that of the save alone.
    messages.messages.clear();
    {
        // The limit lies ten bytes above the old file's size: the old content would fit, the long
        // song does not. The inner block keeps the limit to the save, so that the rest of the test
        // can use files normally.
        io_test::FileSizeLimit limit(old.size() + 10);
        tab.songIoBus.requestSave();
    }
    EXPECT_EQ(readFile(path), old);
    // Hidden files are listed too, so that a temporary file left behind by the broken write would
    // show up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Song.vrn")});
    EXPECT_TRUE(tab.songInfoBus.dirty());
    EXPECT_EQ(page->filePath(), path);
    EXPECT_TRUE(recent.paths().isEmpty());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text,
              QStringLiteral("Error while saving: The file cannot be written: the file would be too large\n") + path);
    EXPECT_EQ(messages.messages[0].duration, 4000ms);

    // The German interface gives the reason in German too, and so does a file that cannot be read.
    settings.setLanguage(AppLanguage::de);
    messages.messages.clear();
    {
        io_test::FileSizeLimit limit(old.size() + 10);
        tab.songIoBus.requestSave();
    }
    // A folder with a song file's name can be found but not read as a file, which gives the
    // message for a failed read, not the one for a file that is gone.
    const QString folder = file(QStringLiteral("Ordner.vrn"));
    ASSERT_TRUE(QDir().mkpath(folder));
    page->openSongAt(folder);
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[0].text,
              QStringLiteral("Fehler beim Speichern: Die Datei lässt sich nicht schreiben: die Datei wäre zu groß\n") +
                  path);
    EXPECT_EQ(messages.messages[1].text, QStringLiteral("Fehler beim Lesen: „Ordner.vrn“ ist ein Ordner, keine Datei."));
}

// The save runs in a child process that is not the superuser (who writes into any folder), with a
// file it could overwrite in place: only the folder stops it.
TEST_F(DocumentSave, SavingIntoAReadOnlyFolderLeavesTheOldFileAndTheTabDirty)
{
    // Everyone may list and enter, nobody may write; the owner's write right is added where it is
    // wanted.
    const auto readAndEnter = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                              QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    // A temporary folder is private to its owner. The child runs as another user and has to pass
    // through it to reach the folder inside.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), readAndEnter | QFileDevice::WriteOwner));
    const QString folder = file(QStringLiteral("ro"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/Song.vrn");
    const QByteArray old = songFile(titled(QStringLiteral("Song")));
    writeFile(path, old);
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                                QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther));
    begin();
    page->openSongAt(path);
    edit();
    // Taken away only now, since the file had to be written into the folder first.
    ASSERT_TRUE(QFile::setPermissions(folder, readAndEnter));
    // What the child changes in its memory, a failed expectation included, does not reach this
    // process. So the child sums up the outcome in one string, and the parent compares that.
    const QString report = io_test::inUnprivilegedChild([&] {
        tab.songIoBus.requestSave();
        const QString last = messages.messages.empty() ? QString() : messages.messages.back().text;
        return QStringLiteral("dirty: %1, path kept: %2, message: %3")
            .arg(tab.songInfoBus.dirty() ? u"yes" : u"no", page->filePath() == path ? u"yes" : u"no", last);
    });
    // Gives the write right back, without which the temporary folder could not be cleared away by
    // its owner.
    QFile::setPermissions(folder, readAndEnter | QFileDevice::WriteOwner);
    EXPECT_EQ(report, QStringLiteral("dirty: yes, path kept: yes, message: Error while saving: The file cannot be "
                                     "opened: permission denied\n") + path);
    EXPECT_EQ(readFile(path), old);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Song.vrn")});
}

TEST_F(DocumentSave, OnATabWithoutEngineTheFileCarriesNoTransportFlags)
{
    // The page gets its engine with its configuration, so this has to be set before begin.
    withEngine = false;
    begin();
    tab.songIoBus.requestSaveAs();
    files.saveAnswer.complete(file(QStringLiteral("a.vrn")));
    const std::optional<VrnEditorState> state = VrnFile::decodeEditorStateUtf8(readFile(file(QStringLiteral("a.vrn"))));
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->loopEnabled);
    EXPECT_FALSE(state->repeatPlayback);
    EXPECT_EQ(state->zoomLevel, 1.0);
}

// ---------------------------------------------------------------- saving over someone else's save

// The tab opens Blues.vrn; another program (or window) may then save the same file, as a save does:
// a new file renamed over the old one.
class DocumentSaveOverOthers : public DocumentLife {
protected:
    // Starts a case afresh, also when a page of an earlier case still exists: the file is written
    // anew with its first content, the page opens it, and the records of the fakes are emptied so
    // that the counts begin at zero.
    void openBlues()
    {
        if (page) {
            page->dispose();
            page.reset();
        }
        writeFile(path, songFile(titled(QStringLiteral("Blues"))));
        begin();
        page->openSongAt(path);
        questions.opened.clear();
        questions.messages.clear();
        files.saveRequests.clear();
    }
    // Writes past the page, so the page can learn of it only by looking at the file. The song is
    // the one openBlues wrote except for the chord in bar 0, by which the tests tell whose save is
    // on the disk.
    void othersSave(const QString& chord)
    {
        Song theirs = titled(QStringLiteral("Blues"));
        theirs.bars.set(0, theirs.bars[0]->copyShared({.chordBars = std::vector{chordAt(0, 4, chord)}}));
        atomicWrite(path, VrnFile::encodeUtf8(theirs, VrnEditorState{}));
    }
    static QString firstChordIn(const QString& file)
    {
        return VrnFile::decodeUtf8(readFile(file)).bars[0]->chordBars.at(0).chord;
    }

    // Can use the folder already, as the base class is constructed before this member.
    const QString path = file(QStringLiteral("Blues.vrn"));
};

// The other's chord is Am7 and the tab's is Em7, so the first chord in Blues.vrn tells who won.
// Only overwrite puts Em7 there; save as puts it into a second file; cancel writes nothing and
// leaves the tab dirty.
TEST_F(DocumentSaveOverOthers, TheSaveAsksFirstAndEachAnswerDoesWhatItSays)
{
    struct Case {
        const char* name;
        FileChangedChoice choice;
        const char* inBlues;     // the first chord of Blues.vrn afterwards
        const char* savedAs;     // the file the tab's song went to instead, if any
        bool dirty;
    };
    const Case cases[] = {
        {"overwrite", FileChangedChoice::overwrite, "Em7", nullptr, false},
        {"save as", FileChangedChoice::saveAs, "Am7", "Blues again.vrn", false},
        {"cancel", FileChangedChoice::cancel, "Am7", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed in each round: the overwrite case leaves Em7 in the file, and the save as case
        // leaves the page with another path.
        openBlues();
        othersSave(QStringLiteral("Am7"));
        edit(QStringLiteral("Em7"));
        tab.songIoBus.requestSave();
        ASSERT_EQ(questions.opened, QStringList{QStringLiteral("fileChanged")});
        EXPECT_EQ(questions.messages, QStringList{QStringLiteral("Blues.vrn")});
        EXPECT_EQ(firstChordIn(path), QStringLiteral("Am7")) << "nothing is written before the answer";
        questions.fileChanged.complete(c.choice);
        // Save as goes on to the file dialog, and the page then belongs to the new file. The other
        // two answers open no dialog and keep the path.
        if (c.savedAs) {
            ASSERT_EQ(files.saveRequests.size(), 1u);
            files.saveAnswer.complete(file(QString::fromUtf8(c.savedAs)));
            EXPECT_EQ(firstChordIn(file(QString::fromUtf8(c.savedAs))), QStringLiteral("Em7"));
            EXPECT_EQ(page->filePath(), file(QString::fromUtf8(c.savedAs)));
        } else {
            EXPECT_TRUE(files.saveRequests.empty());
            EXPECT_EQ(page->filePath(), path);
        }
        EXPECT_EQ(firstChordIn(path), QString::fromUtf8(c.inBlues));
        EXPECT_EQ(tab.songInfoBus.dirty(), c.dirty);
    }
}

// Only a write by someone else asks: the tab's own saves do not, nor a file that has gone.
TEST_F(DocumentSaveOverOthers, TheTabsOwnSavesAndAFileThatIsGoneAskNothing)
{
    openBlues();
    // The second round is the one that matters: it would ask if the page still compared the file
    // with the state it was opened in and not with its own first save.
    for (const char* chord : {"Dm7", "G7"}) {
        edit(QString::fromUtf8(chord));
        tab.songIoBus.requestSave();
        EXPECT_EQ(firstChordIn(path), QString::fromUtf8(chord));
    }
    // With the file gone there is nobody's work to overwrite, so the save simply creates it again.
    ASSERT_TRUE(QFile::remove(path));
    edit(QStringLiteral("Cmaj7"));
    tab.songIoBus.requestSave();
    EXPECT_EQ(firstChordIn(path), QStringLiteral("Cmaj7"));
    EXPECT_TRUE(questions.opened.isEmpty());
    EXPECT_FALSE(tab.songInfoBus.dirty());

    // The stamp follows the file written last.
    othersSave(QStringLiteral("Am7"));
    edit(QStringLiteral("F"));
    tab.songIoBus.requestSave();
    EXPECT_EQ(questions.opened, QStringList{QStringLiteral("fileChanged")});
}

// Three questions hang together here: saving in the close question runs into the changed file, and
// cancelling there must travel back as a no to closing. Otherwise the tab would close with its
// edit unsaved.
TEST_F(DocumentSaveOverOthers, SaveInTheCloseQuestionAsksTooAndCancelKeepsTheTab)
{
    openBlues();
    othersSave(QStringLiteral("Am7"));
    edit(QStringLiteral("Em7"));
    Pending<bool> answer = tab.tabAktionBus.schliessenAnfragen(false);
    scheduler.flush();
    questions.quit.complete(QuitChoice::save);
    EXPECT_EQ(questions.opened, (QStringList{QStringLiteral("quit"), QStringLiteral("fileChanged")}));
    questions.fileChanged.complete(FileChangedChoice::cancel);
    EXPECT_EQ(answer.value(), false);
    EXPECT_EQ(firstChordIn(path), QStringLiteral("Am7"));
    EXPECT_TRUE(tab.songInfoBus.dirty());
}

// A restored backup starts from its file as it is at the restore: saving it asks nothing and deletes
// the backup; a later save by someone else is noticed.
TEST_F(DocumentSaveOverOthers, ARestoredBackupSavesOverItsFileAndNoticesLaterSaves)
{
    writeFile(path, songFile(titled(QStringLiteral("Blues"))));
    begin();
    Song restored = titled(QStringLiteral("Blues"));
    restored.bars.set(0, restored.bars[0]->copyShared({.chordBars = std::vector{chordAt(0, 4, QStringLiteral("Em7"))}}));
    // Hands over the editor state, the backup's id, the file it belonged to and the song. The page
    // takes the path without opening the file.
    tab.songIoBus.requestWiederherstellen({}, QStringLiteral("1700000000000000-abc"), path, restored);
    tab.songIoBus.requestSave();
    EXPECT_TRUE(questions.opened.isEmpty());
    EXPECT_EQ(firstChordIn(path), QStringLiteral("Em7"));
    EXPECT_EQ(store.callLog(), QStringList{QStringLiteral("loeschen 1700000000000000-abc")});

    // The save above made the page's own file the one to compare with, so this write by someone
    // else must be noticed again.
    othersSave(QStringLiteral("Am7"));
    edit(QStringLiteral("D"));
    tab.songIoBus.requestSave();
    EXPECT_EQ(questions.opened, QStringList{QStringLiteral("fileChanged")});
}

// ---------------------------------------------------------------- opening

class DocumentOpen : public DocumentLife {};

// The page is first given an edit, a selection and a cancelled save, so that the test can see each
// of them gone after opening. The title in the file is only the placeholder, which is filled with
// the file's base name.
TEST_F(DocumentOpen, AFileReplacesTheSongCleanWithoutHistoryAndItsPlaceholderTitled)
{
    const QString path = file(QStringLiteral("Blues in F.vrn"));
    VrnEditorState state;
    state.zoomFitMode = true;
    state.zoomLevel = 2.5;
    state.metronomeOn = true;
    state.loopEnabled = true;
    writeFile(path, songFile(titled(QStringLiteral("%f")), state));
    begin();
    edit();
    page->handleSelectionRequest(0, 0, SelectionMode::single);
    tab.songIoBus.requestSaveAs();  // a save waiting meanwhile does not matter
    files.saveAnswer.complete(std::nullopt);
    // The edit above made the tab dirty, and opening would then stop at the question about unsaved
    // changes.
    page->markClean();

    tab.songIoBus.requestOpenPath(path);
    EXPECT_TRUE(questions.opened.isEmpty());
    EXPECT_EQ(page->song().title, QStringLiteral("Blues in F"));
    EXPECT_FALSE(page->history().canUndo());
    EXPECT_TRUE(page->selection().selectedChords.empty());
    EXPECT_FALSE(tab.songInfoBus.dirty());
    EXPECT_EQ(page->filePath(), path);
    EXPECT_EQ(recent.paths(), QStringList{path});
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, QStringLiteral("Opened: Blues in F.vrn"));
    EXPECT_EQ(messages.messages[0].duration, 2000ms);
    // Fit to width whatever the zoom level says.
    EXPECT_EQ(zooms, (std::vector<std::pair<double, bool>>{{1.0, true}}));
    EXPECT_TRUE(settings.settings().metronomeOn);
    EXPECT_TRUE(engine.loop);
    EXPECT_TRUE(engine.metronome);
}

// The window waits for the answer to bring a tab made for the file to the front, and gives the page
// the engine there: the answer comes once the file is read, before its song and editor state are in
// place; a file refused is answered no and leaves the song.
TEST_F(DocumentOpen, ATakenFileIsAnsweredBeforeItIsInPlace)
{
    struct Case {
        const char* name;
        bool musicXml;
        QByteArray bytes;
        std::optional<bool> answer;
        QString titleAfter;
    };
    VrnEditorState looping;
    looping.loopEnabled = true;
    // The loop flag is saved as on, so it can be seen reaching the engine the page is given only
    // in the middle of opening.
    const QByteArray good = songFile(titled(QStringLiteral("Taken")), looping);
    const QByteArray score = readFile(QDir(qEnvironmentVariable("VARNEL_TEST_DATA_DIR"))
                                          .filePath(QStringLiteral("musicxml/lead_sheet.musicxml")));
    const Case cases[] = {
        {"a song file", false, good, true, QStringLiteral("Taken")},
        {"a song file cut off", false, good.chopped(4), false, QStringLiteral("Before")},
        {"a MusicXML file", true, score, true, QStringLiteral("Harbour Lights")},
        {"a MusicXML file cut off", true, score.left(200), false, QStringLiteral("Before")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        withEngine = false;
        begin(std::make_shared<const Song>(titled(QStringLiteral("Before"))));
        // The engine serves all the cases, so the loop switched on by an earlier one is switched
        // off again.
        engine.setLoopEnabled(false);
        const QString path = file(QString::fromUtf8(c.name) + (c.musicXml ? QStringLiteral(".musicxml") : QStringLiteral(".vrn")));
        writeFile(path, c.bytes);
        Pending<bool> taken;
        std::optional<bool> answered;
        QString titleAnswered;
        // Runs in the midst of the opening. It notes the title the page has at that moment, which
        // must still be the old one, then hands the page an engine. The editor state applied
        // afterwards has to find that engine.
        taken.then([&](bool yes) {
            answered = yes;
            titleAnswered = page->song().title;
            // As the window does when it brings the file's tab to the front.
            withEngine = true;
            page->didUpdateWidget(config());
        });
        if (c.musicXml)
            tab.musicXmlImportBus.requestImport(path, taken);
        else
            tab.songIoBus.requestOpenPath(path, taken);
        // The request has come to its end by the time it returns, so the answer can be checked at
        // once. A file cut off gives no, not silence.
        EXPECT_EQ(answered, c.answer);
        EXPECT_EQ(titleAnswered, QStringLiteral("Before"));
        EXPECT_EQ(page->song().title, c.titleAfter);
        if (!c.musicXml)
            EXPECT_EQ(engine.loop, c.answer == true) << "the file's loop reaches the engine given at the answer";
        page->dispose();
        page.reset();
    }
}

TEST_F(DocumentOpen, AFileWithoutEditorStateLeavesSettingsAndZoomAlone)
{
    const QString path = file(QStringLiteral("plain.vrn"));
    writeFile(path, songFile(titled(QStringLiteral("Plain"))));
    settings.setMetronomeOn(true);
    settings.setSubdivisionsPerBeat(4.0);
    begin();
    // Both flags are set opposite to what is expected after opening, so a change shows: the loop
    // goes from on to off, the repeat from off to on.
    engine.setLoopEnabled(true);
    engine.setRepeatPlayback(false);
    const AppSettings before = settings.settings();
    page->openSongAt(path);
    EXPECT_EQ(settings.settings(), before);
    EXPECT_TRUE(zooms.empty());
    EXPECT_FALSE(engine.loop);
    EXPECT_TRUE(engine.repeat);
}

TEST_F(DocumentOpen, AnUnknownModeNameChangesEveryOtherSetting)
{
    // Set to the second mode, because falling back to modeA for the unknown name would otherwise
    // go unnoticed.
    settings.setGlobalModus(SongModus::modeB);
    VrnEditorState state;
    state.globalModus = QStringLiteral("modeC");
    state.instrumentPatch = 24;
    state.zoomLevel = 1.5;
    begin();
    page->applyEditorState(state);
    EXPECT_EQ(settings.settings().globalModus, SongModus::modeB);
    EXPECT_EQ(settings.settings().instrumentPatch, 24);
    EXPECT_EQ(engine.instrument, 24);
    EXPECT_EQ(zooms, (std::vector<std::pair<double, bool>>{{1.5, false}}));
}

// The grid a file was saved with, held where the file is read to the grids one can choose.
TEST_F(DocumentOpen, AFilesGridIsHeldToTheGridsOneCanChoose)
{
    // Values are held between 0.25 and 4 subdivisions per beat: 1e6 becomes 4 and 1e-9 becomes
    // 0.25. Zero and negative values are not moved to the nearest limit but ignored, so the
    // setting stays at 1.
    struct Case {
        const char* name;
        double stored;
        double expected;
    };
    // The setting is 1 before each file.
    const Case cases[] = {
        {"sixteenths", 4.0, 4.0},          {"whole notes", 0.25, 0.25},   {"finer than sixteenths", 1e6, 4.0},
        {"coarser than a whole", 1e-9, 0.25}, {"zero is not taken", 0.0, 1.0}, {"negative is not taken", -2.0, 1.0},
    };
    begin();
    int k = 0;
    for (const Case& c : cases) {
        settings.setSubdivisionsPerBeat(1.0);
        VrnEditorState state;
        state.subdivisionsPerBeat = c.stored;
        // A name of its own for each case, so the path checked below proves that this file was
        // opened and not the one before.
        const QString path = file(QStringLiteral("grid%1.vrn").arg(k++));
        writeFile(path, songFile(titled(QStringLiteral("Grid")), state));
        tab.songIoBus.requestOpenPath(path);
        ASSERT_EQ(page->filePath(), path) << c.name;
        EXPECT_EQ(settings.settings().subdivisionsPerBeat, c.expected) << c.name;
    }
}

// The two failures treat the recent files differently: a file that is gone drops out of the list,
// one that is damaged stays in it. In both cases the page keeps the very same song object and gets
// no path.
TEST_F(DocumentOpen, MissingAndBrokenFilesAreReportedAndTheSongStays)
{
    begin();
    const SongPtr before = page->songPtr();
    const QString gone = file(QStringLiteral("gone.vrn"));
    recent.add(gone);
    page->openSongAt(gone);
    EXPECT_TRUE(recent.paths().isEmpty());
    const QString broken = file(QStringLiteral("broken.vrn"));
    writeFile(broken, "{ not json");
    recent.add(broken);
    page->openSongAt(broken);
    EXPECT_EQ(recent.paths(), QStringList{broken});
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[0].text, QStringLiteral("File not found: gone.vrn"));
    // Named, with what is wrong in words a musician understands; the parser's account goes to the log.
    EXPECT_EQ(messages.messages[1].text, QStringLiteral("“broken.vrn” is damaged and cannot be read."));
    EXPECT_EQ(page->songPtr(), before);
    EXPECT_FALSE(page->filePath());
}

// Files made to hurt: each is refused with words a musician understands, in the interface language,
// or opens with what a lead sheet can use. The brackets are as many as in the file first found; the
// texts are a tenth of theirs, which shows the cut as well and reads ten times faster.
TEST_F(DocumentOpen, HostileFilesAreRefusedOrOpenWithTheirTextsCut)
{
    // Puts the given members into a well-formed song file, so that a refusal can come only from
    // what the case adds.
    const auto songOf = [](const std::string& members) {
        return QByteArray::fromStdString(R"({"formatVersion":1,"song":{)" + members + "}}");
    };
    // Ten megabytes of brackets, and a file whose song object lies 64 levels deep in unknown members.
    const QByteArray deep = QByteArray(5'000'000, '[') + QByteArray(5'000'000, ']');
    std::string unknown = "0";
    // Wraps the zero in 63 objects. They lie inside the song object, which lies inside the
    // outermost one: 63 + 2 = 65 levels, one more than the 64 named in the log line below.
    for (int level = 0; level < 63; ++level)
        unknown = R"({"x":)" + unknown + "}";
    const QByteArray deepInside = songOf(R"("title":"T","x":)" + unknown);
    std::string bars = "{}";
    // Counts from 1 because the text already holds one bar: 1 + 59,999 makes 60,000.
    for (int i = 1; i < 60'000; ++i)
        bars += ",{}";
    const std::string megabyte(1'000'000, 'a');

    struct Case {
        const char* name;
        QByteArray bytes;
        AppLanguage language;
        QString message;  // empty: the file opens
        // Must be given wherever the message is empty, since it is then called without a test, and
        // calling an empty std::function throws.
        std::function<void(const Song&)> check = nullptr;
    };
    const QString refusedEn = QStringLiteral("“hostile.vrn” is not a song file, or it is damaged.");
    // Too much depth refuses the file, while too long a text is only shortened: a title of a
    // million letters keeps 500, a chord keeps 200. The 60,000 bars are all kept.
    const Case cases[] = {
        {"brackets", deep, AppLanguage::en, refusedEn},
        {"brackets, German", deep, AppLanguage::de,
         QStringLiteral("„hostile.vrn“ ist keine Song-Datei oder beschädigt.")},
        {"brackets, Spanish", deep, AppLanguage::es,
         QStringLiteral("«hostile.vrn» no es un archivo de canción o está dañado.")},
        {"brackets, Italian", deep, AppLanguage::it,
         QStringLiteral("«hostile.vrn» non è un file di brano oppure è danneggiato.")},
        {"unknown members one level too deep", deepInside, AppLanguage::en, refusedEn},
        {"60,000 empty bars", songOf(R"("bars":[)" + bars + "]"), AppLanguage::en, {},
         [](const Song& s) { EXPECT_EQ(s.bars.size(), 60'000u); }},
        {"megabyte title", songOf(R"("title":")" + megabyte + R"(")"), AppLanguage::en, {},
         [](const Song& s) { EXPECT_EQ(s.title, QString(500, u'a')); }},
        {"megabyte chord",
         songOf(R"("bars":[{"chordBars":[{"startBeat":0,"lengthBeats":4,"chord":")" + megabyte + R"("}]}])"),
         AppLanguage::en, {}, [](const Song& s) { EXPECT_EQ(s.bars.at(0)->chordBars.at(0).chord, QString(200, u'a')); }},
    };
    begin();
    const QString path = file(QStringLiteral("hostile.vrn"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.setLanguage(c.language);
        // Each case starts from this song, clean, so that opening raises no question and a refusal
        // can be told by the song object staying the same.
        page->replaceSong(titled(QStringLiteral("Before")), std::nullopt);
        const SongPtr before = page->songPtr();
        writeFile(path, c.bytes);
        messages.messages.clear();
        io_test::LogCapture log;
        page->openSongAt(path);
        ASSERT_EQ(messages.messages.size(), 1u);
        if (c.message.isEmpty()) {
            EXPECT_EQ(messages.messages[0].text, QStringLiteral("Opened: hostile.vrn"));
            EXPECT_EQ(page->filePath(), path);
            c.check(page->song());
            continue;
        }
        EXPECT_EQ(messages.messages[0].text, c.message);
        EXPECT_EQ(page->songPtr(), before);
        EXPECT_FALSE(page->filePath());
        // The reader's own reason, for whoever looks into the log.
        EXPECT_EQ(io_test::LogCapture::startingWith(QStringLiteral("[PageSheet] ")),
                  QStringList{QStringLiteral("[PageSheet] song file refused: ") + path +
                              QStringLiteral(": Ungültige Song-Datei (Listen und Objekte mehr als 64 Ebenen tief)")});
    }

    // A preset is read by the same reader and refused in the same words.
    settings.setLanguage(AppLanguage::en);
    messages.messages.clear();
    writeFile(path, deep);
    tab.songIoBus.requestPresetLaden(path, std::nullopt, std::nullopt);
    EXPECT_EQ(messageTexts(), QStringList{refusedEn});
}

// Goes through the answers on one page: cancel, save with the location cancelled, save with a
// location, and discard. The other file may open only after a save that succeeded or after
// discard.
TEST_F(DocumentOpen, UnsavedChangesAskFirstAndSaveOpensOnlyAfterTheSaveSucceeded)
{
    const QString other = file(QStringLiteral("other.vrn"));
    writeFile(other, songFile(titled(QStringLiteral("Other"))));
    begin();
    edit();

    tab.songIoBus.requestOpenPath(other);
    ASSERT_EQ(questions.opened, QStringList{QStringLiteral("discard")});
    questions.discard.complete(DiscardChoice::cancel);
    EXPECT_NE(page->song().title, QStringLiteral("Other"));

    // Save on a song never saved: the location, without the first-save question.
    tab.songIoBus.requestOpenPath(other);
    questions.discard.complete(DiscardChoice::save);
    ASSERT_EQ(files.saveRequests.size(), 1u);
    // Two, both the discard question: having answered save, the user is not asked the first-save
    // question too but goes straight to the location.
    EXPECT_EQ(questions.opened.size(), 2);
    files.saveAnswer.complete(std::nullopt);
    EXPECT_NE(page->song().title, QStringLiteral("Other"));
    EXPECT_TRUE(tab.songInfoBus.dirty());

    tab.songIoBus.requestOpenPath(other);
    questions.discard.complete(DiscardChoice::save);
    // Taken before the answer, because completing it saves this song and at once replaces it with
    // the other.
    const SongPtr mine = page->songPtr();
    files.saveAnswer.complete(file(QStringLiteral("mine")));
    EXPECT_EQ(VrnFile::decodeUtf8(readFile(file(QStringLiteral("mine.vrn")))).bars[0]->chordBars[0].chord,
              mine->bars[0]->chordBars[0].chord);
    EXPECT_EQ(page->song().title, QStringLiteral("Other"));
    EXPECT_EQ(page->filePath(), other);

    edit();
    tab.songIoBus.requestOpenPath(file(QStringLiteral("mine.vrn")));
    questions.discard.complete(DiscardChoice::discard);
    EXPECT_EQ(page->filePath(), file(QStringLiteral("mine.vrn")));
}

// The song comes without a file, so the placeholder has no name to take and is dropped together
// with the space before it. Undoing leads back to the adopted song, which is not on disk either,
// hence still dirty.
TEST_F(DocumentOpen, AnAdoptedSongIsDirtyAndStaysDirtyWhenEditsAreUndone)
{
    begin();
    tab.songIoBus.requestAdopt(titled(QStringLiteral("Example %f")));
    EXPECT_EQ(page->song().title, QStringLiteral("Example"));
    EXPECT_TRUE(tab.songInfoBus.dirty());
    edit();
    page->undo();
    EXPECT_TRUE(tab.songInfoBus.dirty());
}

// ---------------------------------------------------------------- closing and requests

class DocumentClose : public DocumentLife {
protected:
    // The question opens, or a clean tab answers, only once the scheduler has run. The flag picks
    // the wording: true speaks of the program closing, false of the tab.
    Pending<bool> askClose(bool quitting = false)
    {
        Pending<bool> answer = tab.tabAktionBus.schliessenAnfragen(quitting);
        scheduler.flush();
        return answer;
    }
};

TEST_F(DocumentClose, ACleanTabClosesWithoutAQuestion)
{
    begin();
    EXPECT_EQ(askClose().value(), true);
    EXPECT_TRUE(questions.opened.isEmpty());
}

// Closing has to wait for the store. If the answer came before the delete was confirmed, the
// program could end first and offer the discarded song again at its next start.
TEST_F(DocumentClose, DiscardAnswersOnlyOnceTheBackupIsDeleted)
{
    begin();
    edit();
    // Two minutes bring the first tick, so there is a backup to delete; its write is answered
    // before the close is asked for.
    scheduler.advance(2min);
    store.answerAll();
    Pending<bool> answer = askClose(true);
    EXPECT_EQ(activations, 1);
    ASSERT_EQ(questions.messages.size(), 1);
    EXPECT_EQ(questions.messages[0], QStringLiteral("Save changes to “Untitled” before Varnel Pro closes?"));
    questions.quit.complete(QuitChoice::discard);
    EXPECT_FALSE(answer.isComplete());
    EXPECT_EQ(store.callLog().last(), QStringLiteral("loeschen ") + page->backup().backupId);
    store.answerAll();
    EXPECT_EQ(answer.value(), true);
}

// Discard does not clean the song, so the page remembers the agreement itself. It holds while the
// round lasts and the song stays the same; the number of questions, 1, 1, 2, 3, shows when it has
// lapsed.
TEST_F(DocumentClose, AnAgreementHoldsForItsRoundAndItsSongOnly)
{
    begin(std::make_shared<const Song>(titled(QStringLiteral("Tune"))));
    page->pushSongInfoToBus();  // as every build of the page does
    edit();
    Pending<bool> first = askClose(true);
    questions.quit.complete(QuitChoice::discard);
    store.answerAll();
    EXPECT_EQ(first.value(), true);
    // Asked again within the same round: no second question.
    EXPECT_EQ(askClose(true).value(), true);
    EXPECT_EQ(questions.opened.size(), 1);

    // Another tab cancelled: the window tells this one that the round ended.
    tab.tabAktionBus.roundEndedOpen();
    Pending<bool> next = askClose(true);
    EXPECT_EQ(questions.opened.size(), 2);
    questions.quit.complete(QuitChoice::discard);
    store.answerAll();
    EXPECT_EQ(next.value(), true);

    // A later edit is not covered by an earlier Discard.
    edit(QStringLiteral("D"));
    Pending<bool> later = askClose(false);
    EXPECT_EQ(questions.opened.size(), 3);
    EXPECT_EQ(questions.messages.last(), QStringLiteral("Save changes to “Tune” before closing the tab?"));
    questions.quit.complete(QuitChoice::cancel);
    EXPECT_EQ(later.value(), false);
}

// As with opening, save here leads directly to the location of a song without a path. Cancelling
// there counts as not closing, and the tab can be asked again afterwards.
TEST_F(DocumentClose, SaveInTheQuestionAsksForALocationAndACancelKeepsTheTab)
{
    begin();
    edit();
    Pending<bool> answer = askClose();
    questions.quit.complete(QuitChoice::save);
    EXPECT_EQ(questions.opened, QStringList{QStringLiteral("quit")});
    ASSERT_EQ(files.saveRequests.size(), 1u);
    files.saveAnswer.complete(std::nullopt);
    EXPECT_EQ(answer.value(), false);

    Pending<bool> again = askClose();
    questions.quit.complete(QuitChoice::save);
    files.saveAnswer.complete(file(QStringLiteral("kept.vrn")));
    EXPECT_EQ(again.value(), true);
}

// The title goes in at once and marks the song dirty, then the save dialog opens with the title as
// its proposal. The answer reports only that the flow has ended, so it comes after a cancelled
// save as well.
TEST_F(DocumentClose, NewSongTitleIsAppliedAndTheAnswerWaitsForTheSave)
{
    begin();
    Pending<Done> titleDone = tab.songIoBus.requestNeuMitTitel(QStringLiteral("Blue Bossa"));
    EXPECT_EQ(page->song().title, QStringLiteral("Blue Bossa"));
    EXPECT_EQ(tab.songInfoBus.title(), QStringLiteral("Blue Bossa"));
    EXPECT_TRUE(tab.songInfoBus.dirty());
    ASSERT_EQ(files.saveRequests.size(), 1u);
    EXPECT_EQ(files.saveRequests[0].proposal, QStringLiteral("Blue_Bossa.vrn"));
    EXPECT_FALSE(titleDone.isComplete());
    files.saveAnswer.complete(std::nullopt);
    EXPECT_TRUE(titleDone.isComplete());
}

TEST_F(DocumentClose, HeaderRequestsAndDialogs)
{
    begin();
    // A tempo equal to the song's is no edit.
    tab.songInfoBus.setInfo({}, {}, 120);
    settings.setDefaultTempoBpm(100);
    page->setSong(std::make_shared<const Song>(page->song().copyWith({.tempoBpm = 100})));
    tab.songInfoBus.requestTempoUpdate(100);
    EXPECT_FALSE(page->history().canUndo());
    EXPECT_EQ(settings.settings().defaultTempoBpm, 100);
    // A new tempo is one undo step and also becomes the default tempo in the settings.
    tab.songInfoBus.requestTempoUpdate(132);
    EXPECT_EQ(page->song().tempoBpm, 132);
    EXPECT_EQ(settings.settings().defaultTempoBpm, 132);
    EXPECT_EQ(page->history().undoStack().size(), 1u);

    // Three edits in one opening of the header dialog are one undo step.
    tab.songInfoBus.requestEdit();
    ASSERT_EQ(dialogs.opened, QStringList{QStringLiteral("headerSettings")});
    // Each change reaches the song while the dialog is open, yet the undo stack grows by one in
    // all, from 1 to 2.
    for (const char* t : {"A", "AB", "ABC"})
        dialogs.headerChange(page->song().copyWith({.title = QString::fromUtf8(t)}));
    dialogs.headerClosed.complete({});
    EXPECT_EQ(tab.songInfoBus.title(), QStringLiteral("ABC"));
    EXPECT_EQ(page->history().undoStack().size(), 2u);
    // One undo goes from ABC back to the title before the dialog, not to AB.
    page->undo();
    EXPECT_EQ(page->song().title, QString());

    // The harmony analysis of a transposed song only explains why not.
    page->applyTranspose(2);
    page->openHarmonyAnalysis();
    // Still the one dialog from the header above: the analysis opens none and puts its reason into
    // the status line.
    EXPECT_EQ(dialogs.opened.size(), 1);
    EXPECT_EQ(status.duration(), 14000ms);
}

// ---------------------------------------------------------------- crash backups

class DocumentBackup : public DocumentLife {};

// A tick writes only if the song is dirty and differs from what was last written. So ten minutes
// with a clean song write nothing, and of the four ticks after the edit only the first does.
TEST_F(DocumentBackup, AnUnchangedDirtySongIsWrittenOnceAndACleanOneNever)
{
    begin();
    scheduler.advance(10min);
    EXPECT_TRUE(store.calls.empty());
    edit();
    scheduler.advance(2min);
    ASSERT_EQ(store.callLog(), QStringList{QStringLiteral("schreiben ") + page->backup().backupId});
    // The song has neither a title nor a file, so the record carries no name and no path.
    EXPECT_EQ(store.calls[0].anzeigeName, std::nullopt);
    EXPECT_EQ(store.calls[0].originalPfad, std::nullopt);
    EXPECT_TRUE(VrnFile::decodeEditorState(store.calls[0].text));
    store.answerAll();
    scheduler.advance(6min);
    EXPECT_EQ(store.calls.size(), 1u);
    // The next edit makes the song differ from its backup again, and the following tick writes the
    // second one.
    edit(QStringLiteral("Am"));
    scheduler.advance(2min);
    EXPECT_EQ(store.calls.size(), 2u);
}

// The song counts as backed up only when the store confirms it. The failed first write is repeated
// with no new edit, and after the confirmed second one the third tick writes nothing.
TEST_F(DocumentBackup, AFailedWriteIsTriedAgainAtTheNextTick)
{
    begin();
    edit();
    scheduler.advance(2min);
    store.answerAll(false);
    scheduler.advance(2min);
    EXPECT_EQ(store.callLog().count(QStringLiteral("schreiben ") + page->backup().backupId), 2);
    store.answerAll(true);
    scheduler.advance(2min);
    EXPECT_EQ(store.calls.size(), 2u);
}

TEST_F(DocumentBackup, TheIntervalRestartsOnlyWhenItChangesAndZeroDeletesAtOnce)
{
    begin();
    edit();
    scheduler.advance(1min);
    // Had this restarted the timer, the first write would come at three minutes and not at the two
    // checked below.
    page->sicherungsTimerStellen(2);  // the same: keeps its phase
    scheduler.advance(1min);
    EXPECT_EQ(store.calls.size(), 1u);
    store.answerAll();

    edit(QStringLiteral("B"));
    scheduler.advance(1min);
    settings.setZwischenspeicherMinuten(5);  // restarts: the next tick five minutes from now
    // One second short of the new interval. With the old one the tick would have come after one
    // more minute.
    scheduler.advance(4min + 59s);
    EXPECT_EQ(store.calls.size(), 1u);
    scheduler.advance(1s);
    EXPECT_EQ(store.calls.size(), 2u);
    store.answerAll();

    settings.setZwischenspeicherMinuten(0);
    EXPECT_EQ(store.callLog().last(), QStringLiteral("loeschen ") + page->backup().backupId);
    edit(QStringLiteral("C"));
    scheduler.advance(30min);
    // Three calls in all, two writes and the delete: with the interval at zero there are no more
    // ticks, however long the song stays dirty.
    EXPECT_EQ(store.calls.size(), 3u);
}

// Sent at once, the delete could be carried out before the write, and the backup of a saved song
// would remain. So it is held back until the store has answered the write.
TEST_F(DocumentBackup, AWriteQueuedBeforeADeleteCompletesFirst)
{
    const QString id = [&] {
        begin();
        return page->backup().backupId;
    }();
    edit();
    scheduler.advance(2min);
    tab.songIoBus.requestSaveAs();
    files.saveAnswer.complete(file(QStringLiteral("a.vrn")));
    EXPECT_FALSE(tab.songInfoBus.dirty());
    // The delete waits for the write it follows.
    EXPECT_EQ(store.callLog(), QStringList{QStringLiteral("schreiben ") + id});
    store.calls[0].reply.complete(true);
    EXPECT_EQ(store.callLog(), (QStringList{QStringLiteral("schreiben ") + id, QStringLiteral("loeschen ") + id}));
}

TEST_F(DocumentBackup, ARestoredCopyIsTakenOverAndSavingDeletesIt)
{
    const QString original = file(QStringLiteral("Blues.vrn"));
    begin();
    VrnEditorState state;
    state.metronomeOn = true;
    tab.songIoBus.requestWiederherstellen(state, QStringLiteral("1700000000000000-abc"), original,
                                          titled(QStringLiteral("Blues")));
    EXPECT_TRUE(tab.songInfoBus.dirty());
    EXPECT_EQ(page->filePath(), original);
    EXPECT_EQ(page->backup().backupId, QStringLiteral("1700000000000000-abc"));
    EXPECT_TRUE(settings.settings().metronomeOn);
    // Written again only after a change.
    scheduler.advance(4min);
    // The restored song is dirty, but its backup already holds just this content, so two ticks
    // pass without a write.
    EXPECT_TRUE(store.calls.empty());

    // The file does not exist until this save, which therefore creates it at the restored path
    // without a question.
    tab.songIoBus.requestSave();
    EXPECT_TRUE(QFileInfo::exists(original));
    EXPECT_EQ(store.callLog(), QStringList{QStringLiteral("loeschen 1700000000000000-abc")});
}

// Each record joins an id made of folder steps with a path that is relative, absolute but no song
// file, or relative to a drive. The page takes the song but neither of the two: it keeps its own
// id and has no path, so the next save asks as for a new song.
TEST_F(DocumentBackup, APlantedRecordNeitherRedirectsTheSaveNorNamesAnotherFile)
{
    begin();
    const QString ownId = page->backup().backupId;
    for (const char* planted : {"relative/Song.vrn", "/etc/passwd", "C:relative.vrn"}) {
        tab.songIoBus.requestWiederherstellen({}, QStringLiteral("../../x"), QString::fromUtf8(planted),
                                              titled(QStringLiteral("B")));
        EXPECT_FALSE(page->filePath()) << planted;
        EXPECT_EQ(page->backup().backupId, ownId);
    }
    // Saved only where the user says.
    tab.songIoBus.requestSave();
    EXPECT_EQ(questions.opened, QStringList{QStringLiteral("firstSave")});
}

// The chord names of every bar, to compare two songs by.
QStringList chordNames(const Song& song)
{
    // A flat list: it tells of other names or another order, but not where one bar ends and the
    // next begins.
    QStringList names;
    for (const BarPtr& bar : song.bars)
        for (const ChordBar& chord : bar->chordBars)
            names << chord.chord;
    return names;
}

// With background work the backup's text is made there from the song of the tick and written when it
// is ready; the copy restores that song with its editor state, and an edit made meanwhile is written
// at the next tick.
TEST_F(DocumentBackup, ATextMadeElsewhereRestoresTheSongOfItsTick)
{
    FakeBackgroundWork work;
    docs.work = &work;
    settings.setMetronomeOn(true);
    begin(std::make_shared<const Song>(titled(QStringLiteral("Blues"))));
    const QString id = page->backup().backupId;
    edit(QStringLiteral("G7"));
    // Noted before the tick, since the edit that follows changes the page's song while the text is
    // still to be made.
    const QStringList atTick = chordNames(page->song());
    scheduler.advance(2min);
    // The tick has only started the background job; the store hears of it when the text is ready.
    EXPECT_TRUE(store.calls.empty());
    ASSERT_EQ(work.pending(), 1);

    edit(QStringLiteral("Am"));
    work.finishAll();
    ASSERT_EQ(store.callLog(), QStringList{QStringLiteral("schreiben ") + id});
    const QString text = store.calls[0].text;
    store.answerAll();

    // The copy as the start offers it back.
    const Song copy = VrnFile::decode(text);
    const std::optional<VrnEditorState> state = VrnFile::decodeEditorState(text);
    ASSERT_TRUE(state);
    // Switched off so that only the state in the copy can switch it on again.
    settings.setMetronomeOn(false);
    tab.songIoBus.requestWiederherstellen(*state, id, std::nullopt, copy);
    EXPECT_EQ(page->song().title, QStringLiteral("Blues"));
    EXPECT_EQ(chordNames(page->song()), atTick);
    EXPECT_TRUE(settings.settings().metronomeOn);

    // Taking the copy over deletes it; the edit is in the next one.
    store.answerAll();
    edit(QStringLiteral("Am"));
    scheduler.advance(2min);
    work.finishAll();
    ASSERT_EQ(store.callLog(), (QStringList{QStringLiteral("schreiben ") + id, QStringLiteral("loeschen ") + id,
                                              QStringLiteral("schreiben ") + id}));
    // The third call, after the first write and the delete, holds the edit that the first text did
    // not.
    EXPECT_EQ(VrnFile::decode(store.calls[2].text).bars[0]->chordBars[0].chord, QStringLiteral("Am"));
}

// A delete asked for while the text is still being made waits for its write; a text that is never
// written is tried again at the next tick.
TEST_F(DocumentBackup, ADeleteWaitsForTheWriteWhoseTextIsStillBeingMade)
{
    FakeBackgroundWork work;
    docs.work = &work;
    begin();
    const QString id = page->backup().backupId;
    edit();
    scheduler.advance(2min);
    tab.songIoBus.requestSaveAs();
    files.saveAnswer.complete(file(QStringLiteral("a.vrn")));
    // Neither call has gone out: the write has no text yet, and the delete stands behind the
    // write.
    EXPECT_TRUE(store.calls.empty());
    work.finishAll();
    EXPECT_EQ(store.callLog(), QStringList{QStringLiteral("schreiben ") + id});
    store.calls[0].reply.complete(true);
    EXPECT_EQ(store.callLog(), (QStringList{QStringLiteral("schreiben ") + id, QStringLiteral("loeschen ") + id}));
}

// Background work on threads of their own: each job starts at once, and its answer is handed over
// when the test joins it.
class ThreadedWork : public BackgroundWork {
public:
    // Destroying a std::thread that is still joinable ends the program, so threads left over when
    // a test stops early are joined here. Their answers are not handed over.
    ~ThreadedWork() override
    {
        for (Job& job : jobs_)
            if (job.thread.joinable())
                job.thread.join();
    }
    // The work begins on its own thread right away, while done is only kept. It must not run
    // there, because it goes back into the page, which belongs to the test's thread.
    void start(std::function<void()> work, std::function<void()> done) override
    {
        jobs_.push_back({std::thread(std::move(work)), std::move(done)});
    }
    // Joins the jobs in the order they were started and runs each answer on the calling thread. An
    // answer must not start another job, as adding to the vector would invalidate the loop over
    // it.
    void finishAll()
    {
        for (Job& job : jobs_) {
            job.thread.join();
            job.done();
        }
        jobs_.clear();
    }

private:
    struct Job {
        std::thread thread;
        std::function<void()> done;
    };
    std::vector<Job> jobs_;
};

// The interface thread edits, undoes and replaces bars of the song while another thread writes that
// song's text: the text is the song of the tick, whole.
TEST_F(DocumentBackup, EditsWhileAnotherThreadMakesTheTextLeaveItWhole)
{
    // Lets the text be made truly at the same time as the edits below, so a song changed in place
    // would show as a mixed text.
    ThreadedWork work;
    docs.work = &work;
    begin(songWithChords(3000, 2));
    edit(QStringLiteral("G7"));
    // Holds on to the song of the tick; the page moves on to new song objects, and this one stays
    // for the comparison.
    const SongPtr atTick = page->songPtr();
    scheduler.advance(2min);
    // Steps of 977 spread the edits over the song: bars 0, 977, 1954, 2931, then 908. No bar comes
    // twice in the 40 rounds, and every fifth edit is undone, so undoing is mixed in as well.
    for (int n = 0; n < 40; ++n) {
        const int bar = (n * 977) % 3000;
        page->updateBar(bar, page->song().bars[size_t(bar)]->copyShared(
                                 {.chordBars = std::vector{chordAt(0, 4, QStringLiteral("D%1").arg(n))}}));
        if (n % 5 == 4)
            page->undo();
    }
    work.finishAll();
    ASSERT_EQ(store.calls.size(), 1u);
    const Song copy = VrnFile::decode(store.calls[0].text);
    ASSERT_EQ(copy.bars.size(), 3000u);
    EXPECT_EQ(chordNames(copy), chordNames(*atTick));
}

// Disposing deletes the backup and stops the timer: two calls in all, the write and the delete,
// although the song was dirty and ten more minutes pass.
TEST_F(DocumentBackup, AClosedPageLeavesNoBackup)
{
    begin();
    edit();
    scheduler.advance(2min);
    store.answerAll();
    const QString id = page->backup().backupId;
    page->dispose();
    EXPECT_EQ(store.callLog().last(), QStringLiteral("loeschen ") + id);
    scheduler.advance(10min);
    EXPECT_EQ(store.calls.size(), 2u);
}

// ---------------------------------------------------------------- presets and transposition

class DocumentTranspose : public DocumentLife {};

TEST_F(DocumentTranspose, TransposedFileNames)
{
    // A key or a signed number in brackets at the end of the title is replaced, not added to, so a
    // copy of a copy does not collect suffixes. The H in brackets is not taken for one and stays.
    // The space before the brackets becomes an underscore.
    const struct {
        const char* title;
        const char* suffix;
        const char* name;
    } cases[] = {
        {"Blues_(Bb)", "Eb", "Blues_(Eb)"},
        {"Blues", "+2", "Blues_(+2)"},
        {"Blues (F#)", "-3", "Blues_(-3)"},
        {"Blues_(+10)", "C", "Blues_(C)"},
        {"Blues (H)", "D", "Blues_(H)_(D)"},
        {"", "Bb", "Ohne Titel_(Bb)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PageSheetState::transposedFileName(QString::fromUtf8(c.title), QString::fromUtf8(c.suffix)),
                  QString::fromUtf8(c.name))
            << c.title;
}

// The file gets the song moved up three semitones, C7 becoming Eb7, with the 3 noted in it. The
// tab stays with its own song: not transposed, still dirty and without a path, though the copy
// appears among the recent files.
TEST_F(DocumentTranspose, ATransposedCopyIsWrittenAndListedButNotOpened)
{
    begin(std::make_shared<const Song>(titled(QStringLiteral("Blues_(Bb)"))));
    edit(QStringLiteral("C7"));
    tab.transposeBus.requestTransposeSaveAs(3, QStringLiteral("Eb"));
    ASSERT_EQ(files.saveRequests.size(), 1u);
    EXPECT_EQ(files.saveRequests[0].proposal, QStringLiteral("Blues_(Eb).vrn"));
    files.saveAnswer.complete(file(QStringLiteral("Blues_(Eb)")));
    const Song copy = VrnFile::decodeUtf8(readFile(file(QStringLiteral("Blues_(Eb).vrn"))));
    EXPECT_EQ(copy.transpose, 3);
    EXPECT_EQ(copy.bars[0]->chordBars[0].chord, QStringLiteral("Eb7"));
    EXPECT_EQ(recent.paths(), QStringList{file(QStringLiteral("Blues_(Eb).vrn"))});
    EXPECT_EQ(page->song().transpose, 0);
    EXPECT_FALSE(page->filePath());
    EXPECT_TRUE(tab.songInfoBus.dirty());
}

TEST_F(DocumentTranspose, TransposingAndOctaveShifts)
{
    Song song = titled(QStringLiteral("T"));
    // Bar 0 gets a note exactly an octave below MIDI's top key 127, bar 1 a note without a pitch.
    // The first tests the limit, the second what happens when there is nothing to move.
    Note high;
    high.lengthBeats = 1;
    high.pitchMidi = 115;
    Note rootOnly;
    rootOnly.startBeat = 1;
    rootOnly.lengthBeats = 1;
    song.bars.set(0, song.bars[0]->copyShared({.notes = std::vector{high}}));
    song.bars.set(1, song.bars[1]->copyShared({.notes = std::vector{rootOnly}}));
    begin(std::make_shared<const Song>(song));

    page->applyTranspose(0);
    EXPECT_FALSE(page->history().canUndo());
    EXPECT_FALSE(tab.songInfoBus.dirty());

    // Only pitchless notes, or nothing selected: nothing happens.
    page->handleSelectionRequest(1, 0, SelectionMode::single);
    page->transposeNotesOctave(12, true);
    EXPECT_FALSE(page->history().canUndo());

    page->transposeNotesOctave(12, false);  // 115 + 12 fits
    EXPECT_EQ(page->song().bars[0]->notes[0].pitchMidi, 127);
    EXPECT_EQ(page->history().undoStack().size(), 1u);
    messages.messages.clear();
    page->transposeNotesOctave(12, false);  // 127 + 12 does not
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("Transpose not possible: out of pitch range.")});
    // The refused shift leaves no undo step; the one counted is that of the shift that fitted.
    EXPECT_EQ(page->history().undoStack().size(), 1u);

    // The melody an octave down again, so that the steps below keep it on MIDI's keys.
    page->transposeNotesOctave(-12, false);
    ASSERT_EQ(page->song().bars[0]->notes[0].pitchMidi, 115);
    // Moving by semitones changes the notes and chords but not the part shown, which stays 0. The
    // request for a part further down sets it to -2 in the song and on the bus.
    tab.transposeBus.requestTransposeBy(2);
    EXPECT_EQ(page->song().bars[0]->chordBars[0].chord, QStringLiteral("D0"));
    EXPECT_EQ(tab.transposeBus.transpose(), 0);
    tab.transposeBus.requestTranspose(-2);
    EXPECT_EQ(page->song().transpose, -2);
    EXPECT_EQ(tab.transposeBus.transpose(), -2);
}

// Every key transposition the Transposition menu sends, on a song whose melody reaches near an end
// of MIDI's keys: one that would carry a pitched note past 0 or 127 changes nothing (the song, its
// history, its dirty flag, the part shown, no save dialog and no file) and says why; one that keeps
// every note on the keys is carried out.
TEST_F(DocumentTranspose, AKeyTranspositionThatWouldLeaveMidisKeysIsRefused)
{
    enum class Way { part, step, copy };  // to a part, by semitones, a copy to a part
    struct Case {
        const char* name;
        int part;  // the song's transposition before
        int key;   // its one pitched note
        Way way;
        // For a part this is the target, so the notes move by its difference from the part before;
        // for a step it is the distance itself.
        int semitones;
        bool carriedOut;
    };
    // The cases come in pairs on both sides of a limit. From part 2 to part 9 the notes move 7:
    // 120 ends on 127 and is allowed, 121 would reach 128. From part 9 to 0 they move down 9: key
    // 9 ends on 0, key 8 would fall to -1.
    const Case cases[] = {
        {"E-flat part, 120 up 9", 0, 120, Way::part, 9, false},
        {"E-flat part, 118 up 9", 0, 118, Way::part, 9, true},
        {"E-flat part from the B-flat part, 120 up 7", 2, 120, Way::part, 9, true},
        {"E-flat part from the B-flat part, 121 up 7", 2, 121, Way::part, 9, false},
        {"concert from the E-flat part, 8 down 9", 9, 8, Way::part, 0, false},
        {"concert from the E-flat part, 9 down 9", 9, 9, Way::part, 0, true},
        {"up 8 from 120", 0, 120, Way::step, 8, false},
        {"up 7 from 120", 0, 120, Way::step, 7, true},
        {"down 4 from 3", 0, 3, Way::step, -4, false},
        {"E-flat copy, 120 up 9", 0, 120, Way::copy, 9, false},
        {"E-flat copy, 118 up 9", 0, 118, Way::copy, 9, true},
    };
    const QString copyPath = file(QStringLiteral("Blues_(Eb).vrn"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Song song = titled(QStringLiteral("Blues"));
        song.transpose = c.part;
        // The second note has no pitch and must neither prevent a transposition nor be counted in
        // one.
        song.bars.set(0, song.bars[0]->copyShared({.notes = std::vector{Note{.lengthBeats = 1, .pitchMidi = c.key},
                                                                         Note{.startBeat = 1, .lengthBeats = 1}}}));
        begin(std::make_shared<const Song>(song));
        tab.transposeBus.setCurrent(c.part);
        // Begins clean, so a dirty flag found afterwards comes from the transposition.
        tab.songInfoBus.setDirty(false);
        const SongPtr before = page->songPtr();
        messages.messages.clear();
        files.saveRequests.clear();

        switch (c.way) {
        case Way::part: tab.transposeBus.requestTranspose(c.semitones); break;
        case Way::step: tab.transposeBus.requestTransposeBy(c.semitones); break;
        case Way::copy: tab.transposeBus.requestTransposeSaveAs(c.semitones, QStringLiteral("Eb")); break;
        }
        const bool asked = files.saveRequests.size() == 1;
        // The dialog is answered only where it was opened; for a refused copy it must not open at
        // all.
        if (asked)
            files.saveAnswer.complete(file(QStringLiteral("Blues_(Eb)")));
        const bool written = QFile::exists(copyPath);
        // Removed at once, or a later case would find this file and take it for its own.
        QFile::remove(copyPath);

        if (!c.carriedOut) {
            EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("Transpose not possible: out of pitch range.")});
            if (!messages.messages.empty())
                EXPECT_EQ(messages.messages[0].duration, 4000ms);
            EXPECT_EQ(page->songPtr(), before);
            EXPECT_FALSE(page->history().canUndo());
            EXPECT_FALSE(tab.songInfoBus.dirty());
            EXPECT_EQ(tab.transposeBus.transpose(), c.part);
            EXPECT_FALSE(asked) << "no save dialog";
            EXPECT_FALSE(written);
        } else if (c.way == Way::copy) {
            EXPECT_EQ(messageTexts(), QStringList{});
            EXPECT_TRUE(written);
            EXPECT_EQ(page->songPtr(), before) << "the copy is written, the song stays";
        } else {
            EXPECT_EQ(messageTexts(), QStringList{});
            // The song object is replaced, not changed in place, so another pointer shows that the
            // transposition was carried out.
            EXPECT_NE(page->songPtr(), before);
            EXPECT_EQ(page->history().undoStack().size(), 1u);
            EXPECT_TRUE(tab.songInfoBus.dirty());
        }
        page->dispose();
        page.reset();
    }
}

// An octave shift asks the same of the notes it moves, and moves only what it asks of: a rest keeps
// whatever key a file gave it, as a key transposition leaves it.
TEST_F(DocumentTranspose, AnOctaveShiftMovesThePitchedNotesItChecked)
{
    Song song = titled(QStringLiteral("T"));
    const Note restWithKey{.startBeat = 1, .lengthBeats = 1, .isRest = true, .pitchMidi = 120};
    song.bars.set(0, song.bars[0]->copyShared({.notes = std::vector{Note{.lengthBeats = 1, .pitchMidi = 100}, restWithKey}}));
    begin(std::make_shared<const Song>(song));

    page->transposeNotesOctave(12, false);  // 100 + 12 fits; the rest's 120 + 12 would not, and does not count
    EXPECT_EQ(messageTexts(), QStringList{});
    ASSERT_EQ(page->song().bars[0]->notes.size(), 2u);
    EXPECT_EQ(page->song().bars[0]->notes[0].pitchMidi, 112);
    // Compares the whole note, so the rest must keep its place and length as well as its key.
    EXPECT_EQ(page->song().bars[0]->notes[1], restWithKey);
    EXPECT_EQ(page->history().undoStack().size(), 1u);
}

// A preset is a copy put aside: saving one leaves the tab dirty and without a path, but the list
// on the preset bus gains it at once. Loading it gives a new song with no file, no history and
// nothing to save.
TEST_F(DocumentTranspose, APresetIsSavedWithoutCleaningAndLoadedAsAnUntitledCleanSong)
{
    begin(std::make_shared<const Song>(titled(QStringLiteral("%f Groove"))));
    edit();
    tab.songIoBus.requestPresetSpeichern();
    ASSERT_EQ(files.saveRequests.size(), 1u);
    const QString presetsDir = presets.presetsDir(std::nullopt);
    EXPECT_EQ(files.saveRequests[0].startFolder, presetsDir);
    files.saveAnswer.complete(presetsDir + QStringLiteral("/Groove"));
    EXPECT_TRUE(tab.songInfoBus.dirty());
    EXPECT_EQ(status.message(), QStringLiteral("Preset “Groove” saved"));
    ASSERT_EQ(presetBus.presets().size(), 1u);
    EXPECT_EQ(presetBus.presets()[0].name, QStringLiteral("Groove"));

    // The tab is still dirty, yet no question needs an answer here. The title becomes Groove and
    // not Groove Groove, so the placeholder is dropped and not filled with the preset's file name.
    tab.songIoBus.requestPresetLaden(presetsDir + QStringLiteral("/Groove.vrn"), std::nullopt, std::nullopt);
    EXPECT_EQ(page->song().title, QStringLiteral("Groove"));
    EXPECT_FALSE(page->filePath());
    EXPECT_FALSE(tab.songInfoBus.dirty());
    EXPECT_FALSE(page->history().canUndo());
    EXPECT_EQ(status.message(), QStringLiteral("Preset “Groove” loaded"));
}

}  // namespace

}  // namespace document_io_test
