/*
 * Builds Placed records for the marker glyphs of a sheet, finds one by point or by bar and kind,
 * and draws the flag ones. Jump texts take their place from the line's finished layout, while
 * flags are placed and measured here from the markers of each bar. Nothing is kept between calls:
 * every query builds its list afresh from the layout it is given. The order of a list is the
 * drawing order, and the search by point depends on it by walking from the back.
 */
#include "sheet/paint/marker_glyphs.h"

#include "model/song_lines.h"
#include "sheet/layout/mark_place.h"
#include "sheet/layout/print_ref_lines.h"
#include "sheet/paint/sheet_overlays.h"
#include "widgets/glyphs/smufl_painters.h"

#include <QGuiApplication>
#include <QPainter>

namespace marker_glyphs {

namespace {

// A jump value that no case names leaves the switch and ends like an absent jump, with no marker.
std::optional<MarkerKind> markerKindOfJump(const std::optional<JumpInstruction>& jump)
{
    if (!jump)
        return std::nullopt;
    switch (*jump) {
    case JumpInstruction::dc: return MarkerKind::daCapo;
    case JumpInstruction::dcAlFine: return MarkerKind::daCapoFine;
    case JumpInstruction::dcAlCoda: return MarkerKind::daCapoCoda;
    case JumpInstruction::ds: return MarkerKind::dalSegno;
    case JumpInstruction::dsAlFine: return MarkerKind::dalSegnoFine;
    case JumpInstruction::dsAlCoda: return MarkerKind::dalSegnoCoda;
    case JumpInstruction::toCoda: return MarkerKind::toCoda;
    }
    return std::nullopt;
}

// Appends to the caller's list, so that the jump texts of several lines can be gathered in one.
void addJumpGlyphs(const SheetLayout& layout, const LineGeometry& line, std::vector<Placed>& out)
{
    for (const JumpTextLayout& j : line.jumpTexts) {
        // The index goes unchecked into the song's bars just below, so a text with a bar outside
        // the song is passed over.
        if (j.bar < 0 || j.bar >= int(layout.song().bars.size()))
            continue;
        // The kind comes from the song's bar and not from the laid-out text: a text whose bar has
        // no jump gives no glyph.
        if (const auto kind = markerKindOfJump(layout.song().bars[size_t(j.bar)]->jumpInstruction))
            out.push_back(Placed{j.bar, *kind, j.textAt, j.glyphBox});
    }
}

}  // namespace

std::vector<Placed> flagGlyphs(const SheetLayout& layout, const LineGeometry& line, const TextMetrics& metrics)
{
    std::vector<Placed> out;
    // Spares lines without a marker the walk over their bars and the measuring of text.
    if (!line.hasMarker)
        return out;
    const bool print = layout.print();
    for (int i = 0; i < line.barCount; ++i) {
        // Places in the line count from 0 and bars through the whole song: place 2 of a line that
        // begins at bar 8 is bar 10.
        const int b = line.firstBar + i;
        const Bar& bar = *layout.song().bars[size_t(b)];
        if (bar.hidden)
            continue;
        for (const MarkerKind kind : BarFlagMarkers(bar)) {
            const std::optional<QPointF> topLeft = sheet_overlays::markerTopLeft(layout, metrics, b, kind);
            if (!topLeft)
                continue;
            const TextStyle style = markerFlagStyle(kind, print);
            const QSizeF glyph(metrics.width(markerFlagText(kind), style), style.lineBoxHeight());
            // The text starts inside the box by the left and top room, and the box grows by the
            // room on all four sides. A glyph 10 wide and 20 high gets a box 12 + kPadLeft wide
            // and 26 + kPadTop high.
            out.push_back(Placed{b, kind, *topLeft + QPointF(kPadLeft, kPadTop),
                                 QRectF(*topLeft, glyph + QSizeF(kPadLeft + kPadRight, kPadTop + kPadBottom))});
        }
    }
    return out;
}

namespace {

// The glyphs of lines first … last − 1: jump texts first, then the flags drawn over them.
std::vector<Placed> glyphsOfLines(const SheetLayout& layout, const TextMetrics& metrics, int first, int last)
{
    std::vector<Placed> out;
    for (int l = first; l < last; ++l)
        addJumpGlyphs(layout, layout.line(l), out);
    // A second loop of its own, because flags lie over the jump texts of all lines. In one shared
    // loop a flag of the first line would come before a jump text of the second, and at() would
    // pick the wrong one where they overlap.
    for (int l = first; l < last; ++l) {
        std::vector<Placed> flags = flagGlyphs(layout, layout.line(l), metrics);
        out.insert(out.end(), flags.begin(), flags.end());
    }
    return out;
}

// How far from its line a glyph may be drawn (a marker row above it, a jump text moved by its
// offset) and still be found under the pointer.
constexpr double kGlyphReach = 80.0;

}  // namespace

std::vector<Placed> all(const SheetLayout& layout, const TextMetrics& metrics)
{
    return glyphsOfLines(layout, metrics, 0, layout.lineCount());
}

std::optional<Placed> at(const SheetLayout& layout, const TextMetrics& metrics, QPointF point)
{
    // The band is the point's own height, widened by the reach, so a glyph drawn outside its line
    // is still tested.
    const auto [first, last] = layout.linesBetween(point.y(), point.y(), kGlyphReach);
    const std::vector<Placed> glyphs = glyphsOfLines(layout, metrics, first, last);
    for (auto it = glyphs.rbegin(); it != glyphs.rend(); ++it)
        if (it->box.contains(point))
            return *it;
    return std::nullopt;
}

std::optional<Placed> find(const SheetLayout& layout, const TextMetrics& metrics, int bar, MarkerKind kind)
{
    const BarGeometry* g = layout.bar(bar);
    if (!g)
        return std::nullopt;
    const LineGeometry& line = layout.line(g->line);
    std::vector<Placed> glyphs;
    // Builds only the family the kind can belong to, so looking up a jump measures no flags.
    if (isBarFlagMarker(kind))
        glyphs = flagGlyphs(layout, line, metrics);
    else
        addJumpGlyphs(layout, line, glyphs);
    for (const Placed& p : glyphs)
        if (p.bar == bar && p.kind == kind)
            return p;
    return std::nullopt;
}

std::optional<section_labels::AnchorLine> anchor(const SheetLayout& layout, const TextMetrics& metrics, int bar,
                                                 MarkerKind kind)
{
    if (layout.print() || !isBarFlagMarker(kind))
        return std::nullopt;
    const std::optional<Placed> glyph = find(layout, metrics, bar, kind);
    if (!glyph)
        return std::nullopt;
    // The bar's geometry needs no null check here: find() returns a glyph only for a bar that has
    // one.
    const LineGeometry& line = layout.line(layout.bar(bar)->line);
    // A bar of a multi-bar rest is shown by the rest's slot, which begins where its first bar does.
    const size_t column = size_t(multiRestHeadOf(layout.song(), bar).value_or(bar) - line.firstBar);
    // With a rest headed by bar 12 in a line from bar 10, bars 12, 13 and 14 all give column 2. A
    // head before the line's first bar would wrap to a huge unsigned number, which this test turns
    // away too.
    if (column >= line.barLefts.size())
        return std::nullopt;
    // Print has already returned, hence the false. The height leaves out kPadBottom, so the tie
    // starts at the foot of the text line, 6 above the lower edge of the box.
    const double glyphBottom = glyph->glyphAt.y() + markerFlagStyle(kind, false).lineBoxHeight();
    return section_labels::AnchorLine{QPointF(glyph->box.left(), glyphBottom),
                                      QPointF(line.barAreaLeft() + line.barLefts[column], line.barRowTop)};
}

void paintFlag(QPainter& p, const Placed& glyph, bool print)
{
    const QColor ink = QColor::fromRgba(0xFF1A1A1A);
    const TextStyle style = markerFlagStyle(glyph.kind, print);
    // Fine is a word set in the text face; the other flags are signs of the music font and take
    // the other path.
    if (glyph.kind == MarkerKind::fine) {
        QFont face = ScaledTextLine::textFace(QGuiApplication::font(), style.weight);
        face.setItalic(style.italic);
        ScaledTextLine{face, style.size, style.lineHeight}.draw(p, glyph.glyphAt, markerFlagText(glyph.kind), ink);
        return;
    }
    SmuflTextLook{markerFlagText(glyph.kind), style.size, ink}.paint(p, glyph.glyphAt);
}

}  // namespace marker_glyphs
