#include "shell/text_tool_controller.h"

#include <gtest/gtest.h>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace text_tool_controller_test {

TEST(TextToolController, NotifiesOnlyWhenItSwitches)
{
    TextToolController c;
    int notified = 0;
    QObject::connect(&c, &Observable::changed, [&] { ++notified; });
    c.cancel();
    c.activate();
    c.activate();
    EXPECT_TRUE(c.active());
    c.cancel();
    c.cancel();
    EXPECT_FALSE(c.active());
    EXPECT_EQ(notified, 2);
}

}  // namespace text_tool_controller_test
