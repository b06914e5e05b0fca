#include "shell/bar_mutation_bus.h"

#include <gtest/gtest.h>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace bar_mutation_bus_test {

TEST(BarMutationBus, TheSameIntentNotifiesAgainAndIsTakenOnce)
{
    BarMutationBus bus;
    int inserted = 0;
    int notified = 0;
    QObject::connect(&bus, &Observable::changed, [&] {
        ++notified;
        if (bus.take() == BarMutationIntent::insertBarAfter)
            ++inserted;
    });
    bus.request(BarMutationIntent::insertBarAfter);
    bus.request(BarMutationIntent::insertBarAfter);
    EXPECT_EQ(notified, 2);
    EXPECT_EQ(inserted, 2);
    EXPECT_EQ(bus.intent(), std::nullopt);
}

TEST(BarMutationBus, TheNamedIntentsFollowTheFifteenSelectionIntents)
{
    // Other parts of the program count on this order (the no-chord intent is the fifteenth).
    EXPECT_EQ(static_cast<int>(BarMutationIntent::noChord), 14);
    EXPECT_EQ(static_cast<int>(BarMutationIntent::insertBarBefore), 15);
    EXPECT_EQ(static_cast<int>(BarMutationIntent::startTaktZurueck), 20);
    EXPECT_EQ(static_cast<int>(BarMutationIntent::openArrangementCheck), 24);
}

}  // namespace bar_mutation_bus_test
