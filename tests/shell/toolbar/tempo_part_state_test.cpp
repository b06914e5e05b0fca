#include "shell/toolbar/tempo_part_state.h"

#include <gtest/gtest.h>

#include "support/qstring_printer.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace tempo_part_state_test {

namespace {

// Typed into the field while the part shows `bpm`, then Enter: what is requested and shown.
std::pair<std::optional<int>, QString> typed(const QString& text, int bpm = 120)
{
    MgTempoPartState s;
    s.startEdit(bpm);
    s.setText(text);
    const std::optional<int> reported = s.commit(bpm);
    EXPECT_FALSE(s.editing()) << text.toStdString();
    return {reported, s.text()};
}

} // namespace

TEST(TempoPart, TypedTempoIsClampedOrIgnored)
{
    struct Case {
        const char* text;
        std::optional<int> reported;
        const char* shown;
    };
    const Case cases[] = {
        {"85", 85, "85"},
        {" 90 ", 90, "90"},
        {"+90", 90, "90"},
        {"1000", 400, "400"},
        {"400", 400, "400"},
        {"401", 400, "400"},
        {"5", 20, "20"},
        {"20", 20, "20"},
        {"19", 20, "20"},
        {"-5", 20, "20"},
        // More digits than any integer holds: still a number, clamped like any other.
        {"99999999999999999999999", 400, "400"},
        {"-99999999999999999999999", 20, "20"},
        // The tempo shown already: nothing to request.
        {"120", std::nullopt, "120"},
        {"0120", std::nullopt, "120"},
        // No whole number: nothing requested, the tempo shows again.
        {"abc", std::nullopt, "120"},
        {"", std::nullopt, "120"},
        {"8.5", std::nullopt, "120"},
        {"1e3", std::nullopt, "120"},
        {"+", std::nullopt, "120"},
        {"12 0", std::nullopt, "120"},
        {"١٢٠", std::nullopt, "120"},  // digits of another script
    };
    for (const Case& c : cases) {
        const auto [reported, shown] = typed(QString::fromUtf8(c.text));
        EXPECT_EQ(reported, c.reported) << c.text;
        EXPECT_EQ(shown, QString::fromLatin1(c.shown)) << c.text;
    }
}

TEST(TempoPart, EscapeRestoresTheTempoAndReportsNothing)
{
    MgTempoPartState s;
    s.startEdit(120);
    EXPECT_TRUE(s.editing());
    EXPECT_EQ(s.text(), QStringLiteral("120"));
    s.setText(QStringLiteral("95"));
    s.cancel(120);
    EXPECT_FALSE(s.editing());
    EXPECT_EQ(s.text(), QStringLiteral("120"));
    // Commit after leaving does nothing.
    EXPECT_EQ(s.commit(120), std::nullopt);
}

TEST(TempoPart, ANewTempoShowsUnlessTheUserIsTyping)
{
    MgTempoPartState s;
    s.didUpdateWidget(140);
    EXPECT_EQ(s.text(), QStringLiteral("140"));
    s.startEdit(140);
    s.setText(QStringLiteral("9"));
    s.didUpdateWidget(100);
    EXPECT_EQ(s.text(), QStringLiteral("9"));
    // The typed text is measured against the tempo the part shows at the commit.
    EXPECT_EQ(s.commit(100), 20);
}

TEST(TempoPart, OneWheelNotchIsOneBpmWithinTheLimits)
{
    MgTempoPartState s;
    EXPECT_EQ(s.onPointerSignal(120, -120.0), 121) << "away from the user raises";
    EXPECT_EQ(s.onPointerSignal(120, -1.0), 121) << "whatever the size of the notch";
    EXPECT_EQ(s.onPointerSignal(120, 480.0), 119);
    EXPECT_EQ(s.onPointerSignal(20, 120.0), std::nullopt) << "at the lower limit";
    EXPECT_EQ(s.onPointerSignal(400, -120.0), std::nullopt) << "at the upper limit";
    EXPECT_EQ(s.onPointerSignal(21, 120.0), 20);
    EXPECT_EQ(s.onPointerSignal(120, 0.0), std::nullopt) << "a sideways scroll";
    s.startEdit(120);
    EXPECT_EQ(s.onPointerSignal(120, -120.0), std::nullopt) << "while typing";
}

TEST(TempoPart, PanRaisesOneBpmPerTwelvePixelsAndKeepsTheRest)
{
    MgTempoPartState s;
    s.onPanZoomStart();
    // Reverse swipe off: fingers up (negative) raise. 30 px: two steps, 6 px kept.
    EXPECT_EQ(s.onPanZoomUpdate(120, -30.0, false), 122);
    EXPECT_DOUBLE_EQ(s.panAccum(), -6.0);
    EXPECT_EQ(s.onPanZoomUpdate(122, -5.0, false), std::nullopt);
    EXPECT_EQ(s.onPanZoomUpdate(122, -1.0, false), 123) << "the kept 6 and 6 more make a step";
    EXPECT_DOUBLE_EQ(s.panAccum(), 0.0);
    // A new gesture starts from nothing.
    s.onPanZoomUpdate(123, -11.0, false);
    s.onPanZoomStart();
    EXPECT_EQ(s.onPanZoomUpdate(123, -11.0, false), std::nullopt);
    // Downwards lowers.
    EXPECT_EQ(s.onPanZoomUpdate(123, 25.0, false), 122) << "-11 + 25 = 14: one step down, 2 kept";
    EXPECT_DOUBLE_EQ(s.panAccum(), 2.0);
}

TEST(TempoPart, ReverseSwipeRaisesWithADownwardPan)
{
    MgTempoPartState s;
    s.onPanZoomStart();
    EXPECT_EQ(s.onPanZoomUpdate(120, 30.0, true), 122);
    EXPECT_EQ(s.onPanZoomUpdate(122, -24.0, true), 121) << "turned, 24 px up count as down: -6 + 24 = 18, one step down";
    s.onPanZoomStart();
    EXPECT_EQ(s.onPanZoomUpdate(400, 100.0, true), std::nullopt) << "held at 400";
    s.onPanZoomStart();
    EXPECT_EQ(s.onPanZoomUpdate(30, 1e9, false), 20) << "a wild update lands on the limit";
}

TEST(TempoPart, PanDoesNothingWhileTyping)
{
    MgTempoPartState s;
    s.startEdit(120);
    s.onPanZoomStart();
    EXPECT_EQ(s.onPanZoomUpdate(120, -60.0, false), std::nullopt);
    EXPECT_DOUBLE_EQ(s.panAccum(), 0.0);
}

} // namespace tempo_part_state_test
