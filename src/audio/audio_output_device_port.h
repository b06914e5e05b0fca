#pragma once

#include "base/pending.h"
#include "base/value.h"

#include <QString>

#include <optional>

struct AudioOutputInfo {
    QString name;
    bool bluetooth = false;
    std::optional<QString> uid;

    friend bool operator==(const AudioOutputInfo&, const AudioOutputInfo&) = default;
};

// The key the latency compensation is stored under: the device's uid, else its name; empty when no
// device is known.
inline QString audioOutputKey(const std::optional<AudioOutputInfo>& device)
{
    if (!device)
        return {};
    if (device->uid && !device->uid->isEmpty())
        return *device->uid;
    return device->name;
}

// The host's report of the current audio output device and its changes.
class AudioOutputDevicePort {
public:
    virtual ~AudioOutputDevicePort() = default;

    // The current device; none until the host has reported one.
    virtual const Value<std::optional<AudioOutputInfo>>& device() const = 0;
    QString deviceKey() const { return audioOutputKey(device().get()); }
    // Starts listening to the host and asks for the current device.
    virtual Pending<Done> start() = 0;
};
