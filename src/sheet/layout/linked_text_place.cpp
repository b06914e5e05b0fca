#include "sheet/layout/linked_text_place.h"

#include "model/bar_timing.h"
#include "model/linked_texts.h"
#include "model/song_lines.h"
#include "sheet/layout/sheet_geometry.h"
#include "sheet/layout/print_ref_lines.h"
#include "sheet/layout/sheet_layout.h"

#include <QStringList>

#include <algorithm>

std::optional<QPointF> linkedTextDefault(const Song& song, const SheetGeometry* geometry, bool print, int bar,
                                         double beat)
{
    if (!inSong(song, bar) || song.barsPerLine <= 0)
        return std::nullopt;
    const int line = lineOfBar(song, bar);
    const int col = colOfBar(song, bar);
    const double length = barLengthInBeatsAt(song, bar);
    const double leftPad = print ? sheet_geometry::kPrintLeftPad : sheet_geometry::kScreenLeftPad;
    const LineBarGeometry* laid = geometry ? geometry->lineBars(line) : nullptr;
    const int inLine = std::max(1, barsInLine(song, line));
    const double w = laid && laid->barWidth > 0.0
                         ? laid->barWidth
                         : (sheet_geometry::kSheetWidth - leftPad - sheet_geometry::kRightPad) / inLine;
    const double header = laid ? laid->outerHeaderW : 0.0;
    const double barLeft =
        laid && static_cast<size_t>(col) < laid->barLefts.size() ? laid->barLefts[static_cast<size_t>(col)] : col * w;
    const double x = leftPad + header + barLeft + (length > 0.0 ? beat / length : 0.0) * w;
    // Without a layout the lines are taken as those of a fresh screen sheet: rows 136 apart, the
    // first at 49.
    const double rowTop = geometry ? geometry->barRowTop(line) : 49.0 + 136.0 * line;
    return QPointF(x, rowTop + (print ? 7.0 : -28.0));
}

namespace {

// How far a printed text's ink keeps above the chord names it stood clear of on screen.
constexpr double kPrintedTextClearance = 3.0;

// How far the ink of a printed text reaches below the centre of its first line.
double printedInkBelowFirstLine(const TextMetrics& metrics, const FreeTextAnnotation& text)
{
    const TextStyle style = freeTextPrintStyle(text.size);
    const double line = style.lineBoxHeight();
    const QStringList lines = text.text.split(QLatin1Char('\n'));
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
    const auto printed = [&](QPointF at) { return print ? holdPrintedFreeText(metrics, at, text) : at; };
    // A text that follows no bar stands where it was placed on screen; in print it keeps its place
    // among the lines, which print at other heights.
    const QPointF stored(text.position.dx,
                         print && geometry ? geometry->fromScreenY(text.position.dy) : text.position.dy);
    const std::optional<TextAnchor> anchor = textAnchor(song, text);
    if (!anchor)
        return printed(stored);
    const std::optional<QPointF> place = linkedTextDefault(song, geometry, print, anchor->barIdx, anchor->beat);
    if (!place)
        return printed(stored);
    const Offset offset = text.linkedOffset.value_or(Offset{});
    const QPointF drawn = *place + QPointF(offset.dx, offset.dy);
    if (!print)
        return drawn;
    if (text.isChordTextblock)
        return printed(drawn);
    return printed(QPointF(drawn.x(), freeTextPrintCenterY(song, geometry, text, anchor->barIdx, metrics)));
}

double freeTextPrintCenterY(const Song& song, const SheetGeometry* geometry, const FreeTextAnnotation& text, int bar,
                            const TextMetrics& metrics)
{
    const int line = lineOfBar(song, bar);
    // The top of the printed bar row: the line's top below its marker and volta rows.
    const double base = geometry ? geometry->barRowTop(line) : 49.0 + 136.0 * line;
    if (!geometry)
        return base + linkedTextPrintCenterBelowRow(text, std::nullopt, std::nullopt, metrics);
    return base + linkedTextPrintCenterBelowRow(text, geometry->printRefLines(line), geometry->printChordInkTop(line),
                                                metrics);
}

double linkedTextPrintCenterBelowRow(const FreeTextAnnotation& text,
                                     const std::optional<std::pair<BarRefLines, BarRefLines>>& refs,
                                     std::optional<double> chordInkTop, const TextMetrics& metrics)
{
    const double dy = text.linkedOffset.value_or(Offset{}).dy;
    if (text.isChordTextblock)
        return 7.0 + dy;
    const double above = dy - 28.0;
    if (!refs)
        return above;
    double centre = mapEditYToPrint(refs->first, refs->second, above);
    // The box on screen: 9 above the first line's box, 9 below the last one's.
    const double s = freeTextPixelSize(text.size);
    const double screenBottom = above - s * 1.2 / 2.0 + 9.0 + freeTextExtent(metrics, text.text, text.size).height();
    if (chordInkTop && screenBottom <= refs->first.chordY)
        centre = std::min(centre, *chordInkTop - kPrintedTextClearance - printedInkBelowFirstLine(metrics, text));
    return centre;
}

QRectF freeTextPrintBox(const TextMetrics& metrics, const FreeTextAnnotation& text, QPointF anchor)
{
    const TextStyle style = freeTextPrintStyle(text.size);
    const QStringList lines = text.text.split(QLatin1Char('\n'));
    double w = 0.0;
    for (const QString& line : lines)
        w = std::max(w, metrics.width(line.isEmpty() ? QStringLiteral(" ") : line, style));
    const double left = anchor.x() + (text.isChordTextblock ? 0.0 : 2.0);
    const double top = anchor.y() - freeTextPrintFirstLineCenter(text.size);
    return QRectF(left, top, w + 2.0 * (2.0 + 10.0), lines.size() * style.lineBoxHeight() + 2.0 * (2.0 + 5.0));
}

QPointF holdPrintedFreeText(const TextMetrics& metrics, QPointF anchor, const FreeTextAnnotation& text)
{
    const QRectF box = freeTextPrintBox(metrics, text, anchor);
    const double inset = box.left() - anchor.x();
    const double maxX = std::max(0.0, sheet_geometry::kSheetWidth - sheet_geometry::kRightPad - box.width() - inset);
    return QPointF(std::clamp(anchor.x(), 0.0, maxX), anchor.y());
}

TextStyle freeTextPrintStyle(FreeTextSize size)
{
    return TextStyle{QStringLiteral("PetalumaScript"), freeTextPixelSize(size) * 1.8, 500, false, 1.2};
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
    return 14.0;
}

TextStyle freeTextScreenStyle(FreeTextSize size)
{
    return TextStyle{QStringLiteral("IBM Plex Serif"), freeTextPixelSize(size), 500, false, 1.2};
}

QSizeF freeTextExtent(const TextMetrics& metrics, const QString& text, FreeTextSize size)
{
    const TextStyle style = freeTextScreenStyle(size);
    const QStringList lines = text.split(QLatin1Char('\n'));
    double w = 0.0;
    for (const QString& line : lines)
        w = std::max(w, metrics.width(line, style));
    if (text.isEmpty())
        w = metrics.width(QStringLiteral(" "), style);
    return QSizeF(w, lines.size() * style.lineBoxHeight());
}

QRectF freeTextToolBox(const TextMetrics& metrics, const FreeTextAnnotation& text, QPointF anchor)
{
    const double s = freeTextPixelSize(text.size);
    const QSizeF extent = freeTextExtent(metrics, text.text, text.size);
    const double top = anchor.y() - 9.0 - s * 1.2 / 2.0;
    return QRectF(anchor.x(), top, 14.0 + extent.width() + 14.0, 9.0 + extent.height() + 9.0);
}

QPointF clampFreeTextAnchor(const TextMetrics& metrics, QPointF anchor, const FreeTextAnnotation& text)
{
    const double w = freeTextExtent(metrics, text.text, text.size).width();
    const double maxX = std::max(0.0, sheet_geometry::kSheetWidth - sheet_geometry::kRightPad - (w + 28.0));
    return QPointF(std::clamp(anchor.x(), 0.0, maxX), anchor.y());
}
