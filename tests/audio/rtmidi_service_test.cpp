/*
 * Checks RtMidiService as far as the machine allows. Name trimming needs no MIDI system, while the
 * other two tests look for /dev/snd/seq and want opposite answers, so a run carries out one and
 * skips the other. The live test opens a virtual output port, finds it in the service's list,
 * connects it by the listed id, and compares the raw bytes handed to onPacket.
 */
#include "audio/rtmidi_service.h"

#include "base/fake_scheduler.h"
#include "support/qstring_printer.h"

#include <RtMidi.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFileInfo>
#include <QTest>

#include <memory>
#include <vector>

namespace rtmidi_service_test {

TEST(RtMidiService, DisplayNameLeavesOutTheSequencerNumbers)
{
    EXPECT_EQ(RtMidiService::displayName(QStringLiteral("USB Keys:USB Keys MIDI 1 20:0")),
              QStringLiteral("USB Keys:USB Keys MIDI 1"));
    EXPECT_EQ(RtMidiService::displayName(QStringLiteral("Midi Through:Midi Through Port-0 14:0")),
              QStringLiteral("Midi Through:Midi Through Port-0"));
    EXPECT_EQ(RtMidiService::displayName(QStringLiteral("Plain name")), QStringLiteral("Plain name"));
}

TEST(RtMidiService, WithoutASequencerThereIsNoListAndNoConnection)
{
    if (QFileInfo::exists(QStringLiteral("/dev/snd/seq")))
        GTEST_SKIP() << "this machine has an ALSA sequencer";
    FakeScheduler scheduler;
    RtMidiService service(scheduler);
    EXPECT_FALSE(service.available());
    EXPECT_FALSE(service.devices().has_value());
    // connectDevice returns an optional that holds the failure, so a value here means the connect
    // was refused; the live test expects none on success.
    EXPECT_TRUE(service.connectDevice(QStringLiteral("any 20:0")).has_value());
}

// A keyboard of our own on the sequencer: a virtual output port that the service lists, opens and
// hears. The notes cross from RtMidi's thread to this one through the event loop, so this one test
// waits for real time, a bounded while.
TEST(RtMidiService, HearsAVirtualKeyboardOnTheSequencer)
{
    if (!QFileInfo::exists(QStringLiteral("/dev/snd/seq")))
        GTEST_SKIP() << "no ALSA sequencer here (/dev/snd/seq is missing), so no virtual MIDI port can be made";
    FakeScheduler scheduler;
    RtMidiService service(scheduler);
    ASSERT_TRUE(service.available());
    RtMidiOut keyboard(RtMidi::LINUX_ALSA, "Varnel Test Keyboard");
    keyboard.openVirtualPort("Keys");

    std::optional<QString> id;
    const std::vector<MidiServiceDevice> ports = service.devices().value_or(std::vector<MidiServiceDevice>{});
    // Matches on the start of the name, since the listed name goes on after the client's own; the
    // id has to come from this list because connectDevice is called with it.
    for (const MidiServiceDevice& d : ports)
        if (d.name.startsWith(QStringLiteral("Varnel Test Keyboard")))
            id = d.id;
    ASSERT_TRUE(id.has_value()) << "the virtual port is not listed";
    std::vector<QByteArray> packets;
    service.onPacket = [&](const QByteArray& p, Scheduler::Duration) { packets.push_back(p); };
    EXPECT_FALSE(service.connectDevice(*id).has_value());
    bool open = false;
    const std::vector<MidiServiceDevice> listed = service.devices().value_or(std::vector<MidiServiceDevice>{});
    for (const MidiServiceDevice& d : listed)
        open = open || (d.id == *id && d.connected);
    ASSERT_TRUE(open);

    const std::vector<unsigned char> noteOn{0x90, 60, 100};
    const std::vector<unsigned char> noteOff{0x80, 60, 0};
    keyboard.sendMessage(&noteOn);
    keyboard.sendMessage(&noteOff);
    // Running the event loop here is what lets the packets reach this thread. The exact count
    // asserted next also guards the two index accesses.
    EXPECT_TRUE(QTest::qWaitFor([&] { return packets.size() >= 2; }, 2000));
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0], QByteArray::fromHex("903C64"));
    EXPECT_EQ(packets[1], QByteArray::fromHex("803C00"));

    service.disconnectDevice(*id);
    keyboard.sendMessage(&noteOn);
    // An absence cannot be waited for, so the loop runs for a fixed 50 ms to give a stray packet
    // time to show up.
    QTest::qWait(50);
    EXPECT_EQ(packets.size(), 2u) << "nothing after the disconnect";
}

}  // namespace rtmidi_service_test
