/*
 * Works out where a free text stands on the sheet and which lines and box it fills, on screen and
 * in print. freeTextAnchorPoint leads: it starts from the place of the bar and beat the text
 * follows, or from its stored position, adds the offset, carries a plain text's height over to the
 * printed row, and last holds x on the page. Wrapping depends on the anchor's x, because a line's
 * room runs from there to the right edge, so lines, extents and boxes hold only for the anchor
 * they were measured at. Nothing is kept between calls.
 */
#include "sheet/layout/linked_text_place.h"

#include "model/bar_timing.h"
#include "model/linked_texts.h"
#include "model/song_lines.h"
#include "sheet/layout/sheet_geometry.h"
#include "sheet/layout/chord_row.h"
#include "sheet/layout/print_ref_lines.h"
#include "sheet/layout/sheet_layout.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

// Adds up, from the sheet's left edge, the page pad, the line's header, the bar's left and the
// beat's share of the bar width. Beat 2 of a 4-beat bar thus lands half a bar width past the bar's
// left.
double linkedTextDefaultX(const Song& song, const LineBarGeometry* laid, bool print, int bar, double beat)
{
    const int line = lineOfBar(song, bar);
    const int col = colOfBar(song, bar);
    const double length = barLengthInBeatsAt(song, bar);
    const double leftPad = print ? sheet_geometry::kPrintLeftPad : sheet_geometry::kScreenLeftPad;
    // At least 1, since the fallback width below divides by it.
    const int inLine = std::max(1, barsInLine(song, line));
    const double w = laid && laid->barWidth > 0.0
                         ? laid->barWidth
                         : (sheet_geometry::kSheetWidth - leftPad - sheet_geometry::kRightPad) / inLine;
    const double header = laid ? laid->outerHeaderW : 0.0;
    const double barLeft =
        laid && static_cast<size_t>(col) < laid->barLefts.size() ? laid->barLefts[static_cast<size_t>(col)] : col * w;
    // A bar of no length puts every beat at its left edge instead of dividing by zero.
    return leftPad + header + barLeft + (length > 0.0 ? beat / length : 0.0) * w;
}

std::optional<QPointF> linkedTextDefault(const Song& song, const SheetGeometry* geometry, bool print, int bar,
                                         double beat)
{
    // Checked before any line is looked up: a bar outside the song, or a song without bars per
    // line, has no place, and the caller falls back to the stored position.
    if (!inSong(song, bar) || song.barsPerLine <= 0)
        return std::nullopt;
    const int line = lineOfBar(song, bar);
    const double x = linkedTextDefaultX(song, geometry ? geometry->lineBars(line) : nullptr, print, bar, beat);
    // Without a layout the lines are taken as those of a fresh screen sheet: rows 136 apart, the
    // first at 49.
    const double rowTop = geometry ? geometry->barRowTop(line) : 49.0 + 136.0 * line;
    return QPointF(x, rowTop + (print ? 7.0 : -28.0));
}

namespace {

// How far a printed text's ink keeps above the chord names it stood clear of on screen.
constexpr double kPrintedTextClearance = 3.0;

// How far the ink of a printed text reaches below the centre of its first line.
double printedInkBelowFirstLine(const TextMetrics& metrics, const FreeTextAnnotation& text, double anchorX,
                                PrintModeVariant look)
{
    // The anchor's y is passed as 0 below because wrapping reads only its x; look and x must be
    // those the text prints with, or the lines would break elsewhere.
    const TextStyle style = freeTextPrintStyle(text.size, look);
    const double line = style.lineBoxHeight();
    const QStringList lines = freeTextPrintLines(metrics, text, QPointF(anchorX, 0.0), look);
    // Starts at the top of the first line, so a text without ink gives a negative reach. Line k's
    // box begins at k · line − line / 2 from the first centre; blank lines draw nothing but still
    // push the later ones down.
    double bottom = -line / 2.0;
    for (int k = 0; k < lines.size(); ++k)
        if (const QRectF ink = metrics.ink(lines[k], style); !lines[k].isEmpty() && !ink.isEmpty())
            bottom = std::max(bottom, k * line - line / 2.0 + ink.bottom());
    return bottom;
}

}  // namespace

QPointF freeTextAnchorPoint(const Song& song, const SheetGeometry* geometry, bool print,
                            const FreeTextAnnotation& text, const TextMetrics& metrics)
{
    // A text stays on the page, on screen as in print; on screen a chord text block stands in its
    // chord's place, inside its bar.
    const PrintModeVariant look = geometry ? geometry->printVariant() : PrintModeVariant::handwritten;
    // Each return goes through here, so a stored position is held on the page just as a linked one
    // is.
    const auto printed = [&](QPointF at) {
        if (print)
            return holdPrintedFreeText(metrics, at, text, look);
        return text.isChordTextblock ? at : clampFreeTextAnchor(metrics, at, text);
    };
    // A text that follows no bar stands where it was placed on screen; in print it keeps its place
    // among the lines, which print at other heights.
    const QPointF stored(text.position.dx,
                         print && geometry ? geometry->fromScreenY(text.position.dy) : text.position.dy);
    // Two things lead to the stored position: the text has no anchor, or its anchor has no place
    // in the song.
    const std::optional<TextAnchor> anchor = textAnchor(song, text);
    if (!anchor)
        return printed(stored);
    const std::optional<QPointF> place = linkedTextDefault(song, geometry, print, anchor->barIdx, anchor->beat);
    if (!place)
        return printed(stored);
    const Offset offset = text.linkedOffset.value_or(Offset{});
    const QPointF drawn = *place + QPointF(offset.dx, offset.dy);
    if (!print)
        return printed(drawn);
    // A chord text block's default place is already measured from the printed row, 7 below its
    // top, so its height needs no carrying over. For a plain text only the x of `drawn` is used
    // from here on.
    if (text.isChordTextblock)
        return printed(drawn);
    return printed(QPointF(drawn.x(), freeTextPrintCenterY(song, geometry, text, anchor->barIdx, metrics, drawn.x())));
}

double freeTextPrintCenterY(const Song& song, const SheetGeometry* geometry, const FreeTextAnnotation& text, int bar,
                            const TextMetrics& metrics, double anchorX)
{
    const int line = lineOfBar(song, bar);
    // The top of the printed bar row: the line's top below its marker and volta rows.
    const double base = geometry ? geometry->barRowTop(line) : 49.0 + 136.0 * line;
    // Without a geometry there are no reference lines to map by, so a plain text keeps its screen
    // height above the row.
    if (!geometry)
        return base + linkedTextPrintCenterBelowRow(text, std::nullopt, std::nullopt, metrics, anchorX);
    return base + linkedTextPrintCenterBelowRow(text, geometry->printRefLines(line), geometry->printChordInkTop(line),
                                                metrics, anchorX, geometry->printVariant());
}

// Works from the row's top, with negative values above it: it takes the screen height, maps it
// through the reference lines, then raises it if the larger print would touch the chord names.
double linkedTextPrintCenterBelowRow(const FreeTextAnnotation& text,
                                     const std::optional<std::pair<BarRefLines, BarRefLines>>& refs,
                                     std::optional<double> chordInkTop, const TextMetrics& metrics, double anchorX,
                                     PrintModeVariant look)
{
    // A text without a stored offset counts as moved by 0, which puts a plain one 28 above the
    // row.
    const double dy = text.linkedOffset.value_or(Offset{}).dy;
    if (text.isChordTextblock)
        return 7.0 + dy;
    const double above = dy - 28.0;
    if (!refs)
        return above;
    // The mapped height is the starting point; the chord names below can only move it up.
    double centre = mapEditYToPrint(refs->first, refs->second, above);
    // The box on screen: 9 above the first line's box, 9 below the last one's.
    const double s = freeTextPixelSize(text.size);
    // (Its lines on screen are taken as wrapping where they would from the printed place.)
    const double screenBottom =
        above - s * 1.2 / 2.0 + 9.0 + freeTextExtent(metrics, text.text, text.size, anchorX).height();
    // Only a text whose screen box ends at or above the chords' line is raised; one placed lower
    // keeps its mapped height. With chord ink beginning at −4 and text ink reaching 12 below its
    // first centre, the centre is at most −4 − 3 − 12 = −19.
    if (chordInkTop && screenBottom <= refs->first.chordY)
        centre = std::min(centre,
                          *chordInkTop - kPrintedTextClearance - printedInkBelowFirstLine(metrics, text, anchorX, look));
    return centre;
}

// With the right edge at 1264 and a padding of 28, a box at 100 leaves 1136 for its lines; one at
// 900 would leave 336 and gets the least room, 618.
double freeTextLineRoom(double boxLeft, double padding)
{
    const double right = sheet_geometry::kSheetWidth - sheet_geometry::kRightPad;
    // An x that is infinite or not a number counts as 0, as does one left of the sheet, so the
    // room stays finite.
    const double left = std::isfinite(boxLeft) ? std::max(0.0, boxLeft) : 0.0;
    return std::max(kFreeTextLeastLineRoom, right - left - padding);
}

// Breaks each paragraph by itself, filling lines word by word. An empty text still yields one
// empty line, which the callers count as a line's height.
QStringList wrapFreeText(const TextMetrics& metrics, const QString& text, const TextStyle& style, double width)
{
    QStringList out;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        // A paragraph that fits is kept as typed, with its runs of spaces; blank paragraphs pass
        // here too and stay as blank lines. One that is wrapped has its words rejoined with single
        // spaces.
        if (metrics.width(paragraph, style) <= width) {
            out << paragraph;
            continue;
        }
        QString line;
        // Words stay whole; a word wider than a line alone is broken where the line ends.
        const auto place = [&](QString word) {
            // Takes the word by value because an overlong one is cut down piece by piece below.
            const QString joined = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (metrics.width(joined, style) <= width) {
                line = joined;
                return;
            }
            if (!line.isEmpty())
                out << line;
            line.clear();
            // With room for three letters, "abcdefgh" gives "abc" and "def", and "gh" stays in
            // `line`, where the next word may join it.
            while (metrics.width(word, style) > width && word.size() > 1) {
                // At least one unit is taken each round, even when it is wider than the line, so
                // that the loop ends.
                qsizetype keep = 1;
                while (keep < word.size() && metrics.width(word.left(keep + 1), style) <= width)
                    ++keep;
                // A character stored as a surrogate pair is never cut in two: its second half
                // comes along, even if the piece then runs past the width.
                if (word.at(keep - 1).isHighSurrogate() && keep < word.size())
                    ++keep;
                out << word.left(keep);
                word = word.mid(keep);
            }
            line = word;
        };
        for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            place(word);
        // The last line is still open when the words run out.
        out << line;
    }
    return out;
}

QStringList freeTextPrintLines(const TextMetrics& metrics, const FreeTextAnnotation& text, QPointF anchor,
                               PrintModeVariant look)
{
    // Must match the left edge freeTextPrintBox gives the box, and the 24 its two sides, or the
    // text would wrap to another width than its box leaves.
    const double left = anchor.x() + (text.isChordTextblock ? 0.0 : 2.0);
    return wrapFreeText(metrics, text.text, freeTextPrintStyle(text.size, look),
                        freeTextLineRoom(left, 2.0 * (2.0 + 10.0)));
}

QStringList freeTextScreenLines(const TextMetrics& metrics, const QString& text, FreeTextSize size, double anchorX)
{
    return wrapFreeText(metrics, text, freeTextScreenStyle(size), freeTextLineRoom(anchorX, 14.0 + 14.0));
}

// Wraps the text as it prints and puts the frame and spacing around it. The top lies half a line
// and 7 above the anchor, the 7 being the 2 + 5 over the text, so the first line's centre falls on
// the anchor's y.
QRectF freeTextPrintBox(const TextMetrics& metrics, const FreeTextAnnotation& text, QPointF anchor,
                        PrintModeVariant look)
{
    const TextStyle style = freeTextPrintStyle(text.size, look);
    const QStringList lines = freeTextPrintLines(metrics, text, anchor, look);
    double w = 0.0;
    // A blank line is measured as a space, so the box of an empty text keeps some width.
    for (const QString& line : lines)
        w = std::max(w, metrics.width(line.isEmpty() ? QStringLiteral(" ") : line, style));
    const double left = anchor.x() + (text.isChordTextblock ? 0.0 : 2.0);
    const double top = anchor.y() - freeTextPrintFirstLineCenter(text.size);
    return QRectF(left, top, w + 2.0 * (2.0 + 10.0), lines.size() * style.lineBoxHeight() + 2.0 * (2.0 + 5.0));
}

QPointF holdPrintedFreeText(const TextMetrics& metrics, QPointF anchor, const FreeTextAnnotation& text,
                            PrintModeVariant look)
{
    const QRectF box = freeTextPrintBox(metrics, text, anchor, look);
    // The box may start right of its anchor, so the limit is taken for the box's edge: a plain
    // text's box 300 wide allows x up to 1264 − 300 − 2 = 962.
    const double inset = box.left() - anchor.x();
    // Kept at 0 or more, because std::clamp needs its upper bound not below its lower one.
    const double maxX = std::max(0.0, sheet_geometry::kSheetWidth - sheet_geometry::kRightPad - box.width() - inset);
    return QPointF(std::clamp(anchor.x(), 0.0, maxX), anchor.y());
}

TextStyle freeTextPrintStyle(FreeTextSize size, PrintModeVariant look)
{
    // The look chooses the family alone; a medium text is set at 14 · 1.8 = 25.2 in either.
    return TextStyle{printChordFamily(look), freeTextPixelSize(size) * 1.8, 500, false, 1.2};
}

double freeTextPrintFirstLineCenter(FreeTextSize size)
{
    return freeTextPrintStyle(size).lineBoxHeight() / 2.0 + kFreeTextPrintTextInset;
}

double freeTextPixelSize(FreeTextSize size)
{
    switch (size) {
    case FreeTextSize::small: return 11.0;
    case FreeTextSize::large: return 20.0;
    case FreeTextSize::medium: break;
    }
    // Medium arrives here, as would a value outside the enumerators.
    return 14.0;
}

TextStyle freeTextScreenStyle(FreeTextSize size)
{
    return TextStyle{QStringLiteral("IBM Plex Serif"), freeTextPixelSize(size), 500, false, 1.2};
}

QSizeF freeTextExtent(const TextMetrics& metrics, const QString& text, FreeTextSize size, double anchorX)
{
    const TextStyle style = freeTextScreenStyle(size);
    const QStringList lines = freeTextScreenLines(metrics, text, size, anchorX);
    double w = 0.0;
    for (const QString& line : lines)
        w = std::max(w, metrics.width(line, style));
    // An empty text has one empty line, so its height is already right and only the width is
    // replaced.
    if (text.isEmpty())
        w = metrics.width(QStringLiteral(" "), style);
    return QSizeF(w, lines.size() * style.lineBoxHeight());
}

// The anchor must be the one the text is drawn at, since its x decides the wrapping and so the
// box's size. For a medium text the top is 9 + 8.4 = 17.4 above the anchor.
QRectF freeTextToolBox(const TextMetrics& metrics, const FreeTextAnnotation& text, QPointF anchor)
{
    const double s = freeTextPixelSize(text.size);
    const QSizeF extent = freeTextExtent(metrics, text.text, text.size, anchor.x());
    const double top = anchor.y() - 9.0 - s * 1.2 / 2.0;
    return QRectF(anchor.x(), top, 14.0 + extent.width() + 14.0, 9.0 + extent.height() + 9.0);
}

QPointF clampFreeTextAnchor(const TextMetrics& metrics, QPointF anchor, const FreeTextAnnotation& text)
{
    const double w = freeTextExtent(metrics, text.text, text.size, anchor.x()).width();
    // The 28 is the 14 on either side in freeTextToolBox and must change with it. A text 200 wide
    // may stand at most at 1264 − 228 = 1036.
    const double maxX = std::max(0.0, sheet_geometry::kSheetWidth - sheet_geometry::kRightPad - (w + 28.0));
    return QPointF(std::clamp(anchor.x(), 0.0, maxX), anchor.y());
}
