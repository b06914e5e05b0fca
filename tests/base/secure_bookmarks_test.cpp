#include "base/secure_bookmarks.h"

#include <gtest/gtest.h>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace secure_bookmarks_test {

TEST(SecureBookmarksTest, GivesNoneAndStopsQuietly)
{
    EXPECT_FALSE(QvSecureBookmarks::startAccessDir("bookmark").has_value());
    QvSecureBookmarks::stop("/tmp");
}

}  // namespace secure_bookmarks_test
