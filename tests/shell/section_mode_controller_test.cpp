#include "shell/section_mode_controller.h"

#include <gtest/gtest.h>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace section_mode_controller_test {

TEST(SectionModeController, PlacesTrimmedLabelsAndIgnoresBlankOnes)
{
    SectionModeController c;
    int notified = 0;
    QObject::connect(&c, &Observable::changed, [&] { ++notified; });

    c.activate(QStringLiteral("   "));
    EXPECT_EQ(c.state(), SectionModeState::idle);
    EXPECT_EQ(notified, 0);

    c.activate(QStringLiteral("  Chorus \n"));
    EXPECT_EQ(c.state(), SectionModeState::placing);
    EXPECT_EQ(c.label(), QStringLiteral("Chorus"));
    EXPECT_EQ(notified, 1);

    // Another label while placing replaces it and notifies again; a blank one keeps it.
    c.activate(QStringLiteral("Verse"));
    c.activate(QString());
    EXPECT_EQ(c.label(), QStringLiteral("Verse"));
    EXPECT_EQ(notified, 2);

    c.complete();
    EXPECT_EQ(c.state(), SectionModeState::idle);
    EXPECT_EQ(c.label(), std::nullopt);
    c.complete();
    EXPECT_EQ(notified, 3);
}

}  // namespace section_mode_controller_test
