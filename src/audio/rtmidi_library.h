#pragma once

#include "base/runtime_library.h"

#include <QString>

#include <rtmidi_c.h>

// RtMidi through its C functions, opened when the MIDI service first asks for the sequencer: with the
// ALSA and JACK libraries it pulls in, it was mapped at every start for a keyboard few users plug in.
#define VARNEL_RTMIDI_FUNCTIONS(X)                                                                            \
    X(rtmidi_in_create) X(rtmidi_in_free) X(rtmidi_get_port_count) X(rtmidi_get_port_name) X(rtmidi_open_port) \
    X(rtmidi_close_port) X(rtmidi_in_set_callback) X(rtmidi_in_ignore_types)

// Not "RtMidiApi": RtMidi's C header names its enum of back ends so.
struct RtMidiApiTable {
    VARNEL_RTMIDI_FUNCTIONS(VARNEL_RUNTIME_FUNCTION)
};

// RtMidi's functions, opened on the first call; null when it cannot be opened, and then `error`
// (when given) says why.
const RtMidiApiTable* rtMidiApi(QString* error = nullptr);
