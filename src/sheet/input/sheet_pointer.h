#pragma once

#include <QPointF>

#include <optional>

class SheetPointerPort;

// The pointer on the sheet itself, outside what the bars take: which of the page's handlers a
// press, a move and a release reach. A press that moves further than the slop becomes a drag (a
// rubberband, or a bar range when it began on a bar) that starts where the press was; one that
// does not is a tap, and a tap no tap-down handler took clears the selections. While Control and
// Shift are held the bar-click layer lies on top and takes the presses instead.
class SheetPointer {
public:
    enum class Button { primary, secondary };

    // Widget pixels a press may move before it counts as a drag.
    static constexpr double kSlop = 3.0;

    explicit SheetPointer(SheetPointerPort& page) : page_(page) {}

    // Positions: `local` in sheet coordinates, `widget` in the view's pixels (for the slop), `global`
    // on the screen (for menus).
    void press(Button button, QPointF local, QPointF widget, QPointF global);
    void doublePress(QPointF local, QPointF global);
    void move(QPointF local, QPointF widget, QPointF global);
    void release();
    // The press was taken away (focus lost, Escape during a drag).
    void cancel();

    bool dragging() const { return dragging_; }
    bool pressed() const { return down_.has_value(); }

private:
    struct Down {
        QPointF local;
        QPointF widget;
        QPointF global;
    };

    SheetPointerPort& page_;
    std::optional<Down> down_;
    bool dragging_ = false;
    // The press went to the bar-click layer or the double tap: its release is no tap.
    bool swallowed_ = false;
};
