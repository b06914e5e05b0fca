/*
 * Shows a page in a widget. The setters for song, settings, mode, view and host write into one
 * stored input, and rebuild() feeds that to the page element, then resizes and repaints. Painting
 * maps sheet to widget by zoom and margin; mouse moves go back through the inverse, and the areas
 * the page and the hovered bar report are repainted.
 */
#include "sheet/sheet_canvas.h"

#include "theme/qv_colors.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

// page_ is constructed from metrics_, so metrics_ must stay declared before it.
SheetCanvas::SheetCanvas(QWidget* parent) : QWidget(parent), page_(metrics_)
{
    // Hovering needs move events while no button is pressed.
    setMouseTracking(true);
    // Qt no longer clears the background, so paintEvent must fill the whole dirty area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    input_.settings = AppSettings::defaults();
    rebuild();
}

SheetCanvas::~SheetCanvas() = default;

void SheetCanvas::setSong(std::shared_ptr<const Song> song)
{
    input_.song = std::move(song);
    rebuild();
}

void SheetCanvas::setSettings(const AppSettings& settings)
{
    input_.settings = settings;
    rebuild();
}

void SheetCanvas::setPrintMode(bool print)
{
    input_.print = print;
    rebuild();
}

void SheetCanvas::setViewState(const SheetViewState& view)
{
    input_.view = view;
    rebuild();
}

void SheetCanvas::setBarHost(BarHost* host)
{
    input_.host = host;
    rebuild();
}

void SheetCanvas::setZoom(double zoom)
{
    // A zoom that is not finite becomes 1, and 20 becomes 8. The lower bound keeps toSheet() from
    // dividing by zero.
    const double z = std::isfinite(zoom) ? std::clamp(zoom, 0.1, 8.0) : 1.0;
    if (z == zoom_)
        return;
    zoom_ = z;
    resize(sizeHint());
    update();
}

void SheetCanvas::rebuild()
{
    lastBuilt_ = page_.update(input_);
    // The update may have replaced bar elements, so hovered_ may point to a dead one. It is only
    // compared by address with the bar now at the remembered place, not dereferenced.
    if (hovered_) {
        const auto& lines = page_.lines();
        BarElement* still = nullptr;
        if (hoveredLine_ >= 0 && hoveredLine_ < int(lines.size())) {
            const auto& bars = lines[size_t(hoveredLine_)]->bars();
            if (hoveredLocal_ >= 0 && hoveredLocal_ < int(bars.size()))
                still = bars[size_t(hoveredLocal_)].get();
        }
        if (still != hovered_)
            hovered_ = nullptr;
    }
    resize(sizeHint());
    update();
}

QSize SheetCanvas::sizeHint() const
{
    const QRectF sheet = page_.rect();
    return QSize(int(std::ceil(sheet.width() * zoom_)) + 2 * kMargin, int(std::ceil(sheet.height() * zoom_)) + 2 * kMargin);
}

QPointF SheetCanvas::toSheet(const QPointF& widgetPoint) const
{
    // Inverse of toWidget(): at zoom 2, widget x 124 is sheet x (124 - 24) / 2 = 50.
    return (widgetPoint - QPointF(kMargin, kMargin)) / zoom_;
}

QRectF SheetCanvas::toWidget(const QRectF& sheetRect) const
{
    return QRectF(sheetRect.topLeft() * zoom_ + QPointF(kMargin, kMargin), sheetRect.size() * zoom_);
}

void SheetCanvas::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRect dirty = event->rect();
    p.fillRect(dirty, QvColors::workBg());
    const QRectF paper = toWidget(page_.rect());
    if (!input_.print && !QvColors::istHell()) {
        // A soft shadow under the paper, offset 4 px downwards.
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Eight faint layers, spreading from 16 px down to 2 px, add up to a shadow that darkens
        // towards the paper.
        for (int k = 8; k >= 1; --k) {
            p.setBrush(QColor(0, 0, 0, 16));
            const double spread = 2.0 * k;
            p.drawRoundedRect(paper.translated(0.0, 4.0).adjusted(-spread, -spread, spread, spread), 2.0 + spread,
                              2.0 + spread);
        }
        p.restore();
    }
    // Translating before scaling keeps the margin at the same widget pixels whatever the zoom.
    p.translate(kMargin, kMargin);
    p.scale(zoom_, zoom_);
    const QRectF exposed(toSheet(dirty.topLeft()), QSizeF(dirty.size()) / zoom_);
    page_.paint(p, exposed);
}

void SheetCanvas::repaintSheet(const QRectF& sheetRect)
{
    if (!sheetRect.isEmpty())
        update(toWidget(sheetRect).toAlignedRect().adjusted(-2, -2, 2, 2));
}

void SheetCanvas::hover(const QPointF& point)
{
    repaintSheet(page_.pointerMoved(point));
    // The cast gives null when the hit is no bar, which clears the hover.
    BarElement* hit = dynamic_cast<BarElement*>(page_.hitTest(point));
    // The old bar is told the pointer left before the new one hears of it, so the two are not
    // highlighted together.
    if (hit != hovered_ && hovered_)
        repaintSheet(hovered_->pointerLeft());
    hovered_ = hit;
    hoveredLine_ = hit ? hit->geometry().line : -1;
    hoveredLocal_ = hit ? hit->geometry().local : -1;
    if (hit)
        repaintSheet(hit->pointerMoved(point));
}

void SheetCanvas::mouseMoveEvent(QMouseEvent* event)
{
    hover(toSheet(event->position()));
}

void SheetCanvas::leaveEvent(QEvent*)
{
    repaintSheet(page_.pointerLeft());
    if (hovered_)
        repaintSheet(hovered_->pointerLeft());
    // The remembered line and local index may go stale, as rebuild() reads them only while
    // hovered_ is set.
    hovered_ = nullptr;
}
