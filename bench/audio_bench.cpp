// Sound: the WAV export of a 32-bar lead sheet by the running engine, and its render by a new engine
// against the synthesizer's own command line on our MIDI file of it (each from its start), the time from play to the first song samples mixed into the device's
// buffer, and the CPU the UI thread and the device thread spend while a song plays.
//
// SDL_AUDIODRIVER=dummy (set here when unset) lets the device benchmarks run without a sound card;
// the dummy driver pulls its buffers at the real rate.

#include "audio/audio_engine.h"
#include "audio/fake_native_output.h"
#include "audio/fluid_synth.h"
#include "audio/sdl_output.h"
#include "base/fake_scheduler.h"
#include "io/midi_export.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

const QString kSoundFont = QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2");

// 32 bars at 132 BPM: two chords in some bars, a melody of quarters and eighths.
Song leadSheet32()
{
    static const char* const kChords[] = {"Dm7", "G7", "Cmaj7", "A7b9", "Fmaj7", "Bb7#11", "Em7b5", "C/E"};
    Song song;
    song.title = QStringLiteral("Lead sheet");
    song.tempoBpm = 132;
    for (int b = 0; b < 32; ++b) {
        Bar bar;
        if (b % 4 == 1) {
            bar.chordBars.push_back(ChordBar{.startBeat = 0, .lengthBeats = 2, .chord = kChords[b % 8]});
            bar.chordBars.push_back(ChordBar{.startBeat = 2, .lengthBeats = 2, .chord = kChords[(b + 1) % 8]});
        } else {
            bar.chordBars.push_back(ChordBar{.startBeat = 0, .lengthBeats = 4, .chord = kChords[b % 8]});
        }
        const int root = 60 + (b * 5) % 12;
        for (int q = 0; q < 4; ++q) {
            if (q == 2) {
                bar.notes.push_back(Note{.startBeat = 2, .lengthBeats = 0.5, .pitchMidi = root + 4});
                bar.notes.push_back(Note{.startBeat = 2.5, .lengthBeats = 0.5, .pitchMidi = root + 5});
            } else {
                bar.notes.push_back(Note{.startBeat = double(q), .lengthBeats = 1, .pitchMidi = root + q * 2});
            }
        }
        song.bars.push_back(std::make_shared<const Bar>(bar));
    }
    return song;
}

double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The program's engine, made and started on the lead sheet (its synthesizer and SoundFont for
// playback loaded), on a device that plays nothing.
struct StartedEngine {
    FakeScheduler scheduler;
    FakeOutputState out;
    AudioEngine engine{scheduler, std::make_unique<FluidSynthBankLoader>(kSoundFont),
                       std::make_unique<FakeNativeOutput>(out)};

    StartedEngine()
    {
        engine.setSong(leadSheet32());
        engine.prewarm();
    }
    // The song rendered to a WAV file's bytes, as an export renders it.
    QByteArray renderWav()
    {
        auto pending = engine.renderSongWav();
        while (!pending.isComplete())
            scheduler.flush();
        return pending.value()->value_or(QByteArray());
    }
};

// A WAV export as the running program makes it: the engine started and warm, the SoundFont loaded
// into the render's own synthesizer (as every export does), the song rendered.
void BM_WavExportOf32BarLeadSheetByTheRunningEngine(benchmark::State& state)
{
    StartedEngine started;
    for (auto _ : state)
        benchmark::DoNotOptimize(started.renderWav().size());
}
BENCHMARK(BM_WavExportOf32BarLeadSheetByTheRunningEngine)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same render from nothing, to compare with the synthesizer's own program below, which starts,
// loads the SoundFont and renders: the engine made and started, then the export. The process start
// itself, which the program below also pays, is not in it (a few milliseconds).
void BM_WavRenderOf32BarLeadSheetByANewEngine(benchmark::State& state)
{
    for (auto _ : state) {
        StartedEngine started;
        benchmark::DoNotOptimize(started.renderWav().size());
    }
}
BENCHMARK(BM_WavRenderOf32BarLeadSheetByANewEngine)->Unit(benchmark::kMillisecond)->Iterations(3);

// The reference for the one above: the fluidsynth program rendering our MIDI file of the same song
// to a WAV file, its process start and SoundFont load included.
void BM_FluidsynthProcessRenderOf32BarLeadSheet(benchmark::State& state)
{
    if (QStandardPaths::findExecutable(QStringLiteral("fluidsynth")).isEmpty()) {
        state.SkipWithError("fluidsynth is not installed");
        return;
    }
    QTemporaryDir dir;
    const QString mid = dir.filePath(QStringLiteral("lead.mid"));
    MidiExport::save(mid, *MidiExport::encode(leadSheet32()));
    for (auto _ : state) {
        QProcess p;
        p.start(QStringLiteral("fluidsynth"), {QStringLiteral("-ni"), QStringLiteral("-q"), QStringLiteral("-F"),
                                               dir.filePath(QStringLiteral("lead.wav")), QStringLiteral("-r"),
                                               QStringLiteral("44100"), kSoundFont, mid});
        p.waitForFinished(120000);
    }
}
BENCHMARK(BM_FluidsynthProcessRenderOf32BarLeadSheet)->Unit(benchmark::kMillisecond)->Iterations(3);

// From the play call (what the space bar runs) to the first samples of the song stream mixed into a
// buffer the device pulled; the engine is warm, as it is after start-up.
void BM_PlayCallToFirstSongSamplesPulledByTheDevice(benchmark::State& state)
{
    QtScheduler scheduler;
    auto output = std::make_unique<SdlNativeOutput>();
    SdlNativeOutput* device = output.get();
    AudioEngine engine(scheduler, std::make_unique<FluidSynthBankLoader>(kSoundFont), std::move(output));
    engine.setSong(leadSheet32());
    engine.prewarm();
    if (engine.unavailable().get()) {
        state.SkipWithError("no audio device or SoundFont");
        return;
    }
    for (auto _ : state) {
        const std::int64_t before = device->streamSamplesMixed();
        QElapsedTimer clock;
        clock.start();
        engine.togglePlayStop();
        while (device->streamSamplesMixed() == before)
            QThread::usleep(100);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        engine.stop();
    }
}
BENCHMARK(BM_PlayCallToFirstSongSamplesPulledByTheDevice)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Five seconds of playback with the metronome on: process CPU time (UI thread rendering and topping
// up, the device thread mixing) over wall time, as a share of one core.
void BM_PlaybackCpuShareOfOneCoreOver5Seconds(benchmark::State& state)
{
    QtScheduler scheduler;
    AudioEngine engine(scheduler, std::make_unique<FluidSynthBankLoader>(kSoundFont),
                       std::make_unique<SdlNativeOutput>());
    engine.setSong(leadSheet32());
    engine.prewarm();
    if (engine.unavailable().get()) {
        state.SkipWithError("no audio device or SoundFont");
        return;
    }
    double share = 0.0;
    for (auto _ : state) {
        engine.play(true, 1.0);
        // Past the one-second prefill: the steady state of top-ups and the position clock.
        QEventLoop settle;
        QTimer::singleShot(1000, &settle, &QEventLoop::quit);
        settle.exec();
        const double cpu0 = processCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QEventLoop loop;
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        share = (processCpuSeconds() - cpu0) / (double(wall.nsecsElapsed()) / 1e9);
        engine.stop();
    }
    state.counters["cpu_share_of_one_core"] = share;
}
BENCHMARK(BM_PlaybackCpuShareOfOneCoreOver5Seconds)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
