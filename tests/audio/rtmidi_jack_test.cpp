// The MIDI input through the real RtMidi library, on a JACK server: JACK runs without sound hardware
// (`jackd --no-realtime -d dummy`), so a keyboard of the test's own can play into the service where
// no ALSA sequencer is. .ci/run starts a server and sets VARNEL_TEST_JACK; then a server that cannot
// be reached fails the test instead of skipping it.
//
// The messages cross JACK's and RtMidi's threads into this one through the event loop, so these
// tests wait for real time, each wait bounded.

#include "audio/midi_input.h"
#include "audio/rtmidi_service.h"

#include "base/fake_scheduler.h"
#include "support/qstring_printer.h"

#include <RtMidi.h>
#include <jack/jack.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace rtmidi_jack_test {

using std::chrono::milliseconds;

constexpr int kWaitMs = 3000;

bool jackServerRuns()
{
    jack_status_t status{};
    jack_client_t* client = jack_client_open("varnel-test-probe", JackNoStartServer, &status);
    if (client == nullptr)
        return false;
    jack_client_close(client);
    return true;
}

MidiNoteEvent on(int key, int velocity) { return MidiNoteEvent{.on = true, .key = key, .velocity = velocity}; }
MidiNoteEvent off(int key) { return MidiNoteEvent{.on = false, .key = key, .velocity = 0}; }

// A keyboard of the test's own: a JACK MIDI output port made through RtMidi's output API.
class JackKeyboard {
public:
    explicit JackKeyboard(const std::string& client) : out_(RtMidi::UNIX_JACK, client) { out_.openVirtualPort("keys"); }
    void send(const QByteArray& bytes)
    {
        const std::vector<unsigned char> message(bytes.begin(), bytes.end());
        out_.sendMessage(&message);
    }

private:
    RtMidiOut out_;
};

class RtMidiOnJack : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!jackServerRuns()) {
            if (qEnvironmentVariableIsSet("VARNEL_TEST_JACK"))
                FAIL() << "VARNEL_TEST_JACK says a JACK server was started for the tests, but none can be reached";
            GTEST_SKIP() << "no JACK server runs; start one without sound hardware with `jackd --no-realtime -d dummy`";
        }
        auto service = std::make_unique<RtMidiService>(scheduler, RtMidiSystem::jack);
        rtmidi = service.get();
        input = std::make_unique<PluginMidiInput>(std::move(service));
        const auto parse = rtmidi->onPacket;
        rtmidi->onPacket = [this, parse](const QByteArray& packet, Scheduler::Duration arrived) {
            ++packets;
            parse(packet, arrived);
        };
        input->onNote = [this](const MidiNoteEvent& e) { notes.push_back(e); };
        input->onDevicesChanged = [this] { ++deviceChanges; };
    }

    bool listed()
    {
        const std::vector<MidiDeviceInfo> devices = input->devices();
        return std::any_of(devices.begin(), devices.end(), [&](const MidiDeviceInfo& d) { return d.id == keyboardId; });
    }
    // Connects the keyboard. JACK makes a connection live from a later process cycle on, so program
    // changes (no notes) are sent until one comes through.
    void connectKeyboard()
    {
        ASSERT_TRUE(input->connect(keyboardId).connected);
        const int before = packets;
        for (int i = 0; i < kWaitMs / 20 && packets == before; ++i) {
            keyboard->send(QByteArray::fromHex("C000"));
            QTest::qWait(20);
        }
        ASSERT_GT(packets, before) << "nothing came through the connection";
    }
    // The notes that came in, without their arrival times.
    std::vector<MidiNoteEvent> heard() const
    {
        std::vector<MidiNoteEvent> out = notes;
        for (MidiNoteEvent& e : out)
            e.arrived = {};
        return out;
    }
    // Sends, and waits until that many notes in all have come in.
    void play(const char* hex, size_t notesAfter)
    {
        keyboard->send(QByteArray::fromHex(hex));
        EXPECT_TRUE(QTest::qWaitFor([&] { return notes.size() >= notesAfter; }, kWaitMs)) << "sent " << hex;
    }

    // Unique per process: other test runs may share the server.
    const std::string client = "Varnel Test Keys " + std::to_string(QCoreApplication::applicationPid());
    const QString keyboardId = QString::fromStdString(client) + QStringLiteral(":keys");
    FakeScheduler scheduler;
    RtMidiService* rtmidi = nullptr;
    std::unique_ptr<PluginMidiInput> input;
    std::unique_ptr<JackKeyboard> keyboard;
    std::vector<MidiNoteEvent> notes;
    int deviceChanges = 0;
    int packets = 0;
};

TEST_F(RtMidiOnJack, ListsConnectsAndHearsEveryKindOfMessage)
{
    ASSERT_TRUE(rtmidi->available());
    EXPECT_FALSE(listed());
    keyboard = std::make_unique<JackKeyboard>(client);
    ASSERT_TRUE(listed()) << "the keyboard's port is listed";
    ASSERT_NO_FATAL_FAILURE(connectKeyboard());
    EXPECT_TRUE(input->connect(keyboardId).connected) << "a second connect finds it open";

    scheduler.advance(milliseconds(1500));
    play("903C64", 1);
    EXPECT_EQ(notes.at(0).arrived, milliseconds(1500)) << "stamped on the scheduler's clock as it came in";
    // Running status: the data bytes without their own status byte are passed over.
    play("903E644064", 2);
    play("803E00", 3);
    // Clock, start and active sensing, and a SysEx: none is a note, and none holds up the next one.
    keyboard->send(QByteArray::fromHex("F8"));
    keyboard->send(QByteArray::fromHex("FA"));
    keyboard->send(QByteArray::fromHex("FE"));
    keyboard->send(QByteArray::fromHex("F07E7F0601F7"));
    play("904050", 4);
    play("904000", 5);
    play("803C40", 6);
    QTest::qWait(50);
    EXPECT_EQ(heard(), (std::vector<MidiNoteEvent>{on(60, 100), on(62, 100), off(62), on(64, 80), off(64), off(60)}));
}

TEST_F(RtMidiOnJack, AKeyboardThatGoesAwayAndComesBack)
{
    keyboard = std::make_unique<JackKeyboard>(client);
    ASSERT_TRUE(listed());
    ASSERT_NO_FATAL_FAILURE(connectKeyboard());
    play("903C64", 1);

    keyboard.reset();
    int changes = deviceChanges;
    scheduler.advance(milliseconds(1000));
    EXPECT_GT(deviceChanges, changes) << "the port poll saw it go";
    EXPECT_FALSE(listed());

    keyboard = std::make_unique<JackKeyboard>(client);
    changes = deviceChanges;
    scheduler.advance(milliseconds(1000));
    EXPECT_GT(deviceChanges, changes) << "and come back";
    ASSERT_TRUE(listed());
    ASSERT_NO_FATAL_FAILURE(connectKeyboard());
    play("903E64", 2);
    EXPECT_EQ(heard(), (std::vector<MidiNoteEvent>{on(60, 100), on(62, 100)}));
}

TEST_F(RtMidiOnJack, ClosesCleanlyWhileTheKeyboardPlays)
{
    keyboard = std::make_unique<JackKeyboard>(client);
    ASSERT_TRUE(listed());
    ASSERT_NO_FATAL_FAILURE(connectKeyboard());
    play("903C64", 1);
    // Messages already on their way to the UI thread are dropped with the service.
    keyboard->send(QByteArray::fromHex("903E64"));
    input->dispose();
    keyboard->send(QByteArray::fromHex("904064"));
    QTest::qWait(100);
    EXPECT_EQ(heard(), (std::vector<MidiNoteEvent>{on(60, 100)}));
    EXPECT_TRUE(input->devices().empty());
    EXPECT_EQ(scheduler.pendingCount(), 0) << "the port poll stopped";
}

}  // namespace rtmidi_jack_test
