#include "model/path_join.h"

#include <gtest/gtest.h>

#include "support/qstring_printer.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace path_join_test {

TEST(PathJoinTest, JoinsParts)
{
    struct Case {
        QStringList parts;
        QString expected;
    };
    const Case cases[] = {
        {{}, ""},
        {{"", ""}, ""},
        {{"/home/u"}, "/home/u"},
        {{"/home/u", "Documents", "x.vrn"}, "/home/u/Documents/x.vrn"},
        {{"/home/u/", "/Documents"}, "/home/u/Documents"},
        {{"C:\\Users\\u\\", "\\\\Presets"}, "C:\\Users\\u\\Presets"},
        {{"", "a", "", "b"}, "a/b"},
        {{"a", "//"}, "a/"},
        {{"/", "etc"}, "/etc"},
        {{"a", "b/", "c"}, "a/b/c"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pathJoin(c.parts), c.expected) << c.parts.join('|').toStdString();
    }
}

}  // namespace path_join_test
