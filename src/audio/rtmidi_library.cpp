#include "audio/rtmidi_library.h"

// The name the build found RtMidi under (its soname), set in CMakeLists.txt.
#ifndef VARNEL_RTMIDI_LIBRARY
#error "the build names the library to open (VARNEL_RTMIDI_LIBRARY)"
#endif

const RtMidiApiTable* rtMidiApi(QString* error)
{
    static const auto opened = openRuntimeApi<RtMidiApiTable>(
        QStringLiteral(VARNEL_RTMIDI_LIBRARY), [](RuntimeLibrary& library, RtMidiApiTable& api) {
            bool ok = true;
            VARNEL_RTMIDI_FUNCTIONS(VARNEL_RUNTIME_RESOLVE)
            return ok;
        });
    return opened.get(error);
}
