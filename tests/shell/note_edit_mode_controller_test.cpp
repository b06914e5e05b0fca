/*
 * Takes one controller through a fixed script of calls and checks the on/off state and the running
 * count of change signals after every step. The rows share that controller, so their order
 * matters: a row's expectations rest on the rows before it.
 */
#include "shell/note_edit_mode_controller.h"

#include <gtest/gtest.h>

#include <functional>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace note_edit_mode_controller_test {

TEST(NoteEditModeController, ActivateAndCancelNotifyOnChangeToggleAlways)
{
    struct Step {
        const char* name;
        std::function<void(NoteEditModeController&)> act;
        bool active;
        // Signals since the start of the script, not for this step alone: the second activate
        // leaves the count at 1, the toggle after it makes it 2.
        int notifiedAfter;
    };
    const Step steps[] = {
        {"cancel while off", [](auto& c) { c.cancel(); }, false, 0},
        {"activate", [](auto& c) { c.activate(); }, true, 1},
        {"activate while on", [](auto& c) { c.activate(); }, true, 1},
        {"toggle off", [](auto& c) { c.toggle(); }, false, 2},
        {"toggle on", [](auto& c) { c.toggle(); }, true, 3},
        {"cancel", [](auto& c) { c.cancel(); }, false, 4},
        {"cancel again", [](auto& c) { c.cancel(); }, false, 4},
    };
    NoteEditModeController c;
    int notified = 0;
    QObject::connect(&c, &Observable::changed, [&] { ++notified; });
    for (const auto& s : steps) {
        s.act(c);
        EXPECT_EQ(c.active(), s.active) << s.name;
        EXPECT_EQ(notified, s.notifiedAfter) << s.name;
    }
}

}  // namespace note_edit_mode_controller_test
