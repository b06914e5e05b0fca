/*
 * Feeds hand-made key events straight into the watch's event filter and checks how its shift, alt
 * and control flags and its change notifications follow them, with no window or event loop
 * involved.
 */
#include "sheet/state/modifier_watch.h"

#include <QKeyEvent>
#include <QObject>

#include <gtest/gtest.h>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace modifier_watch_test {

namespace {

struct ModifierWatchProbe : ModifierWatch {
    bool feed(QEvent* e) { return eventFilter(nullptr, e); }
};

TEST(ModifierWatch, ModifierKeysCountByTheirOwnPressAndRelease)
{
    ModifierWatchProbe w;
    int notified = 0;
    QObject::connect(&w, &Observable::changed, [&] { ++notified; });

    QKeyEvent shiftDown(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    EXPECT_FALSE(w.feed(&shiftDown)) << "never takes the event";
    EXPECT_TRUE(w.shift());
    QKeyEvent altDown(QEvent::KeyPress, Qt::Key_Alt, Qt::ShiftModifier);
    w.feed(&altDown);
    EXPECT_TRUE(w.alt());
    EXPECT_TRUE(w.shift());
    QKeyEvent shiftUp(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier | Qt::AltModifier);
    w.feed(&shiftUp);
    EXPECT_FALSE(w.shift()) << "released although the event still carries the flag";
    EXPECT_TRUE(w.alt());
    // Not a modifier key, so the flags come from the event: Alt ends and Control begins in one
    // step. With Shift down, Alt down and Shift up before it, that is the fourth notification.
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    w.feed(&letter);
    EXPECT_FALSE(w.alt());
    EXPECT_TRUE(w.control());
    EXPECT_EQ(notified, 4);
    w.feed(&letter);
    EXPECT_EQ(notified, 4) << "no change, no notification";
}

}  // namespace

}  // namespace modifier_watch_test
