#pragma once

#include "audio/midi_input.h"
#include "shell/midi_input_port.h"

#include <memory>
#include <optional>
#include <set>
#include <vector>

class AudioEnginePort;

// The application's one MIDI keyboard input. It lists and connects devices through its MidiInput,
// follows devices plugged in or out, and routes every key by its mode: every mode but off sounds the
// key on the engine's audition channel; step time hands note-ons to the sheet, record hands the sheet
// note-ons once the count-in is over and note-offs while the engine plays.
//
// A key that sounds is released whatever happens next: its note-off goes to the engine in every mode,
// off included, and switching to off, losing the device or disposing releases every key still held,
// so no audition note rings on. A device that goes (unplugged, disconnected, another one chosen)
// ends the keys it held in a take as well, where it went. The device last chosen or remembered from
// the settings is taken again when the system lists it again; choosing none forgets it.
class MidiInputController : public MidiInputPort {
public:
    MidiInputController(AudioEnginePort& engine, std::unique_ptr<MidiInput> input);
    ~MidiInputController() override;
    MidiInputController(const MidiInputController&) = delete;
    MidiInputController& operator=(const MidiInputController&) = delete;

    MidiInputMode mode() const override { return mode_; }
    void setMode(MidiInputMode mode) override;
    void toggleRecordArm() override;
    void disarmRecord() override;
    Pending<Done> connectRemembered(const std::optional<QString>& deviceId,
                                    const std::optional<QString>& deviceName) override;
    void dispose() override;

    const std::vector<MidiDeviceInfo>& devices() const override { return devices_; }
    std::optional<QString> connectedId() const override { return connectedId_; }
    bool connectFailed() const override { return connectFailed_; }
    Pending<Done> refresh() override;
    Pending<Done> connectDevice(const QString& deviceId) override;
    Pending<Done> disconnectDevice() override;

    MidiInputMode modeBeforeRecord() const { return modeBeforeRecord_; }
    // The keys sounding on the audition channel now, ascending.
    const std::set<int>& heldKeys() const { return held_; }

    // One key event from the input.
    void handleNote(const MidiNoteEvent& event);

private:
    // endInTake: the keys' note-offs reach a take that records now.
    void releaseHeldKeys(bool endInTake);
    // Reads the list; a connected device that is gone is dropped, and its keys released.
    void readDevices();
    // The system's list changed: read again, and the remembered device connected when it is there.
    void devicesChanged();
    // The listed device that stands for the remembered one: by its id, else by its name when exactly
    // one device has it.
    std::optional<QString> rememberedTarget() const;

    AudioEnginePort& engine_;
    std::unique_ptr<MidiInput> input_;
    std::vector<MidiDeviceInfo> devices_;
    std::optional<QString> connectedId_;
    std::optional<MidiDeviceInfo> remembered_;
    MidiInputMode mode_ = MidiInputMode::audition;
    MidiInputMode modeBeforeRecord_ = MidiInputMode::audition;
    bool connectFailed_ = false;
    bool disposed_ = false;
    std::set<int> held_;
};
