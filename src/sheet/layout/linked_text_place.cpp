#include "sheet/layout/linked_text_place.h"

#include "model/bar_timing.h"
#include "model/linked_texts.h"
#include "model/song_lines.h"
#include "sheet/layout/sheet_geometry.h"
#include "sheet/layout/sheet_layout.h"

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

QPointF freeTextAnchorPoint(const Song& song, const SheetGeometry* geometry, bool print,
                            const FreeTextAnnotation& text)
{
    const QPointF stored(text.position.dx, text.position.dy);
    const std::optional<TextAnchor> anchor = textAnchor(song, text);
    if (!anchor)
        return stored;
    const std::optional<QPointF> place = linkedTextDefault(song, geometry, print, anchor->barIdx, anchor->beat);
    if (!place)
        return stored;
    const Offset offset = text.linkedOffset.value_or(Offset{});
    return *place + QPointF(offset.dx, offset.dy);
}
