#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// A thin straight line of the sheet (a bar's frame, a barline, the paper's edge, a staff line of a
// printed line's header), filled as a rectangle in the box it belongs to. An unsmoothed fill covers
// the device pixels whose centres it holds: at a zoom that makes the line narrower than a pixel it
// may hold none and vanish. Such a line is widened to the one device pixel nearest to it whose
// centre lies in its box, where the box's own fill, and not a neighbour's, covers it; a line a
// pixel wide or wider is filled as it is.
void fillThinLine(QPainter& p, const QRectF& line, const QColor& color, const QRectF& box);
