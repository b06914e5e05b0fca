#pragma once

#include "audio/audio_output_device_port.h"
#include "base/scheduler.h"

#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

// The host side of the audio-output channel: it answers "current" with a map of "name", "uid" and
// "bluetooth" for the device sound goes to, and reports "changed" with the same map.
class AudioOutputHost {
public:
    virtual ~AudioOutputHost() = default;
    // False when this host has no such channel: the device then stays unknown.
    virtual bool implemented() const { return true; }
    // Answers once: the value, or a platform error's text.
    virtual void current(std::function<void(const QVariant&)> answer, std::function<void(const QString&)> failed) = 0;
    // Installed by the channel: the host calls it with the new device's map.
    std::function<void(const QVariant&)> changed;
};

enum class AudioOutputHinweis { keiner, ausgleichAktiv, bluetoothOhneAusgleich };

// Which hint a change of device deserves: none without a device or when the key stayed; the
// active compensation when one is stored; the Bluetooth warning for a Bluetooth device without one.
AudioOutputHinweis hinweisBeimWechsel(const std::optional<AudioOutputInfo>& previous,
                                      const std::optional<AudioOutputInfo>& current, int latencyMs);

// The watch of the current output device through the host's channel.
class AudioOutputDeviceChannel : public AudioOutputDevicePort {
public:
    explicit AudioOutputDeviceChannel(AudioOutputHost* host);
    ~AudioOutputDeviceChannel() override;

    const Value<std::optional<AudioOutputInfo>>& device() const override { return device_; }
    Pending<Done> start() override;

    // A map gives a device (missing or non-text entries empty; Bluetooth only for the boolean true).
    static std::optional<AudioOutputInfo> parse(const QVariant& value);

private:
    AudioOutputHost* host_;
    Value<std::optional<AudioOutputInfo>> device_{std::nullopt};
    int changes_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The host on this platform: SDL's default output device, looked at again every few seconds, since
// the desktop reports no change of its own here. A name that says Bluetooth marks the device as one.
class SdlAudioOutputHost : public AudioOutputHost {
public:
    explicit SdlAudioOutputHost(Scheduler& scheduler);
    ~SdlAudioOutputHost() override;
    void current(std::function<void(const QVariant&)> answer, std::function<void(const QString&)> failed) override;

    // The device now, as the host's map; an invalid value when none can be named.
    static QVariant query();

private:
    Scheduler& scheduler_;
    Scheduler::Handle poll_;
    QVariant last_;
    bool subsystem_ = false;
};
