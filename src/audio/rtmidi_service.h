#pragma once

#include "audio/midi_input.h"
#include "base/scheduler.h"

#include <QObject>
#include <QStringList>

#include <map>
#include <memory>

struct RtMidiApiTable;
struct RtMidiWrapper;

// Frees an RtMidi input through the opened library.
struct RtMidiInputFree {
    const RtMidiApiTable* api = nullptr;
    void operator()(RtMidiWrapper* in) const;
};

// The MIDI system RtMidi reads from: the ALSA sequencer in the program; a JACK server, which runs
// without sound hardware, lets the tests play into the same code through the real library.
enum class RtMidiSystem { alsaSequencer, jack };

// The MIDI service on the ALSA sequencer (or the JACK server, as the tests ask), through RtMidi's C
// functions (opened with the sequencer, rtmidi_library.h). A device's id is its sequencer port name
// (client and port number included), its name that port name without the numbers. RtMidi delivers on
// a thread of its own: each message is stamped there with the scheduler's time and crosses to the UI
// thread as a queued call, in order. The port
// list is polled every second so that keyboards plugged in or out show up. A machine without a
// sequencer (no /dev/snd/seq) gives no list and connects nothing; that is a normal state.
// The sequencer client is opened when the service is first asked for its list or a connection, not
// when it is made: the service is made with the main window, and the first frame needs no MIDI.
class RtMidiService : public MidiService {
public:
    explicit RtMidiService(Scheduler& scheduler, RtMidiSystem system = RtMidiSystem::alsaSequencer);
    ~RtMidiService() override;
    RtMidiService(const RtMidiService&) = delete;
    RtMidiService& operator=(const RtMidiService&) = delete;

    // Whether the sequencer could be opened (opens it if no one has asked yet).
    bool available() { return openSequencer(); }

    std::optional<std::vector<MidiServiceDevice>> devices() override;
    std::optional<MidiServiceError> connectDevice(const QString& id) override;
    void disconnectDevice(const QString& id) override;
    void shutdown() override;

    // The name shown for a sequencer port: "Keyboard:Keyboard MIDI 1 20:0" -> "Keyboard:Keyboard MIDI 1".
    static QString displayName(const QString& portName);

private:
    using Input = std::unique_ptr<RtMidiWrapper, RtMidiInputFree>;

    // A new input client on the sequencer; null when RtMidi refuses.
    Input newInput();
    // Opens the sequencer client on the first call; true while it is open.
    bool openSequencer();
    QStringList portNames();
    void poll();
    void deliver(const QByteArray& packet, Scheduler::Duration arrived);
    static void onMessage(double stamp, const unsigned char* message, size_t size, void* self);

    Scheduler& scheduler_;
    const RtMidiSystem system_;
    // Tried once: a machine without a sequencer does not get one while the program runs.
    bool openTried_ = false;
    const RtMidiApiTable* api_ = nullptr;
    Input probe_;
    std::map<QString, Input> open_;
    QStringList lastPorts_;
    Scheduler::Handle pollTimer_;
    // The queued calls from RtMidi's thread land here, on the UI thread; gone with the service, and
    // so are the calls still queued.
    std::unique_ptr<QObject> uiThread_ = std::make_unique<QObject>();
};
