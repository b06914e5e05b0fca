#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// The native audio output: buffer streams of 16-bit mono PCM at 44,100 Hz that a player mixes on
// its own thread, play handles, voice groups that start several handles on the same frame, and one
// global reverb. Every call comes from the UI thread; none throws. Ids of 0 mean failure.
class NativeOutput {
public:
    using StreamId = std::uint32_t;
    using HandleId = std::uint32_t;
    using GroupId = std::uint32_t;

    virtual ~NativeOutput() = default;

    // None when it runs; else why not.
    virtual std::optional<QString> init(int bufferFrames) = 0;
    virtual void shutdown() = 0;

    // `bufferingSec`: how much data must be queued before a waiting player goes on. `onWaiting`
    // (may be empty) is called on the UI thread with the stream time each time the player runs dry.
    virtual StreamId createStream(double bufferingSec, std::function<void(double)> onWaiting) = 0;
    // False when the stream is gone.
    virtual bool addData(StreamId stream, const std::int16_t* samples, int count) = 0;
    // After this the stream ends once its data is played.
    virtual void endData(StreamId stream) = 0;
    // Seconds of the stream played so far; none when the stream is gone.
    virtual std::optional<double> timeConsumed(StreamId stream) const = 0;
    virtual void disposeStream(StreamId stream) = 0;

    virtual HandleId play(StreamId stream, bool paused, float volume) = 0;
    virtual void setPaused(HandleId handle, bool paused) = 0;
    virtual void setVolume(HandleId handle, float volume) = 0;
    virtual double position(HandleId handle) const = 0;
    // False once stopped, or once its ended stream has played out.
    virtual bool valid(HandleId handle) const = 0;
    virtual void stop(HandleId handle) = 0;

    virtual GroupId createVoiceGroup() = 0;
    virtual void addToGroup(GroupId group, HandleId handle) = 0;
    // Unpauses every handle of the group on the same output frame.
    virtual void unpauseGroup(GroupId group) = 0;
    virtual void destroyGroup(GroupId group) = 0;

    // The global reverb over the mix; room size, damp and wet level 0 … 1.
    virtual void setReverb(bool active, double roomSize, double damp, double wet) = 0;
};
