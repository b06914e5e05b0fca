#pragma once

#include "base/text_metrics.h"
#include "model/song.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include "sheet/layout/print_ref_lines.h"
#include "sheet/layout/sheet_geometry.h"

#include <optional>
#include <utility>

class SheetGeometry;

// Where the free texts that follow a bar stand on the sheet. The sheet's state places new chord text
// blocks with these, and the painter and the pointer find the drawn boxes with the same functions.

// The default place of a text linked to a bar and beat: x at the beat within the bar as laid out
// (equal bar widths without a layout), y 28 above the bar row on screen, 7 below its top in print.
// None outside the song or without lines.
std::optional<QPointF> linkedTextDefault(const Song& song, const SheetGeometry* geometry, bool print, int bar,
                                         double beat);
// The x of that place in a line whose bars lie so (none: equal bar widths).
double linkedTextDefaultX(const Song& song, const LineBarGeometry* laid, bool print, int bar, double beat);

// The anchor point a free text is drawn at (left edge of its box, centre of its first line): the
// default place of the bar and beat it follows (a chord text block follows its chord) moved by its
// offset; an unlinked text, or one whose place cannot be found, stands at its stored position (in
// print at the height the geometry carries it to from the screen). In print a plain linked text
// keeps that x and takes its height from freeTextPrintCenterY, and every text is held so that the
// box it prints in stays within the sheet's printable width (holdPrintedFreeText); on screen every
// plain text is held so that its box stays there (clampFreeTextAnchor).
QPointF freeTextAnchorPoint(const Song& song, const SheetGeometry* geometry, bool print,
                            const FreeTextAnnotation& text, const TextMetrics& metrics);

// The printed height of a plain text linked to the bar: its screen height above the bar row
// (offset − 28) carried over to the printed row by the line's reference lines, or kept as it is
// while there are none; a text that clears the chord names on screen clears them on paper.
double freeTextPrintCenterY(const Song& song, const SheetGeometry* geometry, const FreeTextAnnotation& text, int bar,
                            const TextMetrics& metrics, double anchorX);
// Where a text that follows a bar prints the centre of its first line, from the top of that bar's
// printed row: a chord text block 7 below it, a plain text as freeTextPrintCenterY carries it with
// the line's (screen, print) reference lines `refs`; either moved by the text's offset. Set 1.8
// times larger, a plain text whose box ends above the chords on screen would reach down onto the
// chord names, which print large and may rise above the row (their ink begins at `chordInkTop`, from
// the row's top): its ink ends 3 above them. `anchorX` is where the text prints, which sets where its
// lines wrap.
double linkedTextPrintCenterBelowRow(const FreeTextAnnotation& text,
                                     const std::optional<std::pair<BarRefLines, BarRefLines>>& refs,
                                     std::optional<double> chordInkTop, const TextMetrics& metrics, double anchorX,
                                     PrintModeVariant look = PrintModeVariant::handwritten);

// The box a text prints in, for its anchor point: the bare text in the print face with a 2 px frame
// inset and 10 px and 5 px inner spacing; a plain text's box starts 2 right of the anchor, so that
// its text starts 14 right of it as on screen, a chord text block's at the anchor.
QRectF freeTextPrintBox(const TextMetrics& metrics, const FreeTextAnnotation& text, QPointF anchor,
                        PrintModeVariant look = PrintModeVariant::handwritten);
// The anchor point of a printed text with its x held so that the box it prints in stays on the
// sheet's printable width, as the text tool holds a text on screen: its box from 0 to 1264. A box
// wider than that starts at 0. The height is free.
QPointF holdPrintedFreeText(const TextMetrics& metrics, QPointF anchor, const FreeTextAnnotation& text,
                            PrintModeVariant look = PrintModeVariant::handwritten);

// In print a text is set bare, 1.8 times its size, in the chord rows' face of the print look, 500,
// line height 1.2. From the top of its printed box to the centre of its first line, and to the top of
// its text.
TextStyle freeTextPrintStyle(FreeTextSize size, PrintModeVariant look = PrintModeVariant::handwritten);
double freeTextPrintFirstLineCenter(FreeTextSize size);
inline constexpr double kFreeTextPrintTextInset = 7.0;

// A free text stays on the page: a text wider than the room from its box's left edge to the page's
// right edge (1264, where the lines end) wraps at its words into lines as wide as that room, though
// never narrower than half the page's room, so that a text placed far right wraps at that and is held
// further left instead (a word wider than a line is broken). `padding` is what its box adds beside
// its text. On screen and in print alike; their faces differ, so their lines may break elsewhere.
inline constexpr double kFreeTextLeastLineRoom = 618.0;
double freeTextLineRoom(double boxLeft, double padding);
QStringList wrapFreeText(const TextMetrics& metrics, const QString& text, const TextStyle& style, double width);
// A printed text's lines, for its anchor point.
QStringList freeTextPrintLines(const TextMetrics& metrics, const FreeTextAnnotation& text, QPointF anchor,
                               PrintModeVariant look = PrintModeVariant::handwritten);
// A text's lines on screen, for its anchor point.
QStringList freeTextScreenLines(const TextMetrics& metrics, const QString& text, FreeTextSize size, double anchorX);

// Pixel size of a free text on screen: 11 small, 14 medium, 20 large.
double freeTextPixelSize(FreeTextSize size);
// The face a free text is set in on screen: IBM Plex Serif, weight 500, line height 1.2.
TextStyle freeTextScreenStyle(FreeTextSize size);
// The text laid out as it shows on screen with its anchor at `anchorX` (its lines break at its line
// breaks and where the page ends, see wrapFreeText): the widest line and the lines' height. An empty
// text is measured as one space.
QSizeF freeTextExtent(const TextMetrics& metrics, const QString& text, FreeTextSize size, double anchorX);
// The box the text tool hits and clamps by, for a text drawn at the anchor point: 14 px beside the
// text left and right, 9 px above and below it, its first line centred on the anchor's y. Always the
// screen size, also in print.
QRectF freeTextToolBox(const TextMetrics& metrics, const FreeTextAnnotation& text, QPointF anchor);
// The anchor point with its x held on the sheet: 0 … max(0, 1264 − box width). The height is free.
// On screen every plain text is held so, wherever it came from (placed, dragged, following its bar).
QPointF clampFreeTextAnchor(const TextMetrics& metrics, QPointF anchor, const FreeTextAnnotation& text);
