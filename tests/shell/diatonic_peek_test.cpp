#include "shell/diatonic_peek.h"

#include <gtest/gtest.h>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace diatonic_peek_test {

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

}  // namespace diatonic_peek_test
