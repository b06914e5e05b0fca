#pragma once

#include "audio/stream_mixer.h"

#include <cstdint>
#include <optional>

#include <QString>

// Starts SDL's audio part; none on success, else SDL's error. SDL would otherwise take SIGINT and
// SIGTERM for its own quit event, which nothing here reads, and the program would no longer end on them.
std::optional<QString> initSdlAudio();

struct SdlAudioApi;
// SDL's functions, once initSdlAudio has succeeded.
const SdlAudioApi& startedSdlAudio();

// The native output on an SDL2 audio device (the system's default output; SDL's "dummy" driver
// where there is no sound card): SDL's thread pulls the mixer's 32-bit float stereo.
class SdlNativeOutput : public StreamMixer {
public:
    SdlNativeOutput() = default;
    ~SdlNativeOutput() override;

    std::optional<QString> init(int bufferFrames) override;
    void shutdown() override;

private:
    static void callback(void* user, std::uint8_t* stream, int bytes);
    std::uint32_t device_ = 0;
    bool subsystem_ = false;
};
