#include "shell/text_tool_controller.h"

#include <gtest/gtest.h>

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
