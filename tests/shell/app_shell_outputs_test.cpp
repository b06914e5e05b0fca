/*
 * Drives a started QvAppShellState through fake services and checks what reaches the outside:
 * message bar texts, save requests, a written MIDI file, menu rows, and values handed to the audio
 * engine or the settings. Each test builds its own OutputsRig, whose constructor installs the
 * window hooks, starts the state and flushes the fake clock. The test then sets a value on a fake
 * or calls the state, and reads the result from the rig's recorded fields. Requests to the file
 * dialog, the WAV render and the update dialog stay open until the test completes them, so the
 * order of those answers is part of what is tested.
 */
#include "base/fake_scheduler.h"
#include "base/status_overlay_controller.h"
#include "io/preset_store.h"
#include "settings/app_settings_controller.h"
#include "settings/fake_preferences_store.h"
#include "shell/app_shell_state.h"
#include "shell/document_services.h"
#include "shell/fake_document_ports.h"
#include "shell/fake_ports.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/qstring_printer.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace app_shell_outputs_test {

using namespace std::chrono_literals;

namespace {

// Settings with the language question already answered, so messages come at once and in English,
// the language most expected texts are written in. The start tutorial, the title question and the
// automatic update check are switched off, which leaves the recorded lists free for what a test
// triggers itself.
AppSettings englishQuiet()
{
    AppSettings s;
    s.language = AppLanguage::en;
    s.languagePrompted = true;
    s.tutorialAtStart = false;
    s.askTitleOnNewSong = false;
    s.autoUpdateCheck = false;
    return s;
}

// Builds two bars, of which the first is always empty. With chord false the song has bars but
// nothing in them, which is a different case from having no song; with true, a four-beat C sits in
// the second bar.
Song songWith(bool chord)
{
    Bar bar;
    if (chord)
        bar.chordBars.push_back(ChordBar{.startBeat = 0, .lengthBeats = 4, .chord = QStringLiteral("C")});
    Song song;
    song.title = QStringLiteral("Blue Song");
    song.bars = {std::make_shared<const Bar>(), std::make_shared<const Bar>(std::move(bar))};
    return song;
}

// The window's state, started, with stand-ins for its services, file dialogs and message bar.
struct OutputsRig {
    // Members are built in the order of their declaration, not of this list: dir and clock come
    // first because presets takes its paths from dir and status takes the clock.
    explicit OutputsRig(AppSettings start = englishQuiet())
        : status(clock),
          settings(std::move(start), [](const AppSettings&) {}),
          context{settings, status, clock},
          presets(dir.path(), dir.filePath(QStringLiteral("factory.vrn")))
    {
        documents.fileDialogs = &files;
        state = std::make_unique<QvAppShellState>(AppShellServices{
            context, prefs, presets, dialogs, output, fileOpen,
            [this] {
                // The engine belongs to the caller once it is returned. The raw pointer kept here
                // lets a test steer it, and is good only as long as the state keeps that engine.
                auto e = std::make_unique<FakeAudioEngine>();
                engine = e.get();
                return e;
            },
            [] { return std::make_unique<HelpController>(); },
            [this](int) {
                // Kept in the same way as the engine: a pointer for looking on, with the ownership
                // passed on.
                auto u = std::make_unique<FakeUpdate>();
                update = u.get();
                return u;
            },
            [](AudioEnginePort&) { return std::make_unique<FakeMidiInput>(); }, &documents});
        // The hooks are set before start(), so that a message shown while starting would land in
        // shown as well.
        auto& p = state->shellPlatform();
        p.dialogOnTop = [this] { return dialogOpen; };
        p.showWindowMessage = [this](const WindowMessage& m) { shown.push_back(m); };
        p.showInstrumentMenu = [this](const std::vector<InstrumentEntry>& rows, double) {
            // The answer is already complete when the menu returns, so a test has to set
            // menuChoice before it opens the picker. Left unset, the menu answers with no program.
            menuRows = rows;
            return Pending<std::optional<int>>::completed(menuChoice);
        };
        // Work that start() queued on the fake clock runs here, so a test begins with a state that
        // has settled.
        state->start();
        clock.flush();
    }

    QTemporaryDir dir;
    FakeScheduler clock;
    StatusOverlayController status;
    AppSettingsController settings;
    AppContext context;
    FakePreferencesStore prefs;
    PresetStore presets;
    FakeDialogs dialogs;
    FakeAudioOutputDevice output;
    CommandLineFileOpen fileOpen{std::nullopt};
    FakeFileDialogs files;
    DocumentServices documents;
    // Filled by the factories above while the state is set up; the rig doesn't own what engine and
    // update point to.
    FakeAudioEngine* engine = nullptr;
    FakeUpdate* update = nullptr;
    bool dialogOpen = false;
    std::vector<WindowMessage> shown;
    std::vector<InstrumentEntry> menuRows;
    std::optional<int> menuChoice;
    // Declared last and therefore destroyed first, while the services, dialogs and clock it was
    // given are still alive.
    std::unique_ptr<QvAppShellState> state;
};

}  // namespace

TEST(QvAppShellOutputs, MidiExportOfAnEmptySongTellsSoWithoutADialog)
{
    OutputsRig rig;
    // Two kinds of empty: no song at all, and a song of two bars without a chord.
    for (const SongPtr& song : {SongPtr{}, std::make_shared<const Song>(songWith(false))}) {
        // Cleared on each pass, so the count of one below holds for each song by itself.
        rig.shown.clear();
        rig.engine->currentSong = song;
        rig.state->audioExportBus().requestExport(AudioExportFormat::midi);
        EXPECT_FALSE(rig.state->audioExportBus().pending());
        ASSERT_EQ(rig.shown.size(), 1u);
        EXPECT_EQ(rig.shown[0].text, QStringLiteral("Nothing to export: the song has no chords or notes."));
        EXPECT_TRUE(rig.files.saveRequests.empty());
    }
}

TEST(QvAppShellOutputs, MidiExportAsksWhereWritesWithTheExtensionAndShowsTheName)
{
    OutputsRig rig;
    // The title has spaces around it, while the file name proposed below has none.
    rig.state->aktiv().songInfoBus.setInfo(QStringLiteral("  Blue Song "), {}, 120);
    rig.engine->currentSong = std::make_shared<const Song>(songWith(true));
    rig.state->audioExportBus().requestExport(AudioExportFormat::midi);
    ASSERT_EQ(rig.files.saveRequests.size(), 1u);
    const SaveDialogRequest& asked = rig.files.saveRequests[0];
    EXPECT_EQ(asked.filterGroup, QStringLiteral("MIDI"));
    EXPECT_EQ(asked.fileExtensions, QStringList{QStringLiteral("mid")});
    EXPECT_EQ(asked.proposal, QStringLiteral("Blue Song.mid"));

    // The name is answered without an extension: "take" has to end up on disk as "take.mid".
    rig.files.saveAnswer.complete(rig.dir.filePath(QStringLiteral("take")));
    QFile written(rig.dir.filePath(QStringLiteral("take.mid")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // MThd is the tag that opens the header chunk of a standard MIDI file.
    EXPECT_TRUE(written.readAll().startsWith("MThd"));
    // Success is told through the status overlay, with the file name and not the full path; the
    // message bar stays empty.
    EXPECT_EQ(rig.status.message().value_or(QString()), QStringLiteral("Saved: take.mid"));
    EXPECT_TRUE(rig.shown.empty());
}

TEST(QvAppShellOutputs, WavExportStopsPlaybackBeforeRenderingAndAnEmptyRenderIsTold)
{
    OutputsRig rig;
    rig.engine->setPlaying(true);
    rig.state->runAudioExport();
    // Checked before the render is answered: playback has to be stopped by the request itself, not
    // by its result.
    EXPECT_FALSE(rig.engine->isPlaying());
    // No value stands for a render without content. It leads to the same text as an empty MIDI
    // export, and no save dialog is asked for.
    rig.engine->wavRequest.complete(std::nullopt);
    ASSERT_EQ(rig.shown.size(), 1u);
    EXPECT_EQ(rig.shown[0].text, QStringLiteral("Nothing to export: the song has no chords or notes."));
    EXPECT_TRUE(rig.files.saveRequests.empty());
}

TEST(QvAppShellOutputs, InstrumentMenuListsTheProgramsInOrderAndTheDrumKitIs128)
{
    OutputsRig rig;
    // Set before the menu opens, so that exactly the row with program 48 is marked as picked.
    rig.settings.setInstrumentPatch(48);
    rig.menuChoice = 128;
    rig.state->openInstrumentPicker();
    std::vector<int> programs;
    for (const InstrumentEntry& row : rig.menuRows) {
        programs.push_back(row.program);
        EXPECT_EQ(row.picked, row.program == 48) << row.program;
    }
    // The order is the menu's own and not numeric: 6 and 11 come after 19. MIDI programs end at
    // 127, so 128 can't collide with one of them.
    EXPECT_EQ(programs, (std::vector<int>{0, 4, 5, 16, 19, 6, 11, 48, 24, 128}));
    // Stops the test here if rows are missing, since the lines below index up to row 9.
    ASSERT_EQ(rig.menuRows.size(), 10u);
    EXPECT_EQ(rig.menuRows[0].label, QStringLiteral("Grand Piano"));
    EXPECT_EQ(rig.menuRows[9].label, QStringLiteral("Drum Kit"));
    // The choice must arrive in both places, the stored setting and the running engine.
    EXPECT_EQ(rig.settings.settings().instrumentPatch, 128);
    EXPECT_EQ(rig.engine->instrument, 128);
}

TEST(QvAppShellOutputs, ABluetoothOutputWithoutLatencyIsToldOnceWithTheAudioSettingsAsAction)
{
    OutputsRig rig;
    // An output that is not Bluetooth and has no stored latency gives no message.
    rig.output.current.set(AudioOutputInfo{QStringLiteral("Speakers"), false, QStringLiteral("spk")});
    EXPECT_TRUE(rig.shown.empty());
    rig.output.current.set(AudioOutputInfo{QStringLiteral("Buds"), true, QStringLiteral("bt-1")});
    ASSERT_EQ(rig.shown.size(), 1u);
    EXPECT_EQ(rig.shown[0].text, QStringLiteral("Bluetooth output (Buds): the sound arrives late. No latency "
                                                "compensation is set for this device."));
    EXPECT_EQ(rig.shown[0].dauer, 8000ms);
    EXPECT_EQ(rig.shown[0].aktion, QStringLiteral("Adjust"));
    // Asserted, because the next line calls it.
    ASSERT_TRUE(rig.shown[0].onAction);
    rig.shown[0].onAction();
    EXPECT_EQ(rig.dialogs.settingsPage, SettingsDialogPage::audio);
    // The same device key again (renamed): nothing to say.
    rig.output.current.set(AudioOutputInfo{QStringLiteral("Buds Pro"), true, QStringLiteral("bt-1")});
    EXPECT_EQ(rig.shown.size(), 1u);
}

TEST(QvAppShellOutputs, AStoredLatencyIsAppliedAndTold)
{
    OutputsRig rig;
    // Latency is stored under the device key, here before that device becomes the current output.
    // The switch then finds 35 for "usb-2" and passes it to the engine.
    rig.settings.setAudioLatencyMs(QStringLiteral("usb-2"), 35);
    rig.output.current.set(AudioOutputInfo{QStringLiteral("Interface"), false, QStringLiteral("usb-2")});
    EXPECT_EQ(rig.engine->latencyMs, 35);
    ASSERT_EQ(rig.shown.size(), 1u);
    EXPECT_EQ(rig.shown[0].text, QStringLiteral("Output (Interface): latency compensation of 35 ms is active."));
}

TEST(QvAppShellOutputs, AMissingAudioOutputIsToldWhenTheFlagRises)
{
    OutputsRig rig;
    rig.engine->unavailableFlag.set(true);
    ASSERT_EQ(rig.shown.size(), 1u);
    EXPECT_EQ(rig.shown[0].text, QStringLiteral("No audio output: the audio device could not be opened."));
    // Only the rise is told; when the flag falls, the count stays at one.
    rig.engine->unavailableFlag.set(false);
    EXPECT_EQ(rig.shown.size(), 1u);
}

// On the first start the language question is open: what the message bar would say waits for its
// answer and is then said once, in the language chosen, not in the German that stands before it.
TEST(QvAppShellOutputs, MessagesBeforeTheLanguageIsChosenWaitAndSpeakTheChosenOne)
{
    AppSettings first = englishQuiet();
    first.language = AppLanguage::de;
    first.languagePrompted = false;
    OutputsRig rig(first);
    const QString path = QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2");
    rig.engine->unavailableFlag.set(true);
    rig.engine->missingFile.set({path, 1});
    // The text after << is evaluated only if the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(rig.shown.empty()) << rig.shown.front().text.toStdString();
    rig.settings.setInstrumentPatch(3);
    EXPECT_TRUE(rig.shown.empty()) << "another change is no answer to the question";
    // The answer releases both held messages, in the order they came up: first the output, then
    // the SoundFont.
    rig.settings.markLanguagePrompted(AppLanguage::es);
    ASSERT_EQ(rig.shown.size(), 2u);
    EXPECT_EQ(rig.shown[0].text, QStringLiteral("Sin salida de audio: no se pudo abrir el dispositivo de audio."));
    EXPECT_EQ(rig.shown[1].text, QStringLiteral("Sin sonido: falta el archivo SoundFont: ") + path);
    rig.settings.setLanguage(AppLanguage::it);
    EXPECT_EQ(rig.shown.size(), 2u) << "said once";
}

TEST(QvAppShellOutputs, AMissingSoundFontIsNamedWithItsPathAtEveryMiss)
{
    OutputsRig rig;
    const QString path = QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2");
    rig.engine->missingFile.set({path, 1});
    // Same path, but the number beside it has risen from 1 to 2, and that counts as a new miss
    // with its own message.
    rig.engine->missingFile.set({path, 2});
    ASSERT_EQ(rig.shown.size(), 2u);
    EXPECT_EQ(rig.shown[1].text, QStringLiteral("No sound: the SoundFont file is missing: ") + path);
    // Found at last: nothing more to say.
    rig.engine->missingFile.set({QString(), 2});
    EXPECT_EQ(rig.shown.size(), 2u);
}

// A file chosen in the settings that is missing: the built-in sound plays, and the message bar says
// so at every miss, naming the file, in the interface's language.
TEST(QvAppShellOutputs, AMissingChosenSoundFontIsNamedAndTheBuiltInSoundSaidToPlay)
{
    OutputsRig rig;
    const QString path = QStringLiteral("/media/ana/Sounds/Grand Piano.sf2");
    const std::pair<AppLanguage, QString> rows[] = {
        {AppLanguage::en, QStringLiteral("The chosen SoundFont file is missing: /media/ana/Sounds/Grand Piano.sf2. "
                                         "The built-in sound plays until it is back.")},
        {AppLanguage::de, QStringLiteral("Die gewählte SoundFont-Datei fehlt: /media/ana/Sounds/Grand Piano.sf2. "
                                         "Bis sie wieder da ist, spielt der mitgelieferte Klang.")},
        {AppLanguage::es, QStringLiteral("Falta el archivo SoundFont elegido: /media/ana/Sounds/Grand Piano.sf2. "
                                         "Hasta que vuelva, suena el sonido incluido.")},
        {AppLanguage::it, QStringLiteral("Manca il file SoundFont scelto: /media/ana/Sounds/Grand Piano.sf2. "
                                         "Finché non torna, si sente il suono incluso.")},
    };
    int misses = 0;
    for (const auto& [language, text] : rows) {
        rig.settings.setLanguage(language);
        // The third value, left out in the tests above, selects the text about the chosen file.
        // The number rises with each row, so after row n there are n messages, the last one in the
        // language set just before.
        rig.engine->missingFile.set({path, ++misses, true});
        ASSERT_EQ(rig.shown.size(), size_t(misses));
        EXPECT_EQ(rig.shown.back().text, text);
    }
}

TEST(QvAppShellOutputs, UpdateHintWaitsForThreeTicksWithoutADialog)
{
    OutputsRig rig;
    rig.dialogOpen = true;
    rig.update->raiseHint();
    // Five seconds pass with a dialog open and not one tick is counted.
    rig.clock.advance(5s);
    EXPECT_EQ(rig.update->autoShown, 0);
    EXPECT_EQ(rig.state->hinweisTicks(), 0);
    rig.dialogOpen = false;
    // One tick a second: after two seconds the count is 2 and the dialog is still closed, and the
    // third second opens it.
    rig.clock.advance(2s);
    EXPECT_EQ(rig.state->hinweisTicks(), 2);
    EXPECT_FALSE(rig.dialogs.opened.contains(QStringLiteral("update")));
    rig.clock.advance(1s);
    EXPECT_EQ(rig.update->autoShown, 1);
    EXPECT_EQ(rig.dialogs.opened.count(QStringLiteral("update")), 1);
    EXPECT_TRUE(rig.state->updateDialogOffen());
    // A second dialog does not open while one is shown, and the ticking has ended.
    rig.state->updateOeffnen(true);
    rig.clock.advance(5s);
    EXPECT_EQ(rig.dialogs.opened.count(QStringLiteral("update")), 1);
    // The refused second opening must not start an update check either.
    EXPECT_EQ(rig.update->checks, 0);
    // Answering the dialog is what ends the open state.
    rig.dialogs.updateAnswer.complete(false);
    EXPECT_FALSE(rig.state->updateDialogOffen());
}

TEST(QvAppShellOutputs, InstallingAsksEveryTabAndARefusalDeclines)
{
    OutputsRig rig;
    // Unsaved changes give the tab a reason to ask before the install goes on.
    rig.state->aktiv().songInfoBus.setDirty(true);
    rig.state->updateInstallieren();
    // One refusal is enough: the update is told once that the install was declined.
    rig.state->aktiv().tabAktionBus.schliessenAntworten(false);
    EXPECT_EQ(rig.update->declined, 1);
}

}  // namespace app_shell_outputs_test
