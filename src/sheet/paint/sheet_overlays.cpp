/*
 * Computes where the sheet's overlays stand (title block, bows, volta strips, markers, section
 * labels), paints them, and works out which areas a change to them touches. Places come from the
 * layout's line geometry, mostly relative to a line, and are moved by that line's origin into
 * sheet coordinates. The same helpers serve painting, hit tests and repaint areas, so these agree
 * only as long as they keep using the same origins and scales. For volta changes,
 * voltaGroupChanges and voltaLookChanges yield bar ranges, which voltaBandsOf can turn into
 * rectangles. paint draws the title block first, then hands each line near the exposed area to
 * paintLine.
 */
#include "sheet/paint/sheet_overlays.h"

#include "sheet/layout/mark_place.h"
#include "sheet/paint/line_element.h"
#include "sheet/paint/marker_glyphs.h"
#include "sheet/paint/print_title_block.h"
#include "sheet/paint/section_label_looks.h"
#include "sheet/paint/volta_strip.h"
#include "widgets/glyphs/smufl_painters.h"

#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace sheet_overlays {

namespace {

// Measuring, painting and comparing the title block all take its face from here, so the height
// reserved belongs to the face drawn.
title_block::Face titleFaceOf(const SheetLayout& layout)
{
    return title_block::faceOf(layout.printVariant());
}

void paintMarkers(QPainter& p, const SheetLayout& layout, const LineGeometry& g, const TextMetrics& metrics)
{
    for (const marker_glyphs::Placed& glyph : marker_glyphs::flagGlyphs(layout, g, metrics))
        marker_glyphs::paintFlag(p, glyph, layout.print());
}

}  // namespace

// The index must name an existing line, since nothing is checked here; bowAreasOf checks its own
// before calling.
CrossBarTieLine crossBarTieLineOf(const SheetLayout& layout, int index)
{
    const LineGeometry& g = layout.line(index);
    const BarGeometry* before = g.firstBar > 0 ? layout.bar(g.firstBar - 1) : nullptr;
    // A line without bars passes a null first bar, and the line that starts with bar 0 has no bar
    // before it and passes 4 beats as that bar's length.
    return crossBarTieLineOf(layout, g, g.barCount > 0 ? layout.bar(g.firstBar) : nullptr,
                             before ? before->lengthBeats : 4.0);
}

std::vector<QRectF> bowAreasOf(const SheetLayout& layout, int index)
{
    std::vector<QRectF> areas;
    if (index < 0 || index >= layout.lineCount())
        return areas;
    const LineGeometry& g = layout.line(index);
    if (g.barCount == 0)
        return areas;
    const bool print = layout.print();
    // The bows are computed relative to the line's left and its bar row. paintLine translates the
    // painter by the same two values; if one changes without the other, the areas no longer cover
    // the drawn bows.
    const QPointF origin(g.left, layout.barRowTop(index));
    for (const CrossBarTie& bow : lineBows(crossBarTieLineOf(layout, index), g.barWidths, g.barLefts, g.headerWidth))
        if (const QRectF r = crossBarTieBounds(bow, print ? 1.5 : 1.0, print); !r.isEmpty())
            areas.push_back(r.translated(origin));
    return areas;
}

std::optional<QPointF> markerTopLeft(const SheetLayout& layout, const TextMetrics& metrics, int bar, MarkerKind kind)
{
    const BarGeometry* bg = layout.bar(bar);
    // The bar must exist in the song as well as in the layout, because it is read from the song's
    // list below.
    if (!bg || bar < 0 || bar >= int(layout.song().bars.size()))
        return std::nullopt;
    const LineGeometry& g = layout.line(bg->line);
    const Bar& b = *layout.song().bars[size_t(bar)];
    const bool print = layout.print();
    // The line's helper counts bars from the line's start: bar 9 in a line whose first bar is 8
    // goes in as 1.
    const std::optional<double> left = markerLeftInLine(g, b, bar - g.firstBar, kind, print);
    if (!left)
        return std::nullopt;
    const Offset offset = markerOffsetOf(b, kind).value_or(Offset{});
    const double x = g.barAreaLeft() + *left;
    const double lineTop = g.top;
    const auto refs = print ? printRefsOf(layout, g.index) : std::nullopt;
    const double top = markerTopInLine(g, refs, kind, offset.dy, metrics, print);
    // The top is relative to the line, so -lineTop is the sheet's upper edge. With the line at 30,
    // a top of -50 is held at -30 and the glyph lands at y = 0.
    return QPointF(x, lineTop + std::max(top, -lineTop));
}

std::vector<PlacedSectionLabel> sectionLabelsOf(const SheetLayout& layout, const TextMetrics& metrics, int line)
{
    std::vector<PlacedSectionLabel> out;
    if (line < 0 || line >= layout.lineCount())
        return out;
    const LineGeometry& g = layout.line(line);
    if (!g.hasSectionLabel || g.barCount == 0)
        return out;
    const bool print = layout.print();
    const section_labels::Input in =
        section_labels::lineInput(layout.song(), g, print, print ? printRefsOf(layout, g.index) : std::nullopt, metrics);
    for (section_labels::Placement placed : section_labels::place(in)) {
        // Placements come relative to the bar area's left and the line's top. They are shifted
        // before boxRect is asked, so the box is in sheet coordinates too.
        placed.topLeft += QPointF(g.barAreaLeft(), g.top);
        const QRectF box = section_labels::boxRect(metrics, placed, print);
        // The box is already a value of its own here, because placed is given away by the move.
        out.push_back(PlacedSectionLabel{std::move(placed), box, line});
    }
    return out;
}

std::optional<PlacedSectionLabel> sectionLabelOf(const SheetLayout& layout, const TextMetrics& metrics, int bar)
{
    const BarGeometry* geometry = layout.bar(bar);
    if (!geometry)
        return std::nullopt;
    // The whole line is placed to find one label. The list is a temporary that lives until the
    // loop ends, so the match can be moved out of it.
    for (PlacedSectionLabel& label : sectionLabelsOf(layout, metrics, geometry->line))
        if (label.placement.bar == bar)
            return std::move(label);
    return std::nullopt;
}

std::optional<int> sectionLabelAt(const SheetLayout& layout, const TextMetrics& metrics, QPointF point)
{
    // Overwritten by each further match instead of returning at the first, which lets the label
    // drawn last win.
    std::optional<int> hit;
    // Labels are held near their line: the pointer moving elsewhere measures no text.
    const auto [first, last] = layout.linesBetween(point.y(), point.y(), 80.0);
    // The range is half open: last is one past the final line to look at.
    for (int l = first; l < last; ++l) {
        const LineGeometry& g = layout.line(l);
        // A label is looked for from 80 above the line's top to 40 below its bar row, ends
        // included. A line with its top at 200 and its row ending at 330 answers for y from 120 to
        // 370.
        if (!g.hasSectionLabel || g.barCount == 0 || point.y() < g.top - 80.0
            || point.y() > g.barRowTop + g.barHeight + 40.0)
            continue;
        for (const PlacedSectionLabel& label : sectionLabelsOf(layout, metrics, g.index))
            if (label.box.contains(point))
                hit = label.placement.bar;
    }
    return hit;
}

std::optional<section_labels::AnchorLine> sectionAnchorOf(const SheetLayout& layout, const TextMetrics& metrics,
                                                          int bar)
{
    const std::optional<PlacedSectionLabel> label = sectionLabelOf(layout, metrics, bar);
    if (!label)
        return std::nullopt;
    // The anchor is worked out from two positions: the placement's local one, which
    // sectionLabelsOf leaves unshifted, and the box's corner in sheet coordinates.
    return section_labels::anchorLine(layout.line(label->line), label->placement.local, label->box.topLeft(),
                                      layout.print());
}

std::vector<QRectF> voltaBandsOf(const SheetLayout& layout, const std::vector<std::pair<int, int>>& ranges)
{
    std::vector<QRectF> out;
    if (ranges.empty())
        return out;
    // Only the lines the ranges reach: a long song's other lines are not even worked out yet, and
    // asking for every one of them on each step of a drag would work out the whole sheet.
    std::vector<int> lines;
    // Ranges include both ends and may reach outside the song. With 10 bars, -2 to 3 becomes 0 to
    // 3, while 12 to 15 turns empty and is skipped, so both bar lookups below find a bar.
    for (const auto& [from, to] : ranges) {
        const int first = std::max(from, 0);
        const int last = std::min(to, layout.barCount() - 1);
        if (first > last)
            continue;
        for (int l = layout.bar(first)->line; l <= layout.bar(last)->line; ++l)
            lines.push_back(l);
    }
    // Ranges that share a line add it more than once, and unique drops only neighbouring
    // duplicates, hence the sort first.
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    for (const int l : lines) {
        const LineGeometry& g = layout.line(l);
        if (!g.hasVolta || g.barCount == 0 || g.barLefts.empty())
            continue;
        const int last = g.firstBar + g.barCount - 1;
        // Two inclusive ranges meet when each starts no later than the other ends: 3 to 6 meets a
        // line of bars 4 to 7, since 3 <= 7 and 4 <= 6.
        if (std::none_of(ranges.begin(), ranges.end(),
                         [&](const auto& r) { return r.first <= last && g.firstBar <= r.second; }))
            continue;
        out.emplace_back(QRectF(g.barAreaLeft(), g.top + g.markerHeight, g.barLefts.back(), VoltaStrip::kHeight)
                             .adjusted(-2.0, -6.0, 2.0, 2.0));
    }
    return out;
}

namespace {

// Adds one range per ending, and another when both ends of its second span are set. The bars are
// put in ascending order, because voltaBandsOf skips a range whose first bar lies after its last.
void addEndingSpans(std::vector<std::pair<int, int>>& out, const VoltaPair& pair)
{
    for (const VoltaEnding& e : pair.endings) {
        out.emplace_back(std::min(e.firstBar, e.lastBar), std::max(e.firstBar, e.lastBar));
        if (e.firstBar2 && e.lastBar2)
            out.emplace_back(std::min(*e.firstBar2, *e.lastBar2), std::max(*e.firstBar2, *e.lastBar2));
    }
}

}  // namespace

std::vector<std::pair<int, int>> voltaGroupChanges(const std::vector<VoltaPair>& was, const std::vector<VoltaPair>& now)
{
    std::vector<std::pair<int, int>> out;
    if (was == now)
        return out;
    // Looks both ways, since a changed group counts as one gone and one new. An ending resized
    // from bars 2 to 4 to bars 2 to 6 yields both ranges, so the old bracket is covered as well as
    // the new. Groups that only changed their order yield nothing.
    for (const auto& [list, other] : {std::pair{&was, &now}, std::pair{&now, &was}})
        for (const VoltaPair& pair : *list)
            if (std::find(other->begin(), other->end(), pair) == other->end())
                addEndingSpans(out, pair);
    return out;
}

std::vector<std::pair<int, int>> voltaLookChanges(const SheetViewState& was, const SheetViewState& now)
{
    std::vector<std::pair<int, int>> out;
    const auto span = [&out](const std::optional<VoltaPair>& pair) {
        if (pair)
            addEndingSpans(out, *pair);
    };
    // Each of the four optional groups is compared by itself. When one differs, its old and its
    // new bars both go in: the old ones have to lose the look, the new ones gain it.
    for (const auto member : {&SheetViewState::selectedVolta, &SheetViewState::rejectedVolta,
                              &SheetViewState::hoveredVolta, &SheetViewState::provisionalVolta})
        if (was.*member != now.*member) {
            span(was.*member);
            span(now.*member);
        }
    if (was.voltaPreview != now.voltaPreview)
        for (const auto& preview : {was.voltaPreview, now.voltaPreview})
            if (preview)
                out.emplace_back(preview->firstBar, preview->lastBar);
    return out;
}

std::optional<QRectF> titleBlockChange(const SheetLayout& was, const SheetLayout& now, const TextMetrics& metrics)
{
    const Song& a = was.song();
    const Song& b = now.song();
    const AppSettings& x = was.settings();
    const AppSettings& y = now.settings();
    // What title_block reads of the song and the settings.
    const bool same = a.title == b.title && a.composer == b.composer && a.playStyle == b.playStyle &&
                      a.feel == b.feel && a.tempoBpm == b.tempoBpm && a.timeSigNumerator == b.timeSigNumerator &&
                      a.timeSigDenominator == b.timeSigDenominator && a.keyName == b.keyName &&
                      x.titleFontSize == y.titleFontSize &&
                      x.showTitleAndComposerInPrint == y.showTitleAndComposerInPrint && x.language == y.language &&
                      x.useInternationalNoteNames == y.useInternationalNoteNames && was.print() == now.print() &&
                      titleFaceOf(was) == titleFaceOf(now);
    // This comparison decides whether the block is painted again, so a further field read by
    // title_block has to join it, or a change of that field alone would return none here.
    if (same)
        return std::nullopt;
    // Each height is measured with its own layout's song, settings and face. If the block was 60
    // high and is now gone, the area still covers 60 below the top pad, so the old text is
    // cleared.
    const double height =
        std::max(title_block::offsetY(metrics, a, x, was.print(), titleFaceOf(was)),
                 title_block::offsetY(metrics, b, y, now.print(), titleFaceOf(now)));
    if (height <= 0.0)
        return std::nullopt;
    return QRectF(0.0, 0.0, sheet_geometry::kSheetWidth, sheet_geometry::kTopPad + height);
}

void paint(QPainter& p, const QRectF& exposed, const SheetLayout& layout,
           const std::vector<std::unique_ptr<LineElement>>& lines, const TextMetrics& metrics,
           const SheetViewState& view)
{
    const Song& song = layout.song();
    const bool print = layout.print();
    // The offset is the block's height below the top pad; at zero there is no block to paint.
    const double offset = title_block::offsetY(metrics, song, layout.settings(), print, titleFaceOf(layout));
    const double left = layout.sheetLeftPad();
    if (offset > 0.0 && exposed.intersects(QRectF(0.0, sheet_geometry::kTopPad, sheet_geometry::kSheetWidth, offset))) {
        p.save();
        p.translate(left, sheet_geometry::kTopPad);
        title_block::paint(p, metrics, song, layout.settings(), print, titleFaceOf(layout),
                           sheet_geometry::kSheetWidth - left - sheet_geometry::kRightPad);
        p.restore();
    }
    for (const auto& element : lines) {
        const LineGeometry& g = element->geometry();
        // Overlays can stand outside their line's rectangle, so a line is painted already when the
        // exposed area comes within 40 of it.
        if (exposed.intersects(g.rect().adjusted(-40.0, -40.0, 40.0, 40.0)))
            paintLine(p, layout, *element, metrics, view);
    }
}

// The order of the steps is the stacking order: bows lowest, then the volta strip, the markers and
// the section labels on top. Bows and strip are drawn in coordinates of the line under a
// translation, while section labels already carry sheet coordinates and need none.
void paintLine(QPainter& p, const SheetLayout& layout, const LineElement& element, const TextMetrics& metrics,
               const SheetViewState& view)
{
    const LineGeometry& g = element.geometry();
    if (g.barCount == 0)
        return;
    const Song& song = layout.song();
    const bool print = layout.print();
    const double scale = print ? 1.5 : 1.0;
    const auto bows = lineBows(crossBarTieLineOf(layout, g.index), g.barWidths, g.barLefts, g.headerWidth);
    if (!bows.empty()) {
        p.save();
        p.translate(g.left, layout.barRowTop(g.index));
        paintCrossBarTies(p, bows, scale, print);
        p.restore();
    }
    if (g.hasVolta) {
        std::vector<BarPtr> bars;
        for (int i = 0; i < g.barCount; ++i)
            bars.push_back(element.lineBar(i));
        // A copy, because the group still being made is added for the screen only and must not
        // enter the song.
        std::vector<VoltaPair> pairs = song.voltaPairs;
        if (view.provisionalVolta && !print)
            pairs.push_back(*view.provisionalVolta);
        VoltaStrip strip(VoltaStrip::Input{.voltaPairs = std::move(pairs),
                                           .firstBarIndex = g.firstBar,
                                           .barCount = g.barCount,
                                           .barLefts = g.barLefts,
                                           .bars = std::move(bars),
                                           .leadingBarline = g.leadingBarline,
                                           .selectedVolta = view.selectedVolta,
                                           .rejectedVolta = view.rejectedVolta,
                                           .previewSpan = view.voltaPreview,
                                           .print = print},
                         {});
        // The hover is set on the finished strip and has to come before strip.paint to show.
        if (view.hoveredVolta)
            strip.showHovered(*view.hoveredVolta);
        p.save();
        p.translate(g.barAreaLeft(), g.top + g.markerHeight);
        strip.paint(p);
        p.restore();
    }
    if (g.hasMarker)
        paintMarkers(p, layout, g, metrics);
    // Labels are painted plain here whatever the view holds; the hovered and highlighted looks are
    // not this function's work.
    if (g.hasSectionLabel)
        for (const PlacedSectionLabel& label : sectionLabelsOf(layout, metrics, g.index))
            section_labels::paintBox(p, metrics, label.placement, print, section_labels::BoxLook::plain);
}

}  // namespace sheet_overlays
