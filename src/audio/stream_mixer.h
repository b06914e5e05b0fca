#pragma once

#include "audio/native_output.h"

#include <QObject>

#include <memory>

// The native output's mixer without a device: buffer streams of 16-bit mono PCM, play handles with
// pause and volume, voice groups and the global reverb, mixed into 32-bit float stereo by mix(),
// which a device's thread calls (SdlNativeOutput) and tests call by hand. A stream that runs dry
// waits until it holds its buffering time again, and reports the wait on the UI thread.
class StreamMixer : public NativeOutput {
public:
    StreamMixer();
    ~StreamMixer() override;
    StreamMixer(const StreamMixer&) = delete;
    StreamMixer& operator=(const StreamMixer&) = delete;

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

    // Mixes `frames` frames of every playing handle into interleaved stereo, clipped to ±1.
    void mix(float* stereo, int frames);
    // Output frames mixed since init, and stream samples mixed into them: what the device was handed.
    std::int64_t framesPulled() const;
    std::int64_t streamSamplesMixed() const;

private:
    struct State;
    std::unique_ptr<State> s_;
    // Carries the waiting reports from the device's thread to the UI thread.
    QObject uiThread_;
};
