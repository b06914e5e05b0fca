// A MIDI keyboard played into the sheet through the whole input path (service, parser, controller,
// sheet), with live recording on the real engine: its output is a fake sound card that plays
// 512-frame blocks as the fake clock runs, and the keyboard is played against what that card plays.

#include "melody_fixture.h"

#include "audio/audio_engine.h"
#include "audio/fake_midi_service.h"
#include "audio/fake_native_output.h"
#include "audio/fake_synth.h"
#include "audio/scripted_midi_service.h"
#include "shell/midi_input_controller.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace midi_take_test {

using namespace melody_support;
using std::chrono::milliseconds;

// A key played: from beat to beat + held, song beats.
struct Played {
    double beat;
    double held;
    int key;
};

class MidiTakeTest : public MelodyFixture {
protected:
    // The page lets go of the controller and the engine before they go.
    ~MidiTakeTest() override
    {
        if (page)
            page->dispose();
        page.reset();
    }

    // The controller over a fake MIDI system with one keyboard, on the given engine, handed to the page.
    void plugInKeyboard(AudioEnginePort& on)
    {
        auto service = std::make_unique<FakeMidiService>();
        keyboard = service.get();
        keyboard->present.push_back(FakeMidiService::device(keyboardId, QStringLiteral("Keys")));
        controller = std::make_unique<MidiInputController>(on, std::make_unique<PluginMidiInput>(std::move(service)));
        controller->refresh();
        controller->connectDevice(keyboardId);
        ASSERT_EQ(controller->connectedId(), keyboardId);
        midiPort = controller.get();
    }

    // The real engine on fake synthesizers and the block-playing output.
    void useRealEngine()
    {
        realEngine = std::make_unique<AudioEngine>(scheduler, std::make_unique<FakeSynthBank>(),
                                                   std::make_unique<FakeNativeOutput>(card), [] { return 0.0; });
        enginePort = realEngine.get();
    }

    // Lets the clock run to that many ms after the start of playback; the card takes each 512-frame
    // block as its time begins, as a sound card's callback does.
    void runTo(long long ms)
    {
        while (elapsedMs < ms) {
            ++elapsedMs;
            const long long blocks = elapsedMs * 441 / 10 / kBlock + 1;
            card.consume(size_t((blocks - blocksPlayed) * kBlock));
            blocksPlayed = blocks;
            scheduler.advance(milliseconds(1));
        }
    }

    // The playing musician: each key pressed and released when the card has played up to its beat
    // (after the count-in of `countInBeats` at 120 BPM). Every `busyEvery`-th message finds the UI
    // thread busy and is handled 40 ms after it came in.
    void playAgainstTheCard(const std::vector<Played>& keys, double countInBeats, int busyEvery)
    {
        int message = 0;
        const auto at = [&](double beat, const QByteArray& bytes) {
            const milliseconds arrived(std::lround((beat + countInBeats) * 500.0));
            const milliseconds handled = arrived + milliseconds(++message % busyEvery == 0 ? 40 : 0);
            timers.push_back(scheduler.after(handled - milliseconds(elapsedMs),
                                             [this, bytes, arrived] { keyboard->send(bytes, arrived); }));
        };
        for (const Played& p : keys) {
            at(p.beat, QByteArray::fromHex("90") + char(p.key) + char(100));
            at(p.beat + p.held, QByteArray::fromHex("80") + char(p.key) + char(0));
        }
    }

    static constexpr long long kBlock = 512;
    const QString keyboardId = QStringLiteral("20:0");
    QTemporaryDir dir;
    FakeOutputState card;
    std::unique_ptr<AudioEngine> realEngine;
    FakeMidiService* keyboard = nullptr;
    std::unique_ptr<MidiInputController> controller;
    std::vector<Scheduler::Handle> timers;
    long long elapsedMs = 0;
    long long blocksPlayed = 0;
};

// Four bars at 120 BPM after a bar of count-in: quarters, eighths, an eighth and a quarter triplet,
// a dotted quarter; each key pressed on its beat and let go a little before the next one.
TEST_F(MidiTakeTest, ATakeLandsOnTheBeatsThePlayerHeard)
{
    useRealEngine();
    ASSERT_NO_FATAL_FAILURE(plugInKeyboard(*realEngine));
    // Chords to play along with; the melody is muted while recording.
    std::vector<BarSpec> bars;
    for (const char* chord : {"C", "F", "G", "C"})
        bars.push_back(chordBar({ChordBar{.startBeat = 0.0, .lengthBeats = 4.0, .chord = QString::fromLatin1(chord)}}));
    startWith(songOf(bars));
    modeB();
    std::vector<double> onsets;
    const auto sheetOn = controller->onRecordNoteOn;
    ASSERT_TRUE(static_cast<bool>(sheetOn));
    controller->onRecordNoteOn = [&](double beat, int key) {
        onsets.push_back(beat);
        sheetOn(beat, key);
    };
    controller->setMode(MidiInputMode::record);
    realEngine->setSong(page->song());
    realEngine->play(false, 1.0);
    ASSERT_TRUE(realEngine->isPlaying());
    ASSERT_TRUE(page->midiRecord().recording);

    const double third = 1.0 / 3.0;
    const std::vector<Played> take{
        {0, 0.9, 60},          {1, 0.9, 62},          {2, 0.9, 64},          {3, 0.9, 65},
        {4, 0.4, 67},          {4.5, 0.4, 65},        {5, 0.4, 64},          {5.5, 0.4, 62},
        {6, 1.8, 60},          {8, 0.3, 62},          {8 + third, 0.3, 64},  {8 + 2 * third, 0.3, 65},
        {9, 0.9, 67},          {10, 0.6, 69},         {10 + 2 * third, 0.6, 67}, {11 + third, 0.6, 65},
        {12, 1.4, 64},         {13.5, 0.4, 62},       {14, 1.8, 60},
    };
    playAgainstTheCard(take, 4.0, 3);
    runTo(std::lround((4.0 + 16.2) * 500.0));
    realEngine->stop();
    EXPECT_FALSE(page->midiRecord().recording);

    ASSERT_EQ(onsets.size(), take.size());
    for (size_t i = 0; i < take.size(); ++i)
        EXPECT_NEAR(onsets[i], take[i].beat, 1.0 / 24.0) << "note " << i << " played on beat " << take[i].beat;

    const QString t = QString::number(third, 'g', 6);
    const QString tt = QString::number(2 * third, 'g', 6);
    EXPECT_EQ(notesOf(page->song(), 0), (QStringList{"0+1:60", "1+1:62", "2+1:64", "3+1:65"}));
    EXPECT_EQ(notesOf(page->song(), 1), (QStringList{"0+0.5:67", "0.5+0.5:65", "1+0.5:64", "1.5+0.5:62", "2+2:60"}));
    EXPECT_EQ(notesOf(page->song(), 2),
              (QStringList{"0+" + t + ":62", t + "+" + t + ":64", tt + "+" + t + ":65", "1+1:67", "2+" + tt + ":69",
                           QString::number(2 + 2 * third, 'g', 6) + "+" + tt + ":67",
                           QString::number(3 + third, 'g', 6) + "+" + tt + ":65"}))
        << "the triplets are triplets";
    EXPECT_EQ(notesOf(page->song(), 3), (QStringList{"0+1.5:64", "1.5+0.5:62", "2+2:60"}));
    EXPECT_EQ(undoDepth(), 1u) << "the take is one undo step";
    page->undo();
    for (int bar = 0; bar < 4; ++bar)
        EXPECT_TRUE(notesOf(page->song(), bar).isEmpty()) << "bar " << bar;
}

// The keyboard's cable pulled while E4 is held in a take, then plugged in again (the program's own
// test sender, playing a script): E4 ends where the keyboard went, in the sound and in the take, not
// at the stop; the keyboard back, it is taken again by itself and what is played on it is recorded.
TEST_F(MidiTakeTest, AKeyboardUnpluggedWithAKeyHeldEndsTheNoteThereAndIsTakenAgain)
{
    useRealEngine();
    // 120 BPM: a beat is 500 ms, and a bar of count-in comes first. E4 on beat 1, the cable pulled on
    // beat 3 and plugged in on beat 5; G4 from beat 6 to 6.9.
    const QString script = dir.filePath(QStringLiteral("cable.midi"));
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("+2500 90 40 64\n"
                   "+1000 unplug\n"
                   "+1000 plug\n"
                   "+500 90 43 64\n"
                   "+450 80 43 00\n");
    }
    controller = std::make_unique<MidiInputController>(
        *realEngine, std::make_unique<PluginMidiInput>(std::make_unique<ScriptedMidiService>(scheduler, script)));
    controller->connectRemembered(ScriptedMidiService::deviceId(), std::nullopt);
    ASSERT_EQ(controller->connectedId(), ScriptedMidiService::deviceId());
    midiPort = controller.get();
    startWith(emptyBars(4));
    modeB();
    controller->setMode(MidiInputMode::record);
    realEngine->setSong(page->song());
    realEngine->play(false, 1.0);
    ASSERT_TRUE(page->midiRecord().recording);

    runTo(3600);
    EXPECT_FALSE(controller->connectedId().has_value());
    EXPECT_TRUE(controller->heldKeys().empty()) << "E4 no longer sounds";
    EXPECT_EQ(notesOf(page->song(), 0), (QStringList{"1+2:64"})) << "written when the keyboard went";
    runTo(4600);
    EXPECT_EQ(controller->connectedId(), ScriptedMidiService::deviceId()) << "taken again";
    runTo(7000);
    realEngine->stop();
    EXPECT_EQ(notesOf(page->song(), 0), (QStringList{"1+2:64"}));
    EXPECT_EQ(notesOf(page->song(), 1), (QStringList{"2+1:67"}));
    EXPECT_TRUE(notesOf(page->song(), 2).isEmpty());
}

// Step time through the whole path: each key a note at the cursor, a chord's keys one after another
// (the melody is one line).
TEST_F(MidiTakeTest, StepTimeWritesEveryKeyAtTheCursor)
{
    ASSERT_NO_FATAL_FAILURE(plugInKeyboard(engine));
    startWith(emptyBars(3));
    modeB();
    controller->setMode(MidiInputMode::stepTime);
    for (int key : {60, 62, 64, 65, 67, 69, 71, 72}) {
        keyboard->send(QByteArray::fromHex("90") + char(key) + char(90));
        keyboard->send(QByteArray::fromHex("80") + char(key) + char(0));
    }
    EXPECT_EQ(notesOf(page->song(), 0), (QStringList{"0+1:60", "1+1:62", "2+1:64", "3+1:65"}));
    EXPECT_EQ(notesOf(page->song(), 1), (QStringList{"0+1:67", "1+1:69", "2+1:71", "3+1:72"}));
    EXPECT_EQ(cursor()->bar, 2);
    EXPECT_EQ(cursor()->beat, 0.0);

    keyboard->send(QByteArray::fromHex("903C64904064904364"));
    EXPECT_EQ(notesOf(page->song(), 2), (QStringList{"0+1:60", "1+1:64", "2+1:67"}));
    EXPECT_EQ(undoDepth(), 11u) << "one step per key";
}

}  // namespace midi_take_test
