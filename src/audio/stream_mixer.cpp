/*
 * Mixes queued mono PCM into stereo float blocks. Callers create a stream, append samples to it
 * and play it through a handle; the device's thread calls mix, which takes samples from each
 * stream, adds the reverb and limits the sum. One mutex guards streams, handles, groups and
 * reverb, so a change takes effect between two blocks, never within one. Two atomic counters can
 * be read without it. Creating and playing need init first, and shutdown drops all streams,
 * handles and groups.
 */
#include "audio/stream_mixer.h"

#include "audio/freeverb.h"
#include "audio/loudness.h"

#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace {

// The rate for turning frames into seconds; samples are mixed one per output frame, without
// resampling.
constexpr int kMixerRate = 44100;
// Played samples are dropped from the front of a stream's queue in pieces of this size.
constexpr size_t kCompactAfter = 1 << 16;

}  // namespace

struct StreamMixer::State {
    // data holds the samples not yet dropped, and read is the index of the next one to play.
    // consumed counts from the stream's start and is untouched when played samples are dropped, so
    // times are taken from it. A new stream starts out waiting, so its first fill is not reported
    // through onWaiting.
    struct Stream {
        std::vector<std::int16_t> data;
        size_t read = 0;
        std::int64_t consumed = 0;
        bool ended = false;
        bool waiting = true;
        double bufferingFrames = 0.0;
        std::function<void(double)> onWaiting;
    };
    // finished is not cleared again; the entry stays until stop or shutdown removes it. The play
    // position belongs to the stream, not the handle.
    struct Handle {
        StreamId stream = 0;
        bool paused = false;
        float volume = 1.0f;
        bool finished = false;
    };

    mutable std::mutex lock;
    bool running = false;
    std::map<StreamId, Stream> streams;
    std::map<HandleId, Handle> handles;
    std::map<GroupId, std::set<HandleId>> groups;
    // Streams, handles and groups draw from one counter. It starts at 1 because 0 is the answer
    // for a failed call, and init does not set it back, so an old id does not name a new object.
    std::uint32_t nextId = 1;
    Freeverb reverb;
    bool reverbActive = false;
    std::vector<float> mono;
    std::atomic<std::int64_t> pulled{0};
    std::atomic<std::int64_t> mixed{0};
    QObject* uiThread = nullptr;

    void mix(float* out, int frames)
    {
        // Handles add to the buffer, so it must start as silence; with nothing to play it stays
        // that way.
        std::fill(out, out + 2 * frames, 0.0f);
        std::lock_guard guard(lock);
        for (auto& [id, h] : handles) {
            if (h.paused || h.finished)
                continue;
            auto it = streams.find(h.stream);
            if (it == streams.end()) {
                h.finished = true;
                continue;
            }
            Stream& s = it->second;
            for (int i = 0; i < frames; ++i) {
                const size_t available = s.data.size() - s.read;
                if (s.waiting) {
                    // Holds back until enough is queued: a buffering time of 0.5 s asks for 22050
                    // samples. An ended stream gets no more data, so its rest plays even if
                    // shorter than that.
                    if (s.ended || double(available) >= s.bufferingFrames)
                        s.waiting = false;
                    else
                        continue;
                }
                // Out of samples: after endData this is the end of playback, otherwise the stream
                // goes back to waiting.
                if (available == 0) {
                    if (s.ended) {
                        h.finished = true;
                        break;
                    }
                    s.waiting = true;
                    if (s.onWaiting && uiThread) {
                        const double at = double(s.consumed) / kMixerRate;
                        // Queued rather than called: the callback may use the mixer again, which
                        // would deadlock on the lock held here. The lambda owns a copy, so
                        // disposing of the stream does not take it away.
                        QMetaObject::invokeMethod(uiThread, [cb = s.onWaiting, at] { cb(at); }, Qt::QueuedConnection);
                    }
                    continue;
                }
                // Maps 16 bits to -1 up to just under 1: a sample of 16384 at volume 0.5 adds 0.25
                // to both channels.
                const float sample = float(s.data[s.read++]) / 32768.0f * h.volume;
                ++s.consumed;
                mixed.fetch_add(1, std::memory_order_relaxed);
                out[2 * i] += sample;
                out[2 * i + 1] += sample;
            }
            // Erasing moves all the samples behind, so it is put off until 65536 have been played,
            // about 1.5 s.
            if (s.read >= kCompactAfter) {
                s.data.erase(s.data.begin(), s.data.begin() + std::ptrdiff_t(s.read));
                s.read = 0;
            }
        }
        // Runs on the whole mix and before the limiter, so that the reverb's share is limited too.
        if (reverbActive)
            reverb.process(out, frames);
        // The song, its clicks and a preview may sound together: bent, never clipped.
        for (int i = 0; i < 2 * frames; ++i)
            out[i] = softLimit(out[i]);
        pulled += frames;
    }
};

StreamMixer::StreamMixer() : s_(std::make_unique<State>())
{
    // A queued call runs on the thread its context object belongs to, here the one that constructs
    // the mixer; that has to be the UI thread.
    s_->uiThread = &uiThread_;
}

// Defined here because State is incomplete in the header, and unique_ptr needs the full type to
// delete it.
StreamMixer::~StreamMixer() = default;

// Starts the counters afresh and allows streams, handles and groups; the buffer size plays no part
// in mixing.
std::optional<QString> StreamMixer::init(int)
{
    std::lock_guard guard(s_->lock);
    s_->running = true;
    s_->pulled = 0;
    s_->mixed = 0;
    return std::nullopt;
}

void StreamMixer::shutdown()
{
    std::lock_guard guard(s_->lock);
    s_->running = false;
    s_->streams.clear();
    s_->handles.clear();
    s_->groups.clear();
    s_->reverb.reset();
}

void StreamMixer::mix(float* stereo, int frames)
{
    s_->mix(stereo, frames);
}

NativeOutput::StreamId StreamMixer::createStream(double bufferingSec, std::function<void(double)> onWaiting)
{
    std::lock_guard guard(s_->lock);
    if (!s_->running)
        return 0;
    const StreamId id = s_->nextId++;
    State::Stream& s = s_->streams[id];
    // A negative buffering time counts as none.
    s.bufferingFrames = std::max(0.0, bufferingSec) * kMixerRate;
    s.onWaiting = std::move(onWaiting);
    return id;
}

bool StreamMixer::addData(StreamId stream, const std::int16_t* samples, int count)
{
    std::lock_guard guard(s_->lock);
    auto it = s_->streams.find(stream);
    if (it == s_->streams.end() || it->second.ended)
        return false;
    // An empty or negative count adds nothing, but still returns true while the stream takes data.
    if (count > 0)
        it->second.data.insert(it->second.data.end(), samples, samples + count);
    return true;
}

void StreamMixer::endData(StreamId stream)
{
    std::lock_guard guard(s_->lock);
    if (auto it = s_->streams.find(stream); it != s_->streams.end())
        it->second.ended = true;
}

// None for an unknown stream, so that it can be told from one that has not started, which gives 0.
std::optional<double> StreamMixer::timeConsumed(StreamId stream) const
{
    std::lock_guard guard(s_->lock);
    auto it = s_->streams.find(stream);
    if (it == s_->streams.end())
        return std::nullopt;
    return double(it->second.consumed) / kMixerRate;
}

void StreamMixer::disposeStream(StreamId stream)
{
    std::lock_guard guard(s_->lock);
    s_->streams.erase(stream);
    // The handles stay known but finished, so valid turns false at once, without waiting for the
    // next mix.
    for (auto& [id, h] : s_->handles)
        if (h.stream == stream)
            h.finished = true;
}

NativeOutput::HandleId StreamMixer::play(StreamId stream, bool paused, float volume)
{
    std::lock_guard guard(s_->lock);
    if (!s_->running || !s_->streams.count(stream))
        return 0;
    const HandleId id = s_->nextId++;
    s_->handles[id] = State::Handle{stream, paused, volume, false};
    return id;
}

void StreamMixer::setPaused(HandleId handle, bool paused)
{
    std::lock_guard guard(s_->lock);
    if (auto it = s_->handles.find(handle); it != s_->handles.end())
        it->second.paused = paused;
}

void StreamMixer::setVolume(HandleId handle, float volume)
{
    std::lock_guard guard(s_->lock);
    if (auto it = s_->handles.find(handle); it != s_->handles.end())
        it->second.volume = volume;
}

// The stream's time, so it stands still during a pause or a wait, and is 0 once the stream is
// gone.
double StreamMixer::position(HandleId handle) const
{
    std::lock_guard guard(s_->lock);
    auto h = s_->handles.find(handle);
    if (h == s_->handles.end())
        return 0.0;
    auto s = s_->streams.find(h->second.stream);
    return s == s_->streams.end() ? 0.0 : double(s->second.consumed) / kMixerRate;
}

bool StreamMixer::valid(HandleId handle) const
{
    std::lock_guard guard(s_->lock);
    auto it = s_->handles.find(handle);
    return it != s_->handles.end() && !it->second.finished;
}

void StreamMixer::stop(HandleId handle)
{
    std::lock_guard guard(s_->lock);
    s_->handles.erase(handle);
    // Groups hold ids only; the id is taken out of each so that none keeps a removed handle.
    for (auto& [id, members] : s_->groups)
        members.erase(handle);
}

NativeOutput::GroupId StreamMixer::createVoiceGroup()
{
    std::lock_guard guard(s_->lock);
    if (!s_->running)
        return 0;
    const GroupId id = s_->nextId++;
    // The subscript alone creates the empty group.
    s_->groups[id];
    return id;
}

void StreamMixer::addToGroup(GroupId group, HandleId handle)
{
    std::lock_guard guard(s_->lock);
    if (auto it = s_->groups.find(group); it != s_->groups.end() && s_->handles.count(handle))
        it->second.insert(handle);
}

void StreamMixer::unpauseGroup(GroupId group)
{
    // One lock over all members: the mixer sees them start in the same callback.
    std::lock_guard guard(s_->lock);
    auto it = s_->groups.find(group);
    if (it == s_->groups.end())
        return;
    for (HandleId h : it->second)
        if (auto hit = s_->handles.find(h); hit != s_->handles.end())
            hit->second.paused = false;
}

// Only the grouping goes; its handles play on or stay paused as they were.
void StreamMixer::destroyGroup(GroupId group)
{
    std::lock_guard guard(s_->lock);
    s_->groups.erase(group);
}

void StreamMixer::setReverb(bool active, double roomSize, double damp, double wet)
{
    std::lock_guard guard(s_->lock);
    // Clears what is left from the last use when switching on. A call while already active only
    // changes the settings and does not cut the sound.
    if (active && !s_->reverbActive)
        s_->reverb.reset();
    s_->reverbActive = active;
    s_->reverb.set(roomSize, damp, wet);
}

// An atomic read without the lock, so the caller does not wait for a block being mixed.
std::int64_t StreamMixer::framesPulled() const
{
    return s_->pulled.load();
}

std::int64_t StreamMixer::streamSamplesMixed() const
{
    return s_->mixed.load();
}
