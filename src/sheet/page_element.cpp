/*
 * Keeps the drawn sheet in step with the song. update() makes a new layout and brings one line
 * element per laid-out line up to date with it; painting, hit tests and bar lookup then work from
 * that layout and those lines. Pointer moves change only the head bar's hover flag and return the
 * area to repaint.
 */
#include "sheet/page_element.h"

#include "sheet/head_bar.h"
#include "theme/qv_colors.h"

#include <QPainter>

#include <algorithm>

// Starts with a layout without a song, so layout_ can be used before the first update().
PageElement::PageElement(const TextMetrics& metrics)
    : metrics_(metrics),
      layout_(std::make_shared<const SheetLayout>(nullptr, AppSettings::defaults(), false, metrics))
{
}

PageElement::~PageElement()
{
    // Bars unregister from their host as they are destroyed, so the host must still be alive here.
    lines_.clear();
}

int PageElement::update(const Update& u)
{
    layout_ = std::make_shared<const SheetLayout>(u.song, u.settings, u.print, metrics_, u.extras);
    const Song& song = layout_->song();
    rect_ = QRectF(0.0, 0.0, sheet_geometry::kSheetWidth, layout_->heightPx());

    // The zoom is the workspace's business: it draws every bar the same.
    AppSettings drawn = u.settings;
    // With the real zoom in it, drawnWith_ would differ after a zoom step and every line would be
    // thrown away.
    drawn.zoomLevel = 1.0;
    drawn.zoomFitMode = false;
    const DrawnWith with{drawn, u.print, QvColors::aktiv().name, song.keySigSharps, song.keySigFlats, song.clef};
    if (drawnWith_ != with) {
        lines_.clear();
        drawnWith_ = with;
    }

    const LineAssembly assembly(*layout_, u.view, displayBars_);
    const int count = layout_->lineCount();
    // Lines go and come at the end only, so an element's index stays its line number: from 5 to 3
    // lines, elements 3 and 4 go.
    if (int(lines_.size()) > count)
        lines_.resize(size_t(count));
    while (int(lines_.size()) < count)
        lines_.push_back(std::make_unique<LineElement>(int(lines_.size())));
    int built = 0;
    for (auto& line : lines_)
        built += line->update(layout_, assembly, u.view, u.host, metrics_);
    return built;
}

const BarElement* PageElement::barElement(int bar) const
{
    const BarGeometry* g = layout_->bar(bar);
    if (!g || g->line >= int(lines_.size()))
        return nullptr;
    const auto& bars = lines_[size_t(g->line)]->bars();
    // The cast makes a negative index huge, so it fails the test too. The slot itself may hold
    // null.
    return size_t(g->local) < bars.size() ? bars[size_t(g->local)].get() : nullptr;
}

int PageElement::elementCount() const
{
    int count = 0;
    for (const auto& line : lines_)
        for (const auto& bar : line->bars())
            count += bar ? 1 : 0;
    return count;
}

void PageElement::paint(QPainter& p, const QRectF& exposed) const
{
    const bool print = layout_->print();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (print) {
        p.fillRect(rect_, Qt::white);
    } else {
        p.setPen(QPen(QvColors::sheetEdge(), 1.0));
        p.setBrush(QvColors::sheet());
        p.drawRoundedRect(rect_.adjusted(0.5, 0.5, -0.5, -0.5), 2.0, 2.0);
    }
    p.restore();

    if (const auto& head = layout_->headBar(); head && exposed.intersects(head->box)) {
        QColor ink = QColor::fromRgba(0xFF1A1A1A);
        ink.setAlphaF(0.55f);
        paintHeadBar(p, *head, headBarHovered_ ? QvColors::accent() : ink);
    }

    // Only the lines that reach into the exposed area, found by their tops.
    const auto first = std::lower_bound(lines_.begin(), lines_.end(), exposed.top(),
                                        [](const std::unique_ptr<LineElement>& line, double top) {
                                            // The 40 px leave room for what reaches beyond a
                                            // line's box: a line ending at 100 is skipped only
                                            // once the exposed top is past 140. The search relies
                                            // on lines_ running from top to bottom.
                                            return line->rect().bottom() + 40.0 < top;
                                        });
    for (auto it = first; it != lines_.end() && (*it)->rect().top() - 40.0 <= exposed.bottom(); ++it)
        (*it)->paint(p, exposed);
}

SheetElement* PageElement::hitTest(const QPointF& point)
{
    for (const auto& line : lines_)
        if (line->rect().contains(point))
            if (SheetElement* hit = line->hitTest(point))
                return hit;
    return rect_.contains(point) ? this : nullptr;
}

QRectF PageElement::pointerMoved(const QPointF& point)
{
    const auto& head = layout_->headBar();
    const bool over = head && head->box.contains(point);
    if (over == headBarHovered_)
        return {};
    headBarHovered_ = over;
    // If the head bar has gone while hovered, the flag is cleared and there is nothing to repaint.
    return head ? head->box : QRectF();
}

QRectF PageElement::pointerLeft()
{
    return pointerMoved(QPointF(-1.0, -1.0));
}
