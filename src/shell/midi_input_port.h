#pragma once

#include "audio/midi_input.h"
#include "base/observable.h"
#include "base/pending.h"
#include "settings/app_settings.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

// The application's one MIDI keyboard input as the window, the sheets and the settings use it;
// handed on like the engine. It notifies when its mode, its device list or its connection changes
// (a device connected or lost).
class MidiInputPort : public Observable {
public:
    virtual MidiInputMode mode() const = 0;
    // A MIDI device is connected now.
    bool hasConnectedDevice() const { return connectedId().has_value(); }
    virtual void setMode(MidiInputMode mode) = 0;
    // Into record mode, remembering the mode it came from, or back to that mode.
    virtual void toggleRecordArm() = 0;
    // Leaves record mode for the mode remembered before it.
    virtual void disarmRecord() = 0;
    // With a remembered device and nothing connected, connects that device (by id, else by name).
    virtual Pending<Done> connectRemembered(const std::optional<QString>& deviceId,
                                            const std::optional<QString>& deviceName) = 0;
    // Disconnects and releases the input.
    virtual void dispose() = 0;

    // The device list as last read, in the order the system gives it.
    virtual const std::vector<MidiDeviceInfo>& devices() const = 0;
    // The connected device; none while nothing is connected.
    virtual std::optional<QString> connectedId() const = 0;
    // The last explicit connect failed.
    virtual bool connectFailed() const = 0;
    // Reads the device list again; a connected device that is gone is dropped.
    virtual Pending<Done> refresh() = 0;
    // Connects the device, first disconnecting another one (named apart from QObject::connect).
    virtual Pending<Done> connectDevice(const QString& deviceId) = 0;
    virtual Pending<Done> disconnectDevice() = 0;

    // The name of the listed device with the connected id; none when there is none.
    std::optional<QString> connectedName() const
    {
        const std::optional<QString> id = connectedId();
        if (!id)
            return std::nullopt;
        for (const MidiDeviceInfo& d : devices()) {
            if (d.id == *id)
                return d.name;
        }
        return std::nullopt;
    }

    // Filled and cleared by the active sheet: a key in step time; a key pressed and released while
    // recording, with the beat it happened on.
    std::function<void(int key)> onStepNote;
    std::function<void(double beat, int key)> onRecordNoteOn;
    std::function<void(double beat, int key)> onRecordNoteOff;
};
