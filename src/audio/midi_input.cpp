/*
 * Turns raw MIDI packets from a device service into note events and manages which devices are
 * connected. The service's packet callback leads to handlePacket(), which parses the packet and
 * passes each note to onNote. Connecting works on the device list last read, so devices() has to
 * run before connect() or disconnect() can find an id. After dispose() the callbacks are gone and
 * the device calls do nothing.
 */
#include "audio/midi_input.h"

#include <memory>
#include <utility>

namespace {

constexpr int kStatusBit = 0x80;
constexpr int kSysexStart = 0xF0;
constexpr int kSysexEnd = 0xF7;
constexpr int kFirstRealTime = 0xF8;

bool isRealTime(int byte) { return byte >= kFirstRealTime; }

// Reads `count` data bytes from `i` on, passing over real-time bytes. Stops early at a status byte
// (the message was cut off; the caller goes on there) or at the end of the packet.
struct MidiDataRead {
    int bytes[2] = {0, 0};
    int got = 0;
    int next = 0;
    bool endOfPacket = false;
};

// For 3C F8 40 with a count of 2 it returns 3C and 40, and next points behind the 40. When a
// status byte cuts the message short, next points at that byte, so it is not lost.
MidiDataRead readMidiData(const QByteArray& p, int i, int count)
{
    MidiDataRead r;
    const int n = static_cast<int>(p.size());
    while (r.got < count) {
        if (i >= n) {
            r.endOfPacket = true;
            break;
        }
        const int b = static_cast<unsigned char>(p[i]);
        if (isRealTime(b)) {
            ++i;
            continue;
        }
        if (b & kStatusBit)
            break;
        r.bytes[r.got++] = b;
        ++i;
    }
    r.next = i;
    return r;
}

}  // namespace

std::vector<MidiNoteEvent> parseMidiPacket(const QByteArray& packet)
{
    std::vector<MidiNoteEvent> events;
    const int n = static_cast<int>(packet.size());
    int i = 0;
    while (i < n) {
        const int status = static_cast<unsigned char>(packet[i]);
        // Data bytes without a status byte before them are skipped; each message has to bring its
        // own.
        if (!(status & kStatusBit) || isRealTime(status)) {
            ++i;
            continue;
        }
        if (status == kSysexStart) {
            // Everything up to and including the end mark; an unfinished SysEx fills the packet.
            const int end = static_cast<int>(packet.indexOf(char(kSysexEnd), i + 1));
            if (end < 0)
                break;
            i = end + 1;
            continue;
        }
        // F1 to F7 end the reading here; the notes found so far are still returned.
        if (status >= kSysexStart)
            break;
        const int kind = status & 0xF0;
        // Program change and channel pressure carry one data byte, the other channel messages two.
        const int dataBytes = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
        const MidiDataRead data = readMidiData(packet, i + 1, dataBytes);
        if (data.got < dataBytes) {
            if (data.endOfPacket)
                break;
            // In 90 3C 80 3C 00 the note-on lacks its velocity and is dropped; reading resumes at
            // 80, so the note-off still counts.
            i = data.next;
            continue;
        }
        i = data.next;
        if (kind == 0x80 || kind == 0x90) {
            // A note-on with velocity 0 means note-off in MIDI: 90 3C 00 gives an off event for
            // key 60.
            const bool on = kind == 0x90 && data.bytes[1] > 0;
            events.push_back(MidiNoteEvent{.on = on, .key = data.bytes[0], .velocity = on ? data.bytes[1] : 0});
        }
    }
    return events;
}

PluginMidiInput::PluginMidiInput(std::unique_ptr<MidiService> service) : service_(std::move(service))
{
    service_->onPacket = [this](const QByteArray& packet, Scheduler::Duration arrived) { handlePacket(packet, arrived); };
    service_->onDevicesChanged = [this] {
        if (onDevicesChanged)
            onDevicesChanged();
    };
}

PluginMidiInput::~PluginMidiInput() { dispose(); }

// A service that cannot give a list leaves an empty one, so no stale device stays known.
void PluginMidiInput::readDevices() { known_ = service_->devices().value_or(std::vector<MidiServiceDevice>{}); }

// The pointer leads into known_ and is invalid once readDevices() replaces the list; connect()
// therefore looks the id up again afterwards.
const MidiServiceDevice* PluginMidiInput::known(const QString& id) const
{
    for (const MidiServiceDevice& d : known_)
        if (d.id == id)
            return &d;
    return nullptr;
}

std::vector<MidiDeviceInfo> PluginMidiInput::devices()
{
    if (disposed_)
        return {};
    readDevices();
    std::vector<MidiDeviceInfo> out;
    out.reserve(known_.size());
    for (const MidiServiceDevice& d : known_)
        out.push_back(MidiDeviceInfo{d.id, d.name});
    return out;
}

MidiConnectResult PluginMidiInput::connect(const QString& id)
{
    if (disposed_)
        return {};
    const MidiServiceDevice* device = known(id);
    if (device == nullptr)
        return {};
    if (device->connected)
        return {.connected = true, .error = std::nullopt};
    if (const std::optional<MidiServiceError> refused = service_->connectDevice(id)) {
        // A refusal saying the device is already connected is not an error; the list read next
        // decides the result.
        if (!refused->message.toLower().contains(QStringLiteral("already connected")))
            return {.connected = false, .error = refused->message};
    }
    // The absence of a refusal does not prove that the device opened, so its state is read back
    // from the service.
    readDevices();
    const MidiServiceDevice* after = known(id);
    return {.connected = after != nullptr && after->connected, .error = std::nullopt};
}

void PluginMidiInput::disconnect(const QString& id)
{
    if (!disposed_ && known(id) != nullptr)
        service_->disconnectDevice(id);
}

void PluginMidiInput::dispose()
{
    if (disposed_)
        return;
    // Set first so that a second call, such as the destructor's after an explicit dispose(),
    // returns at once. The service's callbacks capture this object and are cleared before
    // shutdown().
    disposed_ = true;
    service_->onPacket = nullptr;
    service_->onDevicesChanged = nullptr;
    service_->shutdown();
    onNote = nullptr;
    onDevicesChanged = nullptr;
}

void PluginMidiInput::handlePacket(const QByteArray& packet, Scheduler::Duration arrived)
{
    for (MidiNoteEvent& e : parseMidiPacket(packet)) {
        // Checked before each event, so the rest of a packet is dropped once no handler is set.
        if (!onNote)
            return;
        // All notes of one packet share its arrival time.
        e.arrived = arrived;
        onNote(e);
    }
}
