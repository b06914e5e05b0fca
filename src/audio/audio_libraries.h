#pragma once

#include "base/runtime_library.h"

#include <QString>

#include <SDL.h>
#include <fluidsynth.h>

// The synthesizer (FluidSynth) and the audio output (SDL2) are opened when they are first needed
// instead of being linked: with what they pull in they are some forty shared libraries, which the
// dynamic loader would otherwise map and relocate before the program's window could show. Sound
// starts only after the first frame, so nothing waits for them then.
//
// The functions the program calls, each one a member of the same name. The libraries stay open for
// the life of the program.

#define VARNEL_FLUIDSYNTH_FUNCTIONS(X)                                                                        \
    X(fluid_set_log_function)                                                                                  \
    X(new_fluid_settings) X(delete_fluid_settings) X(fluid_settings_setint) X(fluid_settings_setnum)           \
    X(new_fluid_synth) X(delete_fluid_synth) X(fluid_synth_sfload) X(fluid_synth_get_sfont_by_id)              \
    X(fluid_synth_add_sfont) X(fluid_synth_remove_sfont)                                                       \
    X(fluid_sfont_iteration_start) X(fluid_sfont_iteration_next) X(fluid_preset_get_banknum)                   \
    X(fluid_preset_get_num) X(fluid_synth_program_select) X(fluid_synth_noteon) X(fluid_synth_noteoff)         \
    X(fluid_synth_all_notes_off) X(fluid_synth_all_sounds_off) X(fluid_synth_write_float)

#define VARNEL_SDL_AUDIO_FUNCTIONS(X)                                                                          \
    X(SDL_SetHint) X(SDL_InitSubSystem) X(SDL_QuitSubSystem) X(SDL_GetError) X(SDL_free)                       \
    X(SDL_OpenAudioDevice) X(SDL_PauseAudioDevice) X(SDL_CloseAudioDevice) X(SDL_GetDefaultAudioInfo)

struct FluidSynthApi {
    VARNEL_FLUIDSYNTH_FUNCTIONS(VARNEL_RUNTIME_FUNCTION)
};

struct SdlAudioApi {
    VARNEL_SDL_AUDIO_FUNCTIONS(VARNEL_RUNTIME_FUNCTION)
};

// The library's functions, opened on the first call (from any thread); null when the library or one
// of the functions cannot be found, and then `error` (when given) says which.
const FluidSynthApi* fluidSynthApi(QString* error = nullptr);
const SdlAudioApi* sdlAudioApi(QString* error = nullptr);
