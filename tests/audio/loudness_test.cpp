#include "audio/loudness.h"

#include <gtest/gtest.h>

namespace loudness_test {

TEST(SoftLimit, LeavesTheSignalAloneUpToTheKneeAndNeverReachesFullScale)
{
    // Up to -6 dBFS, both ways: unchanged.
    for (const float x : {0.0f, 0.25f, -0.3f, 0.5f, -0.5f})
        EXPECT_EQ(softLimit(x), x) << x;
    // Above it: lower than the input, still rising, below full scale up to 12 dB over it.
    float before = 0.5f;
    for (const float x : {0.51f, 0.7f, 1.0f, 2.0f, 4.0f}) {
        const float y = softLimit(x);
        EXPECT_LT(y, x) << x;
        EXPECT_GE(y, before) << x;
        EXPECT_LT(y * 32767.0f, 32767.0f) << x;
        EXPECT_EQ(softLimit(-x), -y) << x;
        before = y;
    }
    EXPECT_LE(softLimit(1000.0f), 1.0f);
    // Just above the knee the bend is gentle: -3 dBFS in comes out within half a decibel.
    EXPECT_GT(softLimit(0.708f), 0.67f);
}

}  // namespace loudness_test
