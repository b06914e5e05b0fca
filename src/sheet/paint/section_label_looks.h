#pragma once

#include "sheet/layout/section_labels.h"

#include <QColor>

class QPainter;

// How a section label looks on screen and in print, and the painting of its box and anchor.
namespace section_labels {

enum class BoxLook { plain, hovered, highlighted };
// A label is highlighted while selected, edited or dragged; else the pointer over it shows the hover look.
BoxLook lookOf(bool selected, bool editing, bool dragging, bool hovered);
// The frame and fill of a look on screen (in print every label has a dark frame and no fill).
struct BoxColours {
    QColor frame;
    QColor fill;
    friend bool operator==(const BoxColours&, const BoxColours&) = default;
};
BoxColours boxColours(BoxLook look);
// A fraction t of the way between two looks, for the change from one to the other.
BoxColours lookBetween(const BoxColours& a, const BoxColours& b, double t);
void paintBox(QPainter& p, const TextMetrics& metrics, const Placement& placement, bool print, BoxLook look);
// A screen label in the colours given (a look on its way to another).
void paintBox(QPainter& p, const TextMetrics& metrics, const Placement& placement, const BoxColours& colours);
void paintAnchor(QPainter& p, const AnchorLine& anchor);

}  // namespace section_labels
