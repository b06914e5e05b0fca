#include "shell/cut_mode_controller.h"
#include "shell/help/help_mode.h"
#include "shell/note_edit_mode_controller.h"
#include "shell/on_off_mode.h"
#include "shell/text_tool_controller.h"

#include <gtest/gtest.h>

#include <functional>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace on_off_mode_test {

// Every mode runs the same script through its own type, so that a mode that came to switch in a
// way of its own would show here.
template <typename Mode>
class OnOffModes : public testing::Test {};

using Modes = testing::Types<OnOffMode, TextToolController, NoteEditModeController, CutModeController,
                             HelpController>;
TYPED_TEST_SUITE(OnOffModes, Modes);

TYPED_TEST(OnOffModes, SwitchingNotifiesOnlyOnChangeAndToggleAlways)
{
    using Mode = TypeParam;
    struct Step {
        const char* name;
        std::function<void(Mode&)> act;
        bool active;
        int notifiedAfter;
    };
    const Step steps[] = {
        {"cancel while off", [](Mode& m) { m.cancel(); }, false, 0},
        {"set off while off", [](Mode& m) { m.setActive(false); }, false, 0},
        {"activate", [](Mode& m) { m.activate(); }, true, 1},
        {"activate while on", [](Mode& m) { m.activate(); }, true, 1},
        {"set on while on", [](Mode& m) { m.setActive(true); }, true, 1},
        {"toggle off", [](Mode& m) { m.toggle(); }, false, 2},
        {"toggle on", [](Mode& m) { m.toggle(); }, true, 3},
        {"cancel", [](Mode& m) { m.cancel(); }, false, 4},
        {"cancel again", [](Mode& m) { m.cancel(); }, false, 4},
        {"set on", [](Mode& m) { m.setActive(true); }, true, 5},
        {"set off", [](Mode& m) { m.setActive(false); }, false, 6},
        {"set off again", [](Mode& m) { m.setActive(false); }, false, 6},
    };
    Mode mode;
    EXPECT_FALSE(mode.active()) << "a mode starts off";
    int notified = 0;
    QObject::connect(&mode, &Observable::changed, [&] { ++notified; });
    for (const Step& s : steps) {
        s.act(mode);
        EXPECT_EQ(mode.active(), s.active) << s.name;
        EXPECT_EQ(notified, s.notifiedAfter) << s.name;
    }
}

}  // namespace on_off_mode_test
