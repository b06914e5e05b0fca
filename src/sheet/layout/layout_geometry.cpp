#include "sheet/layout/layout_geometry.h"

LayoutSheetGeometry::LayoutSheetGeometry(std::shared_ptr<const SheetLayout> layout,
                                         std::shared_ptr<const SheetLayout> screen)
    : layout_(std::move(layout)), screen_(std::move(screen))
{
}

double LayoutSheetGeometry::fromScreenY(double y) const
{
    return screen_ && layout_->print() ? printYOfScreenY(*screen_, *layout_, y) : y;
}

double LayoutSheetGeometry::leftPad() const { return layout_->sheetLeftPad(); }

double LayoutSheetGeometry::lineAboveRowHeight(int line) const { return layout_->lineAboveRowHeight(line); }

double LayoutSheetGeometry::lineVoltaHeight(int line) const { return layout_->line(line).voltaHeight; }

double LayoutSheetGeometry::barRowTop(int line) const { return layout_->barRowTop(line); }

double LayoutSheetGeometry::lineBarHeight(int line) const { return layout_->lineBarHeight(line); }

PrintModeVariant LayoutSheetGeometry::printVariant() const
{
    return layout_->print() ? layout_->printVariant() : PrintModeVariant::handwritten;
}

const LineBarGeometry* LayoutSheetGeometry::lineBars(int line) const
{
    if (line < 0 || line >= layout_->lineCount())
        return nullptr;
    const auto [it, made] = lines_.try_emplace(line);
    if (made) {
        const LineGeometry& g = layout_->line(line);
        // A line without bars has no width to share; the hit tests then find no bar in it.
        it->second.barWidth = g.barCount > 0 ? g.nominalSlotWidth : 0.0;
        // Everything between the left pad and the first bar: the print header where there is one.
        it->second.outerHeaderW = g.barAreaLeft() - layout_->sheetLeftPad();
        it->second.barLefts = g.barLefts;
    }
    return &it->second;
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

std::optional<double> LayoutSheetGeometry::printChordInkTop(int line) const
{
    if (!layout_->print() || line < 0 || line >= layout_->lineCount())
        return std::nullopt;
    return layout_->line(line).chordInkTop;
}
