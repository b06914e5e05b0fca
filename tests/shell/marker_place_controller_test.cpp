/*
 * Drives a marker placement controller directly and counts its changed signals, to pin down which
 * calls observers hear of and which state and kind they find afterwards.
 */
#include "shell/marker_place_controller.h"

#include <gtest/gtest.h>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace marker_place_controller_test {

TEST(MarkerPlaceController, ActivatingTheKindAlreadyPlacedDoesNotNotify)
{
    MarkerPlaceController c;
    int notified = 0;
    QObject::connect(&c, &Observable::changed, [&] { ++notified; });

    c.deactivate();
    EXPECT_EQ(notified, 0);
    c.activate(MarkerKind::segno);
    c.activate(MarkerKind::segno);
    EXPECT_EQ(notified, 1);
    // Going from one kind to another while placing is a single change: the count rises from 1 to
    // 2, not by two as an off and an on would give.
    c.activate(MarkerKind::wdhEnd);
    EXPECT_EQ(c.state(), MarkerPlaceState::placing);
    EXPECT_EQ(c.kind(), MarkerKind::wdhEnd);
    EXPECT_EQ(notified, 2);
    c.deactivate();
    EXPECT_EQ(c.state(), MarkerPlaceState::idle);
    EXPECT_EQ(c.kind(), std::nullopt);
    c.deactivate();
    EXPECT_EQ(notified, 3);
    // After deactivating, the same kind starts placing again.
    c.activate(MarkerKind::wdhEnd);
    EXPECT_EQ(notified, 4);
}

TEST(MarkerPlaceController, TheUnfocusSuppressionIsTakenOnceAndNothingHereNotifies)
{
    MarkerPlaceController c;
    int notified = 0;
    QObject::connect(&c, &Observable::changed, [&] { ++notified; });
    EXPECT_FALSE(c.takeSuppressBackgroundUnfocus());
    // Two requests do not add up: the first take below answers true and uses them both up, the
    // second answers false.
    c.suppressBackgroundUnfocusOnce();
    c.suppressBackgroundUnfocusOnce();
    EXPECT_TRUE(c.takeSuppressBackgroundUnfocus());
    EXPECT_FALSE(c.takeSuppressBackgroundUnfocus());

    c.setLastRepeatKind(MarkerKind::wdhStart);
    EXPECT_EQ(c.lastRepeatKind(), MarkerKind::wdhStart);
    EXPECT_EQ(notified, 0);
}

}  // namespace marker_place_controller_test
