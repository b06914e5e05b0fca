#pragma once

// Boxes of ink as the collision tests compare and name them.

#include <QRectF>

#include <cmath>
#include <string>

namespace ink_boxes {

// "(left, top) - (right, bottom)", to the pixel, for a test's message.
inline std::string boxText(const QRectF& r)
{
    return "(" + std::to_string(int(std::round(r.left()))) + ", " + std::to_string(int(std::round(r.top()))) + ") - (" +
           std::to_string(int(std::round(r.right()))) + ", " + std::to_string(int(std::round(r.bottom()))) + ")";
}

// Two ink boxes that share more than a hair.
inline bool overlap(const QRectF& a, const QRectF& b)
{
    const QRectF both = a.intersected(b);
    return both.width() > 0.25 && both.height() > 0.25;
}

}  // namespace ink_boxes
