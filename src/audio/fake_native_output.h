/*
 * Simulates an audio output in memory: streams collect samples, handles point to streams by id,
 * groups hold sets of handles, and all of it lives in one state object that the test and the
 * output both reach. A successful init() has to come before createStream() gives a usable id;
 * addData() then fills the stream, play() puts a handle on it, and consume() moves the position
 * that timeConsumed(), position() and valid() read back. The position belongs to the stream, so
 * handles on the same stream share it.
 */
#pragma once

#include "audio/native_output.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <vector>

// A native output for tests: nothing plays until the test consumes frames by hand; every call is
// kept for the test to read. The shared state outlives the engine that owns the output.
struct FakeOutputState {
    struct Stream {
        std::vector<std::int16_t> data;
        std::size_t consumed = 0;
        bool ended = false;
        double buffering = 0.0;
        bool disposed = false;
        std::optional<std::size_t> heldAtStart;  // frames of data when a handle first played it
    };
    struct Handle {
        NativeOutput::StreamId stream = 0;
        bool paused = false;
        float volume = 1.0f;
        bool stopped = false;
    };
    bool failInit = false;
    bool refuseData = false;
    int inits = 0;
    int shutdowns = 0;
    int lastBufferFrames = 0;
    bool running = false;
    std::map<NativeOutput::StreamId, Stream> streams;
    std::map<NativeOutput::HandleId, Handle> handles;
    std::map<NativeOutput::GroupId, std::set<NativeOutput::HandleId>> groups;
    std::vector<std::pair<bool, double>> reverbs;  // active, room size of every reverb call
    // One counter serves streams, handles and groups, so no id is used for two of them. It starts
    // at 1 because createStream() returns 0 for a refusal.
    std::uint32_t nextId = 1;

    // Plays `frames` of every unpaused handle's stream.
    void consume(std::size_t frames)
    {
        for (auto& [id, h] : handles) {
            if (h.paused || h.stopped)
                continue;
            auto it = streams.find(h.stream);
            if (it == streams.end())
                continue;
            // The position stops at the end of the data: with 1000 samples held and 900 consumed,
            // asking for 441 more leaves it at 1000. Samples added later are consumed from there
            // on.
            it->second.consumed = std::min(it->second.data.size(), it->second.consumed + frames);
        }
    }
    // Called after the paused flag has been written, by play(), setPaused() and unpauseGroup().
    // Only the first unpaused call for a stream records its size; pausing and resuming later
    // leaves that value alone.
    void started(const Handle& h)
    {
        if (h.paused)
            return;
        Stream& s = streams[h.stream];
        if (!s.heldAtStart)
            s.heldAtStart = s.data.size();
    }
    int livingStreams() const
    {
        // Disposed streams stay in the map with their data for the test to read, so the living
        // ones are counted by flag and not by the map's size.
        return int(std::count_if(streams.begin(), streams.end(), [](const auto& s) { return !s.second.disposed; }));
    }
};

class FakeNativeOutput : public NativeOutput {
public:
    // Only a reference is kept, so the state must outlive this object.
    explicit FakeNativeOutput(FakeOutputState& state) : s_(state) {}

    std::optional<QString> init(int bufferFrames) override
    {
        // Counted before the failure check, so failed attempts show up in the count too.
        ++s_.inits;
        s_.lastBufferFrames = bufferFrames;
        if (s_.failInit)
            return QStringLiteral("no device");
        s_.running = true;
        return std::nullopt;
    }
    void shutdown() override
    {
        ++s_.shutdowns;
        s_.running = false;
    }
    StreamId createStream(double bufferingSec, std::function<void(double)>) override
    {
        // Refuses before a successful init() and again after shutdown().
        if (!s_.running)
            return 0;
        const StreamId id = s_.nextId++;
        s_.streams[id].buffering = bufferingSec;
        return id;
    }
    bool addData(StreamId stream, const std::int16_t* samples, int count) override
    {
        auto it = s_.streams.find(stream);
        // A block is taken whole or not at all: 32768 samples pass, 32769 are refused and leave
        // the stream unchanged.
        if (s_.refuseData || it == s_.streams.end() || it->second.disposed || count > 32768)
            return false;
        it->second.data.insert(it->second.data.end(), samples, samples + count);
        return true;
    }
    void endData(StreamId stream) override { s_.streams[stream].ended = true; }
    std::optional<double> timeConsumed(StreamId stream) const override
    {
        auto it = s_.streams.find(stream);
        if (it == s_.streams.end() || it->second.disposed)
            return std::nullopt;
        // One stored sample counts as one frame at 44,100 Hz, so 22050 consumed samples read as
        // 0.5 seconds.
        return double(it->second.consumed) / 44100.0;
    }
    void disposeStream(StreamId stream) override { s_.streams[stream].disposed = true; }
    HandleId play(StreamId stream, bool paused, float volume) override
    {
        const HandleId id = s_.nextId++;
        s_.handles[id] = FakeOutputState::Handle{stream, paused, volume, false};
        s_.started(s_.handles[id]);
        return id;
    }
    void setPaused(HandleId handle, bool paused) override
    {
        s_.handles[handle].paused = paused;
        s_.started(s_.handles[handle]);
    }
    void setVolume(HandleId handle, float volume) override { s_.handles[handle].volume = volume; }
    double position(HandleId handle) const override
    {
        auto h = s_.handles.find(handle);
        // An unknown handle and a disposed stream both read as 0.0; a stopped handle still reports
        // its stream's position.
        return h == s_.handles.end() ? 0.0 : timeConsumed(h->second.stream).value_or(0.0);
    }
    bool valid(HandleId handle) const override
    {
        auto h = s_.handles.find(handle);
        if (h == s_.handles.end() || h->second.stopped)
            return false;
        auto st = s_.streams.find(h->second.stream);
        // A stream that has run dry stays valid until endData() was called, since more data may
        // follow. Once ended, it turns invalid when the last sample is consumed.
        return st != s_.streams.end() && !st->second.disposed &&
               !(st->second.ended && st->second.consumed >= st->second.data.size());
    }
    void stop(HandleId handle) override { s_.handles[handle].stopped = true; }
    GroupId createVoiceGroup() override
    {
        const GroupId id = s_.nextId++;
        // The lookup itself inserts an empty set, so the group exists before its first handle is
        // added.
        s_.groups[id];
        return id;
    }
    void addToGroup(GroupId group, HandleId handle) override { s_.groups[group].insert(handle); }
    void unpauseGroup(GroupId group) override
    {
        for (HandleId h : s_.groups[group]) {
            s_.handles[h].paused = false;
            s_.started(s_.handles[h]);
        }
    }
    void destroyGroup(GroupId group) override { s_.groups.erase(group); }
    void setReverb(bool active, double roomSize, double, double) override { s_.reverbs.push_back({active, roomSize}); }

private:
    FakeOutputState& s_;
};
