#include "shell/cut_mode_controller.h"

#include <gtest/gtest.h>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace cut_mode_controller_test {

TEST(CutModeController, NotifiesOnlyWhenItSwitches)
{
    CutModeController c;
    int notified = 0;
    QObject::connect(&c, &Observable::changed, [&] { ++notified; });
    c.deactivate();
    c.setActive(true);
    c.setActive(true);
    EXPECT_TRUE(c.active());
    c.deactivate();
    c.deactivate();
    EXPECT_FALSE(c.active());
    EXPECT_EQ(notified, 2);
}

}  // namespace cut_mode_controller_test
