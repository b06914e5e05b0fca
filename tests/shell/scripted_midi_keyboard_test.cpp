#include "audio/fake_audio_engine.h"
#include "audio/scripted_midi_service.h"
#include "base/fake_scheduler.h"
#include "shell/midi_input_controller.h"
#include "support/qstring_printer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace scripted_midi_keyboard_test {

using std::chrono::milliseconds;

// A script played into the real input path: service, parser, controller, with the engine's audition
// calls and the sheet's step and record calls logged with the time they came.
class ScriptedKeyboard : public ::testing::Test {
protected:
    void start(const QByteArray& script)
    {
        const QString path = dir.filePath(QStringLiteral("phrase.midi"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(script);
        file.close();
        controller = std::make_unique<MidiInputController>(
            engine, std::make_unique<PluginMidiInput>(std::make_unique<ScriptedMidiService>(scheduler, path)));
        controller->onStepNote = [this](int key) { log("step " + std::to_string(key)); };
        controller->onRecordNoteOn = [this](double beat, int key) {
            log("rec+ " + std::to_string(key) + " @" + QString::number(beat).toStdString());
        };
        controller->onRecordNoteOff = [this](double beat, int key) {
            log("rec- " + std::to_string(key) + " @" + QString::number(beat).toStdString());
        };
        controller->refresh();
        ASSERT_EQ(controller->devices().size(), 1u);
    }
    void log(const std::string& what) { calls.push_back(std::to_string(scheduler.now().count()) + " " + what); }

    QTemporaryDir dir;
    FakeScheduler scheduler;
    FakeAudioEngine engine;
    std::unique_ptr<MidiInputController> controller;
    std::vector<std::string> calls;
};

TEST_F(ScriptedKeyboard, StepTimeGetsEachKeyInOrderAtItsTime)
{
    // Two keys at once in one packet, a clock byte inside a message, a key released with velocity 0.
    start("+200 90 3C 64 90 40 64\n"
          "+300 80 3C 00 80 40 00\n"
          "+250 90 F8 43 50\n"
          "+250 90 43 00\n");
    controller->setMode(MidiInputMode::stepTime);
    controller->connectDevice(ScriptedMidiService::deviceId());
    ASSERT_EQ(controller->connectedId(), ScriptedMidiService::deviceId());
    scheduler.advance(milliseconds(2000));
    EXPECT_EQ(calls, (std::vector<std::string>{"200 step 60", "200 step 64", "750 step 67"}));
    EXPECT_TRUE(controller->heldKeys().empty()) << "every key was released";
}

TEST_F(ScriptedKeyboard, RecordingHearsTheScriptWhileTheEnginePlays)
{
    start("+500 90 3C 64\n"
          "+400 80 3C 00\n");
    controller->setMode(MidiInputMode::record);
    engine.setPlaying(true);
    engine.positionBeats.set(1.0);
    controller->connectDevice(ScriptedMidiService::deviceId());
    scheduler.advance(milliseconds(500));
    engine.positionBeats.set(1.8);
    scheduler.advance(milliseconds(400));
    EXPECT_EQ(calls, (std::vector<std::string>{"500 rec+ 60 @1", "900 rec- 60 @1.8"}));

    // Disconnecting mid-phrase: the held key is let go, in the take too, and the rest of the script is
    // not heard.
    calls.clear();
    controller->disconnectDevice();
    controller->connectDevice(ScriptedMidiService::deviceId());
    scheduler.advance(milliseconds(600));
    ASSERT_EQ(controller->heldKeys(), std::set<int>{60});
    controller->disconnectDevice();
    EXPECT_TRUE(controller->heldKeys().empty());
    scheduler.advance(milliseconds(1000));
    EXPECT_EQ(calls, (std::vector<std::string>{"1400 rec+ 60 @1.8", "1500 rec- 60 @1.8"}));
}

}  // namespace scripted_midi_keyboard_test
