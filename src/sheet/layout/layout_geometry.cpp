#include "sheet/layout/layout_geometry.h"

LayoutSheetGeometry::LayoutSheetGeometry(std::shared_ptr<const SheetLayout> layout) : layout_(std::move(layout))
{
    const double pad = layout_->sheetLeftPad();
    lines_.reserve(layout_->lines().size());
    for (const LineGeometry& line : layout_->lines()) {
        LineBarGeometry g;
        // A line without bars has no width to share; the hit tests then find no bar in it.
        g.barWidth = line.barCount > 0 ? line.nominalSlotWidth : 0.0;
        // Everything between the left pad and the first bar: the print header where there is one.
        g.outerHeaderW = line.barAreaLeft() - pad;
        g.barLefts = line.barLefts;
        lines_.push_back(std::move(g));
    }
}

double LayoutSheetGeometry::leftPad() const { return layout_->sheetLeftPad(); }

double LayoutSheetGeometry::lineAboveRowHeight(int line) const { return layout_->lineAboveRowHeight(line); }

double LayoutSheetGeometry::lineVoltaHeight(int line) const { return layout_->line(line).voltaHeight; }

double LayoutSheetGeometry::barRowTop(int line) const { return layout_->barRowTop(line); }

double LayoutSheetGeometry::lineBarHeight(int line) const { return layout_->lineBarHeight(line); }

const LineBarGeometry* LayoutSheetGeometry::lineBars(int line) const
{
    return line >= 0 && line < int(lines_.size()) ? &lines_[size_t(line)] : nullptr;
}

std::optional<QRectF> LayoutSheetGeometry::barBox(int bar) const
{
    const BarGeometry* g = layout_->bar(bar);
    if (!g)
        return std::nullopt;
    return g->rect;
}

std::optional<double> LayoutSheetGeometry::chordRowBottom(int bar) const
{
    const BarGeometry* g = layout_->bar(bar);
    // A chart bar has no chord row of its own: a rubberband over it selects bars.
    if (!g || g->chordRow.isEmpty())
        return std::nullopt;
    return g->chordRow.bottom();
}

std::optional<std::pair<BarRefLines, BarRefLines>> LayoutSheetGeometry::printRefLines(int line) const
{
    if (!layout_->print() || line < 0 || line >= layout_->lineCount())
        return std::nullopt;
    return printRefsOf(*layout_, line);
}
