#pragma once

#include "base/text_metrics.h"
#include "sheet/layout/chord_row.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <vector>

class QPainter;

// Typesetting of one chord symbol in the chord row. In print an accidental rides small and high
// after the root and the rest of the symbol follows small and low; a diminished or half-diminished
// sign is raised, with the digits right after it set small and high, on screen as in print.

// Paints the symbol with its line box's top-left corner at `topLeft`; the text never wraps.
void paintChordGlyphText(QPainter& p, const QPointF& topLeft, const QString& text, const TextStyle& style,
                         bool printMode, const QColor& color);
// Where the symbol's baseline lies below the top of its line box.
double chordGlyphTextBaseline(const TextStyle& style);
// The symbol's advance width.
double chordGlyphTextWidth(const QString& text, const TextStyle& style, bool printMode);

// The slash marks over a chord block: the left edge of each "/" inside a block of `width` px,
// with 4 px padding and equal free room before, between and after them.
std::vector<double> chordSlashLefts(double width, int count, double slashWidth);
// Paints the slash overlay of a chord of `beats` over the block rectangle.
void paintChordSlashOverlay(QPainter& p, const QRectF& block, double beats, bool printMode);
