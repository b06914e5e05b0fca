#include "audio/audio_engine.h"

#include "audio/fake_native_output.h"
#include "audio/fake_synth.h"
#include "base/fake_scheduler.h"
#include "support/song_form_builder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

namespace audio_engine_test {

using namespace std::chrono_literals;
using song_form_test::formSong;

// An engine on fake synthesizers and a fake output; time and playing are stepped by hand. One
// beat at 120 BPM is 22,050 frames.
struct Rig {
    FakeScheduler scheduler;
    FakeOutputState out;
    FakeSynthBank* bank = nullptr;
    std::unique_ptr<AudioEngine> engine;
    int notifications = 0;

    Rig()
    {
        auto loader = std::make_unique<FakeSynthBank>();
        bank = loader.get();
        engine = std::make_unique<AudioEngine>(scheduler, std::move(loader), std::make_unique<FakeNativeOutput>(out),
                                               [] { return 0.0; });
        QObject::connect(engine.get(), &Observable::changed, [this] { ++notifications; });
    }
    FakeSynth& songSynth() { return *bank->made.at(0); }
    FakeSynth& auditionSynth() { return *bank->made.at(1); }
    FakeSynth& metronomeSynth() { return *bank->made.at(2); }
    // Plays `seconds` of sound and lets the clock run as long.
    void run(double seconds)
    {
        const int steps = int(std::lround(seconds * 1000));
        for (int i = 0; i < steps; ++i) {
            ++ms;
            const long long target = ms * 441 / 10;  // 44.1 frames a millisecond
            out.consume(size_t(target - played));
            played = target;
            scheduler.advance(1ms);
        }
    }
    long long ms = 0;
    long long played = 0;
    double position() const { return engine->position().get(); }
};

Song eightBars()
{
    return formSong("c=C c=F c=G c=C c=Am c=Dm c=G c=C");
}

TEST(AudioEngine, PositionRunsFromTheCountInThroughTheSongAndStopsAtTheEnd)
{
    Rig rig;
    Song song = formSong("c=C");
    rig.engine->setSong(song);
    rig.engine->play(false, 1.0);
    ASSERT_TRUE(rig.engine->isPlaying());
    EXPECT_TRUE(rig.engine->streamingActive());
    EXPECT_EQ(rig.engine->outputLatencyFrames(), 4410);
    EXPECT_DOUBLE_EQ(rig.position(), -4.0);
    // One second prefilled in each stream; both start together from one voice group.
    ASSERT_EQ(rig.out.livingStreams(), 2);
    for (const auto& [id, s] : rig.out.streams)
        EXPECT_EQ(s.data.size(), 44100u);
    for (const auto& [id, h] : rig.out.handles)
        EXPECT_FALSE(h.paused);

    rig.run(1.0);
    EXPECT_NEAR(rig.position(), -2.0, 0.05);
    rig.run(1.02);
    EXPECT_NEAR(rig.position(), 0.04, 0.05);
    rig.run(1.0);
    EXPECT_NEAR(rig.position(), 2.04, 0.05);
    EXPECT_NEAR(rig.engine->lastPositionBeats(), 2.04, 0.05);
    // The timeline: count-in 2 s, the chord 2 s, two seconds of tail; stops 5 ms before its end.
    rig.run(2.9);
    EXPECT_TRUE(rig.engine->isPlaying());
    rig.run(0.2);
    EXPECT_FALSE(rig.engine->isPlaying());
    EXPECT_DOUBLE_EQ(rig.position(), 0.0);
    EXPECT_FALSE(rig.engine->playbackOrder());
    EXPECT_EQ(rig.out.livingStreams(), 0);
    EXPECT_EQ(rig.engine->outputLatencyFrames(), 1575);
}

// The first sound waits only for what a stream must hold before it plays, half a second: each stream
// starts with that, and holds the whole second of prefill, in one run of its renderer, once play returns.
TEST(AudioEngine, StreamsStartOnTheirBufferingAndHoldTheWholePrefillWhenPlayReturns)
{
    Rig rig;
    rig.engine->setSong(eightBars());
    rig.engine->play(true, 1.0);
    ASSERT_EQ(rig.out.livingStreams(), 2);
    for (const auto& [id, s] : rig.out.streams) {
        EXPECT_DOUBLE_EQ(s.buffering, 0.5);
        EXPECT_EQ(s.heldAtStart, std::optional<std::size_t>(22050));
        EXPECT_EQ(s.data.size(), 44100u);
    }
    EXPECT_EQ(rig.songSynth().rendered, 44100);
    EXPECT_EQ(rig.metronomeSynth().rendered, 44100);
    // The count-in's clicks sound from the first frame on, the stream's first samples.
    EXPECT_EQ(rig.out.streams.begin()->second.data.front(), 1000);
}

// The position is read from the output every 16 ms; a moment in between (a MIDI message that came
// in) gets the read position carried on by the time since, also a moment before the last read.
TEST(AudioEngine, PositionAtAMomentCarriesTheLastReadOn)
{
    Rig rig;
    rig.engine->setSong(formSong("c=C c=F"));
    rig.engine->play(false, 1.0);
    rig.run(2.010);
    const double read = rig.position();
    EXPECT_NEAR(read, 0.0, 1e-9) << "read at 2000 ms";
    EXPECT_NEAR(rig.engine->positionAt(rig.scheduler.now()), 0.02, 1e-9);
    EXPECT_NEAR(rig.engine->positionAt(rig.scheduler.now() + 5ms), 0.03, 1e-9);
    EXPECT_NEAR(rig.engine->positionAt(1990ms), -0.02, 1e-9);
    rig.engine->stop();
    EXPECT_EQ(rig.engine->positionAt(rig.scheduler.now() + 100ms), rig.position()) << "stopped: no clock runs on";
}

TEST(AudioEngine, LatencyCompensationHoldsThePositionBack)
{
    Rig rig;
    rig.engine->setSong(formSong("c=C"));
    rig.engine->setLatencyCompensationMs(200);
    rig.engine->play(false, 1.0);
    rig.run(0.19);
    EXPECT_DOUBLE_EQ(rig.position(), -4.0);
    rig.run(0.31);
    EXPECT_NEAR(rig.position(), -3.4, 0.05);  // 0.5 s played, 0.3 s heard
}

TEST(AudioEngine, LoopWrapsToItsStartWithoutCountInAndNeverStops)
{
    Rig rig;
    rig.engine->setSong(eightBars());
    rig.engine->setLoopEnabled(true);
    rig.engine->setLoopRange(8.0, 16.0);
    rig.engine->play(false, 1.0);
    EXPECT_FALSE(rig.engine->playbackOrder());
    EXPECT_DOUBLE_EQ(rig.position(), -4.0);
    rig.run(2.1);
    EXPECT_NEAR(rig.position(), 8.2, 0.05);
    rig.run(3.8);  // 5.9 s: 3.9 s into the loop's four seconds
    EXPECT_NEAR(rig.position(), 15.8, 0.05);
    rig.run(0.2);  // 6.1 s: wrapped, 0.1 s into the second pass
    EXPECT_NEAR(rig.position(), 8.2, 0.05);
    rig.run(20.0);
    EXPECT_TRUE(rig.engine->isPlaying());
    // The song stream holds the count-in once, then the loop over and over: the chord of bar 2 (G,
    // bass 55) struck at the loop start of every pass, cut before each jump back.
    std::vector<long long> gStrikes;
    for (const auto& c : rig.songSynth().calls)
        if (c.kind == 'n' && c.key == 55)
            gStrikes.push_back(c.frame);
    ASSERT_GE(gStrikes.size(), 3u);
    // Events sound at the start of the block they fall in: the first pass within one block.
    EXPECT_LE(gStrikes[0], 88200);
    EXPECT_GT(gStrikes[0], 88200 - 512);
    EXPECT_EQ(gStrikes[1], 88200 + 176400);
    EXPECT_EQ(gStrikes[2], 88200 + 2 * 176400);
    rig.engine->stop();
    EXPECT_FALSE(rig.engine->isPlaying());
}

TEST(AudioEngine, MutesAndTheMetronomeDuringPlayback)
{
    Rig rig;
    rig.engine->setSong(eightBars());
    rig.engine->play(false, 1.0);
    // The clicks have a stream of their own, silent while the metronome is off.
    ASSERT_EQ(rig.out.handles.size(), 2u);
    const auto clickHandle = std::prev(rig.out.handles.end())->first;
    EXPECT_FLOAT_EQ(rig.out.handles[clickHandle].volume, 0.0f);
    rig.engine->setMetronomeMuted(false);
    EXPECT_FLOAT_EQ(rig.out.handles[clickHandle].volume, 1.0f);
    rig.run(0.3);  // the first top-up renders three seconds ahead
    // The count-in clicks sound in the song stream whatever the metronome says.
    int countInClicks = 0;
    for (const auto& c : rig.songSynth().calls)
        if (c.kind == 'n' && c.channel == 9)
            ++countInClicks;
    EXPECT_EQ(countInClicks, 4);

    rig.engine->setChordsMuted(true);
    const auto cut = std::find_if(rig.songSynth().calls.rbegin(), rig.songSynth().calls.rend(),
                                  [](const FakeSynth::Call& c) { return c.kind == 'c'; });
    ASSERT_NE(cut, rig.songSynth().calls.rend());
    EXPECT_EQ(cut->channel, 0);
    const long long mutedFrom = rig.songSynth().rendered;
    rig.run(1.0);  // the top-up renders on without chords
    for (const auto& c : rig.songSynth().calls) {
        if (c.frame >= mutedFrom && c.kind == 'n') {
            EXPECT_NE(c.channel, 0) << c.frame;
        }
    }
    rig.engine->stop();
}

TEST(AudioEngine, ARefusedStreamStopsPlaybackInsteadOfFreezingTheCursor)
{
    Rig rig;
    rig.engine->setSong(eightBars());
    rig.engine->play(false, 0.0);
    ASSERT_TRUE(rig.engine->isPlaying());
    rig.out.refuseData = true;
    rig.run(0.3);  // the first top-up fails
    EXPECT_FALSE(rig.engine->isPlaying());
    EXPECT_EQ(rig.out.livingStreams(), 0);

    // Failing right at the start: never "playing" while silent, and the listeners hear of it.
    Rig late;
    late.engine->setSong(eightBars());
    late.engine->prewarm();
    late.out.refuseData = true;
    const int before = late.notifications;
    late.engine->play(false, 0.0);
    EXPECT_FALSE(late.engine->isPlaying());
    EXPECT_GT(late.notifications, before);
    EXPECT_EQ(late.out.livingStreams(), 0);
}

// The user's SoundFont files, by path: each a fake bank the test keeps; "broken" ones fail to load.
struct UserBanks {
    std::map<QString, std::unique_ptr<FakeSynthBank>> banks;
    FakeSynthBank& operator[](const QString& path)
    {
        auto& b = banks[path];
        if (!b) {
            b = std::make_unique<FakeSynthBank>();
            b->failLoad = path.contains(QStringLiteral("broken"));
        }
        return *b;
    }
    AudioEngine::BankLoaderFactory factory()
    {
        struct Loader : SynthBankLoader {
            explicit Loader(FakeSynthBank& b) : bank(b) {}
            std::unique_ptr<SynthBank> load(QString* error) override { return bank.load(error); }
            QString path() const override { return bank.file; }
            FakeSynthBank& bank;
        };
        return [this](const QString& path) { return std::make_unique<Loader>((*this)[path]); };
    }
};

int noteOns(const FakeSynth& synth)
{
    return int(std::count_if(synth.calls.begin(), synth.calls.end(), [](const FakeSynth::Call& c) { return c.kind == 'n'; }));
}

TEST(AudioEngine, AChosenSoundFontTakesOverOnlyWhenItLoadsAndABrokenOneLeavesPlaybackAlone)
{
    Rig rig;
    UserBanks user;
    rig.engine->setSoundFontLoader(user.factory());
    rig.engine->setSong(eightBars());
    rig.engine->play(false, 0.0);
    rig.run(0.5);
    ASSERT_GT(noteOns(rig.songSynth()), 0);

    const std::optional<QString> refused = rig.engine->useSoundFont(QStringLiteral("/k/broken.sf2"));
    ASSERT_TRUE(refused.has_value());
    EXPECT_TRUE(refused->contains(QStringLiteral("no bank")));
    EXPECT_TRUE(rig.engine->isPlaying());
    EXPECT_EQ(rig.engine->soundFontPath(), QString());
    EXPECT_FALSE(rig.engine->unavailable().get());
    const long long before = rig.songSynth().rendered;
    rig.run(0.5);
    EXPECT_GT(rig.songSynth().rendered, before);

    // A good file: playback stops, its synthesizers take over with the instrument and drum kit.
    rig.engine->setInstrument(48);
    EXPECT_EQ(rig.engine->useSoundFont(QStringLiteral("/k/piano.sf2")), std::nullopt);
    EXPECT_FALSE(rig.engine->isPlaying());
    EXPECT_EQ(rig.out.livingStreams(), 0);
    EXPECT_EQ(rig.engine->soundFontPath(), QStringLiteral("/k/piano.sf2"));
    FakeSynthBank& piano = user[QStringLiteral("/k/piano.sf2")];
    ASSERT_EQ(piano.made.size(), 3u);
    EXPECT_EQ(piano.made[0]->selected[playback::kMelodyChannel], 2);  // {0, 48} in the fake's list
    EXPECT_EQ(piano.made[0]->selected[playback::kClickChannel], 3);   // the kit in bank 128
    // The old synthesizers are gone with their bank; the new one plays.
    EXPECT_EQ(rig.bank->made.size(), 3u);
    rig.engine->play(false, 0.0);
    rig.run(0.5);
    EXPECT_GT(noteOns(*piano.made[0]), 0);

    // The same file again changes nothing; the empty path goes back to the program's own bank.
    EXPECT_EQ(rig.engine->useSoundFont(QStringLiteral("/k/piano.sf2")), std::nullopt);
    EXPECT_TRUE(rig.engine->isPlaying());
    EXPECT_EQ(piano.loads, 1);
    EXPECT_EQ(rig.engine->useSoundFont(QString()), std::nullopt);
    EXPECT_EQ(rig.bank->loads, 2);
    EXPECT_EQ(rig.engine->soundFontPath(), QString());
}

TEST(AudioEngine, TheWarmUpLoadsTheStoredSoundFontAndFallsBackToItsOwnWhenTheFileBroke)
{
    Rig good;
    UserBanks user;
    good.engine->setSoundFontLoader(user.factory(), QStringLiteral("/k/piano.sf2"));
    good.engine->prewarm();
    EXPECT_EQ(good.bank->loads, 0);
    EXPECT_EQ(user[QStringLiteral("/k/piano.sf2")].made.size(), 3u);
    EXPECT_EQ(good.engine->soundFontPath(), QStringLiteral("/k/piano.sf2"));

    Rig broke;
    broke.engine->setSoundFontLoader(user.factory(), QStringLiteral("/k/broken.sf2"));
    broke.engine->prewarm();
    EXPECT_FALSE(broke.engine->unavailable().get());
    EXPECT_EQ(broke.bank->loads, 1);
    EXPECT_EQ(broke.engine->soundFontPath(), QString());
    broke.engine->setSong(eightBars());
    broke.engine->play(false, 0.0);
    EXPECT_TRUE(broke.engine->isPlaying());
}

TEST(AudioEngine, AGoodSoundFontBringsBackAnEngineWhoseOwnBankFailed)
{
    Rig rig;
    UserBanks user;
    rig.bank->failLoad = true;
    rig.engine->setSoundFontLoader(user.factory());
    rig.engine->prewarm();
    ASSERT_TRUE(rig.engine->unavailable().get());
    EXPECT_TRUE(rig.engine->useSoundFont(QStringLiteral("/k/broken.sf2")).has_value());
    EXPECT_TRUE(rig.engine->unavailable().get());
    EXPECT_EQ(rig.engine->useSoundFont(QStringLiteral("/k/piano.sf2")), std::nullopt);
    EXPECT_FALSE(rig.engine->unavailable().get());
    rig.engine->setSong(eightBars());
    rig.engine->play(false, 0.0);
    EXPECT_TRUE(rig.engine->isPlaying());
}

TEST(AudioEngine, AMissingSoundFontFileIsNamedAndLookedForAgainAtTheNextPlay)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bank.sf2"));
    Rig rig;
    rig.bank->failLoad = true;
    rig.bank->file = file;
    rig.engine->setSong(eightBars());
    rig.engine->prewarm();
    EXPECT_FALSE(rig.engine->unavailable().get());
    EXPECT_EQ(rig.engine->missingSoundFont().get(), (MissingSoundFont{file, 1}));
    rig.engine->play(false, 0.0);
    EXPECT_FALSE(rig.engine->isPlaying());
    EXPECT_EQ(rig.engine->missingSoundFont().get(), (MissingSoundFont{file, 2}));
    // The file is installed meanwhile: the next play loads it and sounds.
    QFile(file).open(QIODevice::WriteOnly);
    rig.bank->failLoad = false;
    rig.engine->play(false, 0.0);
    EXPECT_TRUE(rig.engine->isPlaying());
    EXPECT_EQ(rig.engine->missingSoundFont().get().path, QString());
    EXPECT_FALSE(rig.engine->unavailable().get());
}

// A SoundFont chosen in the settings whose file has gone (a drive not plugged in): the program's own
// bank plays in its place, every play and export says the file is missing, and the first play after
// the file is back plays it.
TEST(AudioEngine, AChosenSoundFontThatIsMissingLeavesTheOwnBankPlayingUntilAPlayFindsItBack)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Grand Piano.sf2"));
    Rig rig;
    UserBanks user;
    FakeSynthBank& chosen = user[file];
    chosen.file = file;
    chosen.failLoad = true;
    rig.engine->setSoundFontLoader(user.factory(), file);
    rig.engine->setSong(eightBars());
    rig.engine->prewarm();
    EXPECT_EQ(rig.engine->missingSoundFont().get(), (MissingSoundFont{file, 1, true}));
    EXPECT_EQ(rig.engine->soundFontPath(), QString());
    rig.engine->play(false, 0.0);
    rig.run(0.5);
    EXPECT_GT(noteOns(rig.songSynth()), 0);
    EXPECT_EQ(rig.engine->missingSoundFont().get(), (MissingSoundFont{file, 2, true}));
    rig.engine->stop();
    auto wav = rig.engine->renderSongWav();
    for (int i = 0; i < 100 && !wav.isComplete(); ++i)
        rig.scheduler.flush();
    ASSERT_TRUE(wav.isComplete());
    EXPECT_TRUE(wav.value().value_or(std::nullopt).has_value());
    EXPECT_EQ(rig.engine->missingSoundFont().get(), (MissingSoundFont{file, 3, true}));
    EXPECT_TRUE(chosen.made.empty());

    // The file is back: the next play takes it, with the instrument and the drum kit.
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    chosen.failLoad = false;
    rig.engine->setInstrument(48);
    rig.engine->play(false, 0.0);
    EXPECT_TRUE(rig.engine->isPlaying());
    EXPECT_EQ(rig.engine->soundFontPath(), file);
    EXPECT_EQ(rig.engine->missingSoundFont().get().path, QString());
    ASSERT_EQ(chosen.made.size(), 3u);
    EXPECT_EQ(chosen.made[0]->selected[playback::kMelodyChannel], 2);
    EXPECT_EQ(chosen.made[0]->selected[playback::kClickChannel], 3);
    rig.run(0.5);
    EXPECT_GT(noteOns(*chosen.made[0]), 0);
    // Looked for at the warm-up, the play and the export, loaded at the fourth look, and not again.
    rig.engine->play(false, 0.0);
    EXPECT_EQ(chosen.loads, 4);
}

// Back to the built-in sound while the chosen file is missing: the file is looked for no more, and
// nothing is said about it.
TEST(AudioEngine, TheBuiltInSoundChosenWhileTheFileIsMissingEndsTheLookingForIt)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("gone.sf2"));
    Rig rig;
    UserBanks user;
    user[file].file = file;
    user[file].failLoad = true;
    rig.engine->setSoundFontLoader(user.factory(), file);
    rig.engine->setSong(eightBars());
    rig.engine->prewarm();
    ASSERT_EQ(rig.engine->missingSoundFont().get(), (MissingSoundFont{file, 1, true}));
    EXPECT_EQ(rig.engine->useSoundFont(QString()), std::nullopt);
    EXPECT_EQ(rig.engine->missingSoundFont().get().path, QString());
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    user[file].failLoad = false;
    rig.engine->play(false, 0.0);
    EXPECT_TRUE(rig.engine->isPlaying());
    EXPECT_EQ(user[file].loads, 1);
    EXPECT_EQ(rig.engine->soundFontPath(), QString());
    EXPECT_EQ(rig.engine->missingSoundFont().get().path, QString());
}

TEST(AudioEngine, MissingBankOrDeviceMakesItUnavailableAndSilent)
{
    Rig noBank;
    noBank.bank->failLoad = true;
    noBank.engine->setSong(eightBars());
    noBank.engine->prewarm();
    EXPECT_TRUE(noBank.engine->unavailable().get());
    noBank.engine->play(false, 1.0);
    noBank.engine->previewNote(60);
    EXPECT_FALSE(noBank.engine->isPlaying());
    EXPECT_TRUE(noBank.out.streams.empty());

    Rig noDevice;
    noDevice.out.failInit = true;
    noDevice.engine->setSong(eightBars());
    const int before = noDevice.notifications;
    noDevice.engine->play(false, 1.0);
    EXPECT_TRUE(noDevice.engine->unavailable().get());
    EXPECT_FALSE(noDevice.engine->isPlaying());
    EXPECT_EQ(noDevice.notifications, before);

    Rig noSong;
    noSong.engine->play(false, 1.0);
    EXPECT_FALSE(noSong.engine->isPlaying());
    EXPECT_EQ(noSong.bank->loads, 0);

    // No bars and no count-in: nothing to play, it does not start.
    Rig silent;
    silent.engine->setSong(Song{});
    silent.engine->play(false, 0.0);
    EXPECT_FALSE(silent.engine->isPlaying());
}

TEST(AudioEngine, SettersClampAndNotifyOnlyWhereTheyShould)
{
    Rig rig;
    rig.engine->setStartBeat(-3);
    EXPECT_DOUBLE_EQ(rig.engine->startBeat(), 0.0);
    rig.engine->setLatencyCompensationMs(-20);
    EXPECT_DOUBLE_EQ(rig.engine->latencyCompensationSec(), 0.0);
    rig.engine->setLatencyCompensationMs(250);
    EXPECT_DOUBLE_EQ(rig.engine->latencyCompensationSec(), 0.25);

    rig.engine->prewarm();
    const size_t reverbCalls = rig.out.reverbs.size();
    rig.engine->setReverb(true, 1.5, -1.0, 0.5);
    EXPECT_EQ(rig.engine->reverb(), (AudioEngine::Reverb{true, 0.5, 1.0, 0.0}));
    EXPECT_EQ(rig.out.reverbs.size(), reverbCalls + 1);
    rig.engine->setReverb(true, 1.5, -1.0, 0.5);
    EXPECT_EQ(rig.out.reverbs.size(), reverbCalls + 1);

    int n = rig.notifications;
    rig.engine->setInstrument(48);
    rig.engine->setInstrument(48);
    EXPECT_EQ(rig.notifications, n + 1);
    // Bank 0 program 48 is the third preset of the fake bank; channels 0, 1 and the audition's 3.
    EXPECT_EQ(rig.songSynth().selected[0], 2);
    EXPECT_EQ(rig.songSynth().selected[1], 2);
    EXPECT_EQ(rig.auditionSynth().selected[3], 2);
    rig.engine->setInstrument(128);
    EXPECT_EQ(rig.songSynth().selected[0], 3);  // the first drum-bank preset
    rig.engine->setInstrument(77);
    EXPECT_EQ(rig.songSynth().selected[0], 0);  // missing from the bank
    EXPECT_EQ(rig.songSynth().selected[9], 3);  // clicks on the drum kit

    n = rig.notifications;
    rig.engine->setLoopEnabled(true);
    rig.engine->setLoopEnabled(true);
    rig.engine->setRepeatPlayback(false);
    rig.engine->setLoopRange(1.0, 2.0);
    rig.engine->setChordsMuted(true);
    EXPECT_EQ(rig.notifications, n + 2);
}

TEST(AudioEngine, BufferSizeRestartsTheOutputWhenIdleAndAfterStopWhenPlaying)
{
    Rig rig;
    rig.engine->setSong(eightBars());
    rig.engine->prewarm();
    EXPECT_EQ(rig.out.inits, 1);
    rig.engine->setBufferFrames(1024);
    EXPECT_EQ(rig.out.inits, 2);
    EXPECT_EQ(rig.out.lastBufferFrames, 1024);
    rig.engine->play(false, 0.0);
    rig.engine->setBufferFrames(2048);
    EXPECT_EQ(rig.out.inits, 2);
    rig.engine->stop();
    EXPECT_EQ(rig.out.inits, 3);
    EXPECT_EQ(rig.out.lastBufferFrames, 2048);
}

TEST(AudioEngine, DisposeStopsPlaybackBeforeTheOutputAndTheSynthesizers)
{
    Rig rig;
    rig.engine->setSong(eightBars());
    rig.engine->play(false, 1.0);
    rig.engine->previewNote(64);
    ASSERT_TRUE(rig.engine->isPlaying());
    rig.engine->dispose();
    EXPECT_FALSE(rig.engine->isPlaying());
    EXPECT_EQ(rig.out.livingStreams(), 0);
    EXPECT_EQ(rig.out.shutdowns, 1);
    EXPECT_EQ(rig.scheduler.pendingCount(), 0);
    rig.run(1.0);  // no timer left to touch the engine
    rig.engine.reset();
}

TEST(AudioEngine, NotePreviewsReleaseAfter320MsOnlyForTheLatest)
{
    Rig rig;
    rig.engine->previewNote(60);
    EXPECT_EQ(rig.engine->heldAuditionKeys(), (std::set<int>{60}));
    EXPECT_TRUE(rig.engine->auditionStreamRunning());
    rig.run(0.1);
    rig.engine->previewNote(62);
    EXPECT_EQ(rig.engine->heldAuditionKeys(), (std::set<int>{62}));
    rig.run(0.3);  // 400 ms after the first: its release does nothing
    EXPECT_EQ(rig.engine->heldAuditionKeys(), (std::set<int>{62}));
    rig.run(0.021);
    EXPECT_TRUE(rig.engine->heldAuditionKeys().empty());

    // The same key twice: struck again, no note-off between.
    rig.auditionSynth().calls.clear();
    rig.engine->previewNote(65);
    rig.engine->previewNote(65);
    const auto notes = rig.auditionSynth().notes();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].kind, 'n');
    EXPECT_EQ(notes[1].kind, 'n');
    EXPECT_EQ(notes[1].velocity, 95);
    rig.engine->stopPreview();
    EXPECT_TRUE(rig.engine->heldAuditionKeys().empty());
}

TEST(AudioEngine, AuditionStreamLivesWhileKeysAreHeldAndTwoSecondsAfter)
{
    Rig rig;
    rig.engine->auditionNoteOn(60, 100);
    rig.run(5.0);
    EXPECT_TRUE(rig.engine->auditionStreamRunning());
    rig.engine->auditionNoteOff(60);
    rig.run(1.9);
    EXPECT_TRUE(rig.engine->auditionStreamRunning());
    rig.run(0.2);
    EXPECT_FALSE(rig.engine->auditionStreamRunning());
    EXPECT_EQ(rig.engine->chordPreviewKeys(QStringLiteral("C")), (std::vector<int>{48, 60, 64, 67}));
    EXPECT_TRUE(rig.engine->chordPreviewKeys(QStringLiteral("N.C.")).empty());
}

TEST(AudioEngine, WavOfOneWholeChordHasTheWorkedOutHeaderAndLength)
{
    Rig rig;
    rig.engine->setSong(formSong("c=C"));
    auto pending = rig.engine->renderSongWav();
    EXPECT_TRUE(rig.engine->rendering());
    // Rendering goes by steps through the scheduler; play waits meanwhile.
    rig.engine->play(false, 0.0);
    EXPECT_FALSE(rig.engine->isPlaying());
    EXPECT_FALSE(rig.engine->renderSongWav().value().value_or(std::nullopt));
    for (int i = 0; i < 10 && !pending.isComplete(); ++i)
        rig.scheduler.flush();
    ASSERT_TRUE(pending.isComplete());
    ASSERT_TRUE(pending.value()->has_value());
    const QByteArray wav = **pending.value();
    // Note-off at 88,200; blocks while their start is below 176,400: 345 blocks of 1024 bytes.
    ASSERT_EQ(wav.size(), 353324);
    EXPECT_EQ(wav.left(4), "RIFF");
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 4), 353316u);
    EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 16), 16u);
    EXPECT_EQ(qFromLittleEndian<quint16>(wav.constData() + 20), 1u);
    EXPECT_EQ(qFromLittleEndian<quint16>(wav.constData() + 22), 1u);
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 24), 44100u);
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 28), 88200u);
    EXPECT_EQ(qFromLittleEndian<quint16>(wav.constData() + 32), 2u);
    EXPECT_EQ(qFromLittleEndian<quint16>(wav.constData() + 34), 16u);
    EXPECT_EQ(wav.mid(36, 4), "data");
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 40), 353280u);
    // Sound while the chord holds (the fake renders 1000), silence in the tail.
    EXPECT_EQ(qFromLittleEndian<qint16>(wav.constData() + 44 + 2 * 1000), 1000);
    EXPECT_EQ(qFromLittleEndian<qint16>(wav.constData() + 44 + 2 * 100000), 0);
    // Its own synthesizer, not the song's: playback never shares one with a render.
    EXPECT_EQ(rig.bank->made.size(), 4u);
    EXPECT_TRUE(rig.songSynth().notes().empty());
    EXPECT_FALSE(rig.engine->rendering());
}

TEST(AudioEngine, WavRendersStoredOrderOnceAndNothingForASilentSong)
{
    Rig rig;
    // Repeated twice when played, rendered once; the hidden bar is rendered too.
    Song song = formSong("|:+c=C c=F+:| H+c=G");
    rig.engine->setSong(song);
    auto pending = rig.engine->renderSongWav();
    while (!pending.isComplete())
        rig.scheduler.flush();
    ASSERT_TRUE(pending.value()->has_value());
    // Three bars (12 beats = 264,600 frames) + 88,200 of tail = 352,800: 690 blocks (the 690th starts at 352,768).
    EXPECT_EQ((*pending.value())->size(), 44 + 690 * 1024);

    rig.engine->setSong(formSong("c=N.C. ."));
    EXPECT_FALSE(rig.engine->renderSongWav().value().value_or(std::nullopt));
}

}  // namespace audio_engine_test
