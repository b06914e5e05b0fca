#include "sheet/paint/compass_marks.h"

#include "base/fake_scheduler.h"

#include <gtest/gtest.h>

#include <chrono>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace compass_marks_test {

namespace {

using std::chrono::milliseconds;

NoteNameFlash flash(int serial, const QString& name = QStringLiteral("F\u266F"))
{
    return NoteNameFlash{2, 1.5, name, serial};
}

TEST(NoteNameFlashLook, ShowsThreeSecondsThenFadesOverHalfASecond)
{
    FakeScheduler clock;
    int changes = 0;
    NoteNameFlashLook look(clock, [&changes] { ++changes; });
    EXPECT_FALSE(look.shown());
    EXPECT_EQ(look.opacity(), 0.0);

    look.follow(flash(1));
    ASSERT_TRUE(look.shown());
    EXPECT_EQ(look.shown()->name, QStringLiteral("F\u266F"));
    EXPECT_EQ(look.opacity(), 1.0);
    clock.advance(milliseconds(2999));
    EXPECT_EQ(look.opacity(), 1.0);
    EXPECT_EQ(changes, 0);
    clock.advance(milliseconds(1 + 250));
    EXPECT_NEAR(look.opacity(), 0.5, 0.04);
    EXPECT_GT(changes, 0) << "every step of the fade repaints";
    clock.advance(milliseconds(300));  // the fade ends at the first tick past 3.5 s
    EXPECT_FALSE(look.shown());
    EXPECT_EQ(look.opacity(), 0.0);
}

TEST(NoteNameFlashLook, ANewSerialStartsAgainAndTheSameOneChangesNothing)
{
    FakeScheduler clock;
    NoteNameFlashLook look(clock, [] {});
    look.follow(flash(1));
    clock.advance(milliseconds(3200));
    ASSERT_LT(look.opacity(), 1.0);
    look.follow(flash(1));
    EXPECT_LT(look.opacity(), 1.0) << "the same flash again: it fades on";
    look.follow(flash(2, QStringLiteral("G")));
    EXPECT_EQ(look.opacity(), 1.0);
    EXPECT_EQ(look.shown()->name, QStringLiteral("G"));
    clock.advance(milliseconds(2999));
    EXPECT_EQ(look.opacity(), 1.0) << "three full seconds from the new flash";
    look.follow(std::nullopt);
    EXPECT_TRUE(look.shown()) << "the page never clears a flash; it fades";
}

TEST(CompassGlyph, IsCentredOnThePointer)
{
    EXPECT_EQ(compassGlyphRect(QPointF(100, 50)), QRectF(86.5, 36.5, 27, 27));
}

}  // namespace

}  // namespace compass_marks_test
