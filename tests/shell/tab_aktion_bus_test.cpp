#include "shell/tab_aktion_bus.h"

#include <gtest/gtest.h>

#include <memory>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace tab_aktion_bus_test {

TEST(TabAktionBus, TwoCloseRequestsBeforeTheAnswerShareIt)
{
    TabAktionBus bus;
    int notified = 0;
    QObject::connect(&bus, &Observable::changed, [&] { ++notified; });
    const Pending<bool> first = bus.schliessenAnfragen(true);
    const Pending<bool> second = bus.schliessenAnfragen(false);
    EXPECT_TRUE(first.sameAs(second));
    EXPECT_EQ(notified, 1);
    EXPECT_TRUE(bus.wegenBeenden()); // the second call's flag is ignored
    EXPECT_EQ(bus.aktion(), TabAktion::schliessen);

    bus.schliessenAntworten(true);
    EXPECT_EQ(first.value(), true);
    EXPECT_EQ(bus.aktion(), std::nullopt);
    EXPECT_FALSE(bus.pendingClose().has_value());
    EXPECT_EQ(notified, 1);

    // Answered: the next question is a new one.
    const Pending<bool> third = bus.schliessenAnfragen();
    EXPECT_FALSE(third.sameAs(first));
    EXPECT_FALSE(third.isComplete());
    EXPECT_FALSE(bus.wegenBeenden());
    EXPECT_EQ(notified, 2);
}

TEST(TabAktionBus, CopyRequestsShareTheirAnswerToo)
{
    TabAktionBus bus;
    const auto first = bus.kopieAnfragen();
    const auto second = bus.kopieAnfragen();
    EXPECT_TRUE(first.sameAs(second));
    Song song;
    song.title = QStringLiteral("Solar");
    bus.kopieAntworten(song);
    ASSERT_TRUE(first.value().has_value());
    ASSERT_TRUE(first.value()->has_value());
    EXPECT_EQ((*first.value())->title, QStringLiteral("Solar"));
    EXPECT_EQ(bus.aktion(), std::nullopt);
}

TEST(TabAktionBus, AnsweringOneKindLeavesTheOtherKindsAction)
{
    TabAktionBus bus;
    const Pending<bool> close = bus.schliessenAnfragen();
    const auto copy = bus.kopieAnfragen(); // the action is now kopie; the close answer stays open
    EXPECT_EQ(bus.aktion(), TabAktion::kopie);
    bus.schliessenAntworten(false);
    EXPECT_EQ(close.value(), false);
    EXPECT_EQ(bus.aktion(), TabAktion::kopie);
    EXPECT_FALSE(copy.isComplete());
}

TEST(TabAktionBus, DisposeAnswersOpenRequestsAndEveryLaterOne)
{
    auto bus = std::make_unique<TabAktionBus>();
    const Pending<bool> close = bus->schliessenAnfragen(true);
    const auto copy = bus->kopieAnfragen();
    bus->dispose();
    EXPECT_EQ(close.value(), false);
    ASSERT_TRUE(copy.isComplete());
    EXPECT_EQ(copy.value()->has_value(), false);

    int notified = 0;
    QObject::connect(bus.get(), &Observable::changed, [&] { ++notified; });
    EXPECT_EQ(bus->schliessenAnfragen().value(), false);
    EXPECT_EQ(bus->kopieAnfragen().value()->has_value(), false);
    EXPECT_EQ(notified, 0);

    // A bus that goes away without dispose answers as well.
    auto other = std::make_unique<TabAktionBus>();
    const Pending<bool> open = other->schliessenAnfragen();
    other.reset();
    EXPECT_EQ(open.value(), false);
}

TEST(TabAktionBus, ATakenCloseRequestStartsOneConfirmationThoughTheTabIsAskedAgain)
{
    TabAktionBus bus;
    int confirmations = 0;
    int copies = 0;
    QObject::connect(&bus, &Observable::changed, [&] {
        const auto aktion = bus.takeAction();
        if (aktion == TabAktion::schliessen) {
            ++confirmations; // the question to the user stays open
        } else if (aktion == TabAktion::kopie) {
            ++copies;
            bus.kopieAntworten(Song{});
        }
    });
    const Pending<bool> close = bus.schliessenAnfragen();
    EXPECT_TRUE(bus.kopieAnfragen().isComplete()); // a duplicate asked while the question is open
    bus.schliessenAnfragen();
    EXPECT_EQ(confirmations, 1);
    EXPECT_EQ(copies, 1);
    bus.schliessenAntworten(true);
    EXPECT_EQ(close.value(), true);
}

}  // namespace tab_aktion_bus_test
