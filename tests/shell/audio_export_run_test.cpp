/*
 * Drives the MIDI and WAV export runs from the save dialog to the file on disk and checks what the
 * user is told. Each test fills an engine with a song, sets the fake dialog's answer and passes
 * both to the run in one context. A successful MIDI save shows up in the status overlay, while an
 * empty song or a write error arrives through the message callback. The WAV test swaps in the real
 * engine and must flush the scheduler before the result is there.
 */
#include "shell/audio_export_run.h"

#include "audio/audio_engine.h"
#include "audio/fake_native_output.h"
#include "audio/fake_synth.h"
#include "base/fake_scheduler.h"
#include "base/status_overlay_controller.h"
#include "shell/fake_ports.h"
#include "shell/save_location_port.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace audio_export_run_test {

namespace {

Song songWithChord()
{
    Song song;
    song.title = QStringLiteral("Blue: Song");
    Bar bar;
    bar.chordBars.push_back(ChordBar{.startBeat = 0, .lengthBeats = 4, .chord = QStringLiteral("C")});
    song.bars.push_back(std::make_shared<const Bar>(bar));
    return song;
}

// Member order matters: the status controller is built from the scheduler, so the scheduler has to
// be declared before it.
struct ExportRunProbe {
    FakeAudioEngine engine;
    FakeSaveLocation dialog;
    FakeScheduler scheduler;
    StatusOverlayController status{scheduler};
    std::vector<QString> messages;

    // The context points back into this probe through the status pointer and the captured this, so
    // the probe must outlive every run started with it.
    AudioExportContext context()
    {
        return AudioExportContext{.engine = engine,
                                  .dialog = dialog,
                                  .status = &status,
                                  .showMessage = [this](const QString& t, std::chrono::milliseconds) {
                                      messages.push_back(t);
                                  },
                                  .strings = QvStrings(AppLanguage::en),
                                  .title = QStringLiteral(" Blue: Song "),
                                  .fileBaseName = std::nullopt,
                                  .projectFolder = std::nullopt};
    }
};

}  // namespace

TEST(AudioExportRun, EmptySongShowsTheMessageAndNoDialog)
{
    ExportRunProbe probe;
    Song empty;
    // The song does have a bar, but a bare one, so the check rests on the bar's content and not on
    // the number of bars.
    empty.bars.push_back(std::make_shared<const Bar>());
    probe.engine.setSong(empty);
    EXPECT_TRUE(audio_export_run::runMidiExport(probe.context()).isComplete());
    EXPECT_EQ(probe.dialog.asked, 0);
    ASSERT_EQ(probe.messages.size(), 1u);
    EXPECT_EQ(probe.messages[0], QStringLiteral("Nothing to export: the song has no chords or notes."));
}

TEST(AudioExportRun, MidiWrittenWithItsExtensionAndSavedPill)
{
    QTemporaryDir dir;
    ExportRunProbe probe;
    probe.engine.setSong(songWithChord());
    probe.dialog.answer = dir.filePath(QStringLiteral("take"));
    audio_export_run::runMidiExport(probe.context());
    ASSERT_TRUE(probe.dialog.lastRequest);
    EXPECT_EQ(probe.dialog.lastRequest->typeGroup, QStringLiteral("MIDI"));
    // The outer blanks of the context's title are gone and the colon has become a hyphen.
    EXPECT_EQ(probe.dialog.lastRequest->suggestedName, QStringLiteral("Blue- Song.mid"));
    QFile file(dir.filePath(QStringLiteral("take.mid")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("MThd"));
    EXPECT_TRUE(probe.messages.empty());
    ASSERT_TRUE(probe.status.message());
    // The file's name alone, as a song's save shows it: the folder is what the user just chose.
    EXPECT_EQ(*probe.status.message(), QStringLiteral("Saved: take.mid"));
    EXPECT_EQ(probe.status.duration(), std::chrono::milliseconds(3000));

    // A name that already ends in the extension, in capitals, gets no second one.
    probe.dialog.answer = dir.filePath(QStringLiteral("TAKE.MID"));
    audio_export_run::runMidiExport(probe.context());
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("TAKE.MID"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("TAKE.MID.mid"))));
    EXPECT_EQ(*probe.status.message(), QStringLiteral("Saved: TAKE.MID"));
}

TEST(AudioExportRun, CancelWritesNothingAndAWriteErrorIsShown)
{
    QTemporaryDir dir;
    ExportRunProbe probe;
    probe.engine.setSong(songWithChord());
    // The dialog has no answer yet, which stands for a cancel: it was asked once, yet no message
    // and no file follow.
    audio_export_run::runMidiExport(probe.context());
    EXPECT_EQ(probe.dialog.asked, 1);
    EXPECT_TRUE(probe.messages.empty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    // The temporary folder is still empty, so this parent folder doesn't exist and the file can't
    // be opened for writing.
    probe.dialog.answer = dir.filePath(QStringLiteral("missing/folder/take"));
    audio_export_run::runMidiExport(probe.context());
    ASSERT_EQ(probe.messages.size(), 1u);
    EXPECT_TRUE(probe.messages[0].startsWith(QStringLiteral("Error while saving: "))) << probe.messages[0].toStdString();
}

// The WAV export on the real engine: playback stops first, the render runs in steps through the
// scheduler, and the whole file is written.
TEST(AudioExportRun, WavOfTheEngineStopsPlaybackRendersInStepsAndWritesTheFile)
{
    QTemporaryDir dir;
    ExportRunProbe probe;
    FakeOutputState out;
    AudioEngine engine(probe.scheduler, std::make_unique<FakeSynthBank>(), std::make_unique<FakeNativeOutput>(out),
                       [] { return 0.0; });
    engine.setSong(songWithChord());
    engine.play(false, 0.0);
    // Without this, the later check that playback has stopped would also pass on an engine that
    // never started.
    ASSERT_TRUE(engine.isPlaying());
    probe.dialog.answer = dir.filePath(QStringLiteral("take"));
    AudioExportContext context = probe.context();
    // The probe's context names its fake engine, so a second one is built around the real engine.
    // Dialog, status and message callback stay the probe's, which lets the checks below read them
    // there.
    AudioExportContext onEngine{.engine = engine,
                                .dialog = context.dialog,
                                .status = context.status,
                                .showMessage = context.showMessage,
                                .strings = context.strings,
                                .title = context.title};
    auto done = audio_export_run::runAudioExport(onEngine);
    EXPECT_FALSE(engine.isPlaying());
    EXPECT_FALSE(done.isComplete());  // 345 blocks: the first step renders 128
    // The remaining 217 blocks wait in the scheduler, so engine and probe must still be alive
    // here.
    probe.scheduler.flush();
    ASSERT_TRUE(done.isComplete());
    ASSERT_TRUE(probe.dialog.lastRequest);
    EXPECT_EQ(probe.dialog.lastRequest->typeGroup, QStringLiteral("WAV"));
    EXPECT_EQ(probe.dialog.lastRequest->suggestedName, QStringLiteral("Blue- Song.wav"));
    QFile file(dir.filePath(QStringLiteral("take.wav")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray wav = file.readAll();
    // 345 blocks of 512 samples at 2 bytes are 353280 bytes, plus a 44-byte header. Two seconds of
    // song and two of tail at 44100 Hz make 176400 samples, or 344.5 blocks, rounded up to whole
    // ones.
    EXPECT_EQ(wav.size(), 353324);
    EXPECT_TRUE(wav.startsWith("RIFF"));
    EXPECT_TRUE(probe.messages.empty());
}

}  // namespace audio_export_run_test
