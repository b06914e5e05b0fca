#include "shell/undo_redo_bus.h"

#include <gtest/gtest.h>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace undo_redo_bus_test {

TEST(UndoRedoBus, AvailabilityNotifiesWhenEitherFlagChanges)
{
    struct Step {
        bool canUndo;
        bool canRedo;
        int notifiedAfter;
    };
    const Step steps[] = {
        {false, false, 0}, // as it starts
        {true, false, 1},  {true, false, 1}, {true, true, 2}, {false, true, 3}, {false, false, 4},
    };
    UndoRedoBus bus;
    int notified = 0;
    QObject::connect(&bus, &Observable::changed, [&] { ++notified; });
    for (const auto& step : steps) {
        bus.setAvailability({.canUndo = step.canUndo, .canRedo = step.canRedo});
        EXPECT_EQ(notified, step.notifiedAfter) << step.canUndo << step.canRedo;
        EXPECT_EQ(bus.canUndo(), step.canUndo);
        EXPECT_EQ(bus.canRedo(), step.canRedo);
    }
}

TEST(UndoRedoBus, RequestsNotifyEveryTimeAndAreTakenOnce)
{
    UndoRedoBus bus;
    int undone = 0;
    QObject::connect(&bus, &Observable::changed, [&] {
        if (bus.take() == UndoRedoRequest::undo) {
            ++undone;
            // Publishing after the step notifies again at once.
            bus.setAvailability({.canUndo = false, .canRedo = true});
        }
    });
    bus.requestUndo();
    EXPECT_EQ(undone, 1);
    bus.requestUndo();
    EXPECT_EQ(undone, 2);
    bus.requestRedo();
    EXPECT_EQ(bus.request(), std::nullopt);
}

}  // namespace undo_redo_bus_test
