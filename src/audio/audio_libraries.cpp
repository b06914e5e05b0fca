#include "audio/audio_libraries.h"

// The names the build found the libraries under (their sonames), set in CMakeLists.txt.
#if !defined(VARNEL_FLUIDSYNTH_LIBRARY) || !defined(VARNEL_SDL2_LIBRARY)
#error "the build names the libraries to open (VARNEL_FLUIDSYNTH_LIBRARY, VARNEL_SDL2_LIBRARY)"
#endif

VARNEL_DEFINE_RUNTIME_API(fluidSynthApi, FluidSynthApi, VARNEL_FLUIDSYNTH_LIBRARY, VARNEL_FLUIDSYNTH_FUNCTIONS)

VARNEL_DEFINE_RUNTIME_API(sdlAudioApi, SdlAudioApi, VARNEL_SDL2_LIBRARY, VARNEL_SDL_AUDIO_FUNCTIONS)
