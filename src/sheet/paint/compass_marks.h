#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

class QPainter;

// What note-edit mode draws over the sheet: the compass glyph that follows the pointer until the
// first note is placed or selected. The name of a note that flashes over its bar is note_name_flash.

inline constexpr double kCompassGlyphSize = 27.0;

// The square the glyph fills, centred on the pointer.
QRectF compassGlyphRect(QPointF centre);
// A four-way arrow: the move symbol.
void paintCompassGlyph(QPainter& p, QPointF centre, const QColor& colour);
