/*
 * Checks how the print variant is switched and remembered, and what a scope reports with and
 * without a controller behind it. The first test plays a script on a single controller, so a row
 * depends on those before it. The second compares an empty scope with a bound one.
 */
#include "shell/print_mode_controller.h"

#include <gtest/gtest.h>

#include <functional>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace print_mode_controller_test {

TEST(PrintModeController, ToggleReturnsToTheLastVariantOtherThanOff)
{
    using V = PrintModeVariant;
    struct Step {
        const char* name;
        std::function<void(PrintModeController&)> act;
        V variant;
        // The variant that a toggle from off returns to. Choosing off does not overwrite it: after
        // formal and off it is still formal, so the next toggle gives formal.
        V last;
        // Running total of signals; setting formal while it is already formal leaves it at 5.
        int notifiedAfter;
    };
    const Step steps[] = {
        {"toggle from the start", [](auto& c) { c.toggle(); }, V::handwritten, V::handwritten, 1},
        {"toggle off", [](auto& c) { c.toggle(); }, V::off, V::handwritten, 2},
        {"formal", [](auto& c) { c.setVariant(V::formal); }, V::formal, V::formal, 3},
        {"toggle off", [](auto& c) { c.toggle(); }, V::off, V::formal, 4},
        {"toggle back to formal", [](auto& c) { c.toggle(); }, V::formal, V::formal, 5},
        {"formal again", [](auto& c) { c.setVariant(V::formal); }, V::formal, V::formal, 5},
        {"off keeps the last", [](auto& c) { c.setVariant(V::off); }, V::off, V::formal, 6},
        {"off again", [](auto& c) { c.setVariant(V::off); }, V::off, V::formal, 6},
        {"toggle to the last", [](auto& c) { c.toggle(); }, V::formal, V::formal, 7},
        {"handwritten", [](auto& c) { c.setVariant(V::handwritten); }, V::handwritten, V::handwritten, 8},
    };
    PrintModeController c;
    int notified = 0;
    QObject::connect(&c, &Observable::changed, [&] { ++notified; });
    for (const auto& s : steps) {
        s.act(c);
        EXPECT_EQ(c.variant(), s.variant) << s.name;
        EXPECT_EQ(c.lastVariant(), s.last) << s.name;
        EXPECT_EQ(notified, s.notifiedAfter) << s.name;
    }
}

TEST(PrintModeScope, ReadsOffWithoutAControllerAndFollowsOne)
{
    const PrintModeScope none;
    EXPECT_FALSE(none.of());
    EXPECT_EQ(none.variantOf(), PrintModeVariant::off);
    QObject context;
    // Without a controller there is nothing to connect to, so the result of watch converts to
    // false.
    EXPECT_FALSE(static_cast<bool>(none.watch(&context, [] {})));

    PrintModeController c;
    const PrintModeScope scope(c);
    int rebuilt = 0;
    scope.watch(&context, [&] { ++rebuilt; });
    EXPECT_FALSE(scope.isActive());
    c.setVariant(PrintModeVariant::formal);
    EXPECT_TRUE(scope.of());
    EXPECT_EQ(scope.variantOf(), PrintModeVariant::formal);
    c.setVariant(PrintModeVariant::formal);
    // The callback came for the change from off to formal; setting formal a second time signals
    // nothing.
    EXPECT_EQ(rebuilt, 1);
}

}  // namespace print_mode_controller_test
