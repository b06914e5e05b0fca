#include "audio/rtmidi_library.h"

#include <gtest/gtest.h>

namespace rtmidi_library_test {

// RtMidi is opened by the name the build found; a wrong name or a function missing in the installed
// version leaves the program without MIDI input, with the reason in the error.
TEST(RtMidiLibrary, OpensWithEveryFunctionTheProgramCalls)
{
    QString error;
    EXPECT_NE(rtMidiApi(&error), nullptr) << error.toStdString();
}

}  // namespace rtmidi_library_test
