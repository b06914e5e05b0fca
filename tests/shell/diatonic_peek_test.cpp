#include "shell/diatonic_peek.h"

#include <gtest/gtest.h>

TEST(DiatonicPeekScope, WithoutAScopeThePeekIsOff)
{
    EXPECT_FALSE(DiatonicPeekScope().of());
    DiatonicPeek peek;
    const DiatonicPeekScope scope(peek);
    QObject context;
    int rebuilt = 0;
    scope.watch(&context, [&] { ++rebuilt; });
    peek.set(true);
    peek.set(true);
    EXPECT_TRUE(scope.of());
    EXPECT_EQ(rebuilt, 1);
}
