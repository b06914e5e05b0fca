/*
 * Checks two layers of MIDI input: parseMidiPacket, which turns the raw bytes of one packet into
 * note events, and PluginMidiInput, which sits on a device service and passes those events on
 * through callbacks. The parser tests feed hex strings and compare whole event lists, so a surplus
 * event fails as surely as a missing one. The device tests drive a fake service from below and
 * look at both what the input reports and which calls reached the service. Order matters there:
 * connecting and disconnecting go by the device list last read, so most tests call devices()
 * first.
 */
#include "audio/midi_input.h"

#include "audio/fake_midi_service.h"
#include "support/qstring_printer.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the event type's
// namespace and not move into the test's own. The arrival time is not printed: two events that
// differ only in it look alike in a failure message.
inline void PrintTo(const MidiNoteEvent& e, std::ostream* os)
{
    *os << (e.on ? "on " : "off ") << e.key << '/' << e.velocity;
}

namespace midi_input_test {

MidiNoteEvent on(int key, int velocity) { return MidiNoteEvent{.on = true, .key = key, .velocity = velocity}; }
MidiNoteEvent off(int key) { return MidiNoteEvent{.on = false, .key = key, .velocity = 0}; }

TEST(MidiPacket, MessagesAndWhatEndsAPacket)
{
    struct Case {
        const char* name;
        const char* hex;
        std::vector<MidiNoteEvent> expected;
    };
    // The low half of a status byte is the channel and is dropped: 9F 3C 64 gives key 60 at
    // velocity 100 just as 90 would. The lengths of skipped messages matter because a wrong one
    // swallows the next status byte: D3 takes only 20 with it, so 91 3E 01 is still read as key 62
    // at velocity 1.
    const std::vector<Case> cases{
        {"note-on, then note-on with velocity 0", "90 3C 64 90 40 00", {on(60, 100), off(64)}},
        {"note-off carries velocity 0", "80 3C 40", {off(60)}},
        {"any channel", "9F 3C 64 8A 3C 7F", {on(60, 100), off(60)}},
        {"running status is not read", "90 3C 64 3E 64", {on(60, 100)}},
        {"control change skipped", "B0 40 7F 90 3C 5A", {on(60, 90)}},
        {"program change takes two bytes", "C0 05 90 3C 5A", {on(60, 90)}},
        {"channel pressure takes two bytes", "D3 20 91 3E 01", {on(62, 1)}},
        {"key pressure and pitch bend take three", "A0 3C 10 E0 00 40 80 3E 00", {off(62)}},
        {"truncated note", "90 3C", {}},
        {"truncated after a whole one", "90 3C 64 80", {on(60, 100)}},
        {"system common ends the packet", "F2 00 10 90 3C 5A", {}},
        {"tune request ends the packet", "90 3C 64 F6 90 3E 64", {on(60, 100)}},
        {"empty packet", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseMidiPacket(QByteArray::fromHex(c.hex)), c.expected);
    }
}

// A keyboard that sends clock and active sensing puts real-time bytes between, and even inside, its
// messages; a SysEx dump may come in the same packet as notes.
TEST(MidiPacket, RealTimeBytesAndSysexAreSkipped)
{
    struct Case {
        const char* name;
        const char* hex;
        std::vector<MidiNoteEvent> expected;
    };
    // Real-time bytes, F8 and above, vanish wherever they stand: 90 F8 3C FE 5A reads as 90 3C 5A.
    // Inside a SysEx nothing counts as a note until F7, and without an F7 the rest of the packet
    // is lost.
    const std::vector<Case> cases{
        {"clock before a note", "F8 90 3C 5A", {on(60, 90)}},
        {"clocks between notes", "F8 90 3C 64 F8 F8 80 3C 00 FA", {on(60, 100), off(60)}},
        {"clock and active sensing inside a note", "90 F8 3C FE 5A", {on(60, 90)}},
        {"every real-time byte", "F8 F9 FA FB FC FD FE FF 90 40 10", {on(64, 16)}},
        {"clock inside a control change", "B0 07 F8 64 90 3C 5A", {on(60, 90)}},
        {"truncated note with a clock", "90 3C F8", {}},
        {"SysEx up to its end mark", "F0 7E 7F 09 01 F7 90 3C 5A", {on(60, 90)}},
        {"SysEx between notes", "90 3C 64 F0 43 10 4C F7 80 3C 00", {on(60, 100), off(60)}},
        {"SysEx holding a note-like byte", "F0 90 3C 5A F7", {}},
        {"unfinished SysEx fills the packet", "F0 7E 90 3C 5A", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseMidiPacket(QByteArray::fromHex(c.hex)), c.expected);
    }
}

// A message cut short by the next status byte is dropped and the next one read: a status byte is
// never taken for a key or a velocity, so no key above 127 leaves the parser.
TEST(MidiPacket, AStatusByteWhereDataBelongsStartsAfresh)
{
    EXPECT_EQ(parseMidiPacket(QByteArray::fromHex("90 90 3C 5A")), (std::vector<MidiNoteEvent>{on(60, 90)}));
    // The note-on has its key but no velocity when 80 arrives, so only the release of key 60 comes
    // out.
    EXPECT_EQ(parseMidiPacket(QByteArray::fromHex("90 3C 80 3C 00")), (std::vector<MidiNoteEvent>{off(60)}));
    // C0 lacks its data byte, B0 takes 01 02 and is skipped whole, and 7F 7F is the highest key
    // and velocity there is.
    EXPECT_EQ(parseMidiPacket(QByteArray::fromHex("C0 B0 01 02 90 7F 7F")), (std::vector<MidiNoteEvent>{on(127, 127)}));
}

class PluginInput : public ::testing::Test {
protected:
    PluginInput()
    {
        auto owned = std::make_unique<FakeMidiService>();
        // Taken before the move below, which leaves the unique_ptr empty; from then on the input
        // owns the service and this pointer only observes it.
        service = owned.get();
        service->present = {FakeMidiService::device(QStringLiteral("20:0"), QStringLiteral("Keys")),
                            FakeMidiService::device(QStringLiteral("24:0"), QStringLiteral("Pads"))};
        input = std::make_unique<PluginMidiInput>(std::move(owned));
        input->onNote = [this](const MidiNoteEvent& e) { notes.push_back(e); };
    }

    FakeMidiService* service = nullptr;
    std::unique_ptr<PluginMidiInput> input;
    std::vector<MidiNoteEvent> notes;
};

TEST_F(PluginInput, ListsTheServiceDevicesInItsOrder)
{
    EXPECT_EQ(input->devices(), (std::vector<MidiDeviceInfo>{{QStringLiteral("20:0"), QStringLiteral("Keys")},
                                                             {QStringLiteral("24:0"), QStringLiteral("Pads")}}));
    service->hasList = false;
    EXPECT_TRUE(input->devices().empty());
}

TEST_F(PluginInput, ConnectAsksTheServiceAndReadsTheListAgain)
{
    input->devices();
    // An id that is not in the list is turned down by the input itself, without a call to the
    // service.
    EXPECT_FALSE(input->connect(QStringLiteral("99:0")).connected) << "not listed";
    EXPECT_TRUE(service->connects.empty());

    const MidiConnectResult ok = input->connect(QStringLiteral("20:0"));
    EXPECT_TRUE(ok.connected);
    EXPECT_FALSE(ok.error.has_value());
    EXPECT_EQ(service->connects, std::vector<QString>{QStringLiteral("20:0")});

    // No devices() call stands between the two connects: the first one must have read the list
    // again for the second to know the device is open.
    EXPECT_TRUE(input->connect(QStringLiteral("20:0")).connected) << "already open by the list";
    EXPECT_EQ(service->connects.size(), 1u);

    // Failing to open without a message from the service gives no error text, only connected as
    // false.
    service->opens = false;
    const MidiConnectResult busy = input->connect(QStringLiteral("24:0"));
    EXPECT_FALSE(busy.connected);
    EXPECT_FALSE(busy.error.has_value());
}

TEST_F(PluginInput, AlreadyConnectedInAnyCaseIsNoRefusal)
{
    for (const char* message : {"Device already connected", "ALREADY CONNECTED", "is Already Connected!"}) {
        SCOPED_TRACE(message);
        service->present[0].connected = false;
        // The input must remember the device as closed. Had it read the list after the flag turned
        // true, connect would succeed from the list and the refusal would never be tried.
        input->devices();
        // Opened meanwhile at the system's end, which then refuses a second open.
        service->present[0].connected = true;
        service->refusal = QString::fromLatin1(message);
        const MidiConnectResult r = input->connect(QStringLiteral("20:0"));
        EXPECT_TRUE(r.connected);
        EXPECT_FALSE(r.error.has_value());
    }
    service->present[0].connected = false;
    input->devices();
    service->refusal = QStringLiteral("permission denied");
    const MidiConnectResult refused = input->connect(QStringLiteral("20:0"));
    EXPECT_FALSE(refused.connected);
    EXPECT_EQ(refused.error, QStringLiteral("permission denied"));
}

TEST_F(PluginInput, DisconnectOnlyForAListedDevice)
{
    input->disconnect(QStringLiteral("20:0"));
    EXPECT_TRUE(service->disconnects.empty()) << "nothing listed yet";
    input->devices();
    input->disconnect(QStringLiteral("20:0"));
    EXPECT_EQ(service->disconnects, std::vector<QString>{QStringLiteral("20:0")});
}

TEST_F(PluginInput, PacketsBecomeNoteEventsUntilDisposed)
{
    service->send(QByteArray::fromHex("90 3C 64 F8 80 3C 00"), Scheduler::Duration(1234));
    ASSERT_EQ(notes.size(), 2u);
    for (MidiNoteEvent& e : notes) {
        EXPECT_EQ(e.arrived, Scheduler::Duration(1234)) << "each event keeps when its packet came in";
        // Cleared because equality covers the arrival time too, and on() and off() leave it at its
        // default.
        e.arrived = {};
    }
    EXPECT_EQ(notes, (std::vector<MidiNoteEvent>{on(60, 100), off(60)}));
    int changes = 0;
    input->onDevicesChanged = [&] { ++changes; };
    service->plugIn(QStringLiteral("28:0"), QStringLiteral("Wind"));
    EXPECT_EQ(changes, 1);

    // The fake is still used after this, so dispose() must shut the service down without
    // destroying it. Packets and device changes then no longer reach the callbacks, and the list
    // is empty though the fake still has devices.
    input->dispose();
    EXPECT_EQ(service->shutdowns, 1);
    service->send(QByteArray::fromHex("90 3E 64"));
    service->plugIn(QStringLiteral("32:0"), QStringLiteral("Drums"));
    EXPECT_EQ(notes.size(), 2u);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(input->devices().empty());
}

}  // namespace midi_input_test
