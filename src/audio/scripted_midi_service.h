#pragma once

#include "audio/midi_input.h"
#include "base/scheduler.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstddef>
#include <vector>

// What a line of a MIDI script does: sends its bytes, or takes the device away ("unplug") or brings
// it back ("plug"), as a keyboard's cable pulled and plugged in again.
enum class MidiScriptStep { send, unplug, plug };

// One packet of a MIDI script: its bytes, sent this long after the packet before (after the connect,
// for the first); or the device going or coming back at that time.
struct MidiScriptPacket {
    std::chrono::milliseconds delay{0};
    QByteArray bytes;
    MidiScriptStep step = MidiScriptStep::send;

    friend bool operator==(const MidiScriptPacket&, const MidiScriptPacket&) = default;
};

// A MIDI script read from text, or why it could not be read.
struct MidiScript {
    std::vector<MidiScriptPacket> packets;
    // Empty when the script is usable; else the reason, naming the line.
    QString error;

    bool ok() const { return error.isEmpty(); }
};

// Limits of a script, so that a wrong file named by mistake costs nothing.
struct MidiScriptLimits {
    static constexpr qint64 maxFileBytes = 64 * 1024;
    static constexpr int maxLines = 4000;
    static constexpr int maxPacketBytes = 64;
    static constexpr std::chrono::milliseconds maxDelay{60'000};
};

// Reads a script: one packet per line, "+250 90 3C 64" = 250 ms after the packet before, send the
// bytes 90 3C 64 (two hex digits each); "+1000 unplug" and "+2000 plug" take the device away and bring
// it back. Blank lines and lines starting with '#' are skipped. A script needs at least one packet.
MidiScript parseMidiScript(const QByteArray& text);

// A MIDI service with one device that plays a script: the program's own test sender, for testing and
// demonstrations on machines without a MIDI system. Connecting the device starts the script from its
// top; each packet is delivered through the scheduler on the UI thread, as a keyboard's packets are;
// disconnecting stops it. An unplug takes the device off the list, closed, while the script's time
// runs on (what it would send meanwhile is lost); a plug lists it again and waits: the next connect
// goes on after the plug. A file that cannot be read or is no script gives one log line and no device.
class ScriptedMidiService : public MidiService {
public:
    ScriptedMidiService(Scheduler& scheduler, const QString& scriptPath);
    ~ScriptedMidiService() override;
    ScriptedMidiService(const ScriptedMidiService&) = delete;
    ScriptedMidiService& operator=(const ScriptedMidiService&) = delete;

    // The one device's id.
    static QString deviceId();

    std::optional<std::vector<MidiServiceDevice>> devices() override;
    std::optional<MidiServiceError> connectDevice(const QString& id) override;
    void disconnectDevice(const QString& id) override;
    void shutdown() override;

private:
    void stop();
    void scheduleNext();
    void sendDue();

    Scheduler& scheduler_;
    std::vector<MidiScriptPacket> packets_;
    QString deviceName_;
    bool usable_ = false;
    bool present_ = true;
    bool connected_ = false;
    // The script's time runs: from a connect to its end, a disconnect or a plug.
    bool running_ = false;
    // The device came back by the script: its next connect goes on after the plug.
    bool resume_ = false;
    // Where the script stands: the next packet and when it is due (scheduler time).
    std::size_t next_ = 0;
    Scheduler::Duration nextDue_{0};
    Scheduler::Handle timer_;
};
