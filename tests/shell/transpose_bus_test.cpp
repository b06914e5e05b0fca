/*
 * Checks how TransposeBus publishes the current transposition and carries requests to whoever
 * listens to Observable::changed. The three request kinds wait in separate slots, and takeNext
 * empties one slot per call in a fixed order, so a listener that takes once per notification
 * handles one request at a time. The tests queue requests, pull them out by hand or from a
 * connected lambda, and compare them through describe, which folds kind and values into one
 * string.
 */
#include "shell/transpose_bus.h"

#include <gtest/gtest.h>

#include <variant>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace transpose_bus_test {

namespace {

// What one taken request was, in a form a test can compare.
QString describe(const std::optional<TransposeRequest>& request)
{
    if (!request)
        return QStringLiteral("none");
    // Taking the address of the dereferenced optional gives get_if the pointer it needs; it
    // returns null when the variant holds another kind.
    if (const auto* o = std::get_if<OctaveShiftRequest>(&*request))
        return QStringLiteral("octave %1%2").arg(o->semitones).arg(o->selectionOnly ? " selection" : "");
    if (const auto* by = std::get_if<TransposeByRequest>(&*request))
        return QStringLiteral("by %1").arg(by->delta);
    // The kind left over; std::get would throw on a further kind instead of describing it wrongly.
    const auto& to = std::get<TransposeToRequest>(*request);
    return QStringLiteral("to %1%2").arg(to.semitones).arg(to.saveAsSuffix ? " as " + *to.saveAsSuffix : QString());
}

} // namespace

TEST(TransposeBus, CurrentValueNotifiesOnChangeAndRequestsEveryTime)
{
    TransposeBus bus;
    int notified = 0;
    QObject::connect(&bus, &Observable::changed, [&] { ++notified; });
    // Equals the starting value, so it counts as no change.
    bus.setCurrent(0);
    EXPECT_EQ(notified, 0);
    bus.setCurrent(-3);
    bus.setCurrent(-3);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(bus.transpose(), -3);

    bus.requestTranspose(2);
    bus.requestTranspose(2);
    bus.requestTransposeBy(1);
    bus.requestTransposeBy(1);
    bus.requestOctaveShift(12, false);
    bus.requestOctaveShift(12, false);
    // One from the change to -3 plus six requests: identical repeats notify too.
    EXPECT_EQ(notified, 7);
}

TEST(TransposeBus, OneRequestPerNotificationOctaveFirstThenRelativeThenAbsolute)
{
    TransposeBus bus;
    // Queued against the expected order, so order of arrival cannot produce the result.
    bus.requestTransposeSaveAs(5, QStringLiteral("Bb"));
    bus.requestTransposeBy(-1);
    bus.requestOctaveShift(-12, true);
    bus.requestTransposeBy(1); // replaces the earlier step
    EXPECT_EQ(describe(bus.takeNext()), QStringLiteral("octave -12 selection"));
    EXPECT_EQ(describe(bus.takeNext()), QStringLiteral("by 1"));
    EXPECT_EQ(describe(bus.takeNext()), QStringLiteral("to 5 as Bb"));
    EXPECT_EQ(describe(bus.takeNext()), QStringLiteral("none"));
}

TEST(TransposeBus, AnAbsoluteRequestWaitsBehindAnOctaveShiftUntilTheNextNotification)
{
    TransposeBus bus;
    // Sent while nobody listened yet.
    bus.requestTranspose(2);
    bus.requestOctaveShift(12, false);

    QStringList handled;
    QObject::connect(&bus, &Observable::changed, [&] {
        if (auto request = bus.takeNext())
            handled << describe(request);
    });
    bus.setCurrent(12); // the notification that wakes the sheet
    EXPECT_EQ(handled, QStringList{QStringLiteral("octave 12")});
    EXPECT_TRUE(bus.pendingTranspose().has_value());
    // Must differ from 12, because an unchanged value would not notify and the absolute request
    // would stay pending.
    bus.setCurrent(14);
    EXPECT_EQ(handled, (QStringList{QStringLiteral("octave 12"), QStringLiteral("to 2")}));
    EXPECT_FALSE(bus.pendingTranspose().has_value());
}

TEST(TransposeBus, ConsumingOneKindLeavesTheOthers)
{
    TransposeBus bus;
    bus.requestTranspose(3);
    bus.requestTransposeBy(2);
    bus.requestOctaveShift(12, true);
    bus.consumeBy();
    EXPECT_FALSE(bus.pendingTransposeBy().has_value());
    EXPECT_TRUE(bus.pendingTranspose().has_value());
    EXPECT_TRUE(bus.pendingOctaveShift().has_value());
    bus.consumeOctaveShift();
    // Clears the absolute slot, the last one still filled.
    bus.consume();
    EXPECT_EQ(describe(bus.takeNext()), QStringLiteral("none"));
}

}  // namespace transpose_bus_test
