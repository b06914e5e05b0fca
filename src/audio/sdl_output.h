#pragma once

#include "audio/native_output.h"

#include <QObject>

#include <memory>

// The native output on an SDL2 audio device (the system's default output; SDL's "dummy" driver
// where there is no sound card): SDL's thread pulls the mix of every playing stream, through the
// global reverb, as 32-bit float stereo.
class SdlNativeOutput : public NativeOutput {
public:
    SdlNativeOutput();
    ~SdlNativeOutput() override;
    SdlNativeOutput(const SdlNativeOutput&) = delete;
    SdlNativeOutput& operator=(const SdlNativeOutput&) = delete;

    std::optional<QString> init(int bufferFrames) override;
    void shutdown() override;
    StreamId createStream(double bufferingSec, std::function<void(double)> onWaiting) override;
    bool addData(StreamId stream, const std::int16_t* samples, int count) override;
    void endData(StreamId stream) override;
    std::optional<double> timeConsumed(StreamId stream) const override;
    void disposeStream(StreamId stream) override;
    HandleId play(StreamId stream, bool paused, float volume) override;
    void setPaused(HandleId handle, bool paused) override;
    void setVolume(HandleId handle, float volume) override;
    double position(HandleId handle) const override;
    bool valid(HandleId handle) const override;
    void stop(HandleId handle) override;
    GroupId createVoiceGroup() override;
    void addToGroup(GroupId group, HandleId handle) override;
    void unpauseGroup(GroupId group) override;
    void destroyGroup(GroupId group) override;
    void setReverb(bool active, double roomSize, double damp, double wet) override;

    // Output frames the device has asked for since init, and samples of streams mixed into them:
    // what has been handed to the device (read by the benchmarks).
    std::int64_t framesPulled() const;
    std::int64_t streamSamplesMixed() const;

private:
    struct Mixer;
    std::unique_ptr<Mixer> mixer_;
    // Carries the waiting reports from the device's thread to the UI thread.
    QObject uiThread_;
};
