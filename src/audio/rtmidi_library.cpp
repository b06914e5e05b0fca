#include "audio/rtmidi_library.h"

// The name the build found RtMidi under (its soname), set in CMakeLists.txt.
#ifndef VARNEL_RTMIDI_LIBRARY
#error "the build names the library to open (VARNEL_RTMIDI_LIBRARY)"
#endif

VARNEL_DEFINE_RUNTIME_API(rtMidiApi, RtMidiApiTable, VARNEL_RTMIDI_LIBRARY, VARNEL_RTMIDI_FUNCTIONS)
