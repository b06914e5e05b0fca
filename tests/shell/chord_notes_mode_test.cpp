#include "shell/chord_notes_mode.h"

#include <gtest/gtest.h>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace chord_notes_mode_test {

TEST(ChordNotesMode, ToggleFlipsNotifiesAndGivesTheNewValue)
{
    ChordNotesMode mode;
    int notified = 0;
    QObject::connect(&mode, &Observable::changed, [&] { ++notified; });
    EXPECT_TRUE(mode.toggle());
    EXPECT_FALSE(mode.toggle());
    EXPECT_EQ(notified, 2);
    mode.set(false);
    EXPECT_EQ(notified, 2);
}

TEST(ChordNotesModeScope, WithoutAScopeTheModeIsOffAndThereIsNoNotifier)
{
    const ChordNotesModeScope none;
    EXPECT_FALSE(none.of());
    EXPECT_EQ(none.notifierOf(), nullptr);

    ChordNotesMode mode;
    const ChordNotesModeScope scope(mode);
    QObject context;
    int rebuilt = 0;
    scope.watch(&context, [&] { ++rebuilt; });
    scope.notifierOf()->toggle();
    EXPECT_TRUE(scope.of());
    EXPECT_EQ(rebuilt, 1);
}

}  // namespace chord_notes_mode_test
