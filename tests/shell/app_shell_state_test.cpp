/*
 * Drives QvAppShellState, the state behind the application window, through a ShellStateRig that
 * supplies its settings, engine, MIDI input, dialogs, splash and clock. A test builds a rig,
 * brings the state up with make() or started(), then completes pending answers and moves the clock
 * by hand. Results are read from the calls the rig recorded and from the buses of the tabs, where
 * a request stays visible as an intent. Much of what is checked is order: what waits for the first
 * frame, the splash, an open dialog or the next turn of the event loop. The flush() and advance()
 * calls therefore belong to the scenarios and cannot be moved freely.
 */
#include "shell_state_rig.h"

#include "model/app_version.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "support/qstring_printer.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace app_shell_state_test {

using namespace std::chrono_literals;

// ---- Services and start ---------------------------------------------------------------------------

TEST(QvAppShellState, CreatesItsServicesInOrderAndTheMidiInputOnlyWhenAskedFor)
{
    ShellStateRig rig;
    rig.prefs.values.insert(RecentFilesController::pathsKey, QStringList{QStringLiteral("/songs/a.vrn")});
    // make() constructs the state without calling start(), so the services recorded below are
    // those that construction alone creates.
    QvAppShellState& s = rig.make();
    // Comparing the whole list pins the order and also shows that no "midi" entry is there yet.
    EXPECT_EQ(rig.made, (QStringList{QStringLiteral("engine"), QStringLiteral("help"),
                                     QStringLiteral("update %1").arg(app_version::build())}));
    ASSERT_EQ(s.tabs().size(), 1u);
    EXPECT_EQ(s.aktiverTab(), 0);
    // The recent files are read at construction.
    EXPECT_EQ(s.recentFiles().paths(), QStringList{QStringLiteral("/songs/a.vrn")});
    s.midi();
    EXPECT_EQ(rig.made.last(), QStringLiteral("midi"));
    // The second call has to hand back the input made by the first: the count of "midi" entries
    // stays 1 instead of going to 2.
    s.midi();
    EXPECT_EQ(rig.made.count(QStringLiteral("midi")), 1);
}

// The start passes two gates. The first frame, plus one turn of the event loop, releases the audio
// output, the engine and the MIDI input; the end of the splash releases the automatic update
// checks.
TEST(QvAppShellState, FirstFrameStartsOutputEngineAndMidiThenAutoChecksAfterTheSplash)
{
    AppSettings settings = quietSettings();
    settings.midiDeviceId = QStringLiteral("dev-7");
    settings.midiDeviceName = QStringLiteral("Keys");
    settings.autoUpdateCheck = true;
    ShellStateRig rig(settings);
    // A fresh Pending that has not completed, so the test decides when the first frame counts as
    // drawn.
    rig.firstFrame = Pending<Done>{};
    rig.make();
    rig.state->start();
    // Running the work that is due shows that the start is held by the missing frame and not just
    // by a turn of the loop that has yet to come.
    rig.clock.flush();
    EXPECT_EQ(rig.output.starts, 0) << "the window has not drawn its first frame";
    EXPECT_EQ(rig.engine->prewarms, 0);
    EXPECT_EQ(rig.midi, nullptr);
    rig.firstFrame.complete({});
    EXPECT_EQ(rig.output.starts, 0) << "on the next turn of the event loop";
    rig.clock.flush();
    EXPECT_EQ(rig.output.starts, 1);
    EXPECT_EQ(rig.engine->prewarms, 1);
    // ASSERT, because the next lines dereference the MIDI input and it was still null before the
    // frame.
    ASSERT_NE(rig.midi, nullptr);
    EXPECT_EQ(rig.midi->rememberedId, QStringLiteral("dev-7"));
    EXPECT_EQ(rig.midi->rememberedName, QStringLiteral("Keys"));
    EXPECT_FALSE(rig.update->autoChecksEnabled);
    rig.splash.complete({});
    // Without parentheses this asks whether a callback was handed over at all; the next line calls
    // it. ASSERT keeps an empty callback from being called.
    ASSERT_TRUE(rig.update->autoChecksEnabled);
    EXPECT_TRUE(rig.update->autoChecksEnabled());
    // The question reads the setting every time it is asked.
    rig.settings.setAutoUpdateCheck(false);
    EXPECT_FALSE(rig.update->autoChecksEnabled());
}

// The questions of a first start form a chain: language picker, backup offer, title of the new
// song. Each link is held open in turn here, to show that the next one does not come early.
TEST(QvAppShellState, FirstStartAsksTheLanguageAtOnceAndTheBackupAndTitleQuestionsWaitForIt)
{
    AppSettings settings = quietSettings();
    settings.languagePrompted = false;
    settings.askTitleOnNewSong = true;
    ShellStateRig rig(settings);
    // With no build number stored, the what's-new store looks as it does on a first start.
    rig.prefs.values.remove(WhatsNewStore::key);
    int backupOffers = 0;
    Pending<Done> backupsDone;
    rig.make();
    // The hook is reached through the state, so it can be replaced no earlier than after make(),
    // and it has to be in place before start() sets the chain going. It hands back a Pending that
    // the test completes later.
    rig.state->shellPlatform().offerBackups = [&] {
        ++backupOffers;
        return backupsDone;
    };
    rig.state->start();
    // An extra dependency pass right after the start must not ask a second time: the list below
    // holds one language picker, not two.
    rig.state->checkDependencies();
    rig.clock.flush();
    // Over the splash.
    EXPECT_EQ(rig.dialogs.opened, QStringList{QStringLiteral("languagePicker")});
    rig.splash.complete({});
    // The splash is gone and a whole second has passed, so what still holds the backup offer back
    // is the open language dialog.
    rig.clock.advance(1000ms);
    EXPECT_EQ(backupOffers, 0);
    EXPECT_EQ(rig.dialogs.opened.size(), 1);
    rig.dialogs.open = false;
    // Closing the dialog is modelled by clearing a flag, with no answer to complete. The clock has
    // to move on before the chain goes further, and 250 ms are enough for that.
    rig.clock.advance(250ms);
    EXPECT_EQ(backupOffers, 1);
    EXPECT_EQ(rig.dialogs.opened.size(), 1);
    // The title question waits for the backup offer to finish, not merely to be shown: until this
    // line the list of dialogs has one entry.
    backupsDone.complete({});
    rig.clock.flush();
    // No what's-new list on a first start: its fallback is the language question, not yet answered.
    EXPECT_EQ(rig.dialogs.opened,
              (QStringList{QStringLiteral("languagePicker"), QStringLiteral("newSongTitle")}));
    // Passed over for good: the next start does not show this build's list.
    EXPECT_EQ(rig.prefs.values.value(WhatsNewStore::key).toInt(), app_version::build());
}

// Two moments are kept apart: the check, which finishes during the splash, and the recording of
// the build, which waits until the list's turn in the chain. Recording at the check would lose the
// list for a user who quits during the splash.
TEST(QvAppShellState, WhatsNewIsRecordedOnlyOnceItsTurnHasComeAndShownWhenAnOlderBuildWasSeen)
{
    // The stored numbers are taken relative to the running build, so the test holds for whatever
    // build it is compiled into.
    const int older = app_version::build() - 1;
    const int newer = app_version::build() + 1;
    {
        // Quitting during the splash leaves the build unrecorded.
        ShellStateRig rig;
        rig.prefs.values.insert(WhatsNewStore::key, older);
        rig.started();
        // Destroying the state while the splash is still pending plays the part of quitting early.
        rig.state.reset();
        EXPECT_EQ(rig.prefs.values.value(WhatsNewStore::key).toInt(), older);
    }
    ShellStateRig rig;
    rig.prefs.values.insert(WhatsNewStore::key, older);
    rig.started();
    // The check has already completed with true although no dialog is open yet. It is the splash,
    // completed on the next line, that lets the list appear and the number be stored.
    EXPECT_TRUE(*rig.state->whatsNewPruefung().value());
    rig.splash.complete({});
    rig.clock.flush();
    EXPECT_EQ(rig.dialogs.opened, QStringList{QStringLiteral("whatsNew")});
    EXPECT_EQ(rig.prefs.values.value(WhatsNewStore::key).toInt(), app_version::build());

    // The Help menu's entry shows the list whatever is stored, and stores nothing.
    rig.prefs.values.insert(WhatsNewStore::key, newer);
    rig.state->openWhatsNew();
    rig.state->openAbout();
    EXPECT_EQ(rig.dialogs.opened, (QStringList{QStringLiteral("whatsNew"), QStringLiteral("whatsNew"),
                                               QStringLiteral("about")}));
    EXPECT_EQ(rig.prefs.values.value(WhatsNewStore::key).toInt(), newer);
}

// Each row gives one combination of host file, start mode, preset and recent files, and names the
// request the first tab should then hold. A file from the host wins over the start mode; without
// one, the mode picks the preset, the newest recent file or nothing.
TEST(QvAppShellState, StartFileComesFromTheHostElseTheStartModeDecides)
{
    struct Row {
        const char* what;
        std::optional<QString> hostFile;
        AppStartupMode mode;
        // "" for no start preset; "missing" for one whose file is gone; "present" for one that exists.
        QString preset;
        QStringList recent;
        // nullopt stands for a first tab that received no request and so stays an empty sheet.
        std::optional<SongIoIntent> intent;
        QString path; // "factory" for the factory preset in the default presets folder
    };
    const QString host = QStringLiteral("/host/given.vrn");
    const Row rows[] = {
        {"host beats preset", host, AppStartupMode::startPreset, QStringLiteral("present"), {}, SongIoIntent::openPath,
         host},
        {"host beats last project", host, AppStartupMode::lastProject, {}, {QStringLiteral("/r/a.vrn")},
         SongIoIntent::openPath, host},
        {"start preset", std::nullopt, AppStartupMode::startPreset, QStringLiteral("present"), {},
         SongIoIntent::presetLaden, QStringLiteral("present")},
        {"missing start preset", std::nullopt, AppStartupMode::startPreset, QStringLiteral("missing"), {}, std::nullopt,
         {}},
        {"no start preset", std::nullopt, AppStartupMode::startPreset, {}, {}, SongIoIntent::presetLaden,
         QStringLiteral("factory")},
        {"last project", std::nullopt, AppStartupMode::lastProject, {},
         {QStringLiteral("/r/new.vrn"), QStringLiteral("/r/old.vrn")}, SongIoIntent::openPath,
         QStringLiteral("/r/new.vrn")},
        {"last project, none", std::nullopt, AppStartupMode::lastProject, {}, {}, std::nullopt, {}},
        {"empty sheet", std::nullopt, AppStartupMode::emptySheet, QStringLiteral("present"), {QStringLiteral("/r/a.vrn")},
         std::nullopt, {}},
    };
    for (const Row& row : rows) {
        AppSettings settings = quietSettings();
        settings.startupMode = row.mode;
        // A new rig for each row, because the start decision is made once in the life of a state
        // and its result stays in the tab.
        ShellStateRig rig(settings, row.hostFile);
        // The path lies in the rig's own documents folder, so the "missing" case is simply a file
        // that was not created there.
        const QString presetFile = rig.docs.filePath(QStringLiteral("mine.vrn"));
        if (row.preset == u"present") {
            QFile f(presetFile);
            // Opening for writing creates the file, and leaving the block closes it. Empty content
            // is enough: the row expects a request carrying this path, not a loaded song.
            f.open(QIODevice::WriteOnly);
            rig.settings.setStartPresetPath(presetFile);
        } else if (row.preset == u"missing") {
            rig.settings.setStartPresetPath(presetFile);
        }
        rig.prefs.values.insert(RecentFilesController::pathsKey, row.recent);
        rig.started();
        const SongIoBus& bus = rig.tab(0).songIoBus;
        // Whatever the start decides goes into the tab that is already there; no row may end with
        // a second one.
        EXPECT_EQ(rig.state->tabs().size(), 1u) << row.what;
        EXPECT_EQ(bus.intent(), row.intent) << row.what;
        // The documents folder differs from rig to rig, so the table holds the placeholders
        // "present" and "factory", which are turned into real paths here.
        QString expected = row.path;
        if (expected == u"present")
            expected = presetFile;
        if (expected == u"factory")
            expected = rig.docs.path() + QStringLiteral("/Varnel Projects/Presets/default.vrn");
        EXPECT_EQ(bus.originalPfad().value_or(QString()), expected) << row.what;
    }
}

// The presets are listed before the start writes the factory default into their folder: the File
// menu must offer it all the same, and a start that finds it there lists the folder only once.
TEST(QvAppShellState, TheFactoryPresetWrittenAtTheStartIsListedAtOnce)
{
    AppSettings settings = quietSettings();
    settings.startupMode = AppStartupMode::startPreset;
    // The first pass leaves the folder for the start to fill; the second puts the factory file
    // there beforehand, as an earlier start would have left it.
    for (const bool firstStart : {true, false}) {
        SCOPED_TRACE(firstStart ? "first start" : "factory preset already there");
        ShellStateRig rig(settings);
        const QString folder = rig.docs.path() + QStringLiteral("/Varnel Projects/Presets");
        if (!firstStart) {
            // QFile::copy does not create folders, so the target folder has to be made first or
            // the copy would fail.
            QDir().mkpath(folder);
            QFile(rig.docs.filePath(QStringLiteral("factory.vrn"))).copy(folder + QStringLiteral("/default.vrn"));
        }
        rig.make();
        int lists = 0;
        // Connected after make() and before the start, so that listings made by the start are
        // counted and anything done at construction is not.
        QObject::connect(&rig.state->presetBus(), &Observable::changed, [&] { ++lists; });
        rig.started();
        ASSERT_EQ(rig.tab(0).songIoBus.intent(), SongIoIntent::presetLaden);
        QStringList listed;
        for (const PresetInfo& p : rig.state->presetBus().presets())
            listed << p.name + QStringLiteral(" ") + p.path;
        EXPECT_EQ(listed, QStringList{QStringLiteral("default ") + folder + QStringLiteral("/default.vrn")});
        // On a first start the folder is listed once before the default file is written and once
        // after, which makes 2. With the file already there the first listing is complete, so it
        // stays at 1.
        EXPECT_EQ(lists, firstStart ? 2 : 1);
    }
}

// A start view sets more than the sheet: it also changes the transport, the MIDI mode, the
// own-notes audio and the song mode. None of this may make the new sheet count as changed, or the
// first file opened would not be able to reuse it.
TEST(QvAppShellState, NotesStartViewOnAnEmptySheetLeavesACleanTabWithTriadsAndTheTransportOff)
{
    AppSettings settings = quietSettings();
    settings.startViewRaw = StartView::notes;
    // Switched off beforehand, so that the true expected below has to come from the start view and
    // not from the setting's earlier value.
    settings.ownNotesAudioOn = false;
    ShellStateRig rig(settings);
    rig.started();
    const SongInfoBus& info = rig.tab(0).songInfoBus;
    // The pending values are requests waiting on the bus. Nothing in this test consumes them, so
    // they can be read after the start.
    EXPECT_EQ(info.pendingAutoChordNotesMode(), AutoChordNotesMode::triad);
    // 4 bars per line is what a new sheet has already: nothing to ask.
    EXPECT_EQ(info.pendingBarsPerLine(), std::nullopt);
    EXPECT_TRUE(info.pendingPristine());
    EXPECT_FALSE(info.dirty());
    EXPECT_FALSE(rig.engine->loop);
    EXPECT_FALSE(rig.engine->repeat);
    EXPECT_EQ(rig.midi->current, MidiInputMode::audition);
    EXPECT_TRUE(rig.settings.settings().ownNotesAudioOn);
    EXPECT_EQ(rig.settings.settings().globalModus, SongModus::modeB);

    // Chart with a start preset: the view's values, but no requests beyond pristine.
    AppSettings chart = quietSettings();
    chart.startViewRaw = StartView::chart;
    chart.startupMode = AppStartupMode::lastProject;
    ShellStateRig rig2(chart);
    rig2.started();
    EXPECT_EQ(rig2.tab(0).songInfoBus.pendingAutoChordNotesMode(), std::nullopt);
    EXPECT_TRUE(rig2.tab(0).songInfoBus.pendingPristine());
}

// With no start view stored, the question comes after the splash, and the tab gets neither its
// requests nor its untouched mark before the answer.
TEST(QvAppShellState, StartViewQuestionWaitsForTheSplashAndAppliesARememberedChoice)
{
    AppSettings settings = quietSettings();
    settings.startViewRaw.reset();
    ShellStateRig rig(settings);
    rig.started();
    EXPECT_TRUE(rig.dialogs.opened.isEmpty());
    rig.splash.complete({});
    rig.clock.flush();
    ASSERT_EQ(rig.dialogs.opened, QStringList{QStringLiteral("startView")});
    EXPECT_FALSE(rig.tab(0).songInfoBus.pendingPristine());
    // The true in the choice asks for it to be remembered, so the stored setting changes as well
    // as the tab.
    rig.dialogs.startViewAnswer.complete(StartViewChoice{StartView::notes, true});
    EXPECT_EQ(rig.settings.settings().startViewRaw, StartView::notes);
    EXPECT_EQ(rig.tab(0).songInfoBus.pendingAutoChordNotesMode(), AutoChordNotesMode::triad);
    EXPECT_TRUE(rig.tab(0).songInfoBus.pendingPristine());

    // Closed without a choice: nothing changes.
    ShellStateRig none(settings);
    none.started();
    none.splash.complete({});
    none.clock.flush();
    none.dialogs.startViewAnswer.complete(std::nullopt);
    EXPECT_EQ(none.settings.settings().startViewRaw, std::nullopt);
    EXPECT_FALSE(none.tab(0).songInfoBus.pendingPristine());
}

// The start-view question is answered after the splash, when a file handed over at the start, or
// a restored backup, may already fill the first tab: only an untouched sheet is marked untouched
// and takes the view's song values.
TEST(QvAppShellState, TheStartViewAnswerLeavesASongInTheFirstTabAsItIs)
{
    struct Row {
        const char* what;
        std::optional<QString> hostFile;
        bool changedMeanwhile;  // as a restored backup, or an edit, leaves the tab
        bool untouched;
    };
    // In the two rows with a host file nothing marks the tab as changed. There the request waiting
    // in the tab, a song file or an import, is itself enough to make the sheet count as touched.
    const Row rows[] = {
        {"empty sheet", std::nullopt, false, true},
        {"imported MusicXML", QStringLiteral("/x/score.musicxml"), false, false},
        {"opened song file", QStringLiteral("/x/song.vrn"), false, false},
        {"restored backup", std::nullopt, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        AppSettings settings = quietSettings();
        settings.startViewRaw.reset();
        // With the empty-sheet mode the start puts nothing into the tab of its own accord, so a
        // row without a host file begins with a truly untouched sheet.
        settings.startupMode = AppStartupMode::emptySheet;
        ShellStateRig rig(settings, row.hostFile);
        rig.started();
        if (row.changedMeanwhile)
            rig.tab(0).songInfoBus.setDirty(true);
        // The splash ends after the change above, so the question is asked when the tab may
        // already hold a song. The state of the tab at the answer is what counts, not its state at
        // the start.
        rig.splash.complete({});
        rig.clock.flush();
        ASSERT_EQ(rig.dialogs.opened, QStringList{QStringLiteral("startView")});
        // false means the choice is used this once and not remembered.
        rig.dialogs.startViewAnswer.complete(StartViewChoice{StartView::notes, false});
        ASSERT_EQ(rig.state->tabs().size(), 1u);
        const SongInfoBus& info = rig.tab(0).songInfoBus;
        EXPECT_EQ(info.pendingPristine(), row.untouched);
        // Triad mode is requested from an untouched sheet; a tab that holds something gets no
        // request at all, which is nullopt and not some default mode.
        EXPECT_EQ(info.pendingAutoChordNotesMode(),
                  row.untouched ? std::optional(AutoChordNotesMode::triad) : std::nullopt);
        // The view's settings apply all the same.
        EXPECT_EQ(rig.settings.settings().globalModus, SongModus::modeB);
    }
}

// The language has to be settled first because later questions are shown in it. The start-view
// question is thus held by two things here, the splash and the open language dialog.
TEST(QvAppShellState, OnAFirstStartTheStartViewQuestionWaitsForTheLanguageQuestion)
{
    AppSettings settings = quietSettings();
    settings.languagePrompted = false;
    settings.startViewRaw.reset();
    ShellStateRig rig(settings);
    rig.started();
    ASSERT_EQ(rig.dialogs.opened, QStringList{QStringLiteral("languagePicker")});
    rig.splash.complete({});
    // The splash is over and a second has gone by; with the language dialog still open the list
    // must not grow.
    rig.clock.advance(1000ms);
    EXPECT_EQ(rig.dialogs.opened, QStringList{QStringLiteral("languagePicker")});
    // English chosen: the question comes next, and the window asks it in the language now set.
    rig.settings.markLanguagePrompted(AppLanguage::en);
    rig.dialogs.open = false;
    // As on the first start above, the chain goes on some time after the dialog flag is cleared,
    // and 250 ms on the clock cover that wait.
    rig.clock.advance(250ms);
    EXPECT_EQ(rig.dialogs.opened, (QStringList{QStringLiteral("languagePicker"), QStringLiteral("startView")}));
    EXPECT_EQ(rig.settings.settings().language, AppLanguage::en);
}

// The delay is checked from both sides of its limit: after 999 ms nothing is open, and 1 ms later
// the tutorial is, unless the setting was turned off in between.
TEST(QvAppShellState, TutorialOpensOneSecondAfterTheChainUnlessSwitchedOffMeanwhile)
{
    for (const bool switchOff : {false, true}) {
        AppSettings settings = quietSettings();
        settings.tutorialAtStart = true;
        ShellStateRig rig(settings);
        rig.started();
        rig.splash.complete({});
        // Brings the chain to its end first, so that the second is counted from there.
        rig.clock.flush();
        rig.clock.advance(999ms);
        EXPECT_TRUE(rig.dialogs.opened.isEmpty());
        if (switchOff)
            rig.settings.setTutorialAtStart(false);
        // The setting is read when the time is up and not when the wait began: switched off at 999
        // ms, it still keeps the tutorial closed.
        rig.clock.advance(1ms);
        EXPECT_EQ(rig.dialogs.opened.contains(QStringLiteral("tutorial")), !switchOff);
    }
}

// checkDependencies() can run again at any time after the start, so it has to notice what really
// changed. Listing the folder on each pass would send needless changes to whoever watches the
// preset bus.
TEST(QvAppShellState, LaterDependencyPassesOnlyListThePresetsAgainWhenTheirFolderChanged)
{
    ShellStateRig rig;
    rig.started();
    int lists = 0;
    // Connected after the start, so the listings that belong to the start are not counted.
    QObject::connect(&rig.state->presetBus(), &Observable::changed, [&] { ++lists; });
    rig.state->checkDependencies();
    EXPECT_EQ(lists, 0);
    rig.settings.setPresetsFolderPath(rig.docs.filePath(QStringLiteral("p")));
    rig.state->checkDependencies();
    EXPECT_EQ(lists, 1);
    EXPECT_EQ(rig.state->presetBus().folderPath(), rig.docs.filePath(QStringLiteral("p")));
    // Ten seconds leave room for anything the extra passes might have scheduled; a repeated start
    // would show up here as a second tab.
    rig.clock.advance(10s);
    EXPECT_EQ(rig.state->tabs().size(), 1u);
}

// ---- Tabs -----------------------------------------------------------------------------------------

TEST(QvAppShellState, EachTabKeepsItsOwnTransportAndSwitchingStopsPlayback)
{
    // The engine has one set of transport flags for the whole window. A switch puts those flags
    // away in the tab being left and loads those of the tab being entered, so the two tabs are
    // given opposite values here to make a mix-up visible.
    ShellStateRig rig;
    rig.settings.setOwnNotesAudioOn(false);
    QvAppShellState& s = rig.started();
    rig.engine->setLoopEnabled(true);
    rig.engine->setRepeatPlayback(false);
    // Playback has to be running for a switch to have something to stop; the stop count then goes
    // from 0 to 1.
    rig.engine->setPlaying(true);
    s.neuerTab();
    EXPECT_EQ(rig.engine->stops, 1);
    EXPECT_EQ(s.aktiverTab(), 1);
    // A new tab: loop off, repeats on, own notes and chords sounding.
    EXPECT_FALSE(rig.engine->loop);
    EXPECT_TRUE(rig.engine->repeat);
    EXPECT_TRUE(rig.settings.settings().ownNotesAudioOn);
    EXPECT_FALSE(rig.engine->ownNotesMuted);
    // Set playing again, so that the next switch has to stop it a second time.
    rig.engine->setPlaying(true);
    s.tabWechselnAuf(0);
    EXPECT_EQ(rig.engine->stops, 2);
    EXPECT_TRUE(rig.engine->loop);
    EXPECT_FALSE(rig.engine->repeat);
    // Nothing is playing at this switch, so it adds no stop: the count is still 2 at the end.
    s.tabWechselnAuf(1);
    EXPECT_FALSE(rig.engine->loop);
    EXPECT_TRUE(rig.engine->repeat);
    // Out of range or the active one: nothing.
    s.tabWechselnAuf(5);
    s.tabWechselnAuf(1);
    EXPECT_EQ(s.aktiverTab(), 1);
    EXPECT_EQ(rig.engine->stops, 2);
}

// The settings hold one zoom level while each tab has its own, so a change in a background tab
// must not overwrite the stored one.
TEST(QvAppShellState, TheZoomOfTheActiveTabAloneIsSaved)
{
    ShellStateRig rig;
    QvAppShellState& s = rig.started();
    rig.tab(0).zoomController.setZoom(1.4);
    EXPECT_EQ(rig.settings.settings().zoomLevel, 1.4);
    s.neuerTab();
    // Tab 1 is in front now. The 0.7 of tab 0 leaves the stored 1.4 as it was, while the 1.2 set
    // on tab 1 afterwards replaces it.
    rig.tab(0).zoomController.setZoom(0.7);
    EXPECT_EQ(rig.settings.settings().zoomLevel, 1.4);
    rig.tab(1).zoomController.setZoom(1.2);
    EXPECT_EQ(rig.settings.settings().zoomLevel, 1.2);
    EXPECT_FALSE(rig.settings.settings().zoomFitMode);
}

TEST(QvAppShellState, CtrlTabCyclesThroughTheTabsBothWays)
{
    ShellStateRig rig;
    QvAppShellState& s = rig.started();
    // With a single tab the step wraps round to where it began: the tab after 0 is 0 again.
    s.tabWeiter(1);
    EXPECT_EQ(s.aktiverTab(), 0);
    s.neuerTab();
    s.neuerTab();
    s.tabWechselnAuf(0);
    std::vector<int> seen;
    // Four steps through three tabs go past the end once: starting at 0 they reach 1, 2, 0 and 1.
    for (int i = 0; i < 4; ++i) {
        s.windowAction(WindowIntent::naechsterTab, false);
        seen.push_back(s.aktiverTab());
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
    // Backwards from 1, the first step reaches 0 and the second wraps below zero to the last tab,
    // 2.
    s.windowAction(WindowIntent::vorigerTab, false);
    s.windowAction(WindowIntent::vorigerTab, false);
    EXPECT_EQ(s.aktiverTab(), 2);
}

TEST(QvAppShellState, ClosingATabActivatesTheRightNeighbour)
{
    struct Row {
        const char* what;
        int active;
        int closed;
        int expectedActiveTab; // index in the list before the close
    };
    const Row rows[] = {
        {"active middle: the one that followed", 1, 1, 2},
        {"active last: the new last", 2, 2, 1},
        {"before the active one: same tab", 2, 0, 2},
        {"after the active one: same tab", 0, 2, 0},
    };
    for (const Row& row : rows) {
        ShellStateRig rig;
        QvAppShellState& s = rig.started();
        s.neuerTab();
        s.neuerTab();
        // A copy of the list with shared ownership: it keeps the closed tab alive for the
        // disposed() checks, and its indexes still mean the positions before the close.
        const std::vector<std::shared_ptr<DokumentTab>> before = s.tabs();
        s.tabWechselnAuf(row.active);
        // Closing is a question to the tab's sheet. The tab stays, and the result stays open,
        // until the sheet has answered.
        const Pending<Done> done = s.tabSchliessen(row.closed);
        EXPECT_FALSE(done.isComplete()) << row.what;
        rig.answerClose(row.closed, true);
        EXPECT_TRUE(done.isComplete()) << row.what;
        ASSERT_EQ(s.tabs().size(), 2u) << row.what;
        // Tabs are compared by address because indexes shift. In the third row tab 2 is active and
        // tab 0 goes, so the same tab ends up at index 1.
        EXPECT_EQ(&s.aktiv(), before[static_cast<size_t>(row.expectedActiveTab)].get()) << row.what;
        // Disposed after the frame.
        EXPECT_FALSE(before[static_cast<size_t>(row.closed)]->disposed()) << row.what;
        rig.clock.flush();
        EXPECT_TRUE(before[static_cast<size_t>(row.closed)]->disposed()) << row.what;
    }
}

// There is no window without a tab: closing the last one is dropped before its sheet is even
// asked, which is why no action appears on its bus.
TEST(QvAppShellState, ARefusedCloseAndTheLastTabStayOpen)
{
    ShellStateRig rig;
    QvAppShellState& s = rig.started();
    s.windowAction(WindowIntent::tabSchliessen, false);
    EXPECT_EQ(rig.tab(0).tabAktionBus.aktion(), std::nullopt);
    // The menu entry follows the same rule: disabled with one tab, enabled as soon as there are
    // two.
    EXPECT_EQ(s.tabMenu()[1].enabled, false);
    s.neuerTab();
    EXPECT_EQ(s.tabMenu()[1].enabled, true);
    s.tabSchliessen(1);
    rig.answerClose(1, false);
    EXPECT_EQ(s.tabs().size(), 2u);
    EXPECT_EQ(s.aktiverTab(), 1);
    // -1 and 2 lie just outside the valid indexes 0 and 1 and must not reach any sheet. Tab 1
    // having no action below also shows that its earlier request was cleared once it was answered.
    s.tabSchliessen(-1);
    s.tabSchliessen(2);
    EXPECT_EQ(rig.tab(0).tabAktionBus.aktion(), std::nullopt);
    EXPECT_EQ(rig.tab(1).tabAktionBus.aktion(), std::nullopt);
}

// Several close questions can be open at once and be answered in any order. The close has to
// remember the tab it asked and not its index, since other tabs may have gone by the time of the
// answer.
TEST(QvAppShellState, ACloseRemovesTheTabThatWasAskedEvenWhenOthersWentMeanwhile)
{
    ShellStateRig rig;
    QvAppShellState& s = rig.started();
    s.neuerTab();
    s.neuerTab();
    // Held by pointer, so that each tab can still be answered and recognised once the positions
    // have changed.
    const auto a = s.tabs()[0], b = s.tabs()[1], c = s.tabs()[2];
    s.tabSchliessen(1);     // B asks its user
    s.tabSchliessen(0);     // A is clean and goes at once
    a->tabAktionBus.schliessenAntworten(true);
    ASSERT_EQ(s.tabs().size(), 2u);
    // B was asked at index 1 but sits at index 0 now that A is gone. Removing index 1 would take C
    // away instead.
    b->tabAktionBus.schliessenAntworten(true);
    ASSERT_EQ(s.tabs().size(), 1u);
    EXPECT_EQ(s.tabs()[0], c);

    // Two tabs, the first asking while the second goes: the first stays, the list is never empty.
    ShellStateRig rig2;
    QvAppShellState& s2 = rig2.started();
    s2.neuerTab();
    const auto first = s2.tabs()[0];
    // Asked while there are two tabs and answered when it is the last one, so the rule about the
    // last tab has to hold at the time of the answer as well.
    s2.tabSchliessen(0);
    s2.tabSchliessen(1);
    rig2.answerClose(1, true);
    first->tabAktionBus.schliessenAntworten(true);
    ASSERT_EQ(s2.tabs().size(), 1u);
    EXPECT_EQ(s2.tabs()[0], first);
}

TEST(QvAppShellState, DuplicateTakesTheNextFreeNameAndTheTransportOfItsSource)
{
    ShellStateRig rig;
    // The language is fixed because the suffix in the expected names is English text.
    rig.settings.setLanguage(AppLanguage::en);
    QvAppShellState& s = rig.started();
    rig.named(0, QStringLiteral("A"));
    s.neuerTab(); // the tab the duplicate is made from is not the active one
    // This takes the first name a duplicate of "A" would get, so the search has to go on to "A
    // (Duplicate 2)".
    rig.named(1, QStringLiteral("A (Duplicate)"));
    // The source is in the background, so its transport flags are kept in the tab and not in the
    // engine. They are set to the opposite of a new tab's, loop off and repeat on, to show that
    // they are copied.
    rig.tab(0).loopEnabled = true;
    rig.tab(0).repeatPlayback = false;
    rig.settings.setOwnNotesAudioOn(false);
    const Pending<Done> done = s.tabDuplizieren(0);
    // The song itself comes from the source's sheet through the bus; the new tab is made when that
    // answer arrives.
    rig.tab(0).tabAktionBus.kopieAntworten(songTitled(QStringLiteral("A")));
    EXPECT_TRUE(done.isComplete());
    ASSERT_EQ(s.tabs().size(), 3u);
    EXPECT_EQ(s.aktiverTab(), 2);
    EXPECT_TRUE(rig.engine->loop);
    EXPECT_FALSE(rig.engine->repeat);
    // The duplicate leaves the audio switches alone.
    EXPECT_FALSE(rig.settings.settings().ownNotesAudioOn);
    // The song arrives after the frame in which the new sheet is built.
    EXPECT_EQ(rig.tab(2).songIoBus.intent(), std::nullopt);
    rig.clock.flush();
    EXPECT_EQ(rig.tab(2).songIoBus.intent(), SongIoIntent::adopt);
    EXPECT_EQ(rig.tab(2).songIoBus.song()->title, QStringLiteral("A (Duplicate 2)"));

    // From the active tab, the engine's flags count; no song, no tab.
    rig.engine->setLoopEnabled(false);
    rig.engine->setRepeatPlayback(true);
    s.tabDuplizieren(2);
    // The sheet answers that it has no song to copy, and the count of tabs stays at 3.
    rig.tab(2).tabAktionBus.kopieAntworten(std::nullopt);
    EXPECT_EQ(s.tabs().size(), 3u);
}

// A tab is reused when it is in front, unchanged, without a file and without a request still
// waiting. Otherwise a file gets a tab that waits in incomingTabs() until its sheet has taken the
// file, while a preset gets an ordinary new tab at once.
TEST(QvAppShellState, ContentGoesIntoAnUntouchedActiveTabElseIntoANewOne)
{
    ShellStateRig rig;
    QvAppShellState& s = rig.started();
    s.dateiInTabOeffnen(QStringLiteral("/x/one.vrn"));
    EXPECT_EQ(s.tabs().size(), 1u);
    EXPECT_EQ(rig.tab(0).songIoBus.originalPfad(), QStringLiteral("/x/one.vrn"));
    // Takes the request off the bus as a sheet would, so that the later check for nullopt can show
    // that the second file did not go to this tab.
    rig.tab(0).songIoBus.consume();
    rig.tab(0).songInfoBus.setDirty(true);
    s.dateiInTabOeffnen(QStringLiteral("/x/two.vrn"));
    EXPECT_EQ(s.tabs().size(), 1u);
    ASSERT_EQ(s.incomingTabs().size(), 1u);
    // The request is held back one turn of the event loop, as the tab has just been made.
    EXPECT_EQ(rig.incoming(0).songIoBus.intent(), std::nullopt);
    rig.clock.flush();
    EXPECT_EQ(rig.incoming(0).songIoBus.originalPfad(), QStringLiteral("/x/two.vrn"));
    EXPECT_EQ(rig.tab(0).songIoBus.intent(), std::nullopt);
    // The address is kept to show that the waiting tab itself moves into the list, and not a new
    // one made in its place.
    const DokumentTab* two = &rig.incoming(0);
    rig.answerOpen(rig.incoming(0), true);
    ASSERT_EQ(s.tabs().size(), 2u);
    EXPECT_EQ(&rig.tab(1), two);
    EXPECT_EQ(s.aktiverTab(), 1);
    // A tab holding a file is not reused either, and another clean tab elsewhere is not considered.
    rig.tab(1).songInfoBus.setFilePath(QStringLiteral("/x/two.vrn"));
    // No flush and no answer is needed here: a tab for a preset joins the list straight away.
    s.presetLaden(QStringLiteral("/p/x.vrn"));
    EXPECT_EQ(s.tabs().size(), 3u);
}

TEST(QvAppShellState, AHandedOverMusicXmlFileIsImportedAndASongFileOpened)
{
    struct Row {
        const char* path;
        bool imported;
    };
    // The extension decides, without regard to upper or lower case. The last row has "musicxml" as
    // its base name and still goes the way of a song file.
    for (const Row& row : {Row{"/x/score.musicxml", true}, Row{"/x/score.xml", true}, Row{"/x/SCORE.MXL", true},
                           Row{"/x/Score.MusicXML", true}, Row{"/x/song.vrn", false}, Row{"/x/old.KLV", false},
                           Row{"/x/musicxml.vrn", false}}) {
        SCOPED_TRACE(row.path);
        ShellStateRig rig;
        rig.started();
        rig.fileOpen.open(QString::fromUtf8(row.path));
        ASSERT_EQ(rig.state->tabs().size(), 1u);
        const DokumentTab& tab = rig.tab(0);
        // The two ways exclude each other: each branch checks the bus that gets the path and also
        // that the other one stays empty.
        if (row.imported) {
            EXPECT_EQ(tab.musicXmlImportBus.path(), std::optional<QString>(QString::fromUtf8(row.path)));
            EXPECT_EQ(tab.songIoBus.intent(), std::nullopt);
        } else {
            EXPECT_EQ(tab.musicXmlImportBus.path(), std::nullopt);
            EXPECT_EQ(tab.songIoBus.intent(), SongIoIntent::openPath);
            EXPECT_EQ(tab.songIoBus.originalPfad(), std::optional<QString>(QString::fromUtf8(row.path)));
        }
    }
}

// A file the sheet refuses (unreadable, damaged, too large) changes no tab: the untouched tab it went
// to takes the next file, and a tab made for it never shows and goes again. The song in front keeps
// playing with its own transport and audio until a file is taken.
TEST(QvAppShellState, ARefusedFileChangesNoTab)
{
    ShellStateRig rig;
    QvAppShellState& s = rig.started();
    // Three refusals in a row still leave one tab, so each time the refused request has left the
    // tab free for the next file.
    for (const char* refused : {"/x/cut.vrn", "/x/binary.vrn", "/x/empty.vrn"}) {
        SCOPED_TRACE(refused);
        s.dateiInTabOeffnen(QString::fromUtf8(refused));
        ASSERT_EQ(s.tabs().size(), 1u);
        rig.answerOpen(rig.tab(0), false);
    }
    s.dateiInTabOeffnen(QStringLiteral("/x/score.musicxml"));
    ASSERT_EQ(s.tabs().size(), 1u);
    // A refused import has to free the tab in the same way, though it is answered on another bus.
    rig.answerImport(rig.tab(0), false);
    s.dateiInTabOeffnen(QStringLiteral("/x/good.vrn"));
    ASSERT_EQ(s.tabs().size(), 1u);
    rig.answerOpen(rig.tab(0), true);
    rig.clock.flush();
    EXPECT_EQ(s.tabs().size(), 1u);
    EXPECT_TRUE(s.incomingTabs().empty());

    // The file taken, a second tab, and the first in front, playing with its loop on and its own
    // notes silent.
    rig.tab(0).songInfoBus.setFilePath(QStringLiteral("/x/good.vrn"));
    s.neuerTab();
    rig.tab(1).songInfoBus.setDirty(true);
    s.tabWechselnAuf(0);
    rig.engine->setLoopEnabled(true);
    rig.engine->setRepeatPlayback(false);
    rig.settings.setOwnNotesAudioOn(false);
    rig.engine->setOwnNotesMuted(true);
    rig.engine->play(false, 0);
    // The stops made so far are taken as a baseline, so the checks below look for a further stop
    // and do not depend on what the steps above added.
    const int stops = rig.engine->stops;
    const DokumentTab* good = &rig.tab(0);
    const DokumentTab* edited = &rig.tab(1);
    // Called after each step, as a tab that came to the front too early would show in the index,
    // the playback or the audio switches. An ASSERT that fails in here leaves the lambda and not
    // the whole test.
    const auto inFrontAsItWas = [&] {
        ASSERT_EQ(s.tabs().size(), 2u);
        EXPECT_EQ(&rig.tab(0), good);
        EXPECT_EQ(&rig.tab(1), edited);
        EXPECT_EQ(s.aktiverTab(), 0);
        EXPECT_TRUE(rig.engine->isPlaying());
        EXPECT_EQ(rig.engine->stops, stops);
        EXPECT_TRUE(rig.engine->loopEnabled());
        EXPECT_FALSE(rig.engine->repeatPlayback());
        EXPECT_FALSE(rig.settings.settings().ownNotesAudioOn);
        EXPECT_TRUE(rig.engine->ownNotesMuted);
    };
    // The tab in front holds a file, so this one needs a new tab, and that stays out of the tab
    // list while its sheet reads the file.
    s.dateiInTabOeffnen(QStringLiteral("/x/cut.vrn"));
    inFrontAsItWas();
    ASSERT_EQ(s.incomingTabs().size(), 1u);
    // A weak pointer, since a shared one would keep the tab alive and expired() could not become
    // true.
    const std::weak_ptr<DokumentTab> cut = s.incomingTabs().front();
    rig.clock.flush();
    inFrontAsItWas();
    rig.answerOpen(rig.incoming(0), false);
    inFrontAsItWas();
    EXPECT_EQ(s.incomingTabs().size(), 1u) << "the tab goes after the frame, not from inside its sheet's answer";
    rig.clock.flush();
    inFrontAsItWas();
    EXPECT_TRUE(s.incomingTabs().empty());
    EXPECT_TRUE(cut.expired()) << "the refused file's tab is disposed and gone";

    // The same for an import, and a file handed over while a refused one waits: the taken file's tab
    // comes to the front as a new tab comes, its playback stopped, with a new tab's transport and audio.
    s.dateiInTabOeffnen(QStringLiteral("/x/broken.mxl"));
    s.dateiInTabOeffnen(QStringLiteral("/x/next.vrn"));
    inFrontAsItWas();
    // Waiting tabs stand in the order in which their files were handed over: the import at 0, the
    // song file at 1.
    ASSERT_EQ(s.incomingTabs().size(), 2u);
    const DokumentTab* next = &rig.incoming(1);
    rig.clock.flush();
    // The refused tab is taken out at the next flush and not here, so the other one can still be
    // reached at index 1 below.
    rig.answerImport(rig.incoming(0), false);
    inFrontAsItWas();
    // From this moment the new tab counts as opened: it joins the list at its end, comes to the
    // front and stops what was playing.
    rig.answerOpen(rig.incoming(1), true);
    ASSERT_EQ(s.tabs().size(), 3u);
    EXPECT_EQ(&rig.tab(2), next);
    EXPECT_EQ(s.aktiverTab(), 2);
    EXPECT_FALSE(rig.engine->isPlaying());
    EXPECT_FALSE(rig.engine->loopEnabled());
    EXPECT_TRUE(rig.engine->repeatPlayback());
    EXPECT_TRUE(rig.settings.settings().ownNotesAudioOn);
    EXPECT_FALSE(rig.engine->ownNotesMuted);
    rig.clock.flush();
    ASSERT_EQ(s.tabs().size(), 3u);
    EXPECT_TRUE(s.incomingTabs().empty());
    EXPECT_EQ(&rig.tab(1), edited);
    // Back to the first: it kept its transport.
    s.tabWechselnAuf(0);
    EXPECT_TRUE(rig.engine->loopEnabled());
    EXPECT_FALSE(rig.engine->repeatPlayback());
}

// The host hands files over one per turn of the event loop, before the tab that took the last one
// has published its file name: each file still gets a tab of its own.
TEST(QvAppShellState, FilesHandedOverInQuickSuccessionEachGetTheirOwnTab)
{
    // The first file comes with the start itself; its request is still waiting in tab 0 when the
    // next two arrive.
    ShellStateRig rig(quietSettings(), QStringLiteral("/x/one.vrn"));
    rig.started();
    ASSERT_EQ(rig.tab(0).songIoBus.originalPfad(), std::optional<QString>(QStringLiteral("/x/one.vrn")));
    rig.fileOpen.open(QStringLiteral("/x/two.vrn"));
    rig.fileOpen.open(QStringLiteral("/x/three.mxl"));
    rig.clock.flush();
    // Tab 0 is unchanged and has no file path yet, so the waiting request is the one sign that it
    // is taken. Without regard for it, the second file would replace the first.
    ASSERT_EQ(rig.state->tabs().size(), 1u);
    ASSERT_EQ(rig.state->incomingTabs().size(), 2u);
    EXPECT_EQ(rig.tab(0).songIoBus.originalPfad(), std::optional<QString>(QStringLiteral("/x/one.vrn")));
    EXPECT_EQ(rig.tab(0).musicXmlImportBus.path(), std::nullopt);
    // Both are looked up before any answer, because taking the first file moves its tab out of
    // incomingTabs() and shifts the index of the other.
    DokumentTab* two = &rig.incoming(0);
    DokumentTab* three = &rig.incoming(1);
    EXPECT_EQ(two->songIoBus.originalPfad(), std::optional<QString>(QStringLiteral("/x/two.vrn")));
    EXPECT_EQ(two->musicXmlImportBus.path(), std::nullopt);
    EXPECT_EQ(three->musicXmlImportBus.path(), std::optional<QString>(QStringLiteral("/x/three.mxl")));
    EXPECT_EQ(three->songIoBus.intent(), std::nullopt);
    rig.answerOpen(*two, true);
    rig.answerImport(*three, true);
    ASSERT_EQ(rig.state->tabs().size(), 3u);
    EXPECT_EQ(&rig.tab(1), two);
    EXPECT_EQ(&rig.tab(2), three);
}

// A preset or an example is no file of its own: an untouched tab that shows one is still replaced by
// the next file, as before; only the tab being made for it is held until it has it.
TEST(QvAppShellState, ATabShowingAnUntouchedPresetIsStillTakenByTheNextFile)
{
    ShellStateRig rig;
    QvAppShellState& s = rig.started();
    s.presetLaden(QStringLiteral("/p/start.vrn"));
    // The sheet has taken the preset. With no request waiting, no file path and no change, the tab
    // is free for the next file.
    rig.tab(0).songIoBus.consume();
    s.dateiInTabOeffnen(QStringLiteral("/x/one.vrn"));
    EXPECT_EQ(s.tabs().size(), 1u);
    EXPECT_EQ(rig.tab(0).songIoBus.originalPfad(), std::optional<QString>(QStringLiteral("/x/one.vrn")));

    // A preset going into a new tab, and a file handed over before that tab got it.
    s.presetLaden(QStringLiteral("/p/other.vrn"));
    ASSERT_EQ(s.tabs().size(), 2u);
    s.dateiInTabOeffnen(QStringLiteral("/x/two.vrn"));
    // Both requests are delivered in this turn. The preset's tab was still empty when the file
    // came, so the file had to find a tab of its own instead of taking that one.
    rig.clock.flush();
    ASSERT_EQ(s.incomingTabs().size(), 1u);
    EXPECT_EQ(rig.tab(1).songIoBus.intent(), SongIoIntent::presetLaden);
    EXPECT_EQ(rig.incoming(0).songIoBus.originalPfad(), std::optional<QString>(QStringLiteral("/x/two.vrn")));
    rig.answerOpen(rig.incoming(0), true);
    EXPECT_EQ(s.tabs().size(), 3u);
}

TEST(QvAppShellState, AnOpenFileIsShownNotOpenedAgainWhateverItsPathSpelling)
{
    ShellStateRig rig;
    QvAppShellState& s = rig.started();
    // The folder must really exist, so that the detour through "sub/.." below names the file on
    // disk.
    QDir(rig.docs.path()).mkdir(QStringLiteral("sub"));
    const QString file = rig.docs.filePath(QStringLiteral("song.vrn"));
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.close();
    rig.tab(0).songInfoBus.setFilePath(file);
    s.neuerTab();
    // Marked as changed, so the tab in front is no candidate for reuse, and a file wrongly opened
    // again would need another tab.
    rig.tab(1).songInfoBus.setDirty(true);
    // Another spelling of the same file: the tab that holds it comes to the front and no tab is
    // added.
    s.dateiInTabOeffnen(rig.docs.path() + QStringLiteral("/sub/../song.vrn"));
    EXPECT_EQ(s.tabs().size(), 2u);
    EXPECT_EQ(s.aktiverTab(), 0);
    // A path that does not exist is compared as written.
    rig.tab(1).songInfoBus.setFilePath(QStringLiteral("/gone/a.vrn"));
    s.dateiInTabOeffnen(QStringLiteral("/gone/a.vrn"));
    EXPECT_EQ(s.aktiverTab(), 1);
    // Without a file on disk the spelling cannot be resolved. "/gone/./a.vrn" and "/gone/a.vrn"
    // differ as text, so this counts as a new file and gets a waiting tab.
    s.dateiInTabOeffnen(QStringLiteral("/gone/./a.vrn"));
    EXPECT_EQ(s.tabs().size(), 2u);
    ASSERT_EQ(s.incomingTabs().size(), 1u);
    rig.clock.flush();
    EXPECT_EQ(rig.incoming(0).songIoBus.originalPfad(), std::optional<QString>(QStringLiteral("/gone/./a.vrn")));
}

TEST(QvAppShellState, NewSongAsksForItsTitleAndCanStopAsking)
{
    AppSettings settings = quietSettings();
    settings.askTitleOnNewSong = true;
    ShellStateRig rig(settings);
    QvAppShellState& s = rig.started();
    s.windowAction(WindowIntent::newSong, false);
    // The tab is there before its title is known; the question only supplies the title afterwards.
    ASSERT_EQ(s.tabs().size(), 2u);
    ASSERT_EQ(rig.dialogs.opened, QStringList{QStringLiteral("newSongTitle")});
    // The false in the answer means not to ask again, so the setting goes off together with the
    // title being passed on.
    rig.dialogs.titleAnswer.complete({QStringLiteral("Autumn"), false});
    EXPECT_FALSE(rig.settings.settings().askTitleOnNewSong);
    EXPECT_EQ(rig.tab(1).songIoBus.intent(), SongIoIntent::neuMitTitel);
    EXPECT_EQ(rig.tab(1).songIoBus.title(), QStringLiteral("Autumn"));
}

// The file chosen in the open dialog goes to the sheet, which lists it among the recent files once it
// has opened it: a file it refuses never gets there.
TEST(QvAppShellState, OpenDialogLeavesTheRecentFilesToTheSheetAndTheBarMenuOffersThem)
{
    ShellStateRig rig;
    rig.settings.setLanguage(AppLanguage::en);
    QvAppShellState& s = rig.started();
    const QString chosen = QStringLiteral("/home/u/Songs/A rather long name for a song title here.vrn");
    s.windowAction(WindowIntent::openSong, false);
    ASSERT_EQ(rig.files.offen.size(), 1u);
    EXPECT_EQ(rig.files.offen[0].filterGroup, QStringLiteral("Varnel"));
    rig.files.openAnswer.complete(chosen);
    // The path was chosen but not yet opened by a sheet, so the list is still empty while the tab
    // already has its request.
    EXPECT_EQ(s.recentFiles().paths(), QStringList{});
    EXPECT_EQ(rig.tab(0).songIoBus.originalPfad(), chosen);
    for (int i = 1; i <= 6; ++i)
        s.recentFiles().add(QStringLiteral("/r/s%1.VRN").arg(i));
    const std::vector<TabBarMenuEntry> menu = s.tabBarMenu();
    // New, open and a divider take the first three places, and five recent files follow, newest
    // first. Of the six added, s6 to s2 fill the indexes 3 to 7 and s1 drops out.
    ASSERT_EQ(menu.size(), 8u);
    EXPECT_EQ(menu[0].wahl, LeisteMenueWahl::neu);
    EXPECT_EQ(menu[0].shortcut, QStringLiteral("Ctrl+N"));
    EXPECT_EQ(menu[1].wahl, LeisteMenueWahl::oeffnen);
    EXPECT_TRUE(menu[2].divider);
    // The label is the file name without folder and extension, and an extension in capitals is cut
    // off as well.
    EXPECT_EQ(menu[3].label, QStringLiteral("s6"));
    EXPECT_EQ(menu[3].filePath, QStringLiteral("/r/s6.VRN"));
    EXPECT_EQ(menu[7].label, QStringLiteral("s2"));
    s.recentFiles().add(chosen);
    // 40 characters: the first 24, "…", the last 5.
    EXPECT_EQ(s.tabBarMenu()[3].label, QStringLiteral("A rather long name for a… here"));

    // A file chosen again while its tab holds it is shown, and being open it comes first.
    rig.tab(0).songIoBus.consume();
    rig.tab(0).songInfoBus.setFilePath(chosen);
    // Pushes the chosen file down to second place, so that finding it first afterwards has to come
    // from opening it again.
    s.recentFiles().add(QStringLiteral("/r/other.vrn"));
    s.windowAction(WindowIntent::openSong, false);
    rig.files.openAnswer.complete(chosen);
    EXPECT_EQ(rig.tab(0).songIoBus.intent(), std::nullopt) << "not opened twice";
    EXPECT_EQ(s.recentFiles().paths().first(), chosen);
}

// ---- Quitting -------------------------------------------------------------------------------------

TEST(QvAppShellState, QuittingAsksEveryTabInTurnAndTheFirstRefusalEndsIt)
{
    ShellStateRig rig;
    QvAppShellState& s = rig.started();
    s.neuerTab();
    s.neuerTab();
    Pending<bool> all = s.alleTabsDuerfenSchliessen();
    // The request is marked as coming from quitting, which sets it apart from the closing of a
    // single tab.
    EXPECT_TRUE(rig.tab(0).tabAktionBus.wegenBeenden());
    EXPECT_EQ(rig.tab(1).tabAktionBus.aktion(), std::nullopt);
    rig.answerClose(0, true);
    rig.answerClose(1, false);
    ASSERT_TRUE(all.isComplete());
    EXPECT_FALSE(*all.value());
    EXPECT_EQ(rig.tab(2).tabAktionBus.aktion(), std::nullopt);
    EXPECT_EQ(s.tabs().size(), 3u);

    // A new round starts again with the first tab; the consent it gave in the round that was
    // refused does not carry over.
    Pending<bool> again = s.alleTabsDuerfenSchliessen();
    rig.answerClose(0, true);
    rig.answerClose(1, true);
    EXPECT_FALSE(again.isComplete());
    rig.answerClose(2, true);
    EXPECT_TRUE(*again.value());
}

TEST(QvAppShellState, ATabClosedDuringTheQuitQuestionIsNotAskedAndDoesNotRefuse)
{
    ShellStateRig rig;
    QvAppShellState& s = rig.started();
    s.neuerTab();
    s.neuerTab();
    Pending<bool> all = s.alleTabsDuerfenSchliessen();
    // The third tab goes while the first is being asked.
    s.tabSchliessen(2);
    // The tab at index 2 agrees to its own close and leaves the list, although the quit round
    // began when it was still there.
    rig.answerClose(2, true);
    rig.clock.flush();
    rig.answerClose(0, true);
    rig.answerClose(1, true);
    // Two answers finish the round. Waiting for the tab that is gone would leave the quit question
    // open for good.
    ASSERT_TRUE(all.isComplete());
    EXPECT_TRUE(*all.value());
}

// ---- Keys -----------------------------------------------------------------------------------------

TEST(QvAppShellState, TheMKeyTogglesChordNotesModeOnceAndOnlyWithoutModifiersOrTextFocus)
{
    ShellStateRig rig;
    QvAppShellState& s = rig.started();
    ChordNotesMode& mode = rig.tab(0).chordNotesMode;
    // Shortens the checks: a key, its kind of event, and by default no modifiers and no text field
    // with the focus. The return value says whether the shell took the event.
    auto key = [&](int k, KeyKind art, Qt::KeyboardModifiers mods = Qt::NoModifier, bool text = false) {
        return s.handleChordNotesModeKey({k, art, mods}, text);
    };
    EXPECT_TRUE(key(Qt::Key_M, KeyKind::down));
    EXPECT_TRUE(mode.get());
    // Held: repeats and the release are reported as handled and toggle nothing.
    EXPECT_TRUE(key(Qt::Key_M, KeyKind::repeat));
    EXPECT_TRUE(key(Qt::Key_M, KeyKind::repeat));
    EXPECT_TRUE(key(Qt::Key_M, KeyKind::up));
    EXPECT_TRUE(mode.get());

    struct Row {
        Qt::KeyboardModifiers mods;
        bool textFocus;
    };
    // A press that was not taken stays untaken throughout: its repeats and its release are left
    // alone too, so the text field or another shortcut sees the whole sequence.
    for (const Row& r : {Row{Qt::ShiftModifier, false}, Row{Qt::ControlModifier, false}, Row{Qt::AltModifier, false},
                         Row{Qt::MetaModifier, false}, Row{Qt::NoModifier, true}}) {
        EXPECT_FALSE(key(Qt::Key_M, KeyKind::down, r.mods, r.textFocus));
        EXPECT_FALSE(key(Qt::Key_M, KeyKind::repeat, r.mods, r.textFocus));
        EXPECT_FALSE(key(Qt::Key_M, KeyKind::up, r.mods, r.textFocus));
        EXPECT_TRUE(mode.get());
    }
    // Esc: a key-down ends the mode; other Esc events are left alone.
    EXPECT_FALSE(key(Qt::Key_Escape, KeyKind::up));
    EXPECT_TRUE(key(Qt::Key_Escape, KeyKind::down));
    EXPECT_FALSE(mode.get());
    // With the mode already off, Escape is not claimed and stays free for other uses.
    EXPECT_FALSE(key(Qt::Key_Escape, KeyKind::down));
    EXPECT_FALSE(key(Qt::Key_A, KeyKind::down));
}

TEST(QvAppShellState, WhileADialogLiesOverTheWindowMAndEscapeAreLeftToIt)
{
    ShellStateRig rig;
    QvAppShellState& s = rig.started();
    ChordNotesMode& mode = rig.tab(0).chordNotesMode;
    rig.dialogs.open = true;
    EXPECT_FALSE(s.handleChordNotesModeKey({Qt::Key_M, KeyKind::down, Qt::NoModifier}, false));
    EXPECT_FALSE(s.handleChordNotesModeKey({Qt::Key_M, KeyKind::up, Qt::NoModifier}, false));
    EXPECT_FALSE(mode.get());
    // Switched on directly, as the M key has no effect while the dialog is open.
    mode.set(true);
    EXPECT_FALSE(s.handleChordNotesModeKey({Qt::Key_Escape, KeyKind::down, Qt::NoModifier}, false));
    EXPECT_TRUE(mode.get());
    rig.dialogs.open = false;
    EXPECT_TRUE(s.handleChordNotesModeKey({Qt::Key_Escape, KeyKind::down, Qt::NoModifier}, false));
    EXPECT_FALSE(mode.get());
}

TEST(QvAppShellState, HelpKeysToggleWithAQuestionMarkAndEscapeEndsHelpOnly)
{
    ShellStateRig rig;
    QvAppShellState& s = rig.started();
    // With help off, Escape is not taken, so it can still serve something else, such as ending the
    // chord notes mode.
    EXPECT_FALSE(s.helpKey(Qt::Key_Escape, QStringLiteral("\x1b")));
    EXPECT_TRUE(s.helpKey(Qt::Key_Question, QStringLiteral("?")));
    EXPECT_TRUE(rig.help->active());
    EXPECT_TRUE(s.helpKey(Qt::Key_Escape, QStringLiteral("\x1b")));
    EXPECT_FALSE(rig.help->active());
    EXPECT_FALSE(s.helpKey(Qt::Key_A, QStringLiteral("a")));
}

TEST(QvAppShellState, AHelpAreaAskedAboutEndsHelpModeAndOpensItsPage)
{
    ShellStateRig rig;
    QvAppShellState& s = rig.started();
    rig.help->toggle();
    s.showHelp(QStringLiteral("sheet.balken"));
    EXPECT_FALSE(rig.help->active());
    // An area starting with "tt." that has no page of its own opens the top-toolbar page.
    // "menu.bar" opens help without a page, recorded as "-", just as openHelp() does.
    s.showHelp(QStringLiteral("tt.unbekannt"));
    s.showHelp(QStringLiteral("menu.bar"));
    s.openHelp();
    s.openTutorial();
    EXPECT_EQ(rig.dialogs.opened, (QStringList{QStringLiteral("help akkord/balken"), QStringLiteral("help top-toolbar"),
                                               QStringLiteral("help -"), QStringLiteral("help -"),
                                               QStringLiteral("tutorial")}));
}

TEST(QvAppShellState, ShortcutActionsReachTheActiveTabAndDialogShortcutsWaitForAFreeWindow)
{
    ShellStateRig rig;
    QvAppShellState& s = rig.started();
    // Puts a second tab in front, so that the actions below can be seen to reach the active tab
    // and not simply the first.
    s.neuerTab();
    DokumentTab& tab = rig.tab(1);
    // With true as the second argument the action is neither carried out nor reported as handled,
    // so the key stays with whoever has the focus.
    EXPECT_FALSE(s.windowAction(WindowIntent::togglePlay, true));
    EXPECT_FALSE(rig.engine->playing);
    EXPECT_TRUE(s.windowAction(WindowIntent::togglePlay, false));
    EXPECT_TRUE(rig.engine->playing);
    s.windowAction(WindowIntent::toggleLoop, false);
    EXPECT_TRUE(rig.engine->loop);
    // Switching the loop counts as a change to the song and marks the tab as changed.
    EXPECT_TRUE(tab.songInfoBus.dirty());
    s.windowAction(WindowIntent::saveSongAs, false);
    EXPECT_EQ(tab.songIoBus.intent(), SongIoIntent::saveAs);
    s.windowAction(WindowIntent::openHarmonyAnalysis, false);
    EXPECT_EQ(tab.barMutationBus.intent(), BarMutationIntent::openHarmonyAnalysis);
    s.windowAction(WindowIntent::toggleRecord, false);
    EXPECT_EQ(rig.midi->current, MidiInputMode::record);

    rig.dialogs.open = true;
    // The shortcuts are reported as handled although they open nothing. The harmony analysis
    // request still on the bus afterwards shows that the arrangement check did not replace it.
    for (WindowIntent i : {WindowIntent::openSettings, WindowIntent::openShortcuts, WindowIntent::openReverb,
                            WindowIntent::openArrangementCheck})
        EXPECT_TRUE(s.windowAction(i, false));
    EXPECT_TRUE(rig.dialogs.opened.isEmpty());
    EXPECT_EQ(tab.barMutationBus.intent(), BarMutationIntent::openHarmonyAnalysis);
    // New song does not ask whether a dialog is open.
    s.windowAction(WindowIntent::newSong, false);
    EXPECT_EQ(s.tabs().size(), 3u);
    rig.dialogs.open = false;
    s.windowAction(WindowIntent::openSettings, false);
    s.windowAction(WindowIntent::openReverb, false);
    EXPECT_EQ(rig.dialogs.opened, (QStringList{QStringLiteral("settings"), QStringLiteral("reverb")}));
}

TEST(QvAppShellState, KeyStateRepairReleasesModifiersThatAreNoLongerDown)
{
    ShellStateRig rig;
    QvAppShellState& s = rig.started();
    // Puts more than the one-second throttle between the start and the first check.
    rig.clock.advance(5s);
    s.handleChordNotesModeKey({Qt::Key_Control, KeyKind::down, Qt::ControlModifier}, false);
    s.handleChordNotesModeKey({Qt::Key_Shift, KeyKind::down, Qt::ControlModifier | Qt::ShiftModifier}, false);
    // Ctrl and Shift held together switch the diatonic peek on. A Shift whose release was missed
    // would leave it on for good.
    ASSERT_TRUE(s.diatonicPeek().get());
    // Shift was released while another window had the focus.
    rig.keyboardNow = Qt::ControlModifier;
    s.tastenZustandPruefen(true);
    EXPECT_FALSE(s.diatonicPeek().get());
    // The missing release is delivered for Shift alone; Ctrl is still down on the keyboard and
    // stays held.
    EXPECT_EQ(rig.delivered, std::vector<int>{Qt::Key_Shift});
    EXPECT_TRUE(s.keyboardState().control());
    // Throttled within the second since the last check; unthrottled at once.
    rig.keyboardNow = Qt::NoModifier;
    // One millisecond short of a full second since the last check, so the throttled call does
    // nothing and Ctrl still counts as held.
    rig.clock.advance(999ms);
    s.tastenZustandPruefen(true);
    EXPECT_TRUE(s.keyboardState().control());
    s.tastenZustandPruefen(false);
    EXPECT_FALSE(s.keyboardState().control());
    EXPECT_EQ(rig.delivered, (std::vector<int>{Qt::Key_Shift, Qt::Key_Control}));
    // Nothing held: nothing to ask.
    EXPECT_FALSE(s.resyncStuckModifiers());
    // A platform that cannot say releases nothing.
    s.handleChordNotesModeKey({Qt::Key_Control, KeyKind::down, Qt::ControlModifier}, false);
    // An empty value means that the keyboard cannot be read. That is different from no modifiers
    // being held, which would release Ctrl.
    rig.keyboardNow.reset();
    EXPECT_FALSE(s.resyncStuckModifiers());
    EXPECT_TRUE(s.keyboardState().control());
}

// ---- Tool bar scaling -----------------------------------------------------------------------------

TEST(QvAppShellState, TopBlockScaleIsOneUntilTheToolbarReportsItsWidth)
{
    ShellStateRig rig;
    rig.settings.setTopBarScale(1.5);
    QvAppShellState& s = rig.started();
    s.setWindowWidth(1600);
    // Without the toolbar's own width there is nothing to divide the window width by, so the limit
    // is 1.0 and the stored 1.5 is not applied yet.
    EXPECT_EQ(s.obenMax(), 1.0);
    EXPECT_EQ(s.obenFaktor(), 1.0);
    int updates = 0;
    QObject::connect(&s, &Observable::changed, [&] { ++updates; });
    s.ttBreite().set(800);
    EXPECT_EQ(updates, 1);
    // The limit is window width over toolbar width, 1600 / 800 = 2.0, and the stored 1.5 fits
    // below it.
    EXPECT_EQ(s.obenMax(), 2.0);
    EXPECT_EQ(s.obenFaktor(), 1.5);
    // A narrower window shows the stored scale smaller without changing it.
    s.setWindowWidth(960);
    // 960 / 800 = 1.2 is now less than the stored 1.5, so the limit is shown.
    EXPECT_EQ(s.obenFaktor(), 1.2);
    s.setWindowWidth(1600);
    EXPECT_EQ(s.obenFaktor(), 1.5);
    EXPECT_EQ(rig.settings.settings().topBarScale, 1.5);
}

TEST(QvAppShellState, DraggingTheTopGripStaysBetweenOneAndTheLargestScaleAndStoresInSteps)
{
    ShellStateRig rig;
    QvAppShellState& s = rig.started();
    s.setWindowWidth(1600);
    s.ttBreite().set(800);
    // Not laid out yet: nothing moves.
    s.obenZiehenStart(std::nullopt);
    s.obenZiehen(50);
    s.obenZiehenEnde();
    EXPECT_EQ(s.obenFaktor(), 1.0);

    // A block 100 px high at scale 1.0 makes 100 px of movement one whole step, so 37 px give
    // 1.37.
    s.obenZiehenStart(100.0);
    s.obenZiehen(37);
    EXPECT_DOUBLE_EQ(s.obenFaktor(), 1.37);
    s.obenZiehen(-200);
    EXPECT_EQ(s.obenFaktor(), 1.0);
    s.obenZiehen(1000);
    EXPECT_EQ(s.obenFaktor(), 2.0);
    // The distance is summed up without clamping and only the result is limited: 37 - 200 + 1000 -
    // 800 = 37, which is 1.37 again. The grip thus stays under the pointer after being dragged
    // past either end.
    s.obenZiehen(-800);
    EXPECT_DOUBLE_EQ(s.obenFaktor(), 1.37);
    s.obenZiehenEnde();
    // While dragging the scale is smooth; on release it is stored in steps of 0.05, so 1.37
    // becomes 1.35.
    EXPECT_DOUBLE_EQ(rig.settings.settings().topBarScale, 1.35);

    // From 1.35 a block 135 px high counts 100 px per whole step.
    s.obenZiehenStart(135.0);
    // 135 px at scale 1.35 are 100 px at scale 1.0, so 20 px add 0.2 and lead to 1.55.
    s.obenZiehen(20);
    EXPECT_DOUBLE_EQ(s.obenFaktor(), 1.55);
    s.obenNormal();
    EXPECT_EQ(rig.settings.settings().topBarScale, 1.0);
    EXPECT_EQ(s.obenFaktor(), 1.0);
}

TEST(QvAppShellState, SongToolbarScaleIsCappedByItsAvailableHeight)
{
    ShellStateRig rig;
    QvAppShellState& s = rig.started();
    EXPECT_EQ(s.stMax(700), 1.0);
    s.stHoehe().set(500);
    // Available height over the bar's own height, 700 / 500 = 1.4. With 400 the quotient is 0.8
    // and is raised to 1.0, and an unlimited height gives 1.0 instead of an endless scale.
    EXPECT_EQ(s.stMax(700), 1.4);
    EXPECT_EQ(s.stMax(400), 1.0);
    EXPECT_EQ(s.stMax(std::numeric_limits<double>::infinity()), 1.0);
    // Dragging takes its upper limit from this stored height, so it has to be set before the drag
    // begins.
    s.setStVerfuegbar(700);
    s.stZiehenStart(72.0);
    // 72 px on a bar 72 px high is one whole step, up to 2.0, which the limit of 1.4 cuts off.
    s.stZiehen(72);
    EXPECT_EQ(s.stFaktor(700), 1.4);
    s.stZiehenEnde();
    EXPECT_DOUBLE_EQ(rig.settings.settings().songBarScale, 1.4);
    s.stNormal();
    EXPECT_EQ(rig.settings.settings().songBarScale, 1.0);
}

TEST(QvAppShellState, FitStoresWholeStepsAndNeverMakesTheSongToolbarLargerThanTheTop)
{
    struct Row {
        double window, ttBreite, available, stHoehe;
        double top, song;
    };
    // The limits are rounded to steps of 0.05 and the song bar is then held to the top scale: 1320
    // / 1000 = 1.32 gives 1.3, and 1070 / 1000 = 1.07 gives 1.05. 1.15 has no exact binary form,
    // so plain cutting off could end at 1.10. In the last row 0.5 and 0.3 are both raised to 1.0.
    const Row rows[] = {
        {1440, 800, 1200, 500, 1.8, 1.8},   // obenMax 1.8, stMax 2.4
        {1320, 1000, 1070, 1000, 1.3, 1.05}, // obenMax 1.32, stMax 1.07
        {1150, 1000, 2000, 1000, 1.15, 1.15}, // an exact 1.15 stays 1.15
        {500, 1000, 300, 1000, 1.0, 1.0},
    };
    for (const Row& r : rows) {
        ShellStateRig rig;
        QvAppShellState& s = rig.started();
        s.setWindowWidth(r.window);
        s.ttBreite().set(r.ttBreite);
        s.setStVerfuegbar(r.available);
        s.stHoehe().set(r.stHoehe);
        // Needs all four measures from above; a bar whose own size is not known has a limit of 1.0
        // and would not be enlarged.
        s.toolbarsAnpassen();
        EXPECT_DOUBLE_EQ(rig.settings.settings().topBarScale, r.top) << r.window;
        EXPECT_DOUBLE_EQ(rig.settings.settings().songBarScale, r.song) << r.window;
        s.toolbarsZuruecksetzen();
        EXPECT_EQ(rig.settings.settings().topBarScale, 1.0);
        EXPECT_EQ(rig.settings.settings().songBarScale, 1.0);
    }
}

TEST(QvAppShellState, DisposalLetsGoOfServicesAndTabsAndStopsTheStartChain)
{
    AppSettings settings = quietSettings();
    // Gives the start chain something it would open after the splash, so that an empty list of
    // dialogs at the end proves that the chain was stopped.
    settings.tutorialAtStart = true;
    ShellStateRig rig(settings);
    rig.started();
    // Shared ownership keeps the tab alive past dispose(), so its disposed() can still be asked.
    auto tab = rig.state->tabs()[0];
    // Makes sure that the MIDI input exists, as it is created on first use and dispose() has to
    // release it too.
    rig.state->midi();
    rig.state->dispose();
    EXPECT_TRUE(tab->disposed());
    EXPECT_TRUE(rig.engine->disposed);
    EXPECT_TRUE(rig.midi->disposed);
    EXPECT_TRUE(rig.update->disposed);
    rig.state.reset();
    // The splash ends after the state is gone. What the start chain had waiting on it must not run
    // into the destroyed object.
    rig.splash.complete({});
    // Well beyond the one second after which the tutorial would open; the count of 0 below shows
    // that no timer was left behind on the clock.
    rig.clock.advance(5s);
    EXPECT_TRUE(rig.dialogs.opened.isEmpty());
    EXPECT_EQ(rig.clock.pendingCount(), 0);
}

}  // namespace app_shell_state_test
