#include "audio/sdl_output.h"

#include <gtest/gtest.h>

#include <csignal>

namespace sdl_output_test {

// SDL left to itself turns SIGINT and SIGTERM into a quit event of its own; the program never reads
// it, so a terminated program would keep running.
TEST(SdlOutput, StartingTheAudioLeavesTheTerminationSignalsToTheSystem)
{
    ASSERT_EQ(initSdlAudio(), std::nullopt);
    for (const int signal : {SIGINT, SIGTERM}) {
        struct sigaction current {};
        ASSERT_EQ(sigaction(signal, nullptr, &current), 0);
        EXPECT_EQ(current.sa_handler, SIG_DFL) << "signal " << signal;
    }
}

}  // namespace sdl_output_test
