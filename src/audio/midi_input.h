#pragma once

#include "base/scheduler.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// One key pressed or released on a MIDI keyboard; a release carries velocity 0.
struct MidiNoteEvent {
    bool on = false;
    int key = 0;  // 0 … 127
    int velocity = 0;
    // When its message came in, on the scheduler's clock: a recording places the key by this, not by
    // when the UI thread got round to it.
    Scheduler::Duration arrived{0};

    friend bool operator==(const MidiNoteEvent&, const MidiNoteEvent&) = default;
};

// The note-ons and note-offs in one packet of raw MIDI bytes (one or more messages), on any channel.
// A data byte where a status byte belongs is skipped (no running status); program change and channel
// pressure take two bytes, key pressure, control change and pitch bend three; a note-on with velocity
// 0 is a note-off. Real-time bytes (F8 … FF) may stand anywhere, also inside a message, and are
// skipped; a SysEx is skipped up to its F7. Any other system byte, or a message cut short by the end
// of the packet, ends the packet. A message cut short by a new status byte is dropped and the new one
// read, so a key is always a data byte (0 … 127).
std::vector<MidiNoteEvent> parseMidiPacket(const QByteArray& packet);

// A MIDI input device as the platform's MIDI service reports it.
struct MidiServiceDevice {
    QString id;
    QString name;
    QString type;
    bool connected = false;
};

// Why the platform refused a connect.
struct MidiServiceError {
    QString message;
};

// The platform's MIDI input service. Every call and every callback runs on the UI thread; nothing
// throws.
class MidiService {
public:
    virtual ~MidiService() = default;
    // The devices there are now; none when the service has no list (no MIDI system).
    virtual std::optional<std::vector<MidiServiceDevice>> devices() = 0;
    // Opens the device; an error says why not. Success means the service tried, not that the device
    // is open: the device list tells.
    virtual std::optional<MidiServiceError> connectDevice(const QString& id) = 0;
    virtual void disconnectDevice(const QString& id) = 0;
    // Stops every delivery and closes every device.
    virtual void shutdown() = 0;

    // Raw bytes from a connected device, one packet per call, with the moment they came in on the
    // scheduler's clock.
    std::function<void(const QByteArray& packet, Scheduler::Duration arrived)> onPacket;
    // A device was plugged in or out.
    std::function<void()> onDevicesChanged;
};

// A MIDI input device as it is listed to the user.
struct MidiDeviceInfo {
    QString id;
    QString name;

    friend bool operator==(const MidiDeviceInfo&, const MidiDeviceInfo&) = default;
};

// What a connect came to.
struct MidiConnectResult {
    bool connected = false;
    // A refusal of the platform other than "already connected".
    std::optional<QString> error;
};

// The MIDI input of the keyboard controller: the device list, one connection per device, and the
// note events of every connected device.
class MidiInput {
public:
    virtual ~MidiInput() = default;
    virtual std::vector<MidiDeviceInfo> devices() = 0;
    virtual MidiConnectResult connect(const QString& id) = 0;
    virtual void disconnect(const QString& id) = 0;
    virtual void dispose() = 0;

    std::function<void(const MidiNoteEvent&)> onNote;
    std::function<void()> onDevicesChanged;
};

// The MIDI input over the platform's service: it parses the service's packets into note events and
// keeps the service's records of the devices last listed.
class PluginMidiInput : public MidiInput {
public:
    explicit PluginMidiInput(std::unique_ptr<MidiService> service);
    ~PluginMidiInput() override;
    PluginMidiInput(const PluginMidiInput&) = delete;
    PluginMidiInput& operator=(const PluginMidiInput&) = delete;

    std::vector<MidiDeviceInfo> devices() override;
    // An unknown id is no connection; a device already open is one. A refusal that says the device is
    // already connected counts as success; after the attempt the service's list decides.
    MidiConnectResult connect(const QString& id) override;
    void disconnect(const QString& id) override;
    void dispose() override;

    void handlePacket(const QByteArray& packet, Scheduler::Duration arrived);

private:
    void readDevices();
    const MidiServiceDevice* known(const QString& id) const;

    std::unique_ptr<MidiService> service_;
    std::vector<MidiServiceDevice> known_;
    bool disposed_ = false;
};
