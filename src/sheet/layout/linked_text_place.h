#pragma once

#include "model/song.h"

#include <QPointF>

#include <optional>

class SheetGeometry;

// Where the free texts that follow a bar stand on the sheet. The sheet's state places new chord text
// blocks with these, and the painter and the pointer find the drawn boxes with the same functions.

// The default place of a text linked to a bar and beat: x at the beat within the bar as laid out
// (equal bar widths without a layout), y 28 above the bar row on screen, 7 below its top in print.
// None outside the song or without lines.
std::optional<QPointF> linkedTextDefault(const Song& song, const SheetGeometry* geometry, bool print, int bar,
                                         double beat);

// The anchor point a free text is drawn at (left edge of its box, centre of its first line): the
// default place of the bar and beat it follows (a chord text block follows its chord) moved by its
// offset; an unlinked text, or one whose place cannot be found, stands at its stored position. On
// screen for every text, in print for chord text blocks and unlinked texts (a plain linked text takes
// its printed height from its bar's reference lines instead).
QPointF freeTextAnchorPoint(const Song& song, const SheetGeometry* geometry, bool print,
                            const FreeTextAnnotation& text);
