#include "audio/audio_libraries.h"

// The names the build found the libraries under (their sonames), set in CMakeLists.txt.
#if !defined(VARNEL_FLUIDSYNTH_LIBRARY) || !defined(VARNEL_SDL2_LIBRARY)
#error "the build names the libraries to open (VARNEL_FLUIDSYNTH_LIBRARY, VARNEL_SDL2_LIBRARY)"
#endif

const FluidSynthApi* fluidSynthApi(QString* error)
{
    static const auto opened =
        openRuntimeApi<FluidSynthApi>(QStringLiteral(VARNEL_FLUIDSYNTH_LIBRARY), [](RuntimeLibrary& library, FluidSynthApi& api) {
            bool ok = true;
            VARNEL_FLUIDSYNTH_FUNCTIONS(VARNEL_RUNTIME_RESOLVE)
            return ok;
        });
    return opened.get(error);
}

const SdlAudioApi* sdlAudioApi(QString* error)
{
    static const auto opened =
        openRuntimeApi<SdlAudioApi>(QStringLiteral(VARNEL_SDL2_LIBRARY), [](RuntimeLibrary& library, SdlAudioApi& api) {
            bool ok = true;
            VARNEL_SDL_AUDIO_FUNCTIONS(VARNEL_RUNTIME_RESOLVE)
            return ok;
        });
    return opened.get(error);
}
