#include "audio/sdl_output.h"

#include "audio/freeverb.h"

#include <QMetaObject>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace {

constexpr int kOutputRate = 44100;
// Played samples are dropped from the front of a stream's queue in pieces of this size.
constexpr size_t kCompactAfter = 1 << 16;

}  // namespace

struct SdlNativeOutput::Mixer {
    struct Stream {
        std::vector<std::int16_t> data;
        size_t read = 0;
        std::int64_t consumed = 0;
        bool ended = false;
        bool waiting = true;
        double bufferingFrames = 0.0;
        std::function<void(double)> onWaiting;
    };
    struct Handle {
        StreamId stream = 0;
        bool paused = false;
        float volume = 1.0f;
        bool finished = false;
    };

    mutable std::mutex lock;
    SDL_AudioDeviceID device = 0;
    bool subsystem = false;
    std::map<StreamId, Stream> streams;
    std::map<HandleId, Handle> handles;
    std::map<GroupId, std::set<HandleId>> groups;
    std::uint32_t nextId = 1;
    Freeverb reverb;
    bool reverbActive = false;
    std::vector<float> mono;
    std::atomic<std::int64_t> pulled{0};
    std::atomic<std::int64_t> mixed{0};
    QObject* uiThread = nullptr;

    void mix(float* out, int frames)
    {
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
                    if (s.ended || double(available) >= s.bufferingFrames)
                        s.waiting = false;
                    else
                        continue;
                }
                if (available == 0) {
                    if (s.ended) {
                        h.finished = true;
                        break;
                    }
                    s.waiting = true;
                    if (s.onWaiting && uiThread) {
                        const double at = double(s.consumed) / kOutputRate;
                        QMetaObject::invokeMethod(uiThread, [cb = s.onWaiting, at] { cb(at); }, Qt::QueuedConnection);
                    }
                    continue;
                }
                const float sample = float(s.data[s.read++]) / 32768.0f * h.volume;
                ++s.consumed;
                mixed.fetch_add(1, std::memory_order_relaxed);
                out[2 * i] += sample;
                out[2 * i + 1] += sample;
            }
            if (s.read >= kCompactAfter) {
                s.data.erase(s.data.begin(), s.data.begin() + std::ptrdiff_t(s.read));
                s.read = 0;
            }
        }
        if (reverbActive)
            reverb.process(out, frames);
        for (int i = 0; i < 2 * frames; ++i)
            out[i] = std::clamp(out[i], -1.0f, 1.0f);
        pulled += frames;
    }

    static void callback(void* user, Uint8* stream, int bytes)
    {
        auto* self = static_cast<Mixer*>(user);
        self->mix(reinterpret_cast<float*>(stream), bytes / int(2 * sizeof(float)));
    }
};

SdlNativeOutput::SdlNativeOutput() : mixer_(std::make_unique<Mixer>())
{
    mixer_->uiThread = &uiThread_;
}

SdlNativeOutput::~SdlNativeOutput()
{
    shutdown();
}

std::optional<QString> SdlNativeOutput::init(int bufferFrames)
{
    shutdown();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return QStringLiteral("SDL-Audio nicht verfügbar: %1").arg(QString::fromUtf8(SDL_GetError()));
    mixer_->subsystem = true;
    SDL_AudioSpec want{};
    want.freq = kOutputRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = Uint16(std::clamp(bufferFrames, 64, 8192));
    want.callback = &Mixer::callback;
    want.userdata = mixer_.get();
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        const QString error = QString::fromUtf8(SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        mixer_->subsystem = false;
        return QStringLiteral("Audiogerät nicht geöffnet: %1").arg(error);
    }
    mixer_->device = device;
    mixer_->pulled = 0;
    SDL_PauseAudioDevice(device, 0);
    return std::nullopt;
}

void SdlNativeOutput::shutdown()
{
    if (mixer_->device != 0) {
        // Closing waits for a running callback, so nothing mixes once it returns.
        SDL_CloseAudioDevice(mixer_->device);
        mixer_->device = 0;
    }
    if (mixer_->subsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        mixer_->subsystem = false;
    }
    std::lock_guard guard(mixer_->lock);
    mixer_->streams.clear();
    mixer_->handles.clear();
    mixer_->groups.clear();
    mixer_->reverb.reset();
}

NativeOutput::StreamId SdlNativeOutput::createStream(double bufferingSec, std::function<void(double)> onWaiting)
{
    std::lock_guard guard(mixer_->lock);
    if (mixer_->device == 0)
        return 0;
    const StreamId id = mixer_->nextId++;
    Mixer::Stream& s = mixer_->streams[id];
    s.bufferingFrames = std::max(0.0, bufferingSec) * kOutputRate;
    s.onWaiting = std::move(onWaiting);
    return id;
}

bool SdlNativeOutput::addData(StreamId stream, const std::int16_t* samples, int count)
{
    std::lock_guard guard(mixer_->lock);
    auto it = mixer_->streams.find(stream);
    if (it == mixer_->streams.end() || it->second.ended)
        return false;
    if (count > 0)
        it->second.data.insert(it->second.data.end(), samples, samples + count);
    return true;
}

void SdlNativeOutput::endData(StreamId stream)
{
    std::lock_guard guard(mixer_->lock);
    if (auto it = mixer_->streams.find(stream); it != mixer_->streams.end())
        it->second.ended = true;
}

std::optional<double> SdlNativeOutput::timeConsumed(StreamId stream) const
{
    std::lock_guard guard(mixer_->lock);
    auto it = mixer_->streams.find(stream);
    if (it == mixer_->streams.end())
        return std::nullopt;
    return double(it->second.consumed) / kOutputRate;
}

void SdlNativeOutput::disposeStream(StreamId stream)
{
    std::lock_guard guard(mixer_->lock);
    mixer_->streams.erase(stream);
    for (auto& [id, h] : mixer_->handles)
        if (h.stream == stream)
            h.finished = true;
}

NativeOutput::HandleId SdlNativeOutput::play(StreamId stream, bool paused, float volume)
{
    std::lock_guard guard(mixer_->lock);
    if (mixer_->device == 0 || !mixer_->streams.count(stream))
        return 0;
    const HandleId id = mixer_->nextId++;
    mixer_->handles[id] = Mixer::Handle{stream, paused, volume, false};
    return id;
}

void SdlNativeOutput::setPaused(HandleId handle, bool paused)
{
    std::lock_guard guard(mixer_->lock);
    if (auto it = mixer_->handles.find(handle); it != mixer_->handles.end())
        it->second.paused = paused;
}

void SdlNativeOutput::setVolume(HandleId handle, float volume)
{
    std::lock_guard guard(mixer_->lock);
    if (auto it = mixer_->handles.find(handle); it != mixer_->handles.end())
        it->second.volume = volume;
}

double SdlNativeOutput::position(HandleId handle) const
{
    std::lock_guard guard(mixer_->lock);
    auto h = mixer_->handles.find(handle);
    if (h == mixer_->handles.end())
        return 0.0;
    auto s = mixer_->streams.find(h->second.stream);
    return s == mixer_->streams.end() ? 0.0 : double(s->second.consumed) / kOutputRate;
}

bool SdlNativeOutput::valid(HandleId handle) const
{
    std::lock_guard guard(mixer_->lock);
    auto it = mixer_->handles.find(handle);
    return it != mixer_->handles.end() && !it->second.finished;
}

void SdlNativeOutput::stop(HandleId handle)
{
    std::lock_guard guard(mixer_->lock);
    mixer_->handles.erase(handle);
    for (auto& [id, members] : mixer_->groups)
        members.erase(handle);
}

NativeOutput::GroupId SdlNativeOutput::createVoiceGroup()
{
    std::lock_guard guard(mixer_->lock);
    if (mixer_->device == 0)
        return 0;
    const GroupId id = mixer_->nextId++;
    mixer_->groups[id];
    return id;
}

void SdlNativeOutput::addToGroup(GroupId group, HandleId handle)
{
    std::lock_guard guard(mixer_->lock);
    if (auto it = mixer_->groups.find(group); it != mixer_->groups.end() && mixer_->handles.count(handle))
        it->second.insert(handle);
}

void SdlNativeOutput::unpauseGroup(GroupId group)
{
    // One lock over all members: the mixer sees them start in the same callback.
    std::lock_guard guard(mixer_->lock);
    auto it = mixer_->groups.find(group);
    if (it == mixer_->groups.end())
        return;
    for (HandleId h : it->second)
        if (auto hit = mixer_->handles.find(h); hit != mixer_->handles.end())
            hit->second.paused = false;
}

void SdlNativeOutput::destroyGroup(GroupId group)
{
    std::lock_guard guard(mixer_->lock);
    mixer_->groups.erase(group);
}

void SdlNativeOutput::setReverb(bool active, double roomSize, double damp, double wet)
{
    std::lock_guard guard(mixer_->lock);
    if (active && !mixer_->reverbActive)
        mixer_->reverb.reset();
    mixer_->reverbActive = active;
    mixer_->reverb.set(roomSize, damp, wet);
}

std::int64_t SdlNativeOutput::framesPulled() const
{
    return mixer_->pulled.load();
}

std::int64_t SdlNativeOutput::streamSamplesMixed() const
{
    return mixer_->mixed.load();
}
