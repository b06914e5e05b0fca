/*
 * Tests the text format for timed MIDI packets and the service that plays such a file as if it
 * were a device. The MidiScript tests feed text to parseMidiScript and compare the packets or the
 * exact German error. The ScriptedService tests write a file, build the service on it and move a
 * FakeScheduler forward by hand, so arrival times are exact and no real time passes. Playback
 * hangs on the connection: connecting starts the script, disconnecting or shutting down stops it,
 * and an unplug step takes the device off the list until the matching plug.
 */
#include "audio/scripted_midi_service.h"

#include "base/fake_scheduler.h"
#include "io/io_test_support.h"
#include "support/qstring_printer.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>

#include <chrono>
#include <string>
#include <vector>

namespace scripted_midi_service_test {

using std::chrono::milliseconds;

// Leaves the step kind at its default, which stands for a plain packet; packet(250, "903C64") is a
// wait of 250 ms and the three bytes 90 3C 64.
MidiScriptPacket packet(int ms, const char* hex) { return MidiScriptPacket{milliseconds(ms), QByteArray::fromHex(hex)}; }

TEST(MidiScript, ReadsTimedPacketsAndSkipsCommentsAndBlankLines)
{
    // Besides comments and blank lines this covers tabs as separators, a space and carriage return
    // at the line end, lower-case hex, a wait with leading zeros (+00007 is 7), the longest wait
    // of 60000, and a last line without a newline.
    const MidiScript script = parseMidiScript("# C and E together\n"
                                              "+250 90 3C 64\n"
                                              "\n"
                                              "\t+0\t90 40 64 \r\n"
                                              "+60000 80 3c 00 F8 fe\n"
                                              "   # indented comment\n"
                                              "+00007 ff");
    ASSERT_TRUE(script.ok()) << script.error.toStdString();
    const std::vector<MidiScriptPacket> expected{packet(250, "903C64"), packet(0, "904064"),
                                                 packet(60000, "803C00F8FE"), packet(7, "FF")};
    EXPECT_EQ(script.packets, expected);

    // Unplug and plug become entries of the same list, with their own wait and no bytes, so they
    // keep their place in the order of packets.
    const MidiScript cable = parseMidiScript("+10 90 3C 64\n+500 unplug\n+2000 plug\n");
    ASSERT_TRUE(cable.ok()) << cable.error.toStdString();
    EXPECT_EQ(cable.packets, (std::vector<MidiScriptPacket>{packet(10, "903C64"), {milliseconds(500), {}, MidiScriptStep::unplug},
                                                             {milliseconds(2000), {}, MidiScriptStep::plug}}));
    // The word counts as a step only when it stands alone after the wait; with anything behind it,
    // it is read as a byte and refused.
    EXPECT_EQ(parseMidiScript("+10 unplug 90").error, QStringLiteral("Zeile 1: „unplug“ ist kein Byte (zwei Hexziffern)"));
}

TEST(MidiScript, RefusesALineThatIsNoPacketAndNamesIt)
{
    // One byte over the limit of 64 per line; sixtyFour below sits exactly on it and must pass.
    const QByteArray sixtyFive = [] {
        QByteArray line = "+1";
        for (int i = 0; i < 65; ++i)
            line += " 00";
        return line;
    }();
    QByteArray sixtyFour = "+1";
    for (int i = 0; i < 64; ++i)
        sixtyFour += " 7F";
    struct Case {
        QByteArray text;
        QString error;
    };
    const std::vector<Case> cases{
        {"", QStringLiteral("keine Pakete")},
        {"# only a comment\n\n", QStringLiteral("keine Pakete")},
        {"90 3C 64", QStringLiteral("Zeile 1: „90“ ist keine Wartezeit (+Millisekunden)")},
        {"+ 90 3C 64", QStringLiteral("Zeile 1: „+“ ist keine Wartezeit (+Millisekunden)")},
        {"+-5 90", QStringLiteral("Zeile 1: „+-5“ ist keine Wartezeit (+Millisekunden)")},
        {"+2.5 90", QStringLiteral("Zeile 1: „+2.5“ ist keine Wartezeit (+Millisekunden)")},
        {"+100000 90", QStringLiteral("Zeile 1: „+100000“ ist keine Wartezeit (+Millisekunden)")},
        {"+60001 90", QStringLiteral("Zeile 1: Wartezeit über 60000 ms")},
        {"+10 90 3C 64\n+10", QStringLiteral("Zeile 2: keine Bytes")},
        {"+10 90 3C 100", QStringLiteral("Zeile 1: „100“ ist kein Byte (zwei Hexziffern)")},
        {"+10 90 3C G4", QStringLiteral("Zeile 1: „G4“ ist kein Byte (zwei Hexziffern)")},
        {"+10 9 3C 64", QStringLiteral("Zeile 1: „9“ ist kein Byte (zwei Hexziffern)")},
        {"+10 90,3C", QStringLiteral("Zeile 1: „90,3C“ ist kein Byte (zwei Hexziffern)")},
        {"\n\n+10 90 3C 0123456789abcdef0123",
         QStringLiteral("Zeile 3: „0123456789abcdef…“ ist kein Byte (zwei Hexziffern)")},
        {"+10 90\n" + sixtyFive, QStringLiteral("Zeile 2: mehr als 64 Bytes")},
        {QByteArray(MidiScriptLimits::maxFileBytes + 1, ' '), QStringLiteral("größer als 65536 Bytes")},
        {QByteArray(MidiScriptLimits::maxLines, '\n'), QStringLiteral("mehr als 4000 Zeilen")},
    };
    for (const Case& c : cases) {
        // Shortened because one of the texts is over 65536 bytes long.
        SCOPED_TRACE(c.text.left(40).toStdString());
        const MidiScript script = parseMidiScript(c.text);
        EXPECT_FALSE(script.ok());
        EXPECT_EQ(script.error, c.error);
        // One bad line voids the whole script: the good first line of "+10 90 3C 64\n+10" must not
        // survive either.
        EXPECT_TRUE(script.packets.empty());
    }
    // The limits themselves are allowed.
    EXPECT_TRUE(parseMidiScript(sixtyFour).ok());
    // What follows the last newline counts as a line even when empty: 3999 newlines make 4000
    // lines and pass, while the 4000 in the table above make 4001.
    EXPECT_TRUE(parseMidiScript("+1 90" + QByteArray(MidiScriptLimits::maxLines - 1, '\n')).ok());
}

// The scheduler belongs to the fixture and the services are locals of the test bodies, so each
// service is gone before the scheduler it refers to.
class ScriptedService : public ::testing::Test {
protected:
    QString write(const QByteArray& text)
    {
        // The fixed file name matters, as the list test expects it inside the device's name.
        const QString path = dir.filePath(QStringLiteral("keys.midi"));
        io_test::writeFile(path, text);
        return path;
    }

    QTemporaryDir dir;
    FakeScheduler scheduler;
};

TEST_F(ScriptedService, AFileThatIsNoScriptGivesOneLogLineAndNoDevice)
{
    struct Case {
        const char* name;
        QByteArray text;  // empty: no file at all
        QString reason;
    };
    const std::vector<Case> cases{
        {"missing file", {}, QStringLiteral("not readable")},
        {"bad byte", "+10 90 3C 64\n+10 80 3C XX\n", QStringLiteral("Zeile 2: „XX“ ist kein Byte (zwei Hexziffern)")},
        {"too large", QByteArray(MidiScriptLimits::maxFileBytes + 100, '#'), QStringLiteral("größer als 65536 Bytes")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.text.isEmpty() ? dir.filePath(QStringLiteral("none.midi")) : write(c.text);
        // Has to exist before the service, because the script is read, and the complaint logged,
        // during construction.
        io_test::LogCapture log;
        ScriptedMidiService service(scheduler, path);
        EXPECT_EQ(log.lines(), QStringList{QStringLiteral("[MIDI] test script %1 not used: %2").arg(path, c.reason)});
        // The list is present but empty, which differs from RtMidiService without a sequencer,
        // where there is no list at all.
        ASSERT_TRUE(service.devices().has_value());
        EXPECT_TRUE(service.devices()->empty());
        EXPECT_TRUE(service.connectDevice(ScriptedMidiService::deviceId()).has_value());
    }
    // A folder is no file either.
    io_test::LogCapture log;
    ScriptedMidiService service(scheduler, dir.path());
    EXPECT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(service.devices()->empty());
}

TEST_F(ScriptedService, ListsOneDeviceAndPlaysTheScriptFromEachConnect)
{
    // Waits add up from line to line, starting at the connect. Connected at 1000, the packets are
    // due at 1100, 1100 and 1350.
    ScriptedMidiService service(scheduler, write("+100 90 3C 64\n+0 90 40 64\n+250 80 3C 00\n"));
    const std::vector<MidiServiceDevice> listed = service.devices().value();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].id, ScriptedMidiService::deviceId());
    EXPECT_EQ(listed[0].name, QStringLiteral("Test sender (keys.midi)"));
    EXPECT_FALSE(listed[0].connected);

    // Each entry joins arrival time and bytes, so one comparison checks time, order and content.
    std::vector<std::string> heard;
    service.onPacket = [&](const QByteArray& p, Scheduler::Duration arrived) {
        EXPECT_EQ(arrived, scheduler.now()) << "each packet comes in when it is due";
        heard.push_back(std::to_string(arrived.count()) + " " + p.toHex(' ').toStdString());
    };
    // Letting a second pass first proves that the waits count from the connect and not from
    // construction.
    scheduler.advance(milliseconds(1000));
    EXPECT_TRUE(heard.empty()) << "nothing plays before the connect";

    ASSERT_FALSE(service.connectDevice(ScriptedMidiService::deviceId()).has_value());
    EXPECT_TRUE(service.devices()->front().connected);
    EXPECT_EQ(service.connectDevice(ScriptedMidiService::deviceId())->message, QStringLiteral("already connected"));
    EXPECT_TRUE(service.connectDevice(QStringLiteral("other")).has_value());
    // Stops one millisecond short of the first wait to catch a packet that comes too early.
    scheduler.advance(milliseconds(99));
    EXPECT_TRUE(heard.empty());
    scheduler.advance(milliseconds(1));
    EXPECT_EQ(heard, (std::vector<std::string>{"1100 90 3c 64", "1100 90 40 64"}));
    scheduler.advance(milliseconds(1000));
    EXPECT_EQ(heard.back(), "1350 80 3c 00");
    EXPECT_EQ(heard.size(), 3u);
    EXPECT_EQ(scheduler.pendingCount(), 0) << "the script is over";

    // Disconnecting stops it half-way; connecting again starts from the top.
    service.disconnectDevice(ScriptedMidiService::deviceId());
    EXPECT_FALSE(service.devices()->front().connected);
    heard.clear();
    ASSERT_FALSE(service.connectDevice(ScriptedMidiService::deviceId()).has_value());
    // The reconnect happens at 2100, so the first two packets fall at 2200. The disconnect at 2250
    // comes before the third, due at 2450, which must never arrive.
    scheduler.advance(milliseconds(150));
    service.disconnectDevice(ScriptedMidiService::deviceId());
    scheduler.advance(milliseconds(1000));
    EXPECT_EQ(heard, (std::vector<std::string>{"2200 90 3c 64", "2200 90 40 64"}));

    heard.clear();
    ASSERT_FALSE(service.connectDevice(ScriptedMidiService::deviceId()).has_value());
    service.shutdown();
    scheduler.advance(milliseconds(1000));
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(service.devices()->empty());
}

// The cable pulled and plugged in again: the device leaves the list, closed, and what the script sends
// meanwhile is lost; back on the list it waits for a connect, and goes on after the plug.
TEST_F(ScriptedService, AnUnpluggedDeviceLeavesTheListAndGoesOnAfterItsPlugOnceConnected)
{
    // Connected at 0, the script plays at 100, unplugs at 500, loses the packet due at 600 and
    // plugs in at 1100. There it halts: the last wait of 200 runs from the next connect, at 2100,
    // which gives 2300 and not 1300.
    ScriptedMidiService service(scheduler, write("+100 90 40 64\n+400 unplug\n+100 90 43 64\n+500 plug\n+200 80 43 00\n"));
    std::vector<std::string> heard;
    service.onPacket = [&](const QByteArray& p, Scheduler::Duration arrived) {
        heard.push_back(std::to_string(arrived.count()) + " " + p.toHex(' ').toStdString());
    };
    std::vector<std::string> listed;
    // Reads the list inside the callback, so the service must have changed it before it notifies.
    service.onDevicesChanged = [&] {
        listed.push_back(std::to_string(scheduler.now().count()) + (service.devices()->empty() ? " gone" : " back"));
    };
    ASSERT_FALSE(service.connectDevice(ScriptedMidiService::deviceId()).has_value());
    scheduler.advance(milliseconds(500));
    EXPECT_EQ(listed, std::vector<std::string>{"500 gone"});
    EXPECT_TRUE(service.connectDevice(ScriptedMidiService::deviceId()).has_value()) << "nothing to connect";
    scheduler.advance(milliseconds(600));
    EXPECT_EQ(listed, (std::vector<std::string>{"500 gone", "1100 back"}));
    EXPECT_FALSE(service.devices()->front().connected);
    scheduler.advance(milliseconds(1000));
    EXPECT_EQ(heard, std::vector<std::string>{"100 90 40 64"}) << "nothing while it is gone, nothing before a connect";

    ASSERT_FALSE(service.connectDevice(ScriptedMidiService::deviceId()).has_value());
    scheduler.advance(milliseconds(200));
    EXPECT_EQ(heard, (std::vector<std::string>{"100 90 40 64", "2300 80 43 00"}));
    EXPECT_EQ(scheduler.pendingCount(), 0) << "the script is over";
}

TEST_F(ScriptedService, AReceiverThatDisconnectsOnAPacketEndsTheRun)
{
    // The three packets share one due time, 10 ms. A disconnect from inside onPacket must
    // therefore hold back even those already due, and leave no timer behind.
    ScriptedMidiService service(scheduler, write("+10 90 3C 64\n+0 90 40 64\n+0 90 43 64\n"));
    int heard = 0;
    service.onPacket = [&](const QByteArray&, Scheduler::Duration) {
        ++heard;
        service.disconnectDevice(ScriptedMidiService::deviceId());
    };
    ASSERT_FALSE(service.connectDevice(ScriptedMidiService::deviceId()).has_value());
    scheduler.advance(milliseconds(100));
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

}  // namespace scripted_midi_service_test
