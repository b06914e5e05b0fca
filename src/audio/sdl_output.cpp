/*
 * Opens the default audio device through SDL and feeds it from the stream mixer. init starts SDL's
 * audio part, then the mixer, then the device, whose thread calls callback for each buffer;
 * shutdown undoes this in reverse. device_ and subsystem_ record how far init came, so shutdown
 * can follow a partial start or be called twice.
 */
#include "audio/sdl_output.h"

#include "audio/audio_libraries.h"

#include <algorithm>

std::optional<QString> initSdlAudio()
{
    QString missing;
    const SdlAudioApi* sdl = sdlAudioApi(&missing);
    if (!sdl)
        return missing;
    // Must precede SDL_InitSubSystem, since SDL installs its signal handlers while starting.
    sdl->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (sdl->SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return QString::fromUtf8(sdl->SDL_GetError());
    return std::nullopt;
}

const SdlAudioApi& startedSdlAudio()
{
    // Only asked for once initSdlAudio succeeded, which opened the library.
    return *sdlAudioApi();
}

SdlNativeOutput::~SdlNativeOutput()
{
    // Has to happen here: the base class destroys the state that the callback still mixes from.
    shutdown();
}

void SdlNativeOutput::callback(void* user, std::uint8_t* stream, int bytes)
{
    // A stereo frame is two 4-byte floats, so 4096 bytes are 512 frames.
    static_cast<SdlNativeOutput*>(user)->mix(reinterpret_cast<float*>(stream), bytes / int(2 * sizeof(float)));
}

std::optional<QString> SdlNativeOutput::init(int bufferFrames)
{
    shutdown();
    if (const auto error = initSdlAudio())
        return QStringLiteral("SDL-Audio nicht verfügbar: %1").arg(*error);
    // Set only after a successful start, so that each SDL_QuitSubSystem matches one
    // SDL_InitSubSystem.
    subsystem_ = true;
    StreamMixer::init(bufferFrames);
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    // The clamp also keeps the value within 16 bits: 100000 becomes 8192 instead of wrapping.
    want.samples = Uint16(std::clamp(bufferFrames, 64, 8192));
    want.callback = &SdlNativeOutput::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // With no changes allowed (the last 0), SDL converts for the hardware itself, and the callback
    // can rely on 44100 Hz float stereo.
    const SDL_AudioDeviceID device = startedSdlAudio().SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        // Copied before shutdown, whose SDL calls may replace the error text.
        const QString error = QString::fromUtf8(startedSdlAudio().SDL_GetError());
        shutdown();
        return QStringLiteral("Audiogerät nicht geöffnet: %1").arg(error);
    }
    device_ = device;
    // SDL opens a device paused; the callbacks start from here.
    startedSdlAudio().SDL_PauseAudioDevice(device, 0);
    return std::nullopt;
}

void SdlNativeOutput::shutdown()
{
    if (device_ != 0) {
        // Closing waits for a running callback, so nothing mixes once it returns.
        startedSdlAudio().SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (subsystem_) {
        startedSdlAudio().SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
    }
    StreamMixer::shutdown();
}
