#pragma once

#include <QPointF>
#include <QSizeF>

// Where the box of a popup goes: inside the overlay with a margin of 8 on every side. A box that
// would cross the right margin opens to the left of the anchor; one that would cross the bottom
// margin moves up (it does not open above the anchor), never above 8.
struct PopupLayoutDelegate {
    PopupLayoutDelegate() = delete;
    static constexpr double kMargin = 8.0;
    static QPointF place(const QSizeF& overlay, const QSizeF& box, const QPointF& anchor);
};
