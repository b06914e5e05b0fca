#include "base/secure_bookmarks.h"

#include <gtest/gtest.h>

TEST(SecureBookmarksTest, GivesNoneAndStopsQuietly)
{
    EXPECT_FALSE(QvSecureBookmarks::startAccessDir("bookmark").has_value());
    QvSecureBookmarks::stop("/tmp");
}
