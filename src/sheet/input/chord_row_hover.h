#pragma once

#include <QPointF>

#include <optional>

// Which bar's chord row shows its hover look. The pointer over a bar's chord row box lights it; an
// inline chord edit that ends in a bar puts the look out there until the pointer leaves that row or
// moves more than 10 px from where it was first seen afterwards, so the look does not come back under
// a pointer that has not moved.
class ChordRowHover {
public:
    static constexpr double kWakeDistance = 10.0;

    // The pointer at a sheet point, over the chord row of `bar` or (none) over no chord row. True when
    // the bar that shows the look changed.
    bool pointerAt(std::optional<int> bar, QPointF point);
    // The pointer left the sheet.
    bool pointerLeft() { return pointerAt(std::nullopt, QPointF()); }
    // An inline chord edit of the bar ended.
    bool editEnded(int bar);

    // The bar whose chord row shows the look.
    std::optional<int> lookBar() const;
    std::optional<int> hoveredBar() const { return hovered_; }
    std::optional<int> suppressedBar() const { return suppressed_; }

private:
    std::optional<int> hovered_;
    std::optional<int> suppressed_;
    std::optional<QPointF> anchor_;
};
