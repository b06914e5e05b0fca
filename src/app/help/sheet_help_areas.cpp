/*
 * Turns places in a page's layout into window rectangles for the help controller. Four parts,
 * registered under fixed ids, work on the same page; a query picks the rectangles of the part's
 * kind, maps them to the page and shifts them into the window. No rectangle is cached, so
 * scrolling and zooming need no notice.
 */
#include "app/help/sheet_help_areas.h"

#include "sheet/layout/head_bar.h"
#include "sheet/layout/sheet_layout.h"

#include <QRect>
#include <QRegion>
#include <QWidget>

#include <utility>

namespace {

enum class SheetPartKind { headBar, chordZone, noteZone, lineBreakButtons };

} // namespace

class SheetHelpAreas::Part : public HelpArea {
public:
    Part(SheetPartKind kind, QWidget* page, LayoutOf layout, ToWidget toWidget)
        : kind_(kind), page_(page), layout_(std::move(layout)), toWidget_(std::move(toWidget))
    {
    }

    std::vector<QRectF> visibleRects() const override
    {
        std::vector<QRectF> out;
        // Fetched anew for each query, so a replaced layout is picked up; without one, or with the
        // page gone or hidden, the list is empty.
        const SheetLayout* layout = layout_ ? layout_() : nullptr;
        if (!page_ || !page_->isVisible() || !layout)
            return out;
        const QPointF origin(page_->mapTo(page_->window(), QPoint(0, 0)));
        const auto add = [&](const QRectF& sheetRect) {
            if (sheetRect.width() > 0 && sheetRect.height() > 0)
                out.push_back(toWidget_(sheetRect).translated(origin));
        };
        // The head bar is reported whenever the page is visible, even when scrolled out of view,
        // since the visible region is not consulted for it.
        if (kind_ == SheetPartKind::headBar) {
            if (layout->headBar())
                add(layout->headBar()->box);
            return out;
        }
        // The bars of the lines on screen: the lines run down the page, so the first is found by halves.
        const QRect visible = page_->visibleRegion().boundingRect();
        // l ends at the first line whose bottom is not above the visible top. With 8 lines of
        // which 0 to 2 lie above, mid takes 4, 2 and 3, and l ends at 3. When all lie above, l
        // equals the line count and the loop below does not run.
        int l = 0;
        for (int hi = layout->lineCount(); l < hi;) {
            const int mid = l + (hi - l) / 2;
            if (toWidget_(layout->line(mid).rect()).bottom() < visible.top())
                l = mid + 1;
            else
                hi = mid;
        }
        // A line partly in view counts, and its rectangles are added whole, not clipped to the
        // visible region.
        for (; l < layout->lineCount() && toWidget_(layout->line(l).rect()).top() <= visible.bottom(); ++l) {
            const LineGeometry& line = layout->line(l);
            if (kind_ == SheetPartKind::lineBreakButtons) {
                // The print look has no line buttons.
                if (!layout->print() && line.barCount > 0)
                    add(line.lineBreakButtons());
                continue;
            }
            for (int b = line.firstBar; b < line.firstBar + line.barCount; ++b) {
                const BarGeometry& bar = *layout->bar(b);
                if (bar.hidden || bar.rect.width() <= 0)
                    continue;
                if (kind_ == SheetPartKind::chordZone) {
                    // A chart bar gives no chord zone, though its staff still counts for the note
                    // zone.
                    if (!bar.chartBar)
                        add(bar.chordRow);
                } else {
                    add(bar.staff);
                }
            }
        }
        return out;
    }

private:
    SheetPartKind kind_;
    QPointer<QWidget> page_;
    LayoutOf layout_;
    ToWidget toWidget_;
};

SheetHelpAreas::SheetHelpAreas(HelpController* help, QWidget* page, LayoutOf layout, ToWidget toWidget)
    : help_(help),
      headBar_(std::make_unique<Part>(SheetPartKind::headBar, page, layout, toWidget)),
      chordZones_(std::make_unique<Part>(SheetPartKind::chordZone, page, layout, toWidget)),
      noteZones_(std::make_unique<Part>(SheetPartKind::noteZone, page, layout, toWidget)),
      lineBreakButtons_(std::make_unique<Part>(SheetPartKind::lineBreakButtons, page, layout, toWidget))
{
    if (!help_)
        return;
    help_->registerArea(QStringLiteral("sheet.headbar"), headBar_.get());
    help_->registerArea(QStringLiteral("sheet.balken"), chordZones_.get());
    help_->registerArea(QStringLiteral("sheet.notensystem"), noteZones_.get());
    help_->registerArea(QStringLiteral("sheet.linebreaks"), lineBreakButtons_.get());
}

SheetHelpAreas::~SheetHelpAreas()
{
    // The controller was given raw pointers to the parts, so they are taken back here, before the
    // members are destroyed.
    if (!help_)
        return;
    help_->unregisterArea(QStringLiteral("sheet.headbar"), headBar_.get());
    help_->unregisterArea(QStringLiteral("sheet.balken"), chordZones_.get());
    help_->unregisterArea(QStringLiteral("sheet.notensystem"), noteZones_.get());
    help_->unregisterArea(QStringLiteral("sheet.linebreaks"), lineBreakButtons_.get());
}
