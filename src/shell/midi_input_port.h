#pragma once

#include "base/observable.h"
#include "base/pending.h"
#include "settings/app_settings.h"

#include <QString>

#include <functional>
#include <optional>

// The application's one MIDI keyboard input as the window and the sheets use it; handed on like the
// engine. It notifies when its mode changes and when a device is connected or lost.
class MidiInputPort : public Observable {
public:
    virtual MidiInputMode mode() const = 0;
    // A MIDI device is connected now.
    virtual bool hasConnectedDevice() const = 0;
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

    // Filled and cleared by the active sheet: a key in step time; a key pressed and released while
    // recording, with the beat it happened on.
    std::function<void(int key)> onStepNote;
    std::function<void(double beat, int key)> onRecordNoteOn;
    std::function<void(double beat, int key)> onRecordNoteOff;
};
