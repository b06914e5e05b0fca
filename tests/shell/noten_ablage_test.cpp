#include "shell/noten_ablage.h"

#include <gtest/gtest.h>

#include <memory>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace noten_ablage_test {

namespace {

ChordBar chord(const char* text)
{
    ChordBar c;
    c.chord = QString::fromUtf8(text);
    c.lengthBeats = 4;
    return c;
}

} // namespace

TEST(NotenAblage, HoldsEitherBarsOrChordsNeverBoth)
{
    NotenAblage ablage;
    int notified = 0;
    QObject::connect(&ablage, &Observable::changed, [&] { ++notified; });
    EXPECT_FALSE(ablage.hatInhalt());

    const BarPtr bar = std::make_shared<const Bar>();
    ablage.takteMerken({bar, bar});
    EXPECT_TRUE(ablage.hatInhalt());
    ASSERT_EQ(ablage.takte().size(), 2u);
    EXPECT_EQ(ablage.takte()[0].get(), bar.get()); // the very bar that was copied

    ablage.akkordeMerken({chord("Dm7"), chord("G7")});
    EXPECT_TRUE(ablage.takte().empty());
    ASSERT_EQ(ablage.akkorde().size(), 2u);
    EXPECT_EQ(ablage.akkorde()[1].chord, QStringLiteral("G7"));

    ablage.takteMerken({bar});
    EXPECT_TRUE(ablage.akkorde().empty());
    EXPECT_EQ(ablage.takte().size(), 1u);

    // Copying nothing empties the clipboard.
    ablage.akkordeMerken({});
    EXPECT_FALSE(ablage.hatInhalt());
    EXPECT_EQ(notified, 4);
}

}  // namespace noten_ablage_test
