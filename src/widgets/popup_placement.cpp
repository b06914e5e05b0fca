/*
 * Fits a popup's top-left corner into the overlay, horizontal axis first.
 */
#include "widgets/popup_placement.h"

QPointF PopupLayoutDelegate::place(const QSizeF& overlay, const QSizeF& box, const QPointF& anchor)
{
    const double W = overlay.width();
    const double H = overlay.height();
    const double w = box.width();
    const double h = box.height();
    double x = anchor.x();
    double y = anchor.y();
    if (x + w > W - kMargin) {
        x = x - w;
        if (x < kMargin)
            x = W - w - kMargin;
    }
    if (x < kMargin)
        x = kMargin;
    if (y + h > H - kMargin)
        y = H - h - kMargin;
    // Runs last, so a box taller than the overlay keeps its top edge at the margin and overflows
    // below.
    if (y < kMargin)
        y = kMargin;
    return {x, y};
}
