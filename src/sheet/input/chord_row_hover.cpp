/*
 * Keeps the bar under the pointer and at most one suppressed bar apart, and derives the look from
 * both, so pointerAt() and editEnded() report a change by comparing lookBar() before and after.
 */
#include "sheet/input/chord_row_hover.h"

#include <QLineF>

std::optional<int> ChordRowHover::lookBar() const
{
    if (!hovered_ || hovered_ == suppressed_)
        return std::nullopt;
    return hovered_;
}

bool ChordRowHover::pointerAt(std::optional<int> bar, QPointF point)
{
    const std::optional<int> before = lookBar();
    if (hovered_ != bar) {
        // Leaving a row ends its suppression, whether it was lit or not.
        if (hovered_ && hovered_ == suppressed_) {
            suppressed_.reset();
            anchor_.reset();
        }
        hovered_ = bar;
    }
    if (hovered_ && hovered_ == suppressed_) {
        // The first point only sets the anchor; a later point 10 away still keeps the row dark,
        // 10.5 wakes it.
        if (!anchor_)
            anchor_ = point;
        else if (QLineF(*anchor_, point).length() > kWakeDistance) {
            suppressed_.reset();
            anchor_.reset();
        }
    }
    return lookBar() != before;
}

bool ChordRowHover::editEnded(int bar)
{
    const std::optional<int> before = lookBar();
    suppressed_ = bar;
    anchor_.reset();
    return lookBar() != before;
}
